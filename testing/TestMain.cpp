// The main of every test executable: a private set of user folders, JUCE started for GUI
// work, and the logger captured.

#include "testing/DisplayAtoms.h"
#include "testing/HangReport.h"
#include "testing/LogCapture.h"
#include "testing/UserFolderSandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace corvane::testing
{
/** Defined by a test executable whose tests start it again as a child process (a plug-in scan
    worker); returns true with the exit code when this process is such a child. */
[[gnu::weak]] bool runAsChildProcess (int argc, char** argv, int& exitCode);
} // namespace corvane::testing

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// OpenSSL keeps per-thread state that threads ending without its clean-up leave behind; the
// suite's own allocations are still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}
#endif
#endif

int main (int argc, char** argv)
{
    // A child keeps its parent's sandbox, which the parent removes.
    if (int exitCode = 0; corvane::testing::runAsChildProcess != nullptr &&
                          corvane::testing::runAsChildProcess (argc, argv, exitCode))
        return exitCode;

    corvane::testing::UserFolderSandbox sandbox;
    ::testing::InitGoogleTest (&argc, argv);
    corvane::testing::watchForHangs();
    corvane::testing::claimDisplay();
    corvane::testing::prepareDisplayWithoutWindowManager();

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Logger::setCurrentLogger (&corvane::testing::LogCapture::instance());

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
