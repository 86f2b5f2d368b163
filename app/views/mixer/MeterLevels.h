#pragma once

#include "app/engine/render/StripMeters.h"

namespace mirelo
{
/** The level a strip meter shows after a refresh: the new peak, or the shown level falling by
    15 % per refresh, whichever is higher, so peaks show at once and fall back smoothly. */
float nextMeterLevel (float shown, float taken) noexcept;

/** Takes the strip's peak from the engine's meter storage (0 for a strip beyond its cells) and
    returns the level to show. Message thread, on the mixer view's timer. */
float takeMeterLevel (StripMeters& meters, int stripIndex, float shown) noexcept;
} // namespace mirelo
