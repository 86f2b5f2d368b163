/*
 * Turns a stream of mono or stereo samples into loudness, level, stereo, scope and spectrum
 * readings. process cuts the input into pieces that end at 100 ms block boundaries; analyse adds
 * each piece to the running sums and to a ring of recent samples. When a block is full,
 * finishBlock converts the sums to readings, feeds the history and the spectrum, and marks the
 * result fresh. prepare must accept a sample rate first, since process does nothing while fs is
 * zero. The window and the transform order are built once in the constructor, as they do not
 * depend on the rate.
 */
#include "effects/meter/LoudnessAnalyser.h"

#include "dsp/biquad/BiquadCascade.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::meter
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int powerBins = LoudnessAnalyser::spectrumSize / 2 + 1;

double loudnessOf (double meanSquare) noexcept
{
    // Takes a mean square, hence 10 times the logarithm; -0.691 is the offset from ITU-R BS.1770.
    // A mean square of 0.01 gives -20.691. Zero and NaN both fail the comparison and give the
    // floor.
    return meanSquare > 1e-20 ? 10.0 * std::log10 (meanSquare) - 0.691 : Readings::floorDb;
}

double levelOf (double linear) noexcept
{
    // Takes an amplitude, hence 20 times the logarithm: 0.5 gives about -6.02 dB. Anything at or
    // below 1e-6, which is -120 dB, reads as the floor.
    return linear > 1e-6 ? 20.0 * std::log10 (linear) : Readings::floorDb;
}

// Both channels side by side, each lane rounding as the plain double arithmetic does.
using dsp::biquadcascade::first;
using dsp::biquadcascade::Pair;
using dsp::biquadcascade::pair;
using dsp::biquadcascade::PairedStage;
using dsp::biquadcascade::second;
#if CORVANE_BIQUAD_SSE2
CORVANE_DSP_INLINE Pair magnitudeOf (Pair p)
{
    // -0.0 has only the sign bit set, so this clears the sign in both lanes.
    return { _mm_andnot_pd (_mm_set1_pd (-0.0), p.v) };
}
// std::max (a, b), keeping a when equal or when either is not a number.
CORVANE_DSP_INLINE Pair largerOf (Pair a, Pair b)
{
    // The instruction returns its second operand on a tie or a NaN, which is why a is passed
    // second.
    return { _mm_max_pd (b.v, a.v) };
}
#else
inline Pair magnitudeOf (Pair p)
{
    return { std::abs (p.a), std::abs (p.b) };
}
inline Pair largerOf (Pair x, Pair y)
{
    return { std::max (x.a, y.a), std::max (x.b, y.b) };
}
#endif

/** Copies count samples with those not finite as 0 and returns how many there were; tests the
    exponent bits rather than branching, so the loop runs vectorised. */
int copyFinite (const float* in, float* out, int count) noexcept
{
    int notFinite = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, in + i, sizeof bits);
        // Infinities and NaNs have all exponent bits set: infinity is 0x7f800000, while 1.0f is
        // 0x3f800000 and passes.
        const bool finite = (bits & 0x7f800000u) != 0x7f800000u;
        out[i] = finite ? in[i] : 0.0f;
        notFinite += finite ? 0 : 1;
    }
    return notFinite;
}

/** The first bin reaching fraction p of the entries, in tenths of a LU above the histogram's
    bottom; 120 when never reached. */
double percentile (const std::array<std::uint64_t, LoudnessAnalyser::rangeBins>& bins, std::uint64_t entries,
                   double p) noexcept
{
    // Rounds up, so two entries give a target of 2 for p = 0.95 and 1 for p = 0.10. With no
    // entries the target is 0 and the first bin already meets it.
    const auto target = (std::uint64_t) std::ceil ((double) entries * p);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < bins.size(); ++k)
    {
        total += bins[k];
        if (total >= target)
            return (double) k / 10.0;
    }
    return 120.0;
}
} // namespace

LoudnessAnalyser::LoudnessAnalyser()
    : spectrumBuffer ((std::size_t) spectrumSize)
    , power ((std::size_t) powerBins)
    , reversedFrame ((std::size_t) spectrumSize)
    , reversedWindow ((std::size_t) spectrumSize)
{
    // Periodic Hann, so that 4096 of them tile without a seam.
    const auto hann = [] (std::uint64_t i)
    { return 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / spectrumSize); };
    // What a constant input of 1 sums to under the window; computeSpectrum divides by it to undo
    // the window's gain.
    windowSum = 0.0;
    for (int i = 0; i < spectrumSize; ++i)
        windowSum += hann ((std::uint64_t) i);
    fft.prepare ((std::uint64_t) spectrumSize);
    for (std::size_t j = 0; j < (std::size_t) spectrumSize; ++j)
    {
        // Index and window are stored in the order the transform takes its input, so
        // computeSpectrum can fill the buffer without a separate reordering pass. The 16-bit
        // entries limit spectrumSize to 65536.
        const auto frame = fft.reversedIndex (j);
        reversedFrame[j] = (std::uint16_t) frame;
        reversedWindow[j] = hann (frame);
    }
    reset();
}

void LoudnessAnalyser::prepare (double sampleRate)
{
    if (!std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 384000.0)
    {
        // A zero rate switches process off until a later prepare succeeds. The index of -1 matches
        // no ballistics setting, so the next setBallistics is not skipped as unchanged.
        fs = 0.0;
        ballisticsIndex = -1;
        reset();
        return;
    }
    fs = sampleRate;
    blockLength = std::max (1, (int) std::lround (fs / 10.0));
    // Rounds down, so a block can offer more points than the scope holds; analyse stops at
    // scopePoints.
    scopeDecimation = std::max (1, blockLength / Readings::scopePoints);

    const auto kWeighting = dsp::Biquad::kWeighting (fs);
    for (auto& channel : channels)
    {
        channel.shelf = { kWeighting[0] };
        channel.highPass = { kWeighting[1] };
    }

    // Bands are spaced evenly in pitch from 20 Hz to 20 kHz or half the rate, whichever is lower.
    // At 8000 Hz the top is 4000 and the ratio 200.
    const double top = std::min (fs / 2.0, 20000.0), ratio = top / 20.0;
    for (int b = 0; b < Readings::bands; ++b)
    {
        const double low = 20.0 * std::pow (ratio, b / (double) Readings::bands);
        const double high = 20.0 * std::pow (ratio, (b + 1) / (double) Readings::bands);
        // The clamp keeps bin 0, the constant part, out of the bands. One band's upper edge is the
        // next one's lower edge, so neighbours share that bin, and narrow low bands may hold a
        // single bin.
        bandFirst[(std::size_t) b] =
            std::clamp ((int) std::lround (low * spectrumSize / fs), 1, powerBins - 1);
        bandLast[(std::size_t) b] =
            std::clamp ((int) std::lround (high * spectrumSize / fs), 1, powerBins - 1);
    }

    fallFactor = dsp::dynamics::gainPerSample (-24.0, fs);
    // Preparing returns the ballistics to index 1, so any other choice has to be made again
    // afterwards.
    ballisticsIndex = 1;
    reset();
}

void LoudnessAnalyser::reset()
{
    // Clears all that was measured but keeps the settings: the rate, the ballistics and the
    // history decimation. The floors are filled in because zero would read as full scale.
    current = Readings {};
    current.sampleRate = fs;
    current.spectrum.fill ((float) Readings::floorDb);
    current.history.fill ((float) Readings::floorDb);
    detector.reset();
    for (auto& channel : channels)
    {
        channel.shelf.reset();
        channel.highPass.reset();
        channel.ring.fill (0.0f);
        channel.sumOfSquares = channel.peak = channel.truePeak = 0.0;
    }
    sumLeftRight = weightedSum = integratedSum = 0.0;
    blockMeans.fill (0.0);
    rangeHistogram.fill (0);
    rangeEntries = 0;
    scopeCount = 0;
    samplesInBlock = 0;
    analysedFrames = completedBlocks = 0;
    historyAccumulator = historySum = 0.0;
    historyWaiting = 0;
    fresh = true;
}

void LoudnessAnalyser::setBallistics (int index) noexcept
{
    // Anything other than 0 or 2 counts as 1.
    if (index != 0 && index != 2)
        index = 1;
    if (index == ballisticsIndex)
        return;
    ballisticsIndex = index;
    const double fallSeconds = index == 0 ? 0.3 : index == 2 ? 3.0 : 1.0;
    // The peak falls 24 dB in fallSeconds: index 2 at 48000 Hz spreads that over 144000 samples.
    // Without a rate the factor is 0, which avoids dividing by zero.
    fallFactor = fs > 0.0 ? std::pow (10.0, -24.0 / (20.0 * fallSeconds * fs)) : 0.0;
}

void LoudnessAnalyser::setHistoryLength (double factor) noexcept
{
    factor = std::isfinite (factor) ? std::clamp (factor, 1.0, 20.0) : 1.0;
    // An unchanged factor keeps the history. A new one discards it, because old and new points
    // would stand for different lengths of time.
    if (factor == historyDecimation)
        return;
    historyDecimation = factor;
    current.history.fill ((float) Readings::floorDb);
    current.historyCount = 0;
    historyAccumulator = historySum = 0.0;
    historyWaiting = 0;
    fresh = true;
}

void LoudnessAnalyser::process (const float* left, const float* right, int channelsGiven, int count) noexcept
{
    if (fs <= 0.0 || left == nullptr || channelsGiven < 1 || count < 1)
        return;
    const bool stereo = right != nullptr && channelsGiven > 1;
    channelCount = stereo ? 2 : 1;
    current.channels = channelCount;
    // Pieces end where a block does, so each block's readings hold only its own true peaks.
    for (int done = 0; done < count;)
    {
        // samplesInBlock is below blockLength here, so each piece has at least one frame and the
        // loop ends. With 4700 of 4800 frames collected and 512 given, the first piece is at most
        // 100 frames.
        const int frames = std::min ({ chunk, count - done, blockLength - samplesInBlock });
        analyse (left + done, stereo ? right + done : nullptr, stereo, frames);
        done += frames;
    }
}

void LoudnessAnalyser::analyse (const float* left, const float* right, bool stereo, int count) noexcept
{
    float* l = sanitised[0];
    float* r = sanitised[1];
    // From here on only the sanitised copies are read, so one NaN can't stay in the filters or the
    // sums. Mono input gets a silent right channel, which lets the paired arithmetic run
    // unchanged.
    current.nonFiniteCount += copyFinite (left, l, count);
    if (stereo)
        current.nonFiniteCount += copyFinite (right, r, count);
    else
        std::fill (r, r + count, 0.0f);
    auto& a = channels[0];
    auto& b = channels[1];
    // The true peak holds until a reset, so only estimates that may pass it are worth computing.
    detector.raiseChannelPeaks (l, r, count, a.truePeak, b.truePeak);

    // Sums live in locals, so no store through this holds up the next frame; a piece never runs
    // past the end of its block, so finishBlock comes after the loop.
    PairedStage shelf (a.shelf, b.shelf), highPass (a.highPass, b.highPass);
    Pair squares = pair (a.sumOfSquares, b.sumOfSquares), peak = pair (a.peak, b.peak);
    double weighted = weightedSum, crossed = sumLeftRight;
    const Pair fall = pair (fallFactor, fallFactor);
    const auto start = (std::size_t) (analysedFrames % spectrumSize);
    // Splits the copy where the ring wraps: starting 100 frames before its end, a piece of 256
    // puts 100 there and 156 at the front. Without a wrap the second pair of copies has zero
    // length.
    const int firstInRing = std::min (count, spectrumSize - (int) start);
    std::memcpy (a.ring.data() + start, l, sizeof (float) * (std::size_t) firstInRing);
    std::memcpy (b.ring.data() + start, r, sizeof (float) * (std::size_t) firstInRing);
    std::memcpy (a.ring.data(), l + firstInRing, sizeof (float) * (std::size_t) (count - firstInRing));
    std::memcpy (b.ring.data(), r + firstInRing, sizeof (float) * (std::size_t) (count - firstInRing));
    for (int i = 0; i < count; ++i)
    {
        const double x = l[i], y = r[i];
        const Pair both = pair (x, y);
        squares = squares + both * both;
        // A louder sample raises the peak at once; otherwise it decays by the fall factor on every
        // sample.
        peak = largerOf (peak * fall, magnitudeOf (both));
        const Pair w = highPass.process (shelf.process (both));
        const Pair energy = w * w;
        // Two separate additions keep the rounding of plain left-then-right summing; adding the
        // lanes together first could round differently.
        weighted += first (energy);
        weighted += second (energy);
        crossed += x * y;
    }
    // The loop worked on local copies, so filter state and sums must be written back before
    // finishBlock reads them and before the next piece starts.
    shelf.store (a.shelf, b.shelf);
    highPass.store (a.highPass, b.highPass);
    a.sumOfSquares = first (squares);
    b.sumOfSquares = second (squares);
    a.peak = first (peak);
    b.peak = second (peak);
    weightedSum = weighted;
    sumLeftRight = crossed;

    // Scope points fall on the block's frames 0, d, 2d and so on.
    const int firstPoint = (samplesInBlock + scopeDecimation - 1) / scopeDecimation * scopeDecimation;
    // firstPoint is the block position rounded up to a multiple of the decimation: 25 frames in,
    // with a decimation of 10, gives 30, which is index 5 of this piece.
    for (int at = firstPoint; at < samplesInBlock + count && scopeCount < Readings::scopePoints;
         at += scopeDecimation)
        scope[(std::size_t) scopeCount++] = { l[at - samplesInBlock], r[at - samplesInBlock] };

    // Advanced last, because the ring position and the scope points above use the old counts.
    // Equality is enough, since no piece passes the end of its block.
    analysedFrames += (std::uint64_t) count;
    samplesInBlock += count;
    if (samplesInBlock == blockLength)
        finishBlock();
}

void LoudnessAnalyser::finishBlock() noexcept
{
    const auto m = completedBlocks;
    // blockMeans is a ring of the latest shortTermBlocks means, so the slot of the oldest block is
    // overwritten.
    blockMeans[(std::size_t) (m % shortTermBlocks)] = weightedSum / blockLength;
    completedBlocks = m + 1;
    integratedSum += weightedSum;

    current.elapsed = (double) analysedFrames / fs;
    // Averages everything since the last reset, with silent blocks counting like the rest.
    current.integrated = loudnessOf (integratedSum / (double) analysedFrames);
    // Four blocks make the 400 ms momentary window. Before that, missing blocks count as zero and
    // the value reads low: after one steady block it is about 6 dB under, hence the flag.
    current.momentaryValid = completedBlocks >= 4;
    current.shortTermValid = completedBlocks >= (std::uint64_t) shortTermBlocks;
    double recent = 0.0, all = 0.0;
    // Adding shortTermBlocks first keeps the unsigned index from wrapping below zero, as m = 1
    // with k = 3 would.
    for (std::uint64_t k = 0; k < 4; ++k)
        recent += blockMeans[(std::size_t) ((m + shortTermBlocks - k) % shortTermBlocks)];
    for (const double mean : blockMeans)
        all += mean;
    current.momentary = loudnessOf (recent / 4.0);
    current.shortTerm = loudnessOf (all / shortTermBlocks);

    // One short-term value a second enters the range, gated only at -100 LUFS.
    if (current.shortTermValid && completedBlocks % 10 == 0 && current.shortTerm > -100.0)
    {
        // Each bin is 0.1 LU wide, counted from -100: a short-term value of -23 lands in bin 770.
        const auto bin =
            std::clamp ((int) std::lround ((current.shortTerm + 100.0) * 10.0), 0, rangeBins - 1);
        ++rangeHistogram[(std::size_t) bin];
        ++rangeEntries;
        // Entries in bins 770 and 800 give 80.0 - 77.0 = 3 LU; the offset of 100 cancels out.
        current.loudnessRange =
            percentile (rangeHistogram, rangeEntries, 0.95) - percentile (rangeHistogram, rangeEntries, 0.10);
        current.loudnessRangeValid = rangeEntries >= 2;
    }

    auto& a = channels[0];
    auto& b = channels[1];
    current.rmsLeft = levelOf (std::sqrt (a.sumOfSquares / blockLength));
    current.rmsRight = levelOf (std::sqrt (b.sumOfSquares / blockLength));
    current.peakLeft = levelOf (a.peak);
    current.peakRight = levelOf (b.peak);
    current.truePeakLeft = levelOf (a.truePeak);
    current.truePeakRight = levelOf (b.truePeak);

    // Both channels need some energy, or the divisions below could be by zero. When this is false,
    // correlation and width keep their previous values.
    current.stereoValid = channelCount == 2 && a.sumOfSquares > 1e-15 && b.sumOfSquares > 1e-15;
    if (current.stereoValid)
    {
        current.correlation =
            std::clamp (sumLeftRight / std::sqrt (a.sumOfSquares * b.sumOfSquares), -1.0, 1.0);
        // Identical channels give 0 %, uncorrelated ones 100 %, and equal channels of opposite
        // sign 200 %.
        current.width =
            std::clamp ((1.0 - 2.0 * sumLeftRight / (a.sumOfSquares + b.sumOfSquares)) * 100.0, 0.0, 200.0);
    }

    if (current.momentaryValid)
        addHistory (current.momentary);
    // Waits until the ring has been filled once since the reset, so no cleared samples enter the
    // transform.
    if (analysedFrames >= (std::uint64_t) spectrumSize)
        computeSpectrum();

    fresh = true;
    current.scope = scope;
    current.scopeCount = scopeCount;
    // Cleared only after the readings above have used them. The peaks are left alone: one keeps
    // decaying across blocks and the true peak holds.
    a.sumOfSquares = b.sumOfSquares = 0.0;
    sumLeftRight = weightedSum = 0.0;
    samplesInBlock = 0;
    scopeCount = 0;
}

void LoudnessAnalyser::addHistory (double momentary) noexcept
{
    // With a decimation of 2.5, points appear after 3, 5, 8 and 10 values: at 3 the accumulator
    // keeps 0.5, and two more values bring it back to 2.5.
    historyAccumulator += 1.0;
    historySum += momentary;
    ++historyWaiting;
    // The accumulator carries the remainder of a fractional decimation into the next point.
    if (historyAccumulator + 1e-9 < historyDecimation)
        return;
    historyAccumulator -= historyDecimation;
    auto& history = current.history;
    // The newest point sits at the back and the oldest drops off the front, so the last
    // historyCount entries are the filled ones.
    std::memmove (history.data(), history.data() + 1, sizeof (float) * (history.size() - 1));
    // Averages the decibel values themselves, not their energies.
    history.back() = (float) (historySum / historyWaiting);
    current.historyCount = std::min (current.historyCount + 1, Readings::historyPoints);
    historySum = 0.0;
    historyWaiting = 0;
}

void LoudnessAnalyser::computeSpectrum() noexcept
{
    // Both channels in one transform, left real and right imaginary: with Z the transform,
    // |L[k]|^2 + |R[k]|^2 = (|Z[k]|^2 + |Z[N - k]|^2) / 2.
    const auto oldest = (std::size_t) (analysedFrames % spectrumSize);
    const auto& left = channels[0].ring;
    const auto& right = channels[1].ring;
    const bool stereo = channelCount == 2;
    for (std::size_t j = 0; j < (std::size_t) spectrumSize; ++j)
    {
        // In a full ring the next write position holds the oldest sample, so the window begins
        // there and runs forward in time.
        const auto at = (oldest + reversedFrame[j]) % spectrumSize;
        const double w = reversedWindow[j];
        spectrumBuffer[j] = { left[at] * w, stereo ? right[at] * w : 0.0 };
    }
    fft.forwardFromReversed (spectrumBuffer.data(), spectrumBuffer.size());
    const double share = stereo ? 0.25 : 0.5; // the halving above, and the mean of the channels
    for (std::size_t k = 0; k < power.size(); ++k)
    {
        // The modulo maps bin 0 to itself instead of to an index past the end.
        const auto mirrored = (spectrumSize - k) % spectrumSize;
        power[k] = (std::norm (spectrumBuffer[k]) + std::norm (spectrumBuffer[mirrored])) * share;
    }
    for (std::size_t b = 0; b < (std::size_t) Readings::bands; ++b)
    {
        double largest = 0.0;
        for (int k = bandFirst[b]; k <= bandLast[b]; ++k)
            largest = std::max (largest, power[(std::size_t) k]);
        // A band shows its strongest bin, not a sum. A sine of amplitude A centred on a bin has
        // magnitude A * windowSum / 2, so this scaling gives back A, and full scale reads 0 dB.
        current.spectrum[b] = (float) levelOf (2.0 * std::sqrt (largest) / windowSum);
    }
    current.spectrumReady = true;
}
} // namespace corvane::meter
