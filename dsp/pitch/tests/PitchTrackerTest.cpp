/*
 * Drives the pitch tracker over synthetic signals, one hop at a time, and checks its settings, its
 * decision delay, the frequencies it reports and its behaviour on quiet or noisy input. An
 * estimate returned for one hop describes the hop lookBack earlier, so the tests offset their
 * indices by that delay. A second, plainly written decoder takes the candidates and voicing the
 * tracker has just reported and must reach identical decisions, which is why it is called after
 * process on each hop. Other tests compare the kernel forms with each other and count allocations.
 */
#include "dsp/pitch/PitchTracker.h"

#include "dsp/pitch/tests/PitchSignals.h"
#include "dsp/pitch/tests/Refusal.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace corvane::dsp
{
namespace
{
// The signals are built at this rate while trackerSettings leaves the tracker's own at its
// default, so the two have to agree.
constexpr double rate = 48000.0;
constexpr std::size_t hop = 128;

// Fields not set here keep their defaults, which the tests read back from the settings where they
// need them.
PitchTracker::Settings trackerSettings (double minHz = 60.0, double maxHz = 1000.0, std::size_t lookBack = 6)
{
    PitchTracker::Settings settings;
    settings.minHz = minHz;
    settings.maxHz = maxHz;
    settings.lookBack = lookBack;
    return settings;
}

/** A lowest frequency near 60 Hz that puts `hz` halfway between two bin centres. */
double minHzHalfABinBelow (double hz, double binCents = 10.0)
{
    // For 220 Hz: 2249.4 cents above 60 Hz is 224.9 bins, floored to 224, and going 224.5 bins
    // down from 220 gives about 60.15 Hz. The result stays within half a bin of 60 Hz.
    const double bins = std::floor (1200.0 * std::log2 (hz / 60.0) / binCents);
    return hz / std::exp2 ((bins + 0.5) * binCents / 1200.0);
}

using CandidateList = std::vector<PitchTracker::Candidate>;

/** One estimate per hop, each from the frame that ends hop samples after the previous one; with
    `candidates`, each hop's candidates as well. */
std::vector<PitchTracker::Estimate> track (PitchTracker& tracker, const std::vector<float>& signal,
                                           std::vector<CandidateList>* candidates = nullptr)
{
    std::vector<PitchTracker::Estimate> estimates;
    const std::size_t frame = tracker.detector().frameLength();
    // process reads a whole frame, so the loop stops at the last start that still has one; a
    // signal shorter than a frame gives no estimates.
    for (std::size_t start = 0; start + frame <= signal.size(); start += hop)
    {
        estimates.push_back (tracker.process (signal.data() + start));
        if (candidates != nullptr)
            candidates->push_back (tracker.candidates());
    }
    return estimates;
}

double centsBetween (double a, double b)
{
    return std::abs (1200.0 * std::log2 (a / b));
}

/** Tones, silence (where every unvoiced bin ties), noise and a jump: a track of every kind. */
std::vector<float> tonesSilenceNoiseAndAJump()
{
    std::vector<float> signal;
    const auto append = [&signal] (const std::vector<float>& part)
    { signal.insert (signal.end(), part.begin(), part.end()); };
    // About two thirds of the 57600 samples are tone and the rest silence or noise, which lets the
    // tests demand that a track be partly voiced and partly not. The noise seed is fixed, so
    // repeated calls return the same signal.
    append (pitch_test::sine (rate / 220.0, 14400));
    append (std::vector<float> (9600, 0.0f));
    append (pitch_test::sawtooth (rate / 150.0, 14400));
    std::mt19937 generator (5);
    std::normal_distribution<float> value (0.0f, 0.1f);
    std::vector<float> noise (9600);
    for (auto& x : noise)
        x = value (generator);
    append (noise);
    append (pitch_test::sine (rate / 700.0, 9600, 0.3));
    return signal;
}

/** The decoder written the plain way: every hop's full back-pointer row is kept, and a decision
    traces them from the first best state of the newest row. It works from the candidates the
    tracker reports, so it checks the tracker's vector step, its back-pointers found again from
    stored rows and its decision against the textbook form, exactly. */
class PlainDecoder
{
public:
    PlainDecoder (const PitchTracker& tracker, const PitchTracker::Settings& s)
        : settings (s)
        , bins (tracker.bins())
        , centres (bins)
    {
        // The centres are copied from the tracker, so it must already be prepared with the same
        // settings.
        for (std::size_t b = 0; b < bins; ++b)
            centres[b] = tracker.binCentreHz (b);
        double sum = 0.0;
        // The step weights form a triangle: a maxStep of 2 gives 1, 2, 3, 2, 1, which sum to 9, so
        // staying in the same bin has log(3/9). The comparison before each subtraction keeps the
        // unsigned distance from wrapping.
        for (std::size_t k = 0; k <= 2 * s.maxStep; ++k)
        {
            const auto distance = (double) (k > s.maxStep ? k - s.maxStep : s.maxStep - k);
            weights.push_back ((double) s.maxStep + 1.0 - distance);
            sum += weights.back();
        }
        for (auto& w : weights)
            w = std::log (w / sum);
        // States 0 to bins - 1 are voiced and the next bins states are the same pitches unvoiced.
        // All start equally likely.
        forward.assign (2 * bins, std::log (1.0 / (double) (2 * bins)));
    }

    // Call once per processed hop, in order, with what the tracker reported for it. The method
    // scores the states from the candidates, extends the best paths by one hop, then traces back
    // lookBack hops to decide.
    PitchTracker::Estimate hop (const CandidateList& candidates, double voicing)
    {
        // Kept because the decision on this hop comes lookBack calls later and needs its
        // candidates and voicing again.
        history.push_back ({ candidates, voicing });
        std::vector<double> observation (2 * bins, floor);
        std::fill (observation.begin() + (std::ptrdiff_t) bins, observation.end(),
                   logOf ((1.0 - voicing) / (double) bins));
        for (const auto& c : candidates)
        {
            // Written as a negation so that a NaN is skipped along with zero and negative values.
            if (!(c.probability > 0.0))
                continue;
            // The position counts bins above minHz: 120 Hz over a 60 Hz minimum with ten-cent bins
            // is 120. The clamp puts frequencies outside the range on the end bins, and a
            // frequency of zero or less never reaches the logarithm.
            const double x = std::clamp (
                c.frequencyHz > 0.0 ? 1200.0 * std::log2 (c.frequencyHz / settings.minHz) / settings.binCents
                                    : 0.0,
                0.0, (double) (bins - 1));
            const auto g = (std::size_t) std::floor (x);
            const auto g2 = std::min (bins - 1, g + 1);
            const double phi = x - (double) g;
            // The probability is split between the two neighbouring bins by closeness: position
            // 12.25 gives 0.75 of it to bin 12 and 0.25 to bin 13. On the last bin g2 equals g and
            // phi is 0, so the whole amount stays there.
            logAdd (observation[g], (1.0 - phi) * c.probability);
            if (g2 != g && phi * c.probability > 0.0)
                logAdd (observation[g2], phi * c.probability);
        }

        // Both logarithms are finite only because stickiness lies strictly between 0 and 1.
        const double stay = std::log (settings.stickiness), change = std::log (1.0 - settings.stickiness);
        std::vector<double> next (2 * bins);
        std::vector<std::size_t> from (2 * bins);
        for (std::size_t state = 0; state < 2 * bins; ++state)
        {
            const bool voicedState = state < bins;
            const std::size_t i = voicedState ? state : state - bins;
            double best = 0.0;
            bool any = false;
            // Voiced predecessors first and lower bins first: the first best one wins a tie.
            for (std::size_t side = 0; side < 2; ++side)
                for (std::size_t j = i > settings.maxStep ? i - settings.maxStep : 0;
                     j <= std::min (bins - 1, i + settings.maxStep); ++j)
                {
                    // Side 0 holds the voiced predecessors, so the path keeps its voicing when the
                    // side matches the state's own half.
                    const double switching = (side == 0) == voicedState ? stay : change;
                    // Adding maxStep before subtracting i keeps the index from wrapping: with i =
                    // 5 and maxStep = 2, j runs from 3 to 7 and the index from 0 to 4. The
                    // parentheses matter too, since floating-point sums depend on grouping and the
                    // decisions are compared exactly.
                    const double value =
                        switching + (forward[side * bins + j] + weights[j + settings.maxStep - i]);
                    // The flag admits the first predecessor whatever its score; log scores are
                    // usually negative and would lose to the initial 0.
                    if (!any || value > best)
                    {
                        best = value;
                        from[state] = side * bins + j;
                        any = true;
                    }
                }
            next[state] = best + observation[state];
        }
        // Taking the best score off every state leaves their ranking alone and stops the sums from
        // sinking further with each hop. An infinite top is left in place, as subtracting it would
        // produce NaN.
        const double top = *std::max_element (next.begin(), next.end());
        if (std::isfinite (top))
            for (auto& v : next)
                v -= top;
        forward = next;
        pointers.push_back (from);

        // With a lookBack of 4, calls 0 to 3 return an unvoiced estimate and call 4 decides hop 0.
        // The row has been stored by then, so the early hops still take part in later traces.
        if (history.size() <= settings.lookBack)
            return {};
        // max_element returns the first of equal scores, so ties go to voiced states and then to
        // lower bins, as in the step above.
        auto state = (std::size_t) (std::max_element (forward.begin(), forward.end()) - forward.begin());
        // Each row names the state one hop earlier, so after lookBack rows, newest first, the
        // state belongs to the hop being decided. A lookBack of 0 decides the newest hop directly.
        for (std::size_t k = 0; k < settings.lookBack; ++k)
            state = pointers[pointers.size() - 1 - k][state];
        if (state >= bins)
            return {};
        const auto& [decided, probability] = history[history.size() - 1 - settings.lookBack];
        // The nearest candidate within a bin of the centre, the first of equals.
        double frequency = centres[state], nearest = settings.binCents;
        // Lets a first candidate lying exactly one bin width away be taken; after that only a
        // strictly nearer one replaces it.
        bool found = false;
        for (const auto& c : decided)
        {
            // A candidate at 0 Hz gives an infinite distance and so is never chosen.
            const double distance = std::abs (1200.0 * std::log2 (c.frequencyHz / centres[state]));
            if (distance <= settings.binCents && (!found || distance < nearest))
            {
                frequency = c.frequencyHz;
                nearest = distance;
                found = true;
            }
        }
        return { frequency, probability, true };
    }

private:
    // Stands in for log 0. It is far below the log of the smallest positive double, about -745,
    // yet finite, so sums and differences of scores cannot turn into NaN.
    static constexpr double floor = -1.0e12;

    static double logOf (double x) { return x > 0.0 ? std::log (x) : floor; }

    // Adds in the linear domain and returns to the log. The exact comparison works because an
    // untouched entry holds this very constant.
    static void logAdd (double& value, double amount)
    {
        value = value == floor ? logOf (amount) : logOf (std::exp (value) + amount);
    }

    PitchTracker::Settings settings;
    // Must stay declared before the vectors: members are initialised in declaration order, and
    // centres takes its size from this one.
    std::size_t bins;
    std::vector<double> centres, weights, forward;
    // Gains one row per hop, in step with history, and is never trimmed, so the trace can index
    // both from the end.
    std::vector<std::vector<std::size_t>> pointers;
    std::vector<std::pair<CandidateList, double>> history;
};

// The shape of a hop with no pitch: all three fields are compared exactly.
bool isUnvoicedZero (const PitchTracker::Estimate& e)
{
    return !e.voiced && e.frequencyHz == 0.0 && e.voicedProbability == 0.0;
}

TEST (PitchTracker, BinsCoverTheRangeInTenCentSteps)
{
    PitchTracker tracker;
    tracker.prepare (trackerSettings());
    // From 60 to 1000 Hz is 4870.7 cents, or 487.07 steps, so bins 0 to 488 are needed for a
    // centre at or above the top. Each bin has a voiced and an unvoiced state, and bin 120 lies
    // one octave above 60 Hz.
    EXPECT_EQ (tracker.bins(), 489u);
    EXPECT_EQ (tracker.states(), 978u);
    EXPECT_NEAR (tracker.binCentreHz (120), 120.0, 1e-9);
}

TEST (PitchTracker, RefusalsComeInOrderThenTheDetectorsOwn)
{
    // The fields follow the columns of the table below. Stickiness is tried at both excluded ends,
    // 0 and 1, and the window of 63 is one short of the shortest allowed.
    struct Case
    {
        double binCents;
        std::size_t maxStep;
        double stickiness;
        std::size_t thresholdCount;
        double sampleRate, minHz;
        std::size_t windowSize;
        const char* text;
    };
    // Each case breaks its own rule and every later one, so only the order picks the text.
    const Case cases[] = {
        { 0, 0, 1, 0, 0, 2000, 10, "PitchTracker::prepare: bin width must be positive" },
        { -3, 12, 0.99, 100, 48000, 60, 1024, "PitchTracker::prepare: bin width must be positive" },
        { 10, 0, 0, 0, 0, 2000, 10, "PitchTracker::prepare: the pitch must be allowed to move" },
        { 10, 12, 1, 0, 0, 2000, 10, "PitchTracker::prepare: voicing stickiness must lie in (0, 1)" },
        { 10, 12, 0, 100, 48000, 60, 1024, "PitchTracker::prepare: voicing stickiness must lie in (0, 1)" },
        { 10, 12, 0.99, 0, 0, 2000, 10, "PitchTracker::prepare: need at least one threshold" },
        { 10, 12, 0.99, 100, 0, 2000, 10, "Yin::prepare: sample rate must be positive" },
        { 10, 12, 0.99, 100, 48000, 2000, 10, "Yin::prepare: frequency range is empty" },
        { 10, 12, 0.99, 100, 48000, 60, 63, "Yin::prepare: window is too short to be periodic" },
    };
    PitchTracker tracker;
    // This range differs from the one the refused settings carry, so a partly applied prepare
    // would show. At 80 Hz the longest lag is 48000 / 80 = 600 samples, where 60 Hz would need
    // 800.
    tracker.prepare (trackerSettings (80.0, 800.0));
    const auto bins = tracker.bins();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto settings = trackerSettings();
        settings.binCents = c.binCents;
        settings.maxStep = c.maxStep;
        settings.stickiness = c.stickiness;
        settings.thresholdCount = c.thresholdCount;
        settings.sampleRate = c.sampleRate;
        settings.minHz = c.minHz;
        settings.windowSize = c.windowSize;
        EXPECT_EQ (pitch_test::refusal ([&] { tracker.prepare (settings); }), c.text);
        // Must hold for the detector's refusals as well, which come only after the tracker's own
        // checks have passed.
        EXPECT_EQ (tracker.bins(), bins);
        EXPECT_EQ (tracker.detector().maxLag(), 600u);
    }
}

TEST (PitchTracker, TheFirstLookBackHopsAreUnvoicedAfterPrepareAndReset)
{
    for (const std::size_t lookBack : { 0u, 1u, 4u, 6u })
    {
        SCOPED_TRACE (lookBack);
        PitchTracker tracker;
        tracker.prepare (trackerSettings (60.0, 1000.0, lookBack));
        const auto tone = pitch_test::sine (rate / 220.0, 48000);
        // The second pass runs on the same object after reset; history left over from the first
        // would make its opening hops voiced.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto estimates = track (tracker, tone);
            for (std::size_t h = 0; h < lookBack; ++h)
                EXPECT_TRUE (isUnvoicedZero (estimates[h])) << "hop " << h;
            // The first decided hop must already be voiced and within 0.1 % of the tone. With a
            // lookBack of 0 that is the very first one.
            EXPECT_TRUE (estimates[lookBack].voiced);
            EXPECT_NEAR (estimates[lookBack].frequencyHz, 220.0, 0.22);
            tracker.reset();
        }
    }
}

TEST (PitchTracker, ASteadyToneReportsTheCandidatesFrequencyNotTheBinCentre)
{
    struct Case
    {
        const char* name;
        double hz;
        bool saw;
    };
    for (const auto& c : { Case { "220 Hz sine", 220.0, false }, Case { "150 Hz sawtooth", 150.0, true } })
    {
        SCOPED_TRACE (c.name);
        PitchTracker tracker;
        // With the tone midway between two centres, reporting a centre would miss 220 Hz by about
        // 0.64 Hz, well outside the 0.22 Hz allowed below.
        tracker.prepare (trackerSettings (minHzHalfABinBelow (c.hz)));
        const auto signal =
            c.saw ? pitch_test::sawtooth (rate / c.hz, 48000) : pitch_test::sine (rate / c.hz, 48000);
        const auto estimates = track (tracker, signal);
        // Starts at 6, the lookBack that trackerSettings gives by default; earlier hops are
        // undecided.
        for (std::size_t h = 6; h < estimates.size(); ++h)
        {
            ASSERT_TRUE (estimates[h].voiced) << "hop " << h;
            // The nearest bin centres lie five cents, 0.29 %, away.
            ASSERT_NEAR (estimates[h].frequencyHz, c.hz, 0.001 * c.hz) << "hop " << h;
            ASSERT_GT (estimates[h].voicedProbability, 0.9);
        }
    }
}

TEST (PitchTracker, FollowsASequenceOfTones)
{
    const std::vector<double> tones { 110.0, 220.0, 330.0 };
    const double seconds = 0.6;
    const auto signal = pitch_test::soxToneSequence (tones, seconds, (int) rate);
    // Three segments of 28800 samples. This also ends the test when sox failed, since the helper
    // then returns an empty signal.
    ASSERT_EQ (signal.size(), (std::size_t) (rate * seconds) * tones.size());

    PitchTracker tracker;
    const auto settings = trackerSettings();
    tracker.prepare (settings);
    std::vector<CandidateList> candidates;
    const auto estimates = track (tracker, signal, &candidates);
    const std::size_t frame = tracker.detector().frameLength();
    const auto segment = (std::size_t) (rate * seconds);

    // Each hop reports the hop lookBack hops old: one of that hop's candidates, or the bin centre
    // where none of them lies within a bin.
    for (std::size_t h = settings.lookBack; h < estimates.size(); ++h)
    {
        if (!estimates[h].voiced)
            continue;
        const auto& decided = candidates[h - settings.lookBack];
        const double f = estimates[h].frequencyHz;
        // Exact equality is intended: a chosen candidate's frequency is passed on unchanged, not
        // computed again.
        const bool isCandidate =
            std::any_of (decided.begin(), decided.end(), [f] (const auto& c) { return c.frequencyHz == f; });
        const bool noneNear = std::none_of (decided.begin(), decided.end(),
                                            [&] (const auto& c)
                                            { return centsBetween (c.frequencyHz, f) <= settings.binCents; });
        ASSERT_TRUE (isCandidate || noneNear) << "hop " << h;
        // The track moves at most maxStep bins a hop; the refinement adds up to a bin either side.
        if (estimates[h - 1].voiced)
        {
            // Reading the previous estimate stays in range because the loop starts at lookBack,
            // which is 6 here.
            ASSERT_LE (centsBetween (estimates[h - 1].frequencyHz, f),
                       (double) (settings.maxStep + 2) * settings.binCents)
                << "hop " << h;
        }
    }

    for (std::size_t s = 0; s < tones.size(); ++s)
    {
        SCOPED_TRACE (tones[s]);
        // Hops whose whole frame lies in this segment.
        const std::size_t firstHop = (s * segment + hop - 1) / hop;
        // The last start whose frame ends inside the segment, plus one, so the bound is exclusive.
        const std::size_t endHop = ((s + 1) * segment - frame) / hop + 1;
        // A change needs the decision delay and the hops that maxStep bins at a time take.
        std::size_t settle = settings.lookBack;
        if (s > 0)
        {
            // 110 to 220 Hz is 120 bins and 220 to 330 Hz about 70.2; at a maxStep of 12 they take
            // 10 and 6 hops. The tones must rise, as a negative count could not be converted to an
            // unsigned one.
            const double bins = 1200.0 * std::log2 (tones[s] / tones[s - 1]) / settings.binCents;
            settle += (std::size_t) std::ceil (bins / (double) settings.maxStep);
        }
        std::vector<double> voiced;
        for (std::size_t h = firstHop + settle; h < endHop; ++h)
        {
            EXPECT_TRUE (estimates[h].voiced) << "hop " << h;
            EXPECT_NEAR (estimates[h].frequencyHz, tones[s], 0.005 * tones[s]) << "hop " << h;
            voiced.push_back (estimates[h].frequencyHz);
        }
        // Guards the median below, which reads an element that an empty list would not have.
        ASSERT_FALSE (voiced.empty());
        std::nth_element (voiced.begin(), voiced.begin() + (std::ptrdiff_t) voiced.size() / 2, voiced.end());
        EXPECT_NEAR (voiced[voiced.size() / 2], tones[s], 0.005 * tones[s]);
    }
}

TEST (PitchTracker, AFrameUnderTheGateHasNoCandidatesAndTheTrackTurnsUnvoiced)
{
    PitchTracker tracker;
    const auto settings = trackerSettings();
    tracker.prepare (settings);
    auto signal = pitch_test::sine (rate / 220.0, 24000);
    const auto quiet = pitch_test::sine (rate / 220.0, 24000, 0.0001); // -80 dB, under the -60 dB gate
    signal.insert (signal.end(), quiet.begin(), quiet.end());

    const std::size_t frame = tracker.detector().frameLength();
    // Rounds up to the first hop that starts in the quiet part: 24000 / 128 is 187.5, so hop 188,
    // at sample 24064. Frames that straddle the change are left out of the checks.
    const std::size_t firstQuietHop = (24000 + hop - 1) / hop;
    for (std::size_t h = 0, start = 0; start + frame <= signal.size(); ++h, start += hop)
    {
        const auto estimate = tracker.process (signal.data() + start);
        if (h >= firstQuietHop)
        {
            ASSERT_TRUE (tracker.candidates().empty()) << "hop " << h;
            ASSERT_EQ (tracker.voicedProbability(), 0.0);
        }
        if (h >= settings.lookBack && start + frame <= 24000)
        {
            ASSERT_TRUE (estimate.voiced) << "hop " << h;
        }
        // The first quiet hop is decided lookBack hops after it arrives; the check begins one hop
        // later still, at 188 + 6 + 1 = 195.
        if (h >= firstQuietHop + settings.lookBack + 1)
        {
            ASSERT_TRUE (isUnvoicedZero (estimate)) << "hop " << h;
        }
    }
}

TEST (PitchTracker, WithNoTroughUnderAnyThresholdOnlyTheGlobalTroughCarries)
{
    std::mt19937 generator (7);
    std::normal_distribution<float> value (0.0f, 0.1f);
    auto settings = trackerSettings();
    settings.thresholdCount = 2; // thresholds 0.25 and 0.75
    PitchTracker tracker;
    tracker.prepare (settings);
    std::vector<float> noise (tracker.detector().frameLength());
    for (auto& x : noise)
        x = value (generator);
    tracker.process (noise.data());

    std::vector<Yin::Trough> troughs;
    // Asks for the minima below 1, a higher limit than either threshold, to see what the tracker
    // had to choose from. More than three are required so that several must end up with no
    // probability.
    tracker.detector().troughs (1.0, troughs);
    ASSERT_GT (troughs.size(), 3u);
    std::size_t global = 0;
    for (std::size_t k = 0; k < troughs.size(); ++k)
    {
        // The test's own precondition: a trough under 0.75 would earn probability from a threshold
        // and hide the fallback.
        ASSERT_GE (troughs[k].value, 0.75) << "the noise has a trough under a threshold";
        if (troughs[k].value < troughs[global].value)
            global = k;
    }
    const auto& candidates = tracker.candidates();
    ASSERT_EQ (candidates.size(), troughs.size());
    for (std::size_t k = 0; k < candidates.size(); ++k)
    {
        EXPECT_DOUBLE_EQ (candidates[k].frequencyHz, rate / troughs[k].lag);
        // Troughs without weight are still listed, with probability 0, in the same order as the
        // detector's. The lowest one alone gets 0.01, which is therefore the whole voiced
        // probability.
        EXPECT_NEAR (candidates[k].probability, k == global ? 0.01 : 0.0, 1e-15) << "candidate " << k;
    }
    EXPECT_NEAR (tracker.voicedProbability(), 0.01, 1e-15);
}

TEST (PitchTracker, TheBaselineKernelsDecideTheSameTrack)
{
    const auto signal = tonesSilenceNoiseAndAJump();
    std::vector<std::vector<PitchTracker::Estimate>> tracks;
    simd_test::forEachKernelForm (
        [&]
        {
            PitchTracker tracker;
            tracker.prepare (trackerSettings (55.0, 1200.0, 4));
            tracks.push_back (track (tracker, signal));
        });
    // The baseline's track comes last; every wider form's is held to it.
    ASSERT_GE (tracks.size(), 2u);
    const auto& baselineTrack = tracks.back();
    for (std::size_t form = 0; form + 1 < tracks.size(); ++form)
    {
        SCOPED_TRACE (::testing::Message() << "form " << form);
        ASSERT_EQ (tracks[form].size(), baselineTrack.size());
        std::size_t voiced = 0;
        for (std::size_t h = 0; h < baselineTrack.size(); ++h)
        {
            const auto &wide = tracks[form][h], &baseline = baselineTrack[h];
            // Voicing has to match exactly. On unvoiced hops the frequency is 0, so the tolerance
            // below is 0 as well and both sides must report exactly 0.
            ASSERT_EQ (baseline.voiced, wide.voiced) << "hop " << h;
            // The transforms round differently with fused multiply-adds, and only the transforms.
            ASSERT_NEAR (baseline.frequencyHz, wide.frequencyHz, 1e-9 * wide.frequencyHz) << "hop " << h;
            ASSERT_NEAR (baseline.voicedProbability, wide.voicedProbability, 1e-9) << "hop " << h;
            voiced += wide.voiced ? 1 : 0;
        }
        // Guards against a trivial pass: a track that was wholly voiced or wholly unvoiced would
        // compare little.
        EXPECT_GT (voiced, baselineTrack.size() / 2);
        EXPECT_LT (voiced, baselineTrack.size());
    }
}

TEST (PitchTracker, DecisionsMatchThePlainDecoder)
{
    const auto signal = tonesSilenceNoiseAndAJump();

    simd_test::forEachKernelForm (
        [&]
        {
            const auto settings = trackerSettings (55.0, 1200.0, 4);
            PitchTracker tracker;
            tracker.prepare (settings);
            // Built inside the lambda and after prepare, so each kernel form starts with an empty
            // history and the centres of its own tracker.
            PlainDecoder plain (tracker, settings);
            std::size_t voiced = 0, hops = 0;
            const std::size_t frame = tracker.detector().frameLength();
            for (std::size_t start = 0; start + frame <= signal.size(); start += hop, ++hops)
            {
                const auto estimate = tracker.process (signal.data() + start);
                // Must follow process, since it reads the candidates and voicing of the hop just
                // handled.
                const auto expected = plain.hop (tracker.candidates(), tracker.voicedProbability());
                // All three fields are compared without tolerance: both decoders start from the
                // same candidates, so rounding in the transforms cannot separate them.
                ASSERT_EQ (estimate.voiced, expected.voiced) << "hop " << hops;
                ASSERT_EQ (estimate.frequencyHz, expected.frequencyHz) << "hop " << hops;
                ASSERT_EQ (estimate.voicedProbability, expected.voicedProbability) << "hop " << hops;
                voiced += estimate.voiced ? 1 : 0;
            }
            EXPECT_GT (voiced, hops / 3);
            EXPECT_LT (voiced, hops);
        });
}

TEST (PitchTracker, ProcessAndResetAllocateNothing)
{
    PitchTracker tracker;
    tracker.prepare (trackerSettings (55.0, 1200.0, 4));
    auto signal = pitch_test::sawtooth (rate / 180.0, 12000);
    const auto higher = pitch_test::sine (rate / 700.0, 12000, 0.3);
    signal.insert (signal.end(), higher.begin(), higher.end());
    // Opened after prepare and after the signal is built, as both may allocate.
    testing::CountingScope scope;
    auto estimates = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Calls process directly because track collects its estimates in a growing vector, which
        // would be counted.
        for (std::size_t start = 0; start + tracker.detector().frameLength() <= signal.size(); start += hop)
            estimates += tracker.process (signal.data() + start).voiced ? 1 : 0;
        tracker.reset();
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    // Shows that the counted passes reached voiced decisions and not just the early undecided
    // hops.
    EXPECT_GT (estimates, 0);
}
} // namespace
} // namespace corvane::dsp
