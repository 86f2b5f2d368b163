#include "effects/dynamics/limiter/LimiterEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane::limiter
{
namespace
{
/** The largest float that is not above the level, as a double, so that no sample clamped to it
    rounds above it. */
double floatAtOrBelow (double level) noexcept
{
    float f = (float) level;
    if ((double) f > level)
        f = std::nextafter (f, 0.0f);
    return (double) f;
}

double finiteOrZero (float sample) noexcept
{
    return std::isfinite (sample) ? (double) sample : 0.0;
}
} // namespace

EightPointPeaks::EightPointPeaks()
{
    // sinc (x) under a Kaiser window (beta 4) over the 64 samples, each point scaled to unity gain at
    // DC.
    constexpr double pi = 3.14159265358979323846, beta = 4.0;
    const double centre = taps / 2;
    for (int m = 1; m < points; ++m)
    {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            const double x = centre - (double) m / points - j; // the point less the sample j back
            const double u = x / centre;
            const double window = u * u < 1.0 ? std::cyl_bessel_i (0.0, beta * std::sqrt (1.0 - u * u)) /
                                                    std::cyl_bessel_i (0.0, beta)
                                              : 0.0;
            coefficients[j][m - 1] = std::sin (pi * x) / (pi * x) * window;
            sum += coefficients[j][m - 1];
        }
        for (auto& tap : coefficients)
            tap[m - 1] /= sum;
    }
}

void EightPointPeaks::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line, line + reach, 0.0);
}

namespace
{
constexpr int pointLanes = 4; // frames side by side, so that the sums go wide in tap order

/** The largest magnitude among the seven points of each of four frames, the newest sample of the
    first at newest; every tap feeds all seven points, so the sums do not wait on one another. */
CORVANE_DSP_INLINE void pointPeaks (const double* newest,
                                    const double (*coefficients)[EightPointPeaks::points - 1],
                                    double (&peaks)[pointLanes])
{
    constexpr int pointCount = EightPointPeaks::points - 1;
    double acc[pointCount][pointLanes] = {};
    for (int j = 0; j < EightPointPeaks::taps; ++j)
    {
        double x[pointLanes];
        for (int l = 0; l < pointLanes; ++l)
            x[l] = newest[l - j];
        for (int m = 0; m < pointCount; ++m)
        {
            const double h = coefficients[j][m];
            for (int l = 0; l < pointLanes; ++l)
                acc[m][l] += x[l] * h;
        }
    }
    for (int l = 0; l < pointLanes; ++l)
    {
        peaks[l] = 0.0;
        for (int m = 0; m < pointCount; ++m)
            peaks[l] = std::max (peaks[l], std::abs (acc[m][l]));
    }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2_FMA void pointPeaksWide (const double* newest,
                                                 const double (*coefficients)[EightPointPeaks::points - 1],
                                                 double (&peaks)[pointLanes])
{
    static_assert (pointLanes == 4 && EightPointPeaks::points == 8);
    // Seven named sums stay in registers; an array of them went through memory on every tap.
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0;
    for (int j = 0; j < EightPointPeaks::taps; ++j)
    {
        const __m256d x = _mm256_loadu_pd (newest - j);
        const double* h = coefficients[j];
        s0 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h), s0);
        s1 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 1), s1);
        s2 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 2), s2);
        s3 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 3), s3);
        s4 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 4), s4);
        s5 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 5), s5);
        s6 = _mm256_fmadd_pd (x, _mm256_broadcast_sd (h + 6), s6);
    }
    const __m256d sign = _mm256_set1_pd (-0.0);
    __m256d most = _mm256_andnot_pd (sign, s0);
    for (const __m256d s : { s1, s2, s3, s4, s5, s6 })
        most = _mm256_max_pd (most, _mm256_andnot_pd (sign, s));
    _mm256_storeu_pd (peaks, most);
}
#endif
} // namespace

void EightPointPeaks::raise (const double* a, const double* b, int frames, double* estimates) noexcept
{
#if CORVANE_DSP_WIDE
    const bool wide = dsp::simd::hasAvx2Fma();
#endif
    const double* in[] = { a, b };
    // One channel fed as both, onto lines that hold the same: the second adds nothing.
    const bool repeat = b == a && std::equal (lines[0], lines[0] + reach, lines[1]);
    for (int c = 0; c < 2; ++c)
    {
        double* line = lines[c];
        std::copy (in[c], in[c] + frames, line + reach);
        std::fill (line + reach + frames, line + reach + frames + pointLanes, 0.0);
        for (int first = 0; first < frames && !(repeat && c == 1); first += pointLanes)
        {
            double peaks[pointLanes];
#if CORVANE_DSP_WIDE
            if (wide)
                pointPeaksWide (line + reach + first, coefficients, peaks);
            else
#endif
                pointPeaks (line + reach + first, coefficients, peaks);
            for (int l = 0; l < pointLanes && first + l < frames; ++l)
                estimates[first + l] = std::max (estimates[first + l], peaks[l]);
        }
        // The newest samples go in front of the next call's frames.
        std::copy (line + frames, line + frames + reach, line);
    }
}

Engine::Engine()
{
    setParameters (current);
    ceilingLin = 1.0;
    driveGain = driveTarget = 1.0;
    trimGain = trimTarget = 1.0;
}

void Engine::setParameters (const Settings& s) noexcept
{
    current = s;
    current.drive = dsp::dynamics::sanitised (s.drive, 0.0, { -24.0, 24.0 });
    targetPeak = -1.0; // the ceiling, threshold or knee may have changed
    current.ceiling = dsp::dynamics::sanitised (s.ceiling, -1.0, { -24.0, 0.0 });
    current.release = dsp::dynamics::sanitised (s.release, 100.0, { 5.0, 2000.0 });
    current.threshold = dsp::dynamics::sanitised (s.threshold, -6.0, { -48.0, 0.0 });
    current.outputTrim = dsp::dynamics::sanitised (s.outputTrim, 0.0, { -24.0, 24.0 });
    // A trim the host shows as 0.00 dB must leave the samples exactly as they are.
    if (std::abs (current.outputTrim) < 0.0005)
        current.outputTrim = 0.0;

    ceilingLin = floatAtOrBelow (dsp::dynamics::dbToGain (current.ceiling, dsp::dynamics::DbForm::pow));
    driveTarget = dsp::dynamics::dbToGain (current.drive, dsp::dynamics::DbForm::pow);
    releaseCoef = std::exp (-1.0 / (current.release * fs * 0.001));
    fastReleaseCoef = std::exp (-1.0 / (current.release * 0.3 * fs * 0.001));
    thresholdLin = dsp::dynamics::dbToGain (current.threshold, dsp::dynamics::DbForm::pow);
    trimTarget = dsp::dynamics::dbToGain (current.outputTrim, dsp::dynamics::DbForm::pow);
}

void Engine::prepare (double sampleRate)
{
    fs = dsp::dynamics::sanitiseSampleRate (sampleRate);
    lookahead = (int) std::lround (fs * 0.005);
    const auto entries = (size_t) lookahead + 1;
    delayLine.assign (entries, Frame {});
    gainHistory.assign (entries, 1.0);
    lookaheadPeaks.prepare (lookahead);
    // Below about 25 kHz the lookahead is too short to hold the whole reach: the ramp keeps half of it.
    reach = std::min (truePeakReach, lookahead / 2);
    guardPeaks.prepare (reach);
    smoothCoef = std::exp (-1.0 / (fs * 0.02));
    meterDecay = dsp::dynamics::gainPerSample (-24.0, fs);
    setParameters (current);

    gain = 1.0;
    gainSum = (double) entries;
    rampEntries = (int) entries - reach;
    rampSum = (double) rampEntries;
    driveGain = driveTarget;
    trimGain = trimTarget;
    writeIndex = 0;
    lookaheadPeaks.clear();
    guardPeaks.clear();
    sampleCounter = 0;
    detectorIn.reset();
    finePeaks.reset();
    primed = false;
    inputPeakHold = outputPeakHold = 0.0;
    reductionHoldGain = 1.0;
}

void Engine::PeakWindow::prepare (int span)
{
    reach = span;
    queue.assign ((size_t) span + 2, QueuedPeak {});
    clear();
}

double Engine::PeakWindow::push (double peak, std::int64_t stamp) noexcept
{
    const int size = (int) queue.size();
    while (head != tail && stamp - queue[(size_t) head].stamp > reach)
        head = head + 1 == size ? 0 : head + 1;
    while (head != tail)
    {
        const int last = tail == 0 ? size - 1 : tail - 1;
        if (queue[(size_t) last].peak > peak)
            break;
        tail = last;
    }
    queue[(size_t) tail] = { peak, stamp };
    tail = tail + 1 == size ? 0 : tail + 1;
    return queue[(size_t) head].peak;
}

double Engine::targetGain (double peak) noexcept
{
    // The window holds a peak for the lookahead, so the target seldom changes from one sample
    // to the next.
    if (peak == targetPeak)
        return target;
    targetPeak = peak;
    target = peak > ceilingLin ? ceilingLin / peak : 1.0;
    if (current.softKnee && thresholdLin < ceilingLin && peak > thresholdLin)
    {
        const double span = ceilingLin - thresholdLin;
        target = (thresholdLin + span * std::tanh ((peak - thresholdLin) / span)) / peak;
    }
    return target;
}

double Engine::reductionHold() const noexcept
{
    // Kept as the held gain so that a decibel is worked out per reading, not per sample.
    return reductionHoldGain < 1.0 ? -20.0 * std::log10 (reductionHoldGain) : 0.0;
}

void Engine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (delayLine.empty() || numChannels <= 0 || channels == nullptr || numSamples <= 0)
        return;
    const int count = std::min (numChannels, 2);
    // The gains and the true-peak estimates of a chunk are worked out ahead of the limiter, so the
    // detector runs over many frames at once.
    constexpr int chunk = chunkFrames;
    double driven[2][chunk], dry[2][chunk], trims[chunk], estimates[chunk];
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int frames = std::min (chunk, numSamples - start);
        for (int i = 0; i < frames; ++i)
        {
            driveGain = driveTarget + (driveGain - driveTarget) * smoothCoef;
            trimGain = trimTarget + (trimGain - trimTarget) * smoothCoef;
            trims[i] = trimGain;
            for (int c = 0; c < 2; ++c)
            {
                const double x = c < count ? finiteOrZero (channels[c][start + i]) : 0.0;
                dry[c][i] = x;
                driven[c][i] = driveGain * x;
            }
        }
        if (current.truePeak)
        {
            if (!primed)
            {
                detectorIn.reset();
                finePeaks.reset();
                guardPeaks.clear();
                primed = true;
            }
            detectorIn.feedBlock (driven[0], count > 1 ? driven[1] : driven[0], frames, estimates);
            finePeaks.raise (driven[0], count > 1 ? driven[1] : driven[0], frames, estimates);
        }
        else
            primed = false;

        float* out[2] = { channels[0] + start, count > 1 ? channels[1] + start : nullptr };
        limitChunk (driven, dry, trims, current.truePeak ? estimates : nullptr, out, count, frames);
    }
}

void Engine::limitChunk (const double (*driven)[chunkFrames], const double (*dry)[chunkFrames],
                         const double* trims, const double* estimates, float* const* out, int count,
                         int frames) noexcept
{
    const int entries = lookahead + 1;
    const double perEntry = 1.0 / entries, perRampEntry = 1.0 / rampEntries;
    const bool truePeak = estimates != nullptr;
    // The held reduction falls by 24 dB a second: as a gain, it rises by this factor a sample.
    const double fallGain = dsp::dynamics::dbToGain (24.0 / fs, dsp::dynamics::DbForm::pow);
    const double ceiling = ceilingLin;
    const bool bypass = current.bypass, softClip = current.softClip, delta = current.delta,
               autoRelease = current.autoRelease;
    // The running state stays in registers for the chunk; the output pointers could alias members.
    double currentGain = gain, sum = gainSum, ramp = rampSum, inHold = inputPeakHold,
           outHold = outputPeakHold, reductionHeld = reductionHoldGain;
    int index = writeIndex;
    for (int i = 0; i < frames; ++i)
    {
        double inAbs = 0.0, peak = 0.0;
        for (int c = 0; c < count; ++c)
        {
            inAbs = std::max (inAbs, std::abs (dry[c][i]));
            peak = std::max (peak, std::abs (driven[c][i]));
        }
        if (estimates != nullptr)
            peak = std::max (peak, estimates[i]);

        const std::int64_t stamp = sampleCounter + i;
        const double wanted = targetGain (lookaheadPeaks.push (peak, stamp));

        double coefficient = releaseCoef;
        if (autoRelease)
        {
            const double w = std::clamp ((1.0 - currentGain) * 2.0, 0.0, 1.0);
            coefficient = fastReleaseCoef + (releaseCoef - fastReleaseCoef) * w;
        }
        currentGain = wanted >= currentGain ? wanted + (currentGain - wanted) * coefficient : wanted;

        // An estimate arrives reach frames after the oldest sample it depends on, so in
        // true-peak mode the ramp is that much shorter and still ends before that sample leaves.
        auto& oldestGain = gainHistory[(size_t) index];
        const int rampOldest = index + reach < entries ? index + reach : index + reach - entries;
        ramp += currentGain - gainHistory[(size_t) rampOldest];
        sum += currentGain - oldestGain;
        oldestGain = currentGain;
        const double smoothed = std::clamp (truePeak ? ramp * perRampEntry : sum * perEntry, 0.0, 1.0);

        delayLine[(size_t) index] = { { driven[0][i], driven[1][i] }, { dry[0][i], dry[1][i] }, peak };
        index = index + 1 == entries ? 0 : index + 1;
        const Frame& delayed = delayLine[(size_t) index];

        double pk = 0.0;
        for (int c = 0; c < count; ++c)
            pk = std::max (pk, std::abs (delayed.driven[c]));
        if (truePeak)
        {
            // The inter-sample peaks around the delayed frame were estimated over the frames up
            // to reach newer than it, all in the delay line already.
            const int newest = index + reach < entries ? index + reach : index + reach - entries;
            pk = std::max (pk, guardPeaks.push (delayLine[(size_t) newest].peak, stamp));
        }
        // The running sum drifts and the ramp may lag a rising peak: the ceiling holds regardless.
        const double g = pk * smoothed > ceiling ? ceiling / pk : smoothed;

        double outAbs = 0.0;
        for (int c = 0; c < count; ++c)
        {
            double y;
            if (bypass)
                y = delayed.dry[c];
            else
            {
                double v = g * delayed.driven[c];
                if (softClip)
                {
                    const double r = std::abs (v) / ceiling;
                    if (r > 0.7)
                        v = std::copysign (ceiling * (0.7 + 0.3 * std::tanh ((r - 0.7) / 0.3)), v);
                }
                v = std::clamp (v, -ceiling, ceiling);
                y = delta ? delayed.driven[c] - v : v * trims[i];
            }
            const float sample = (float) y;
            out[c][i] = sample;
            outAbs = std::max (outAbs, std::abs ((double) sample));
        }

        outHold = std::max (outHold * meterDecay, outAbs);
        inHold = std::max (inHold * meterDecay, inAbs);
        const double fallen = std::min (1.0, reductionHeld * fallGain);
        reductionHeld = bypass ? fallen : std::min (fallen, std::max (g, 1e-30));
    }
    gain = currentGain;
    gainSum = sum;
    rampSum = ramp;
    inputPeakHold = inHold;
    outputPeakHold = outHold;
    reductionHoldGain = reductionHeld;
    writeIndex = index;
    sampleCounter += frames;
}
} // namespace corvane::limiter
