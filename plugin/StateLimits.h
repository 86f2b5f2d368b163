#pragma once

#include <cstddef>

namespace corvane::plugin
{
/** Largest plug-in state accepted from a host, in bytes. Parameter trees are a few kilobytes. */
inline constexpr int maxStateBytes = 16 * 1024 * 1024;

/** Deepest element nesting accepted in a plug-in state. JUCE's XML reader recurses per level, so a
    crafted state could otherwise exhaust the stack. */
inline constexpr int maxStateNesting = 64;

/** True when the XML text in a state blob nests its elements no deeper than maxStateNesting.
    Errs towards counting too deep for odd input; well-formed states of this framework pass. */
bool isWithinNestingLimit (const char* text, std::size_t length) noexcept;
} // namespace corvane::plugin
