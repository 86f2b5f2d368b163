/*
 * Feeds literal token texts through the colour, metric, gradient and shadow parsers and compares
 * the results, or the exact error messages, with fixed expectations. Most tests walk a table of
 * cases and use errorOf to turn a thrown std::runtime_error into a string that can be compared.
 * The parsers are tested together because they lean on one another: colour channels, gradient
 * stops and shadow lengths fail with the metric parser's own message. The last two tests go
 * through the token lookups instead, which depend on the module's current theme and on the
 * captured log, so they set the theme themselves and restore it on exit. One test also changes the
 * process's numeric locale for its duration.
 */
#include "design/tokens/ColourParser.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/MetricParser.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/TextSplit.h"
#include "design/tokens/TokenLookup.h"
#include "design/tokens/tests/TokenTestSupport.h"
#include "testing/LogCapture.h"

#include <clocale>
#include <cstdlib>
#include <stdexcept>

namespace corvane::tokens
{
namespace
{
using testing::argb;

// Gives the message of a std::runtime_error thrown by the callable, or an empty string when it
// returns normally. An exception of another type passes through and fails the test, so the parsers
// are held to this one error type.
template <typename Parse>
std::string errorOf (Parse&& parse)
{
    try
    {
        parse();
        return {};
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}

// One text with its single expected outcome: eight lowercase hex digits with alpha first, or the
// full error message.
struct ColourCase
{
    const char* text;
    const char* argbOrError;
};

// Hex notations put alpha last in the text but first in the result: #abcd doubles its digits to aa
// bb cc dd and becomes ddaabbcc. Fractions round to the nearest byte: alpha .3 is 76.5 of 255,
// giving 4d (77), and 50% is 127.5, giving 80 (128). Out-of-range channels are refused rather than
// clamped, and rgb and rgba are strict about taking three and four arguments.
TEST (ParseColour, ReadsEveryNotationAndRejectsTheRest)
{
    const ColourCase cases[] = {
        { "transparent", "00000000" },
        { "  #abc ", "ffaabbcc" },
        { "#abcd", "ddaabbcc" },
        { "#14232B", "ff14232b" },
        { "#060b1099", "99060b10" },
        { "rgb(255, 0, 10)", "ffff000a" },
        { "rgb(50%,50%,50%)", "ff808080" },
        { "rgba(58,52,44,.3)", "4d3a342c" },
        { "rgba(0, 0, 0, 50%)", "80000000" },
        { "rgba(calc(200 + 55), 0, 0, 1)", "ffff0000" },
        { "#abcde", "Invalid colour token" },
        { "#12345g", "Invalid colour token" },
        { "#", "Invalid colour token" },
        { "rgba(0,0,0,1.5)", "Colour channel out of range" },
        { "rgb(256,0,0)", "Colour channel out of range" },
        { "rgb(-1,0,0)", "Colour channel out of range" },
        { "rgb(1,2)", "Invalid colour arguments" },
        { "rgba(1,2,3)", "Invalid colour arguments" },
        { "rgb(1,2,3,1)", "Invalid colour arguments" },
        { "rgb(1,2,x)", "Invalid metric: x" },
        { "rgb (1,2,3)", "Unsupported colour token: rgb (1,2,3)" },
        { "hsl(0, 0%, 0%)", "Unsupported colour token: hsl(0, 0%, 0%)" },
        { " teal ", "Unsupported colour token: teal" },
        { "", "Unsupported colour token: " },
        { "rgb(1,2,3", "Unsupported colour token: rgb(1,2,3" },
        { "rgb(1,2,3))", "Unbalanced token recipe" },
    };
    for (auto& c : cases)
    {
        std::string result;
        const auto error = errorOf ([&] { result = argb (parseColour (c.text)).substr (0); });
        // A non-empty error takes the place of the colour, so a text that should parse but throws
        // fails with its message on show, and one that should throw but parses fails with the
        // colour it produced.
        EXPECT_EQ (error.empty() ? result : error, c.argbOrError) << c.text;
    }
}

struct MetricCase
{
    const char* text;
    float value; // when error is nullptr
    const char* error;
};

// Results are plain floats with the unit already applied: times come out in milliseconds (1.8s is
// 1800), percentages as fractions (50% is 0.5) and angles in degrees. Errors quote the whole
// input, not just the part that failed.
TEST (ParseMetric, EvaluatesUnitsOperatorsAndFunctions)
{
    // Four different values, so that a unit resolved against the wrong field shows up: 10vw +
    // 10dvh is 80 + 60 = 140, while .5em is 5 and 2rem is 32.
    MetricContext context;
    context.viewportWidth = 800.0f;
    context.viewportHeight = 600.0f;
    context.em = 10.0f;
    context.rem = 16.0f;

    // The first clamp case works out as 39 - 300 × .045248869 = 25.43, which the lower bound lifts
    // to 29. 12 / 4 / 3 gives 1 only when division groups from the left. 1e39 is refused because
    // it exceeds the largest float, about 3.4e38.
    const MetricCase cases[] = {
        { "8px", 8.0f, nullptr },
        { " 1.8s ", 1800.0f, nullptr },
        { "45deg", 45.0f, nullptr },
        { "120ms", 120.0f, nullptr },
        { "50%", 0.5f, nullptr },
        { ".5em", 5.0f, nullptr },
        { "2rem", 32.0f, nullptr },
        { "10vw + 10dvh", 140.0f, nullptr },
        { "-(2px + 3px) * 2", -10.0f, nullptr },
        { "+4 - -2", 6.0f, nullptr },
        { "1 + 2 * 3", 7.0f, nullptr },
        { "12 / 4 / 3", 1.0f, nullptr },
        { "calc(39px + 10px * .5)", 44.0f, nullptr },
        { "min(4px)", 4.0f, nullptr },
        { "min(4px, 2px, 9px)", 2.0f, nullptr },
        { "max(1, 7, 3)", 7.0f, nullptr },
        { "clamp(29px,calc(39px + -300px * .045248869),39px)", 29.0f, nullptr },
        { "clamp(29px, 50px, 39px)", 39.0f, nullptr },
        { "1e1px", 10.0f, nullptr },
        { "clamp(1px, 2px)", 0.0f, "Invalid metric: clamp(1px, 2px)" },
        { "calc(1px, 2px)", 0.0f, "Invalid metric: calc(1px, 2px)" },
        { "min()", 0.0f, "Invalid metric: min()" },
        { "4px / 0", 0.0f, "Invalid metric: 4px / 0" },
        { "4px solid", 0.0f, "Invalid metric: 4px solid" },
        { "12pt", 0.0f, "Invalid metric: 12pt" },
        { "round(2px)", 0.0f, "Invalid metric: round(2px)" },
        { "(1 + 2", 0.0f, "Invalid metric: (1 + 2" },
        { "", 0.0f, "Invalid metric: " },
        { "px", 0.0f, "Invalid metric: px" },
        { "1e39", 0.0f, "Invalid metric: 1e39" },
    };
    for (auto& c : cases)
    {
        float result = 0.0f;
        const auto error = errorOf ([&] { result = parseMetric (c.text, context); });
        if (c.error == nullptr)
        {
            EXPECT_EQ (error, "") << c.text;
            EXPECT_NEAR (result, c.value, 1.0e-4f) << c.text;
        }
        else
        {
            EXPECT_EQ (error, c.error) << c.text;
        }
    }
    EXPECT_EQ (parseMetric (".12em", {}), 0.0f); // em is 0 in the default context
    EXPECT_NEAR (parseMetric ("40%", {}), 0.4f, 1.0e-6f);
}

// Modest nesting has to keep working while extreme nesting ends in an ordinary error. A parser
// that recursed once per level without a limit could overflow the stack, which would kill the test
// process instead of failing one check.
TEST (ParseMetric, RefusesNestingThatWouldExhaustTheStack)
{
    // Builds the opening text repeated, then 1px, then the closing text repeated. An empty closing
    // text, as for unary minus, skips the second loop.
    auto nested = [] (std::size_t levels, const std::string& open, const std::string& close)
    {
        std::string text;
        for (std::size_t i = 0; i < levels; ++i)
            text += open;
        text += "1px";
        for (std::size_t i = 0; i < levels && !close.empty(); ++i)
            text += close;
        return text;
    };
    EXPECT_EQ (parseMetric (nested (20, "calc(", ")"), {}), 1.0f);
    // Twenty minus signs cancel in pairs, so the result is +1; an odd count would give -1.
    EXPECT_EQ (parseMetric (nested (20, "-", ""), {}), 1.0f);
    for (const auto& text :
         { nested (300000, "(", ")"), nested (300000, "-", ""), nested (300000, "max(0, ", ")") })
    {
        const auto error = errorOf ([&] { parseMetric (text, {}); });
        // The prefix is 16 characters long. Checking it and the total length shows that the
        // message carries a text of the input's size, without a failure printing hundreds of
        // thousands of characters.
        EXPECT_EQ (error.substr (0, 16), "Invalid metric: ");
        EXPECT_EQ (error.size(), 16 + text.size());
    }
    // The same refusal has to reach a caller that comes in through a colour channel.
    EXPECT_EQ (errorOf ([&] { parseColour ("rgb(" + nested (300000, "(", ")") + ",0,0)"); }).substr (0, 16),
               "Invalid metric: ");
}

/** Switches the numeric locale to one whose decimal mark is a comma, as a host may, and back.
    On Linux the locale is compiled into the sandboxed temporary folder when none is installed. */
class CommaDecimalLocale
{
public:
    // Calling setlocale with a null name only queries it. The result is copied into a string
    // because later setlocale calls may overwrite the buffer it points to.
    CommaDecimalLocale()
        : saved (std::setlocale (LC_NUMERIC, nullptr))
    {
        // A name that isn't installed makes setlocale return null and leaves the locale unchanged,
        // so the next spelling can be tried; the first one accepted ends the constructor.
        for (const char* name : { "de_DE.UTF-8", "de-DE" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                return;
#if JUCE_LINUX
        const auto folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("locales");
        folder.createDirectory();
        juce::ChildProcess localedef;
        // The output folder carries the locale's name because the C library looks for a folder of
        // that name under LOCPATH.
        if (localedef.start ({ "localedef", "-i", "de_DE", "-f", "UTF-8",
                               folder.getChildFile ("de_DE.UTF-8").getFullPathName() }))
            localedef.waitForProcessToFinish (30000);
        ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        // LOCPATH has to be in place when this call searches for the locale, and isn't needed once
        // it has loaded. The result isn't checked here; active() tells whether the switch worked.
        std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
        ::unsetenv ("LOCPATH");
#endif
    }
    ~CommaDecimalLocale()
    {
        // The locale belongs to the whole process, so leaving the comma in place would affect the
        // tests that run afterwards.
        std::setlocale (LC_NUMERIC, saved.c_str());
    }

    bool active() const
    {
        // Asks the C library for the mark in force now, which covers the installed and the freshly
        // compiled locale alike.
        return *std::localeconv()->decimal_point == ',';
    }

private:
    std::string saved;
};

TEST (ParseMetric, ReadsNumbersTheSameWayInAnyLocale)
{
    const CommaDecimalLocale locale;
    // Without a comma locale the checks below would pass without proving anything, so the test
    // fails here instead.
    ASSERT_TRUE (locale.active()) << "no locale with a decimal comma: tools/setup-debian.sh installs one";
    EXPECT_FLOAT_EQ (parseMetric ("0.5", {}), 0.5f);
    EXPECT_FLOAT_EQ (parseMetric ("calc(39px + 100px * .045248869)", {}), 43.5248869f);
    EXPECT_FLOAT_EQ (parseMetric ("2.5e1px", {}), 25.0f);
    // The comma stays an error even where the locale would accept it as the decimal mark.
    EXPECT_EQ (errorOf ([] { parseMetric ("0,5", {}); }), "Invalid metric: 0,5");
    EXPECT_EQ (argb (parseColour ("rgba(58,52,44,.3)")), "4d3a342c");
}

// Hexadecimal forms count as numbers: 0x1.8p1 is 1.5 × 2 = 3. Range errors are treated by
// direction: 1e-50 is too small for a float and becomes 0, while 1e39px is too large and is
// refused.
TEST (ParseMetric, ReadsTheCLibrarysNumberForms)
{
    const std::pair<const char*, float> cases[] = {
        { "0x10", 16.0f }, { "0x1.8p1px", 3.0f }, { "5.", 5.0f }, { "1e-50", 0.0f }, { "1E2", 100.0f },
    };
    for (auto& [text, value] : cases)
        EXPECT_FLOAT_EQ (parseMetric (text, {}), value) << text;
    for (const char* bad : { "0x", "0x-1", "1e39px", "." })
        EXPECT_EQ (errorOf ([&] { parseMetric (bad, {}); }), std::string ("Invalid metric: ") + bad) << bad;
}

TEST (SplitTopLevel, KeepsParenthesesTogetherAndDropsEmptyPieces)
{
    const auto pieces = splitTopLevel (" a , rgb(1, 2, 3),, calc((1)) ,", ',');
    ASSERT_EQ (pieces.size(), 3u);
    EXPECT_EQ (pieces[0], "a");
    EXPECT_EQ (pieces[1], "rgb(1, 2, 3)");
    EXPECT_EQ (pieces[2], "calc((1))");
    EXPECT_TRUE (splitTopLevel ("  ", ',').empty());
    // The first text has as many closing as opening parentheses, so only a check that the depth
    // stays above zero along the way, not just at the end, catches it.
    for (const char* bad : { "a)(", "(a", "a)" })
        EXPECT_EQ (errorOf ([&] { splitTopLevel (bad, ','); }), "Unbalanced token recipe") << bad;
}

// Expected recipe: kind is 0 for linear and 1 for radial, angle is in degrees, and the centre and
// stop positions are fractions. baseArgb is the plain colour layer after the gradient, transparent
// when there is none.
struct GradientCase
{
    const char* text;
    int kind;
    float angle, centreX, centreY;
    std::vector<float> positions;
    const char* baseArgb;
};

// Stops without a position are spread evenly between their placed neighbours, with 0 and 1 as the
// outer defaults: after 40%, two bare stops land at 0.7 and 1. A stop placed before its
// predecessor is raised to it, so 60% then 20% gives 0.6 twice.
TEST (ParseGradient, ReadsKindAngleCentreAndPlacesStops)
{
    const GradientCase cases[] = {
        { "linear-gradient(#000, #fff)", 0, 180.0f, 0.0f, 0.0f, { 0.0f, 1.0f }, "00000000" },
        { "linear-gradient(90deg, #000, #fff 40%, #111, #222)",
          0,
          90.0f,
          0.0f,
          0.0f,
          { 0.0f, 0.4f, 0.7f, 1.0f },
          "00000000" },
        { "linear-gradient(calc(45deg * 2), #000 60%, #fff 20%)",
          0,
          90.0f,
          0.0f,
          0.0f,
          { 0.6f, 0.6f },
          "00000000" },
        { "linear-gradient(#000 10%, #111, #222, #333 70%, #444)",
          0,
          180.0f,
          0.0f,
          0.0f,
          { 0.1f, 0.3f, 0.5f, 0.7f, 1.0f },
          "00000000" },
        { "radial-gradient(#000, #fff)", 1, 0.0f, 0.5f, 0.5f, { 0.0f, 1.0f }, "00000000" },
        { "radial-gradient(circle, #000, #fff)", 1, 0.0f, 0.5f, 0.5f, { 0.0f, 1.0f }, "00000000" },
        { "radial-gradient(circle at 30% 40%, rgba(0, 0, 0, .5) 20%, #fff)",
          1,
          0.0f,
          0.3f,
          0.4f,
          { 0.2f, 1.0f },
          "00000000" },
        { "linear-gradient(160deg, #ffffff14, #ffffff00 55%), #0c141a",
          0,
          160.0f,
          0.0f,
          0.0f,
          { 0.0f, 0.55f },
          "ff0c141a" },
    };
    for (auto& c : cases)
    {
        const auto recipe = parseGradientText (c.text, {});
        EXPECT_EQ (recipe.kind, c.kind) << c.text;
        EXPECT_FLOAT_EQ (recipe.angle, c.angle) << c.text;
        EXPECT_FLOAT_EQ (recipe.centreX, c.centreX) << c.text;
        EXPECT_FLOAT_EQ (recipe.centreY, c.centreY) << c.text;
        EXPECT_EQ (argb (recipe.baseColour), c.baseArgb) << c.text;
        // Has to stop the test on a mismatch, since the loop below indexes the stops by the
        // expected count.
        ASSERT_EQ (recipe.stops.size(), c.positions.size()) << c.text;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_NEAR (recipe.stops[i].position, c.positions[i], 1.0e-6f) << c.text << " stop " << i;
    }
    EXPECT_EQ (argb (parseGradientText ("linear-gradient(#abc, rgba(0,0,0,0))", {}).stops[0].colour),
               "ffaabbcc");
}

TEST (ParseGradient, NamesWhatIsWrongWithABadRecipe)
{
    const std::pair<const char*, const char*> cases[] = {
        { "  ", "Empty gradient" },
        { "linear-gradient(#000, #fff), #000, #111", "Unsupported gradient layers" },
        { "linear-gradient(#000, #fff), 4px", "Unsupported colour token: 4px" },
        { "linear-gradient #000", "Invalid gradient recipe" },
        { "linear-gradient(#000, #fff) x", "Invalid gradient recipe" },
        { "conic-gradient(#000, #fff)", "Unsupported gradient kind" },
        { "radial-gradient(circle at 50%, #000, #fff)", "Unsupported radial position" },
        { "radial-gradient(circle 20px, #000, #fff)", "Unsupported radial position" },
        { "linear-gradient(#000 10% 20%, #fff)", "Invalid gradient stop" },
        { "linear-gradient(90deg, #000)", "Gradient needs two stops" },
        { "linear-gradient(#000 1pt, #fff)", "Invalid metric: 1pt" },
        { "linear-gradient(#000, #fff", "Unbalanced token recipe" },
    };
    // The structured binding is copied into a named capture because C++17 doesn't let a lambda
    // capture such a binding directly.
    for (const auto& [text, error] : cases)
        EXPECT_EQ (errorOf ([recipe = text] { parseGradientText (recipe, {}); }), error) << text;
}

TEST (ParseShadows, ReadsListsInWrittenOrder)
{
    // Lengths are read in the order x, y, blur, spread, and an omitted spread is 0. The second
    // entry's colour has its alpha last, so #fffcf7f2 becomes f2fffcf7.
    const auto list = parseShadowText ("2px 4px 6px rgba(58,52,44,.3),inset 0 2px 3px 1px #fffcf7f2", {});
    ASSERT_EQ (list.size(), 2u);
    EXPECT_FALSE (list[0].inset);
    EXPECT_EQ (list[0].x, 2.0f);
    EXPECT_EQ (list[0].y, 4.0f);
    EXPECT_EQ (list[0].blur, 6.0f);
    EXPECT_EQ (list[0].spread, 0.0f);
    EXPECT_EQ (argb (list[0].colour), "4d3a342c");
    EXPECT_TRUE (list[1].inset);
    EXPECT_EQ (list[1].spread, 1.0f);
    EXPECT_EQ (argb (list[1].colour), "f2fffcf7");

    // The colour may come before the lengths, and two lengths are enough.
    const auto two = parseShadowText ("transparent 1px 2px", {});
    ASSERT_EQ (two.size(), 1u);
    EXPECT_EQ (two[0].blur, 0.0f);
    EXPECT_TRUE (parseShadowText (" none ", {}).empty());
    EXPECT_TRUE (parseShadowText (" , ", {}).empty());

    const std::pair<const char*, const char*> bad[] = {
        { "4px #000", "Incomplete shadow recipe" },
        { "0 1px 3px", "Incomplete shadow recipe" },
        { "1px 2px 3px 4px 5px #000", "Incomplete shadow recipe" },
        { "0 1px #000 #fff", "Duplicate shadow colour" },
        { "0 1px -2px #000", "Negative shadow blur" },
        { "0 1px solid #000", "Invalid metric: solid" },
    };
    for (const auto& [text, error] : bad)
        EXPECT_EQ (errorOf ([recipe = text] { parseShadowText (recipe, {}); }), error) << text;
}

// Covers values that resolve, then lookups that fail: those return a usable fallback instead of
// throwing, and write to the log once per token rather than once per call.
TEST (TypedLookups, ResolveTokensAndFallBackWithOneReport)
{
    testing::ThemeGuard guard;
    setTheme (1);
    auto& log = corvane::testing::LogCapture::instance();
    log.clear();

    EXPECT_EQ (metric ("--s4", {}, 0), 8.0f);
    MetricContext tall;
    tall.viewportHeight = 987.0f; // 100 px more than the reference height
    EXPECT_NEAR (metric ("--toolbar", tall, 0), 39.0f, 1.0e-4f);
    tall.viewportHeight = 787.0f;
    // At 100 px below the reference height the result is 39 - 100 × .045248869 = 34.4751, whereas
    // the taller viewport above stays at 39.
    EXPECT_NEAR (metric ("--toolbar", tall, 0), 34.4751f, 1.0e-3f);

    const auto soft = shadows ("--shadow-soft", {}, 0);
    ASSERT_EQ (soft.size(), 1u);
    EXPECT_EQ (soft[0].blur, 8.0f);
    EXPECT_EQ (argb (soft[0].colour), "33000000");

    // The second pass repeats the same failures: the fallbacks have to come out the same, and the
    // counts after the loop show that nothing more was logged.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (metric ("--surface", {}, 0), 0.0f);
        EXPECT_TRUE (shadows ("--no-such-shadow", {}, 0).empty());
        const auto grey = gradient ("--surface", {}, 0);
        EXPECT_EQ (grey.kind, 0);
        EXPECT_EQ (grey.angle, 0.0f);
        ASSERT_EQ (grey.stops.size(), 2u);
        EXPECT_EQ (argb (grey.stops[1].colour), "ff808080");
        EXPECT_EQ (grey.stops[1].position, 1.0f);
        EXPECT_EQ (argb (grey.baseColour), "00000000");
    }
    // The text expected is the metric error because the metric lookup is the first to fail on this
    // token; moving the gradient lookup ahead of it would change the logged message.
    EXPECT_EQ (log.countStartingWith ("token fallback: --surface: Invalid metric: #14232b"), 1);
    EXPECT_EQ (log.countStartingWith ("token fallback: --no-such-shadow: Unknown token: --no-such-shadow"),
               1);
    EXPECT_EQ (log.countStartingWith ("token fallback: "),
               2); // the gradient failure shares --surface's report
}

// The shadow list has one entry in theme 1 and two in theme 0, so the size alone reveals a list
// carried over from the wrong theme. Going back and forth checks this for a first lookup and for a
// return to a theme already used.
TEST (TypedLookups, CachesShadowsOnlyForTheDefaultContext)
{
    testing::ThemeGuard guard;
    setTheme (1);
    MetricContext large;
    // Changing one field is enough to make this context differ from the default one.
    large.em = 2.0f;
    EXPECT_EQ (shadows ("--shadow", large, 0).size(), 1u);
    setTheme (0);
    const auto light = shadows ("--shadow", {}, 0); // the dorvik card shadow: two entries
    ASSERT_EQ (light.size(), 2u);
    EXPECT_TRUE (light[1].inset);
    setTheme (1);
    EXPECT_EQ (shadows ("--shadow", {}, 0).size(), 1u);
    setTheme (0);
    EXPECT_EQ (shadows ("--shadow", {}, 0).size(), 2u);
}
} // namespace
} // namespace corvane::tokens
