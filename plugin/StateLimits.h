#pragma once

#include <cstddef>

namespace corvane::plugin
{
/** Largest plug-in state accepted from a host, in bytes. Parameter trees are a few kilobytes. */
inline constexpr int maxStateBytes = 16 * 1024 * 1024;

/** Deepest element nesting accepted in a plug-in state. JUCE's XML reader recurses per level, so a
    crafted state could otherwise exhaust the stack. */
inline constexpr int maxStateNesting = 64;

/** Most elements accepted in a plug-in state. Each element costs a few hundred bytes once parsed
    and kept in the parameter tree, so a blob of tiny elements would otherwise grow about fifty
    times in memory. Parameter trees hold a few dozen. */
inline constexpr int maxStateElements = 65536;

/** Most attributes accepted in a plug-in state. The reader pools every attribute name for good,
    and a text of nothing but new names kept it busy for minutes. */
inline constexpr int maxStateAttributes = 65536;

/** True when the XML text of a state (the bytes JUCE's binary form hands its XML reader) is
    well-formed UTF-8 and one root element, with at most an XML declaration and white space around
    it, that nests no deeper than maxStateNesting and holds no more than maxStateElements elements
    and maxStateAttributes attributes. Text that JUCE never writes into a state (comments, CDATA,
    DTDs, processing instructions after the declaration, unknown entities, stray quotes or '<'
    inside tags, unterminated tags) is refused, because the XML reader skips over such text in ways
    that could hide elements from this count, reads past malformed UTF-8, and never returns on an
    instruction inside an element. Errs towards refusing; states this framework wrote pass. */
bool isWithinStateLimits (const char* text, std::size_t length) noexcept;
} // namespace corvane::plugin
