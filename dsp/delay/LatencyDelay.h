#pragma once

#include <vector>

namespace corvane::dsp
{
/** Delays the unprocessed signal by a plug-in's reported latency, so a bypassed instance stays in time
    with the processed one. The lines are fed in every block, bypassed or not, so switching to bypass
    continues without a gap. Allocates only in prepare. */
class LatencyDelay
{
public:
    /** One zeroed line of max (maximumDelay, 0) + 1 samples per channel; the shared write position 0. */
    void prepare (int channels, int maximumDelay);
    /** Audio thread. Silent lines, write position 0; allocates nothing. */
    void reset();

    /** Audio thread. Writes every sample of the first min (bufferChannels, inputChannels, lines)
        channels into the lines. With replace set, each such channel is replaced by its samples
        clamp (delay, 0, length - 1) earlier and the buffer's other channels are cleared. */
    void process (float* const* channels, int bufferChannels, int samples, int inputChannels, int delay,
                  bool replace);

    int lineCount() const { return lines; }
    int lineLength() const { return length; }

private:
    std::vector<float> storage;
    int lines = 0, length = 0;
    int position = 0;
};
} // namespace corvane::dsp
