/*
 * Follows a pitch from frame to frame with a Viterbi search over a grid of pitch bins, each with a
 * voiced and an unvoiced state. process turns the troughs of a frame into weighted candidates,
 * spreads them over the bins as log observations and moves the score row on by one hop. Every hop
 * leaves its starting row and candidates in a ring, from which decide walks back lookBack hops to
 * give the estimate for that older frame. Score rows hold the voiced bins first, then the unvoiced
 * ones. prepare must come before process, and reset starts a new path.
 */
#include "dsp/pitch/PitchTracker.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/pitch/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::dsp
{
namespace
{
/** Stands for log(0), so that sums stay finite and comparable. */
constexpr double logFloor = -1.0e12;

double logOf (double x)
{
    // NaN fails the comparison too, and so becomes the floor.
    return x > 0.0 ? std::log (x) : logFloor;
}

/** L = ln(e^L + a), with the floor treated as an empty sum. */
void logAdd (double& logValue, double amount)
{
    // The exact comparison works because the floor is stored as this very constant, never
    // computed.
    if (logValue == logFloor)
    {
        logValue = logOf (amount);
        return;
    }
    logValue = logOf (std::exp (logValue) + amount);
}

/** The best value of each row + weight over predecessors first ... last. Both rows in one loop,
    so that their two chains of maxima overlap. */
struct Best
{
    double voiced, unvoiced;
};

Best bestValues (const double* voicedRow, const double* unvoicedRow, const double* weights, std::size_t first,
                 std::size_t last)
{
    // Reads the first entry unconditionally, so first must not exceed last. weights[0] belongs to
    // predecessor first, not to the start of the transition table.
    Best best { voicedRow[first] + weights[0], unvoicedRow[first] + weights[0] };
    for (std::size_t j = first + 1; j <= last; ++j)
    {
        const double weight = weights[j - first];
        best.voiced = std::max (best.voiced, voicedRow[j] + weight);
        best.unvoiced = std::max (best.unvoiced, unvoicedRow[j] + weight);
    }
    return best;
}

/** The best value of row + weight over predecessors first ... last and the first j reaching it. */
struct Predecessor
{
    double value;
    std::size_t from;
};

Predecessor bestPredecessor (const double* row, const double* weights, std::size_t first, std::size_t last)
{
    Predecessor best { row[first] + weights[0], first };
    for (std::size_t j = first + 1; j <= last; ++j)
    {
        const double value = row[j] + weights[j - first];
        if (value > best.value)
            best = { value, j };
    }
    return best;
}
} // namespace

void PitchTracker::prepare (const Settings& s)
{
    // The negated comparison refuses NaN as well.
    if (!(s.binCents > 0.0))
        throw std::invalid_argument ("PitchTracker::prepare: bin width must be positive");
    if (s.maxStep == 0)
        throw std::invalid_argument ("PitchTracker::prepare: the pitch must be allowed to move");
    if (!(s.stickiness > 0.0 && s.stickiness < 1.0))
        throw std::invalid_argument ("PitchTracker::prepare: voicing stickiness must lie in (0, 1)");
    if (s.thresholdCount == 0)
        throw std::invalid_argument ("PitchTracker::prepare: need at least one threshold");

    // Prepared as a local, so that a throw from it leaves the tracker as it was.
    Yin nextYin;
    nextYin.prepare ({ s.sampleRate, s.minHz, s.maxHz, s.windowSize, s.hopSize });

    // One bin more than the steps between them, so that both ends of the range have a bin: 100 to
    // 400 Hz is 2400 cents, which at 20 cents gives 121 bins.
    const auto nextBins = (std::size_t) std::ceil (1200.0 * std::log2 (s.maxHz / s.minHz) / s.binCents) + 1;
    const std::size_t stateCount = 2 * nextBins;

    const std::size_t t = s.thresholdCount;
    std::vector<double> nextThresholds (t), nextPrior (t);
    double priorSum = 0.0;
    for (std::size_t i = 0; i < t; ++i)
    {
        // Thresholds sit at the middles of t equal slices of 0 ... 1: for t = 4 they are 0.125,
        // 0.375, 0.625 and 0.875. The weight x (1 - x)^17 peaks at x = 1/18, so low thresholds
        // count most.
        nextThresholds[i] = ((double) i + 0.5) / (double) t;
        nextPrior[i] = nextThresholds[i] * std::pow (1.0 - nextThresholds[i], 17.0);
        priorSum += nextPrior[i];
    }
    // With a sum of 1, the shares handed out in findCandidates add up to a probability.
    if (priorSum > 0.0)
        for (auto& p : nextPrior)
            p /= priorSum;

    // A triangle peaking at no move.
    std::vector<double> nextTransitions (2 * s.maxStep + 1);
    double weightSum = 0.0;
    for (std::size_t k = 0; k < nextTransitions.size(); ++k)
    {
        // For maxStep = 2 the weights are 1, 2, 3, 2, 1 and their sum 9, so staying on the bin
        // gets ln (3/9).
        const auto distance = (double) (k > s.maxStep ? k - s.maxStep : s.maxStep - k);
        nextTransitions[k] = (double) s.maxStep + 1.0 - distance;
        weightSum += nextTransitions[k];
    }
    for (auto& w : nextTransitions)
        w = logOf (w / weightSum);

    const std::size_t capacity = nextYin.maxLag() + 1;
    // A walk back over lookBack hops touches lookBack + 1 frames, counting the newest.
    std::vector<Slot> nextRing (s.lookBack + 1);
    for (auto& slot : nextRing)
    {
        slot.previousForward.assign (stateCount, 0.0);
        slot.candidates.reserve (capacity);
    }
    std::vector<Candidate> nextCurrent;
    nextCurrent.reserve (capacity);
    std::vector<Yin::Trough> nextTroughs;
    nextTroughs.reserve (capacity);
    std::vector<double> nextLowest;
    nextLowest.reserve (capacity);

    settings = s;
    yin = std::move (nextYin);
    binCount = nextBins;
    gate = dynamics::dbToGain (s.gateDb, dynamics::DbForm::pow);
    thresholds = std::move (nextThresholds);
    prior = std::move (nextPrior);
    transitions = std::move (nextTransitions);
    logStay = logOf (s.stickiness);
    logSwitch = logOf (1.0 - s.stickiness);
    forward.assign (stateCount, 0.0);
    next.assign (stateCount, 0.0);
    observations.assign (stateCount, logFloor);
    ring = std::move (nextRing);
    current = std::move (nextCurrent);
    troughList = std::move (nextTroughs);
    lowestSoFar = std::move (nextLowest);
    // Two bin widths as a frequency ratio, twice what decide accepts, so the quick test cannot
    // drop a candidate that the exact one would keep.
    nearRatio = std::exp2 (2.0 * s.binCents / 1200.0);
    wideSearch = wide::supported();
    // Comes last because it fills the rows and slots sized above.
    reset();
}

void PitchTracker::reset()
{
    frames = 0;
    bestState = 0;
    ringIndex = 0;
    voicing = 0.0;
    // Every state starts equally likely. The lower bound of 1 avoids a division by zero when there
    // are no states.
    const double uniform = std::log (1.0 / (double) std::max<std::size_t> (states(), 1));
    std::fill (forward.begin(), forward.end(), uniform);
    for (auto& slot : ring)
    {
        std::fill (slot.previousForward.begin(), slot.previousForward.end(), uniform);
        slot.candidates.clear();
        slot.voicedProbability = 0.0;
    }
    current.clear();
}

double PitchTracker::binCentreHz (std::size_t bin) const
{
    return settings.minHz * std::exp2 ((double) bin * settings.binCents / 1200.0);
}

PitchTracker::Estimate PitchTracker::process (const float* frame)
{
    // An empty ring means nothing has been prepared; the modulo below would divide by zero.
    if (ring.empty())
        return {};
    yin.analyse (frame);
    findCandidates();
    observe();

    // Moves on before writing, so the new frame replaces the oldest slot.
    ringIndex = (ringIndex + 1) % ring.size();
    auto& slot = ring[ringIndex];
    slot.candidates.assign (current.begin(), current.end());
    slot.voicedProbability = voicing;
    step (slot);

    // With lookBack = 3 the first three frames return an empty estimate, and the fourth returns
    // the one for the first.
    if (++frames <= settings.lookBack)
        return {};
    return decide();
}

void PitchTracker::findCandidates()
{
    current.clear();
    voicing = 0.0;
    // A frame below the gate leaves no candidates and zero voicing, so observe gives all its
    // weight to the unvoiced states.
    if (gate > yin.rms())
        return;
    yin.troughs (1.0, troughList);
    if (troughList.empty())
        return;

    std::size_t global = 0;
    lowestSoFar.clear();
    for (std::size_t k = 0; k < troughList.size(); ++k)
    {
        // current and troughList share their indices, which the weighting below relies on.
        current.push_back ({ yin.sampleRate() / troughList[k].lag, 0.0 });
        if (troughList[k].value < troughList[global].value)
            global = k;
        lowestSoFar.push_back (
            std::min (troughList[k].value, k > 0 ? lowestSoFar[k - 1] : troughList[k].value));
    }
    // The first trough under a threshold is the first whose running minimum is under it, so as the
    // thresholds rise it only moves to earlier troughs: one pointer walks down the list once.
    std::size_t first = troughList.size();
    // Take troughs 0.3, 0.1, 0.2, with running minima 0.3, 0.1, 0.1. Threshold 0.05 finds none, so
    // the deepest trough gets a hundredth of its weight; 0.15 moves first to index 1, and 0.35 to
    // index 0.
    for (std::size_t i = 0; i < thresholds.size(); ++i)
    {
        while (first > 0 && lowestSoFar[first - 1] < thresholds[i])
            --first;
        if (first < troughList.size())
            current[first].probability += prior[i];
        else
            current[global].probability += 0.01 * prior[i];
    }
    double sum = 0.0;
    for (const auto& candidate : current)
        sum += candidate.probability;
    // Rounding could push the sum just past 1, and observe would then take a negative unvoiced
    // share.
    voicing = std::clamp (sum, 0.0, 1.0);
}

void PitchTracker::observe()
{
    // The unvoiced share is split evenly: voicing 0.8 over 100 bins leaves 0.002 for each.
    const double unvoiced = logOf ((1.0 - voicing) / (double) binCount);
    std::fill (observations.begin(), observations.begin() + (std::ptrdiff_t) binCount, logFloor);
    std::fill (observations.begin() + (std::ptrdiff_t) binCount, observations.end(), unvoiced);

    const double lastBin = (double) (binCount - 1);
    for (const auto& candidate : current)
    {
        const double q = candidate.probability;
        if (!(q > 0.0))
            continue;
        const double f = candidate.frequencyHz;
        // Pitches outside the grid count towards its end bins.
        const double x = std::clamp (
            f > 0.0 ? 1200.0 * std::log2 (f / settings.minHz) / settings.binCents : 0.0, 0.0, lastBin);
        const auto g = (std::size_t) std::floor (x);
        const auto g2 = std::min (binCount - 1, g + 1);
        // A position of 10.25 gives three quarters of q to bin 10 and one quarter to bin 11. On
        // the last bin phi is 0, so nothing is lost when g2 equals g.
        const double phi = x - (double) g;
        // Spread over the two nearest bins, so that the refined pitch is not lost to rounding.
        logAdd (observations[g], (1.0 - phi) * q);
        if (g2 != g && phi * q > 0.0)
            logAdd (observations[g2], phi * q);
    }
}

void PitchTracker::step (Slot& slot)
{
    const std::size_t maxStep = settings.maxStep;
    const double* voicedRow = forward.data();
    const double* unvoicedRow = forward.data() + binCount;
    // Which side wins a tie only matters to the back-pointer; the value is the same.
    const auto scalarBins = [&] (std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
        {
            // The window is cut off at the ends of the grid. For i = 1 and maxStep = 3 it runs
            // from 0 to 4, and its weights start at index 2.
            const std::size_t first = i > maxStep ? i - maxStep : 0;
            const std::size_t last = std::min (binCount - 1, i + maxStep);
            // The weight of predecessor j has index j - i + maxStep.
            const double* weights = transitions.data() + (first + maxStep - i);
            // Both target states of a bin share this search, since they differ only in the stay or
            // switch term and the observation.
            const auto [hV, hU] = bestValues (voicedRow, unvoicedRow, weights, first, last);
            next[i] = std::max (logStay + hV, logSwitch + hU) + observations[i];
            next[binCount + i] = std::max (logSwitch + hV, logStay + hU) + observations[binCount + i];
        }
    };

    // Bins whose whole window lies inside the rows run in vector chunks where the processor allows.
    const std::size_t innerFirst = maxStep, innerLast = binCount > maxStep ? binCount - maxStep : 0;
    // With 10 bins and maxStep = 3 the inner bins are 3 to 6. A grid no wider than 2 * maxStep has
    // none and runs wholly in the scalar loop.
    if (!wideSearch || innerFirst >= innerLast)
    {
        scalarBins (0, binCount);
    }
    else
    {
        scalarBins (0, innerFirst);
        const wide::ViterbiRows rows {
            forward.data(), observations.data(), transitions.data(), next.data(), binCount, maxStep, logStay,
            logSwitch
        };
        // The scalar loop takes up at the bin the vector step returns, finishing any inner bins
        // left over and the right edge.
        scalarBins (wide::viterbiStep (rows, innerFirst, innerLast), binCount);
    }

    // Renormalised every hop so that the log-probabilities cannot drift away.
    if (!wideSearch || next.size() < 4 || !wide::shiftBest (next.data(), next.size(), bestState))
    {
        const auto best = std::max_element (next.begin(), next.end());
        bestState = (std::size_t) (best - next.begin());
        const double top = *best;
        // Subtracting the same amount from every state puts the best at 0 and leaves their order
        // alone. A top that is not finite would spoil the whole row, so the row then stays as it
        // is.
        if (std::isfinite (top))
            for (auto& value : next)
                value -= top;
    }
    // The slot keeps the row the step started from; its old buffer becomes the next scratch row.
    std::swap (slot.previousForward, forward);
    // The buffers only change hands, which needs all these rows to have the same length of two
    // times binCount.
    std::swap (forward, next);
}

// Finds the predecessor again from the stored row instead of keeping a pointer per state and hop.
// Window, weights and stay or switch terms must match those in step, or the path would not fit the
// scores. The observation is left out because it is the same for every predecessor of a state.
std::size_t PitchTracker::backPointer (const std::vector<double>& previousForward, std::size_t state) const
{
    const bool voicedState = state < binCount;
    const std::size_t i = voicedState ? state : state - binCount;
    const std::size_t maxStep = settings.maxStep;
    const std::size_t first = i > maxStep ? i - maxStep : 0;
    const std::size_t last = std::min (binCount - 1, i + maxStep);
    const double* weights = transitions.data() + (first + maxStep - i);
    const auto fromV = bestPredecessor (previousForward.data(), weights, first, last);
    const auto fromU = bestPredecessor (previousForward.data() + binCount, weights, first, last);
    // The voiced predecessor wins when better, and a tie when it is the lower bin.
    const double voicedSide = (voicedState ? logStay : logSwitch) + fromV.value;
    const double unvoicedSide = (voicedState ? logSwitch : logStay) + fromU.value;
    const bool fromVoiced =
        voicedSide > unvoicedSide || (voicedSide == unvoicedSide && fromV.from <= fromU.from);
    return fromVoiced ? fromV.from : binCount + fromU.from;
}

PitchTracker::Estimate PitchTracker::decide() const
{
    auto state = bestState;
    std::size_t slotIndex = ringIndex;
    for (std::size_t k = 0; k < settings.lookBack; ++k)
    {
        state = backPointer (ring[slotIndex].previousForward, state);
        // The ring has lookBack + 1 slots, so the one before slot 0 is slot lookBack. The walk
        // ends on the oldest frame held.
        slotIndex = slotIndex == 0 ? settings.lookBack : slotIndex - 1;
    }
    if (state >= binCount)
        return {};

    const auto& slot = ring[slotIndex];
    const double centre = binCentreHz (state);
    double frequency = centre;
    double bestDistance = settings.binCents;
    bool found = false;
    for (const auto& candidate : slot.candidates)
    {
        // Far candidates fail by a wide margin; a ratio test spares them the logarithm.
        if (!(candidate.frequencyHz > centre / nearRatio && candidate.frequencyHz < centre * nearRatio))
            continue;
        const double distance = std::abs (1200.0 * std::log2 (candidate.frequencyHz / centre));
        // Takes the candidate nearest the bin centre, within one bin width. When none qualifies,
        // the centre itself is the answer.
        if (distance <= settings.binCents && (!found || distance < bestDistance))
        {
            frequency = candidate.frequencyHz;
            bestDistance = distance;
            found = true;
        }
    }
    // The probability comes from the older frame's slot, since voicing already belongs to the
    // newest one.
    return { frequency, slot.voicedProbability, true };
}
} // namespace corvane::dsp
