#pragma once

namespace corvane::dsp
{
/** One stereo sample split at a frequency: mid and side of the part above it, and of the part
    below it. */
struct BandSplit
{
    float mid = 0.0f, side = 0.0f, lowMid = 0.0f, lowSide = 0.0f;

    struct Pair
    {
        float left = 0.0f, right = 0.0f;
    };

    /** Left and right again with the high mid, the high side and the low side scaled; the low mid
        always passes whole. */
    Pair combine (float midGain, float sideGain, float lowSideGain) const noexcept
    {
        return { midGain * mid + sideGain * side + lowMid + lowSideGain * lowSide,
                 midGain * mid - sideGain * side + lowMid - lowSideGain * lowSide };
    }
};

/** A first-order low-pass split of a stereo signal, the high part being what the low-pass leaves;
    the two parts sum back to the input. A frequency or rate not above 0 turns the split off.
    Allocates nothing; one thread. */
class BandSplitter
{
public:
    void prepare (double sampleRate) noexcept;
    void setFrequency (float hz) noexcept;
    void reset() noexcept { lowLeft = lowRight = 0.0; }
    /** Inline: a call per sample would make a caller's loop keep its state in memory. */
    BandSplit split (float left, float right) noexcept
    {
        BandSplit out;
        double l = left, r = right;
        if (coeff > 0.0)
        {
            lowLeft += (l - lowLeft) * coeff;
            lowRight += (r - lowRight) * coeff;
            l -= lowLeft;
            r -= lowRight;
            out.lowMid = (float) ((lowLeft + lowRight) * 0.5);
            out.lowSide = (float) ((lowLeft - lowRight) * 0.5);
        }
        out.mid = (float) ((l + r) * 0.5);
        out.side = (float) ((l - r) * 0.5);
        return out;
    }

    double coefficient() const noexcept { return coeff; }

    /** The two low parts, for a caller that runs the same recurrence in a loop of its own. */
    struct Lows
    {
        double left = 0.0, right = 0.0;
    };
    Lows lows() const noexcept { return { lowLeft, lowRight }; }
    void setLows (Lows state) noexcept
    {
        lowLeft = state.left;
        lowRight = state.right;
    }

private:
    double rate = 48000.0;
    float frequency = 0.0f;
    double coeff = 0.0;
    double lowLeft = 0.0, lowRight = 0.0;
};
} // namespace corvane::dsp
