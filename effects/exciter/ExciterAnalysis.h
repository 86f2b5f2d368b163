#pragma once

#include "dsp/spectrum/Fft.h"
#include "effects/exciter/ExciterEngine.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <cstring>

namespace corvane::exciter
{
/** The input, the output and the added signal, written by the audio thread and read by the editor
    without a lock. The rings hold twice the analysed window, so a reader that copies the window
    while the writer goes on can tell from the count whether it got one consecutive run. */
struct AnalysisFifo
{
    static constexpr int size = 4096;
    static constexpr int ringSize = 2 * size;
    /** The rings, each of one stereo signal, an element a frame's left and right. */
    enum Ring
    {
        input,
        output,
        added,
        ringCount
    };
    /** One channel of a ring's signal: stream s is half s % 2 of ring s / 2 (see half). */
    enum Stream
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight,
        addedLeft,
        addedRight,
        streamCount
    };

    /** A frame's left and right as one element, left in the low half, so the pair moves in one
        store. A word rather than an atomic pair of floats, for which Clang calls libatomic. */
    static std::uint64_t pair (float left, float right) noexcept
    {
        std::uint32_t halves[2];
        std::memcpy (&halves[0], &left, sizeof left);
        std::memcpy (&halves[1], &right, sizeof right);
        return halves[0] | (std::uint64_t) halves[1] << 32;
    }
    /** The left (channel 0) or right (channel 1) of an element. */
    static float half (std::uint64_t element, size_t channel) noexcept
    {
        const auto bits = (std::uint32_t) (element >> (32 * channel));
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    std::array<std::array<std::atomic<std::uint64_t>, ringSize>, ringCount> rings {};
    std::atomic<std::uint64_t> count { 0 };
    std::atomic<double> sampleRate { 48000.0 };

    /** Not while the audio thread writes. */
    void clear (double rate);
    /** The most samples one push writes before it counts them, which a reader allows for. */
    static constexpr int burst = 64;

    /** What a push of frames writes besides the rings: each frame's output in place of its input,
        right null on a mono bus, and the outputs' peaks raised (NaN leaves a peak as it is). */
    struct Outputs
    {
        float* left = nullptr;
        float* right = nullptr;
        float peakLeft = 0.0f, peakRight = 0.0f;
    };
    /** Audio thread; the engine's first frameCount frames (at most burst) and the inputs they came
        from, written straight into the rings in one pass with the outputs. Non-finite values go in
        as 0; the dry pairs are not kept. The outputs may be the inputs. */
    void push (const float* lefts, const float* rights, const Engine::Frame* frames, int frameCount,
               Outputs& outputs) noexcept;
};

/** One analysis of the FIFO, levels in dB on the display axis. */
struct Analysis
{
    static constexpr int bands = 256;
    static constexpr int harmonicCount = 8;
    static constexpr float floor = -120.0f;

    std::array<float, bands> input, output, added;
    std::array<float, harmonicCount> harmonicLevels;
    double fundamentalHz = 0.0;
    double maxHz = 20000.0;
    bool valid = false;

    Analysis() { clear(); }
    void clear();
};

/** What analyse needs besides the FIFO; the editor's thread only. */
struct AnalysisWorkspace
{
    static constexpr int bins = AnalysisFifo::size / 2 + 1;

    AnalysisWorkspace();

    dsp::Fft fft;
    std::array<double, AnalysisFifo::size> window {};
    std::array<std::complex<double>, AnalysisFifo::size> buffer {};
    /** The window of every stream, copied from the rings in one consecutive run. */
    std::array<std::array<float, AnalysisFifo::size>, AnalysisFifo::streamCount> copy {};
    std::array<std::array<double, bins>, 3> magnitudes {}; // input, output, added
};

/** Spectra, fundamental and harmonic levels of the FIFO's last 4096 samples. */
void analyse (const AnalysisFifo& fifo, AnalysisWorkspace& workspace, Analysis& result);
} // namespace corvane::exciter
