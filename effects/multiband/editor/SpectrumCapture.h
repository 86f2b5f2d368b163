#pragma once

#include "effects/multiband/CaptureRing.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <functional>

namespace corvane::multiband
{
/** The capture ring's only reader: claims it, follows it on the editor's tick, cuts the frames
    into blocks of 2048 and turns each block into an input and an output spectrum in dB. Message
    thread; allocates nothing after construction. */
class SpectrumCapture
{
public:
    static constexpr int order = 11, blockFrames = 1 << order, bins = blockFrames / 2 + 1;
    static constexpr int framesPerPass = 8192;
    static constexpr float floorDb = -120.0f;

    /** Claims the ring; a reader that finds it claimed stays idle. */
    explicit SpectrumCapture (CaptureRing& ring);
    ~SpectrumCapture();

    /** Reads what was published since the last call; once a spectrum exists, blocks completing
        on an odd tick are dropped untransformed. */
    void update (bool evenTick);

    bool enabled() const noexcept { return claimed; }
    bool valid() const noexcept { return current; }
    bool hasSpectrum() const noexcept { return haveSpectrum; }
    std::int64_t epochSeen() const noexcept { return epoch; }
    std::int64_t generation() const noexcept { return spectra; }
    double sampleRate() const noexcept { return rate; }
    /** 0 input, 1 output; bin k lies at k × rate / 2048 Hz. */
    const std::array<float, bins>& spectrum (int which) const noexcept
    {
        return levels[(size_t) (which != 0)];
    }

    /** Sees every completed block's raw frames (four columns of blockFrames) before it is
        transformed or dropped; for checking that blocks hold consecutive frames. */
    std::function<void (const std::array<std::array<float, 2 * blockFrames>, 4>&)> blockObserver;

private:
    void restart();
    void transform();

    CaptureRing& ring;
    bool claimed = false, current = false, haveSpectrum = false;
    juce::dsp::FFT fft { order };
    std::array<float, (size_t) framesPerPass * 4> frames {};
    std::array<std::array<float, 2 * blockFrames>, 4> channels {};
    std::array<std::array<float, bins>, 2> levels {};
    std::array<float, blockFrames> window {};
    std::int64_t fill = 0, epoch = 0, spectra = 0;
    double rate = 48000.0;
};
} // namespace corvane::multiband
