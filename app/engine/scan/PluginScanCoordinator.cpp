#include "app/engine/scan/PluginScanCoordinator.h"

#include "app/engine/scan/ScanMessages.h"
#include "platform/BoundedXml.h"

namespace mirelo
{
namespace
{
constexpr int launchAttempts = 3;
constexpr int launchTimeoutMs = 8000;
} // namespace

PluginScanCoordinator::PluginScanCoordinator (juce::AudioPluginFormatManager& formatManager,
                                              PluginHealthStore& healthStore)
    : formats (formatManager)
    , health (healthStore)
{
}

PluginScanCoordinator::~PluginScanCoordinator()
{
    stopTimer();
    advanceGeneration();
    killWorkerProcess();
}

void PluginScanCoordinator::startScan (const juce::String& knownPluginsXml,
                                       std::function<void (const juce::String&)> whenFinished)
{
    if (scanning)
        return;
    onFinished = std::move (whenFinished);
    scanning = true;
    finished = false;
    nextJob = 0;
    jobs.clear();
    knownPlugins.clear();
    advanceGeneration();

    if (knownPluginsXml.isNotEmpty())
        if (juce::String error; const auto xml = corvane::platform::parseBoundedXml (knownPluginsXml, error))
            knownPlugins.recreateFromXml (*xml);

    if (const auto interrupted = health.takeInProgress(); interrupted.isNotEmpty())
        health.markDenylisted (interrupted, "crashed during scan (recovered at launch)");
    pruneDenylisted();

    for (auto* format : formats.getFormats())
        for (const auto& path :
             format->searchPathsForPlugins (format->getDefaultLocationsToSearch(), true, false))
            jobs.push_back ({ format, path });
    scanNext();
}

void PluginScanCoordinator::scanNext()
{
    while (true)
    {
        if (!hasCurrentJob())
        {
            finishScan();
            return;
        }
        const auto& job = jobs[nextJob];
        if (health.isDenylisted (job.path) || knownPlugins.isListingUpToDate (job.path, *job.format))
        {
            ++nextJob;
            continue;
        }
        if (!ensureWorker())
        {
            finishScan();
            return;
        }
        health.beginScan (job.path);

        juce::ValueTree request (
            "scanRequest",
            { { "format", job.format->getName() }, { "path", job.path }, { "requestId", ++requestCounter } });
        pendingReason.clear();
        startTimer (timeoutMs);
        if (sendMessageToWorker (scanMessageFromTree (request)))
            return;

        stopTimer();
        workerRunning = false;
        advanceGeneration();
        health.markDenylisted (job.path, "scanner connection lost");
        health.clearInProgress();
        ++nextJob;
    }
}

bool PluginScanCoordinator::ensureWorker()
{
    if (workerRunning)
        return true;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    for (int attempt = 0; attempt < launchAttempts; ++attempt)
        if (launchWorkerProcess (self, scanWorkerId, launchTimeoutMs, 0))
        {
            workerRunning = true;
            advanceGeneration();
            return true;
        }
    juce::Logger::writeToLog ("plugin scanner unavailable: could not launch a worker process");
    return false;
}

void PluginScanCoordinator::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    auto tree = scanTreeFromMessage (message);
    const int atGeneration = generation.load();
    juce::WeakReference<PluginScanCoordinator> self (this);
    juce::MessageManager::callAsync (
        [self, tree, atGeneration]
        {
            if (auto* coordinator = self.get())
                coordinator->handleScanResult (tree, atGeneration);
        });
}

void PluginScanCoordinator::handleScanResult (const juce::ValueTree& tree, int atGeneration)
{
    if (atGeneration != generation.load() || !scanning || !tree.hasType ("scanResult") ||
        (int) tree["requestId"] != requestCounter)
        return;
    stopTimer();
    if (!hasCurrentJob())
        return;

    const auto& path = jobs[nextJob].path;
    if ((bool) tree["ok"])
    {
        for (const auto& child : tree)
        {
            if (!child.hasType ("description"))
                continue;
            juce::PluginDescription description;
            juce::String error;
            if (const auto xml = corvane::platform::parseBoundedXml (child["xml"].toString(), error);
                xml != nullptr && description.loadFromXml (*xml))
                knownPlugins.addType (description);
        }
        health.markOk (path);
    }
    else
    {
        health.markFailed (path, tree["reason"].toString());
    }
    health.clearInProgress();
    ++nextJob;
    scanNext();
}

void PluginScanCoordinator::handleConnectionLost()
{
    const int atGeneration = generation.load();
    juce::WeakReference<PluginScanCoordinator> self (this);
    juce::MessageManager::callAsync (
        [self, atGeneration]
        {
            if (auto* coordinator = self.get())
                coordinator->onWorkerLost (atGeneration);
        });
}

void PluginScanCoordinator::onWorkerLost (int atGeneration)
{
    if (atGeneration != generation.load())
        return;
    workerRunning = false;
    if (finished || !scanning)
        return;
    stopTimer();
    if (hasCurrentJob())
    {
        health.markDenylisted (jobs[nextJob].path, pendingReason.isNotEmpty()
                                                       ? pendingReason
                                                       : juce::String ("crashed during scan"));
        health.clearInProgress();
        ++nextJob;
    }
    pendingReason.clear();
    scanNext();
}

void PluginScanCoordinator::timerCallback()
{
    pendingReason = "hung during scan";
    advanceGeneration();
    killWorkerProcess();
}

void PluginScanCoordinator::finishScan()
{
    scanning = false;
    finished = true;
    stopTimer();
    advanceGeneration();
    killWorkerProcess();
    workerRunning = false;
    pruneDenylisted();
    juce::String text;
    if (const auto xml = knownPlugins.createXml())
        text = xml->toString();
    if (onFinished)
        onFinished (text);
}

void PluginScanCoordinator::pruneDenylisted()
{
    const auto types = knownPlugins.getTypes();
    for (const auto& type : types)
        if (health.isDenylisted (type.fileOrIdentifier))
            knownPlugins.removeType (type);
}
} // namespace mirelo
