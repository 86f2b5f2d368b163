#pragma once

#include <cstdint>

namespace corvane::tape
{
/** What the engine reads of the parameters before every block. A fresh record holds the settings of
    the factory preset "Init"; Engine::setParameters sanitises it. */
struct Settings
{
    double drive = 0.2;              // 0..1, saturation amount
    double wow = 0.2;                // 0..1, slow pitch modulation depth
    double flutter = 0.15;           // 0..1, fast pitch modulation depth
    double bump = 0.3;               // 0..1, head-bump blend
    double mix = 1.0;                // 0..1, wet fraction
    double output = 0.0;             // dB, -18..6
    double inputGain = 0.0;          // dB, -24..24
    double bias = 0.0;               // -1..1, fine bias offset
    double noise = -60.0;            // dB, -90..-30
    double quality = 0.5;            // 0 clean, 0.5 balanced, 1 vintage
    double bumpHz = 80.0;            // head-bump centre, 20..300 Hz
    std::int32_t tapeType = 0;       // 0 Studio A, 1 Studio B, 2 Vintage, 3 Cassette
    std::int32_t saturationMode = 0; // 0 Soft, 1 Medium, 2 Hard
    std::int32_t biasMode = 1;       // 0 Under, 1 Normal, 2 Over
    std::int32_t noiseType = 0;      // 0 Off, 1 Tape, 2 Hiss
    std::int32_t oversampling = 2;   // 0 plain path, 2 oversampled path
    bool inputCharacter = false;     // true: "Hot"
    bool autoGain = false;
};
} // namespace corvane::tape
