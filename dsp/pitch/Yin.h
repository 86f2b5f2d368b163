#pragma once

#include "dsp/pitch/FastFft.h"

#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** The YIN fundamental-frequency detector (de Cheveigné and Kawahara, "YIN, a fundamental frequency
    estimator for speech and music", JASA 2002): the difference function through one FFT, its
    cumulative-mean normalisation and the frame's RMS. Prepared off the audio thread; analyse and
    the readers allocate nothing. */
class Yin
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double minHz = 65.0;           ///< lowest detectable frequency
        double maxHz = 1200.0;         ///< highest detectable frequency
        std::size_t windowSize = 1024; ///< integration window in samples, at least 64
    };

    struct Trough
    {
        double lag = 0.0;   ///< samples, refined between lags
        double value = 0.0; ///< the normalised difference at the trough
    };

    /** Throws std::invalid_argument and keeps the previous settings and buffers on a refusal. */
    void prepare (const Settings& settings);

    /** Audio thread. Reads frameLength() samples. */
    void analyse (const float* frame);

    /** Audio thread. The refined lag of the first dip below `threshold`, or 0 when there is none. */
    double findLag (double threshold) const;

    /** Audio thread. Replaces `out` with every local minimum below `threshold`, in lag order; the
        caller reserves maxLag() + 1 entries so that nothing is allocated. */
    void troughs (double threshold, std::vector<Trough>& out) const;

    double rms() const { return level; }
    double sampleRate() const { return rate; }
    std::size_t minLag() const { return shortestLag; }
    std::size_t maxLag() const { return longestLag; }
    std::size_t windowSize() const { return window; }
    std::size_t frameLength() const { return window + longestLag; }
    std::size_t fftSize() const { return fft.size(); }
    const std::vector<double>& difference() const { return differences; }
    const std::vector<double>& normalised() const { return normalisedDifferences; }

private:
    double rate = 48000.0;
    std::size_t window = 0, shortestLag = 0, longestLag = 0;
    FastFft fft;
    /** The correlation is real, so its inverse runs at half the length. */
    FastFft halfFft;
    std::vector<double> differences, normalisedDifferences, energy;
    /** packed: the forward transform's N points, filled in bit-reversed order; cross: the
        cross-spectrum's bins 0 ... N/2; folded: the half-length inverse's N/2 points. */
    std::vector<FastFft::Complex> packed, cross, folded;

    double level = 0.0;
    /** The spectrum and normalisation loops run four lanes wide where the processor allows. */
    bool wide = false;
};
} // namespace corvane::dsp
