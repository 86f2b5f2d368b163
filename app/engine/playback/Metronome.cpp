/*
 * Renders the click in two stages: the offsets of the clicks starting in the block are listed,
 * then a single sine oscillator runs through the block and restarts at each offset. Beats come
 * from one of three sources, chosen by which maps are present. The oscillator's state stays in the
 * members between blocks, which lets a click cross a block boundary; a new click cuts off one
 * still sounding.
 */
#include "app/engine/playback/Metronome.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr double accentHz = 1600.0, accentAmplitude = 0.6;
constexpr double clickHz = 1000.0, clickAmplitude = 0.4;

/** Appends unless the list is full: growing it would allocate on the audio thread. */
bool append (std::vector<Metronome::Click>& list, std::int64_t offset, bool accent) noexcept
{
    if (list.size() >= list.capacity())
        return false;
    list.push_back ({ static_cast<std::int32_t> (offset), accent });
    return true;
}
} // namespace

Metronome::Metronome()
{
    clicks.reserve (256);
}

void Metronome::setSampleRate (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate = rate;
}

void Metronome::setTimeSignature (std::int32_t newNumerator, std::int32_t newDenominator) noexcept
{
    if (newNumerator > 0)
        numerator = newNumerator;
    if (newDenominator > 0)
        denominator = newDenominator;
}

void Metronome::startClick (bool accent) noexcept
{
    // A click lasts 40 ms, which is 1920 samples at 48000 Hz. The oscillator uses clickSampleRate,
    // whereas beats are placed with sampleRate.
    const auto length = static_cast<std::int32_t> (clickSampleRate * 0.04);
    // Starting at phase 0 makes the sine rise from zero.
    phase = 0.0;
    phaseIncrement = juce::MathConstants<double>::twoPi * (accent ? accentHz : clickHz) / clickSampleRate;
    amplitude = accent ? accentAmplitude : clickAmplitude;
    // For 1920 samples the factor below is about 0.9964 per sample; the max there keeps the
    // division valid when the length is 0.
    remaining = length;
    // Falls to one thousandth (-60 dB) over the click.
    decay = std::pow (0.001, 1.0 / std::max (length, 1));
}

void Metronome::process (juce::AudioBuffer<float>& buffer, bool enabled, std::int64_t startSample,
                         const TempoMap* tempo, const MeterMap* meter, std::int32_t newNumerator,
                         std::int32_t newDenominator) noexcept
{
    const int n = buffer.getNumSamples();
    clicks.clear();
    if (enabled)
    {
        // The maps must be stored before renderClicks runs, since it chooses its beat source from
        // these members.
        tempoMap = tempo;
        meterMap = meter;
        setTimeSignature (newNumerator, newDenominator);
        renderClicks (startSample, n, clicks);
    }

    size_t k = 0;
    for (int s = 0; s < n; ++s)
    {
        // The offsets are in ascending order, so only the next click has to be compared.
        if (k < clicks.size() && clicks[k].offset == s)
            startClick (clicks[k++].accent);
        if (remaining > 0)
        {
            const auto v = static_cast<float> (std::sin (phase) * amplitude);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.addSample (c, s, v);
            phase += phaseIncrement;
            amplitude *= decay;
            --remaining;
        }
        else if (k >= clicks.size())
        {
            // Nothing is sounding and no click is left, so the rest of the block stays as it is.
            break;
        }
    }
}

void Metronome::renderClicks (std::int64_t startSample, std::int32_t count,
                              std::vector<Click>& list) const noexcept
{
    if (count <= 0)
        return;
    if (list.capacity() == 0)
        list.reserve (64);
    // The sum is tested by subtraction first, because a start near the 64-bit maximum would
    // overflow when count is added.
    const auto end = startSample > std::numeric_limits<std::int64_t>::max() - count
                         ? std::numeric_limits<std::int64_t>::max()
                         : startSample + count;
    if (tempoMap == nullptr)
        fixedTempoClicks (startSample, end, list);
    else if (sampleRate > 0.0 && meterMap != nullptr)
        meterMapClicks (startSample, end, list);
    else if (sampleRate > 0.0)
        beatLengthClicks (startSample, end, list);
}

void Metronome::fixedTempoClicks (std::int64_t start, std::int64_t end,
                                  std::vector<Click>& list) const noexcept
{
    // Samples per denominator note: at 48000 Hz and 120 bpm a denominator of 4 gives 24000 and one
    // of 8 gives 12000.
    const double beat = sampleRate * 60.0 / fixedBpm * 4.0 / denominator;
    if (!(beat > 0.0))
        return;
    // One beat before the block, so a beat exactly at its start is not missed to rounding.
    auto i = std::max<std::int64_t> (static_cast<std::int64_t> (std::floor (start / beat)) - 1, 0);
    // Compared before rounding: a beat beyond the 64-bit range has no sample to round to.
    for (double at = (double) i * beat; at < (double) end; at = (double) ++i * beat)
    {
        // A beat at 47999.6 in a block ending at 48000 rounds to 48000, so it is left to the next
        // block, where it has offset 0.
        const auto t = std::llround (at);
        if (t >= end || (t >= start && !append (list, t - start, i % numerator == 0)))
            return;
    }
}

void Metronome::meterMapClicks (std::int64_t start, std::int64_t end, std::vector<Click>& list) const noexcept
{
    // Starts one tick early because the conversion may land just past a beat on the block's first
    // sample; beats that fall before the block are filtered out below.
    const auto s0 = static_cast<juce::int64> (std::floor (tempoMap->samplesToTicks (start, sampleRate))) - 1;
    // The loop has no condition of its own: it ends at the first beat past the block or when the
    // list is full.
    for (auto beat = meterMap->beatAtOrAfter (s0);; beat = meterMap->beatAfter (beat.tick))
    {
        const auto t = tempoMap->ticksToSamples (beat.tick, sampleRate);
        if (t >= end)
            return;
        if (t >= start && !append (list, t - start, beat.isBarStart))
            return;
    }
}

void Metronome::beatLengthClicks (std::int64_t start, std::int64_t end,
                                  std::vector<Click>& list) const noexcept
{
    // A ppq of 960 with denominator 8 gives 480 ticks. The minimum of 1 keeps the division below
    // valid and makes each step advance.
    const juce::int64 beatTicks =
        std::max<juce::int64> (juce::int64 { tempoMap->getPpq() } * 4 / denominator, 1);
    const auto startTicks = tempoMap->samplesToTicks (start, sampleRate);
    // Beats are counted from tick 0, so i modulo the numerator marks the bar starts; the count
    // begins one beat early against rounding.
    auto i = std::max<juce::int64> (static_cast<juce::int64> (std::floor (startTicks / beatTicks)) - 1, 0);
    for (auto t = tempoMap->ticksToSamples (i * beatTicks, sampleRate); t < end;
         t = tempoMap->ticksToSamples (++i * beatTicks, sampleRate))
        if (t >= start && !append (list, t - start, i % numerator == 0))
            return;
}
} // namespace mirelo
