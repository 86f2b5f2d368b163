#pragma once

#include "dsp/reverb/FdnReverb.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane::space
{
/** What the room engine renders; setSettings sanitises it. */
struct RoomSettings
{
    double size = 0.78;       ///< fraction of the room-size range
    double predelay = 32.0;   ///< ms
    double width = 1.35;      ///< side factor of the wet signal
    double damping = 4200.0;  ///< Hz, of the tail
    double brightness = 0.28; ///< 0 is -6 dB, 1 is +6 dB above 2 kHz
    double diffusion = 0.72;
    double early = -6.0; ///< dB
    double late = 0.0;   ///< dB
    double mix = 0.28;
    double output = 0.0; ///< dB
    double lowHz = 20.0;
    double highHz = 20000.0;
    double listenerX = 0.5; ///< fraction of the room width
    double listenerY = 0.5; ///< fraction of the room length
    int algorithm = 0;      ///< Hall, Room, Plate, Chamber, Infinite
    bool lowCut = false;
    bool highCut = false;
};

/** One early reflection of an image source. */
struct Reflection
{
    double delay = 0.0; ///< ms, the pre-delay included
    double gain = 0.0;
    double pan = 0.5; ///< 0 left .. 1 right
    double dirX = 0.0, dirY = 0.0;
};

/** A rectangular room heard at a movable listener: the two inputs are sources near the front
    wall, each with six mirror images for the early reflections, and a feedback-delay-network tail.
    Settings glide over 20 ms; the geometry follows every 32 frames. Audio thread, allocating only
    in prepare. */
class RoomEngine
{
public:
    static constexpr int reflectionCount = 12;
    static constexpr int recomputeInterval = 32;

    void setSettings (const RoomSettings& settings);
    void prepare (double sampleRate);
    void reset();

    /** The sums of the frames' early and late energies over a block. */
    struct Energies
    {
        double early = 0.0, late = 0.0;
    };

    /** One stereo frame; when bypassed the dry pair comes back while the room runs on. */
    std::pair<float, float> process (float inL, float inR, bool bypassed) noexcept;
    /** A block in place, frame for frame as the one-frame call would give it. Without `right` the
        left channel feeds both inputs and takes the average of the outputs. */
    Energies process (float* left, float* right, int count, bool bypassed) noexcept;

    const RoomSettings& targetSettings() const noexcept { return target; }
    const RoomSettings& currentSettings() const noexcept { return current; }
    const std::array<Reflection, reflectionCount>& currentReflections() const noexcept { return reflections; }
    const dsp::FdnReverb::Settings& tailSettings() const noexcept { return tailRecord; }
    /** The low and high cut switches as they glide between 0 and 1. */
    std::pair<double, double> cutAmounts() const noexcept { return { lowCutAmount, highCutAmount }; }
    double earlyEnergy() const noexcept { return earlyPower; }
    double lateEnergy() const noexcept { return latePower; }
    double rate() const noexcept { return sampleRate; }
    int lineLength() const noexcept { return (int) lineSize; }

    /** The room's width and length in metres for a size fraction. */
    static std::pair<double, double> roomDimensions (double size) noexcept;

private:
    void computeReflections() noexcept;
    bool glideHasArrived() const noexcept;
    /** The glide's step for one frame and, on every recomputeInterval-th frame, the geometry. */
    void advanceFrame() noexcept;
    /** The early reflections into both sides for the frame last written to the lines; `wide`
        reads the twelve taps four at a time. */
    std::pair<double, double> earlyReflections (std::size_t write, bool wide) noexcept;

    /** The frame's wet path from its early and late parts, its output and its energies. */
    void finishFrame (double earlyL, double earlyR, float tailL, float tailR, float dryL, float dryR,
                      bool bypassed, float* outLeft, float* outRight, Energies& sums) noexcept;
    /** The frame's output from its wet pair; without `outRight` the average goes to `outLeft`. */
    static void mixOut (double wetL, double wetR, float dryL, float dryR, double mix, double width, double gO,
                        bool bypassed, float* outLeft, float* outRight) noexcept;
    /** finishFrame for a stretch of a settled room, both channels' filters at once. */
    void finishSettledStretch (const double* earlyL, const double* earlyR, const float* tailL,
                               const float* tailR, const float* dryL, const float* dryR, int length,
                               bool bypassed, float* outLeft, float* outRight, Energies& sums) noexcept;

    dsp::FdnReverb tail;
    dsp::FdnReverb::Settings tailRecord;
    RoomSettings target, current;
    double lowCutAmount = 0.0, highCutAmount = 0.0;
    // The left input's line, then the right one's, so that one gather reads taps of both.
    std::vector<float> lines;
    std::size_t lineSize = 0;
    std::uint64_t writeIndex = 0;
    std::array<Reflection, reflectionCount> reflections {};
    std::array<double, reflectionCount> tapDelay {};
    // Per reflection, from computeReflections: its delay in samples and its gain into each side.
    std::array<double, reflectionCount> tapTarget {}, tapGainL {}, tapGainR {};
    // The same gains as the four sums take them: per tap of the left source, its gain into the left
    // and right sums, then the right source's tap's.
    std::array<double, 4 * 6> gainsBySum {};
    struct FilterStates
    {
        double split = 0.0, low = 0.0, high = 0.0;
    };
    std::array<FilterStates, 2> filters {};
    double shelfCoef = 0.0, lowCoef = 0.0, highCoef = 0.0;
    double earlyPower = 0.0, latePower = 0.0;
    /** 10^(dB / 20) of the last level asked for. */
    struct CachedGain
    {
        double of (double db) noexcept;
        double decibels = 0.0, gain = 1.0;
    };
    struct
    {
        CachedGain early, late, brightness, output;
    } gains;
    double sampleRate = 48000.0;
    double glideCoef = 0.0;
    std::uint64_t frameCounter = 0;
    bool prepared = false;
    /** The glide has arrived: current, taps and cut amounts equal their targets until the next change. */
    bool settled = false;
    /** Settled, and the reflections and tail record follow from the settings as they stand. */
    bool geometryCurrent = false;
};
} // namespace corvane::space
