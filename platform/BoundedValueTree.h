#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace corvane::platform
{
/** True when the bytes are exactly one tree in juce::ValueTree's binary form that the framework's
    reader can take safely: every count of properties, children and array elements no larger than
    the bytes left (the reader loops over a count it never checks), every size within the bytes
    left, every text well-formed UTF-8 and nesting at most maxDepth deep. Any thread. */
bool isBoundedValueTreeData (const void* data, std::size_t size, int maxDepth = 32) noexcept;

/** The tree the bytes hold, or an invalid tree when isBoundedValueTreeData refuses them. */
juce::ValueTree readBoundedValueTree (const void* data, std::size_t size, int maxDepth = 32);
} // namespace corvane::platform
