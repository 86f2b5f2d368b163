/*
 * Checks the decay measurement twice over: by calling measureDecay directly, and through a worker
 * thread that measures a processor in the background. The worker tests change parameters or the
 * sample rate on the test thread, then poll the worker's counters, because a render ends at no
 * predictable moment. The generation rises with published results, while the started and aborted
 * counts follow the renders themselves, which lets a test tell an abandoned render from a finished
 * one.
 */
#include "effects/reverb/DecayEstimate.h"
#include "effects/reverb/MeasurementWorker.h"
#include "effects/reverb/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace corvane::reverb
{
namespace
{
// Takes values in the parameters' own units and normalises them for the host call. An unknown id
// fails the assertion, which returns from this function only: the remaining values stay unapplied
// and the calling test carries on.
void apply (Processor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** Polls until the condition holds; false after a minute. */
template <typename Condition>
bool waitFor (Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    while (!condition())
    {
        // The deadline is looked at only after the condition has failed, so a condition that
        // already holds succeeds without sleeping.
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

TEST (DecayEstimate, DefaultsRenderTheirLengthInTenMillisecondFrames)
{
    std::int64_t rendered = 0;
    // The render callback has to run the core itself as well as count, since the measurement reads
    // what the callback leaves in the channels.
    const auto estimate = measureDecay ({}, 48000.0, {},
                                        [&] (dsp::FdnReverb& core, float* const* channels, int count)
                                        {
                                            rendered += count;
                                            core.process (channels, 2, count);
                                        });
    EXPECT_EQ (rendered, 312960); // ceil (6.52 s × 48000)
    // A frame is 480 samples at 48 kHz, so 312960 samples make 652 frames. Frame 651, the last,
    // begins at 651 × 10 ms = 6.51 s.
    ASSERT_EQ (estimate.decayCurve.size(), 652u);
    ASSERT_EQ (estimate.impulseEnvelope.size(), 652u);
    EXPECT_EQ (estimate.decayCurve[0].decibels, 0.0);
    EXPECT_DOUBLE_EQ (estimate.decayCurve[651].seconds, 6.51);
    EXPECT_TRUE (estimate.valid);
    EXPECT_FALSE (estimate.aborted);
    EXPECT_GE (estimate.fitQuality, 0.95);
    EXPECT_GT (estimate.rt60, 1.5); // the damping shortens the decay a little
    EXPECT_LT (estimate.rt60, 2.2);
}

TEST (DecayEstimate, FrozenTailHasNoEstimate)
{
    dsp::FdnReverb::Settings settings;
    settings.freeze = true;
    const auto estimate = measureDecay (settings, 48000.0);
    // A frozen tail does not decay, so no time can be fitted. That is reported as not valid with
    // an rt60 of 0, and is kept distinct from an abort.
    EXPECT_FALSE (estimate.valid);
    EXPECT_FALSE (estimate.aborted);
    EXPECT_EQ (estimate.rt60, 0.0);
}

TEST (DecayEstimate, AbortIsHonouredBeforeTheNextBlock)
{
    int checks = 0, renders = 0;
    // The abort check runs once ahead of each block: calls one to three return false and let three
    // blocks render, and the fourth returns true before a fourth block starts.
    const auto estimate = measureDecay (
        {}, 48000.0, [&] { return ++checks == 4; },
        [&] (dsp::FdnReverb& core, float* const* channels, int count)
        {
            ++renders;
            core.process (channels, 2, count);
        });
    EXPECT_TRUE (estimate.aborted);
    EXPECT_EQ (renders, 3);
    EXPECT_TRUE (estimate.decayCurve.empty());
    EXPECT_FALSE (estimate.valid);
}

/** A processor prepared at a rate, with a worker on it started at low priority. */
struct Measured
{
    Processor processor;
    // Declared after the processor it refers to, so it is constructed later and destroyed earlier.
    MeasurementWorker worker { processor };

    explicit Measured (double rate, const std::map<juce::String, float>& values = {})
    {
        // The rate and values are in place before the thread starts, so the first render already
        // uses them.
        processor.prepareToPlay (rate, 512);
        apply (processor, values);
        worker.startThread (juce::Thread::Priority::low);
    }

    bool waitForGeneration (std::uint64_t generation)
    {
        return waitFor ([&] { return worker.result().generation >= generation; });
    }
};

TEST (MeasurementWorker, SettingsThatDoNotShapeTheTailStartNoRender)
{
    Measured measured (48000.0);
    ASSERT_TRUE (measured.waitForGeneration (1));
    const auto first = measured.worker.result();
    EXPECT_TRUE (first.valid);
    // The measurement runs fully wet whatever the processor's mix is, which is why the mix change
    // below cannot make the result stale.
    EXPECT_EQ (first.core.mix, 1.0);
    EXPECT_TRUE (measured.worker.isCurrent (first));

    apply (measured.processor, { { "output", -6.0f },
                                 { "outputPre", 1.0f },
                                 { "duck", 80.0f },
                                 { "mix", 0.9f },
                                 { "bypass", 1.0f } });
    // A pass that begins after this read sees the change; once the one after it begins, the first
    // has finished deciding whether to render.
    const auto passes = measured.worker.passes();
    ASSERT_TRUE (waitFor ([&] { return measured.worker.passes() >= passes + 3; }));
    EXPECT_EQ (measured.worker.rendersStarted(), 1u);
    EXPECT_TRUE (measured.worker.isCurrent (measured.worker.result()));

    apply (measured.processor, { { "earlyOn", 1.0f } });
    EXPECT_FALSE (measured.worker.isCurrent (measured.worker.result()));
    ASSERT_TRUE (measured.waitForGeneration (2));
    EXPECT_TRUE (measured.worker.result().engine.earlyOn);
}

TEST (MeasurementWorker, DecayChangedMidRenderAbandonsItAndKeepsTheOldResult)
{
    // The high rate makes renders long enough for the second decay change to arrive while the 8 s
    // render is still running.
    Measured measured (384000.0);
    ASSERT_TRUE (measured.waitForGeneration (1));
    apply (measured.processor, { { "decay", 8.0f } }); // a render of almost 10 million samples
    ASSERT_TRUE (waitFor ([&] { return measured.worker.rendersStarted() >= 2; }));
    apply (measured.processor, { { "decay", 3.0f } });
    ASSERT_TRUE (waitFor ([&] { return measured.worker.rendersAborted() >= 1; }));
    ASSERT_TRUE (measured.waitForGeneration (2));

    const auto result = measured.worker.result();
    // Two results from three renders: the first, then the one at decay 3. Had the abandoned render
    // published, this would be 3.
    EXPECT_EQ (result.generation, 2u); // the abandoned render published nothing
    EXPECT_EQ (result.core.decay, 3.0);
    EXPECT_EQ (measured.worker.rendersAborted(), 1u);
    EXPECT_GT (result.rt60, 2.0);
}

TEST (MeasurementWorker, NewSampleRateMeasuresAgain)
{
    Measured measured (48000.0);
    ASSERT_TRUE (measured.waitForGeneration (1));
    measured.processor.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (measured.waitForGeneration (2));
    const auto result = measured.worker.result();
    EXPECT_EQ (result.sampleRate, 44100.0);
    // A 10 ms frame is 441 samples at this rate, so 6.52 s is again 652 frames.
    EXPECT_EQ (result.decayCurve.size(), (std::size_t) std::ceil (6.52 * 44100.0 / 441.0));
    EXPECT_TRUE (measured.worker.isCurrent (result));
}

TEST (MeasurementWorker, StopDuringARenderEndsItAtTheNextBlock)
{
    Measured measured (384000.0, { { "decay", 8.0f }, { "predelay", 250.0f } });
    ASSERT_TRUE (waitFor ([&] { return measured.worker.rendersStarted() >= 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE (measured.worker.stop());
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (2000));
    EXPECT_EQ (measured.worker.rendersAborted(), 1u);
    // Generation 0 means that nothing has been published yet; the stopped render must leave it so.
    EXPECT_EQ (measured.worker.result().generation, 0u);
}
} // namespace
} // namespace corvane::reverb
