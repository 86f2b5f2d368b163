#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace corvane::tokens
{
/** One font role: its family (to find the family's other weights), source file and weight. */
struct FontRoleRow
{
    std::string_view role; ///< without "--"
    std::string_view family;
    std::string_view path; ///< only the file name after the last "/" is used
    std::int32_t weight;   ///< CSS weight
};

constexpr std::size_t fontRoleCount = 12;

/** The role table; its order decides ties and the typeface slots. */
extern const std::array<FontRoleRow, fontRoleCount> fontRoles;

/** One typeface per role row, filled on first use and kept until the module unloads. */
using TypefaceSlots = std::array<juce::Typeface::Ptr, fontRoleCount>;

/** The font of a role ("--" optional) at a height in pixels; weight 0 means the role's own,
    another weight picks the family's row of that weight. Throws std::runtime_error:
    "Unknown font role", "Font weight is not bundled", "Bundled font resource missing" or
    "Bundled font could not be loaded". Any thread. */
juce::Font font (std::string_view role, float heightPx, std::int32_t weight = 0);

/** Lets go of every loaded typeface, so none outlives the framework at exit; a later font()
    loads its role again. */
void releaseTypefaces();

/** Creates the typeface of one role row from its embedded bytes into its slot, or throws. */
void loadBundledFont (TypefaceSlots& slots, std::size_t rowIndex);

/** The embedded bytes of a role row's font file, or nullptr with size 0. */
const char* bundledFontData (std::size_t rowIndex, int& dataSizeInBytes);
} // namespace corvane::tokens
