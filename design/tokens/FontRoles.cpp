/*
 * Finds the bundled font for a role and weight and keeps one loaded typeface per table row. font()
 * picks the row with findRow, gets the shared slots, then loads the row under typefaceMutex if its
 * slot is empty. The slots are created once, and releaseTypefaces empties them without ending
 * their use.
 */
#include "design/tokens/FontRoles.h"

#include "design/tokens/NamedResources.h"

#include <mutex>
#include <stdexcept>

namespace corvane::tokens
{
// Rows that share a family and weight also share a font file, so it makes no difference to the
// glyphs which of them a weight lookup picks.
const std::array<FontRoleRow, fontRoleCount> fontRoles { {
    { "plugin-title-font", "Noto Serif", "docs/dorvik-keys/assets/fonts/NotoSerif-SemiBold.ttf", 600 },
    { "plugin-ui-font", "Noto Sans", "docs/dorvik-keys/assets/fonts/NotoSans-Regular.ttf", 400 },
    { "plugin-ui-medium-font", "Noto Sans", "docs/dorvik-keys/assets/fonts/NotoSans-Medium.ttf", 500 },
    { "app-ui-font", "Noto Sans", "docs/dorvik-keys/assets/fonts/NotoSans-Regular.ttf", 400 },
    { "app-ui-medium-font", "Noto Sans", "docs/dorvik-keys/assets/fonts/NotoSans-Medium.ttf", 500 },
    { "app-ui-bold-font", "Noto Sans", "fonts/app/NotoSans-Bold.ttf", 700 },
    { "app-mono-font", "Noto Sans Mono", "fonts/app/NotoSansMono-Regular.ttf", 400 },
    { "app-serif-font", "Noto Serif", "fonts/app/NotoSerif-Regular.ttf", 400 },
    { "app-title-font", "Noto Serif", "docs/dorvik-keys/assets/fonts/NotoSerif-SemiBold.ttf", 600 },
    { "app-symbol-font", "Corvane App Symbols", "fonts/app/CorvaneAppSymbols-Regular.ttf", 400 },
    { "app-symbol2-font", "Corvane App Symbols2", "fonts/app/CorvaneAppSymbols2-Regular.ttf", 400 },
    { "app-math-symbol-font", "Corvane App Math Symbols", "fonts/app/CorvaneAppMathSymbols-Regular.ttf",
      400 },
} };

namespace
{
// Guards the contents of the slots. It is not recursive, and typefaceSlots() locks it on first
// use, so callers must get the slots before they lock it.
std::mutex typefaceMutex;

TypefaceSlots& typefaceSlots()
{
    static TypefaceSlots slots;
    static std::once_flag created;
    std::call_once (created,
                    []
                    {
                        // Plug-in roles load at once; application roles when first asked for.
                        const std::lock_guard<std::mutex> lock (typefaceMutex);
                        for (std::size_t i = 0; i < fontRoles.size(); ++i)
                        {
                            if (fontRoles[i].role.substr (0, 4) == "app-")
                                continue;
                            // Caught per row so that one bad file does not stop the rest from
                            // loading, or make call_once run again on the next call.
                            try
                            {
                                loadBundledFont (slots, i);
                            }
                            catch (const std::exception&)
                            {
                                // Left empty: the first font() call for the role retries and throws.
                            }
                        }
                    });
    return slots;
}

std::size_t findRow (std::string_view role, std::int32_t weight)
{
    if (role.substr (0, 2) == "--")
        role.remove_prefix (2);

    std::size_t match = fontRoles.size();
    for (std::size_t i = 0; i < fontRoles.size(); ++i)
        if (fontRoles[i].role == role)
            match = i;
    if (match == fontRoles.size())
        throw std::runtime_error ("Unknown font role");
    if (weight == 0)
        return match;

    // The loop has no break, so the last matching row wins. For plugin-ui-font with weight 500,
    // rows 2 and 4 both match and row 4, app-ui-medium-font, is used; weight 700 gives row 5.
    std::size_t weighted = fontRoles.size();
    for (std::size_t i = 0; i < fontRoles.size(); ++i)
        if (fontRoles[i].family == fontRoles[match].family && fontRoles[i].weight == weight)
            weighted = i;
    if (weighted == fontRoles.size())
        throw std::runtime_error ("Font weight is not bundled");
    return weighted;
}
} // namespace

const char* bundledFontData (std::size_t rowIndex, int& dataSizeInBytes)
{
    const auto path = fontRoles.at (rowIndex).path;
    // With no "/" in the path, rfind gives npos and adding 1 wraps to 0, so the whole path is the
    // name.
    const auto fileName = path.substr (path.rfind ('/') + 1);
    return resources::getNamedResource (resources::resourceNameFor (fileName).c_str(), dataSizeInBytes);
}

void loadBundledFont (TypefaceSlots& slots, std::size_t rowIndex)
{
    int size = 0;
    const auto* data = bundledFontData (rowIndex, size);
    if (data == nullptr || size <= 0)
        throw std::runtime_error ("Bundled font resource missing");

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    if (typeface == nullptr)
        throw std::runtime_error ("Bundled font could not be loaded");
    // Set only after both checks, so a failed load leaves the slot as it was. For the shared slots
    // the caller holds typefaceMutex.
    slots[rowIndex] = typeface;
}

void releaseTypefaces()
{
    auto& slots = typefaceSlots();
    const std::lock_guard<std::mutex> lock (typefaceMutex);
    // The creation step does not run again, so after this the plug-in roles are loaded on demand
    // too.
    for (auto& slot : slots)
        slot = nullptr;
}

juce::Font font (std::string_view role, float heightPx, std::int32_t weight)
{
    const auto row = findRow (role, weight);
    auto& slots = typefaceSlots();

    const std::lock_guard<std::mutex> lock (typefaceMutex);
    if (slots[row] == nullptr)
        loadBundledFont (slots, row);
    return juce::Font (slots[row]).withHeight (heightPx);
}
} // namespace corvane::tokens
