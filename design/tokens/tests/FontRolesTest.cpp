/*
 * Checks the path from a font role to its typeface, and from a resource name to the embedded bytes
 * behind it. font finds a role, may pick another weight of its family, and keeps the loaded
 * typeface in a slot that later calls share until releaseTypefaces empties it. Rows of fontRoles
 * and bundledFontData are addressed by the same index, which the coverage test relies on.
 */
#include "design/tokens/FontRoles.h"
#include "design/tokens/NamedResources.h"
#include "platform/FontFallback.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::tokens
{
namespace
{
// An empty result means the font loaded; otherwise it is the text of the error.
std::string fontError (std::string_view role, std::int32_t weight)
{
    try
    {
        font (role, 12.0f, weight);
        return {};
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}

juce::String typefaceName (std::string_view role, std::int32_t weight = 0)
{
    return font (role, 14.0f, weight).getTypefacePtr()->getName();
}

platform::GlyphCoverage coverageOf (std::size_t row)
{
    int size = 0;
    const auto* data = bundledFontData (row, size);
    return platform::GlyphCoverage (data, (std::size_t) size);
}

TEST (FontRoles, FindRolesAndTheirFamiliesWeights)
{
    // Exactly one leading "--" is optional. Unlike token names, roles are not trimmed, so a
    // trailing blank makes a role unknown, and "----plugin-ui-font" still has a "--" too many once
    // the first is removed.
    EXPECT_EQ (typefaceName ("--plugin-ui-font"), typefaceName ("plugin-ui-font"));
    EXPECT_EQ (fontError ("plugin-ui-font ", 0), "Unknown font role");
    EXPECT_EQ (fontError ("----plugin-ui-font", 0), "Unknown font role");
    // A weight the family does not bundle is an error; no nearby weight is put in its place.
    EXPECT_EQ (fontError ("app-ui-font", 600), "Font weight is not bundled");
    EXPECT_EQ (fontError ("app-mono-font", 700), "Font weight is not bundled");

    EXPECT_EQ (typefaceName ("app-ui-font", 700), typefaceName ("app-ui-bold-font"));
    EXPECT_EQ (typefaceName ("app-ui-font", 500), typefaceName ("app-ui-medium-font"));
    EXPECT_EQ (typefaceName ("app-ui-font", 400), typefaceName ("app-ui-font"));
    // Two Noto Serif rows weigh 600; the later one, app-title-font, wins. Both load one file.
    EXPECT_EQ (font ("plugin-title-font", 14.0f, 600).getTypefacePtr(),
               font ("app-title-font", 14.0f).getTypefacePtr());
    EXPECT_EQ (font ("app-ui-font", 20.0f).getHeight(), 20.0f);
}

TEST (FontRoles, EveryRoleLoadsItsOwnEmbeddedTypefaceOnce)
{
    // Entry i is compared with row i of fontRoles, so both must keep the same order and the table
    // may not outgrow these twelve names.
    const char* families[] = { "Noto Serif",
                               "Noto Sans",
                               "Noto Sans",
                               "Noto Sans",
                               "Noto Sans",
                               "Noto Sans",
                               "Noto Sans Mono",
                               "Noto Serif",
                               "Noto Serif",
                               "Corvane App Symbols",
                               "Corvane App Symbols2",
                               "Corvane App Math Symbols" };
    for (std::size_t i = 0; i < fontRoles.size(); ++i)
    {
        const auto first = font (fontRoles[i].role, 12.0f);
        // Stops the test before the null pointer would be used for getName below.
        ASSERT_NE (first.getTypefacePtr(), nullptr) << fontRoles[i].role;
        EXPECT_EQ (first.getTypefacePtr()->getName(), families[i]) << fontRoles[i].role;
        // Asking at 30 after 12 must give the same pointer: the typeface is shared across sizes
        // and only the height belongs to the font.
        EXPECT_EQ (font (fontRoles[i].role, 30.0f).getTypefacePtr(), first.getTypefacePtr())
            << fontRoles[i].role;
    }
}

TEST (FontRoles, ReleasedTypefacesAreLetGoAndLoadAgainWhenAskedFor)
{
    // This reference keeps the old typeface alive past the release. Its count can therefore still
    // be read, and the new typeface cannot land at the same address, which would spoil the
    // inequality check below.
    const auto before = font ("app-ui-font", 12.0f).getTypefacePtr();
    ASSERT_NE (before, nullptr);
    // Others may hold references too, so the test expects a drop of one and not a fixed number.
    const auto heldElsewhere = before->getReferenceCount();
    releaseTypefaces();
    EXPECT_EQ (before->getReferenceCount(), heldElsewhere - 1) << "the role's slot let go";
    const auto after = font ("app-ui-font", 12.0f).getTypefacePtr();
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after, before);
    EXPECT_EQ (after->getName(), "Noto Sans");
}

TEST (FontRoles, EachRolesFontHoldsTheCharactersItSets)
{
    // The non-ASCII characters are written as UTF-8 bytes, so the text does not depend on the
    // encoding of the source.
    const juce::String text = juce::CharPointer_UTF8 (
        "Corvane 120 BPM \xe2\x80\x94 Tempo & Takt \xc3\xa4\xc3\xb6\xc3\xbc \xc2\xb7 1/16");
    // Set s belongs to row 9 + s. The sets must not share a character, as each face is also
    // checked to lack the symbols of the other two.
    const std::vector<juce::juce_wchar> symbols[] = {
        { 0x2162, 0x2192, 0x2199, 0x2301, 0x2303, 0x2304, 0x2312, 0x2315, 0x2317, 0x2669, 0x266B, 0x266C,
          0x266E, 0x266F, 0x2699 },
        { 0x232B, 0x23FB, 0x25A0, 0x25A1, 0x25A3, 0x25A4, 0x25A5, 0x25A6, 0x25B1, 0x25B6,
          0x25BC, 0x25C7, 0x25C9, 0x25CB, 0x25CE, 0x25CF, 0x25D6, 0x25F7, 0x2601, 0x2606,
          0x2659, 0x2661, 0x2667, 0x2713, 0x2723, 0x2726, 0x2744, 0x283F },
        { 0x21B6, 0x21B7, 0x21C6, 0x2229, 0x223F, 0x224B, 0x2295, 0x2298, 0x22A5, 0x22EE },
    };
    // Rows 0 to 8 are the text faces, and each must hold the whole sample; rows 9 to 11 are the
    // symbol faces.
    for (std::size_t row = 0; row < 9; ++row)
    {
        const auto coverage = coverageOf (row);
        for (auto t = text.getCharPointer(); !t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            EXPECT_TRUE (coverage.contains (c)) << fontRoles[row].role << " lacks U+" << std::hex << (int) c;
        }
    }
    for (std::size_t s = 0; s < 3; ++s)
    {
        const auto coverage = coverageOf (9 + s);
        for (auto c : symbols[s])
            EXPECT_TRUE (coverage.contains (c))
                << fontRoles[9 + s].role << " lacks U+" << std::hex << (int) c;
        // Nothing else: not the other sets' symbols, not even a letter or a space.
        for (std::size_t other = 0; other < 3; ++other)
        {
            if (other == s)
                continue;
            for (auto c : symbols[other])
                EXPECT_FALSE (coverage.contains (c))
                    << fontRoles[9 + s].role << " holds U+" << std::hex << (int) c;
        }
        // Lacking letters and the space, a symbol face cannot take plain text away from a text
        // face, wherever it stands in a fallback list.
        EXPECT_FALSE (coverage.contains ('A'));
        EXPECT_FALSE (coverage.contains (' '));
    }
}

TEST (NamedResources, LooksUpByTheHashOfTheName)
{
    // Starting from -1 makes it visible that the lookup wrote a size.
    int size = -1;
    const auto* sans = resources::getNamedResource ("NotoSansRegular_ttf", size);
    ASSERT_NE (sans, nullptr);
    EXPECT_GT (size, 100000);
    const char* names[] = { "SourceSerif4Regular_ttf",
                            "SourceSerif4License_md",
                            "InterRegular_ttf",
                            "InterBold_ttf",
                            "JetBrainsMonoRegular_ttf",
                            "JetBrainsMonoBold_ttf",
                            "NotoSerifSemiBold_ttf",
                            "NotoSansMedium_ttf",
                            "NotoSansBold_ttf",
                            "NotoSansMonoRegular_ttf",
                            "NotoSerifRegular_ttf",
                            "CorvaneAppMathSymbolsRegular_ttf",
                            "CorvaneAppSymbolsRegular_ttf",
                            "CorvaneAppSymbols2Regular_ttf" };
    for (auto* name : names)
    {
        EXPECT_NE (resources::getNamedResource (name, size), nullptr) << name;
        EXPECT_GT (size, 1000) << name;
    }

    // ("t" + 1) * 31 + ("f" - 31) equals "t" * 31 + "f": a different text with the same hash.
    EXPECT_EQ (resources::getNamedResource ("NotoSansRegular_tuG", size), sans);
    // A miss must also set the size to 0, so that no earlier length is left beside a null pointer.
    // Names are case-sensitive and take an underscore where the file name has a dot.
    for (const char* missing : { "NotoSansRegular.ttf", "notosansregular_ttf", "corvanemark_svg", "" })
    {
        size = -1;
        EXPECT_EQ (resources::getNamedResource (missing, size), nullptr) << missing;
        EXPECT_EQ (size, 0) << missing;
    }
    size = -1;
    // A null name counts as a miss like any unknown one.
    EXPECT_EQ (resources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (NamedResources, NamesComeFromFileNames)
{
    // Letters and digits stay with their case, a dot becomes an underscore, and hyphens, blanks
    // and brackets are dropped. In the last case the non-ASCII letters go as well, leaving only
    // "_svg", so different file names can end up with one resource name.
    EXPECT_EQ (resources::resourceNameFor ("NotoSerif-SemiBold.ttf"), "NotoSerifSemiBold_ttf");
    EXPECT_EQ (resources::resourceNameFor ("app shell (1).profiler.json"), "appshell1_profiler_json");
    EXPECT_EQ (resources::resourceNameFor ("Ä-é.svg"), "_svg");
}
} // namespace
} // namespace corvane::tokens
