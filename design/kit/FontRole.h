#pragma once

#include <cstdint>

namespace corvane::kit
{
/** The font roles a kit control asks its style context for. */
enum class FontRole : std::int32_t
{
    ui = 0,
    uiMedium = 1,
    bold = 2,
    mono = 3,
    serif = 4,
    title = 5,
    display = 6,
};
} // namespace corvane::kit
