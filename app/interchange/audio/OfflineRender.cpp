/*
 * Renders a snapshot to a sink faster or slower than real time, with no device involved.
 * renderOffline() validates the input, then drives a SnapshotRenderer in two loops: first the
 * timeline from sample 0, then the tail or the frames held back by latency. Each block goes to
 * RenderRun::take(), which drops leading frames, looks for the closing silence and writes the
 * rest. carriesOn() ends both loops on cancel, write failure or silence, and the counters in
 * RenderRun and the result carry over from one loop to the next.
 */
#include "app/interchange/audio/OfflineRender.h"

#include "app/engine/render/SnapshotRenderer.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr double maxSampleCount = 9223372036854775808.0; // 2^63

juce::String snapshotProblem (const PlaybackSnapshot& snapshot, bool hasRange)
{
    // A range may lie in a song with no length, so the end of the song matters only without one.
    if (snapshot.sampleRate < 1 || (!hasRange && snapshot.songEndSample < 1))
        return "There is no timeline audio to export.";
    if (snapshot.masterIndex < 0 || snapshot.masterIndex >= (std::int32_t) snapshot.strips.size())
        return "The export snapshot has no Master strip.";
    if (snapshot.error.isNotEmpty())
        return snapshot.error;
    if (snapshot.omittedAudioClips > 0)
        return missingClipsText (snapshot.omittedAudioClips);
    return {};
}

// Converts seconds to a whole number of frames, rounding up, so 0.5 s at 44100 Hz gives 22050 and
// a tiny positive time still gives 1. False for zero, negative, non-finite or too large times.
bool samplesFor (double rate, double seconds, std::int64_t& samples)
{
    if (!std::isfinite (seconds) || seconds <= 0.0)
        return false;
    const double product = std::ceil (rate * seconds);
    if (!std::isfinite (product) || product > maxSampleCount)
        return false;
    // 2^63 itself is one more than the largest int64, and converting it would be undefined, so it
    // is clamped.
    samples = product >= maxSampleCount ? std::numeric_limits<std::int64_t>::max() : (std::int64_t) product;
    return samples >= 1;
}

/** The running state of one render: what is left to skip, what was written, the silence run. */
struct RenderRun
{
    OfflineRenderSink& sink;
    const OfflineRenderSettings& settings;
    OfflineRenderResult& result;
    std::int64_t mainLength = 0;
    std::int64_t toWrite = 0;
    std::int64_t toSkip = 0;
    std::int64_t skipTotal = 0;
    std::int64_t silenceLength = 0;
    std::int64_t silentRun = 0;
    bool silenceEnded = false;
    bool stopped = false;

    /** Passes the rendered block on after dropping what is still to be skipped. */
    void take (const juce::AudioBuffer<float>& block, int n)
    {
        int offset = 0;
        if (toSkip > 0)
        {
            // With 700 frames to skip and blocks of 512, the first block is dropped whole; the
            // second loses 188 frames and passes on 324.
            offset = (int) std::min<std::int64_t> (toSkip, n);
            toSkip -= offset;
        }
        // Also caps the block at what is left to write, so the output never runs past toWrite.
        auto count = (int) std::min<std::int64_t> (n - offset, toWrite - result.framesWritten);
        if (count <= 0)
            return;

        const float* left = block.getReadPointer (0);
        const float* right = block.getReadPointer (block.getNumChannels() > 1 ? 1 : 0);
        if (!settings.range.present)
        {
            for (int i = 0; i < count; ++i)
            {
                // Silence inside the song must not end the export, so counting starts at the first
                // tail frame.
                if (result.framesWritten + i < mainLength)
                    continue;
                const bool silent = std::abs (left[offset + i]) < settings.silenceThreshold &&
                                    std::abs (right[offset + i]) < settings.silenceThreshold;
                // One loud sample in either channel restarts the run, which carries over from
                // block to block.
                silentRun = silent ? silentRun + 1 : 0;
                if (silentRun >= silenceLength)
                {
                    // Keeps the frame that completes the run. With a run length of 24000 and a
                    // tail silent from its start, exactly 24000 tail frames are written.
                    count = i + 1;
                    silenceEnded = true;
                    break;
                }
            }
        }
        // Covers only the frames handed to the sink, not the skipped or cut ones.
        for (int c = 0; c < block.getNumChannels() && c < 2; ++c)
            result.peak = std::max (result.peak, block.getMagnitude (c, offset, count));

        juce::String error;
        if (!sink.write (block, offset, count, error))
        {
            result.message =
                error.isNotEmpty() ? error : juce::String ("The export destination could not be written.");
            stopped = true;
            return;
        }
        // Counts only after the sink accepted the block, so a failed write is not included.
        result.framesWritten += count;
        reportProgress();
    }

    void reportProgress() const
    {
        if (!settings.progress)
            return;
        double value = 0.0;
        // A range export also renders everything before its start, so skipped frames count as
        // progress; otherwise the value would stay at 0 until the range begins.
        if (settings.range.present)
            value = (double) (skipTotal - toSkip + result.framesWritten) / (double) (skipTotal + toWrite);
        else
            value = (double) result.framesWritten / (double) toWrite;
        settings.progress (juce::jlimit (0.0, 1.0, value));
    }

    /** Checked before each block. */
    bool carriesOn()
    {
        // Silence is a normal end and leaves the result good, whereas stopped goes with a message
        // or a cancel.
        if (stopped || silenceEnded)
            return false;
        if (settings.cancel != nullptr && settings.cancel->load())
        {
            result.cancelled = true;
            stopped = true;
            return false;
        }
        return true;
    }
};
} // namespace

OfflineRenderResult renderOffline (const PlaybackSnapshot& snapshot, OfflineRenderSink& sink,
                                   const OfflineRenderSettings& settings)
{
    OfflineRenderResult result;
    const auto& range = settings.range;
    if (result.message = snapshotProblem (snapshot, range.present); result.message.isNotEmpty())
        return result;

    const auto threshold = settings.silenceThreshold;
    if (settings.blockSize < 1 || settings.blockSize > 65536 || !std::isfinite (threshold) ||
        threshold <= 0.0f || threshold > 1.0f)
    {
        result.message = "The offline render settings are invalid.";
        return result;
    }

    const double rate = snapshot.sampleRate;
    std::int64_t mainLength = 0, renderEnd = 0, silenceLength = 0, tailLength = 0;
    if (range.present)
    {
        if (range.start < 0 || range.start >= range.end)
        {
            result.message = "The offline render range is invalid.";
            return result;
        }
        mainLength = range.end - range.start;
        renderEnd = range.end;
    }
    else
    {
        mainLength = renderEnd = snapshot.songEndSample;
        if (!samplesFor (rate, settings.silenceSeconds, silenceLength) ||
            !samplesFor (rate, settings.tailCapSeconds, tailLength) ||
            tailLength > std::numeric_limits<std::int64_t>::max() - mainLength)
        {
            result.message = "The offline render duration is invalid.";
            return result;
        }
    }

    const std::int64_t latency = snapshot.outputLatency;
    // Allows at most two seconds of latency, 96000 frames at 48 kHz.
    if (latency < 0 || latency > (std::int64_t) std::ceil (2.0 * rate))
    {
        result.message = "The export snapshot has invalid latency compensation.";
        return result;
    }
    if (settings.cancel != nullptr && settings.cancel->load())
    {
        result.cancelled = true;
        return result;
    }

    const int blockSize = settings.blockSize;
    SnapshotRenderer renderer;
    renderer.prepare (rate, blockSize);
    renderer.resetForSnapshot (snapshot);
    juce::AudioBuffer<float> block (2, blockSize);

    RenderRun run { sink, settings, result };
    run.mainLength = mainLength;
    run.toWrite = mainLength + tailLength;
    // Output arrives late by the latency, so that many extra frames are dropped to line the file
    // up with the timeline.
    run.skipTotal = run.toSkip = (range.present ? range.start : 0) + latency;
    run.silenceLength = silenceLength;

    std::int64_t position = 0;
    // Starts at 0 even for a range, so that the renderer reaches its start having played what
    // comes before. With an end at 1000 and blocks of 512, it renders 512 and then 488 frames.
    while (position < renderEnd && run.carriesOn())
    {
        const int n = (int) std::min<std::int64_t> (blockSize, renderEnd - position);
        block.setSize (2, n, false, false, true);
        renderer.render (snapshot, position, block, nullptr, nullptr, true, false);
        position += n;
        run.take (block, n);
    }

    // Back to the full size after a possibly shorter last block; the memory was allocated for it,
    // so nothing is reallocated.
    block.setSize (2, blockSize, false, false, true);
    // Dropping the latency leaves the output short by that many frames, so this loop is needed for
    // a range too, which has no tail of its own.
    for (bool first = true; result.framesWritten < run.toWrite && run.carriesOn(); first = false)
    {
        if (range.present)
        {
            // A range stays on its last sample for every block, so no timeline after its end is
            // rendered, while a song moves on past its end.
            renderer.render (snapshot, range.end - 1, block, nullptr, nullptr, false, first);
        }
        else
        {
            renderer.render (snapshot, position, block, nullptr, nullptr, first, false);
            position += blockSize;
        }
        run.take (block, blockSize);
    }

    result.ok = !result.cancelled && result.message.isEmpty();
    // Silence completed on the very last allowed frame counts as a natural end, not as reaching
    // the cap.
    result.tailCapReached = !range.present && result.framesWritten == run.toWrite && !run.silenceEnded;
    result.tailFrames = std::max<std::int64_t> (result.framesWritten - mainLength, 0);
    // Silence usually ends the tail before toWrite is reached, so the last reported value may be
    // below 1.
    if (result.ok && settings.progress)
        settings.progress (1.0);
    return result;
}
} // namespace mirelo
