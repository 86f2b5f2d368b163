#pragma once

#include <cstdint>

namespace corvane::delay
{
/** What the engine reads once per block, one field per parameter: percents as fractions, choices
    as their index, switches as booleans. The defaults are the parameters'. */
struct Settings
{
    double time = 375.0;       // ms
    double feedback = 0.35;    // fraction
    double mix = 0.3;          // fraction
    double lowCut = 20.0;      // Hz
    double highCut = 12000.0;  // Hz
    double offset = 0.0;       // ms, added to the right channel's delay
    double modDepth = 0.0;     // ms
    double modRate = 0.4;      // Hz
    double tempo = 120.0;      // BPM
    std::int32_t division = 3; // 1/32, 1/16, 1/8, 1/4, 1/2, 1/1
    std::int32_t feel = 0;     // Straight, Dotted, Triplet
    bool sync = false;
    bool pingPong = false;
    double shift = 0.0; // semitones of every repeat
    bool pattern = false;
    std::int32_t tapCount = 4;
    double tap1 = 0.25, tap2 = 0.5, tap3 = 0.75, tap4 = 1.0; // fractions of the base delay
    bool feedbackOn = true, filterOn = true, modOn = true;
    double masterGain = 0.0;     // dB
    double outputGain = 0.0;     // dB
    std::int32_t outputMode = 0; // Normal, Wet only, Mono
    double damping = 0.0;        // fraction
    std::int32_t modShape = 0;   // Sine, Triangle, Square, Random
    double modWidth = 1.0;       // fraction
    std::int32_t modTarget = 0;  // Delay Time, Filter, Level
    double modAmount = 0.42;     // fraction
    bool widthOn = false;
    double width = 1.2; // fraction
    bool duckOn = false;
    double duckThreshold = -24.0; // dB
    double duckAmount = 0.7;      // fraction
    double duckRelease = 250.0;   // ms
    bool satOn = false;
    std::int32_t character = 0;                      // Tape, Tube, Digital
    double tone = -6.2;                              // dB of tilt
    double drive = 0.32, age = 0.48, flutter = 0.18; // fractions
};

enum OutputMode : std::int32_t
{
    normalOutput = 0,
    wetOnlyOutput = 1,
    monoOutput = 2
};

enum ModTarget : std::int32_t
{
    modulatesTime = 0,
    modulatesFilter = 1,
    modulatesLevel = 2
};
} // namespace corvane::delay
