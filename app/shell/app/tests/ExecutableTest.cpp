// The built executable, started as a user would start it and as the plug-in scanner does.

#include "app/engine/scan/ScanMessages.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/shell/app/tests/SpawnProcess.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/wait.h>

extern char** environ;

namespace mirelo
{
namespace
{
const juce::File executable { CORVANE_APP_EXECUTABLE };

/** A fresh user folder set, planted with a legacy folder. */
struct FreshHome
{
    juce::TemporaryFile name;
    juce::File root = name.getFile();
    juce::File config = root.getChildFile (".config");

    FreshHome()
    {
        config.getChildFile ("Quillmar").createDirectory();
        config.getChildFile ("Quillmar/Quillmar-Appearance.settings").replaceWithText ("<PROPERTIES/>");
    }
    ~FreshHome() { root.deleteRecursively(); }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> result;
        const auto folders = userFolders();
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const juce::String text (*entry);
            const auto key = text.upToFirstOccurrenceOf ("=", false, false);
            if (!folders.containsKey (key) && !key.startsWith ("CORVANE_"))
                result.push_back (*entry);
        }
        for (const auto& key : folders.getAllKeys())
            result.push_back ((key + "=" + folders[key]).toStdString());
        return result;
    }

    /** HOME, the XDG folders and TMPDIR inside root, created. */
    juce::StringPairArray userFolders() const
    {
        juce::StringPairArray folders;
        const std::pair<const char*, juce::File> entries[] = {
            { "HOME", root },
            { "XDG_CONFIG_HOME", config },
            { "XDG_DATA_HOME", root.getChildFile (".local/share") },
            { "XDG_CACHE_HOME", root.getChildFile (".cache") },
            { "TMPDIR", root.getChildFile ("tmp") },
        };
        for (const auto& [key, folder] : entries)
        {
            folder.createDirectory();
            folders.set (key, folder.getFullPathName());
        }
        return folders;
    }
};

/** The executable as a child with its output in a file. */
struct Launched
{
    pid_t pid = -1;
    juce::File output;

    Launched (const FreshHome& home, const juce::File& outputFile,
              const std::vector<std::string>& extraEnvironment = {}, std::vector<std::string> arguments = {})
        : output (outputFile)
    {
        auto env = home.environment();
        env.insert (env.end(), extraEnvironment.begin(), extraEnvironment.end());
        arguments.insert (arguments.begin(), executable.getFullPathName().toStdString());
        pid = testing::spawnProcess (std::move (arguments), std::move (env),
                                     output.getFullPathName().toStdString());
    }

    ~Launched()
    {
        if (pid > 0 && !exited)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** The exit status, or -1 when the process did not end in time. */
    int waitForExit (int timeoutMs)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
             juce::Time::getMillisecondCounter() < end;)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            juce::Thread::sleep (50);
        }
        return -1;
    }

    bool exited = false;
};

/** The ids of the windows the process shows whose title begins with this. */
juce::StringArray windowsOf (pid_t pid, const juce::String& title)
{
    juce::ChildProcess search;
    // Standard output only: the X errors of windows other tests close meanwhile go to the other.
    if (!search.start (juce::StringArray { "xdotool", "search", "--all", "--pid", juce::String (pid),
                                           "--name", "^" + title },
                       juce::ChildProcess::wantStdOut))
        return {};
    juce::StringArray ids;
    for (const auto& line : juce::StringArray::fromLines (search.readAllProcessOutput()))
        if (line.trim().isNotEmpty() && line.trim().containsOnly ("0123456789"))
            ids.add (line.trim());
    return ids;
}

juce::StringArray waitForWindow (pid_t pid, const juce::String& title, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (200))
    {
        auto found = windowsOf (pid, title);
        found.removeEmptyStrings();
        if (!found.isEmpty())
            return found;
    }
    return {};
}

/** Starts the application in home, waits for its window, sends the keyboard break and returns
    what it printed, after checking it ended with 0. */
juce::String runUntilKeyboardBreak (const FreshHome& home)
{
    Launched app (home, home.root.getChildFile ("output.txt"));
    EXPECT_GT (app.pid, 0);
    if (app.pid <= 0)
        return {};
    EXPECT_FALSE (waitForWindow (app.pid, "Corvane", 30000).isEmpty());
    ::kill (app.pid, SIGINT);
    EXPECT_EQ (app.waitForExit (30000), 0);
    return app.output.loadFileAsString();
}

TEST (Executable, ShowsItsWindowAndQuitsCleanlyOnAKeyboardBreak)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    const auto output = runUntilKeyboardBreak (home);
    EXPECT_TRUE (output.contains ("audio output unavailable: ")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects detected")) << output;
    EXPECT_FALSE (output.contains ("Brand migration failed: ")) << output;
    // The application role moves the legacy user data.
    EXPECT_FALSE (home.config.getChildFile ("Quillmar").exists());
    EXPECT_TRUE (home.config.getChildFile ("Corvane/Corvane-Appearance.settings").existsAsFile());
}

TEST (Executable, AFailedMigrationIsLoggedAndTheStartGoesOn)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    const auto blocker = home.config.getChildFile ("Corvane");
    blocker.replaceWithText ("a file where the user data folder belongs");
    const auto output = runUntilKeyboardBreak (home);
    EXPECT_TRUE (output.contains ("Brand migration failed: The new vendor path is occupied by a file: " +
                                  blocker.getFullPathName()))
        << output;
    EXPECT_TRUE (home.config.getChildFile ("Quillmar/Quillmar-Appearance.settings").existsAsFile());
}

/** Runs xdotool with these arguments; whether it succeeded. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (!tool.start (command, juce::ChildProcess::wantStdOut))
        return false;
    tool.readAllProcessOutput();
    return tool.waitForProcessToFinish (30000) && tool.getExitCode() == 0;
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (100))
        if (condition())
            return true;
    return false;
}

TEST (Executable, CtrlShiftDigitsSentThroughTheXServerFloatTheirViews)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    Launched app (home, home.root.getChildFile ("output.txt"));
    ASSERT_GT (app.pid, 0);
    ASSERT_FALSE (waitForWindow (app.pid, "Corvane", 30000).isEmpty());

    // Real key events through the X server: Shift turns the 2 key into '@' and the 3 key into '#'.
    const struct
    {
        const char* keys;
        const char* title;
    } floats[] = { { "ctrl+shift+2", "Patterns" }, { "ctrl+shift+3", "Mix" } };
    for (const auto& f : floats)
    {
        // Only a mapped window takes the focus; keys that arrive while the application is still
        // starting are lost, so they are sent again while no window shows.
        bool floated = false;
        for (int attempt = 0; attempt < 3 && !floated; ++attempt)
        {
            // A window listed early may be replaced by the one that stays: each try asks again.
            ASSERT_TRUE (waitUntil (
                [&]
                {
                    for (const auto& id : windowsOf (app.pid, "Corvane"))
                        if (xdotool ({ "windowfocus", "--sync", id }))
                            return true;
                    return false;
                },
                30000));
            ASSERT_TRUE (xdotool ({ "key", "--clearmodifiers", f.keys }));
            floated = !waitForWindow (app.pid, f.title, 10000).isEmpty();
        }
        EXPECT_TRUE (floated) << f.keys << " floats " << f.title;
    }
    ::kill (app.pid, SIGINT);
    EXPECT_EQ (app.waitForExit (30000), 0);
}

TEST (Executable, ATerminateSignalAutosavesTheChangedProjectAndExitsCleanly)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    // The demo beat is written into the untitled project as an edit, so the project has changed.
    Launched app (home, home.root.getChildFile ("output.txt"), { "CORVANE_DEMO=1" });
    ASSERT_GT (app.pid, 0);
    ASSERT_FALSE (waitForWindow (app.pid, "Corvane", 30000).isEmpty());
    ::kill (app.pid, SIGTERM);
    EXPECT_EQ (app.waitForExit (30000), 0) << app.output.loadFileAsString();

    const auto autosaves = home.root.findChildFiles (juce::File::findFiles, true, "*.autosave.krv");
    ASSERT_EQ (autosaves.size(), 1) << app.output.loadFileAsString();
    EXPECT_TRUE (
        autosaves[0].getSiblingFile (autosaves[0].getFileName() + ".corvane-recovery.json").existsAsFile());
    const auto restored = readProjectArchive (autosaves[0]);
    ASSERT_TRUE (restored.project.isValid()) << restored.error;
    const auto pattern = restored.project.getChildWithName ("PATTERNS").getChildWithProperty ("id", "pat-1");
    EXPECT_EQ (pattern["name"].toString(), "Night Drums");
}

pid_t findWorkerProcess()
{
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // /proc reports a size of 0, so the file is read as a stream.
        std::ifstream stream (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString());
        auto arguments = std::string (std::istreambuf_iterator<char> (stream), {});
        std::replace (arguments.begin(), arguments.end(), '\0', ' ');
        const juce::String command (arguments);
        if (command.startsWith (executable.getFullPathName()) && command.contains (scanWorkerId))
            return entry.getFile().getFileName().getIntValue();
    }
    return -1;
}

TEST (Executable, AsTheScanWorkerItShowsNothingAndLeavesTheUserDataAlone)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    // The worker inherits this process's environment: point it at the fresh folders meanwhile.
    struct Borrowed
    {
        juce::StringPairArray saved;
        explicit Borrowed (const juce::StringPairArray& folders)
        {
            for (const auto& key : folders.getAllKeys())
            {
                saved.set (key, juce::SystemStats::getEnvironmentVariable (key, {}));
                ::setenv (key.toRawUTF8(), folders[key].toRawUTF8(), 1);
            }
        }
        ~Borrowed()
        {
            for (const auto& key : saved.getAllKeys())
                ::setenv (key.toRawUTF8(), saved[key].toRawUTF8(), 1);
        }
    } borrowed { home.userFolders() };

    {
        juce::ChildProcessCoordinator coordinator;
        ASSERT_TRUE (coordinator.launchWorkerProcess (executable, scanWorkerId, 0, 0));
        const auto worker = findWorkerProcess();
        ASSERT_GT (worker, 0);
        EXPECT_TRUE (waitForWindow (worker, ".*", 3000).isEmpty());
    }
    for (int i = 0; i < 100 && findWorkerProcess() > 0; ++i)
        juce::Thread::sleep (50);
    EXPECT_LT (findWorkerProcess(), 0) << "the worker outlived its coordinator";

    EXPECT_TRUE (home.config.getChildFile ("Quillmar/Quillmar-Appearance.settings").existsAsFile());
    EXPECT_FALSE (home.config.getChildFile ("Corvane").exists());
}

TEST (Executable, AWorkerWhoseCoordinatorIsGoneEndsWithoutAWindowOrUserData)
{
    ASSERT_TRUE (executable.existsAsFile());
    FreshHome home;
    Launched app (home, home.root.getChildFile ("output.txt"), {},
                  { "--" + std::string (scanWorkerId) + ":no-such-coordinator" });
    ASSERT_GT (app.pid, 0);
    EXPECT_EQ (app.waitForExit (30000), 1) << app.output.loadFileAsString();
    EXPECT_TRUE (home.config.getChildFile ("Quillmar/Quillmar-Appearance.settings").existsAsFile());
    EXPECT_FALSE (home.config.getChildFile ("Corvane").exists());
}
} // namespace
} // namespace mirelo
