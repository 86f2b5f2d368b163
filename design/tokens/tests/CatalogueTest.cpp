/*
 * Checks the compiled token tables against text lists kept as test data: which names have rows in
 * which layer, what value each selector gives, and whether each listed name resolves to text of a
 * known form. listedNames feeds the first and the last test. columnValue reads the rows directly,
 * so the palette comparison does not depend on the resolver's ranking. Both tables are scanned in
 * written order, because a later row wins a tie.
 */
#include "design/tokens/ColourParser.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/MetricParser.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/TextSplit.h"
#include "design/tokens/TokenResolver.h"
#include "design/tokens/tests/TokenTestSupport.h"

#include <map>
#include <set>
#include <sstream>

namespace corvane::tokens
{
namespace
{
/** The names listed for each layer, with their "--". */
std::map<std::string, std::set<std::string>> listedNames()
{
    std::map<std::string, std::set<std::string>> names;
    std::string section;
    for (auto& line : testing::dataLines ("token-names.txt"))
    {
        // A bracketed line opens a section and is the map key as it stands, brackets included, so
        // callers ask for "[application]". Calling front() needs a line of at least one character.
        if (line.front() == '[')
        {
            section = line;
            continue;
        }
        // Names are comma-separated and may run over several lines; all join the section opened
        // last. The set drops duplicates, so later counts are of distinct names. A trailing comma
        // adds nothing, but a blank item would be entered as "--" and shift the count.
        std::stringstream items (line);
        for (std::string item; std::getline (items, item, ',');)
            names[section].insert ("--" + std::string (trimBlanks (item)));
    }
    return names;
}

// Scans the main table only and ignores the selector, so a row for a single theme is enough.
bool hasRowOfLayer (const std::string& name, std::uint32_t layer)
{
    for (auto& row : tokenRows)
        if (row.name == name && row.layer == layer)
            return true;
    return false;
}

TEST (Catalogue, HoldsEveryListedNameInItsLayers)
{
    auto listed = listedNames();
    // Indexing creates an empty set when a header is absent, so a renamed section shows up in the
    // size checks below. Map references stay valid when the second section is inserted.
    auto& application = listed["[application]"];
    auto& plugin = listed["[plugin]"];
    ASSERT_EQ (application.size(), 482u);
    ASSERT_EQ (plugin.size(), 542u);

    // Application names that carry plug-in rows as well. The comparison below works both ways: an
    // extra plug-in row fails just as a lost one does.
    const std::set<std::string> bothLayers {
        "--bg",       "--edge",    "--font",       "--full",    "--glow",   "--line",  "--logo-width",
        "--muted",    "--r",       "--r-lg",       "--r-sm",    "--raised", "--round", "--s1",
        "--s2",       "--s3",      "--s4",         "--s5",      "--s6",     "--s7",    "--s8",
        "--selected", "--shadow",  "--small-knob", "--surface", "--teal",   "--text",  "--type",
        "--type-lg",  "--type-sm", "--type-xs",    "--zero"
    };
    for (auto& name : application)
    {
        EXPECT_TRUE (hasRowOfLayer (name, 0)) << name;
        EXPECT_EQ (hasRowOfLayer (name, 1), bothLayers.count (name) == 1) << name;
    }
    for (auto& name : plugin)
    {
        EXPECT_TRUE (hasRowOfLayer (name, 1)) << name;
        EXPECT_FALSE (hasRowOfLayer (name, 0)) << name;
    }

    // When the loops above pass, each listed name has a row and no name is in both lists, so 482 +
    // 542 = 1024 distinct names leaves no room for another.
    std::set<std::string_view> tableNames;
    for (auto& row : tokenRows)
        tableNames.insert (row.name);
    EXPECT_EQ (tableNames.size(), 1024u); // nothing unlisted crept in
    // Overrides may only restyle the dark :root of the application, under names the main table
    // knows. columnValue relies on this when it reads them for column 1 alone.
    for (auto& row : overrideRows)
    {
        EXPECT_EQ (row.selector, ":root[data-theme=\"dark\"]");
        EXPECT_EQ (row.layer, 0u);
        EXPECT_EQ (tableNames.count (row.name), 1u) << row.name;
    }
    EXPECT_EQ (overrideRows.size(), 14u);
}

/** The value of the row a selector column names, or "-" when there is none. The plug-in
    dorvik-dark column is the later of the quoted and the bare rows, like the tie-break. */
std::string columnValue (const std::string& name, std::size_t column)
{
    // The order follows the value fields of base-palette-rows.tsv: column n is compared with field
    // n + 1, as field 0 is the name.
    static const std::vector<std::vector<std::string_view>> selectors {
        { ":root" },
        { ":root[data-theme=\"dark\"]" },
        { ":root[data-theme=\"dorvik\"]" },
        { ":root[data-theme=\"dorvik-dark\"]" },
        { ".dorvik-root" },
        { ".dorvik-root[data-theme=\"dorvik-dark\"]", ".dorvik-root[data-theme=dorvik-dark]" },
    };
    // Each hit overwrites the previous one instead of ending the scan, so the last matching row
    // wins. That is also why the overrides are scanned after the main table.
    std::string value = "-";
    auto scan = [&] (const RowSpan& rows)
    {
        for (auto& row : rows)
            for (auto selector : selectors[column])
                if (row.name == name && row.selector == selector)
                    value = std::string (row.value);
    };
    scan (tokenRows);
    if (column == 1)
        scan (overrideRows);
    return value;
}

TEST (Catalogue, CarriesTheBasePaletteValuesInEverySelector)
{
    const auto lines = testing::dataLines ("base-palette-rows.tsv");
    ASSERT_EQ (lines.size(), 56u);
    for (auto& line : lines)
    {
        const auto fields = testing::tabFields (line);
        // One name and six values; the assertion protects the indexing up to fields[6] below.
        ASSERT_EQ (fields.size(), 7u) << line;
        for (std::size_t column = 0; column < 6; ++column)
            EXPECT_EQ (columnValue (fields[0], column), fields[column + 1])
                << fields[0] << " column " << column;
    }
    for (auto& line : testing::dataLines ("dark-theme-rows.tsv"))
    {
        const auto fields = testing::tabFields (line);
        EXPECT_EQ (columnValue (fields[0], 1), fields[1]) << fields[0];
    }
    EXPECT_EQ (testing::dataLines ("dark-theme-rows.tsv").size(), 32u);
}

// Only std::runtime_error counts as a refusal by a parser; an exception of another type leaves
// this helper.
template <typename Parse>
bool parses (Parse&& parse)
{
    try
    {
        parse();
        return true;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}

/** Every resolved value is a colour, a metric, a shadow list, a gradient, a font-family list,
    a keyword or a border shorthand. */
bool isWellFormed (const std::string& value)
{
    if (parses ([&] { parseColour (value); }) || parses ([&] { parseMetric (value, {}); }) ||
        parses ([&] { parseShadowText (value, {}); }) || parses ([&] { parseGradientText (value, {}); }))
        return true;
    // A leading quote is taken as a font-family list without checking the rest. Reading front()
    // needs a non-empty value, so the caller tests for that first.
    if (value.front() == '\'')
        return true;
    // Keywords consist of lower-case letters and hyphens alone: "none" passes, "1px" does not.
    if (value.find_first_not_of ("abcdefghijklmnopqrstuvwxyz-") == std::string::npos)
        return true;
    // A border such as "1px solid #344d58" gives three words: a metric, "solid" and a colour.
    const auto words = splitTopLevel (value, ' ');
    return words.size() == 3 && words[1] == "solid" && parses ([&] { parseMetric (words[0], {}); }) &&
           parses ([&] { parseColour (words[2]); });
}

TEST (Catalogue, EveryNameResolvesWhereverItHasARow)
{
    auto listed = listedNames();
    for (Theme theme : { 0, 1, 2 })
    {
        for (Layer layer : { 0, 1 })
        {
            const ThemeLayer scope { theme, layer };
            for (auto& [section, names] : listed)
            {
                for (auto& name : names)
                {
                    // The dark theme has no dorvik base palette, the highlight colour exists only in
                    // dorvik-dark, and plug-in names are invisible to application lookups.
                    const bool pluginOnly = section == "[plugin]" && layer == 0;
                    const bool dorvikName = name.rfind ("--dorvik-", 0) == 0 && theme == 1;
                    const bool highlight = name == "--dorvik-knob-highlight-colour" && theme != 2;
                    const bool expectRow = !(pluginOnly || dorvikName || highlight);
                    // Checked in both directions, so a row that turns up where none is expected
                    // fails too.
                    EXPECT_EQ (findBestRow (scope, name) != nullptr, expectRow)
                        << name << " theme " << theme << " layer " << layer;
                    if (!expectRow)
                        continue;
                    std::string value;
                    // A row being present does not prove that it resolves: a reference inside its
                    // value can still be missing or cyclic. The failure is recorded and the loop
                    // goes on, so one run lists all broken names.
                    if (!parses ([&] { value = resolveValue (scope, name); }))
                    {
                        ADD_FAILURE() << name << " fails in theme " << theme << " layer " << layer;
                        continue;
                    }
                    EXPECT_TRUE (!value.empty() && isWellFormed (value))
                        << name << " theme " << theme << " layer " << layer << ": " << value;
                }
            }
        }
    }
}
} // namespace
} // namespace corvane::tokens
