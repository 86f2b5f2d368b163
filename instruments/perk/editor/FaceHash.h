#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace corvane::perk
{
/** The face timer's change key: a 64-bit FNV-1a fold of each parameter's normalised value (its
    float bits), then of the status text's hash and the status token, so one comparison tells the
    timer whether the master area needs a repaint. */
std::uint64_t faceChangeHash (const std::vector<float>& normalisedValues, std::uint64_t statusToken,
                              const juce::String& statusText);
} // namespace corvane::perk
