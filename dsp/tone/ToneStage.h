#pragma once

#include <cstdint>
#include <limits>

namespace corvane::dsp
{
/** A small stereo tone block: a tilt equaliser around 1 kHz, then a state-variable filter that is a
    low-pass, high-pass or band-pass. Both halves glide to new settings (20 ms, stepped every 16
    samples) and switch themselves off when there is nothing left to do, so an idle stage returns at
    once. Audio thread, except prepare; allocates nothing. */
class ToneStage
{
public:
    struct Settings
    {
        double amount = 0.5;     ///< tilt position 0..1, 0.5 flat; 0 and 1 are -6 and +6 dB at the highs
        std::int32_t mode = 0;   ///< 0 low-pass, 1 high-pass, 2 band-pass, any other value no filter
        double cutoff = 20000.0; ///< Hz, 20..20000
        double resonance = 0.0;  ///< 0..1, Q 0.6..10

        bool operator== (const Settings& o) const
        {
            // One branch for the whole: instruments compare every block.
            return (amount == o.amount) & (mode == o.mode) & (cutoff == o.cutoff) &
                   (resonance == o.resonance);
        }
    };

    /** Rates that are not positive or not finite run as 48000. The block size is not needed: the
        stage works sample by sample in place. */
    void prepare (double sampleRate, int maximumBlockSize = 0);
    /** Clamps and takes the settings; a value that is not a number takes its default. Instruments
        call it every block, so a repeat of the last settings returns at once: it changes nothing. */
    void setParameters (const Settings& newSettings)
    {
        if (!(newSettings == requested))
            apply (newSettings);
    }
    /** Clears the filter states and puts every glide at its target. */
    void reset();
    /** In place; right may be null for one channel. */
    void process (float* left, float* right, int count)
    {
        if (tiltOn || filterOn)
            processActive (left, right, count);
    }

    bool tiltActive() const { return tiltOn; }
    bool filterActive() const { return filterOn; }
    double currentTiltDb() const { return tiltDb; }
    double currentCutoff() const { return cutoffHz; }
    /** 1 / Q of the filter. */
    double damping() const { return k; }
    double sampleRate() const { return rate; }

private:
    void apply (const Settings& newSettings);
    bool filterWanted() const;
    double openCutoff() const { return filterMode == 1 ? 5.0 : 0.45 * rate; }
    void updateFilter (double cutoff);
    void step16();
    void processActive (float* left, float* right, int count);

    // What every idle block reads comes first: the flags and the settings a repeat is matched with.
    bool tiltOn = false, filterOn = false;
    /** The last settings as given; a NaN never matches, so the first call applies. */
    Settings requested { std::numeric_limits<double>::quiet_NaN(), 0, 0.0, 0.0 };
    Settings settings;
    /** The mode the filter's weights are for: the last of 0..2 that was set. Another mode keeps
        them, so a filter that was on glides open and switches off instead of falling silent. */
    std::int32_t filterMode = 0;
    double rate = 48000.0;
    double smooth16 = 0.0, k1000 = 0.0;
    double tiltTargetDb = 0.0, tiltDb = 0.0, tiltGain = 1.0;
    double k = 1.0 / 0.6;
    double cutoffTarget = 20000.0, cutoffHz = 20000.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double lowWeight = 1.0, bandWeight = 0.0, highWeight = 0.0;
    double tiltState[2] {}, s1[2] {}, s2[2] {};
};
} // namespace corvane::dsp
