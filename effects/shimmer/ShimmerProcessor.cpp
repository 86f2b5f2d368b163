/*
 * Carries audio and parameters between the host and the engine. Each block reads the parameters
 * once, then renders in short runs, because the engine keeps only its last run's results and these
 * must be copied to the scopes and meter sums before the next run overwrites them. Meter rows and
 * block peaks go out through atomics, so they can be read while audio runs. prepareToPlay sizes
 * the scopes and the meter window that processing relies on.
 */
#include "effects/shimmer/ShimmerProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/shimmer/ShimmerParameters.h"
#include "effects/shimmer/ShimmerResources.h"
#include "effects/shimmer/editor/ShimmerEditor.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::shimmer
{
namespace
{
using plugin::isOn;

/** The largest magnitude as a jmax over the samples finds it: a sample that is not a number never
    replaces the peak. */
float peakOf (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    // max (a, b) gives b when either is not a number, so the lanes keep what they held.
    const __m128 sign = _mm_set1_ps (-0.0f);
    __m128 lanes = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
        lanes = _mm_max_ps (_mm_andnot_ps (sign, _mm_loadu_ps (samples + i)), lanes);
    alignas (16) float each[4];
    _mm_store_ps (each, lanes);
    // The running peak has to be the first argument here and in the loop below: jmax returns its
    // second only when the first compares less, which is false for a value that is not a number.
    for (const float lane : each)
        peak = juce::jmax (peak, lane);
#endif
    // Takes what the lanes left over: of 10 samples they cover 8 and this loop the last 2. Without
    // SSE2 it covers them all.
    for (; i < count; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));
    return peak;
}
} // namespace

Processor::Processor()
    : Base ("Corvane Shimmer", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // Must come before makeSettings, which reads its values through the members bound here.
    plugin::bindRawParameters (state, {
                                          { &interval, ids::interval },
                                          { &feedback, ids::feedback },
                                          { &mix, ids::mix },
                                          { &decay, ids::decay },
                                          { &lowCut, ids::lowCut },
                                          { &highCut, ids::highCut },
                                          { &damping, ids::damping },
                                          { &rate, ids::rate },
                                          { &depth, ids::depth },
                                          { &diffusion, ids::diffusion },
                                          { &output, ids::output },
                                          { &algorithm, ids::algorithm },
                                          { &modulation, ids::modulation },
                                          { &bypass, ids::bypass },
                                      });
    auto settings = makeSettings();
    shimmer.setParameters (settings);
    clearMeters();
}

Processor::~Processor() = default;

// Converts the parameters to the engine's units. Feedback and mix are percentages, so 45 becomes
// 0.45 and the feedback maximum of 85 becomes 0.85, the engine's own limit; the other values
// already share the engine's units.
Settings Processor::makeSettings() const noexcept
{
    Settings s;
    s.interval = raw (interval);
    s.feedback = raw (feedback) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.decay = raw (decay);
    s.lowCut = raw (lowCut);
    s.highCut = raw (highCut);
    s.damping = raw (damping);
    s.rate = raw (rate);
    s.depth = raw (depth);
    s.diffusion = raw (diffusion);
    s.output = raw (output);
    const float choice = raw (algorithm);
    // Converting a non-finite or out-of-range float to int is undefined, so the value is tested
    // and limited to the five algorithms before the cast, which drops any fraction.
    s.algorithm = std::isfinite (choice) ? (int) juce::jlimit (0.0f, 4.0f, choice) : 0;
    s.modulation = isOn (raw (modulation));
    return s;
}

// Starts the history afresh: a zero count makes copyMeterHistory return only default rows, and a
// partly filled window is dropped with its sums.
void Processor::clearMeters() noexcept
{
    windowFill = 0;
    inputSum = wetSum = shimmerSum = 0.0;
    meterCount.store (0, std::memory_order_release);
    for (auto& entry : meters)
    {
        entry.input.store (0.0f, std::memory_order_relaxed);
        entry.wet.store (0.0f, std::memory_order_relaxed);
        entry.shimmer.store (0.0f, std::memory_order_relaxed);
    }
    peakLeft.store (0.0f, std::memory_order_relaxed);
    peakRight.store (0.0f, std::memory_order_relaxed);
}

// Returns meterRingSize rows, oldest first, with default rows in front until the ring has filled.
// With a ring of 4 and 3 rows written, i = 0 is skipped and i = 1 to 3 read slots 0 to 2; with 6
// written, i = 0 reads slot 2, the oldest kept. The acquire load pairs with the release store in
// addToMeters, so the counted rows' values are visible.
std::vector<Processor::MeterRow> Processor::copyMeterHistory() const
{
    const auto written = meterCount.load (std::memory_order_acquire);
    std::vector<MeterRow> rows ((size_t) meterRingSize, MeterRow {});
    for (std::uint64_t i = 0; i < (std::uint64_t) meterRingSize; ++i)
        if (written + i >= (std::uint64_t) meterRingSize)
        {
            const auto& entry = meters[(size_t) ((written + i) % meterRingSize)];
            rows[(size_t) i] = { entry.input.load (std::memory_order_relaxed),
                                 entry.wet.load (std::memory_order_relaxed),
                                 entry.shimmer.load (std::memory_order_relaxed) };
        }
    return rows;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    auto settings = makeSettings();
    shimmer.setParameters (settings);
    shimmer.prepare (sampleRate);
    setLatencySamples (0);
    // Allocation for the scopes happens here, so process only writes within this length and cuts
    // longer blocks to it.
    for (std::size_t k = 0; k < scopes.size(); ++k)
    {
        scopes[k].assign ((std::size_t) juce::jmax (1, maximumExpectedSamplesPerBlock), 0.0f);
        analysers[k].prepare (sampleRate);
    }
    // A meter row covers 20 ms, 960 frames at 48 kHz, and never less than one frame. The meters
    // are cleared afterwards because sums gathered under another window length would not fit the
    // new one.
    window = juce::jmax (1, (int) std::round (sampleRate * 0.02));
    clearMeters();
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

// Adds a run's powers to the current window and publishes a row of root mean squares whenever the
// window fills. Windows ignore run and block borders: with 950 of 960 frames gathered, a run of 32
// gives its first 10 to the finished row and its other 22 to the next. The lower bound of one
// frame per step keeps the loop advancing.
void Processor::addToMeters (const Engine::RunResults& results, int count) noexcept
{
    // The sums in locals through the run, so the frames' adds do not wait on memory.
    double input = inputSum, wet = wetSum, shifted = shimmerSum;
    int fill = windowFill;
    for (std::size_t k = 0; k < (std::size_t) count;)
    {
        // Up to the window's end without a check a frame.
        const auto end = std::min ((std::size_t) count, k + (std::size_t) std::max (1, window - fill));
        fill += (int) (end - k);
        for (; k < end; ++k)
        {
            input += results.inputPower[k];
            wet += results.wetPower[k];
            shifted += results.shimmerPower[k];
        }
        if (fill >= window)
        {
            const auto entries = meterCount.load (std::memory_order_relaxed);
            auto& entry = meters[(std::size_t) (entries % meterRingSize)];
            entry.input.store ((float) std::sqrt (input / fill), std::memory_order_relaxed);
            entry.wet.store ((float) std::sqrt (wet / fill), std::memory_order_relaxed);
            entry.shimmer.store ((float) std::sqrt (shifted / fill), std::memory_order_relaxed);
            input = wet = shifted = 0.0;
            // The count rises only after the row's values are stored, and with release order, so a
            // reader that sees the new count also sees the row.
            meterCount.store (entries + 1, std::memory_order_release);
            fill = 0;
        }
    }
    inputSum = input;
    wetSum = wet;
    shimmerSum = shifted;
    windowFill = fill;
}

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypass) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    // Output channels without a matching input may arrive holding stale data, so they are silenced
    // first.
    for (int c = getTotalNumInputChannels(); c < juce::jmin (getTotalNumOutputChannels(), channels); ++c)
        buffer.clear (c, 0, n);

    auto settings = makeSettings();
    shimmer.setParameters (settings);
    // Either bypass still runs the engine, so the tail, scopes and meters carry on underneath.
    const bool bypassed = hostBypass || isOn (raw (bypass));

    // Before the first prepare there are no scopes; the engine then passes the input.
    const int scopeLength = (int) scopes[0].size();
    float peakL = 0.0f, peakR = 0.0f;
    if (channels > 0)
    {
        float* left = buffer.getWritePointer (0);
        float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
        // Holds the right channel of a mono buffer for one run. It starts as a copy of the left,
        // so the engine hears the same signal on both sides, and the two outputs are averaged back
        // into the single channel.
        std::array<float, Engine::controlInterval> monoRight;
        for (int start = 0; start < n;)
        {
            float* runRight = right != nullptr ? right + start : monoRight.data();
            if (right == nullptr)
                std::copy_n (left + start, std::min (n - start, Engine::controlInterval), monoRight.data());
            // The engine may take fewer frames than offered, so the loop advances by what it
            // reports. That is at least one, since the count passed is positive here.
            const int done = shimmer.processRun (left + start, runRight, n - start, bypassed);
            const auto& results = shimmer.runResults();
            if (right == nullptr)
                for (int r = 0; r < done; ++r)
                    left[start + r] = (left[start + r] + runRight[r]) * 0.5f;
            // Limits the copy to the room left in the scope. With a length of 512, a run of 32 at
            // frame 500 stores 12 frames, and later runs store none; the audio itself is still
            // processed in full.
            const int scoped = juce::jlimit (0, done, scopeLength - start);
            const auto into = [&] (std::size_t k, const auto& values)
            {
                float* scope = scopes[k].data() + start;
                for (int r = 0; r < scoped; ++r)
                    scope[r] = (float) values[(std::size_t) r];
            };
            into (0, results.monoInput);
            into (1, results.monoWet);
            into (2, results.shimmerSignal);
            addToMeters (results, done);
            start += done;
        }
        // A mono buffer's right is its left.
        peakL = peakOf (left, n);
        peakR = right != nullptr ? peakOf (right, n) : peakL;
        // Only frames written in this block are pushed, so a short block does not resend old scope
        // contents.
        const int pushed = juce::jmin (scopeLength, n);
        for (std::size_t k = 0; k < scopes.size(); ++k)
        {
            const float* scope = scopes[k].data();
            analysers[k].pushSamples (&scope, 1, pushed);
        }
    }
    // Stored for each block, so a block without channels or samples brings the peaks back to zero.
    peakLeft.store (peakL, std::memory_order_relaxed);
    peakRight.store (peakR, std::memory_order_relaxed);
    midi.clear();
}

// Matches the silence the engine waits through before it fades out and sleeps, so a host that
// honours this does not cut the tail early.
double Processor::getTailLengthSeconds() const
{
    return Engine::sleepSeconds;
}

// The caller takes ownership of the editor, which keeps a reference to this processor and so must
// be destroyed before it.
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

presets::ProductPresets Processor::buildPresets()
{
    // The lookup finds both embedded lists; no list is compiled in apart from them.
    auto result = presets::makeProductPresets (*this, parameterState(), "Shimmer", {}, &findResource);
    result.library->select (0);
    return result;
}
} // namespace corvane::shimmer
