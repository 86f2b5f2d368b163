// The blur passes on AVX-512BW, chosen at run time: thirty-two rows or columns per step. Only
// the functions marked with the target use those instructions.
#include "platform/MaskBlurPasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from an undefined vector, which its flow analysis reports as
// possibly uninitialised wherever they are inlined.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define CORVANE_WIDE __attribute__ ((target ("avx512bw")))

namespace corvane::platform::blur
{
namespace
{
/** Column i of a 32-row strip: 32 bytes at i × 32 of a byte buffer, read and written unaligned. */
CORVANE_WIDE inline __m256i loadColumn (const std::vector<std::uint8_t>& buffer, int i)
{
    return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (buffer.data() + (std::size_t) i * 32));
}

CORVANE_WIDE inline void storeColumn (std::vector<std::uint8_t>& buffer, int i, __m256i column)
{
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (buffer.data() + (std::size_t) i * 32), column);
}

/** round (sum / box) for 32 window sums, exact as in the baseline pass. */
CORVANE_WIDE inline __m512i divide (__m512i sums, __m512i bias, __m512i multiplier, __m512i divisor)
{
    // Adding the radius, half the box rounded down, makes the truncating division round. The lanes
    // are unsigned 16-bit, so 255 × box + radius must stay below 65536: at radius 127 it is 65152,
    // at 128 it would wrap.
    const auto x = _mm512_add_epi16 (sums, bias);
    // The multiplier is 65536 / box rounded up, so the high half of the product is the quotient or
    // one more. For box 101 it is 649: a sum of 4999 gives x = 5049 and q = 50, though 4999 / 101
    // rounds to 49.
    const auto q = _mm512_mulhi_epu16 (x, multiplier);
    // A quotient one too large shows as q × box above x, here 5050 over 5049, and only those lanes
    // lose 1.
    const auto over = _mm512_cmpgt_epu16_mask (_mm512_mullo_epi16 (q, divisor), x);
    return _mm512_mask_sub_epi16 (q, over, q, _mm512_set1_epi16 (1));
}

// Keeps the low byte of each word; the averages are at most 255, so nothing is cut off.
CORVANE_WIDE inline __m256i narrow (__m512i words)
{
    return _mm512_maskz_cvtepi16_epi8 ((__mmask32) ~0u, words);
}

/** Two 16 × 16 byte transposes side by side, one in each 128-bit half: the baseline transpose's
    steps on 256-bit vectors, kept apart as the baseline build must not hold these instructions. */
CORVANE_WIDE inline void transposeHalves (__m256i (&v)[16])
{
    __m256i a[16], b[16];
    // Four rounds interleave bytes, then 16-, 32- and 64-bit groups, until byte j of v[c] is what
    // was byte c of v[j]. The unpack instructions stay within each 128-bit half, which keeps the
    // two transposes apart. A second call restores the input, so rowsWide uses it in both
    // directions.
    for (int i = 0; i < 8; ++i)
    {
        a[2 * i] = _mm256_unpacklo_epi8 (v[2 * i], v[2 * i + 1]);
        a[2 * i + 1] = _mm256_unpackhi_epi8 (v[2 * i], v[2 * i + 1]);
    }
    for (int k = 0; k < 4; ++k)
    {
        b[4 * k] = _mm256_unpacklo_epi16 (a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm256_unpackhi_epi16 (a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm256_unpacklo_epi16 (a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm256_unpackhi_epi16 (a[4 * k + 1], a[4 * k + 3]);
    }
    for (int g = 0; g < 2; ++g)
        for (int q = 0; q < 4; ++q)
        {
            a[8 * g + 2 * q] = _mm256_unpacklo_epi32 (b[8 * g + q], b[8 * g + 4 + q]);
            a[8 * g + 2 * q + 1] = _mm256_unpackhi_epi32 (b[8 * g + q], b[8 * g + 4 + q]);
        }
    for (int p = 0; p < 8; ++p)
    {
        v[2 * p] = _mm256_unpacklo_epi64 (a[p], a[8 + p]);
        v[2 * p + 1] = _mm256_unpackhi_epi64 (a[p], a[8 + p]);
    }
}

CORVANE_WIDE void rowsWide (const PlaneView& in, const PlaneView& out, int radius)
{
    const int width = in.width;
    // Rounded up to whole blocks of 16, such as 37 to 48. The loads below read that far, so each
    // pointer from stripLines needs that many readable bytes.
    const int paddedWidth = (width + 15) & ~15;
    const int box = 2 * radius + 1;
    const auto bias = _mm512_set1_epi16 ((short) radius);
    const auto multiplier = _mm512_set1_epi16 ((short) (std::uint16_t) ((65536 + box - 1) / box));
    const auto divisor = _mm512_set1_epi16 ((short) box);

    std::vector<std::uint8_t> strip;
    // Pixel column x is kept at index x + radius. The radius columns at either end are never
    // written, so pixels outside the plane count as zero in every strip.
    std::vector<std::uint8_t> columns ((std::size_t) (paddedWidth + 2 * radius) * 32, 0);

    for (int top = 0; top < in.height; top += 32)
    {
        const int rows = std::min (32, in.height - top);
        const std::uint8_t* lines[32];
        stripLines (in, top, 32, strip, lines);

        // Rows 0 to 15 in the low halves, 16 to 31 in the high ones: after the transpose each
        // vector is one column of all 32 rows.
        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m256i block[16];
            for (int j = 0; j < 16; ++j)
                block[j] =
                    _mm256_set_m128i (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (lines[16 + j] + x0)),
                                      _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lines[j] + x0)));
            transposeHalves (block);
            for (int c = 0; c < 16; ++c)
                storeColumn (columns, radius + x0 + c, block[c]);
        }

        // Each run of sixteen averaged columns is transposed back into rows at once, while it
        // is still in registers.
        auto sums = _mm512_setzero_si512();
        // Starts the window one column short; the loop below adds the last column before dividing
        // and drops the first one after. With radius 2, pixel 0 averages columns 0 to 4: two zero
        // border columns and pixels 0 to 2.
        for (int i = 0; i < 2 * radius; ++i)
            sums = _mm512_add_epi16 (sums, _mm512_cvtepu8_epi16 (loadColumn (columns, i)));
        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m256i block[16];
            for (int c = 0; c < 16; ++c)
            {
                const int x = x0 + c;
                sums = _mm512_add_epi16 (sums, _mm512_cvtepu8_epi16 (loadColumn (columns, x + 2 * radius)));
                block[c] = narrow (divide (sums, bias, multiplier, divisor));
                sums = _mm512_sub_epi16 (sums, _mm512_cvtepu8_epi16 (loadColumn (columns, x)));
            }
            transposeHalves (block);
            // At width 37 the third block starts at 32 and copies just 5 bytes, so padding columns
            // never reach the output.
            const bool whole = x0 + 16 <= width;
            for (int j = 0; j < 16; ++j)
            {
                const __m128i halves[2] = { _mm256_castsi256_si128 (block[j]),
                                            _mm256_extracti128_si256 (block[j], 1) };
                for (int half = 0; half < 2; ++half)
                {
                    // The last strip may be short: at height 40 it has 8 rows, and the other 24
                    // are skipped.
                    const int y = 16 * half + j;
                    if (y >= rows)
                        continue;
                    auto* line = out.row (top + y) + x0;
                    if (whole)
                        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line), halves[half]);
                    else
                        std::memcpy (line, &halves[half], (std::size_t) (width - x0));
                }
            }
        }
    }
}

// Keeps one running sum per column while moving down the rows. The count must be a multiple of 32,
// as each step writes 32 bytes. The two planes must not overlap: row y − radius of the input is
// read again when it leaves the window, after that output row was written.
CORVANE_WIDE void columnsWide (const PlaneView& in, const PlaneView& out, int radius, int count)
{
    const int box = 2 * radius + 1;
    const auto bias = _mm512_set1_epi16 ((short) radius);
    const auto multiplier = _mm512_set1_epi16 ((short) (std::uint16_t) ((65536 + box - 1) / box));
    const auto divisor = _mm512_set1_epi16 ((short) box);
    const std::vector<std::uint8_t> zeros ((std::size_t) in.width, 0);
    std::vector<std::uint16_t> sums ((std::size_t) count + 32, 0);
    auto row = [&] (int y) { return y >= 0 && y < in.height ? in.row (y) : zeros.data(); };

    // Row 0's window now lacks only row number radius, which the main loop adds as its first
    // entering row.
    for (int y = 0; y < radius && y < in.height; ++y)
        for (int x = 0; x < count; ++x)
            sums[(std::size_t) x] = (std::uint16_t) (sums[(std::size_t) x] + row (y)[x]);

    for (int y = 0; y < in.height; ++y)
    {
        const auto* entering = row (y + radius);
        const auto* leaving = row (y - radius);
        auto* target = out.row (y);
        for (int x = 0; x < count; x += 32)
        {
            auto* sum = reinterpret_cast<__m512i*> (sums.data() + x);
            const auto total = _mm512_add_epi16 (
                _mm512_loadu_si512 (sum),
                _mm512_cvtepu8_epi16 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (entering + x))));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (target + x),
                                 narrow (divide (total, bias, multiplier, divisor)));
            _mm512_storeu_si512 (
                sum, _mm512_sub_epi16 (total, _mm512_cvtepu8_epi16 (_mm256_loadu_si256 (
                                                  reinterpret_cast<const __m256i*> (leaving + x)))));
        }
    }
}
} // namespace

bool hasWideVectors()
{
    // The processor is asked once. Callers need a true answer before using the two functions
    // below, whose instructions are illegal elsewhere.
    static const bool supported = __builtin_cpu_supports ("avx512bw");
    return supported;
}

void blurRowsWide (const PlaneView& in, const PlaneView& out, int radius)
{
    rowsWide (in, out, radius);
}

void blurColumnsWide (const PlaneView& in, const PlaneView& out, int radius)
{
    // Width 70 gives 64 columns here and leaves 6 to the baseline pass, which starts at column
    // count.
    const int count = in.width & ~31;
    columnsWide (in, out, radius, count);
    if (count < in.width)
        blurColumnsSse2 (in, out, radius, count);
}
} // namespace corvane::platform::blur

#else

namespace corvane::platform::blur
{
// The entry points below still exist in this build and forward to the baseline passes.
bool hasWideVectors()
{
    return false;
}

void blurRowsWide (const PlaneView& in, const PlaneView& out, int radius)
{
    blurRowsSse2 (in, out, radius);
}

void blurColumnsWide (const PlaneView& in, const PlaneView& out, int radius)
{
    blurColumnsSse2 (in, out, radius, 0);
}
} // namespace corvane::platform::blur

#endif
