#pragma once

#include "dsp/pitch/FastFft.h"

#include <complex>
#include <vector>

namespace corvane::dsp
{
/** The spectra of one real response cut into partitions of a fixed power-of-two size, each
    transformed at twice that size, as PartitionedConvolver multiplies them. Built off the audio
    thread; read by it. */
class PartitionedResponse
{
public:
    using Complex = FastFft::Complex;

    /** Room for responses of up to maxLength samples. Allocates. */
    void prepare (int partition, int maxLength);

    /** The response from samples, cut at the prepared maximum; `fft` is prepared to twice the
        partition. Allocates nothing. */
    void assign (const float* samples, int length, const FastFft& fft);

    int length() const { return frames; }
    int partitions() const { return count; }
    int partitionSize() const { return size; }
    int maxLength() const { return capacity * size; }
    const Complex* spectrum (int k) const
    {
        return spectra.data() + (std::size_t) k * 2 * (std::size_t) size;
    }

private:
    std::vector<Complex> spectra;
    int size = 0, capacity = 0, count = 0, frames = 0;
};

/** Zero-latency, uniformly partitioned overlap-save convolution of a stereo pair with one real
    response. The two channels ride as the real and imaginary parts of one complex transform, so
    a partition costs one forward and one inverse transform for both, and the output is each
    channel convolved with the response, from the first sample. */
class PartitionedConvolver
{
public:
    using Complex = FastFft::Complex;

    /** Sizes the transform and history for responses up to maxLength samples and clears. Allocates. */
    void prepare (int partition, int maxLength);

    /** The response to play from now on (null plays silence); its partition size must be the
        prepared one. Clears the history, so nothing heard before carries over. Audio thread. */
    void setResponse (const PartitionedResponse* newResponse);
    const PartitionedResponse* response() const { return playing; }

    /** Forgets the input heard so far. */
    void clear();

    /** Writes n samples of output; the outputs may be the inputs. A null right input convolves the
        left alone and leaves outRight unwritten. Audio thread; allocates nothing. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n);

private:
    void runPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n);
    /** The older partitions' share of the next block's spectrum. */
    void sumOlderPartitions();

    FastFft fft;
    const PartitionedResponse* playing = nullptr;
    int size = 0, slots = 0, position = 0, newest = 0;
    /** The block before and the block filling, each in the bit-reversed order of size points. */
    std::vector<Complex> previous, current;
    std::vector<Complex> work, older, history;
    /** Entry i is i with its log2 (size) bits reversed. */
    std::vector<std::size_t> halfReversed;
    /** The input spectrum of a piece that does not end a block; one that does goes straight into
        its history slot. */
    std::vector<Complex> partial;
};
} // namespace corvane::dsp
