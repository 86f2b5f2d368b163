// The hosting tests' executable is also the scan worker, as the application is: a scan started
// by a test runs this executable again with the worker's command line.

#include "app/engine/scan/PluginScanWorker.h"

namespace corvane::testing
{
bool runAsChildProcess (int argc, char** argv, int& exitCode)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    // The connection reports a lost coordinator through the message loop, so it must exist first.
    juce::MessageManager::getInstance();
    std::unique_ptr<mirelo::PluginScanWorker> worker;
    if (!mirelo::launchScanWorkerIfRequested (arguments.joinIntoString (" "), worker))
        return false;
    juce::MessageManager::getInstance()->runDispatchLoop();
    exitCode = 0;
    return true;
}
} // namespace corvane::testing
