/*
 * Checks how a start and a later launch pick a file from their command lines, against real files
 * in a temporary folder. The fixture plants the files, and each test walks a table whose expected
 * names are relative to that folder. A start takes a list of arguments and accepts other file
 * types, such as loop.wav, while a later launch takes one string and accepts only project files.
 */
#include "app/shell/app/CommandLineFiles.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct CommandLineFolder : public ::testing::Test
{
    // Only the unique name is used: the constructor makes a directory there instead of a file.
    juce::TemporaryFile folderName;
    juce::File root = folderName.getFile();

    CommandLineFolder()
    {
        root.createDirectory();
        root.getChildFile ("song.krv").replaceWithText ("x");
        root.getChildFile ("other.KRV").replaceWithText ("x");
        root.getChildFile ("loop.wav").replaceWithText ("x");
        root.getChildFile ("with space.krv").replaceWithText ("x");
        // A directory with a project extension shows that a matching name alone is not enough.
        root.getChildFile ("folder.krv").createDirectory();
        root.getChildFile ("sub").createDirectory();
        root.getChildFile ("sub/inner.krv").replaceWithText ("x");
    }

    // The folder is not empty, so it has to be deleted with its contents.
    ~CommandLineFolder() override { root.deleteRecursively(); }

    juce::String path (const char* name) const { return root.getChildFile (name).getFullPathName(); }
};

TEST_F (CommandLineFolder, TheFirstArgumentNamingAnExistingFileIsTheProject)
{
    // The parent of root, from where "sub/inner.krv" leads to no file.
    const auto other = root.getParentDirectory();
    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        juce::File workingDirectory;
        juce::String expected; ///< a name inside root, or empty for none
    };
    const Case cases[] = {
        { "hyphen argument before a file",
          { "-NSDocumentRevisionsDebugMode", path ("song.krv") },
          other,
          "song.krv" },
        { "hyphen argument naming a file", { "-" + path ("song.krv") }, other, "" },
        { "directory skipped, later file used",
          { path ("folder.krv"), path ("loop.wav") },
          other,
          "loop.wav" },
        { "double quotes removed", { "\"" + path ("with space.krv") + "\"" }, other, "with space.krv" },
        { "single quotes removed", { "'" + path ("song.krv") + "'" }, other, "song.krv" },
        { "relative to the working directory", { "sub/inner.krv" }, root, "sub/inner.krv" },
        { "relative path elsewhere misses", { "sub/inner.krv" }, other, "" },
        { "missing file and empty argument", { "", path ("gone.krv") }, other, "" },
        { "no arguments", {}, other, "" },
    };
    for (const auto& c : cases)
    {
        // An empty name stands for the default juce::File, the result when no argument qualifies.
        const auto expected = c.expected.isEmpty() ? juce::File() : root.getChildFile (c.expected);
        EXPECT_EQ (fileFromArguments (c.arguments, c.workingDirectory), expected) << c.what;
    }
}

TEST_F (CommandLineFolder, ALaterLaunchHandsOverOnlyAProjectFile)
{
    struct Case
    {
        const char* what;
        juce::String commandLine;
        juce::String expected;
    };
    // The paths are absolute, so the working directory does not decide these cases. The quotes
    // keep a path with a space in one token.
    const Case cases[] = {
        { "capital extension", path ("other.KRV"), "other.KRV" },
        { "a WAV file", path ("loop.wav"), "" },
        { "two project files open the first", path ("song.krv") + " " + path ("other.KRV"), "song.krv" },
        { "quoted path with a space", "\"" + path ("with space.krv") + "\"", "with space.krv" },
        { "skipped tokens before", "--flag " + path ("loop.wav") + " " + path ("song.krv"), "song.krv" },
        { "a directory with a project extension", path ("folder.krv"), "" },
        { "nothing", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto expected = c.expected.isEmpty() ? juce::File() : root.getChildFile (c.expected);
        EXPECT_EQ (projectFileFromInstanceCommandLine (c.commandLine, root), expected) << c.what;
    }
}
} // namespace
} // namespace mirelo
