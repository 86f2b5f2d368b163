#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace corvane::guitar
{
/** A real-input transform of N points (a power of two, at least 4) in float through one complex
    transform of N / 2: the even samples ride as real parts, the odd ones as imaginary parts, and one
    pass untangles the two halves' spectra. The complex transform keeps its real and imaginary parts
    apart, so eight butterflies run side by side. Its spectra are in slot order, bin rev (s) in slot
    s below N / 2 (rev reversing the slot's bits) and bin N / 2 in slot N / 2, laid out as
    spectra::place has it: a convolution only multiplies spectra bin by bin, so the forward
    transform reads its samples and the inverse writes them in natural order with no reordering
    pass, and products take the parts with no shuffling. Tables are built in prepare; forward and
    inverse allocate nothing and may run on the audio thread. */
class RealFft
{
public:
    /** work holds N / 2 of them: the complex transform's N / 2 real parts, then its imaginary parts. */
    using Work = std::complex<float>;

    /** Builds the tables for N points. Not on the audio thread. */
    void prepare (int points);

    int points() const { return 2 * half; }

    /** Bin k, for k from 0 to N / 2, of a spectrum forward made. */
    std::complex<float> bin (const std::complex<float>* bins, int k) const;

    /** Bins 0..N/2, in slot order and layout, of the N samples firstHalf (N/2 samples) then
        secondHalf (N/2 samples, or zeros when null). work holds N/2 values. */
    void forward (const float* firstHalf, const float* secondHalf, Work* work,
                  std::complex<float>* bins) const;

    /** The N real samples of bins 0..N/2 in slot order and layout (a real signal's spectrum; the
        imaginary parts of bins 0 and N/2 are taken as 0), scaled by 1 / N, left in work (N/2
        values) for sample and addSamples to read. */
    void inverse (const std::complex<float>* bins, Work* work) const;
    void inverse (const std::complex<double>* bins, Work* work) const;

    /** Sample i of the signal inverse left in work. */
    float sample (const Work* work, int i) const;

    /** out[i] += sample (work, from + i) for i below count; from is even. */
    void addSamples (const Work* work, int from, int count, float* out) const;

private:
    /** From 32 points on the inverse leaves its last stage to sample and addSamples, which take
        each output where it is wanted: overlap-save reads only half of them. */
    bool lastStageLeft() const { return half >= 16; }
    /** The inverse's time-split stages from slot order, in place. */
    void timeSplitStages (float* re, float* im) const;

    int half = 0;
    std::vector<std::uint32_t> reversed;
    /** e^(-2 pi i rev (s) / N) for slots s below N / 2. */
    std::vector<float> cosines, sines;
    /** Each butterfly stage's factors from the span of 4 on, e^(-pi i j / span) for j below the
        span, stage after stage. */
    std::vector<float> stageCosines, stageSines;
};
} // namespace corvane::guitar
