#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace mirelo
{
/** The scan worker process's side: describes the plug-ins of one file per request, on its own
    thread, so a plug-in that crashes or hangs takes only this process with it. */
class PluginScanWorker : public juce::ChildProcessWorker, private juce::Thread
{
public:
    PluginScanWorker();
    ~PluginScanWorker() override;

    void handleMessageFromCoordinator (const juce::MemoryBlock& message) override; // connection thread
    void handleConnectionMade() override;                                          // connection thread
    void handleConnectionLost() override;

    void startScanThread() { startThread(); }

private:
    void run() override;
    void handleScanRequest (const juce::MemoryBlock& message);

    juce::AudioPluginFormatManager formats;
    juce::CriticalSection lock;
    juce::MemoryBlock pending; ///< guarded by lock
    bool hasMessage = false;   ///< guarded by lock
    juce::WaitableEvent wake;
};

/** Serves scan requests when the command line names a worker: then holder owns the worker and
    the caller opens no window. Called first thing at start-up. */
bool launchScanWorkerIfRequested (const juce::String& commandLine, std::unique_ptr<PluginScanWorker>& holder);

/** True when the command line names a worker, whether or not its coordinator can still be reached. */
bool isScanWorkerCommandLine (const juce::String& commandLine);
} // namespace mirelo
