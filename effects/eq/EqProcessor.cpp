/*
 * Runs the EQ engine in place on the host's buffer and publishes what the editor shows. Each block
 * first carries the current parameters into the engine, then feeds one analyser, filters, measures
 * the output peaks and feeds the other analyser. Parameter handles are looked up at construction,
 * so the audio thread only loads atomics. The band to audition and the output peaks also cross
 * between the threads as atomics. The peak scan doubles as the check for samples that are not
 * finite, which makes the engine reset.
 */
#include "effects/eq/EqProcessor.h"

#include "dsp/simd/WideKernels.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/editor/EqEditor.h"
#include "plugin/drawing/BandParameterId.h"

#include <cstring>

namespace corvane::eq
{
namespace
{
constexpr std::uint64_t analyserSize = 4096;

/** The largest of the samples' bits without their sign, from `first` on. Without the sign, a float's
    order is its bits' order as an integer, and every NaN or infinity lies above the largest finite
    value. */
std::int32_t largestBits (const float* samples, int first, int numSamples, std::int32_t largest) noexcept
{
    for (int i = first; i < numSamples; ++i)
    {
        // Copying the bytes gives the float's bits without breaking the language's aliasing rules.
        std::int32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        bits &= 0x7fffffff;
        largest = largest < bits ? bits : largest;
    }
    return largest;
}

#if CORVANE_DSP_WIDE
// Eight samples a vector; the baseline build has no integer maximum of its own.
CORVANE_DSP_TARGET_AVX2 std::int32_t largestBitsWide (const float* samples, int numSamples) noexcept
{
    const __m256i magnitude = _mm256_set1_epi32 (0x7fffffff);
    __m256i largest = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
        largest = _mm256_max_epi32 (
            largest, _mm256_and_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (samples + i)),
                                       magnitude));
    // Folds eight lanes into one: the upper four onto the lower four, then the two pairs onto each
    // other, then the last two neighbours. The signed maximum is right here because the mask has
    // cleared every sign bit.
    __m128i half = _mm_max_epi32 (_mm256_castsi256_si128 (largest), _mm256_extracti128_si256 (largest, 1));
    half = _mm_max_epi32 (half, _mm_shuffle_epi32 (half, 0b01001110));
    half = _mm_max_epi32 (half, _mm_shuffle_epi32 (half, 0b10110001));
    const std::int32_t lanes = _mm_cvtsi128_si32 (half);
    // Clearing the upper register halves spares the SSE code that runs next a possible transition
    // penalty.
    _mm256_zeroupper();
    // The samples left over continue from the vector result: of 67 samples, 64 went through the
    // vectors and the last 3 are scanned here.
    return largestBits (samples, i, numSamples, lanes);
}
#endif

std::int32_t largestBitsOf (const float* samples, int numSamples) noexcept
{
#if CORVANE_DSP_WIDE
    // Checked at run time, since AVX2 instructions would crash on a processor that lacks them.
    if (dsp::simd::hasAvx2())
        return largestBitsWide (samples, numSamples);
#endif
    return largestBits (samples, 0, numSamples, 0);
}

/** The block's largest magnitude; sets `finite` false when a sample is not a number or infinite. */
float peakOf (const float* samples, int numSamples, bool& finite) noexcept
{
    std::int32_t largest = largestBitsOf (samples, numSamples);
    constexpr std::int32_t infinityBits = 0x7f800000;
    if (largest >= infinityBits)
    {
        // The flag is only ever cleared here, so one flag can gather the result of several
        // channels. Capping the bits makes a NaN come back as infinity, which still compares as a
        // number.
        finite = false;
        largest = infinityBits;
    }
    float peak;
    std::memcpy (&peak, &largest, sizeof (peak));
    return peak;
}
} // namespace

Processor::Processor()
    : Base ("Corvane EQ", makeParameters(), false, noSidechain, nullptr, false)
    , postAnalyser (analyserSize)
    , preAnalyser (analyserSize)
{
    auto& state = parameterState();
    globals = { state.getRawParameterValue (ids::bypass),     state.getRawParameterValue (ids::output),
                state.getRawParameterValue (ids::saturation), state.getRawParameterValue (ids::width),
                state.getRawParameterValue (ids::autoGain),   state.getRawParameterValue (ids::analog),
                state.getRawParameterValue (ids::monitor) };
    for (int band = 0; band < bandCount; ++band)
    {
        const auto raw = [&] (const char* suffix)
        { return state.getRawParameterValue (plugin::bandParameterId (band, suffix)); };
        bands[(size_t) band] = { raw (ids::bandOn),   raw (ids::bandType), raw (ids::bandFrequency),
                                 raw (ids::bandGain), raw (ids::bandQ),    raw (ids::bandChannel) };
    }
}

Processor::~Processor() = default;

void Processor::applyParameters() noexcept
{
    applyGlobals (eq, readGlobals (globals));
    eq.setMonitorBand (solo.load (std::memory_order_relaxed));
    for (int band = 0; band < bandCount; ++band)
    {
        const auto settings = readBand (bands[(size_t) band]);
        auto& applied = appliedBands[(size_t) band];
        // Settings are compared as read from the parameters, so moving one band's gain hands over
        // that band alone. The flag covers the first pass, when the stored settings do not yet
        // describe the engine.
        if (!bandsApplied || !(settings == applied))
            applyBand (eq, band, settings);
        applied = settings;
    }
    bandsApplied = true;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Forces all bands to be handed over again, even those whose parameters have not moved since
    // the last block.
    bandsApplied = false;
    applyParameters();
    eq.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    preAnalyser.prepare (sampleRate);
    postAnalyser.prepare (sampleRate);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormals to zero until the method returns, since decaying filter states can
    // otherwise fall into that very slow range.
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Output channels without a matching input may hold leftover data, so they are silenced before
    // anything reads them.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    applyParameters();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    // Must come before the engine, which overwrites this same buffer.
    preAnalyser.pushSamples (channels, numChannels, numSamples);
    eq.processBlock (channels, numChannels, numSamples);

    float left = 0.0f, right = 0.0f;
    bool finite = true;
    if (numChannels > 0)
    {
        left = peakOf (channels[0], numSamples, finite);
        right = numChannels > 1 ? peakOf (channels[1], numSamples, finite) : left;
    }
    // A filter that took in a NaN or infinity would give nothing else from then on.
    if (!finite)
        eq.reset();
    peaks.left.exchange (left);
    peaks.right.exchange (right);

    postAnalyser.pushSamples (channels, numChannels, numSamples);
}

double Processor::getTailLengthSeconds() const
{
    return tailSeconds (bands);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::eq
