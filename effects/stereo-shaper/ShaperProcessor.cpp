/*
 * Runs the shaper's engine over each block in place and publishes what the editor draws. Each
 * block reads the parameters once, passes every sample through engine, meter and scope, and
 * publishes the meter reading at the end. The audio side writes plain counters and then atomics,
 * and the copy methods read only the atomics. Preparing and resetting clear the engine, meter and
 * scope together, so old readings do not outlive the audio they came from.
 */
#include "effects/stereo-shaper/ShaperProcessor.h"

#include "effects/stereo-shaper/editor/ShaperEditor.h"

#include <cmath>
#include <cstring>

namespace corvane::shaper
{
namespace
{
// Puts both floats' bits in one word, left in the low half, so that a single atomic store keeps a
// left sample with its own right sample.
std::uint64_t pack (float left, float right) noexcept
{
    std::uint32_t l = 0, r = 0;
    std::memcpy (&l, &left, sizeof l);
    std::memcpy (&r, &right, sizeof r);
    return (std::uint64_t) l | ((std::uint64_t) r << 32);
}

Processor::ScopePoint unpack (std::uint64_t word) noexcept
{
    const auto l = (std::uint32_t) word, r = (std::uint32_t) (word >> 32);
    Processor::ScopePoint point;
    std::memcpy (&point.left, &l, sizeof l);
    std::memcpy (&point.right, &r, sizeof r);
    return point;
}

constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

Processor::Processor()
    : Base ("Corvane Stereo Shaper", buildLayout(), false, noSidechain, nullptr, false)
    , refs (parameterState())
{
    engine.setSettings (refs.read());
    engine.reset();
}

Processor::~Processor() = default;

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;
    const auto in = layouts.getMainInputChannelSet(), out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // Mono may go to mono or stereo, but stereo input needs stereo output.
    return (in == mono && (out == mono || out == stereo)) || (in == stereo && out == stereo);
}

void Processor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    engine.setSettings (refs.read());
    // Follows the fresh settings so that the gains start at their targets and do not glide in from
    // older ones.
    engine.reset();
    meter.prepare (sampleRate);
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // Aims at about 4000 points a second: 48000 Hz gives 12 and 44100 Hz gives 11. The upper limit
    // keeps the rounded result within int, and the lower one keeps very low rates from giving 0.
    decimation = std::max (1, (int) std::lround (std::min (fs, 1.0e9) / 4000.0));
    clearScope();
    publishMeters();
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Processor::reset()
{
    engine.reset();
    meter.reset();
    clearScope();
    publishMeters();
}

void Processor::runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto settings = refs.read();
    if (bypassed)
        settings.active = false;
    // Bypass only clears the active flag, so the engine's filters and glides keep running and are
    // current when bypass ends.
    engine.setSettings (settings);
    const int n = buffer.getNumChannels();
    if (n == 0)
        return;
    wasMonoInput = getTotalNumInputChannels() == 1;
    wasStereoOutput = getTotalNumOutputChannels() == 2 && n >= 2;

    float* left = buffer.getWritePointer (0);
    float* right = n >= 2 ? buffer.getWritePointer (1) : left;
    // A mono input feeds both engine inputs from channel 0, while a stereo output still gets both.
    const float* rightIn = wasMonoInput ? left : right;
    for (int i = 0, length = buffer.getNumSamples(); i < length; ++i)
    {
        // Both inputs are read before left[i] is overwritten, which matters because rightIn may
        // point to the same channel.
        auto out = engine.process (left[i], rightIn[i]);
        // Folding happens before metering, so a mono output is measured as it is heard, with equal
        // left and right.
        if (!wasStereoOutput)
            out.left = out.right = (out.left + out.right) * 0.5f;
        left[i] = out.left;
        if (wasStereoOutput)
            right[i] = out.right;
        meter.push (out.left, out.right);
        // The countdown carries over between blocks, so point spacing does not depend on block
        // size. From 0 with a decimation of 12, samples 0, 12 and 24 are stored.
        if (--countdown <= 0)
        {
            countdown = decimation;
            storePoint (out.left, out.right);
        }
    }
    for (int c = 2; c < n; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
    publishMeters();
}

void Processor::storePoint (float left, float right) noexcept
{
    ring[(size_t) writeIndex].store (pack (left, right), relaxed);
    // The index wraps from 2047 to 0 while the count stays at 2048, so new points then replace the
    // oldest.
    writeIndex = (writeIndex + 1) % scopeSize;
    fillCount = std::min (fillCount + 1, scopeSize);
    publishedCount.store (fillCount, relaxed);
}

void Processor::clearScope() noexcept
{
    for (auto& word : ring)
        word.store (0, relaxed);
    // A zero countdown makes the very next sample a scope point.
    writeIndex = fillCount = countdown = 0;
    publishedCount.store (0, relaxed);
}

void Processor::publishMeters() noexcept
{
    // Fields are stored one by one, so a reader may see values from two neighbouring blocks.
    const auto reading = meter.read();
    snapshot.rmsLeft.store (reading.rmsLeft, relaxed);
    snapshot.rmsRight.store (reading.rmsRight, relaxed);
    snapshot.peakLeft.store (reading.peakLeft, relaxed);
    snapshot.peakRight.store (reading.peakRight, relaxed);
    snapshot.correlation.store (reading.correlation, relaxed);
    snapshot.valid.store (reading.valid, relaxed);
}

int Processor::copyScope (ScopePoints& destination) const noexcept
{
    // Entries of the destination beyond the returned count are left untouched.
    const int count = std::clamp (publishedCount.load (relaxed), 0, scopeSize);
    for (int i = 0; i < count; ++i)
        destination[(size_t) i] = unpack (ring[(size_t) i].load (relaxed));
    return count;
}

MeterSnapshot Processor::meterSnapshot() const noexcept
{
    MeterSnapshot s;
    s.rmsLeft = snapshot.rmsLeft.load (relaxed);
    s.rmsRight = snapshot.rmsRight.load (relaxed);
    s.peakLeft = snapshot.peakLeft.load (relaxed);
    s.peakRight = snapshot.peakRight.load (relaxed);
    s.correlation = snapshot.correlation.load (relaxed);
    s.valid = snapshot.valid.load (relaxed);
    return s;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::shaper
