/*
 * Colours stereo audio in place: four tone filters, a biased tanh with a DC blocker, a high-pass
 * and a low-pass, then an output gain. prepare turns a table row and the drive into filter
 * coefficients and stage constants, so it has to come before process. process takes a vector path
 * where the processor has AVX2 and FMA, and otherwise runs processSample for each channel in turn.
 * Both paths load and store the same per-channel states, so the sound carries on from block to
 * block.
 */
#include "instruments/guitar/AmpModel.h"

#include "instruments/guitar/BiquadPairs.h"

#include "dsp/simd/TanhBlock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::guitar
{
namespace
{
struct Band
{
    // q matters for the peaks only; prepare derives a shelf's Q from its gain, which is why the
    // shelf entries hold 0.
    double hz, db, q;
};

struct ModelRow
{
    Band lowShelf, peak1, peak2, highShelf;
    double highPassHz, lowPassHz, drive, bias, levelDb;
};

// Frequencies in Hz, gains in dB; a zero gain or frequency leaves the filter out.
constexpr std::array<ModelRow, AmpModel::modelCount> rows { {
    { { 0, 0, 0 }, { 3000, 1, 0.7 }, { 0, 0, 0 }, { 0, 0, 0 }, 70, 12000, 1.0, 0.0, 0 },
    { { 0, 0, 0 }, { 2500, 3, 0.8 }, { 0, 0, 0 }, { 6000, 2, 0 }, 110, 9000, 1.6, 0.05, -3 },
    { { 120, 2, 0 }, { 700, 3, 0.8 }, { 3000, 3, 0.9 }, { 0, 0, 0 }, 90, 7000, 7.0, 0.1, -9 },
    { { 120, 3, 0 }, { 500, 1.5, 0.8 }, { 0, 0, 0 }, { 3500, -5, 0 }, 60, 5500, 1.2, 0.05, -2 },
    { { 110, 1.5, 0 }, { 1200, 2, 0.7 }, { 0, 0, 0 }, { 5000, -2.5, 0 }, 80, 7500, 1.4, 0.08, -3 },
} };

#if CORVANE_DSP_WIDE
// The constants the vector kernels need, with biasTanh filled from AmpModel's blockBiasTanh rather
// than its biasTanh.
struct Stage
{
    double preGain, bias, biasTanh, normaliser, outputGain, dcR;
    bool saturating;
};

CORVANE_DSP_BEGIN_AVX2_FMA
/** The stage with Before filters ahead of the tangent and After behind it, fixed so that the
    compiler keeps every state in a register. used holds Before + After filters; dc the blocker's
    input then output, left then right. Fused steps, every flush once at the end. */
template <int Before, int After>
void stageWide (FusedPair* used, double* dc, const Stage& stage, float* left, float* right, int n)
{
    // The filters run on local copies, so their states reach the caller only through the copies
    // back after the loop.
    std::array<FusedPair, Before> ahead;
    std::array<FusedPair, After> behind;
    std::copy (used, used + Before, ahead.begin());
    std::copy (used + Before, used + Before + After, behind.begin());
    auto dcIn = _mm_loadu_pd (dc), dcOut = _mm_loadu_pd (dc + 2);
    const auto preGain = _mm_set1_pd (stage.preGain), bias = _mm_set1_pd (stage.bias);
    const auto biasTanh = _mm_set1_pd (stage.biasTanh), normaliser = _mm_set1_pd (stage.normaliser);
    const auto dcR = _mm_set1_pd (stage.dcR), gain = _mm_set1_pd (stage.outputGain);
    // The tangent depends on nothing it feeds, so a stretch is filtered up to it first and its
    // tangents taken a block at a time.
    constexpr int stretch = 64;
    // Left and right alternate here: frame i sits at 2i and 2i + 1, which lets one aligned load
    // fetch both channels.
    alignas (32) double shaped[2 * stretch];
    for (int from = 0; from < n; from += stretch)
    {
        const auto length = std::min (stretch, n - from);
        float* l = left + from;
        float* r = right + from;
        for (int i = 0; i < length; ++i)
        {
            auto x = _mm_set_pd (r[i], l[i]);
            for (auto& pair : ahead)
                x = pair.step (x);
            // Without saturation the filtered sample is stored as it is, and the tangent and the
            // DC blocker are both skipped.
            _mm_store_pd (shaped + 2 * i, stage.saturating ? _mm_add_pd (_mm_mul_pd (x, preGain), bias) : x);
        }
        if (stage.saturating)
        {
            // Whole vectors only, so every value takes the same path as the bias's tangent did.
            std::fill (shaped + 2 * length, shaped + (2 * length + 3) / 4 * 4, 0.0);
            // The count is rounded up to a multiple of 4: a last stretch of 5 frames has 10 values
            // and is run as 12, the two extra being the zeros filled in above. A full stretch is
            // exactly 128, so the rounding never passes the array's end.
            dsp::simd::tanhBlock (shaped, (2 * length + 3) / 4 * 4);
        }
        for (int i = 0; i < length; ++i)
        {
            auto x = _mm_load_pd (shaped + 2 * i);
            if (stage.saturating)
            {
                const auto y = _mm_mul_pd (_mm_sub_pd (x, biasTanh), normaliser);
                // The DC blocker, out = in - previous in + dcR × previous out, must read dcIn
                // before the next line replaces it.
                dcOut = _mm_fmadd_pd (dcR, dcOut, _mm_sub_pd (y, dcIn));
                dcIn = y;
                x = dcOut;
            }
            for (auto& pair : behind)
                x = pair.step (x);
            const auto y = _mm_cvtpd_ps (_mm_mul_pd (x, gain));
            l[i] = _mm_cvtss_f32 (y);
            // The shuffle brings the right channel from the second lane to the first, the only one
            // the scalar conversion reads.
            r[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
        }
    }
    std::copy (ahead.begin(), ahead.end(), used);
    std::copy (behind.begin(), behind.end(), used + Before);
    _mm_storeu_pd (dc, dcIn);
    _mm_storeu_pd (dc + 2, dsp::BiquadPair::flushed (dcOut));
}
CORVANE_DSP_END_AVX2_FMA

using StageKernel = void (*) (FusedPair*, double*, const Stage&, float*, float*, int);

template <int Before, int... Afters>
constexpr std::array<StageKernel, sizeof...(Afters)> kernelRow (std::integer_sequence<int, Afters...>)
{
    return { &stageWide<Before, Afters>... };
}

template <int... Befores>
constexpr auto kernelTable (std::integer_sequence<int, Befores...>)
{
    // The row is the number of filters ahead of the tangent and the column the number behind it, 0
    // to 2, so each combination has its own kernel.
    return std::array { kernelRow<Befores> (std::make_integer_sequence<int, 3> {})... };
}

// Up to four filters ahead of the tangent and two behind it.
const auto stageKernels = kernelTable (std::make_integer_sequence<int, 5> {});

/** Both channels side by side in fused steps, the tangents a block at a time (within 4e-15
    relative): within 1e-6 of the signal's level of the baseline. */
void processWide (dsp::BiquadState* leftFilters, dsp::BiquadState* rightFilters, double* dcLeft,
                  double* dcRight, const Stage& stage, float* left, float* right, int n)
{
    // A model's unused filters pass their input through exactly (their states stay 0), so only
    // the others run: those before the tangent first, then those after it.
    constexpr int total = 6, tangentAfter = 4;
    std::array<FusedPair, total> pairs;
    std::array<int, total> used {};
    int count = 0, before = 0;
    for (int f = 0; f < total; ++f)
    {
        // The states are tested too, because prepare changes coefficients and keeps states: a
        // filter just set to pass through may still hold a remainder, and has to run until that
        // has gone.
        const auto passes = [] (const dsp::BiquadState& b)
        { return b.coefficients == dsp::passThroughCoefficients && b.s1 == 0.0 && b.s2 == 0.0; };
        // A pair handles both channels at once, so a filter is left out only if it is idle on
        // both.
        if (passes (leftFilters[f]) && passes (rightFilters[f]))
            continue;
        used[(size_t) count] = f;
        pairs[(size_t) count++] = FusedPair::load (leftFilters[f], rightFilters[f]);
        // f rises, so the filters before the tangent come first in pairs and before ends as their
        // number. With the first row and clear states, peak1, highPass and lowPass run: used is 1,
        // 4, 5, before is 1, count is 3, and the kernel is stageKernels[1][2].
        if (f < tangentAfter)
            before = count;
    }
    // The caller keeps input and output together per channel; the kernel wants both inputs, then
    // both outputs, so that each pair fills one vector.
    double dc[4] { dcLeft[0], dcRight[0], dcLeft[1], dcRight[1] };
    stageKernels[(size_t) before][(size_t) (count - before)](pairs.data(), dc, stage, left, right, n);
    for (int f = 0; f < count; ++f)
        pairs[(size_t) f].store (leftFilters[used[(size_t) f]], rightFilters[used[(size_t) f]]);
    dcLeft[0] = dc[0];
    dcRight[0] = dc[1];
    dcLeft[1] = dc[2];
    dcRight[1] = dc[3];
}
#endif
} // namespace

void AmpModel::prepare (double sampleRate, int model, double drive)
{
    using dsp::Biquad;
    using dsp::BiquadShape;
    // An out-of-range model takes the nearest row: 7 uses row 4.
    const auto& row = rows[(size_t) std::clamp (model, 0, modelCount - 1)];
    std::array<dsp::BiquadCoefficients, filterCount> designs;
    // Slots the row leaves out stay pass-through, which also removes whatever filter the previous
    // model had there.
    designs.fill (dsp::passThroughCoefficients);
    const auto shelf = [&] (BiquadShape shape, const Band& band)
    {
        return Biquad::section (shape, band.hz, band.db, Biquad::shelfQ (band.db, 1.0), sampleRate,
                                dsp::nyquistClamp);
    };
    if (row.lowShelf.db != 0.0)
        designs[lowShelf] = shelf (BiquadShape::lowShelf, row.lowShelf);
    for (const auto& [slot, band] : { std::pair { peak1, row.peak1 }, std::pair { peak2, row.peak2 } })
        if (band.hz > 0.0 && band.db != 0.0)
            designs[(size_t) slot] =
                Biquad::section (BiquadShape::peak, band.hz, band.db, band.q, sampleRate, dsp::nyquistClamp);
    if (row.highShelf.db != 0.0)
        designs[highShelf] = shelf (BiquadShape::highShelf, row.highShelf);
    if (row.highPassHz > 0.0)
        designs[highPass] = Biquad::section (BiquadShape::highPass, row.highPassHz, 0.0, 0.7071, sampleRate,
                                             dsp::nyquistClamp);
    // The cap keeps the corner below the Nyquist frequency at low sample rates: 12000 Hz at 22050
    // becomes 9922.5 Hz.
    if (row.lowPassHz > 0.0)
        designs[lowPass] = Biquad::section (BiquadShape::lowPass, std::min (row.lowPassHz, 0.45 * sampleRate),
                                            0.0, 0.7071, sampleRate, dsp::nyquistClamp);
    for (auto& channel : channels)
    {
        for (size_t f = 0; f < designs.size(); ++f)
            channel.filters[f].coefficients = designs[f];
        channel.dcIn = channel.dcOut = 0.0;
    }

    // The user's drive scales the row's own: 50 on a row with drive 7 gives 2.5 × 7 = 17.5. A
    // row's drive below 1 counts as 1.
    preGain = (drive * 3.0 / 100.0 + 1.0) * std::max (row.drive, 1.0);
    bias = row.bias;
    biasTanh = std::tanh (bias);
    // All four lanes carry the bias, so the block tangent works on a whole vector here as it does
    // in stageWide.
    double biases[4] { bias, bias, bias, bias };
    dsp::simd::tanhBlock (biases, 4);
    blockBiasTanh = biases[0];
    // Apart from the bias, an input of 0.7 comes out at 0.7 whatever the pre-gain: at 1 the factor
    // is about 1.16, at 17.5 it is 0.7. The floor of 0.05 can act only for a negative drive.
    normaliser = 0.7 / std::max (std::tanh (preGain * 0.7), 0.05);
    // The first row at drive 0 has a pre-gain of 1 and no bias, so it stays linear; any other row
    // saturates through its bias.
    saturating = preGain > 1.001 || std::abs (bias) > 1e-9;
    // Full drive takes off 4 dB: drive 50 on a row at -9 dB gives -11 dB, a factor of about 0.28.
    outputGain = std::pow (10.0, (row.levelDb - (drive > 0.0 ? drive * 4.0 / 100.0 : 0.0)) / 20.0);
    // Puts the DC blocker's corner near 7 Hz at any usual sample rate; at 48000 Hz the factor is
    // about 0.99908.
    dcR = 1.0 - 2.0 * 3.14159265358979323846 * 7.0 / sampleRate;
}

float AmpModel::processSample (Channel& channel, float input) const
{
    auto& f = channel.filters;
    double x = f[lowShelf].processFlushingTiny (input);
    x = f[peak1].processFlushingTiny (x);
    x = f[peak2].processFlushingTiny (x);
    x = f[highShelf].processFlushingTiny (x);
    if (saturating)
    {
        // Subtracting the bias's tangent makes a zero input give zero; it has to come from the
        // same tanh as the sample's, hence biasTanh here and blockBiasTanh in the vector path.
        const auto y = (std::tanh (x * preGain + bias) - biasTanh) * normaliser;
        const auto out = y - channel.dcIn + dcR * channel.dcOut;
        channel.dcIn = y;
        // Only the stored state is flushed, which keeps the feedback from decaying into slow
        // denormal numbers.
        channel.dcOut = std::abs (out) < 1e-30 ? 0.0 : out;
        x = out;
    }
    x = f[highPass].processFlushingTiny (x);
    x = f[lowPass].processFlushingTiny (x);
    return (float) (x * outputGain);
}

void AmpModel::process (float* left, float* right, int n)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        // processWide has the filter count 6 and the tangent's place after slot 4 written in as
        // numbers, so a change to the Filter enum must stop the build here.
        static_assert (filterCount == 6 && highPass == 4);
        const Stage stage { preGain, bias, blockBiasTanh, normaliser, outputGain, dcR, saturating };
        double dcLeft[2] { channels[0].dcIn, channels[0].dcOut },
            dcRight[2] { channels[1].dcIn, channels[1].dcOut };
        processWide (channels[0].filters.data(), channels[1].filters.data(), dcLeft, dcRight, stage, left,
                     right, n);
        channels[0].dcIn = dcLeft[0];
        channels[0].dcOut = dcLeft[1];
        channels[1].dcIn = dcRight[0];
        channels[1].dcOut = dcRight[1];
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
    {
        left[i] = processSample (channels[0], left[i]);
        right[i] = processSample (channels[1], right[i]);
    }
}

void AmpModel::reset()
{
    for (auto& channel : channels)
    {
        for (auto& filter : channel.filters)
            filter.reset();
        channel.dcIn = channel.dcOut = 0.0;
    }
}
} // namespace corvane::guitar
