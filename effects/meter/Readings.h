#pragma once

#include <array>
#include <cstdint>

namespace corvane::meter
{
/** One measurement, handed from the audio thread to the editor whole (copied, never pointed to).
    Levels in dBFS or LUFS floor at -120. */
struct Readings
{
    static constexpr int bands = 128, historyPoints = 128, scopePoints = 128;
    static constexpr double floorDb = -120.0;

    double sampleRate = 0.0;           ///< 0 while unprepared or at an unsupported rate
    double elapsed = 0.0;              ///< seconds analysed since the last reset
    std::uint64_t resetGeneration = 0; ///< the reset-request count in force when published
    std::int32_t source = 0;           ///< 0 Input, 1 Left, 2 Right
    bool paused = false;
    std::int32_t channels = 0; ///< analysed in the last block: 1 or 2; 0 after a reset
    bool momentaryValid = false, shortTermValid = false, loudnessRangeValid = false, stereoValid = false;
    double integrated = floorDb, momentary = floorDb, shortTerm = floorDb;
    double loudnessRange = 0.0;
    double rmsLeft = floorDb, rmsRight = floorDb;
    double peakLeft = floorDb, peakRight = floorDb;
    double truePeakLeft = floorDb, truePeakRight = floorDb;
    double correlation = 0.0;
    double width = 0.0; ///< 0 .. 200 %
    std::array<float, bands> spectrum {};
    std::array<float, historyPoints> history {}; ///< oldest first, newest last
    std::array<std::array<float, 2>, scopePoints> scope {};
    std::int32_t historyCount = 0, scopeCount = 0;
    std::uint64_t nonFiniteCount = 0; ///< input samples that were NaN or infinite
    bool spectrumReady = false;
};
} // namespace corvane::meter
