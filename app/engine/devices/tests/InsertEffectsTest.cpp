/*
 * Runs generated signals through the gain and low-pass inserts and compares the result with values
 * computed independently of the device object. Gain is checked sample by sample, while the
 * low-pass is checked by the amplitude of a steady tone against onePoleMagnitude(). Further tests
 * cover filter state across blocks, the limit on filtered channels, and recovery from unusable
 * cutoffs.
 */
#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"

#include <complex>
#include <gtest/gtest.h>
#include <limits>

namespace mirelo
{
namespace
{
// Each channel gets the same sine of amplitude 1, so the amplitude measured after a filter is
// directly its gain.
juce::AudioBuffer<float> sine (int channels, int frames, double frequencyHz, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (
                c, i, (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate));
    return buffer;
}

TEST (GainEffect, ScalesEverySampleByALinearFactor)
{
    struct Case
    {
        std::optional<float> parameter;
        float factor;
    };
    // The case without a parameter checks the initial factor, and 1.5 shows that values above 1
    // are not clamped.
    for (const auto& c :
         { Case { std::nullopt, 0.5f }, Case { 0.25f, 0.25f }, Case { 0.0f, 0.0f }, Case { 1.5f, 1.5f } })
    {
        GainEffect gain;
        gain.prepare (48000, 512);
        if (c.parameter)
            gain.setParameter (0, *c.parameter);
        // If index 1 were taken for the gain, every case would end up with 0.9.
        gain.setParameter (1, 0.9f); // no such parameter

        auto buffer = sine (3, 256, 1000, 48000);
        // process() works in place, so the input has to be copied beforehand.
        const auto input = buffer;
        juce::MidiBuffer midi;
        gain.process (buffer, midi);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i) * c.factor);
        EXPECT_EQ (gain.parameters()[0].value, c.factor);
        EXPECT_EQ (gain.parameters()[0].name, "Gain");
    }
}

TEST (GainEffect, LeavesAClearedBufferMarkedCleared)
{
    // The initial gain is 0.5, so the shortcut for a factor of 1 does not apply and the cleared
    // check alone keeps the mark.
    GainEffect gain;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    gain.process (buffer, midi);
    EXPECT_TRUE (buffer.hasBeenCleared());
}

// Magnitude response of y += (x - y) a at frequencyHz.
double onePoleMagnitude (double cutoffHz, double frequencyHz, double sampleRate)
{
    const double a = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * cutoffHz / sampleRate);
    // Here z is the delay of one sample at this frequency, a point on the unit circle, hence the
    // negative angle.
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequencyHz / sampleRate);
    return std::abs (a / (1.0 - (1.0 - a) * z));
}

TEST (LowpassEffect, AttenuatesAboveItsCutoffLikeAOnePoleFilter)
{
    struct Case
    {
        std::optional<float> value; // none: the initial 1/15, 1200 Hz
        double cutoffHz;
        double sampleRate;
        double toneHz;
    };
    // The cutoffs follow 200 + 15000 * value, so 0.5 gives 7700 Hz; the tones lie below, at and
    // above them.
    for (const auto& c :
         { Case { 0.0f, 200, 48000, 20 }, Case { 0.0f, 200, 48000, 200 }, Case { 0.0f, 200, 48000, 2000 },
           Case { std::nullopt, 1200, 48000, 1200 }, Case { std::nullopt, 1200, 44100, 8000 },
           Case { 1.0f, 15200, 96000, 1000 }, Case { 0.5f, 7700, 48000, 7700 } })
    {
        LowpassEffect filter;
        filter.prepare (c.sampleRate, 512);
        if (c.value)
            filter.setParameter (0, *c.value);

        const int frames = (int) c.sampleRate;
        auto buffer = sine (2, frames, c.toneHz, c.sampleRate);
        juce::MidiBuffer midi;
        filter.process (buffer, midi);

        // Measuring only the second half second leaves out the start-up transient, whose time
        // constant is about 0.8 ms at the lowest cutoff, 200 Hz.
        const double measured =
            testing::toneAmplitude (buffer, 1, frames / 2, frames / 2, c.toneHz, c.sampleRate);
        EXPECT_NEAR (measured, onePoleMagnitude (c.cutoffHz, c.toneHz, c.sampleRate), 0.005)
            << "cutoff " << c.cutoffHz << " tone " << c.toneHz;
        EXPECT_FLOAT_EQ (filter.parameters()[0].value, c.value.value_or (1.0f / 15.0f));
    }

    // Near the cutoff a one-pole is 3 dB down.
    EXPECT_NEAR (onePoleMagnitude (200, 200, 48000), std::sqrt (0.5), 0.01);
}

TEST (LowpassEffect, CarriesItsStateAcrossBlocksAndFiltersOnlyEightChannels)
{
    // 300 is not a multiple of 64, so the split run ends with a shorter block of 44 frames.
    const int frames = 300;
    auto whole = sine (10, frames, 5000, 48000);
    const auto input = whole;
    juce::MidiBuffer midi;

    LowpassEffect once;
    once.prepare (48000, 512);
    once.process (whole, midi);

    LowpassEffect split;
    split.prepare (48000, 512);
    juce::AudioBuffer<float> pieces = input;
    for (int start = 0; start < frames; start += 64)
    {
        // The block refers to the memory of pieces, so filtering it changes pieces directly.
        juce::AudioBuffer<float> block (pieces.getArrayOfWritePointers(), 10, start,
                                        juce::jmin (64, frames - start));
        split.process (block, midi);
    }

    // Exact equality holds only if each block resumes from the state the previous one left; a
    // reset at a boundary would show up here.
    for (int ch = 0; ch < 10; ++ch)
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ (pieces.getSample (ch, i), whole.getSample (ch, i)) << ch << "/" << i;

    for (int ch = 0; ch < 10; ++ch)
    {
        // Channels at index 0 to 7 must differ from the input, while 8 and 9 must match it
        // exactly.
        bool unchanged = true;
        for (int i = 0; i < frames; ++i)
            unchanged = unchanged && whole.getSample (ch, i) == input.getSample (ch, i);
        EXPECT_EQ (unchanged, ch >= LowpassEffect::maxFilteredChannels) << "channel " << ch + 1;
    }

    // prepare forgets the state: an impulse starts from silence again.
    once.prepare (48000, 512);
    juce::AudioBuffer<float> impulse (1, 2);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    once.process (impulse, midi);
    // From state 0 the impulse gives a, about 0.145; the zero after it gives a + (0 - a) * a = a *
    // (1 - a). Leftover state would shift both.
    const float a = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 1200 / 48000));
    EXPECT_FLOAT_EQ (impulse.getSample (0, 0), a);
    EXPECT_FLOAT_EQ (impulse.getSample (0, 1), a * (1.0f - a));
}
TEST (LowpassEffect, StaysStableForCutoffValuesBelowTheRange)
{
    // -0.5 maps to 200 - 7500 = -7300 Hz. Not-a-number fails the filter's comparison with 0, so it
    // also ends up as 0 Hz.
    for (const float bad : { -0.5f, -1000.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        LowpassEffect filter;
        filter.prepare (48000, 512);
        auto buffer = sine (1, 4800, 300, 48000);
        juce::MidiBuffer midi;
        // This pass at the initial cutoff leaves a state for the next one to hold.
        filter.process (buffer, midi);
        filter.setParameter (0, bad);
        filter.process (buffer, midi);
        // With a coefficient of 0 the output stays at the held state, which cannot exceed the
        // input's peak of 1.
        EXPECT_LE (buffer.getMagnitude (0, 0, 4800), 1.0f) << bad;

        // A sane value later brings the filter back.
        filter.setParameter (0, 1.0f);
        buffer = sine (1, 4800, 300, 48000);
        filter.process (buffer, midi);
        // At a cutoff of 15200 Hz a 300 Hz tone passes almost unchanged; a state stuck at
        // not-a-number could never give 1.
        EXPECT_NEAR (testing::toneAmplitude (buffer, 0, 2400, 2400, 300, 48000), 1.0, 0.01) << bad;
    }
}
} // namespace
} // namespace mirelo
