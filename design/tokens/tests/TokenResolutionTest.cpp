/*
 * Follows a token lookup from the bottom up: ranking one selector, picking the winning row,
 * expanding var() references in its value, and turning the result into a cached colour. The
 * resolver functions get their theme and layer as an argument and report failure by throwing.
 * colour uses the current theme instead, answers a failure with grey, and logs it once for each
 * name as spelled. The log and the theme are shared by the process, so tests clear or guard them
 * before use.
 */
#include "design/tokens/TokenLookup.h"
#include "design/tokens/TokenResolver.h"
#include "design/tokens/tests/TokenTestSupport.h"
#include "testing/LogCapture.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace corvane::tokens
{
namespace
{
using testing::argb;

// rowLayer belongs to the row and scope.layer to the lookup; a rank above 0 needs the two to agree
// as well as the selector.
struct RankCase
{
    const char* selector;
    std::uint32_t rowLayer;
    ThemeLayer scope;
    int rank;
};

TEST (SelectorRank, RanksOnlyTheSelectorFormsTheTableUses)
{
    // The selector form is tied to the row's layer: :root counts only in application rows and
    // .dorvik-root only in plug-in rows. Quotes around the theme word are optional and outer
    // blanks are ignored, but case matters, and a descendant part after the selector rules the row
    // out.
    const RankCase cases[] = {
        { ":root", 0, { 1, 0 }, 1 },
        { "  :root\n", 0, { 0, 1 }, 1 },
        { ":root[data-theme=\"dark\"]", 0, { 1, 0 }, 2 },
        { ":root[data-theme=\"dark\"]", 0, { 7, 1 }, 2 }, // unknown themes use the dark word
        { ":root[data-theme=\"dark\"]", 0, { 0, 0 }, 0 },
        { ":root[data-theme=dorvik]", 0, { 0, 0 }, 2 },
        { ":root[data-theme=\"dorvik-dark\"]", 0, { 2, 0 }, 2 },
        { ":root[data-theme=\"dorvik\"]", 0, { 2, 0 }, 0 },
        { ".dorvik-root", 1, { 1, 1 }, 3 },
        { ".dorvik-root", 1, { 1, 0 }, 0 }, // plug-in rows are invisible to application lookups
        { ".dorvik-root[data-theme=\"dorvik-dark\"]", 1, { 2, 1 }, 4 },
        { ".dorvik-root[data-theme=dorvik-dark]", 1, { 2, 1 }, 4 },
        { ".dorvik-root[data-theme=dorvik]", 1, { 2, 1 }, 0 },
        { "[data-theme=\"dark\"]", 0, { 1, 0 }, 0 },
        { ":root[data-theme=\"dorvik\"] .strip-pan", 0, { 0, 0 }, 0 },
        { ":root", 1, { 1, 1 }, 0 },
        { ":ROOT", 0, { 1, 0 }, 0 },
        { ".dorvik-root", 0, { 1, 1 }, 0 },
    };
    for (auto& c : cases)
    {
        const TokenRow row { "--x", c.selector, "1px", c.rowLayer };
        EXPECT_EQ (selectorRank (c.scope, row), c.rank)
            << c.selector << " layer " << c.rowLayer << " in theme " << c.scope.theme << " layer "
            << c.scope.layer;
    }
}

struct ResolveCase
{
    const char* name;
    ThemeLayer scope;
    const char* value;
};

TEST (ResolveValue, PicksTheWinningRowForEachThemeAndLayer)
{
    // A plug-in lookup compares ranks across both layers. For "--surface" in theme 1, layer 1, the
    // plain .dorvik-root row has rank 3 and beats the dark :root row with rank 2; with layer 0 the
    // plug-in row is not seen, so the dark value wins.
    const ResolveCase cases[] = {
        { "--surface", { 1, 0 }, "#14232b" }, // dark override beats :root
        { "--surface", { 1, 1 }, "#e3ded9" }, // plug-in default outranks the dark application rows
        { "--bg", { 1, 0 }, "#101c23" },
        { "--bg", { 1, 1 }, "#d8d4d0" },
        { "--surface", { 0, 0 }, "#e8e3de" }, // through var(--dorvik-ivory)
        { "--surface", { 2, 0 }, "#303b3b" },
        { "--surface", { 2, 1 }, "#303b3b" },
        { "--bg", { 2, 1 }, "#1e2933" },
        { "--wheel-edge", { 2, 1 }, "#3d403e" }, // the later of two equal-rank rows
        { "--track-solo-ink", { 0, 0 }, "#f4bd62" },
        { "--track-solo-ink", { 1, 1 }, "#f4bd62" },
        { "--track-solo-ink", { 2, 0 }, "#f4bd62" },
        { "--border", { 1, 0 }, "1px solid #344d58" },
        { "--teal-light", { 0, 0 }, "#204d4d" },
        { "--edge-required", { 1, 0 }, "#47dbcb" },
        { "  surface ", { 1, 0 }, "#14232b" },
    };
    for (auto& c : cases)
        EXPECT_EQ (resolveValue (c.scope, c.name), c.value)
            << c.name << " theme " << c.scope.theme << " layer " << c.scope.layer;
}

struct ExpandCase
{
    const char* text;
    const char* expanded; // nullptr when it fails
    const char* error;
};

TEST (ExpandReferences, ExpandsFallbacksAndReportsMalformedReferences)
{
    // A fallback is used only when the name has no row, and is then expanded itself: the inner
    // reference to --also-missing gives 2px, and " 1px" follows it. An empty fallback counts as
    // none. In "var(--a(b)" the single closing bracket belongs to the inner opening one, so the
    // reference stays open.
    const ExpandCase cases[] = {
        { "", "", nullptr },
        { "4px 2px", "4px 2px", nullptr },
        { "var(--missing, 4px)", "4px", nullptr },
        { "var(missing,4px)", "4px", nullptr },
        { "var(--missing, var(--also-missing, 2px) 1px)", "2px 1px", nullptr },
        { "var(--missing, var(--line))", "1px", nullptr },
        { "0 var(--line) var( --line )", "0 1px 1px", nullptr },
        { "calc(var(--s4) * 2)", "calc(8px * 2)", nullptr },
        { "var(--missing,)", nullptr, "Unknown token: --missing" },
        { "var(--missing)", nullptr, "Unknown token: --missing" },
        { "var(--line", nullptr, "Unclosed token reference" },
        { "1px var(", nullptr, "Unclosed token reference" },
        { "var(--missing, calc(1px)", nullptr, "Unclosed token reference" },
        { "var()", nullptr, "Empty token reference" },
        { "var( , )", nullptr, "Empty token reference" },
        { "var(--a(b)", nullptr, "Unclosed token reference" },
    };
    for (auto& c : cases)
    {
        std::vector<std::string> stack;
        if (c.expanded != nullptr)
        {
            EXPECT_EQ (expandReferences ({ 1, 0 }, c.text, stack), c.expanded) << c.text;
            // Each name pushed during expansion must be popped again, or a later reference to it
            // would look like a cycle.
            EXPECT_TRUE (stack.empty());
            continue;
        }
        try
        {
            expandReferences ({ 1, 0 }, c.text, stack);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << c.text << " expanded";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), c.error) << c.text;
        }
    }
}

// Takes the stack by value, so names left on it by an exception do not reach the caller, which
// uses the same list for several calls.
std::string expansionError (std::vector<std::string> stack, const char* text)
{
    try
    {
        expandReferences ({ 1, 0 }, text, stack);
        return {};
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}

TEST (ExpandReferences, RefusesCyclesAndReferencesDeeperThanSixtyFour)
{
    // --border refers to --line and --edge; a name already being expanded is a cycle.
    EXPECT_EQ (expansionError ({ "--edge" }, "var(--border)"), "Cyclic token reference: --edge");
    // The name is normalised before it is compared with the open ones, so "bg" meets "--bg".
    EXPECT_EQ (expansionError ({ "--bg" }, "var(bg)"), "Cyclic token reference: --bg");

    // With 63 names open, --line becomes the 64th and expands to plain text. With 64 open, the
    // next name is refused, whether or not its value holds further references.
    std::vector<std::string> full;
    for (int i = 0; i < 63; ++i)
        full.push_back ("--open-" + std::to_string (i));
    EXPECT_EQ (expansionError (full, "var(--line)"), ""); // the 64th name still fits
    full.push_back ("--open-63");
    EXPECT_EQ (expansionError (full, "var(--line)"), "Token reference depth exceeded");
    EXPECT_EQ (expansionError (full, "var(--border)"), "Token reference depth exceeded");
}

// Two levels give "var(--missing-0, var(--missing-1, 2px))"; the innermost fallback is the only
// real value.
std::string nestedFallbacks (int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "var(--missing-" + std::to_string (i) + ", ";
    return text + "2px" + std::string ((std::size_t) levels, ')');
}

TEST (ExpandReferences, BoundsNestedFallbacksThatPushNoName)
{
    // A missing name is not put on the stack, so its size cannot limit this nesting and the
    // resolver needs a separate bound. That bound lies above the 64 open names, as 100 levels
    // still expand.
    std::vector<std::string> stack;
    EXPECT_EQ (expandReferences ({ 1, 0 }, nestedFallbacks (100), stack), "2px");
    // Hostile nesting ends in an error instead of exhausting the stack.
    EXPECT_EQ (expansionError ({}, nestedFallbacks (60000).c_str()), "Token reference depth exceeded");
    EXPECT_EQ (argb (colour (nestedFallbacks (1000), 0)), "ff808080");
}

TEST (ColourLookup, ResolvesCachesAndReportsEachFailingNameOnce)
{
    testing::ThemeGuard guard;
    setTheme (1);
    auto& log = corvane::testing::LogCapture::instance();
    log.clear();

    // The three spellings mean one token and must give one colour.
    for (const char* name : { "surface", "--surface", " --surface " })
        EXPECT_EQ (argb (colour (name, 0)), "ff14232b") << name;
    EXPECT_EQ (argb (colour ("--surface", 1)), "ffe3ded9");

    // Later rounds repeat the same failures and must add no log lines. The two spellings of the
    // missing name are reported separately, though both errors show the normalised name.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (argb (colour ("--no-such-colour", 0)), "ff808080");
        EXPECT_EQ (argb (colour ("no-such-colour", 1)), "ff808080");
        EXPECT_EQ (argb (colour ("--line", 0)), "ff808080"); // resolves, but is not a colour
    }
    // A new theme does not cause a name to be reported again.
    setTheme (0);
    EXPECT_EQ (argb (colour ("--no-such-colour", 0)), "ff808080");
    EXPECT_EQ (argb (colour ("--dorvik-knob-highlight-colour", 0)), "ff808080");
    // The failure met in theme 0 must not stick: in theme 2 the same name has a row and gives its
    // real colour.
    setTheme (2);
    EXPECT_EQ (argb (colour ("--dorvik-knob-highlight-colour", 0)), "ffe6e8dd");

    // The four are --no-such-colour, no-such-colour, --line and --dorvik-knob-highlight-colour,
    // each once despite the repeats.
    EXPECT_EQ (log.countStartingWith ("token fallback: "), 4);
    EXPECT_EQ (log.countStartingWith ("token fallback: --no-such-colour: Unknown token: --no-such-colour"),
               1);
    EXPECT_EQ (log.countStartingWith ("token fallback: no-such-colour: Unknown token: --no-such-colour"), 1);
    EXPECT_EQ (log.countStartingWith ("token fallback: --line: Invalid colour token"), 0);
    EXPECT_EQ (log.countStartingWith ("token fallback: --line: Unsupported colour token: 1px"), 1);
    EXPECT_EQ (log.countStartingWith ("token fallback: --dorvik-knob-highlight-colour: Unknown token: "), 1);
}

TEST (ColourLookup, ReportsOnceAcrossThreadsEachWithItsOwnCache)
{
    auto& log = corvane::testing::LogCapture::instance();
    log.clear();
    std::vector<std::thread> threads;
    // All four threads add to this counter, so it has to be atomic.
    std::atomic<int> correct { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&correct]
            {
                for (int i = 0; i < 200; ++i)
                {
                    const bool grey = colour ("--threaded-missing", 0) == juce::Colour (0xff808080);
                    const bool text = colour ("--text", 0) == colour ("text", 0);
                    correct += grey && text ? 1 : 0;
                }
            });
    // Joining first makes sure that all lookups are done before the counter and the log are read.
    for (auto& thread : threads)
        thread.join();
    // 4 threads with 200 rounds each give 800, and a round counts only when both lookups are
    // right.
    EXPECT_EQ (correct.load(), 800);
    // Each thread meets the missing name for itself, so the record of reported names must be
    // shared between threads.
    EXPECT_EQ (log.countStartingWith ("token fallback: --threaded-missing: "), 1);
}

TEST (ColourLookup, KeepsEachThemesEntriesAcrossSwitches)
{
    testing::ThemeGuard guard;
    setTheme (1);
    const auto dark = colour ("--panel", 0);
    setTheme (0);
    const auto light = colour ("--panel", 0);
    // Back in the dark theme the lookup must not return the light colour read in between, so
    // cached entries have to be kept apart by theme.
    setTheme (1);
    EXPECT_EQ (colour ("--panel", 0), dark);
    // Shows that the two themes really differ here; with equal colours the check above would prove
    // nothing.
    EXPECT_NE (dark, light);
    EXPECT_EQ (argb (light), "ffe3ded9");
}
} // namespace
} // namespace corvane::tokens
