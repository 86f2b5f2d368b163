#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::tokens
{
/** One compiled style-sheet declaration. */
struct TokenRow
{
    std::string_view name;     ///< custom-property name with its leading "--"
    std::string_view selector; ///< the rule's selector, verbatim
    std::string_view value;    ///< the value text as written
    std::uint32_t layer;       ///< 0 = application row, 1 = plug-in row
};

/** A read-only run of rows in written order. */
struct RowSpan
{
    const TokenRow* first;
    std::size_t count;

    const TokenRow* begin() const { return first; }
    const TokenRow* end() const { return first + count; }
    std::size_t size() const { return count; }
};

/** The main table, in the order of the declarations; the order decides ties. */
extern const RowSpan tokenRows;

/** Rows searched after the main table, so they win over main rows of equal rank. */
extern const RowSpan overrideRows;

/** Theme indices: 0 dorvik (light), 1 dark, 2 dorvik-dark. */
using Theme = std::int32_t;

/** Layer of a lookup: 0 sees application rows, 1 also sees plug-in rows (ranking higher). */
using Layer = std::int32_t;

/** The theme and layer every resolution carries. */
struct ThemeLayer
{
    std::int32_t theme;
    std::int32_t layer;
};
} // namespace corvane::tokens
