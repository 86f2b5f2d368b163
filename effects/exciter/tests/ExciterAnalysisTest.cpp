/*
 * Checks the path from processed audio to the analysis a display would read: samples pushed into
 * shared rings, a running count that tells how far they are written, and the levels, fundamental
 * and harmonics worked out from the latest window. The first two tests write the rings directly
 * and compare them with expected values or with a plain scalar writer, in each kernel form. The
 * rest drive a whole processor with known signals, which must be prepared before it is fed, and
 * read the result. The last one runs writer and reader on two threads at once.
 */
#include "dsp/simd/tests/KernelForms.h"
#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/ExciterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

namespace corvane::exciter
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Takes the value in the parameter's own units; the host-facing setter wants 0 to 1, so it is
// converted through the parameter's range first.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Renders length samples of the signal (by sample index) through the processor in blocks of 512. */
template <typename Signal>
void feed (Processor& processor, int length, Signal&& signal, int start = 0)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The step is always the full 512, even after a short last block, which is enough to end the
    // loop: a length of 4095 gives seven blocks of 512 and one of 511.
    for (int done = 0; done < length; done += buffer.getNumSamples())
    {
        const int n = std::min (512, length - done);
        // Refers to the first n samples of buffer rather than owning memory, so a short last block
        // needs no allocation.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
        // Both channels get the same value, and start shifts the index so that successive calls
        // can continue one signal.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, signal (start + done + i));
        processor.processBlock (block, midi);
    }
}

/** Up to a burst of every stream, side by side. */
using Burst = std::array<std::array<float, AnalysisFifo::burst>, AnalysisFifo::streamCount>;

/** Stream s's sample at a place in the rings. */
float sampleAt (const AnalysisFifo& fifo, size_t stream, size_t place)
{
    // Two streams share each ring, one in each half of an element: stream 3 is half 1 of ring 1.
    return AnalysisFifo::half (fifo.rings[stream / 2][place].load(), stream % 2);
}

/** The rings written a stream and a sample at a time, each sample into its half of an element:
    what the processor's push should leave. */
void pushBurst (AnalysisFifo& fifo, const Burst& streams, int frameCount)
{
    // Applies the same limit as the tests expect of push: a request of burst + 20 frames writes
    // burst, and 0 writes nothing.
    frameCount = std::clamp (frameCount, 0, AnalysisFifo::burst);
    const auto written = fifo.count.load();
    for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
        for (int i = 0; i < frameCount; ++i)
        {
            const float value = streams[s][(size_t) i];
            // The count is a total that never wraps to the ring's size, so the place is its
            // remainder: with written equal to ringSize - 1, the second sample lands at place 0.
            auto& element =
                fifo.rings[s / 2][(size_t) ((written + (std::uint64_t) i) % AnalysisFifo::ringSize)];
            // An element is stored whole, so both halves are read and only this stream's is
            // replaced; otherwise writing stream 1 would wipe stream 0's sample.
            float halves[] = { AnalysisFifo::half (element.load(), 0),
                               AnalysisFifo::half (element.load(), 1) };
            halves[s % 2] = std::isfinite (value) ? value : 0.0f;
            element.store (AnalysisFifo::pair (halves[0], halves[1]));
        }
    // Moved on only after all streams are written, since each of them starts from the same old
    // count.
    fifo.count.store (written + (std::uint64_t) frameCount);
}

TEST (ExciterAnalysis, BurstsLandInOrderAcrossTheRingsEndWithNonFiniteValuesAsZero)
{
    // A ramp of sample numbers in bursts of awkward sizes, past the ring's end twice; every tenth
    // sample is not finite. A burst larger than the limit writes only the limit. Every writer's form.
    dsp::simd_test::forEachKernelForm (
        []
        {
            auto fifo = std::make_unique<AnalysisFifo>();
            fifo->clear (48000.0);
            const auto valueOf = [] (std::uint64_t n, size_t stream)
            {
                // Samples 3, 13, 23 and so on are not finite: NaN in even streams and minus
                // infinity in odd ones, so both halves of an element are tried.
                if (n % 10 == 3)
                    return stream % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                           : -std::numeric_limits<float>::infinity();
                // The quarter steps tell the streams apart: sample 100 of stream 3 is 100.75, so a
                // swapped stream shows as well as a misplaced sample.
                return (float) n + 0.25f * (float) stream;
            };
            const int sizes[] = { 37, AnalysisFifo::burst, 1, 0, 63, AnalysisFifo::burst + 20 };
            std::uint64_t written = 0;
            while (written < 2 * AnalysisFifo::ringSize + 100)
                for (const int size : sizes)
                {
                    float left[AnalysisFifo::burst] {}, right[AnalysisFifo::burst] {};
                    float outLeft[AnalysisFifo::burst] {}, outRight[AnalysisFifo::burst] {};
                    Engine::Frame frames[AnalysisFifo::burst] {};
                    // The arrays hold one burst only, so the oversized request fills no more than
                    // that, while push below still receives the full size.
                    for (int i = 0; i < std::min (size, AnalysisFifo::burst); ++i)
                    {
                        const auto n = written + (std::uint64_t) i;
                        left[i] = valueOf (n, AnalysisFifo::inputLeft);
                        right[i] = valueOf (n, AnalysisFifo::inputRight);
                        frames[i].outputLeft = valueOf (n, AnalysisFifo::outputLeft);
                        frames[i].outputRight = valueOf (n, AnalysisFifo::outputRight);
                        frames[i].addedLeft = valueOf (n, AnalysisFifo::addedLeft);
                        frames[i].addedRight = valueOf (n, AnalysisFifo::addedRight);
                    }
                    AnalysisFifo::Outputs outputs { outLeft, outRight };
                    fifo->push (left, right, frames, size, outputs);
                    written += (std::uint64_t) std::min (size, AnalysisFifo::burst);
                    ASSERT_EQ (fifo->count.load(), written);
                }
            // Only the last ringSize samples are still there, older ones being overwritten. The
            // loop above ends past two rings' worth, so the subtraction cannot go below zero.
            for (std::uint64_t n = written - AnalysisFifo::ringSize; n < written; ++n)
                for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
                {
                    const float expected = n % 10 == 3 ? 0.0f : valueOf (n, s);
                    ASSERT_EQ (sampleAt (*fifo, s, (size_t) (n % AnalysisFifo::ringSize)), expected)
                        << "sample " << n << " stream " << s;
                }
        });
}

TEST (ExciterAnalysis, FramesLandAsTheirBurstsWould)
{
    // The engine's frames and their inputs, pushed straight, against the same values as a burst: in
    // runs of awkward sizes past the ring's end, with values not finite in every stream and lane.
    // The outputs overwrite the inputs, and every other run is mono, its left the right input too,
    // as the processor passes it. Every writer's form.
    dsp::simd_test::forEachKernelForm (
        []
        {
            auto direct = std::make_unique<AnalysisFifo>(), bursts = std::make_unique<AnalysisFifo>();
            direct->clear (48000.0);
            bursts->clear (48000.0);
            // The last three are finite extremes and must reach the rings with their bits
            // unchanged, the sign of zero included; the first three must land as zero.
            const float odd[] = {
                std::numeric_limits<float>::quiet_NaN(),   std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity(),   std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::denorm_min(), -0.0f
            };
            std::uint64_t written = 0;
            bool mono = false;
            const auto bitsOf = [] (float x)
            {
                // Compares bits because NaN never equals itself and -0 equals 0, so an ordinary
                // comparison would fail on the one and miss the other.
                std::uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);
                return bits;
            };
            const auto valueOf = [&] (std::uint64_t n, size_t stream)
            {
                // Every fifth sample of a stream is odd, at a place that shifts with the stream.
                // Sample 1 of stream 1 has key 10 and takes odd[2], minus infinity; sample 1 of
                // stream 0 has key 7 and is 37 - 50 = -13.
                const auto key = n * 7 + stream * 3;
                return key % 5 == 0 ? odd[(key / 5) % std::size (odd)]
                                    : (float) ((n * 37) % 101) - 50.0f + 0.125f * (float) stream;
            };
            // Seven sizes, an odd number, so the mono flag that flips after each push gives a size
            // the other layout on the next pass.
            const int sizes[] = { 37, AnalysisFifo::burst, 1, 0, 63, 6, AnalysisFifo::burst + 20 };
            while (written < 2 * AnalysisFifo::ringSize + 100)
                for (const int size : sizes)
                {
                    Burst burst {};
                    float left[AnalysisFifo::burst] {}, right[AnalysisFifo::burst] {};
                    Engine::Frame frames[AnalysisFifo::burst] {};
                    for (int i = 0; i < std::min (size, AnalysisFifo::burst); ++i)
                    {
                        const auto n = written + (std::uint64_t) i;
                        for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
                            burst[s][(size_t) i] = valueOf (n, s);
                        left[i] = burst[AnalysisFifo::inputLeft][(size_t) i];
                        right[i] = burst[AnalysisFifo::inputRight][(size_t) i];
                        // Push gets left for both inputs in a mono run, so the reference must hold
                        // left in its right input too. The array right keeps its own values, to
                        // show whether it is touched.
                        if (mono)
                            burst[AnalysisFifo::inputRight][(size_t) i] = left[i];
                        frames[i].outputLeft = burst[AnalysisFifo::outputLeft][(size_t) i];
                        frames[i].outputRight = burst[AnalysisFifo::outputRight][(size_t) i];
                        // Nothing here should use the dry values; one taken by mistake for another
                        // lane would be NaN and fail a comparison below.
                        frames[i].dryLeft = frames[i].dryRight = std::numeric_limits<float>::quiet_NaN();
                        frames[i].addedLeft = burst[AnalysisFifo::addedLeft][(size_t) i];
                        frames[i].addedRight = burst[AnalysisFifo::addedRight][(size_t) i];
                    }
                    float inputRights[AnalysisFifo::burst];
                    // Kept from before the push, which overwrites right in stereo and must leave
                    // it alone in mono.
                    std::copy (std::begin (right), std::end (right), inputRights);
                    // The outputs share memory with the inputs, so push must read a sample before
                    // writing over it. The peaks start at 0.5 to show that push raises the given
                    // peaks instead of starting again from zero.
                    AnalysisFifo::Outputs outputs { left, mono ? nullptr : right, 0.5f, 0.5f };
                    direct->push (left, mono ? left : right, frames, size, outputs);
                    pushBurst (*bursts, burst, size);
                    const int pushed = std::min (size, AnalysisFifo::burst);
                    float peakLeft = 0.5f, peakRight = 0.5f;
                    for (int i = 0; i < AnalysisFifo::burst; ++i)
                    {
                        const bool out = i < pushed;
                        // Outputs carry the frame's exact bits, NaN included, unlike the rings.
                        // Past the pushed frames the buffer must keep what it held, which is zero
                        // for left.
                        ASSERT_EQ (bitsOf (left[i]), bitsOf (out ? frames[i].outputLeft : 0.0f)) << i;
                        ASSERT_EQ (bitsOf (right[i]),
                                   bitsOf (out && !mono ? frames[i].outputRight : inputRights[i]))
                            << i;
                        if (out)
                        {
                            // The running peak comes first because jmax keeps its first argument
                            // when the second is NaN; an infinity does raise the peak. The right
                            // peak follows the frames even in mono, where there is no right
                            // output.
                            peakLeft = juce::jmax (peakLeft, std::abs (frames[i].outputLeft));
                            peakRight = juce::jmax (peakRight, std::abs (frames[i].outputRight));
                        }
                    }
                    EXPECT_EQ (outputs.peakLeft, peakLeft);
                    EXPECT_EQ (outputs.peakRight, peakRight);
                    mono = !mono;
                    written += (std::uint64_t) pushed;
                    ASSERT_EQ (direct->count.load(), written);
                }
            // More than two rings' worth was written, so each place holds a pushed sample and the
            // whole ring can be compared.
            for (size_t s = 0; s < AnalysisFifo::streamCount; ++s)
                for (size_t i = 0; i < (size_t) AnalysisFifo::ringSize; ++i)
                {
                    const float a = sampleAt (*direct, s, i), b = sampleAt (*bursts, s, i);
                    ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0)
                        << "stream " << s << " place " << i << ": " << a << " against " << b;
                }
        });
}

// A window is 4096 samples. One sample fewer must give the resting result, with levels at the -120
// dB floor and no fundamental, and the next one makes it valid.
TEST (ExciterAnalysis, BeforeAWholeWindowNothingIsValid)
{
    // The top frequency is 20000 Hz or half the rate, whichever is lower: 44100 / 2 is 22050, so
    // 20000 holds, while 32000 gives 16000.
    for (const auto& [rate, maxHz] : { std::pair { 44100.0, 20000.0 }, std::pair { 32000.0, 16000.0 } })
    {
        Processor processor;
        EXPECT_EQ (processor.analyse().maxHz, 20000.0);
        processor.prepareToPlay (rate, 512);
        feed (processor, 4095, [] (int n) { return (float) std::sin (0.1 * n); });
        const auto result = processor.analyse();
        EXPECT_FALSE (result.valid);
        EXPECT_EQ (result.maxHz, maxHz);
        EXPECT_EQ (result.fundamentalHz, 0.0);
        for (const auto* levels : { &result.input, &result.output, &result.added })
            for (const float level : *levels)
                ASSERT_EQ (level, -120.0f);
        for (const float level : result.harmonicLevels)
            EXPECT_EQ (level, -120.0f);

        feed (processor, 1, [] (int) { return 0.0f; });
        EXPECT_TRUE (processor.analyse().valid);
    }
}

TEST (ExciterAnalysis, AUnitSineOnABinCentreReadsZeroDecibels)
{
    constexpr double rate = 48000.0;
    // 1171.875 Hz, a whole 100 cycles in a window, so the peak falls on a bin and not between two,
    // where it would read lower.
    const double hertz = 100.0 * rate / 4096.0; // bin 100
    Processor processor;
    processor.prepareToPlay (rate, 512);
    feed (processor, 8192, [&] (int n) { return (float) std::sin (2.0 * pi * hertz * n / rate); });
    const auto result = processor.analyse();
    ASSERT_TRUE (result.valid);
    const float peak = *std::max_element (result.input.begin(), result.input.end());
    EXPECT_NEAR (peak, 0.0f, 0.1f);
    EXPECT_NEAR (result.fundamentalHz, hertz, 0.5);
}

TEST (ExciterAnalysis, ASawtoothShowsItsFundamentalAndHarmonics)
{
    constexpr double rate = 48000.0;
    Processor processor;
    // With the mix at zero the engine adds nothing, so no harmonics but the sawtooth's own are
    // present.
    setPlain (processor, ids::mix, 0.0f);
    processor.prepareToPlay (rate, 512);
    // Band-limited, so every harmonic n has exactly the level 1/n of the first.
    const auto saw = [] (int n)
    {
        double sum = 0.0;
        // The highest partial is 40 * 220 = 8800 Hz, well below half the rate, so none folds back
        // onto another.
        for (int k = 1; k <= 40; ++k)
            sum += std::sin (2.0 * pi * 220.0 * k * n / rate) / k;
        return (float) (0.5 * sum);
    };
    feed (processor, 8192, saw);
    const auto result = processor.analyse();
    ASSERT_TRUE (result.valid);
    EXPECT_NEAR (result.fundamentalHz, 220.0, 1.0);
    // Level 1/n is 20 log10 (n) below the first: about 6.0 dB for harmonic 2 and 18.1 dB for
    // harmonic 8. Harmonic n sits at index n - 1.
    for (int n = 2; n <= 8; ++n)
        EXPECT_NEAR (result.harmonicLevels[(size_t) n - 1],
                     result.harmonicLevels[0] - 20.0 * std::log10 ((double) n), 1.5)
            << "harmonic " << n;
}

TEST (ExciterAnalysis, TheAudioThreadNeverWaitsAndEveryWindowIsOneRun)
{
    // The input is a ramp of sample numbers (kept exact in a float); a window that mixed two blocks
    // would break the step of one.
    Processor processor;
    setPlain (processor, ids::mix, 0.0f);
    processor.prepareToPlay (48000.0, 512);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            int start = 0;
            while (!stop.load())
            {
                // The ramp wraps at 4000000, below 2^24, up to which a float holds every whole
                // number, so neighbouring samples differ by exactly one.
                feed (
                    processor, 512, [] (int n) { return (float) (n % 4000000); }, start);
                start += 512;
                blocks.fetch_add (1);
            }
        });
    int windows = 0, checked = 0;
    AnalysisWorkspace work;
    Analysis result;
    while (checked < 40)
    {
        // Called on the fifo directly, not through the processor, so the test can look at the
        // copied window in work as well as the result.
        analyse (processor.fifo(), work, result);
        ++windows;
        // A window that could not be taken whole comes back invalid and is simply tried again;
        // only valid ones count towards the 40.
        if (!result.valid)
            continue;
        const auto& input = work.copy[AnalysisFifo::inputLeft];
        // Apart from the step of one, a zero is allowed, as the ramp falls from 3999999 to 0 where
        // it wraps.
        for (size_t i = 1; i < input.size(); ++i)
            ASSERT_TRUE (input[i] - input[i - 1] == 1.0f || input[i] == 0.0f)
                << "window " << windows << " at " << i;
        ++checked;
    }
    const int before = blocks.load();
    // The writer goes on while the reader is idle, too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    // The deadline ends this loop if the writer has stalled, so the expectation after it reports
    // the failure.
    while (blocks.load() <= before + 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT (blocks.load(), before + 4);
    // The thread uses stop, blocks and processor by reference, so it must be told to stop and
    // joined before they go out of scope.
    stop.store (true);
    audio.join();
}
} // namespace
} // namespace corvane::exciter
