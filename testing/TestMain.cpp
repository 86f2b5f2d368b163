// The main of every test executable: a private set of user folders, JUCE started for GUI
// work, and the logger captured.

#include "testing/DisplayAtoms.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvane::testing
{
/** Defined by a test executable whose tests start it again as a child process (a plug-in scan
    worker); returns true with the exit code when this process is such a child. */
[[gnu::weak]] bool runAsChildProcess (int argc, char** argv, int& exitCode);
} // namespace corvane::testing

namespace
{
/** Points HOME, the XDG folders and TMPDIR into a fresh folder, so no test reads or writes the
    real user's settings, and removes it at exit. */
class Sandbox
{
public:
    Sandbox()
    {
        const char* baseTmp = std::getenv ("TMPDIR");
        std::string pattern =
            std::string (baseTmp != nullptr && *baseTmp != 0 ? baseTmp : "/tmp") + "/corvane-test-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::exit (2);
        }
        root = pattern;

        set ("HOME", root / "home");
        set ("XDG_CONFIG_HOME", root / "home" / ".config");
        set ("XDG_DATA_HOME", root / "home" / ".local" / "share");
        set ("XDG_CACHE_HOME", root / "home" / ".cache");
        set ("TMPDIR", root / "tmp");
    }

    ~Sandbox()
    {
        if (std::getenv ("CORVANE_KEEP_TEST_SANDBOX") == nullptr)
        {
            std::error_code ignored;
            std::filesystem::remove_all (root, ignored);
        }
    }

private:
    static void set (const char* name, const std::filesystem::path& folder)
    {
        std::filesystem::create_directories (folder);
        setenv (name, folder.c_str(), 1);
    }

    std::filesystem::path root;
};
} // namespace

int main (int argc, char** argv)
{
    // A child keeps its parent's sandbox, which the parent removes.
    if (int exitCode = 0; corvane::testing::runAsChildProcess != nullptr &&
                          corvane::testing::runAsChildProcess (argc, argv, exitCode))
        return exitCode;

    Sandbox sandbox;
    ::testing::InitGoogleTest (&argc, argv);
    corvane::testing::prepareDisplayWithoutWindowManager();

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Logger::setCurrentLogger (&corvane::testing::LogCapture::instance());

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
