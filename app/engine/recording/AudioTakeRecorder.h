#pragma once

#include "app/engine/recording/AudioTake.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirelo
{
using TakeCallback = std::function<void (const AudioTake&)>;

/** A finished or aborted take waiting for the finishing thread. */
struct TakeFinishRequest
{
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer; ///< may be none
    AudioTake take;
    TakeCallback callback; ///< may be empty
};

/** Records the audio input into a 24-bit WAV file while the transport plays. The audio thread
    hands each block to a threaded writer that drains on this time-slice thread; a separate
    finishing thread closes the file, writes the take recovery sidecar and reports the take.
    Message thread, except where noted. */
class AudioTakeRecorder : public juce::TimeSliceThread
{
public:
    AudioTakeRecorder();
    ~AudioTakeRecorder() override;

    /** At device start, callback not running: ends a running take as aborted and accepts blocks
        up to blockSize. */
    void prepare (int blockSize);

    /** Starts a take on a file that does not exist yet; false with a sentence otherwise. */
    bool start (const juce::File& file, double rate, int channelCount, juce::String& error);

    /** Audio thread; no lock, no allocation. */
    void write (const float* const* inputs, int inputCount, int n, std::int64_t blockPosition, int inLatency,
                int renderLatencySamples, int outLatency) noexcept;

    /** Ends the take; the callback, when given, gets it on the finishing thread. */
    void stop (TakeCallback callback);

    /** Ends the take as aborted; without a callback of its own it goes to onAbortedTake. */
    void abort (TakeCallback callback);

    /** Receives every take ended by abort or prepare that has no callback of its own, on the
        finishing thread. Set before the first take. */
    TakeCallback onAbortedTake;

    /** What the audio thread writes to; null while idle. Audio thread reads it. */
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };

private:
    void finishTake (TakeCallback callback);
    void finishingLoop();

    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
    std::atomic<std::int32_t> busy { 0 }; // audio-thread calls inside write
    juce::AudioBuffer<float> silence;
    std::int32_t preparedBlockSize = 0;
    std::int32_t channels = 0;
    double sampleRate = 0.0;
    juce::File takeFile;
    std::atomic<std::int64_t> framesWritten { 0 };
    std::atomic<std::int64_t> droppedFrames { 0 };
    std::atomic<std::int64_t> transportStart { -1 };
    // Written by the audio thread at the first block, read after the busy hand-off.
    std::int32_t inputLatency = 0;
    std::int32_t renderLatency = 0;
    std::int32_t deviceOutputLatency = 0;
    std::atomic<bool> overflowed { false };
    std::atomic<bool> aborted { false };

    std::mutex control;
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<TakeFinishRequest> finishQueue;
    std::vector<juce::File> filesBeingSaved;
    bool stopWorker = false;
    std::thread worker; // last, so it starts after everything it uses
};
} // namespace mirelo
