#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::dsp
{
/** A delay-line pitch shifter of up to an octave either way: two read heads per channel move
    through a 40 ms window behind the writer at 2^(shift / 12) times its speed, crossfaded with a
    raised cosine so that a head is silent as it jumps from one end of the window to the other.
    From a semitone on, a jumping head lands up to 10 ms farther back, where the signal lines up with
    the other head's, so that a steady tone comes out at the set ratio.
    Samples are stored as floats, all else is double. A shift of (nearly) zero fades the shifted
    signal out and leaves the dry input. Only prepare allocates. */
class PitchShifter
{
public:
    struct Frame
    {
        float left, right;
    };

    /** Set-up: a rate that is not finite counts as 48000, others are clamped to 8000..384000.
        Sizes both lines, then clears. */
    void prepare (double sampleRate);
    /** Zeroes the lines and jumps the shift and the wet amount to their targets. */
    void clear();
    void reset() { clear(); }
    /** The target shift in semitones, clamped to -12..12 (0 when not finite); reached by a 20 ms glide. */
    void setShift (double semitones);
    void setSemitones (double semitones) { setShift (semitones); }

    /** Audio thread: one stereo frame. Before prepare it is returned unchanged. */
    Frame processSample (float left, float right);
    /** Audio thread: one mono frame through the left line alone; the right line is left as it is. */
    float processSample (float input);
    /** Audio thread: count stereo frames in place, each as processSample gives it; a resting
        shifter copies its input into the lines a run at a time. */
    void processBlock (float* left, float* right, int count);

    double windowLength() const { return window; }
    std::size_t lineLength() const { return lines[0].size(); }
    double targetShift() const { return target; }
    double currentShift() const { return shift; }
    double wetAmount() const { return wet; }
    double phase() const { return headPhase; }
    /** Weight of the first head in the last frame; the second gets the rest. */
    double headWeight() const { return weight; }
    double readRatio() const { return ratio; }

private:
    void updateSmoothing();
    template <std::size_t channels>
    void step (const float* in, float* out);
    /** Moves the heads a frame on; a head that jumps lands lined up with the other. */
    void advance();
    bool resting() const;
    /** Frames while the shifter rests, from the first; how many it took. */
    int restingRun (float* left, float* right, int count);

    std::array<std::vector<float>, 2> lines; // left, right; lineLengthFor the window and span
    std::size_t writeIndex = 0;
    double window = 1920.0; // 40 ms at 48 kHz
    double headPhase = 0.25;
    double shift = 0.0, target = 0.0;
    double wet = 0.0;
    double glide = 0.0;
    double weightPhase = -1.0; // outside 0..1, so the first frame computes the weight
    double weight = 0.0;
    double ratioShift = 1e300; // no real shift, so the first frame computes the ratio
    double ratio = 1.0;
    std::size_t span = 0;             // how far past its place a landing head may stand
    double offsets[2] = { 0.0, 0.0 }; // each head's samples beyond its place, since it landed
    std::vector<double> scratch;      // for working out where a head lands
};
} // namespace corvane::dsp
