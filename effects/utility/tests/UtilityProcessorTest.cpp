/*
 * Drives the processor as a host would, with parameter changes, restored states, bus layouts and
 * blocks of many sizes, and checks the sound, the reported latency, the meters and the analyser.
 * Many tests run a second processor or a bare Engine on the same seeded noise and compare outputs,
 * some bit for bit, so both sides must see the same settings in the same order. Parameters set
 * before prepareToPlay are in force from the first sample, while later ones are picked up by the
 * next block. Latency changes also need the message loop, and the allocation and lock counts cover
 * audio processing alone.
 */
#include "effects/utility/UtilityProcessor.h"
#include "dsp/simd/WideKernels.h"
#include "effects/utility/UtilityParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace corvane::utility
{
namespace
{
constexpr double rate = 48000.0;
constexpr int fadeSamples = 480; // 10 ms at 48 kHz

using testing::noiseBuffer;
using testing::setPlain;

/** Pumps the message loop until the condition holds or a generous time has passed. */
template <typename Condition>
bool waitFor (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // The condition is tested before the clock, so one that already holds returns true without
    // running the message loop at all.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        // Timers and posted messages are delivered on this thread only while the loop runs. Slices
        // of 5 ms keep the condition checked often.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Both buses change together, and callers do this before prepareToPlay so that preparation sees
// the mono layout. A failed ASSERT leaves this helper but not the test that called it.
void useMono (Processor& processor)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
}

// Returns the largest absolute gap over all channels of a, from sample index from onward. The
// sizes come from a, so b needs at least as many channels and samples.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

TEST (UtilityProcessor, SettingsFollowTheParameters)
{
    Processor processor;
    const struct
    {
        const char* id;
        float plain;
    } values[] = { { ids::gain, -5.5f },        { ids::invertL, 1.0f },      { ids::delay, 250.0f },
                   { ids::width, 1.4f },        { ids::monoBelow, 120.0f },  { ids::pan, -0.5f },
                   { ids::panLaw, 2.0f },       { ids::listen, 5.0f },       { ids::inputRoute, 4.0f },
                   { ids::dcFilter, 1.0f },     { ids::limiter, 1.0f },      { ids::limThreshold, -6.0f },
                   { ids::limCeiling, -0.5f },  { ids::limRelease, 250.0f }, { ids::autoGain, 1.0f },
                   { ids::outputTrim, -3.25f }, { ids::bypassFx, 1.0f } };
    for (const auto& v : values)
        setPlain (processor, v.id, v.plain);
    const auto s = processor.readSettings();
    EXPECT_NEAR (s.gainDb, -5.5f, 0.006f);
    EXPECT_TRUE (s.invertLeft);
    // Right inversion and soft clipping are left out of the table, so reading false for them shows
    // that a neighbouring switch has not been read in their place.
    EXPECT_FALSE (s.invertRight);
    EXPECT_EQ (s.delaySamples, 250);
    EXPECT_NEAR (s.width, 1.4f, 1e-4f);
    EXPECT_NEAR (s.monoBelowHz, 120.0f, 0.5f);
    EXPECT_NEAR (s.pan, -0.5f, 1e-4f);
    EXPECT_EQ (s.panLaw, 2);
    EXPECT_EQ (s.listen, 5);
    EXPECT_EQ (s.inputRoute, 4);
    EXPECT_TRUE (s.dcFilter && s.limiter && s.autoGain && s.bypassFx);
    EXPECT_FALSE (s.softClip);
    EXPECT_NEAR (s.limThresholdDb, -6.0f, 1e-4f);
    EXPECT_NEAR (s.limCeilingDb, -0.5f, 1e-4f);
    EXPECT_NEAR (s.limReleaseMs, 250.0f, 0.5f);
    EXPECT_NEAR (s.outputTrimDb, -3.25f, 1e-4f);
}

/** A host's ways of changing a parameter: through the notifying setter, and a restored state. */
enum class Via
{
    notifying,
    state
};

// The state route alters the parameter on a second processor and restores the result into the
// first, so setPlain is never called on the processor under test. The donor starts from that
// processor's own state, which keeps all the other parameters at their current values.
void change (Processor& processor, const char* id, float plain, Via via)
{
    if (via == Via::notifying)
        setPlain (processor, id, plain);
    else
    {
        Processor donor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        donor.setStateInformation (state.getData(), (int) state.getSize());
        setPlain (donor, id, plain);
        // The block is refilled after the donor's change; restoring its earlier contents would
        // hand the processor back its old values.
        donor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
}

TEST (UtilityProcessor, EachBlockRunsOnTheParametersItFinds)
{
    // A change, a change back and a block with none, for every parameter the engine reads: the
    // processor's output must equal an engine handed the parameters afresh before every block.
    const struct
    {
        const char* id;
        float plain;
        Via via = Via::notifying;
    } changes[] = { { ids::gain, -6.0f },
                    { ids::gain, 0.0f },
                    { ids::gain, -6.0f },
                    { ids::pan, 0.4f },
                    { ids::panLaw, 3.0f },
                    { ids::width, 0.5f },
                    { ids::invertL, 1.0f },
                    { ids::invertL, 0.0f },
                    { ids::invertR, 1.0f },
                    { ids::delay, 37.0f },
                    { ids::delay, 0.0f },
                    { ids::monoBelow, 150.0f },
                    { ids::monoBelow, 0.0f },
                    { ids::listen, 5.0f },
                    { ids::listen, 0.0f },
                    { ids::inputRoute, 4.0f },
                    { ids::inputRoute, 0.0f },
                    { ids::dcFilter, 1.0f },
                    { ids::softClip, 1.0f },
                    { ids::limiter, 1.0f },
                    { ids::limThreshold, -12.0f },
                    { ids::limCeiling, -3.0f },
                    { ids::limRelease, 20.0f },
                    { ids::autoGain, 1.0f },
                    { ids::outputTrim, -4.0f },
                    { ids::bypassFx, 1.0f },
                    { ids::bypassFx, 0.0f },
                    { ids::outputTrim, -4.0f },
                    { ids::outputTrim, 0.0f, Via::state },
                    { ids::pan, -0.3f, Via::state } };
    constexpr int block = 128;
    Processor processor;
    processor.prepareToPlay (rate, block);
    // The reference must start in the same condition that prepareToPlay leaves the processor's
    // engine in, because any difference in its starting state would show up in the bitwise
    // comparison.
    Engine reference;
    reference.prepare (rate, block);
    reference.setSettings (processor.readSettings(), rate);
    reference.reset();
    juce::MidiBuffer midi;
    int seed = 20;
    for (const auto& c : changes)
    {
        change (processor, c.id, c.plain, c.via);
        // Both sides read their settings from this processor, so a change that never arrived would
        // leave them in agreement. This check keeps such a row from passing unnoticed.
        ASSERT_NEAR (testing::plainValue (processor, c.id), c.plain, 0.01f) << c.id;
        // The first pass carries the change and the second has none. The second shows that the
        // processor goes on correctly when its parameters have not moved.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            const auto input = noiseBuffer (2, block, seed++);
            auto output = input, expected = input;
            processor.processBlock (output, midi);
            reference.setSettings (processor.readSettings(), rate);
            reference.process (expected.getWritePointer (0), expected.getWritePointer (1), block);
            // Comparing bytes is stricter than comparing values: even 0.0 and -0.0 count as
            // different.
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ (std::memcmp (output.getReadPointer (channel), expected.getReadPointer (channel),
                                        sizeof (float) * block),
                           0)
                    << c.id << " " << c.plain << " via " << (int) c.via << " channel " << channel;
        }
    }
}

TEST (UtilityProcessor, ANonFiniteSampleAnywhereInABlockIsSilencedOnEveryKernel)
{
    // 67 is 64 + 3, so a loop working in groups of 8 samples leaves a tail of three. The positions
    // below take in the first sample, both sides of the boundary at 8, the last sample before the
    // tail, and the tail's two ends.
    constexpr int block = 67;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const bool baseline : { false, true })
    {
        // The optional lets one loop body serve both runs. When filled, it lives until the end of
        // this iteration, so it covers every processor made inside.
        std::optional<dsp::simd::ScopedBaselineKernels> scope;
        if (baseline)
            scope.emplace();
        for (const int at : { 0, 7, 8, 31, 63, 64, 66 })
            for (const float value : bad)
                for (const int channel : { 0, 1 })
                {
                    Processor processor;
                    processor.prepareToPlay (rate, block);
                    juce::MidiBuffer midi;
                    auto buffer = noiseBuffer (2, block, at);
                    buffer.setSample (channel, at, value);
                    processor.processBlock (buffer, midi);
                    // This second block is clean on input, so a bad value here would have to come
                    // from something the processor kept from the block before.
                    auto next = noiseBuffer (2, block, at + 100);
                    processor.processBlock (next, midi);
                    for (const auto* b : { &buffer, &next })
                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < block; ++i)
                                ASSERT_TRUE (std::isfinite (b->getSample (c, i)))
                                    << "baseline " << baseline << " channel " << channel << " at " << at
                                    << " value " << value;
                }
    }
}

TEST (UtilityProcessor, ABlockWithANonFiniteSampleSoundsAsItsSilencedInputThroughDelayAndBypass)
{
    // The processed block, the delay lines a later delay reads and the dry signal of bypass all
    // take silence where the input held a NaN or an infinity.
    constexpr int block = 67;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (const bool baseline : { false, true })
    {
        std::optional<dsp::simd::ScopedBaselineKernels> scope;
        if (baseline)
            scope.emplace();
        for (const int at : { 0, 9, 63, 66 })
            for (const float value : bad)
                for (const int channel : { 0, 1 })
                {
                    // Both processors get the same settings and noise throughout. The sole
                    // difference is one sample in block 1, which is the bad value on one side and
                    // zero on the other.
                    Processor damaged, clean;
                    for (auto* p : { &damaged, &clean })
                    {
                        setPlain (*p, ids::gain, -3.0f);
                        setPlain (*p, ids::pan, 0.2f);
                        p->prepareToPlay (rate, block);
                    }
                    juce::MidiBuffer midi;
                    // Fourteen blocks of 67 make 938 samples. Bypass engages at block 5, sample
                    // 335, and its 480-sample fade ends at 815, inside block 12, so the last block
                    // is compared fully on the dry signal.
                    for (int index = 0; index < 14; ++index)
                    {
                        if (index == 3)
                            for (auto* p : { &damaged, &clean })
                                setPlain (*p, ids::delay, 30.0f);
                        if (index == 5)
                            for (auto* p : { &damaged, &clean })
                                setPlain (*p, ids::bypass, 1.0f);
                        // Here b is a copy of a made before the damage, so the two inputs match
                        // everywhere outside that one sample.
                        auto a = noiseBuffer (2, block, index), b = a;
                        if (index == 1)
                        {
                            a.setSample (channel, at, value);
                            b.setSample (channel, at, 0.0f);
                        }
                        damaged.processBlock (a, midi);
                        clean.processBlock (b, midi);
                        for (int c = 0; c < 2; ++c)
                            ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                                                    sizeof (float) * block),
                                       0)
                                << "baseline " << baseline << " channel " << channel << " at " << at
                                << " value " << value << " block " << index << " output " << c;
                    }
                }
    }
}

#if defined(__SSE2__) || defined(_M_X64)
// The guard skips its writes when the host set both flags: every mode a host may hand over must
// still see subnormals flushed inside the block and get its own mode back after it.
TEST (UtilityProcessor, BlocksFlushSubnormalsAndHandBackTheCallersMode)
{
    // The low six bits are sticky exception flags the arithmetic sets, not the mode.
    constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040, mode = 0xffc0;
    constexpr int block = 67;
    // The mode in force, without the sticky bits and with both flush flags cleared, is the base to
    // which each case adds its own flags.
    const unsigned saved = _mm_getcsr() & mode & ~(flushToZero | denormalsAreZero);
    for (const unsigned flags : { 0u, flushToZero, denormalsAreZero, flushToZero | denormalsAreZero })
        for (const bool bypassedForm : { false, true })
        {
            Processor processor;
            setPlain (processor, ids::gain, -3.0f);
            processor.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            // The mode is set after construction and preparation, so just the blocks run under it.
            _mm_setcsr (saved | flags);
            for (int round = 0; round < 3; ++round)
            {
                // 1.0e-39 lies below the smallest normal float, about 1.18e-38, so each sample is
                // subnormal. The buffer is refilled every round because the blocks work in place.
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0e-39f, block);
                if (bypassedForm)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
            }
            // The mode is read straight after the last block and the base mode put back before any
            // EXPECT, so the test framework does not run under the flags being tried.
            const unsigned after = _mm_getcsr() & mode;
            _mm_setcsr (saved);
            EXPECT_EQ (after, saved | flags) << "flags " << flags << " bypassed form " << bypassedForm;
            // The bypassed form only copies, so what it passes on says nothing of the mode.
            EXPECT_TRUE (bypassedForm || buffer.getMagnitude (0, block) == 0.0f) << "flags " << flags;
        }
}
#endif

TEST (UtilityProcessor, TheDelayIsReportedInPrepareAndAgainOnTheTimerAfterAChange)
{
    Processor processor;
    setPlain (processor, ids::delay, 250.0f);
    processor.prepareToPlay (rate, 512);
    // No message loop has run yet, so this value must have been reported by prepareToPlay itself.
    EXPECT_EQ (processor.getLatencySamples(), 250);

    auto buffer = noiseBuffer (2, 512, 1);
    juce::MidiBuffer midi;
    setPlain (processor, ids::delay, 48.0f);
    processor.processBlock (buffer, midi);
    // The block by itself leaves the new delay as a wanted latency. The reported one follows once
    // the message loop runs, which is why the next check waits.
    EXPECT_EQ (processor.latencyWanted(), 48);
    EXPECT_TRUE (waitFor ([&] { return processor.getLatencySamples() == 48; }));
}

TEST (UtilityProcessor, BypassFadesToTheAlignedDrySignalAndBack)
{
    // The reference gets the same settings and input but is never bypassed, so it supplies the
    // processed signal that the fades leave and return to.
    Processor processor, reference;
    for (auto* p : { &processor, &reference })
    {
        setPlain (*p, ids::delay, 100.0f);
        setPlain (*p, ids::gain, -6.0f);
        p->prepareToPlay (rate, 256);
    }
    const auto input = noiseBuffer (2, 256 * 24, 2);
    auto output = input, processed = input;
    juce::MidiBuffer midi;
    // The switches fall on block starts, at samples 1024 and 3072. With 480 samples of fade, the
    // output must be fully dry from 1504 and fully processed again from 3552.
    const int on = 256 * 4, off = 256 * 12;
    for (int start = 0; start < input.getNumSamples(); start += 256)
    {
        if (start == on || start == off)
            setPlain (processor, ids::bypass, start == on ? 1.0f : 0.0f);
        // These buffers refer to a stretch of the long ones without copying, so each block is
        // processed in place and the results line up with the input by index.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 256);
        juce::AudioBuffer<float> other (processed.getArrayOfWritePointers(), 2, start, 256);
        processor.processBlock (block, midi);
        reference.processBlock (other, midi);
    }
    for (int c = 0; c < 2; ++c)
    {
        // Bypassed: the input, as late as the processed signal, from 10 ms after the switch.
        for (int i = on + fadeSamples; i < off; ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - 100)) << i;
        // Mid-fade, neither one nor the other.
        const int mid = on + fadeSamples / 2;
        // The middle is sample 1024 + 240 = 1264. Differing there from both signals rules out a
        // hard switch at either end of the fade.
        EXPECT_GT (std::abs (output.getSample (c, mid) - input.getSample (c, mid - 100)), 1e-4f);
        EXPECT_GT (std::abs (output.getSample (c, mid) - processed.getSample (c, mid)), 1e-4f);
        // Back: the processed signal from 10 ms after the switch, on the direct path.
        for (int i = off + fadeSamples; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), processed.getSample (c, i), 1e-6f) << i;
    }
}

TEST (UtilityProcessor, BypassReadsTheDryInputHeardBeforeItUnderAnyRoutingAndRate)
{
    // The delay goes to its longest as bypass engages, so the dry signal reaches back past every
    // routing change and every idle block before it.
    const struct
    {
        const char* name;
        double rate;
        float routeBefore, routeAfter; // the second from routeChange samples before bypass
        int routeChange;
        int block;
        bool hostBypass; // processBlockBypassed rather than the parameter
    } cases[] = {
        { "plain routing throughout", rate, 0.0f, 0.0f, 0, 100, false },
        { "left to both until shortly before", rate, 1.0f, 0.0f, 700, 100, false },
        { "swapped until shortly before, host bypass", rate, 4.0f, 0.0f, 300, 64, true },
        { "plain until shortly before, then swapped", rate, 0.0f, 4.0f, 500, 100, false },
        { "swapped throughout", rate, 4.0f, 4.0f, 0, 128, false },
        { "a rate whose engine lines are shorter than the dry line", 500.0, 0.0f, 0.0f, 0, 64, false },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        setPlain (processor, ids::gain, -6.0f);
        setPlain (processor, ids::inputRoute, c.routeBefore);
        processor.prepareToPlay (c.rate, c.block);
        // Thirty blocks run before bypass and twelve after it. The shortest lead-in is 30 blocks
        // of 64, or 1920 samples, and the comparison below reads maximumDelay samples back, so
        // that constant must not exceed 1920 or the index would go negative.
        const int on = c.block * 30, length = on + c.block * 12;
        const auto input = noiseBuffer (2, length, 5);
        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += c.block)
        {
            // Routing changes at block starts only. In the host bypass case, 1920 - 300 = 1620
            // falls inside a block, so the new route begins at 1664, 256 samples before bypass.
            if (start >= on - c.routeChange)
                setPlain (processor, ids::inputRoute, c.routeAfter);
            if (start == on)
            {
                // The delay changes in the very block that engages bypass, which leaves no time
                // for the dry history to be gathered after the change.
                setPlain (processor, ids::delay, (float) maximumDelay);
                if (!c.hostBypass)
                    setPlain (processor, ids::bypass, 1.0f);
            }
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, c.block);
            if (c.hostBypass && start >= on)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
        // The host's bypassed call must be dry from its first sample, while the parameter fades
        // for 10 ms: 480 samples at 48 kHz, 5 at 500 Hz.
        const int from = on + (c.hostBypass ? 0 : (int) std::ceil (c.rate * 0.01));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < length; ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - maximumDelay))
                    << c.name << ", channel " << ch << ", sample " << i;
    }
}

TEST (UtilityProcessor, AStereoBlockLongerThanPreparedCrossfadesWithoutGaps)
{
    Processor small, large;
    small.prepareToPlay (rate, 64);
    large.prepareToPlay (rate, 2048);
    // Setting these after prepareToPlay makes the fade start inside the one long block. At 1500
    // samples it is over 23 times the size prepared for in the small processor, and the fade's 480
    // samples span several such lengths.
    for (auto* p : { &small, &large })
    {
        setPlain (*p, ids::gain, -4.0f);
        setPlain (*p, ids::bypass, 1.0f);
    }
    const auto input = noiseBuffer (2, 1500, 3);
    auto a = input, b = input;
    juce::MidiBuffer midi;
    small.processBlock (a, midi);
    large.processBlock (b, midi);
    EXPECT_LT (largestDifference (a, b), 1e-6f);
    // Past the fade the whole block is the dry input.
    for (int i = fadeSamples; i < 1500; ++i)
        ASSERT_EQ (a.getSample (0, i), input.getSample (0, i)) << i;
}

TEST (UtilityProcessor, AMonoBlockLongerThanPreparedIsGainedAndLimited)
{
    Processor small, large;
    // The layout is set before prepareToPlay, and so are the parameters, so the block starts with
    // the limiter already on.
    for (auto* p : { &small, &large })
    {
        useMono (*p);
        setPlain (*p, ids::gain, 6.0f);
        setPlain (*p, ids::limiter, 1.0f);
        setPlain (*p, ids::limThreshold, -3.0f);
        setPlain (*p, ids::limCeiling, -6.0f);
    }
    small.prepareToPlay (rate, 64);
    large.prepareToPlay (rate, 4096);
    const auto input = noiseBuffer (1, 3000, 4);
    auto a = input, b = input;
    juce::MidiBuffer midi;
    small.processBlock (a, midi);
    large.processBlock (b, midi);
    EXPECT_LT (largestDifference (a, b), 1e-6f);
    // -6 dB is 10 to the power -0.3, about 0.501. The peak has to lie between 0.9 times that and
    // just above it, so a signal that was merely too quiet to reach the ceiling fails as well.
    const float ceiling = std::pow (10.0f, -6.0f * 0.05f);
    EXPECT_LE (a.getMagnitude (0, 0, 3000), ceiling * 1.0001f);
    EXPECT_GT (a.getMagnitude (0, 0, 3000), ceiling * 0.9f);
    EXPECT_GT (small.leftPeak(), 0.4f);
}

TEST (UtilityProcessor, OnAMonoBusOnlyTheLeftMeterAndTheAnalyserMove)
{
    Processor processor;
    processor.prepareToPlay (rate, 512);
    setPlain (processor, ids::limiter, 1.0f);
    setPlain (processor, ids::limThreshold, -12.0f);
    juce::MidiBuffer midi;
    auto loud = noiseBuffer (2, 512, 5);
    loud.applyGain (1.8f);
    processor.processBlock (loud, midi);
    EXPECT_LT (processor.limiterReduction(), -1.0f);

    // The layout changes between releaseResources and a new prepareToPlay, the order in which a
    // host reconfigures a plugin.
    processor.releaseResources();
    useMono (processor);
    processor.prepareToPlay (rate, 512);
    // prepare clears the meters; a stereo block gives them values the mono blocks must keep.
    auto stereo = noiseBuffer (2, 512, 6);
    stereo.applyGain (1.8f);
    processor.processBlock (stereo, midi);
    const float keptRight = processor.rightPeak(), keptReduction = processor.limiterReduction();
    // Both kept values have to differ from zero; otherwise a mono block that cleared the meters
    // would still match them below.
    EXPECT_GT (keptRight, 0.0f);
    EXPECT_NE (keptReduction, 0.0f);

    float spectrum[65] {};
    // Twelve blocks give the analyser 6144 samples to work from before a spectrum is requested.
    for (int block = 0; block < 12; ++block)
    {
        auto mono = noiseBuffer (1, 512, 10 + block);
        processor.processBlock (mono, midi);
    }
    EXPECT_GT (processor.leftPeak(), 0.1f);
    EXPECT_EQ (processor.rightPeak(), keptRight);
    EXPECT_EQ (processor.limiterReduction(), keptReduction);
    EXPECT_TRUE (processor.spectrum().computeMagnitudes (spectrum, 65, { 20.0, 20000.0 }, 1.0 / 30.0));
}

TEST (UtilityProcessor, TheAnalyserPeaksAtAToneTheAudioThreadPushesWhileTheEditorComputes)
{
    Processor processor;
    processor.prepareToPlay (rate, 256);
    std::atomic<bool> stop { false };
    std::atomic<long> audioLocks { 0 }, audioAllocations { 0 }, blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            double phase = 0.0;
            // Counting starts after the buffers exist, so their own allocation is left out, and
            // runs on the thread that processes the blocks.
            const testing::CountingScope counting;
            while (!stop.load())
            {
                // The phase carries over from block to block, so the 1 kHz tone has no jumps at
                // block edges that would spread energy into other bands.
                for (int i = 0; i < 256; ++i, phase += 2.0 * M_PI * 1000.0 / rate)
                    buffer.setSample (0, i, buffer.getSample (1, i) * 0.0f + 0.5f * (float) std::sin (phase));
                buffer.copyFrom (1, 0, buffer, 0, 0, 256);
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
            audioLocks = counting.counts().locks;
            audioAllocations = counting.counts().allocations;
        });

    std::vector<float> bands (65, 0.0f);
    int delivered = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // A call that returns false had no spectrum to deliver and is not counted. The loop ends after
    // 20 deliveries, or after 20 seconds if they do not come.
    while (delivered < 20 && juce::Time::getMillisecondCounter() < deadline)
        if (processor.spectrum().computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 },
                                                    1.0 / 30.0))
            ++delivered;
    // The thread is joined before any ASSERT: an early return with it still joinable would end the
    // whole program. Joining also ensures that the counts have been stored.
    stop = true;
    audio.join();

    ASSERT_EQ (delivered, 20);
    const auto loudest = (int) (std::max_element (bands.begin(), bands.end()) - bands.begin());
    // The 65 bands divide 20 Hz to 20 kHz evenly on a logarithmic scale. For 1000 Hz this gives 65
    // * log(50) / log(1000), about 36.8, which truncates to band 36.
    const int holding = (int) (65.0 * std::log (1000.0 / 20.0) / std::log (1000.0));
    EXPECT_EQ (loudest, holding);
    // Without this, the zero counts below could come from a thread that never processed a block.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (audioLocks.load(), 0);
    EXPECT_EQ (audioAllocations.load(), 0);
}

TEST (UtilityProcessor, BlocksAllocateAndLockNothingInAnyMode)
{
    Processor processor;
    processor.prepareToPlay (rate, 256);
    juce::MidiBuffer midi;
    // 700 samples exceed the 256 prepared for, so the handling of overlong blocks is counted too.
    auto buffer = noiseBuffer (2, 700, 7);
    const struct
    {
        const char* id;
        float plain;
    } phases[] = { { ids::gain, 3.0f },     { ids::monoBelow, 200.0f }, { ids::dcFilter, 1.0f },
                   { ids::softClip, 1.0f }, { ids::limiter, 1.0f },     { ids::autoGain, 1.0f },
                   { ids::listen, 5.0f },   { ids::inputRoute, 3.0f },  { ids::delay, 700.0f },
                   { ids::bypass, 1.0f },   { ids::bypassFx, 1.0f },    { ids::bypass, 0.0f } };
    // The phases pile up: each adds to the settings before it, so later blocks run with several
    // stages on at once, and the last one switches bypass off again.
    for (const auto& phase : phases)
    {
        // The host's parameter change itself notifies listeners; only the blocks are counted.
        setPlain (processor, phase.id, phase.plain);
        const testing::CountingScope counting;
        processor.processBlock (buffer, midi);
        processor.processBlockBypassed (buffer, midi);
        EXPECT_EQ (counting.counts().allocations, 0) << phase.id;
        EXPECT_EQ (counting.counts().locks, 0) << phase.id;
    }
}

TEST (UtilityProcessor, AnEmptyBlockAndABlockBeforePrepareAreSafe)
{
    Processor processor;
    juce::MidiBuffer midi;
    auto before = noiseBuffer (2, 1000, 8);
    // As a plain factor, -100 dB is 0.00001, ten times the bound checked below. The check covers
    // the second half of the block, leaving 500 samples for the gain to settle.
    setPlain (processor, ids::gain, -100.0f);
    processor.processBlock (before, midi);
    EXPECT_LT (before.getMagnitude (0, 500, 500), 1e-6f);
    // Bypassed before any prepare: the crossfade walks the block in pieces it already has room for.
    setPlain (processor, ids::bypass, 1.0f);
    const auto input = noiseBuffer (2, 1000, 9);
    auto bypassed = input;
    processor.processBlock (bypassed, midi);
    // Exact equality at the last sample requires the fade to have finished within the 1000
    // samples.
    EXPECT_EQ (bypassed.getSample (0, 999), input.getSample (0, 999));
    // Two channels with no samples: there is no output to check, so the test is that the call
    // returns normally.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
}
} // namespace
} // namespace corvane::utility
