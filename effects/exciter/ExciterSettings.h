#pragma once

namespace corvane::exciter
{
/** What the engine is asked to do; sanitised by Engine::setSettings. */
struct Settings
{
    int mode = 0;      ///< 0 Harmonic, 1 Tape, 2 Tube, 3 Transients, 4 Air
    int target = 2;    ///< 0 Full Mix, 1 Drums, 2 Vocals, 3 Guitar, 4 Keys, 5 Custom
    int character = 0; ///< 0 Clean, 1 Warm, 2 Bright, 3 Smooth
    double bodyHz = 120.0;
    double airHz = 8000.0;
    double low = 0.2;
    double high = 0.65;
    double excitement = 0.48;
    double harmonics = 0.62;
    double mix = 1.0;
    bool autoGain = true;
};

inline constexpr int modeCount = 5;
inline constexpr int targetCount = 6;
inline constexpr int characterCount = 4;

enum Mode
{
    harmonic,
    tape,
    tube,
    transients,
    air
};

enum Character
{
    clean,
    warm,
    bright,
    smooth
};
} // namespace corvane::exciter
