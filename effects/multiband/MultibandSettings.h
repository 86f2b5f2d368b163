#pragma once

#include <array>
#include <cstdint>

namespace corvane::multiband
{
/** One band's dynamics and detector key filter, in the units of its parameters. */
struct BandSettings
{
    double threshold = -24.0; // dBFS
    double ratio = 2.5;
    double attack = 20.0;           // ms
    double release = 120.0;         // ms
    double gain = 0.0;              // dB
    double knee = 6.0;              // dB
    double range = 60.0;            // dB, the most the band's gain may change
    std::int32_t detector = 1;      // 0 peak, 1 RMS
    std::int32_t keyFilterType = 0; // 0 off, 1 low-pass, 2 high-pass, 3 bell
    double keyFrequency = 60.0;     // Hz
    double keyQ = 0.707;
    double keyGain = 0.0; // dB
    bool bypass = false, solo = false, keyFilterEnabled = true;
    std::int32_t character = 0; // 0 clean, 1 smooth, 2 warm, 3 punch

    bool operator== (const BandSettings& other) const;
    bool operator!= (const BandSettings& other) const { return !(*this == other); }
};

/** What the engine runs with, built from the parameters before every block; also what the editor
    last painted. */
struct MultibandSettings
{
    std::array<double, 3> crossovers { 120.0, 1200.0, 5000.0 }; // Hz: low, mid and high split
    std::array<BandSettings, 4> bands {};
    double mix = 1.0;       // 0 .. 1
    double lookahead = 3.0; // ms
    double output = 0.0;    // dB
    bool link = false, autoMakeup = false, upward = false, bypass = false;
    std::int32_t detection = 0; // 0 per band, 1 peak for all, 2 RMS for all

    bool operator== (const MultibandSettings& other) const;
    bool operator!= (const MultibandSettings& other) const { return !(*this == other); }
};
} // namespace corvane::multiband
