/*
 * Runs the transient engine on each block and publishes what the editor displays. The normal and
 * the bypassed entry share runBlock, which reads the settings, measures the input, processes in
 * place, measures the output and hands over new chart points. Results leave the audio thread
 * through atomics, the chart points as stamped records in a ring.
 */
#include "effects/dynamics/transient/TransientProcessor.h"

#include "effects/dynamics/transient/editor/TransientEditor.h"

#include <cmath>

namespace corvane::transient
{
namespace
{
// Relaxed order suffices for a value that is read on its own. A reader may see left and right from
// neighbouring blocks.
void publish (std::atomic<float>& meter, float value) noexcept
{
    meter.store (value, std::memory_order_relaxed);
}

/** The block's largest magnitude of the first channel and of the second, or the first again for a
    mono buffer. */
std::pair<float, float> channelPeaks (const juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    if (channels < 1 || buffer.hasBeenCleared())
        return { 0.0f, 0.0f };
    const int samples = buffer.getNumSamples();
    return { buffer.getMagnitude (0, 0, samples),
             buffer.getMagnitude (juce::jmin (1, channels - 1), 0, samples) };
}
} // namespace

Processor::Processor()
    : Base ("Corvane Transient", makeTransientParameters(), false, noSidechain, nullptr, false)
    , values (parameterState())
{
    auto settings = readSettings();
    shaper.setSettings (settings);
}

void Processor::prepareToPlay (double sampleRate, int)
{
    auto settings = readSettings();
    shaper.setSettings (settings);
    shaper.prepare (sampleRate);
    setLatencySamples (0);
    // Counters and stamps restart together with the engine. A stamp kept from the previous run
    // could equal a new sequence number and pass off an old point as current.
    consumedPoints = 0;
    pointsPublished.store (0);
    for (auto& record : history)
        record.stamp.store (0);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Processor::runBlock (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept
{
    // Flushes denormal numbers to zero during the block, as they can slow the arithmetic down
    // badly when a signal fades out.
    const juce::ScopedNoDenormals noDenormals;
    auto settings = readSettings();
    settings.bypass = settings.bypass || hostBypass;
    shaper.setSettings (settings);

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    // Measured now because the engine overwrites the same buffer.
    const auto [inLeft, inRight] = channelPeaks (buffer, channels);
    publish (published.inputPeakLeft, inLeft);
    publish (published.inputPeakRight, inRight);

    // channelPeaks reports a buffer marked as cleared as silent, so the mark has to be gone before
    // the output is measured.
    buffer.setNotClear();
    // A host may hand over fewer channels than the layout has; the engine must not read past them.
    shaper.process (buffer.getArrayOfWritePointers(),
                    juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()),
                    buffer.getNumSamples());

    const auto [outLeft, outRight] = channelPeaks (buffer, channels);
    publish (published.outputPeakLeft, outLeft);
    publish (published.outputPeakRight, outRight);
    publish (published.gainChangeDb, settings.bypass ? 0.0f : (float) shaper.smoothedGainDb());
    handOverPoints();
}

void Processor::handOverPoints() noexcept
{
    const auto produced = shaper.pointsProduced();
    // After a long gap only the newest historySize points are copied, as the ring holds no more.
    // With 5 points more than that waiting and none consumed, copying starts at point 5.
    if (produced - consumedPoints > (std::uint64_t) historySize)
        consumedPoints = produced - historySize;
    for (; consumedPoints < produced; ++consumedPoints)
    {
        auto& record = history[(size_t) (consumedPoints % historySize)];
        const auto& point = shaper.point (consumedPoints);
        // Stamp 0 first, so a reader in the middle of these stores sees the record as not ready.
        record.stamp.store (0);
        record.attackAmount.store (point.attack);
        record.sustainAmount.store (point.sustain);
        record.inputPeak.store (point.inputPeak);
        record.outputPeak.store (point.outputPeak);
        // Stored after the values, so a matching stamp means they are complete. Point 0 gets stamp
        // 1 and lies in slot 0, where historyRecord (1) looks for it.
        record.stamp.store (consumedPoints + 1);
    }
    // Raised last, so the newest point is already stamped when a reader sees the count.
    pointsPublished.store (produced);
}

// Ownership of the editor passes to the caller.
juce::AudioProcessorEditor* Processor::createEditor()
{
    return createTransientEditor (*this);
}
} // namespace corvane::transient
