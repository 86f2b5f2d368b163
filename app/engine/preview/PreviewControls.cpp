/*
 * Maps a preview level to decibels and gain, and answers small list-position and click questions
 * without state.
 */
#include "app/engine/preview/PreviewControls.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
float previewLevelToDb (float level) noexcept
{
    return std::clamp (level, 0.0f, 1.0f) * 36.0f - 36.0f;
}

float previewLevelToGain (float level) noexcept
{
    // Dividing by 20 makes this an amplitude factor: 0.5 gives -18 dB, about 0.126.
    return std::pow (10.0f, previewLevelToDb (level) / 20.0f);
}

float normalisedIndex (int index, int count) noexcept
{
    // An empty or one-item list divides by 1, not by zero.
    return std::clamp (static_cast<float> (index) / static_cast<float> (std::max (count - 1, 1)), 0.0f, 1.0f);
}

bool isSingleLeftClick (bool leftButtonDown, bool rightButtonDown, int clickCount) noexcept
{
    return leftButtonDown && !rightButtonDown && clickCount == 1;
}
} // namespace mirelo
