#pragma once

#include "app/engine/scan/PluginHealthStore.h"
#include "app/engine/scan/PluginSearchPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace mirelo
{
/** Walks the plug-in folders and has a worker process (this executable, started again) describe
    one file at a time. A crash or hang of the worker holding a request is charged to that file in
    the health store; a worker that cannot be reached is the scanner's fault, charged to no one.
    Message thread, except the connection callbacks, which post their work there. */
class PluginScanCoordinator : public juce::ChildProcessCoordinator, private juce::Timer
{
public:
    struct Job
    {
        juce::AudioPluginFormat* format = nullptr;
        juce::String path;
    };

    /** Neither formats nor health is owned; both outlive the coordinator. Each scan looks only
        where searchPath says, for every format. */
    PluginScanCoordinator (juce::AudioPluginFormatManager& formats, PluginHealthStore& health,
                           PluginSearchPath searchPath);
    ~PluginScanCoordinator() override;

    /** Starts a scan from the known list (XML text, may be empty); onFinished later gets the new
        list as XML text, once. Ignored, onFinished dropped uncalled, while a scan runs. */
    void startScan (const juce::String& knownPluginsXml,
                    std::function<void (const juce::String&)> onFinished);

    bool isScanning() const noexcept { return scanning; }

    /** How long one request may take before its plug-in counts as hung. */
    int timeoutMs = 30000;

    void handleMessageFromWorker (const juce::MemoryBlock& message) override; // connection thread
    void handleConnectionLost() override;                                     // connection thread

protected:
    /** Hands one request to the running worker; false when it did not take it. */
    virtual bool sendRequest (const juce::MemoryBlock& request);

private:
    enum class Readiness
    {
        waiting,
        ready,
        lost
    };

    bool sendToAWorker (const juce::MemoryBlock& request);
    bool awaitWorkerReady();
    void dropWorker();
    void timerCallback() override;
    void scanNext();
    bool ensureWorker();
    void finishScan();
    void pruneDenylisted();
    void handleScanResult (const juce::ValueTree& tree, int atGeneration);
    void onWorkerLost (int atGeneration);
    bool hasCurrentJob() const noexcept { return nextJob < jobs.size(); }
    void advanceGeneration() noexcept { generation.fetch_add (1); }

    juce::AudioPluginFormatManager& formats;
    PluginHealthStore& health;
    PluginSearchPath searchPath;
    juce::KnownPluginList knownPlugins;
    std::vector<Job> jobs;
    size_t nextJob = 0;
    bool scanning = false, finished = false, workerRunning = false;
    juce::String pendingReason;
    std::function<void (const juce::String&)> onFinished;
    int requestCounter = 0;
    std::atomic<int> generation { 0 };
    std::atomic<Readiness> readiness { Readiness::waiting };
    juce::WaitableEvent readinessChanged;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginScanCoordinator)
};
} // namespace mirelo
