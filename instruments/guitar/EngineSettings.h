#pragma once

#include "instruments/guitar/EffectSettings.h"

#include <array>
#include <cstdint>

namespace corvane::guitar
{
/** What a guitar product tells the engine, filled once per block: the effect chain's settings and
    the playing logic's; percentages are 0..100. */
struct EngineSettings : EffectSettings
{
    std::int32_t playMode = 0; ///< 0 Strum, 1 Pick, 2 Fingerstyle, 3 Lead, 4 Riff
    double dynamics = 50.0;
    double accent = 50.0;
    double humanize = 25.0;
    double timing = 50.0;
    std::int32_t feel = 0; ///< 0 Natural, 1 Laid Back, 2 Pushed
    bool realistic = true;

    bool patternPlay = false;
    bool syncToHost = true;
    double tempo = 120.0;
    double swing = 0.0;
    double gate = 0.8;
    std::int32_t stepsPerBeat = 2;
    std::int32_t patternMode = 0; ///< 0..6
    bool downOnly = false;
    std::array<std::int32_t, 8> stepVelocity {}; ///< 0 = rest
    double ghostChance = 0.0;
    double octaveChance = 0.0;

    std::int32_t baseArticulation = 0;
    std::int32_t ghostArticulation = -1;
    bool autoPalmMute = false;
    double palmMute = 0.0;
    bool velArticulation = false;
    std::array<std::int32_t, 8> chordNotes {};
    std::int32_t chordNoteCount = 0;
    double velocityScale = 1.0;
    double brightness = 0.5;
    std::int32_t muteArticulation = -1;
    std::int32_t softArticulation = -1;
    std::int32_t legatoArticulation = -1;
    std::array<std::int32_t, 8> articulationLowKey {};
    std::array<std::int32_t, 8> articulationHighKey { 127, 127, 127, 127, 127, 127, 127, 127 };
};
} // namespace corvane::guitar
