#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace corvane::gate
{
/** Five seconds of input and output level at 60 points a second: a ring of 300 coded words the
    audio thread writes, each before the write count that makes it visible, and the editor reads
    without a lock. A code is round (dB x 10 + 1000) of a level held to -100 … +24 dB. */
class GateHistory
{
public:
    static constexpr int points = 300;
    using Snapshot = std::array<std::pair<float, float>, points>;

    /** Starts empty with a point every max (1, rate / 60) samples. Message thread, before audio. */
    void reset (double sampleRate) noexcept;

    /** One sample's input and output magnitudes. Audio thread. */
    void add (float input, float output) noexcept
    {
        inputPeak = input > inputPeak ? input : inputPeak;
        outputPeak = output > outputPeak ? output : outputPeak;
        if (++inPoint >= perPoint)
            writePoint();
    }

    /** add for each of n samples. */
    void addRun (const float* __restrict input, const float* __restrict output, int n) noexcept
    {
        // Up to the next point the peaks are plain maxima, kept in registers.
        for (int i = 0; i < n;)
        {
            const int stretch = std::min (n - i, perPoint - inPoint);
            float in = inputPeak, out = outputPeak;
            for (int k = i; k < i + stretch; ++k)
            {
                in = input[k] > in ? input[k] : in;
                out = output[k] > out ? output[k] : out;
            }
            inputPeak = in;
            outputPeak = out;
            inPoint += stretch;
            i += stretch;
            if (inPoint >= perPoint)
                writePoint();
        }
    }

    /** The code of a level: the bits 0-15 of an entry hold the input's, 16-31 the output's. */
    static std::uint64_t code (float level) noexcept;
    static float decode (std::uint64_t code) noexcept { return (float) code * 0.1f - 100.0f; }

    /** The 300 points in dB (input, output), oldest first; fewer are right-aligned behind pairs of
        -100 dB. Message thread. */
    void snapshot (Snapshot& out) const noexcept;

    std::uint64_t writeCount() const noexcept { return written.load (std::memory_order_acquire); }
    int samplesPerPoint() const noexcept { return perPoint; }

private:
    void writePoint() noexcept;

    std::array<std::atomic<std::uint64_t>, points> ring {};
    std::atomic<std::uint64_t> written { 0 };
    int inPoint = 0;
    int perPoint = 800;
    float inputPeak = 0.0f, outputPeak = 0.0f;
};
} // namespace corvane::gate
