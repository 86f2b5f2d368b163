/*
 * Scans plug-in files one at a time in a worker process, so a plug-in that crashes or hangs takes
 * down the worker and not the application. startScan fills the job list and scanNext sends a
 * request; a result or a lost connection, which the timer forces on a hang, leads back to scanNext
 * until finishScan hands over the list as XML. Worker reports arrive off the message thread and
 * are posted to it with the generation number of that moment, so advancing the number makes
 * reports already posted stale.
 */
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
                                              PluginHealthStore& healthStore, PluginSearchPath whereToLook)
    : formats (formatManager)
    , health (healthStore)
    , searchPath (std::move (whereToLook))
{
}

PluginScanCoordinator::~PluginScanCoordinator()
{
    // The worker is stopped here, while the members its callbacks use, such as readiness and
    // generation, still exist.
    stopTimer();
    advanceGeneration();
    killWorkerProcess();
}

void PluginScanCoordinator::startScan (const juce::String& knownPluginsXml,
                                       std::function<void (const juce::String&)> whenFinished)
{
    // A call during a running scan changes nothing, and its callback is dropped.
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

    // Has to come before scanNext, whose beginScan would overwrite the path left from last time,
    // and before the pruning, so that the plug-in's old listing goes too.
    if (const auto interrupted = health.takeInProgress(); interrupted.isNotEmpty())
        health.markDenylisted (interrupted, "crashed during scan (recovered at launch)");
    pruneDenylisted();

    for (auto* format : formats.getFormats())
        for (const auto& path : format->searchPathsForPlugins (searchPath (*format), true, false))
            jobs.push_back ({ format, path });
    // With nothing to scan this reaches finishScan directly, so the callback can run before
    // startScan returns.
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
        // A file marked failed is not skipped by its state, so it gets another try at each scan
        // unless its listing is up to date.
        if (health.isDenylisted (job.path) || knownPlugins.isListingUpToDate (job.path, *job.format))
        {
            ++nextJob;
            continue;
        }
        // Comes before beginScan, so a worker that cannot be launched leaves no plug-in in
        // progress. The jobs left over are not scanned, and the list found so far is still
        // delivered.
        if (!ensureWorker())
        {
            finishScan();
            return;
        }
        // Saved before the request goes out: if the whole application dies now, the next scan
        // finds this path.
        health.beginScan (job.path);

        const juce::ValueTree request (
            "scanRequest",
            { { "format", job.format->getName() }, { "path", job.path }, { "requestId", ++requestCounter } });
        pendingReason.clear();
        if (sendToAWorker (scanMessageFromTree (request)))
            return;

        // Not even a fresh worker took the request: the scanner failed, not the plug-in, so it
        // is tried again at the next scan.
        health.markFailed (job.path, "scanner connection lost");
        health.clearInProgress();
        ++nextJob;
    }
}

bool PluginScanCoordinator::sendRequest (const juce::MemoryBlock& request)
{
    return sendMessageToWorker (request);
}

bool PluginScanCoordinator::sendToAWorker (const juce::MemoryBlock& request)
{
    // The second round sends the same request, with the same requestId, to a freshly launched
    // worker.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (!ensureWorker())
            return false;
        startTimer (timeoutMs);
        if (sendRequest (request))
            return true;
        stopTimer();
        dropWorker();
    }
    return false;
}

void PluginScanCoordinator::dropWorker()
{
    // Whatever the dropped worker still reports carries an older generation, so it can never be
    // taken for a result or a loss of the next request.
    killWorkerProcess();
    workerRunning = false;
    advanceGeneration();
}

bool PluginScanCoordinator::ensureWorker()
{
    if (workerRunning)
        return true;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    for (int attempt = 0; attempt < launchAttempts; ++attempt)
    {
        // Clears away the previous attempt before readiness is reset, as the new worker may report
        // ready while the launch call is still running.
        dropWorker();
        readiness = Readiness::waiting;
        readinessChanged.reset();
        if (launchWorkerProcess (self, scanWorkerId, launchTimeoutMs, 0) && awaitWorkerReady())
        {
            workerRunning = true;
            advanceGeneration();
            return true;
        }
    }
    dropWorker();
    juce::Logger::writeToLog ("plugin scanner unavailable: could not launch a worker process");
    return false;
}

bool PluginScanCoordinator::awaitWorkerReady()
{
    // A request goes out only once the worker has said it is connected; a worker slow to start
    // would otherwise lose it, and the loss would be charged to the plug-in.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) launchTimeoutMs;
    while (readiness == Readiness::waiting)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        readinessChanged.wait ((int) (deadline - now));
    }
    return readiness == Readiness::ready;
}

void PluginScanCoordinator::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    auto tree = scanTreeFromMessage (message);
    if (tree.hasType (scanReadyType))
    {
        // Set right on the calling thread: the thread that launched the worker is blocked in
        // awaitWorkerReady, so a posted message could not wake it.
        readiness = Readiness::ready;
        readinessChanged.signal();
        return;
    }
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
    // Drops results from an earlier worker or scan, and answers to any request but the latest.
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
    // Only a wait still open turns into lost, which ends it before the timeout; a worker that
    // already reported ready keeps that state.
    auto waiting = Readiness::waiting;
    if (readiness.compare_exchange_strong (waiting, Readiness::lost))
        readinessChanged.signal();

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
    // The generation check alone is not enough: finishScan advances the number before it kills the
    // worker, so that loss looks current and must not be charged to a plug-in.
    if (finished || !scanning)
        return;
    stopTimer();
    if (hasCurrentJob())
    {
        // pendingReason is set only by the timer, so a loss without it counts as a crash.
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
    // Advanced before the kill, the reverse of dropWorker: a result already posted becomes stale,
    // while the loss caused by the kill carries the new number and reaches onWorkerLost with the
    // reason above.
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
    // Pruned a second time because a plug-in listed from an earlier scan may have been denylisted
    // during this one.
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
