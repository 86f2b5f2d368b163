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

/** True when the XML text in a state blob nests its elements no deeper than maxStateNesting and
    holds no more than maxStateElements of them. Errs towards counting too many for odd input;
    well-formed states of this framework pass. */
bool isWithinStateLimits (const char* text, std::size_t length) noexcept;
} // namespace corvane::plugin
