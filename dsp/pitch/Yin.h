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
        /** Samples between the frames of consecutive analyses when the caller slides them along
            a stream, 0 when frames are unrelated. A hop that divides the window lets each analysis
            keep the correlations of the window's older hop-long blocks and compute only the
            newest; the results are the same whichever frames came before. */
        std::size_t hopSize = 0;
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
    std::size_t fftSize() const { return whole.fft.size(); }
    const std::vector<double>& difference() const { return differences; }
    const std::vector<double>& normalised() const { return normalisedDifferences; }

    /** The hop-long blocks the window is cut into, 0 when the whole window is correlated at once. */
    std::size_t blockLength() const { return block; }

private:
    /** r(tau) = sum over j < window of x[j] x[j + tau] for tau up to the frame's reach, through one
        transform of two real signals and a real inverse at half the length. */
    struct Correlation
    {
        void prepare (std::size_t points);
        /** Reads signalLength samples of x (windowLength <= signalLength <= points); the result
            holds r(0 ... points - 1), valid up to lag signalLength - windowLength. */
        const double* run (const float* x, std::size_t windowLength, std::size_t signalLength, bool useWide);
        /** The same with the inverse worked in `out`, points / 2 values. */
        const double* run (const float* x, std::size_t windowLength, std::size_t signalLength, bool useWide,
                           FastFft::Complex* out);

        FastFft fft;
        /** The correlation is real, so its inverse runs at half the length. */
        FastFft halfFft;
        /** packed: the forward transform's points, filled in bit-reversed order; cross: the
            cross-spectrum's bins 0 ... N/2; folded: the half-length inverse's N/2 points. */
        std::vector<FastFft::Complex> packed, cross, folded;
    };

    /** The correlation of the whole window as the sum of its blocks' correlations, each worked
        out once while the frames slide and kept in `blockRows`. */
    const double* blockCorrelation (const float* x);

    double rate = 48000.0;
    std::size_t window = 0, shortestLag = 0, longestLag = 0;
    Correlation whole, blockPart;
    std::vector<double> differences, normalisedDifferences, energy;
    std::size_t block = 0, blocks = 0;
    /** One block's inverse transform per row, read as its lags; block m of the current frame in
        row (oldestRow + m) mod blocks. `summed` their sum in block order, `lastFrame` the frame
        they were taken from. */
    std::vector<FastFft::Complex> blockRows;
    std::vector<double> summed;
    std::vector<float> lastFrame;
    /** The rows in block order, set by each analysis. */
    std::vector<const double*> rowOrder;
    std::size_t oldestRow = 0;
    bool rowsKnown = false;

    double level = 0.0;
    /** The spectrum and normalisation loops run four lanes wide where the processor allows. */
    bool wide = false;
};
} // namespace corvane::dsp
