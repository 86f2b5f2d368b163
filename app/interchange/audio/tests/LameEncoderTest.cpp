/*
 * Checks two things: how an encoder executable is found, and how one encoding run behaves. The
 * search tests lay out a folder tree and compare the file chosen, its source number and its
 * message, and the override test writes and clears the stored path. The encoding tests go through
 * encodeWith, which places an earlier export at the destination, runs a small shell script as the
 * encoder and returns the result beside the paths. A success must replace that earlier export,
 * while a failure or a cancel must leave it as it was, with no extra file in its folder.
 */
#include "app/interchange/audio/LameEncoder.h"
#include "app/interchange/audio/tests/ExportTestSupport.h"

#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace mirelo
{
namespace
{
using namespace testing;

// Creates the parent folder first, since the file cannot be written without it. The file holds
// plain text and is not marked executable, so the search tests expect a candidate to count by
// existing as a file.
juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("encoder");
    return file;
}

TEST (LameLocation, FirstExistingCandidateWinsInSearchOrder)
{
    const auto root = exportFolder().getChildFile ("search");
    // Files left by an earlier run could satisfy a candidate that a case expects to be absent.
    root.deleteRecursively();
    const auto app = root.getChildFile ("app/corvane");
    const auto bundled = touch (root.getChildFile ("app/lame"));
    const auto chosen = touch (root.getChildFile ("chosen/lame-3.100"));
    const auto onPath = touch (root.getChildFile ("path dir/lame"));
    const auto common = touch (root.getChildFile ("common/lame"));
    // This folder is named but not created, so a candidate placed in it is missing.
    const auto empty = root.getChildFile ("empty");
    // The folder name contains a space, which the quoted and padded PATH cases below rely on to
    // show that an entry is trimmed at its ends but not split in the middle.
    const auto pathDir = onPath.getParentDirectory().getFullPathName();

    struct Case
    {
        const char* name;
        juce::File application;
        juce::File overrideFile;
        juce::String pathText;
        bool withCommon;
        juce::File expected;
        int source;
        const char* described;
    };
    // Each row removes the winner of an earlier one, so the next source in order has to answer: 1
    // beside the application, 2 the override, 3 PATH, 4 a common folder, 0 none. In "override
    // gone" the override names a missing file, and the search moves on to PATH instead of failing.
    // The relative entry "path dir" is passed over, so the common folder wins there.
    const Case cases[] = {
        { "bundled beats the override", app, chosen, pathDir, true, bundled, 1, "Bundled" },
        { "override", empty.getChildFile ("corvane"), chosen, pathDir, true, chosen, 2, "Settings override" },
        { "override gone", {}, empty.getChildFile ("lame"), pathDir, true, onPath, 3, "PATH" },
        { "quoted PATH entry", {}, {}, "/nowhere:\"" + pathDir + "\"", false, onPath, 3, "PATH" },
        { "padded PATH entry", {}, {}, "  " + pathDir + "  :/nowhere", false, onPath, 3, "PATH" },
        { "relative PATH entry", {}, {}, "path dir", true, common, 4, "Common install folder" },
        { "common folder", {}, {}, "", true, common, 4, "Common install folder" },
        { "nowhere", {}, {}, "/nowhere::", false, {}, 0, "Unavailable" },
    };
    for (const auto& c : cases)
    {
        LameSearch search;
        search.applicationFile = c.application;
        search.overrideFile = c.overrideFile;
        search.pathText = c.pathText;
        if (c.withCommon)
        {
            // Four calls leave two entries: the repeated folder and the empty File are dropped.
            // The first folder does not exist and still counts, so adding does not test for
            // existence, and the search has to step over it to reach the second.
            search.addCommonFolder (empty);
            search.addCommonFolder (common.getParentDirectory());
            search.addCommonFolder (common.getParentDirectory());
            search.addCommonFolder (juce::File());
            EXPECT_EQ (search.commonFolders.size(), 2) << c.name;
        }
        const auto found = resolveLameExecutable (search);
        EXPECT_EQ (found.executable, c.expected) << c.name;
        EXPECT_EQ (found.source, c.source) << c.name;
        EXPECT_EQ (found.describeSource(), c.described) << c.name;
        // The message is filled in only when nothing was found, and is empty for the other
        // sources.
        EXPECT_EQ (
            found.message,
            c.source == 0
                ? "LAME was not found. Install the bundled encoder or locate lame.exe in Settings > Export."
                : "")
            << c.name;
    }
}

TEST (LameLocation, OverrideLivesInTheExportSettingsFile)
{
    const auto settingsFile = corvane::platform::userDataFolder().getChildFile ("Corvane-Export.settings");
    EXPECT_EQ (corvane::platform::settingsFilePath (exportSettingsOptions()), settingsFile);
    // Nothing has been stored yet at this point, so the user data folder must start without an
    // override or this first check fails.
    EXPECT_EQ (readLameOverride(), juce::File());

    // The test puts no file at this path: the setting has to come back unchanged whether or not an
    // encoder is there.
    const juce::File chosen ("/opt/encoders/lame");
    ASSERT_TRUE (writeLameOverride (chosen));
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("lameExecutable"));
    EXPECT_EQ (readLameOverride(), chosen);

    // Writing an empty File removes the key from the settings file instead of storing an empty
    // value under it.
    ASSERT_TRUE (writeLameOverride ({}));
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("lameExecutable"));
    EXPECT_EQ (readLameOverride(), juce::File());
}

struct Encoding
{
    LameResult result;
    juce::File destination;
    juce::File folder;
};

// Runs one encoding to its end and returns what is needed to judge it. The destination already
// holds an export, so a caller can tell a replaced file from an untouched one. The input must
// exist, because a missing one is refused before the encoder starts, but its four bytes are enough
// since the scripts do not read it.
Encoding encodeWith (const juce::File& encoder, int mode, std::atomic<bool>* cancel = nullptr)
{
    Encoding run;
    run.destination = previousExportIn ("mp3", "song.mp3");
    run.folder = run.destination.getParentDirectory();
    const auto input = exportFolder().getChildFile ("input.wav");
    input.replaceWithText ("RIFF");
    LameRunner runner (encoder);
    encodeMp3WithLame (runner, run.result, input, run.destination, mode, cancel, {});
    return run;
}

TEST (LameEncoding, PassesTheFixedArgumentsAndMovesTheMp3)
{
    const auto record = exportFolder().getChildFile ("arguments.txt");
    // The script writes its own path and then each argument on a separate line, so an argument
    // containing spaces still counts as one. It then writes its output to the last argument and
    // prints a line, which must come back as the diagnostics without its line break.
    const auto encoder =
        fakeEncoder ("recording", "printf '%s\\n' \"$0\" \"$@\" > '" + record.getFullPathName() +
                                      "'\nprintf 'ID3-mp3' > \"$last\"\necho 'done encoding'");
    const auto input = exportFolder().getChildFile ("input.wav").getFullPathName();
    for (int mode : { 0, 1 })
    {
        const auto run = encodeWith (encoder, mode);
        ASSERT_TRUE (run.result.ok) << run.result.message;
        EXPECT_EQ (run.result.diagnostics, "done encoding");
        EXPECT_EQ (run.destination.loadFileAsString(), "ID3-mp3");
        EXPECT_EQ (fileNames (run.folder), juce::StringArray ("song.mp3"));

        juce::StringArray lines;
        lines.addLines (record.loadFileAsString().trimEnd());
        // Seven lines are the program, four option words, the input and the output. The check is
        // an ASSERT because the lines are indexed below.
        ASSERT_EQ (lines.size(), 7) << lines.joinIntoString (" ");
        EXPECT_EQ (lines[0], encoder.getFullPathName());
        // Joins the four words from index 1. Mode 1 asks for variable bit rate at quality 2, and
        // mode 0 for a constant 320 kbit/s.
        EXPECT_EQ (lines.joinIntoString (" ", 1, 4),
                   mode == 1 ? "--silent --nohist -V 2" : "--silent --nohist -b 320");
        EXPECT_EQ (lines[5], input);
        // The encoder writes to another name in the destination's own folder, and the finished
        // file is moved over the destination afterwards. The folder listing above shows that the
        // other name is gone by then.
        EXPECT_EQ (juce::File (lines[6]).getParentDirectory(), run.folder);
        EXPECT_NE (lines[6], run.destination.getFullPathName());
    }
}

TEST (LameEncoding, FailuresKeepTheOldDestination)
{
    // Twice the 1,048,576 characters that are kept, so the message must be cut and marked. It is
    // also far more than a pipe holds, so the runner has to keep reading while the encoder runs or
    // the script would block.
    const juce::String twoMegabytes = "head -c 2097152 /dev/zero | tr '\\0' x";
    struct Case
    {
        const char* name;
        juce::File encoder;
        juce::String message;
    };
    const auto missing = exportFolder().getChildFile ("encoders/absent");
    // A non-zero exit reports the status, followed by the encoder's error output if it gave any.
    // An exit of 0 is not enough for success: a missing or zero-length MP3 also fails, and any
    // diagnostics then replace the general message.
    const Case cases[] = {
        { "exits 3", fakeEncoder ("failing", "echo 'unsupported input' >&2\nexit 3"),
          "LAME exited with status 3:\nunsupported input" },
        { "exits 3 silently", fakeEncoder ("quiet-failing", "exit 3"), "LAME exited with status 3" },
        { "no output", fakeEncoder ("lazy", "exit 0"), "LAME completed without producing an MP3 file." },
        { "no output but diagnostics", fakeEncoder ("chatty", twoMegabytes),
          juce::String::repeatedString ("x", 1048576) + "\n[encoder diagnostics truncated at 1 MB]" },
        { "empty output", fakeEncoder ("empty", ": > \"$last\""),
          "LAME completed without producing an MP3 file." },
        { "vanished", missing, "LAME is unavailable at: " + missing.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        const auto run = encodeWith (c.encoder, 0);
        EXPECT_FALSE (run.result.ok) << c.name;
        EXPECT_FALSE (run.result.cancelled) << c.name;
        // Compared as a boolean so that a mismatch prints at most 200 characters instead of a
        // message of a megabyte.
        EXPECT_TRUE (run.result.message == c.message)
            << c.name << ": " << run.result.message.substring (0, 200);
        EXPECT_EQ (run.destination.loadFileAsString(), previousExport) << c.name;
        EXPECT_EQ (fileNames (run.folder), juce::StringArray ("song.mp3")) << c.name;
    }

    // This encoder would exit 0 without output and give a different message, so the text expected
    // below shows that the missing input was refused before it ran.
    LameRunner runner (fakeEncoder ("unused", "exit 0"));
    LameResult result;
    encodeMp3WithLame (runner, result, exportFolder().getChildFile ("no-input.wav"),
                       exportFolder().getChildFile ("out.mp3"), 0, nullptr, {});
    EXPECT_EQ (result.message, "The MP3 encoder input or destination is invalid.");
}

TEST (LameEncoding, CancelKillsTheEncoder)
{
    // With exec, sleep replaces the shell, so killing the process ends the sleep itself. A child
    // of the shell could outlive it and hold the output pipe open.
    const auto sleeper = fakeEncoder ("sleeper", "exec sleep 30");
    // The flag is already set before the first run starts, so that run must end as cancelled too.
    std::atomic<bool> cancel { true };
    const auto early = encodeWith (sleeper, 0, &cancel);
    EXPECT_TRUE (early.result.cancelled);

    cancel = false;
    std::atomic<juce::int64> cancelledAt { 0 };
    std::thread canceller (
        [&]
        {
            juce::Thread::sleep (300);
            // The time is stored before the flag is raised, so it is set by the time the encoder
            // call can notice the cancel.
            cancelledAt = juce::Time::currentTimeMillis();
            cancel = true;
        });
    const auto run = encodeWith (sleeper, 0, &cancel);
    // Taken before the join, so that waiting for the other thread does not count towards the
    // delay.
    const auto returnedAt = juce::Time::currentTimeMillis();
    canceller.join();
    EXPECT_TRUE (run.result.cancelled);
    EXPECT_FALSE (run.result.ok);
    // A cancel is told apart by its own flag: ok is false, but there is no error text to show.
    EXPECT_TRUE (run.result.message.isEmpty());
    EXPECT_LT (returnedAt - cancelledAt, 2000); // the encoder would sleep for 30 s
    EXPECT_EQ (run.destination.loadFileAsString(), previousExport);
    EXPECT_EQ (fileNames (run.folder), juce::StringArray ("song.mp3"));
}
} // namespace
} // namespace mirelo
