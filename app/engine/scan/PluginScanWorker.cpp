/*
 * Runs as the worker process of a scan: the connection thread stores an incoming request in a
 * one-message slot and wakes the scan thread, which describes the file and sends the result back.
 * A ready message goes out as soon as the connection stands, and losing the connection ends the
 * process at once. The scan thread is started before the connection is opened, so that the first
 * request finds it waiting.
 */
#include "app/engine/scan/PluginScanWorker.h"

#include "app/engine/hosting/Vst3Format.h"
#include "app/engine/scan/ScanMessages.h"

#include <cstdlib>

namespace mirelo
{
PluginScanWorker::PluginScanWorker()
    : juce::Thread ("plugin-scan")
{
    addVst3Format (formats);
}

PluginScanWorker::~PluginScanWorker()
{
    // Order matters: with the exit flag set first, the thread woken from wake leaves its loop.
    // stopThread alone would not end an endless wait on that event.
    signalThreadShouldExit();
    wake.signal();
    stopThread (2000);
}

void PluginScanWorker::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    {
        const juce::ScopedLock scoped (lock);
        pending = message;
        hasMessage = true;
    }
    wake.signal();
}

void PluginScanWorker::handleConnectionMade()
{
    sendMessageToCoordinator (scanMessageFromTree (juce::ValueTree (scanReadyType)));
}

void PluginScanWorker::handleConnectionLost()
{
    // The coordinator is gone; nothing here is worth finishing.
    std::_Exit (0);
}

void PluginScanWorker::run()
{
    while (!threadShouldExit())
    {
        wake.wait (-1);
        if (threadShouldExit())
            return;
        juce::MemoryBlock message;
        {
            const juce::ScopedLock scoped (lock);
            if (!hasMessage)
                continue;
            // Swapped under the lock so that the slow scan runs outside it and the connection
            // thread can store the next message.
            message.swapWith (pending);
            hasMessage = false;
        }
        handleScanRequest (message);
    }
}

void PluginScanWorker::handleScanRequest (const juce::MemoryBlock& message)
{
    const auto request = scanTreeFromMessage (message);
    if (!request.hasType ("scanRequest"))
        return;

    juce::ValueTree result ("scanResult");
    result.setProperty ("requestId", request["requestId"], nullptr);
    const auto formatName = request["format"].toString();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == formatName)
            format = candidate;

    if (format == nullptr)
    {
        result.setProperty ("ok", false, nullptr);
        result.setProperty ("reason", "unknown format: " + formatName, nullptr);
    }
    else
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, request["path"].toString());
        // A file that yields no descriptions is still ok; only an unknown format name gives false.
        result.setProperty ("ok", true, nullptr);
        for (const auto* description : found)
            if (const auto xml = description->createXml())
                result.appendChild (juce::ValueTree ("description", { { "xml", xml->toString() } }), nullptr);
    }
    sendMessageToCoordinator (scanMessageFromTree (result));
}

bool launchScanWorkerIfRequested (const juce::String& commandLine, std::unique_ptr<PluginScanWorker>& holder)
{
    auto worker = std::make_unique<PluginScanWorker>();
    worker->startScanThread();
    // On failure the local worker is destroyed here, which stops the thread just started; holder
    // stays as it was.
    if (!worker->initialiseFromCommandLine (commandLine, scanWorkerId, 0))
        return false;
    holder = std::move (worker);
    return true;
}

bool isScanWorkerCommandLine (const juce::String& commandLine)
{
    return commandLine.contains ("--" + juce::String (scanWorkerId) + ":");
}
} // namespace mirelo
