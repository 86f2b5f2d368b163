// The blur passes on the vector instructions every x86-64 processor has.
#include "platform/MaskBlurPasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace corvane::platform::blur
{
namespace
{
/** round (sum / box) for eight 16-bit window sums: a multiply by the rounded-up reciprocal,
    then one correction, so the result is exact. */
struct Divider
{
    // Needs a radius of 1 or more: at 0 the multiplier would be 65536, which becomes 0 in 16 bits.
    // Radius 1 gives box 3 and multiplier 21846.
    explicit Divider (int radius)
        : box (2 * radius + 1)
        , bias (_mm_set1_epi16 ((short) radius))
        , multiplier (_mm_set1_epi16 ((short) (std::uint16_t) ((65536 + box - 1) / box)))
        , divisor (_mm_set1_epi16 ((short) box))
    {
    }

    __m128i divide (__m128i sums) const
    {
        const auto x = _mm_add_epi16 (sums, bias);
        const auto q = _mm_mulhi_epu16 (x, multiplier);
        // The rounded-up multiplier can make q one too large, and the saturating subtraction is
        // non-zero just then. For box 255 the multiplier is 258: x = 65024 gives q = 255, and 255
        // × 255 - 65024 = 1 marks it for correction to 254.
        const auto over = _mm_subs_epu16 (_mm_mullo_epi16 (q, divisor), x);
        const auto exact = _mm_cmpeq_epi16 (over, _mm_setzero_si128());
        // exact is all ones where q is right, so the and-not leaves a 1 to subtract only in the
        // other lanes.
        return _mm_sub_epi16 (q, _mm_andnot_si128 (exact, _mm_set1_epi16 (1)));
    }

    int box;
    __m128i bias, multiplier, divisor;
};

/** One column of a strip: sixteen pixels, one per row. Wrapped, as vector types lose their
    alignment attribute as template arguments. */
struct Column
{
    __m128i v;
};

/** Transposes a 16 × 16 block of bytes held as sixteen rows. */
inline void transpose16 (__m128i (&v)[16])
{
    __m128i a[16], b[16];
    // Four rounds interleave single bytes, then groups of 2, 4 and 8. After the first, a[0]
    // alternates rows 0 and 1 over columns 0 to 7; after the last, v[c] holds column c of all
    // sixteen rows. Running it again restores the rows.
    for (int i = 0; i < 8; ++i)
    {
        a[2 * i] = _mm_unpacklo_epi8 (v[2 * i], v[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8 (v[2 * i], v[2 * i + 1]);
    }
    for (int k = 0; k < 4; ++k)
    {
        b[4 * k] = _mm_unpacklo_epi16 (a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = _mm_unpackhi_epi16 (a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = _mm_unpacklo_epi16 (a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = _mm_unpackhi_epi16 (a[4 * k + 1], a[4 * k + 3]);
    }
    for (int g = 0; g < 2; ++g)
        for (int q = 0; q < 4; ++q)
        {
            a[8 * g + 2 * q] = _mm_unpacklo_epi32 (b[8 * g + q], b[8 * g + 4 + q]);
            a[8 * g + 2 * q + 1] = _mm_unpackhi_epi32 (b[8 * g + q], b[8 * g + 4 + q]);
        }
    for (int p = 0; p < 8; ++p)
    {
        v[2 * p] = _mm_unpacklo_epi64 (a[p], a[8 + p]);
        v[2 * p + 1] = _mm_unpackhi_epi64 (a[p], a[8 + p]);
    }
}
} // namespace

/** Sixteen rows at a time: the strip is transposed so that one vector holds a column of it, and
    the running sums advance along the columns. */
void blurRowsSse2 (const PlaneView& in, const PlaneView& out, int radius)
{
    const int width = in.width;
    const int paddedWidth = (width + 15) & ~15;
    const Divider divider (radius);
    const auto zero = _mm_setzero_si128();

    std::vector<std::uint8_t> strip;
    // Pixel column x sits at index x + radius, with radius zero columns on either side, so the
    // window of x is simply indices x to x + 2 × radius. With radius 3, pixel 0 is at index 3 and
    // its window is 0 to 6.
    std::vector<Column> columns ((std::size_t) (paddedWidth + 2 * radius), Column { zero });
    std::vector<Column> blurred ((std::size_t) paddedWidth);

    for (int top = 0; top < in.height; top += 16)
    {
        // The last strip may have fewer real rows; stripLines still supplies sixteen, the rest
        // zero.
        const int rows = std::min (16, in.height - top);
        const std::uint8_t* lines[16];
        stripLines (in, top, 16, strip, lines);

        // The margins of columns stay zero; the transposed strip fills the rest.
        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m128i block[16];
            for (int j = 0; j < 16; ++j)
                block[j] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lines[j] + x0));
            transpose16 (block);
            for (int c = 0; c < 16; ++c)
                columns[(std::size_t) (radius + x0 + c)].v = block[c];
        }

        auto low = zero, high = zero;
        // Sums the first window except for its last column, which the loop below adds as the
        // entering one. Bytes are widened to 16 bits, so the sixteen rows need two vectors: low
        // for rows 0 to 7, high for 8 to 15.
        for (int i = 0; i < 2 * radius; ++i)
        {
            low = _mm_add_epi16 (low, _mm_unpacklo_epi8 (columns[(std::size_t) i].v, zero));
            high = _mm_add_epi16 (high, _mm_unpackhi_epi8 (columns[(std::size_t) i].v, zero));
        }
        for (int x = 0; x < paddedWidth; ++x)
        {
            const auto entering = columns[(std::size_t) (x + 2 * radius)].v;
            const auto leaving = columns[(std::size_t) x].v;
            low = _mm_add_epi16 (low, _mm_unpacklo_epi8 (entering, zero));
            high = _mm_add_epi16 (high, _mm_unpackhi_epi8 (entering, zero));
            // A rounded mean of bytes is at most 255, so the saturating pack loses nothing.
            blurred[(std::size_t) x].v = _mm_packus_epi16 (divider.divide (low), divider.divide (high));
            // The leaving column belongs to the window just written, so it comes off only after
            // the division.
            low = _mm_sub_epi16 (low, _mm_unpacklo_epi8 (leaving, zero));
            high = _mm_sub_epi16 (high, _mm_unpackhi_epi8 (leaving, zero));
        }

        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m128i block[16];
            for (int c = 0; c < 16; ++c)
                block[c] = blurred[(std::size_t) (x0 + c)].v;
            transpose16 (block);
            // Only the real rows are stored, since out has no memory for the zero rows that filled
            // the strip.
            for (int j = 0; j < rows; ++j)
            {
                auto* line = out.row (top + j) + x0;
                // Storing a full block here would run past the row's width: at width 20 the second
                // block copies just 4 bytes.
                if (x0 + 16 <= width)
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (line), block[j]);
                else
                    std::memcpy (line, &block[j], (std::size_t) (width - x0));
            }
        }
    }
}

/** Sixteen columns per step; the last few columns go through the scalar pass. */
void blurColumnsSse2 (const PlaneView& in, const PlaneView& out, int radius, int firstColumn)
{
    // Rounds the span down to whole blocks: from column 0 at width 70, end is 64 and the scalar
    // pass takes columns 64 to 69.
    const int end = firstColumn + ((in.width - firstColumn) & ~15);
    const int count = end - firstColumn;
    const Divider divider (radius);
    const auto zero = _mm_setzero_si128();
    const std::vector<std::uint8_t> zeros ((std::size_t) in.width, 0);
    std::vector<std::uint16_t> sums ((std::size_t) count + 16, 0);
    // Rows above and below the plane resolve to a row of zeros, so the inner loop needs no edge
    // case.
    auto row = [&] (int y) { return y >= 0 && y < in.height ? in.row (y) + firstColumn : zeros.data(); };

    // Adds rows 0 to radius - 1; the main loop brings in row y + radius before it writes row y.
    for (int y = 0; y < radius && y < in.height; ++y)
        for (int x = 0; x < count; ++x)
            sums[(std::size_t) x] = (std::uint16_t) (sums[(std::size_t) x] + row (y)[x]);

    for (int y = 0; y < in.height; ++y)
    {
        const auto* entering = row (y + radius);
        // This row is read from in after the same row of out has been written, so the two planes
        // must not share memory.
        const auto* leaving = row (y - radius);
        auto* target = out.row (y) + firstColumn;
        for (int x = 0; x < count; x += 16)
        {
            const auto add = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (entering + x));
            const auto take = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (leaving + x));
            // Each column keeps one 16-bit sum from row to row. A block of sixteen takes two
            // vectors, sum and sum + 1, matching the low and high halves of the unpacked bytes.
            auto* sum = reinterpret_cast<__m128i*> (sums.data() + x);
            const auto low = _mm_add_epi16 (_mm_loadu_si128 (sum), _mm_unpacklo_epi8 (add, zero));
            const auto high = _mm_add_epi16 (_mm_loadu_si128 (sum + 1), _mm_unpackhi_epi8 (add, zero));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (target + x),
                              _mm_packus_epi16 (divider.divide (low), divider.divide (high)));
            _mm_storeu_si128 (sum, _mm_sub_epi16 (low, _mm_unpacklo_epi8 (take, zero)));
            _mm_storeu_si128 (sum + 1, _mm_sub_epi16 (high, _mm_unpackhi_epi8 (take, zero)));
        }
    }
    // The scalar pass builds its own sums from the top row, so it needs nothing from the vector
    // loop.
    if (end < in.width)
        blurColumnsScalar (in, out, radius, end);
}
} // namespace corvane::platform::blur

#else

namespace corvane::platform::blur
{
// Without SSE2 the same function names forward to the scalar passes, so callers need no condition
// of their own and get the same pixels.
void blurRowsSse2 (const PlaneView& in, const PlaneView& out, int radius)
{
    blurRowsScalar (in, out, radius);
}

// firstColumn is passed on, so columns to its left stay unwritten here too.
void blurColumnsSse2 (const PlaneView& in, const PlaneView& out, int radius, int firstColumn)
{
    blurColumnsScalar (in, out, radius, firstColumn);
}
} // namespace corvane::platform::blur

#endif
