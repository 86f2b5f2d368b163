#include "platform/MaskBlur.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::platform
{
namespace
{
// Keeps the padded buffers bounded; shadows blur by a few pixels.
constexpr int maxRadius = 1 << 16;

/** A plain image of bytes, one row after another. */
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t* row (int y) { return bytes.data() + (std::size_t) y * (std::size_t) width; }
    const std::uint8_t* row (int y) const { return bytes.data() + (std::size_t) y * (std::size_t) width; }
};

/** Running sums along one row; the window is 2 × radius + 1 wide and zero outside the row. */
void blurLine (const std::uint8_t* in, std::uint8_t* out, int width, int radius)
{
    const int box = 2 * radius + 1;
    std::int32_t sum = 0;
    for (int x = 0; x < radius && x < width; ++x)
        sum += in[x];
    for (int x = 0; x < width; ++x)
    {
        if (x + radius < width)
            sum += in[x + radius];
        out[x] = (std::uint8_t) ((sum + radius) / box);
        if (x - radius >= 0)
            sum -= in[x - radius];
    }
}

void blurColumnsScalar (const Plane& in, juce::Image::BitmapData& out, int radius, int firstColumn)
{
    const int box = 2 * radius + 1;
    const int width = in.width;
    const int height = in.height;
    std::vector<std::int32_t> sums ((std::size_t) width, 0);
    for (int y = 0; y < radius && y < height; ++y)
        for (int x = firstColumn; x < width; ++x)
            sums[(std::size_t) x] += in.row (y)[x];
    for (int y = 0; y < height; ++y)
    {
        auto* target = out.getLinePointer (y);
        for (int x = firstColumn; x < width; ++x)
        {
            auto& sum = sums[(std::size_t) x];
            if (y + radius < height)
                sum += in.row (y + radius)[x];
            target[x] = (std::uint8_t) ((sum + radius) / box);
            if (y - radius >= 0)
                sum -= in.row (y - radius)[x];
        }
    }
}

#if defined(__SSE2__)
// Window sums fit 16 bits up to this radius, so eight pixels share one vector.
constexpr int maxVectorRadius = 127;

/** round (sum / box) for eight 16-bit window sums: a multiply by the rounded-up reciprocal,
    then one correction, so the result is exact. */
struct Divider
{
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
        const auto over = _mm_subs_epu16 (_mm_mullo_epi16 (q, divisor), x);
        const auto exact = _mm_cmpeq_epi16 (over, _mm_setzero_si128());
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
void transpose16 (__m128i (&v)[16])
{
    __m128i a[16], b[16];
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

/** The row pass, sixteen rows at a time: the strip is transposed so that one vector holds a
    column of it, and the running sums advance along the columns. */
void blurRowsVector (const juce::Image::BitmapData& source, Plane& target, int radius)
{
    const int width = source.width;
    const int height = source.height;
    const int paddedWidth = (width + 15) & ~15;
    const Divider divider (radius);
    const auto zero = _mm_setzero_si128();

    std::vector<std::uint8_t> strip ((std::size_t) paddedWidth * 16, 0);
    std::vector<Column> columns ((std::size_t) (paddedWidth + 2 * radius));
    std::vector<Column> blurred ((std::size_t) paddedWidth);

    for (int top = 0; top < height; top += 16)
    {
        const int rows = std::min (16, height - top);
        if (rows < 16 || paddedWidth != width) // otherwise every byte is copied over below
            std::fill (strip.begin(), strip.end(), 0);
        for (int j = 0; j < rows; ++j)
            std::memcpy (strip.data() + (std::size_t) j * (std::size_t) paddedWidth,
                         source.getLinePointer (top + j), (std::size_t) width);

        // Only the margins stay zero; the transposed strip fills the rest.
        std::fill (columns.begin(), columns.begin() + radius, Column { zero });
        std::fill (columns.end() - radius, columns.end(), Column { zero });
        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m128i block[16];
            for (int j = 0; j < 16; ++j)
                block[j] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (
                    strip.data() + (std::size_t) j * (std::size_t) paddedWidth + (std::size_t) x0));
            transpose16 (block);
            for (int c = 0; c < 16; ++c)
                columns[(std::size_t) (radius + x0 + c)].v = block[c];
        }

        auto low = zero, high = zero;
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
            blurred[(std::size_t) x].v = _mm_packus_epi16 (divider.divide (low), divider.divide (high));
            low = _mm_sub_epi16 (low, _mm_unpacklo_epi8 (leaving, zero));
            high = _mm_sub_epi16 (high, _mm_unpackhi_epi8 (leaving, zero));
        }

        for (int x0 = 0; x0 < paddedWidth; x0 += 16)
        {
            __m128i block[16];
            for (int c = 0; c < 16; ++c)
                block[c] = blurred[(std::size_t) (x0 + c)].v;
            transpose16 (block);
            for (int j = 0; j < 16; ++j)
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (strip.data() +
                                                              (std::size_t) j * (std::size_t) paddedWidth +
                                                              (std::size_t) x0),
                                  block[j]);
        }
        for (int j = 0; j < rows; ++j)
            std::memcpy (target.row (top + j), strip.data() + (std::size_t) j * (std::size_t) paddedWidth,
                         (std::size_t) width);
    }
}

/** The column pass, eight columns per vector; the last few columns go through the scalar pass. */
void blurColumnsVector (const Plane& in, juce::Image::BitmapData& out, int radius)
{
    const int width = in.width;
    const int height = in.height;
    const int vectorWidth = width & ~7;
    const Divider divider (radius);
    const auto zero = _mm_setzero_si128();
    const std::vector<std::uint8_t> zeros ((std::size_t) width, 0);
    std::vector<std::uint16_t> sums ((std::size_t) vectorWidth + 8, 0);

    auto row = [&] (int y) { return y >= 0 && y < height ? in.row (y) : zeros.data(); };
    auto load8 = [&] (const std::uint8_t* at)
    { return _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at)), zero); };

    for (int y = 0; y < radius && y < height; ++y)
        for (int x = 0; x < vectorWidth; x += 8)
        {
            auto* sum = reinterpret_cast<__m128i*> (sums.data() + x);
            _mm_storeu_si128 (sum, _mm_add_epi16 (_mm_loadu_si128 (sum), load8 (in.row (y) + x)));
        }

    for (int y = 0; y < height; ++y)
    {
        const auto* entering = row (y + radius);
        const auto* leaving = row (y - radius);
        auto* target = out.getLinePointer (y);
        for (int x = 0; x < vectorWidth; x += 8)
        {
            auto* sum = reinterpret_cast<__m128i*> (sums.data() + x);
            const auto total = _mm_add_epi16 (_mm_loadu_si128 (sum), load8 (entering + x));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (target + x),
                              _mm_packus_epi16 (divider.divide (total), zero));
            _mm_storeu_si128 (sum, _mm_sub_epi16 (total, load8 (leaving + x)));
        }
    }
    if (vectorWidth < width)
        blurColumnsScalar (in, out, radius, vectorWidth);
}
#endif
} // namespace

int softwareImageTypeId()
{
    static const int id = juce::SoftwareImageType().getTypeID();
    return id;
}

bool applySingleChannelBoxBlur (juce::Image& image, int radius)
{
    if (radius < 1 || radius > maxRadius || !image.isValid() ||
        image.getFormat() != juce::Image::SingleChannel)
        return false;
    if (image.getPixelData()->createType()->getTypeID() != softwareImageTypeId())
        return false;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    Plane rowsBlurred { pixels.width, pixels.height,
                        std::vector<std::uint8_t> ((std::size_t) pixels.width *
                                                   (std::size_t) pixels.height) };
#if defined(__SSE2__)
    if (radius <= maxVectorRadius)
    {
        blurRowsVector (pixels, rowsBlurred, radius);
        blurColumnsVector (rowsBlurred, pixels, radius);
        return true;
    }
#endif
    for (int y = 0; y < pixels.height; ++y)
        blurLine (pixels.getLinePointer (y), rowsBlurred.row (y), pixels.width, radius);
    blurColumnsScalar (rowsBlurred, pixels, radius, 0);
    return true;
}
} // namespace corvane::platform
