/*
 * Follows a ring that another thread keeps writing and turns its frames into dB spectra without
 * locks. Each update first checks for a new epoch, then copies frames out in passes, drops those
 * the writer may have overwritten, and fills blocks that transform() converts in place. Any gap in
 * the frames goes through restart(), so a block never joins frames from both sides of it.
 */
#include "effects/multiband/editor/SpectrumCapture.h"

#include <cmath>

namespace corvane::multiband
{
SpectrumCapture::SpectrumCapture (CaptureRing& r)
    : ring (r)
{
    std::uint8_t expected = 0;
    if (ring.captureClaimed.compare_exchange_strong (expected, 1))
    {
        // Starts at the newest published frame, so a new reader ignores the backlog.
        ring.captureRead.store (ring.capturePublished.load (std::memory_order_acquire),
                                std::memory_order_relaxed);
        claimed = true;
    }
    for (auto& spectrum : levels)
        spectrum.fill (floorDb);
    for (int j = 0; j < blockFrames; ++j)
        window[(size_t) j] =
            (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * j / (blockFrames - 1)));
}

SpectrumCapture::~SpectrumCapture()
{
    if (claimed)
        ring.captureClaimed.store (0);
}

void SpectrumCapture::restart()
{
    fill = 0;
    current = false;
    haveSpectrum = false;
}

void SpectrumCapture::update (bool evenTick)
{
    if (!claimed)
        return;
    const auto nowEpoch = ring.captureEpoch.load (std::memory_order_acquire);
    if (nowEpoch != epoch)
    {
        epoch = nowEpoch;
        rate = ring.captureRate.load (std::memory_order_relaxed);
        restart();
        // Skips frames from before the new epoch; the maximum keeps the read position from moving
        // backwards.
        ring.captureRead.store (juce::jmax (ring.captureRead.load (std::memory_order_relaxed),
                                            ring.captureEpochStart.load (std::memory_order_relaxed)),
                                std::memory_order_relaxed);
    }

    std::int64_t n = 0;
    do
    {
        const auto published = ring.capturePublished.load (std::memory_order_acquire);
        auto read = ring.captureRead.load (std::memory_order_relaxed);
        bool overrun = false;
        if (published - read > CaptureRing::frames)
        {
            read = published - CaptureRing::frames;
            overrun = true;
        }
        n = juce::jmin (published - read, (std::int64_t) framesPerPass);
        for (std::int64_t k = 0; k < n; ++k)
            for (int c = 0; c < 4; ++c)
                frames[(size_t) (k * 4 + c)] = ring.value (read + k, (CaptureRing::Column) c);

        // The writer runs up to a block past the published count: a copied frame whose slot it may
        // already have reached can hold a newer moment, so it counts as overrun like a late read.
        const auto written = ring.writtenAfterCopy();
        // Slots repeat every CaptureRing::frames, and the + 1 also rules out the frame being
        // written now. With read at 0 and written at frames + 2, reached is 3, so copied frames 0
        // to 2 are dropped.
        const auto reached = juce::jlimit ((std::int64_t) 0, n, written - CaptureRing::frames - read + 1);
        if (reached > 0)
            overrun = true;
        ring.captureRead.store (read + n, std::memory_order_relaxed);
        if (overrun)
            restart();

        for (std::int64_t k = reached; k < n; ++k)
        {
            for (int c = 0; c < 4; ++c)
                channels[(size_t) c][(size_t) fill] = frames[(size_t) (k * 4 + c)];
            if (++fill < blockFrames)
                continue;
            fill = 0;
            // Must run before transform(), which overwrites the channels.
            if (blockObserver)
                blockObserver (channels);
            if (evenTick || !haveSpectrum)
                transform();
        }
    } while (n == framesPerPass);
}

void SpectrumCapture::transform()
{
    for (auto& channel : channels)
    {
        for (int j = 0; j < blockFrames; ++j)
            channel[(size_t) j] *= window[(size_t) j];
        // The transform needs twice the block length, and the upper half still holds the last
        // result.
        std::fill (channel.begin() + blockFrames, channel.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform (channel.data());
    }
    for (int s = 0; s < 2; ++s)
    {
        const auto& a = channels[(size_t) (2 * s)];
        const auto& b = channels[(size_t) (2 * s + 1)];
        for (int k = 0; k < bins; ++k)
        {
            // A full-scale sine peaks near 512 after this window (2048 / 2 / 2), so when both
            // channels carry it the level reads about 0 dB.
            const float m =
                std::sqrt ((a[(size_t) k] * a[(size_t) k] + b[(size_t) k] * b[(size_t) k]) / 2.0f) / 512.0f;
            levels[(size_t) s][(size_t) k] =
                m > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (m)) : floorDb;
        }
    }
    ++spectra;
    haveSpectrum = true;
    // The epoch may have moved on during this pass; the spectrum then counts as not valid.
    current = ring.captureEpoch.load (std::memory_order_acquire) == epoch;
}
} // namespace corvane::multiband
