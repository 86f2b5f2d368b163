#pragma once

#include <cstdint>

namespace corvane::keys
{
/** The macros as the character stage takes them: percent macros as 0..1, attack and release in
    milliseconds, mode 0 Acoustic, 1 Electric, 2 Hybrid. */
struct CharacterSettings
{
    double warmth = 0.0, wood = 0.0, motion = 0.0, space = 0.0;
    double attackMs = 0.0;
    double tone = 0.5;
    double releaseMs = 50.0;
    double blend = 0.5;
    std::int32_t mode = 1;
};
} // namespace corvane::keys
