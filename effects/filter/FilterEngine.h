#pragma once

#include <array>
#include <cstddef>

namespace corvane::filter
{
/** One block's targets; setSettings replaces a non-finite number by its default and clamps. */
struct FilterSettings
{
    double cutoff = 2400.0;
    double resonance = 0.7;
    double depth = 0.0;
    double mix = 1.0;
    double bpm = 120.0;
    int type = 0;       ///< low pass, high pass, band pass, notch, peak, all pass
    int slope = 1;      ///< 0 = 12 dB/oct, 1 = 24 dB/oct
    int modulation = 0; ///< off, LFO, "Env", "Follow"
    int division = 2;   ///< "1/16", "1/8", "1/4", "1/2", "1 bar"
    bool bypass = false;
    int routing = 0; ///< "Main" crossfades, "Parallel" adds
};

/** Two cascaded trapezoidal state-variable stages with every type and slope running on every
    sample, so type, slope and modulation changes crossfade rather than click. Audio thread; never
    allocates or locks. */
class FilterEngine
{
public:
    static constexpr int typeCount = 6;

    /** Copies the settings and sanitises the copy against the current sample rate. */
    void setSettings (const FilterSettings& settings) noexcept;
    /** Clears every state and snaps every smoothed value to its target. */
    void prepare (double sampleRate, const FilterSettings& settings) noexcept;
    /** Filters in place; without a right channel the left one runs mono. */
    void process (float* left, float* right, int numSamples) noexcept;

    const FilterSettings& settings() const noexcept { return current; }
    double rate() const noexcept { return sampleRate; }
    /** The effective cutoff of the last sample. */
    double cutoffHz() const noexcept { return cutoff; }
    double inputPeak() const noexcept { return inPeak; }
    double outputPeak() const noexcept { return outPeak; }
    const std::array<double, typeCount>& typeWeights() const noexcept { return motion.typeWeight; }
    /** The smoothed slope, 0 (12 dB/oct) to 1 (24 dB/oct). */
    double smoothedSlope() const noexcept { return motion.slope; }

    /** The highest cutoff at a rate. */
    static double cutoffLimit (double sampleRate) noexcept;

private:
    struct Stage
    {
        double s1 = 0.0, s2 = 0.0;
    };
    struct Channel
    {
        Stage first;
        // The six second stages share their coefficients and are linear, so each one's state is a
        // fixed sum of stage one's and of these two, fed with stage one's k bp and lp: only they run.
        Stage band, low;
    };
    /** What one sample's filters share: k = 1 / Q and, for the tangent g and a1 =
        1 / (1 + g (g + k)), ga2 = 2 g a1, a2 = 2 a1 - 1 and gga2 = g ga2, which carry the states
        to the next sample without waiting for the band pass. */
    struct Coefficients
    {
        double k, ga2, a2, gga2;
    };
    /** The type weights, slope, mix and routing folded into the weights of the six signals the
        output sums: the input, stage one's k bp and lp, the band stage's k bp, the low stage's
        k bp plus the band stage's lp, and the low stage's lp. */
    struct Blend
    {
        double input, band, low, bandTwo, highTwo, lowTwo;
    };

    /** The per-block constants of advance. */
    struct Block
    {
        double phaseStep, decay, attack, release, logTarget, logLow, logHigh, mixTarget, slopeTarget,
            routingTarget, resonance, depth, smooth10, smooth5;
        int modulation, type;
    };
    /** The modulation sources and the smoothed values, kept apart from the rest so a block can
        run them in registers. */
    struct Motion
    {
        std::array<double, typeCount> typeWeight {};
        double logCutoffBase = 0.0, logCutoff = 0.0;
        double resonance = 0.7, depth = 0.0, mix = 1.0, slope = 1.0, routing = 0.0, modulationSignal = 0.0;
        double lfoPhase = 0.0, envelope = 0.0, trigger = 0.0;
        bool armed = true;
    };

    /** Moves the resonance, depth and base cutoff on by one sample. */
    static void advanceSettings (Motion& m, const Block& block) noexcept;
    /** Moves the modulation signal towards a source value and the effective cutoff after it on by
        one sample. */
    static void advance (Motion& m, double source, const Block& block) noexcept;
    /** The source value of the modulation in use; the LFO's from its phase. */
    static double sourceOf (const Motion& m, const Block& block) noexcept;
    /** Moves the type weights, slope, mix and routing on by one sample. */
    static void advanceBlend (Motion& m, const Block& block) noexcept;
    static Blend blendOf (const Motion& m) noexcept;
    /** The envelope, the trigger and the LFO's phase alone. */
    static void advanceSources (Motion& m, double level, const Block& block) noexcept;
    /** Which smoothed values one more sample would leave as they are: the blend's (type weights,
        slope, mix, routing), the settings' (resonance, depth, base cutoff) and, with no
        modulation, all of them. */
    struct Resting
    {
        bool blend, settings, all;
    };
    static Resting resting (const Motion& m, const Block& block) noexcept;
    /** The coefficients of a log cutoff and resonance, reusing the last tangent and quotients
        while they rest. */
    Coefficients resolve (double logCutoff, double resonance) noexcept;
    /** The coefficients of the stretch ahead from its log cutoffs and resonances, the resonances
        all alike when they rest. */
    void resolveAhead (int count, bool resonanceRests) noexcept;
    void clearStates() noexcept;
    /** Filters samples from .. count of the stretch ahead, with one set of coefficients or blend
        for the stretch unless they move; returns the first whose result is not finite (stage one's
        state left just after it), or count. */
    template <typename Sample, typename Filters>
    int filterAhead (Filters& filters, const Sample* x, Sample* y, int from, int count, bool cutoffMoves,
                     bool blendMoves) noexcept;
    FilterSettings current;
    double sampleRate = 48000.0;
    std::array<Channel, 2> channels {};
    Motion motion;
    double smooth10 = 0.0, smooth5 = 0.0;
    double cutoff = 2400.0;
    double inPeak = 0.0, outPeak = 0.0;
    // The tangent and exponential repeat while the cutoff rests; these keep the last ones.
    double lastLogCutoff = 0.0, lastCutoffHz = 0.0, lastG = 0.0;
    double lastResonance = 0.0, lastK = 0.0, lastA1 = 0.0;
    // The modulation runs a short stretch ahead of the filters, so the tangents of a moving cutoff
    // are worked out side by side instead of one after the other.
    static constexpr int stretch = 128;
    struct Ahead
    {
        std::array<double, stretch> logCutoff, resonance, k, ga2, a2, gga2;
        void put (std::size_t i, const Coefficients& c) noexcept
        {
            k[i] = c.k;
            ga2[i] = c.ga2;
            a2[i] = c.a2;
            gga2[i] = c.gga2;
        }
        Coefficients at (std::size_t i) const noexcept { return { k[i], ga2[i], a2[i], gga2[i] }; }
    };
    // One array a coefficient, so a moving cutoff's are worked out four at a time.
    Ahead ahead {};
    std::array<Blend, stretch> blends {};
};
} // namespace corvane::filter
