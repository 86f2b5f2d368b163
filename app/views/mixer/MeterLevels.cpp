/*
 * Blends taken peaks into a falling display level: shown 0.8 with no new peak becomes 0.68.
 */
#include "app/views/mixer/MeterLevels.h"

#include <algorithm>

namespace mirelo
{
float nextMeterLevel (float shown, float taken) noexcept
{
    return std::max (shown * 0.85f, taken);
}

float takeMeterLevel (StripMeters& meters, int stripIndex, float shown) noexcept
{
    return nextMeterLevel (shown, meters.take (stripIndex));
}
} // namespace mirelo
