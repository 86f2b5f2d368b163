#pragma once

#include "dsp/reverb/FdnReverb.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvane::dsp
{
/** The room at the end of an instrument's chain: a fully wet FdnReverb added at a gliding level,
    two short cross-fed, high-passed reflections at a gliding level, and a stereo width. Each of
    the three parts switches itself off once it has nothing to add, so the defaults leave the
    signal untouched and cost nothing. Audio thread, except prepare, which allocates; nothing else
    does. */
class RoomStage
{
public:
    static constexpr int modeCount = 4;
    static constexpr int ringLength = 256;

    struct Settings
    {
        double reverbDb = -60.0;      ///< -59.9 dB or less is off
        double reflectionsDb = -60.0; ///< -59.9 dB or less is off
        double widthPercent = 100.0;  ///< 0..200: 0 mono, 100 as it is, 200 twice the side
        std::int32_t mode = 0;        ///< room 0..3, small to large

        bool operator== (const Settings& o) const
        {
            // One branch for the whole: instruments compare every block.
            return (reverbDb == o.reverbDb) & (reflectionsDb == o.reflectionsDb) &
                   (widthPercent == o.widthPercent) & (mode == o.mode);
        }
    };

    /** The reverb's settings in a room mode (clamped to 0..3). */
    static FdnReverb::Settings modeSettings (int mode);

    /** Rates that are not positive or not finite run as 48000; blocks are worked in pieces of at
        most maximumBlockSize (at least 1) samples. Applies the settings, then resets. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Takes the settings; a part switched on from off starts from silence at level 0 and glides in
        over 20 ms. Instruments call it every block, so a repeat of the last settings returns at
        once: it changes nothing. */
    void setParameters (const Settings& newSettings)
    {
        if (!(newSettings == requested))
            apply (newSettings);
    }
    /** Clears the reverb and the reflections and puts every level at its target. */
    void reset();
    /** In place, both channels; nothing before prepare or with a channel missing. */
    void process (float* left, float* right, int count)
    {
        if (reverbOn || reflectionsOn || widthOn)
            processActive (left, right, count);
    }

    bool reverbActive() const { return reverbOn; }
    bool reflectionsActive() const { return reflectionsOn; }
    bool widthActive() const { return widthOn; }
    double reverbLevel() const { return reverbGain; }
    double reflectionsLevel() const { return reflectionsGain; }
    double width() const { return widthFactor; }
    /** The reflections' delays in samples, of the left and of the right channel. */
    int leftDelay() const { return delay1; }
    int rightDelay() const { return delay2; }
    const FdnReverb& reverb() const { return network; }

private:
    void apply (const Settings& newSettings);
    void applyMode (int mode);
    template <bool gliding>
    void addReflections (float* left, float* right, int count);
    void clearReflections();
    void processActive (float* left, float* right, int count);

    // What every idle block reads comes first: the flags and the settings a repeat is matched with.
    bool reverbOn = false, reflectionsOn = false, widthOn = false;
    /** The last settings as given; a NaN never matches, so the first call applies. */
    Settings requested { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0 };
    Settings settings;
    int currentMode = -1;
    double rate = 48000.0;
    double glide = 0.0, highPass = 0.0, highPassKeep = 1.0;
    double reverbTarget = 0.0, reflectionsTarget = 0.0, widthTarget = 1.0;
    double reverbGain = 0.0, reflectionsGain = 0.0, widthFactor = 1.0;
    int delay1 = 34, delay2 = 58;
    std::array<double, ringLength> ringA {}, ringB {};
    unsigned writeIndex = 0;
    double lowA = 0.0, lowB = 0.0;
    std::vector<float> scratchLeft, scratchRight;
    FdnReverb network;
};

/** The name the drum and keyboard instruments know the stage by. */
using LevelStage = RoomStage;
} // namespace corvane::dsp
