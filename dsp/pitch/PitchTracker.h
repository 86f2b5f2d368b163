#pragma once

#include "dsp/pitch/Yin.h"

#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** A smoothed pitch track with a voicing decision: every YIN trough becomes a candidate weighted by
    a prior over thresholds, and a hidden Markov model over pitch bins, each voiced and unvoiced,
    is decoded by Viterbi a fixed number of hops late (after Mauch and Dixon, "pYIN", ICASSP 2014).
    Allocates nothing after prepare. */
class PitchTracker
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double minHz = 65.0, maxHz = 1200.0; ///< range of the detector and of the bins
        std::size_t windowSize = 1024;       ///< detector window in samples
        double binCents = 10.0;              ///< width of one pitch bin
        std::size_t maxStep = 12;            ///< largest move between hops, in bins
        std::size_t lookBack = 6;            ///< decision delay in hops
        double stickiness = 0.99;            ///< chance of keeping the voicing from hop to hop
        double gateDb = -60.0;               ///< frames below this RMS have no candidates
        std::size_t thresholdCount = 100;    ///< YIN thresholds in the prior
        std::size_t hopSize = 0;             ///< samples between hops' frames, 0 when unrelated
    };

    struct Estimate
    {
        double frequencyHz = 0.0;       ///< 0 when unvoiced
        double voicedProbability = 0.0; ///< 0 when unvoiced
        bool voiced = false;
    };

    struct Candidate
    {
        double frequencyHz = 0.0;
        double probability = 0.0;
    };

    /** Throws std::invalid_argument, keeping the previous state, on a refusal; then resets. */
    void prepare (const Settings& settings);
    void reset();

    /** Audio thread. One hop: `frame` holds detector().frameLength() samples, the newest last.
        Decides the hop lookBack hops old. */
    Estimate process (const float* frame);

    const Yin& detector() const { return yin; }
    std::size_t bins() const { return binCount; }
    std::size_t states() const { return 2 * binCount; }
    /** The candidates and voiced probability of the latest hop. */
    const std::vector<Candidate>& candidates() const { return current; }
    double voicedProbability() const { return voicing; }
    double binCentreHz (std::size_t bin) const;

private:
    struct Slot
    {
        /** The forward row this hop's step started from: a state's back-pointer is found again
            from it when a decision traces through the hop, so the step only carries values. */
        std::vector<double> previousForward;
        std::vector<Candidate> candidates;
        double voicedProbability = 0.0;
    };

    void findCandidates();
    void observe();
    void step (Slot& slot);
    /** The state before `state` on its best path, from the forward row that preceded it. */
    std::size_t backPointer (const std::vector<double>& previousForward, std::size_t state) const;
    Estimate decide() const;

    Settings settings;
    Yin yin;
    std::size_t binCount = 0;
    double gate = 0.0;
    std::vector<double> thresholds, prior, transitions;
    double logStay = 0.0, logSwitch = 0.0;
    std::vector<double> forward, next, observations;
    std::vector<Slot> ring;
    std::vector<Candidate> current;
    std::vector<Yin::Trough> troughList;
    /** The smallest trough value up to each trough. */
    std::vector<double> lowestSoFar;
    /** Two bin widths as a frequency ratio: candidates beyond it cannot refine the pitch. */
    double nearRatio = 2.0;
    double voicing = 0.0;
    std::size_t frames = 0, ringIndex = 0;
    /** The first state of the newest row holding its largest value, found as the step renormalises;
        taking away that value keeps the same state first. */
    std::size_t bestState = 0;
    bool wideSearch = false;
};
} // namespace corvane::dsp
