/*
 * Finds the table row that applies to a token in a theme and layer, and replaces the var()
 * references in its value until none are left. resolveValue() wraps the requested name in a var()
 * of its own, so expandNested() handles it like any other reference. For each reference
 * findBestRow() picks a row by selectorRank(), and the row's value is expanded in turn. The names
 * being expanded travel along on a stack, which reveals cycles.
 */
#include "design/tokens/TokenResolver.h"

#include "design/tokens/TextSplit.h"

#include <stdexcept>
#include <unordered_map>

namespace corvane::tokens
{
namespace
{
// A chain of 64 names resolves; the 65th throws.
constexpr std::size_t maxReferenceDepth = 64;

// Fallbacks push no name, so they are bounded apart: nested expansions of any kind stop here,
// far beyond a chain of 64 names, before hostile text can exhaust the stack.
constexpr int maxExpansionNesting = 256;

/** Rows per name, in table order, so a reference costs one hash lookup instead of a scan. */
struct RowIndex
{
    // Keys and pointers refer into the token tables, so the tables must outlive the index and must
    // not move. The two maps stay apart so that findBestRow() can scan the overrides last.
    std::unordered_map<std::string_view, std::vector<const TokenRow*>> main, overrides;

    RowIndex()
    {
        for (auto& row : tokenRows)
            main[row.name].push_back (&row);
        for (auto& row : overrideRows)
            overrides[row.name].push_back (&row);
    }
};

const RowIndex& rowIndex()
{
    // Built on first use, which C++ guarantees happens once even with several threads, and only
    // read afterwards.
    static const RowIndex index;
    return index;
}

/** base[data-theme="word"] or base[data-theme=word], compared without building strings. */
bool isThemedSelector (std::string_view selector, std::string_view base, std::string_view word)
{
    constexpr std::string_view open = "[data-theme=";
    // The first test must come first: substr throws when base is longer than the selector, and a
    // failed prefix test skips that call.
    if (selector.substr (0, base.size()) != base || selector.substr (base.size(), open.size()) != open)
        return false;
    auto value = selector.substr (base.size() + open.size());
    if (value.empty() || value.back() != ']')
        return false;
    value.remove_suffix (1);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr (1, value.size() - 2);
    return value == word;
}

std::string withPrefix (std::string_view name)
{
    if (name.substr (0, 2) == "--")
        return std::string (name);
    return "--" + std::string (name);
}
} // namespace

std::string_view themeWord (Theme theme)
{
    if (theme == 0)
        return "dorvik";
    if (theme == 2)
        return "dorvik-dark";
    return "dark";
}

// Zero means the row does not apply. Plugin rows outrank root rows even when only the root row is
// themed: in layer 1 a plain .dorvik-root row has rank 3 and a themed :root row 2.
int selectorRank (ThemeLayer scope, const TokenRow& row)
{
    const bool pluginRow = row.layer == 1;
    if (pluginRow && scope.layer != 1)
        return 0;

    const auto selector = trimBlanks (row.selector);
    const std::string_view base = pluginRow ? ".dorvik-root" : ":root";
    if (selector == base)
        return pluginRow ? 3 : 1;
    if (isThemedSelector (selector, base, themeWord (scope.theme)))
        return pluginRow ? 4 : 2;
    return 0;
}

std::string normaliseName (std::string_view name)
{
    return withPrefix (trimBlanks (name));
}

// The name is matched exactly, so callers pass it through normaliseName() first. Returns null when
// no row applies to the scope.
const TokenRow* findBestRow (ThemeLayer scope, std::string_view name)
{
    const TokenRow* best = nullptr;
    int bestRank = 0;
    auto scan = [&] (const auto& map)
    {
        auto found = map.find (name);
        if (found == map.end())
            return;
        for (auto* row : found->second)
        {
            // Visible rows only; among equal ranks the later row wins.
            const int rank = selectorRank (scope, *row);
            if (rank > 0 && rank >= bestRank)
            {
                best = row;
                bestRank = rank;
            }
        }
    };
    // The best rank carries over from the first scan to the second. An override therefore replaces
    // a main row of equal rank, but a plain :root override (1) loses to a themed main row (2).
    scan (rowIndex().main);
    scan (rowIndex().overrides);
    return best;
}

namespace
{
std::string expandNested (ThemeLayer scope, std::string_view text, std::vector<std::string>& stack,
                          int nesting)
{
    std::string output;
    while (!text.empty())
    {
        const auto start = text.size() >= 4 ? text.find ("var(") : std::string_view::npos;
        if (start == std::string_view::npos)
        {
            output.append (text);
            break;
        }
        output.append (text.substr (0, start));

        const auto argumentStart = start + 4;
        if (argumentStart >= text.size())
            throw std::runtime_error ("Unclosed token reference");

        // Finds the parenthesis that closes this reference, past any nested ones. The loop leaves
        // c one beyond it, hence the c - 1 below: in "var(a, calc(1))x" c ends at 15, the argument
        // is "a, calc(1)" and "x" remains.
        int depth = 1;
        auto c = argumentStart;
        for (; c < text.size() && depth > 0; ++c)
        {
            if (text[c] == '(')
                ++depth;
            else if (text[c] == ')')
                --depth;
        }
        if (depth != 0)
            throw std::runtime_error ("Unclosed token reference");

        const auto argument = text.substr (argumentStart, c - 1 - argumentStart);
        const auto pieces = splitTopLevel (argument, ',');
        if (pieces.empty())
            throw std::runtime_error ("Empty token reference");

        const auto name = withPrefix (trimBlanks (pieces.front()));
        // Names are compared with their prefix on, so "a" and "--a" count as the same. This runs
        // before the depth check, so a short loop is reported as a cycle.
        for (auto& open : stack)
            if (open == name)
                throw std::runtime_error ("Cyclic token reference: " + name);
        if (stack.size() >= maxReferenceDepth || nesting >= maxExpansionNesting)
            throw std::runtime_error ("Token reference depth exceeded");

        // When a row exists the fallback is never expanded, so an unknown name inside it does no
        // harm.
        if (auto* row = findBestRow (scope, normaliseName (name)))
        {
            // The name is on the stack only while its own value is expanded, so the same token may
            // appear twice side by side.
            stack.push_back (name);
            output += expandNested (scope, row->value, stack, nesting + 1);
            stack.pop_back();
        }
        else if (pieces.size() < 2)
        {
            throw std::runtime_error ("Unknown token: " + name);
        }
        else
        {
            // Everything behind the first comma is the fallback, further commas included:
            // "var(--a, 1px, 2px)" falls back to "1px, 2px". An empty one, as in "var(--a,)", was
            // dropped by the split and counts as none.
            const auto fallback = trimBlanks (argument.substr (argument.find (',') + 1));
            output += expandNested (scope, fallback, stack, nesting + 1);
        }
        text.remove_prefix (c);
    }
    return output;
}
} // namespace

std::string expandReferences (ThemeLayer scope, std::string_view text, std::vector<std::string>& stack)
{
    return expandNested (scope, text, stack, 0);
}

std::string resolveValue (ThemeLayer scope, std::string_view name)
{
    // Starts empty for each request, so names from one lookup cannot look like a cycle in the
    // next.
    std::vector<std::string> stack;
    return expandReferences (scope, "var(" + normaliseName (name) + ")", stack);
}
} // namespace corvane::tokens
