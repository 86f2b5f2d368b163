#pragma once

#include <juce_core/juce_core.h>

namespace corvane::testing
{
/** Bytes from a seeded generator, the same on every run. */
inline juce::MemoryBlock randomBlock (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    juce::Random (seed).fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

/** A state in JUCE's binary XML form with its size header changed by `delta` bytes and nothing
    else. */
inline juce::MemoryBlock withStatedSize (juce::MemoryBlock block, int delta)
{
    const auto stated = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    const auto changed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (stated + delta));
    block.copyFrom (&changed, 4, sizeof (changed));
    return block;
}
} // namespace corvane::testing
