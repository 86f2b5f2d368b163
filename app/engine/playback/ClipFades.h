#pragma once

#include <cstdint>

namespace mirelo
{
/** The de-click fade at each end of an audio clip: 4 ms, at most half the clip, at least one
    sample; 0 when the rate or the length is below 1. */
std::int64_t clipFadeLength (std::int32_t sampleRate, std::int64_t clipLength);
} // namespace mirelo
