/*
 * Checks where the notation program is looked for, how that environment is read from the system,
 * and how the program is started with a project. The first test feeds hand-built environments to
 * notationCandidates. The fixture tests narrow PATH to a scratch folder, where installScript can
 * place a shell script that plays the program. What openInNotation did is then read from the file
 * the script writes or from the error text.
 */
#include "app/shell/library/NotationLauncher.h"

#include "app/library/settings/tests/StringArrayPrinter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirelo
{
namespace
{
juce::StringArray pathsOf (const juce::Array<juce::File>& files)
{
    // Compared as one StringArray, so the order of the candidates is checked along with their
    // paths.
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

TEST (NotationLauncher, CandidatesInSearchOrder)
{
    NotationEnvironment full;
    // None of these folders has to exist: notationCandidates lists the places to try and leaves
    // checking them to its caller.
    full.installDir = juce::File ("/reg/install");
    full.programFiles = juce::File ("/programs");
    full.localPrograms = juce::File ("/users/me/Local/Programs");
    full.home = juce::File ("/home/me");
    // The empty entry must yield no candidate, so the search path case expects two paths from
    // these three.
    full.searchDirs = { "/usr/local/bin", "", "/usr/bin" };

    NotationEnvironment sparse;
    sparse.programFiles = juce::File ("/programs");

    struct Case
    {
        const char* what;
        NotationEnvironment environment;
        // Picks the list: true takes the install, program and local folders with an ".exe" name,
        // false the search path, /opt and the home folder.
        bool registry;
        juce::StringArray paths;
    };
    const std::vector<Case> cases {
        { "registry, every place",
          full,
          true,
          { "/reg/install/corvane-notation.exe", "/programs/Corvane Notation/corvane-notation.exe",
            "/users/me/Local/Programs/Corvane Notation/corvane-notation.exe" } },
        { "registry, program folder only",
          sparse,
          true,
          { "/programs/Corvane Notation/corvane-notation.exe" } },
        { "search path",
          full,
          false,
          { "/usr/local/bin/corvane-notation", "/usr/bin/corvane-notation",
            "/opt/corvane-notation/corvane-notation", "/home/me/.local/bin/corvane-notation" } },
        { "search path, nothing set", sparse, false, { "/opt/corvane-notation/corvane-notation" } },
    };
    for (const auto& test : cases)
        EXPECT_EQ (pathsOf (notationCandidates (test.environment, test.registry)), test.paths) << test.what;
}

class NotationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before anything can fail, because TearDown puts it back even when a later ASSERT
        // ends SetUp.
        savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ASSERT_TRUE (bin.createDirectory());
        ASSERT_TRUE (project.replaceWithText ("{}"));
        // Replaces PATH for the whole process, so a copy on the user's own PATH is not found. The
        // relative entry is there to be dropped.
        setenv ("PATH", (bin.getFullPathName() + ":relative/bin").toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        scratch.getFile().deleteRecursively();
    }

    juce::File installScript (const juce::String& body, bool executable) const
    {
        const auto script = bin.getChildFile ("corvane-notation");
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n"));
        // Without the execute bit the program is present but cannot start.
        EXPECT_TRUE (script.setExecutePermission (executable));
        return script;
    }

    juce::String savedPath;
    juce::TemporaryFile scratch;
    juce::File bin = scratch.getFile().getChildFile ("bin");
    // A name a shell would split, expand and run.
    juce::File project = scratch.getFile().getChildFile ("My Song; $(touch pwned) 'q'.krv");
};

TEST_F (NotationFixture, TheEnvironmentComesFromPathAndHome)
{
    const auto environment = notationEnvironment();
    EXPECT_EQ (environment.searchDirs[0], bin.getFullPathName());
    EXPECT_FALSE (environment.searchDirs.contains ("relative/bin"));
    EXPECT_EQ (environment.home, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (environment.installDir, juce::File());
}

TEST_F (NotationFixture, TheRegistryKeepsTheFirstFolderHoldingTheProgram)
{
    const auto perUser = scratch.getFile().getChildFile ("user");
    const auto allUsers = scratch.getFile().getChildFile ("machine");
    ASSERT_TRUE (perUser.createDirectory());
    ASSERT_TRUE (allUsers.getChildFile ("corvane-notation.exe").create());
    std::map<juce::String, juce::String> values {
        { "HKEY_CURRENT_USER\\Software\\Corvane Notation\\InstallDir", perUser.getFullPathName() },
        { "HKEY_LOCAL_MACHINE\\Software\\Corvane Notation\\InstallDir", allUsers.getFullPathName() },
    };
    // operator[] gives an empty string for a key that is not there, which stands for a missing
    // registry value.
    const auto reader = [&] (const juce::String& key) { return values[key]; };
    // The per-user folder exists but does not hold the program yet, so the machine-wide one is
    // taken; once both hold it, the per-user one wins.
    EXPECT_EQ (notationEnvironment (reader).installDir, allUsers);

    ASSERT_TRUE (perUser.getChildFile ("corvane-notation.exe").create());
    EXPECT_EQ (notationEnvironment (reader).installDir, perUser);

    values.clear();
    const auto environment = notationEnvironment (reader);
    EXPECT_EQ (environment.installDir, juce::File());
    // The local programs folder is filled in whenever a reader is given, even if no key has a
    // value.
    EXPECT_NE (environment.localPrograms, juce::File());
}

TEST_F (NotationFixture, TheProgramGetsTheProjectPathAsItsOneArgument)
{
    const auto received = scratch.getFile().getChildFile ("received.txt");
    // Writes the argument count and the first argument on a line each, so a path split at its
    // spaces would show a count above 1.
    installScript ("printf '%s\\n' \"$#\" \"$1\" > '" + received.getFullPathName() + "'\n", true);

    // Starts filled to prove that success clears it.
    juce::String error = "stale";
    ASSERT_TRUE (openInNotation (project, error));
    EXPECT_TRUE (error.isEmpty());
    // The program runs on its own, so its file is polled every 20 ms for up to 10 seconds.
    for (int waited = 0; waited < 10000 && received.loadFileAsString().isEmpty(); waited += 20)
        juce::Thread::sleep (20);
    EXPECT_EQ (received.loadFileAsString(), "1\n" + project.getFullPathName() + "\n");
    // A shell expanding the project's name would have run its touch command and left this file.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST_F (NotationFixture, TheThreeRefusals)
{
    juce::String error;
    EXPECT_FALSE (openInNotation (scratch.getFile().getChildFile ("never-saved.krv"), error));
    EXPECT_EQ (error, "The project has not been saved.");

    EXPECT_FALSE (openInNotation (project, error));
    EXPECT_EQ (error, "Corvane Notation is not installed.");

    // The script is now found, but starting it fails, hence a different message from the one for a
    // missing program.
    installScript ("exit 0\n", false);
    EXPECT_FALSE (openInNotation (project, error));
    EXPECT_EQ (error, "Corvane Notation did not start.");
}
} // namespace
} // namespace mirelo
