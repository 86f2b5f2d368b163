#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** A small stereo reverb: pre-delay, two all-pass diffusers per side, eight damped lines mixed by
    a Householder matrix, and a mid/side output with width and mix. Processes 64-bit samples in
    place; allocates only in prepare. */
class FdnReverb
{
public:
    /** Out-of-range values are clamped; values that are not numbers take the defaults. */
    struct Settings
    {
        double decay = 2.0;       ///< seconds to fall by 60 dB, 0.1..8
        double size = 1.0;        ///< line-length scale, 0.5..2
        double damping = 6000.0;  ///< Hz, 1000..20000
        double preDelayMs = 20.0; ///< 0..250
        double mix = 0.3;         ///< wet share, 0..1
        double width = 1.0;       ///< side gain of the wet signal, 0..2
        double diffusion = 1.0;   ///< all-pass gain scale, 0..1.2
    };

    static constexpr int lineCount = 8;

    void prepare (double sampleRate);
    void setParameters (const Settings& settings);
    void reset();
    /** Audio thread. channelCount 1 or 2. */
    void process (double* const* channels, int channelCount, int count);

    const Settings& settings() const { return current; }
    int lineLength (int line) const { return lengths[(std::size_t) line]; }
    int preDelaySamples() const { return preDelay; }
    double dampingCoefficient() const { return damping; }

private:
    struct Line
    {
        std::vector<double> data;
        std::size_t write = 0;

        void clear();
        /** The value written `delay` samples ago. */
        double read (std::size_t delay) const;
        void push (double value);
    };

    double allPass (Line& line, double input, double gain);

    double rate = 48000.0;
    Settings current;
    std::array<Line, 2> preDelayLines;
    std::array<Line, 4> allPasses; // left 1, left 2, right 1, right 2
    std::array<Line, lineCount> lines;
    std::array<int, lineCount> lengths {};
    std::array<double, lineCount> gains {};
    std::array<double, lineCount> filters {};
    double damping = 0.0;
    int preDelay = 0;
    double mix = 0.0, width = 0.0, smoothing = 0.0;
    bool prepared = false;
};
} // namespace corvane::dsp
