/*
 * Shifts the pitch of one channel by cutting two-period grains around marks on the input and
 * adding them back at the target spacing. setPitch supplies both periods between calls of process;
 * each chunk is then written to the input ring, marked, covered with grains and read out. The
 * input, output and window-sum rings share one size and one running sample count: writePos is
 * where input enters, synthPos where the next grain is centred, and readPos what leaves, delay
 * samples behind writePos between chunks. Dry and wet are read at the same position, so a
 * crossfade stays aligned. prepare has to come first, as it sizes the rings.
 */
#include "dsp/pitch/PsolaShifter.h"

#include "dsp/pitch/PeriodRange.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

std::int64_t roundedPeriod (double period)
{
    return (std::int64_t) std::llround (period);
}

std::int64_t ceiling (double value)
{
    return (std::int64_t) std::ceil (value);
}
} // namespace

void PsolaShifter::prepare (const Settings& settings)
{
    const double usableRate =
        checkedPitchRange ("PsolaShifter::prepare", settings.sampleRate, settings.minHz, settings.maxHz);
    const auto periods = periodRange (usableRate, settings.minHz, settings.maxHz);
    // A grain's centre lies at least about 1.75 periods behind the newest input and its rising
    // half starts one period earlier, hence 2.75. With a longest period of 600 samples, reach is
    // 1650 and the loop below stops at 16384, the first power of two not under 12324; a power of
    // two lets positions wrap with a mask.
    const auto reach = (std::size_t) std::ceil (2.75 * (double) periods.longest);
    std::size_t ring = 1;
    while (ring < 2 * (reach + 4 * periods.longest) + 4224)
        ring <<= 1;

    // One point more than windowPoints, so that interpolation at the right end still finds the
    // closing zero.
    std::vector<float> nextHann (windowPoints + 1);
    for (std::size_t i = 0; i < nextHann.size(); ++i)
        nextHann[i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) windowPoints));
    std::vector<float> nextInput (ring), nextOutput (ring), nextWindowSum (ring);
    std::vector<std::int64_t> nextMarks (ring / periods.shortest + 16);
    std::vector<float> nextGrain (2 * periods.longest + 1);

    const double crossfadeMs =
        std::isfinite (settings.crossfadeMs) ? settings.crossfadeMs : Settings {}.crossfadeMs;
    // The checks and allocations that can throw are done; from here members are only assigned or
    // moved, so a failed prepare leaves the old state whole.
    rate = usableRate;
    shortestPeriod = periods.shortest;
    longestPeriod = periods.longest;
    delay = reach + chunkSize;
    mask = (std::int64_t) ring - 1;
    input = std::move (nextInput);
    output = std::move (nextOutput);
    windowSum = std::move (nextWindowSum);
    hann = std::move (nextHann);
    grain = std::move (nextGrain);
    // No grain has this length, so the first one rebuilds the window.
    grainLength = -1;
    marks = std::move (nextMarks);
    // At 48 kHz, 8 ms gives a step of 1/384 per sample; a zero or negative time gives 1, a switch
    // within one sample.
    fade = 1.0 / std::max (crossfadeMs * 0.001 * rate, 1.0);
    reset();
}

void PsolaShifter::reset()
{
    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (output.begin(), output.end(), 0.0f);
    std::fill (windowSum.begin(), windowSum.end(), 0.0f);
    markStart = markCount = 0;
    lastMark = 0;
    // Starting the write position this far ahead of the read position, over a ring of silence, is
    // what creates the latency.
    writePos = synthPos = (std::int64_t) delay;
    readPos = 0;
    voiced = false;
    analysis = synthesis = wetShare = 0.0;
}

void PsolaShifter::setPitch (double detectedHz, double targetHz)
{
    // Written so that a frequency that is not a number ends the segment too.
    if (!(detectedHz > 0.0 && targetHz > 0.0))
    {
        voiced = false;
        return;
    }
    analysis = std::clamp (rate / detectedHz, (double) shortestPeriod, (double) longestPeriod);
    // The target may lie up to an octave outside the detector's range on either side, so its
    // limits are wider.
    synthesis = std::clamp (rate / targetHz, 0.5 * (double) shortestPeriod, 2.0 * (double) longestPeriod);
    if (!voiced)
    {
        // A new segment: marks are rebuilt around the first grain, which lies far enough back
        // that its whole analysis grain is already in the input ring.
        markStart = markCount = 0;
        synthPos = writePos - ceiling (1.75 * analysis);
    }
    // While a segment lasts, synthPos and the marks carry on, so a new pitch affects only later
    // marks and grains.
    voiced = true;
}

void PsolaShifter::process (const float* in, float* out, std::size_t count)
{
    if (input.empty())
        return;
    for (std::size_t done = 0; done < count; done += chunkSize)
        processChunk (in + done, out + done, std::min (chunkSize, count - done));
}

void PsolaShifter::processChunk (const float* in, float* out, std::size_t count)
{
    for (std::size_t j = 0; j < count; ++j)
        input[(std::size_t) ((writePos + (std::int64_t) j) & mask)] = in[j];
    // Advanced before marks and grains are placed, since both judge from writePos how much input
    // has arrived.
    writePos += (std::int64_t) count;

    if (voiced && analysis > 0.0)
        placeMarks();
    if (voiced && analysis > 0.0 && synthesis > 0.0 && markCount > 0)
        placeGrains();

    const double target = voiced ? 1.0 : 0.0;
    const auto ring = (std::size_t) input.size();
    for (std::size_t j = 0; j < count;)
    {
        const auto k = (std::size_t) ((readPos + (std::int64_t) j) & mask);
        // Once the fade has arrived the share stays, so a straight run needs no chain through it.
        const std::size_t run = wetShare == target ? std::min (count - j, ring - k) : 1;
        // During a fade the share moves one sample at a time and is clamped at the target; a run
        // of one after arrival leaves it unchanged.
        if (run == 1)
            wetShare =
                wetShare < target ? std::min (target, wetShare + fade) : std::max (target, wetShare - fade);
        const double share = wetShare;
        const float* dry = input.data() + k;
        float* grains = output.data() + k;
        // Grains spaced at half the analysis period overlap to a weight of about 2; dividing by
        // the summed weights evens out the level.
        float* sums = windowSum.data() + k;
        for (std::size_t i = 0; i < run; ++i)
        {
            // The floor keeps the sparse coverage at a segment's edges from blowing up.
            const double wet = sums[i] > 0.0f ? grains[i] / std::max (0.25f, sums[i]) : 0.0;
            // Cleared once read, because later grains add into the same slots when the ring comes
            // round.
            grains[i] = 0.0f;
            sums[i] = 0.0f;
            out[j + i] = (float) ((1.0 - share) * (double) dry[i] + share * wet);
        }
        j += run;
    }
    readPos += (std::int64_t) count;
}

void PsolaShifter::placeMarks()
{
    const std::int64_t period = roundedPeriod (analysis);
    const std::int64_t radius = std::max<std::int64_t> (period / 4, 1);
    // findPeak reads one sample past the position it tests, so the last testable position is two
    // behind writePos.
    const std::int64_t limit = writePos - 2;
    if (markCount == 0)
    {
        const std::int64_t start = synthPos;
        // The first mark waits for a later chunk until its whole search span has arrived, and is
        // not placed where the span has already been read out.
        if (start + radius > limit || start - radius < readPos)
            return;
        pushMark (findPeak (start, radius, limit));
    }
    const std::int64_t minimumGap = std::max<std::int64_t> (period / 2, 1);
    // The next mark is sought a quarter period either side of one period on: for a period of 200,
    // between 150 and 250 samples after the last. The minimum gap keeps marks strictly increasing,
    // as nearestMark needs, even at a period of 1, where the search reaches back to the last mark.
    while (lastMark + period + radius <= limit)
        pushMark (std::max (findPeak (lastMark + period, radius, limit), lastMark + minimumGap));
}

std::int64_t PsolaShifter::findPeak (std::int64_t centre, std::int64_t radius, std::int64_t limit) const
{
    const std::int64_t lo = std::max (readPos, centre - radius);
    const std::int64_t hi = std::min (limit, centre + radius);
    if (lo >= hi)
        return centre;
    // Smoothed, so that marks sit on the waveform's peaks rather than on a noisy sample.
    std::int64_t best = lo;
    float bestValue = 0.0f;
    for (std::int64_t k = lo; k <= hi; ++k)
    {
        const float value = 0.25f * inputAt (k - 1) + 0.5f * inputAt (k) + 0.25f * inputAt (k + 1);
        // Strictly greater, so the earliest of equal peaks wins; in silence that is the start of
        // the span.
        if (k == lo || value > bestValue)
        {
            best = k;
            bestValue = value;
        }
    }
    return best;
}

void PsolaShifter::pushMark (std::int64_t mark)
{
    const std::size_t capacity = marks.size();
    marks[(markStart + markCount) % capacity] = mark;
    // When the buffer is full, the slot just written held the oldest mark, so the start moves past
    // it.
    if (markCount < capacity)
        ++markCount;
    else
        markStart = (markStart + 1) % capacity;
    lastMark = mark;
}

bool PsolaShifter::nearestMark (std::int64_t position, std::int64_t latest, std::int64_t& mark) const
{
    // Marks are stored in increasing order, so the search runs from the newest and stops once it
    // has passed `position`; ties go to the older mark, as a scan from the oldest would find.
    const std::size_t capacity = marks.size();
    bool found = false;
    std::int64_t bestDistance = 0;
    for (std::size_t k = markCount; k-- > 0;)
    {
        const std::int64_t candidate = marks[(markStart + k) % capacity];
        if (candidate > latest)
            continue;
        const std::int64_t distance = std::abs (candidate - position);
        // With marks at 300 and 500 and position 400, 500 is taken first, then 300 replaces it at
        // the same distance.
        if (!found || distance <= bestDistance)
        {
            mark = candidate;
            bestDistance = distance;
            found = true;
        }
        if (candidate <= position)
            break;
    }
    return found;
}

void PsolaShifter::placeGrains()
{
    const std::int64_t period = roundedPeriod (analysis);
    const std::int64_t spacing = std::max<std::int64_t> (1, roundedPeriod (synthesis));
    // A mark may lie half a period after the grain's centre, and the grain reads one period past
    // the mark; the last quarter is margin.
    const std::int64_t limit = writePos - ceiling (1.75 * (double) period);
    const std::int64_t half = ceiling (0.5 * (double) period);
    while (synthPos <= limit)
    {
        std::int64_t mark = 0;
        // Until the marks reach half a period past synthPos a nearer one could still appear, so
        // the grain waits at the same position for the next chunk.
        if (lastMark < synthPos + half || !nearestMark (synthPos, synthPos + half, mark))
            return;
        addGrain (mark, synthPos, period);
        // The spacing sets the new pitch: with a period of 200, a spacing of 100 uses each mark
        // about twice, and 400 skips about every other one.
        synthPos += spacing;
    }
}

const float* PsolaShifter::grainWindow (std::int64_t length)
{
    if (length != grainLength)
    {
        const double scale = (double) windowPoints / (double) length;
        for (std::int64_t k = 0; k <= length; ++k)
        {
            // A length of 400 advances 10.24 table points per sample, so k = 100 reads around
            // point 1024, where the window is 0.5.
            const double u = (double) k * scale;
            const auto t = (std::size_t) u;
            const auto frac = (float) (u - (double) t);
            grain[(std::size_t) k] = hann[t] * (1.0f - frac) + hann[std::min (t + 1, windowPoints)] * frac;
        }
        grainLength = length;
    }
    return grain.data();
}

void PsolaShifter::addGrain (std::int64_t mark, std::int64_t position, std::int64_t halfLength)
{
    // Periods are clamped to the prepared range, so the window always fits its buffer.
    const std::int64_t length = std::min (2 * halfLength, (std::int64_t) grain.size() - 1);
    const float* w = grainWindow (length);
    // In straight runs between the rings' wrap points, so that the loop vectorises.
    const auto ring = (std::int64_t) input.size();
    std::int64_t k = 0;
    while (k <= length)
    {
        const std::int64_t to = (position - halfLength + k) & mask, from = (mark - halfLength + k) & mask;
        // Ends at whichever ring position wraps first. In a ring of 16384, with to = 16300, from =
        // 10 and a length of 400, runs of 84 and 317 cover the 401 points.
        const std::int64_t run = std::min ({ length + 1 - k, ring - to, ring - from });
        float* target = output.data() + to;
        float* sums = windowSum.data() + to;
        const float* source = input.data() + from;
        const float* weights = w + k;
        for (std::int64_t i = 0; i < run; ++i)
        {
            target[i] += source[i] * weights[i];
            sums[i] += weights[i];
        }
        k += run;
    }
}
} // namespace corvane::dsp
