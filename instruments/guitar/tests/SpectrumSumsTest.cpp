#include "instruments/guitar/SpectrumSums.h"

#include "dsp/simd/WideKernels.h"
#include "instruments/guitar/tests/Noise.h"

#include <gtest/gtest.h>

#include <complex>
#include <optional>
#include <vector>

namespace corvane::guitar
{
namespace
{
using Spectrum = std::vector<std::complex<float>>;

/** count rows of bins values each, stride apart, from noise. */
Spectrum rows (int count, int stride, unsigned seed)
{
    const auto parts = noise (2 * count * stride, seed);
    Spectrum out ((size_t) (count * stride));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = { parts[2 * i], parts[2 * i + 1] };
    return out;
}

/** Bin k of a spectrum of bins values, wherever its layout keeps it. */
std::complex<float> binOf (const std::complex<float>* spectrum, int bins, int k)
{
    const auto at = spectra::place (bins, k);
    const auto* parts = reinterpret_cast<const float*> (spectrum);
    return { parts[at.re], parts[at.im] };
}

void addTo (std::complex<float>* spectrum, int bins, int k, std::complex<float> value)
{
    const auto at = spectra::place (bins, k);
    auto* parts = reinterpret_cast<float*> (spectrum);
    parts[at.re] += value.real();
    parts[at.im] += value.imag();
}

TEST (SpectrumSums, PairedProductsAreThePlainSums)
{
    // Bin counts with and without a remainder past the wide form's blocks of eight, every batch
    // size, the later sum short of the batch or absent, one set of partitions for both channels
    // or one each.
    struct Case
    {
        int bins, count, laterCount;
        bool shared;
    };
    const Case cases[] { { 4097, 8, 7, true },  { 1025, 3, 3, false }, { 5, 1, 0, true },
                         { 4097, 6, 6, false }, { 9, 2, 1, false },    { 12, 5, 4, true },
                         { 4, 7, 7, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bins << " bins, " << c.count << " inputs");
        // Rows padded past the bins, as a history ring's slots are laid out.
        const auto stride = c.bins + 3;
        const Spectrum h[2] { rows (c.count + 1, stride, 1), rows (c.count + 1, stride, 2) };
        const Spectrum x[2] { rows (c.count, stride, 3), rows (c.count, stride, 4) };
        const Spectrum start[2] { rows (1, c.bins, 5), rows (1, c.bins, 6) };
        const auto& hRight = c.shared ? h[0] : h[1];

        Spectrum wantNext[2] { start[0], start[1] }, wantLater[2] { start[1], start[0] };
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& hc = ch == 0 ? h[0] : hRight;
            for (int j = 0; j < c.count; ++j)
                for (int k = 0; k < c.bins; ++k)
                {
                    const auto input = binOf (x[ch].data() + j * stride, c.bins, k);
                    addTo (wantNext[ch].data(), c.bins, k, binOf (hc.data() + j * stride, c.bins, k) * input);
                    if (j < c.laterCount)
                        addTo (wantLater[ch].data(), c.bins, k,
                               binOf (hc.data() + (j + 1) * stride, c.bins, k) * input);
                }
        }

        for (const bool baselineForced : { false, true })
        {
            SCOPED_TRACE (baselineForced ? "baseline" : "chosen form");
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (baselineForced)
                baseline.emplace();
            Spectrum next[2] { start[0], start[1] }, later[2] { start[1], start[0] };
            spectra::PairedBatch batch;
            for (int ch = 0; ch < 2; ++ch)
            {
                batch.h[ch] = (ch == 0 ? h[0] : hRight).data();
                batch.x[ch] = x[ch].data();
                batch.next[ch] = next[ch].data();
                batch.later[ch] = later[ch].data();
            }
            batch.stride = stride;
            batch.count = c.count;
            batch.laterCount = c.laterCount;
            spectra::multiplyAddPaired (batch, c.bins);
            // Each product and each sum in float as the plain form rounds them, in the same order.
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ (next[ch], wantNext[ch]) << "channel " << ch;
                EXPECT_EQ (later[ch], wantLater[ch]) << "channel " << ch;
            }
        }
    }
}
} // namespace
} // namespace corvane::guitar
