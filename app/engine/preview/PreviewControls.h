#pragma once

namespace mirelo
{
/** The browser's preview level (0 to 1, clamped) as decibels: -36 at 0, 0 at 1. */
float previewLevelToDb (float level) noexcept;

/** The preview level as a linear gain, from previewLevelToDb (about 0.0158 at 0, 1 at 1). */
float previewLevelToGain (float level) noexcept;

/** index / max (count - 1, 1), clamped to 0 to 1. */
float normalisedIndex (int index, int count) noexcept;

/** A plain click of the left button: left down, right not, exactly one click. */
bool isSingleLeftClick (bool leftButtonDown, bool rightButtonDown, int clickCount) noexcept;
} // namespace mirelo
