#pragma once

#include <cstdint>

namespace corvane::guitar
{
/** The effect chain's settings, compressor to width; percentages are 0..100. */
struct EffectSettings
{
    bool compOn = false;
    double compSustain = 40.0;
    double compLevel = 50.0;
    bool driveOn = false;
    double driveGain = 35.0;
    double driveTone = 50.0;
    bool chorusOn = false;
    double chorusRate = 30.0;
    double chorusDepth = 45.0;
    bool delayOn = false;
    double delayTime = 360.0; ///< ms
    double delayMix = 25.0;
    bool ampOn = true;
    std::int32_t ampModel = 0; ///< 0..4
    double ampDrive = 0.0;
    std::int32_t cab = 0; ///< 0..3, -1 for no cabinet
    double eqLow = 0.0;   ///< dB
    double eqMid = 0.0;
    double eqTone = 0.0;
    double eqPresence = 0.0;
    double eqAir = 0.0;
    double ampBlend = 1.0; ///< wet share 0..1
    bool roomOn = false;
    std::int32_t room = 0; ///< 0..3
    double roomMix = 20.0;
    double width = 100.0; ///< 0..200, 100 unchanged
};
} // namespace corvane::guitar
