#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** Eight one-channel PitchShifters stepped together, as a doubler's voices use them. Where the
    processor has AVX2 the eight voices run side by side in one float vector and each voice stays
    within 1e-6 of what a PitchShifter fed the same samples and shifts gives; elsewhere within float
    rounding. Only prepare allocates. */
class PitchShifterBank
{
public:
    static constexpr std::size_t voices = 8;

    /** What one voice stands at, as PitchShifter reports it. */
    struct Voice
    {
        const PitchShifterBank& bank;
        std::size_t index;

        double targetShift() const { return bank.target[index]; }
        double currentShift() const { return bank.shift[index]; }
        double wetAmount() const { return bank.wet[index]; }
        double phase() const { return bank.phase[index]; }
    };

    /** Set-up as PitchShifter::prepare, for every voice; then clears. */
    void prepare (double sampleRate);
    /** Zeroes the lines and jumps every voice's shift and wet amount to its target. */
    void clear();
    /** One voice's target shift in semitones, clamped to -12..12 (0 when not finite). */
    void setShift (std::size_t voice, double semitones);
    /** setShift for every voice at once. */
    void setShifts (double semitones);
    /** Whether voices k and k + 4 (k < 4), given the same shifts, are the left and right lines of one
        stereo PitchShifter: the upper voice's heads then land where the lower one's do. */
    void linkPairs (bool linked) { pairsLinked = linked; }

    /** Audio thread: one frame of all eight voices. Before prepare the inputs come back unchanged. */
    void process (const float* in, float* out) noexcept;
    /** Audio thread: count frames, frame j's eight voices at in + 8 j; as count calls of process. */
    void processBlock (const float* in, float* out, int count) noexcept;

    /** Whether the first voices may step without the rest (processFirstBlock) and the rest be
        taken up again (restartFrom): no shift glides and no head lands where the signal lines up. */
    bool halvesApart() const noexcept { return !gliding && !splicing(); }
    /** Audio thread, where AVX2 runs and halvesApart holds: processBlock for voices 0 to running - 1
        alone (running 2 or 4), to the bit. The others' lines are left as they are or hold stand-ins,
        and so do their outputs; their phases move on. */
    void processFirstBlock (const float* in, float* out, int count, std::size_t running) noexcept;
    /** Audio thread, where halvesApart holds: voices first to 7 (first 2 or 4) start again from
        silence framesBack frames before the writer, at phases from (eight, voice 0's first);
        replayRest then takes them frame by frame back to it. Their phases themselves stay. */
    void restartFrom (std::size_t first, const double* from, std::size_t framesBack) noexcept;
    /** count of those frames, eight samples a frame in and out, of which those voices' count. */
    void replayRest (const float* in, float* out, int count) noexcept;

    Voice voice (std::size_t index) const { return { *this, index }; }
    double windowLength() const { return window; }
    /** Samples per voice's line. */
    std::size_t lineLength() const { return length; }

private:
    using Lanes = std::array<double, voices>;

    void processPlain (const float* in, float* out) noexcept;
    /** Steps the shifts and wet amounts a frame on; whether a shift left its phase step behind. */
    bool glideWide() noexcept;
    void processWide (const float* in, float* out) noexcept;
    // The runs of up to count frames return how many they took: fewer where a splicing voice's head
    // jumped, which lands before the frames after it.
    int processGlidingWide (const float* in, float* out, int count) noexcept;
    int processSettledWide (const float* in, float* out, int count) noexcept;
    /** Whether every voice stands where voice 0 does (its heads may have landed elsewhere), so that
        one voice's steps serve them all. */
    bool uniform() const noexcept;
    int processUniformWide (const float* in, float* out, int count) noexcept;
    /** Where each voice's line begins in `lines`, where the writer stands and the lines' length,
        held in locals through a block's frames. */
    struct Cursor
    {
        std::array<float*, voices> starts;
        std::size_t at, length;
    };
    Cursor cursor() noexcept;
    /** landed: whether any head stands beyond its place (landedApart), so the taps take offsets. */
    template <bool landed>
    void frameWide (const float* in, float* out, Cursor& c, const double* phases, const float* weights,
                    const float* wets) noexcept;
    /** A frame's input written at the writer, the heads `read` then gives mixed by their weight and
        with the dry, and the writer moved on. */
    template <typename Read>
    void mixFrameWide (const float* in, float* out, Cursor& c, Read&& read) noexcept;

    /** Whether a voice's heads land lined up (PitchShifter's splice from a semitone on): the wide
        runs then end at a frame where a head jumps, so that it lands before the next frame reads. */
    bool splicing() const noexcept { return spliceOn; }
    /** Lands the heads that jumped since the phases stood at before, the writer moved on past the
        frame, as PitchShifter lands its heads. */
    void land (const double* before) noexcept;
    /** Whether any head stands beyond its place since it landed. */
    bool landedApart() const noexcept;
    /** Works out again whether any voice splices, after its shift, target or landings moved. */
    void updateSplicing() noexcept;

    /** One frame of voices 4 half to 4 half + 3 at phases p (all eight) and head weights weight
        (all eight): in and out hold those four voices' samples; lastTwo writes only the last two
        into their lines. */
    template <int half, bool lastTwo = false>
    void frameHalfWide (const float* in, float* out, Cursor& c, const double* p, const float* weight,
                        const float* wets) noexcept;
    void processLowerBlock (const float* in, float* out, int count) noexcept;
    void processPairBlock (const float* in, float* out, int count) noexcept;

    static constexpr int maxRun = 48;
    void updateSteps() noexcept;
    void updateStepsWide() noexcept;

    /** Writes a voice's sample at the writer; the first is copied past the end, so the sample
        after any tap lies next to it. */
    void write (std::size_t voice, float x) noexcept;

    std::vector<float> lines; // each voice's line of length samples and a copy of its first
    std::size_t length = 0, writeIndex = 0;
    std::size_t spliceSpan = 0; // how far past its place a landing head may stand
    double window = 1920.0;     // 40 ms at 48 kHz
    double glide = 0.0;
    bool gliding = true; // cleared once a frame's glides leave every shift and wet amount where it was
    alignas (32) Lanes phase {}, shift {}, target {}, wet {};
    // Each voice's phase step, worked out again only when its shift moves.
    alignas (32) Lanes step {}, stepShift {};
    // Each voice's heads' samples beyond their places, since they landed.
    alignas (32) Lanes offsetFirst {}, offsetSecond {};
    std::vector<double> scratch; // for working out where a head lands
    // Where replayRest writes the voices it takes up again, from which, and their phases meanwhile.
    std::size_t replayAt = 0, replayFirst = voices;
    alignas (32) Lanes replayPhase {};
    bool pairsLinked = false;
    bool spliceOn = false;
};
} // namespace corvane::dsp
