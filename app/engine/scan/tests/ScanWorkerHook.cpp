// The hosting tests' executable is also the scan worker, as the application is: a scan started
// by a test runs this executable again with the worker's command line.

#include "app/engine/scan/tests/ScanWorkerHook.h"
#include "app/engine/scan/PluginScanWorker.h"
#include "app/engine/scan/ScanMessages.h"

#include <fcntl.h>
#include <unistd.h>

namespace corvane::testing
{
namespace
{
void waitAsTheTestAsks()
{
    const auto parts = juce::StringArray::fromTokens (
        juce::SystemStats::getEnvironmentVariable (workerStartDelayVariable, {}), ",", {});
    if (parts.size() != 3)
        return;
    // Creating the file with O_EXCL picks exactly one worker, however many start at once.
    const int marker = ::open (parts[2].toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    const auto delayMs = (marker >= 0 ? parts[0] : parts[1]).getIntValue();
    if (marker >= 0)
        ::close (marker);
    juce::Thread::sleep (juce::jlimit (0, 60000, delayMs));
}
} // namespace

bool runAsChildProcess (int argc, char** argv, int& exitCode)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);
    const auto commandLine = arguments.joinIntoString (" ");
    if (!mirelo::isScanWorkerCommandLine (commandLine))
        return false;

    waitAsTheTestAsks();

    // The connection reports a lost coordinator through the message loop, so it must exist first.
    juce::MessageManager::getInstance();
    std::unique_ptr<mirelo::PluginScanWorker> worker;
    // A worker that comes too late for its coordinator ends here: running the tests instead would
    // have them work in the parent's sandbox.
    exitCode = 1;
    if (!mirelo::launchScanWorkerIfRequested (commandLine, worker))
        return true;
    juce::MessageManager::getInstance()->runDispatchLoop();
    exitCode = 0;
    return true;
}
} // namespace corvane::testing
