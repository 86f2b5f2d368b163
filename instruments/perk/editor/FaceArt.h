#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace corvane::perk
{
/** The face's pictures: 0 the banner, 1 the sidebar picture, 2 the thumbnail of a family of no
    known kind, 3 + k the thumbnail of fixed family k (0..5). */
inline constexpr int faceArtCount = 9;
inline constexpr int familyArtBase = 3;

/** Decoded once per process on first use, from any thread; an image missing from the module is
    left invalid, so a paint of it draws nothing. */
const std::array<juce::Image, faceArtCount>& faceArt();

/** The outline of category icon i (taken modulo 8) in a 20 x 20 box: a line drawing stroked 1.4
    wide with curved joints and round caps, for the caller to fill. */
juce::Path categoryIcon (int index);
} // namespace corvane::perk
