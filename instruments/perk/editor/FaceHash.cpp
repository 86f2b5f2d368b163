/*
 * Folds the values, the status text and the token into one 64-bit key, where the order of the
 * values counts.
 */
#include "instruments/perk/editor/FaceHash.h"

#include <cstring>

namespace corvane::perk
{
std::uint64_t faceChangeHash (const std::vector<float>& normalisedValues, std::uint64_t statusToken,
                              const juce::String& statusText)
{
    constexpr std::uint64_t prime = 0x100000001B3ull;
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const auto value : normalisedValues)
    {
        std::uint32_t bits = 0;
        // Copies the float's exact bits, so even the smallest change of a value alters the input
        // to the fold.
        std::memcpy (&bits, &value, sizeof bits);
        h = (h ^ bits) * prime;
    }
    std::uint64_t text = 0;
    for (auto p = statusText.getCharPointer(); !p.isEmpty();)
        text = text * 101u + (std::uint64_t) p.getAndAdvance();
    return (((h ^ text) * prime) ^ statusToken) * prime;
}
} // namespace corvane::perk
