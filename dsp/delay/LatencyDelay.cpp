#include "dsp/delay/LatencyDelay.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvane::dsp
{
namespace
{
// Reads that must happen before a write that would spoil them go through this much stack.
constexpr int scratchSamples = 1024;

int wrapped (int index, int length)
{
    return index >= length ? index - length : index;
}

// (position + step) mod length without a division in the common case of a step shorter than the line.
int advanced (int position, int step, int length)
{
    return step < length ? wrapped (position + step, length) : (int) (((long) position + step) % length);
}

// Copies count (at most length) samples into the line from index at on: two segments at most.
void toLine (float* line, int length, int at, const float* input, int count)
{
    const int first = std::min (count, length - at);
    std::memcpy (line + at, input, sizeof (float) * (std::size_t) first);
    if (count > first)
        std::memcpy (line, input + first, sizeof (float) * (std::size_t) (count - first));
}

void fromLine (const float* line, int length, int from, float* output, int count)
{
    const int first = std::min (count, length - from);
    std::memcpy (output, line + from, sizeof (float) * (std::size_t) first);
    if (count > first)
        std::memcpy (output + first, line, sizeof (float) * (std::size_t) (count - first));
}
#if CORVANE_DSP_WIDE
// Blocks up to this long take one pass where the processor runs AVX2: there a call's fixed cost
// outweighs the copies', which beyond it move the samples faster.
constexpr int onePassLongest = 128;

// Moves count samples of io into the line at out while io takes the line's samples at in, where no
// sample read is one written before it here. Each group of eight reads before it writes, which is all
// that order needs, so the stretches read and written may overlap.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void exchange (float* out, const float* in, float* io, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m256 earlier = _mm256_loadu_ps (in + i), newer = _mm256_loadu_ps (io + i);
        _mm256_storeu_ps (out + i, newer);
        _mm256_storeu_ps (io + i, earlier);
    }
    for (; i < count; ++i)
    {
        const float earlier = in[i];
        out[i] = io[i];
        io[i] = earlier;
    }
}

// Every channel replaced by its samples d earlier while the lines take them in, for a block no longer
// than d (0 < d < length): no sample read was written in the same block, so one pass does both, split
// only where the read or the write position wraps, which is where it wraps for every line.
CORVANE_DSP_TARGET_AVX2 void replaceInOnePass (float* storage, int length, int position,
                                               float* const* channels, int active, int samples, int d)
{
    int at = position, from = wrapped (position + length - d, length);
    for (int done = 0; done < samples;)
    {
        const int count = std::min ({ samples - done, length - at, length - from });
        float* line = storage;
        for (int c = 0; c < active; ++c, line += length)
            if (channels[c] != nullptr)
                exchange (line + at, line + from, channels[c] + done, count);
        at = wrapped (at + count, length);
        from = wrapped (from + count, length);
        done += count;
    }
}
#endif

// One channel replaced by its samples d earlier (0 < d < length) while the line takes them in.
// Apart from the plain recording path, so that path does without this one's stack scratch.
void replaceWithEarlier (float* line, int length, int position, float* audio, int samples, int d)
{
    int at = position;
    for (int done = 0; done < samples;)
    {
        float* chunk = audio + done;
        const int remaining = samples - done;
        const int readFrom = wrapped (at + length - d, length);
        // Reading first is right while nothing read was written in the same chunk (at most d
        // samples); writing first while nothing read is overwritten (at most length - d).
        const int readFirst = std::min ({ remaining, scratchSamples, d });
        const int writeFirst = std::min (remaining, length - d);
        int count = 0;
        if (readFirst >= writeFirst)
        {
            count = readFirst;
            std::array<float, scratchSamples> earlier;
            fromLine (line, length, readFrom, earlier.data(), count);
            toLine (line, length, at, chunk, count);
            std::memcpy (chunk, earlier.data(), sizeof (float) * (std::size_t) count);
        }
        else
        {
            count = writeFirst;
            toLine (line, length, at, chunk, count);
            fromLine (line, length, readFrom, chunk, count);
        }
        at = wrapped (at + count, length);
        done += count;
    }
}
} // namespace

void LatencyDelay::prepare (int channels, int maximumDelay)
{
    lines = std::max (channels, 0);
    length = std::max (maximumDelay, 0) + 1;
    storage.assign ((std::size_t) lines * (std::size_t) length, 0.0f);
    position = 0;
}

void LatencyDelay::reset()
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    position = 0;
}

void LatencyDelay::process (float* const* channels, int bufferChannels, int samples, int inputChannels,
                            int delay, bool replace)
{
    if (channels == nullptr || samples <= 0)
        return;
    const int active = std::max (0, std::min ({ bufferChannels, inputChannels, lines }));
    if (replace)
        for (int c = active; c < bufferChannels; ++c)
            if (channels[c] != nullptr)
                std::fill (channels[c], channels[c] + samples, 0.0f);
    if (active == 0 || length == 0)
        return;
    const int d = std::clamp (delay, 0, length - 1);
#if CORVANE_DSP_WIDE
    if (replace && d > 0 && samples <= std::min (d, onePassLongest) && simd::hasAvx2())
    {
        replaceInOnePass (storage.data(), length, position, channels, active, samples, d);
        position = advanced (position, samples, length);
        return;
    }
#endif
    // Only the newest length samples survive in the line.
    const int kept = std::min (samples, length);
    const int keptAt = advanced (position, samples - kept, length);
    for (int c = 0; c < active; ++c)
    {
        float* line = storage.data() + (std::size_t) c * (std::size_t) length;
        float* audio = channels[c];
        if (audio == nullptr)
            continue;
        if (!replace || d == 0)
            toLine (line, length, keptAt, audio + samples - kept, kept);
        else
            replaceWithEarlier (line, length, position, audio, samples, d);
    }
    position = advanced (position, samples, length);
}
} // namespace corvane::dsp
