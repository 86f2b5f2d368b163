/*
 * Records audio blocks from the device callback into a WAV file and closes each take on a separate
 * thread. start opens the file and publishes a threaded writer through activeWriter, write feeds
 * it from the audio thread, and finishTake takes it away again, whether stop, abort, prepare,
 * start or the destructor asks for it. The ended take then goes through finishQueue to
 * finishingLoop, which closes the file, writes the sidecar and runs the callback. control
 * serialises the controlling calls, queueLock guards the queue and filesBeingSaved, and busy tells
 * finishTake when the audio thread has left write. prepare must run before the first start.
 */
#include "app/engine/recording/AudioTakeRecorder.h"

#include "app/engine/recording/TakeSidecars.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
constexpr int streamBufferBytes = 32768;
// Room between the audio thread and the disk: at 48000 Hz, 131072 samples last about 2.7 seconds.
// If the disk falls further behind, the writer refuses a block and the take counts as overflowed.
constexpr int writerBufferSamples = 131072;
// Also the size of the pointer array in write. start clamps channels to it, so the loops there
// cannot run past the array.
constexpr int maxTakeChannels = 2;
} // namespace

AudioTakeRecorder::AudioTakeRecorder()
    : juce::TimeSliceThread (juce::String ("Corvane") + " audio recorder")
{
    startThread (juce::Thread::Priority::high);
    worker = std::thread ([this] { finishingLoop(); });
}

// A take still running is ended like a stopped one, not an aborted one. The worker empties the
// queue before it returns, so pending takes still get their sidecars and callbacks.
AudioTakeRecorder::~AudioTakeRecorder()
{
    {
        const std::lock_guard<std::mutex> lock (control);
        finishTake ({});
    }
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        stopWorker = true;
    }
    queueChanged.notify_all();
    if (worker.joinable())
        worker.join();
    // Comes after the join, because the worker destroys threaded writers that are registered with
    // this time-slice thread.
    stopThread (5000);
    finishQueue.clear();
    filesBeingSaved.clear();
}

void AudioTakeRecorder::prepare (int blockSize)
{
    const std::lock_guard<std::mutex> lock (control);
    if (activeWriter.load() != nullptr)
    {
        // Set before finishTake, which copies the flag into the take and picks onAbortedTake by
        // it.
        aborted = true;
        finishTake ({});
    }
    // write compares each block with this size and reads silence up to it, so both must change
    // together. A size of 0 or less becomes 1.
    preparedBlockSize = std::max (blockSize, 1);
    silence.setSize (1, preparedBlockSize, false, true, true);
    silence.clear();
}

bool AudioTakeRecorder::start (const juce::File& file, double rate, int channelCount, juce::String& error)
{
    const std::lock_guard<std::mutex> lock (control);
    // Runs before the checks below, so a running take ends even when the new one is then refused.
    // It gets no callback, but its sidecar is still written.
    finishTake ({});
    error.clear();

    // Written as a negated comparison so that NaN is refused too.
    if (!(rate > 0.0))
    {
        error = "The audio device has no valid sample rate.";
        return false;
    }
    if (preparedBlockSize <= 0)
    {
        error = "The audio recorder has not been prepared.";
        return false;
    }
    // A count of 3 gives 2 channels; 0 or -3 gives 1.
    const int takeChannels = channelCount > 0 ? std::min (channelCount, maxTakeChannels) : 1;
    if (file == juce::File())
    {
        error = "No recording file was selected.";
        return false;
    }
    {
        const std::lock_guard<std::mutex> queue (queueLock);
        if (std::find (filesBeingSaved.begin(), filesBeingSaved.end(), file) != filesBeingSaved.end())
        {
            error = "The previous take is still being saved.";
            return false;
        }
    }
    // An existing WAV or sidecar may be a take nobody has imported yet: never replace it.
    if (takeSidecarPath (file).exists())
    {
        error = "The recording file already has a take recovery sidecar.";
        return false;
    }
    if (file.exists())
    {
        error = "The recording file already exists.";
        return false;
    }
    if (!file.getParentDirectory().createDirectory())
    {
        error = "The recording folder could not be created.";
        return false;
    }

    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (!stream->openedOk())
    {
        error = "The recording file could not be opened.";
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter (
        wav.createWriterFor (stream.get(), rate, (unsigned int) takeChannels, 24, {}, 0));
    if (wavWriter == nullptr)
    {
        // Closes the file before deleting it, since Windows does not delete a file that is still
        // open. After a failed createWriterFor the stream still belongs to this function.
        stream.reset();
        file.deleteFile();
        error = "A WAV writer could not be created for the audio device format.";
        return false;
    }
    stream.release(); // the writer owns it now

    auto threaded = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (wavWriter.release(), *this,
                                                                               writerBufferSamples);
    // The interval is in samples, so this flushes about every two seconds: 96000 samples at 48000
    // Hz.
    threaded->setFlushInterval ((int) std::lround (2.0 * rate));

    takeFile = file;
    sampleRate = rate;
    channels = takeChannels;
    framesWritten = 0;
    droppedFrames = 0;
    transportStart = -1;
    inputLatency = renderLatency = deviceOutputLatency = 0;
    overflowed = false;
    aborted = false;
    writer = std::move (threaded);
    // Published last: once write sees the pointer, it also sees the counters, flags and channel
    // count set above.
    activeWriter.store (writer.get(), std::memory_order_release);
    return true;
}

void AudioTakeRecorder::write (const float* const* inputs, int inputCount, int n, std::int64_t blockPosition,
                               int inLatency, int renderLatencySamples, int outLatency) noexcept
{
    // Sequentially consistent with finishTake's exchange and wait: with weaker orders both sides
    // may miss each other's write, and the writer could be destroyed while it is used here.
    busy.fetch_add (1);
    auto* target = activeWriter.load();
    if (target != nullptr && n > 0)
    {
        // After one lost block the rest of the take is dropped as well, since later samples would
        // otherwise sit too early in the file.
        if (aborted.load (std::memory_order_relaxed) || overflowed.load (std::memory_order_relaxed))
            droppedFrames.fetch_add (n, std::memory_order_relaxed);
        else if (n > preparedBlockSize)
        {
            overflowed.store (true, std::memory_order_relaxed);
            droppedFrames.fetch_add (n, std::memory_order_relaxed);
        }
        else
        {
            // Null inputs are skipped and the others move up: with inputs null, A, B and two
            // channels, A and B are recorded. Channels left over get silence.
            const float* channelData[maxTakeChannels] = { nullptr, nullptr };
            int used = 0;
            for (int i = 0; i < inputCount && used < channels; ++i)
                if (inputs != nullptr && inputs[i] != nullptr)
                    channelData[used++] = inputs[i];
            while (used < channels)
                channelData[used++] = silence.getReadPointer (0);

            if (target->write (channelData, n))
            {
                // Succeeds only while transportStart is still -1, so the position and latencies
                // come from the first block that was accepted.
                std::int64_t expected = -1;
                if (transportStart.compare_exchange_strong (expected, blockPosition))
                {
                    inputLatency = inLatency;
                    renderLatency = renderLatencySamples;
                    deviceOutputLatency = outLatency;
                }
                framesWritten.fetch_add (n, std::memory_order_relaxed);
            }
            else
            {
                overflowed.store (true, std::memory_order_relaxed);
                droppedFrames.fetch_add (n, std::memory_order_relaxed);
            }
        }
    }
    // The release half makes the plain latency fields visible to finishTake once it reads zero.
    busy.fetch_sub (1, std::memory_order_acq_rel);
}

void AudioTakeRecorder::stop (TakeCallback callback)
{
    const std::lock_guard<std::mutex> lock (control);
    finishTake (std::move (callback));
}

void AudioTakeRecorder::abort (TakeCallback callback)
{
    const std::lock_guard<std::mutex> lock (control);
    aborted = true;
    finishTake (std::move (callback));
}

// The caller must hold control. With no take running, takeFile is empty and the take keeps its
// default values.
void AudioTakeRecorder::finishTake (TakeCallback callback)
{
    // Later write calls now find null; the loop waits for one that fetched the pointer before.
    activeWriter.exchange (nullptr);
    while (busy.load() != 0)
        std::this_thread::yield();

    AudioTake take;
    if (takeFile != juce::File())
    {
        take.file = takeFile;
        take.sampleRate = sampleRate;
        take.channels = channels;
        take.frames = framesWritten.load();
        take.transportStartSample = transportStart.load();
        take.inputLatencySamples = inputLatency;
        take.outputLatencySamples = renderLatency;
        take.hardwareOutputLatencySamples = deviceOutputLatency;
        take.droppedFrames = droppedFrames.load();
        take.aborted = aborted.load();
    }

    // Moved out so that the slow closing of the file happens on the worker, not on the calling
    // thread.
    auto finishedWriter = std::move (writer);
    takeFile = juce::File();
    sampleRate = 0.0;
    channels = 0;

    // An aborted take is reported like a stopped one, so the owner always learns of it.
    if (!callback && take.aborted && take.file != juce::File())
        callback = onAbortedTake;

    if (finishedWriter == nullptr && !callback)
        return;
    {
        const std::lock_guard<std::mutex> queue (queueLock);
        // Listed in the same locked step as the request, so the worker cannot finish the file
        // before it is listed.
        if (finishedWriter != nullptr && take.file != juce::File())
            filesBeingSaved.push_back (take.file);
        finishQueue.push_back ({ std::move (finishedWriter), take, std::move (callback) });
    }
    queueChanged.notify_all();
}

void AudioTakeRecorder::finishingLoop()
{
    for (;;)
    {
        TakeFinishRequest request;
        {
            std::unique_lock<std::mutex> lock (queueLock);
            queueChanged.wait (lock, [this] { return !finishQueue.empty() || stopWorker; });
            // An empty queue here means stopWorker is set; requests left at shutdown are handled
            // first.
            if (finishQueue.empty())
                return;
            request = std::move (finishQueue.front());
            finishQueue.pop_front();
        }

        request.writer.reset(); // writes what is buffered and closes the WAV

        const auto& take = request.take;
        const bool recoverable = take.isCompleteAndValid() || (take.aborted && take.frames > 0);
        if (take.file != juce::File() && recoverable)
        {
            juce::String error;
            if (!writeTakeSidecar (take, error))
                juce::Logger::writeToLog ("audio take recovery sidecar failed: " + error);
        }
        // Done even when the sidecar failed, or start would refuse this file as still being saved
        // for good.
        if (take.file != juce::File())
        {
            const std::lock_guard<std::mutex> lock (queueLock);
            const auto found = std::find (filesBeingSaved.begin(), filesBeingSaved.end(), take.file);
            if (found != filesBeingSaved.end())
                filesBeingSaved.erase (found);
        }
        // Runs without queueLock, which start and finishTake need themselves.
        if (request.callback)
            request.callback (take);
    }
}
} // namespace mirelo
