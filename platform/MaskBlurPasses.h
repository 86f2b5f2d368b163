#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The passes of the single-channel box blur, on plain memory so that the files built for wider
// vector units include no framework code (whose inline functions would be emitted with those
// instructions too).
namespace corvane::platform::blur
{
/** Rows of bytes, stride apart. */
struct PlaneView
{
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint8_t* row (int y) const { return data + (std::ptrdiff_t) y * stride; }
};

/** Window sums stay within 16 bits up to this radius, which the vector passes rely on. */
constexpr int maxVectorRadius = 127;

/** Points lines at the stripRows rows of a strip from top on: the plane's own rows when the
    strip is whole and its width a multiple of 16, else the rows of a zero-padded copy held in
    strip, so that every row can be read in blocks of 16 up to the width rounded up. */
void stripLines (const PlaneView& in, int top, int stripRows, std::vector<std::uint8_t>& strip,
                 const std::uint8_t** lines);

// Each pass writes round (window sum / (2 × radius + 1)) for its window along rows or columns,
// zero outside the plane. A column pass handles the columns from firstColumn on.
void blurRowsScalar (const PlaneView& in, const PlaneView& out, int radius);
void blurColumnsScalar (const PlaneView& in, const PlaneView& out, int radius, int firstColumn);

void blurRowsSse2 (const PlaneView& in, const PlaneView& out, int radius);
void blurColumnsSse2 (const PlaneView& in, const PlaneView& out, int radius, int firstColumn);

/** True where the processor runs the AVX-512BW passes. */
bool hasWideVectors();
void blurRowsWide (const PlaneView& in, const PlaneView& out, int radius);
void blurColumnsWide (const PlaneView& in, const PlaneView& out, int radius);
} // namespace corvane::platform::blur
