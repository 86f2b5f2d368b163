#pragma once

#include <array>

namespace corvane::doubler
{
inline constexpr int maxVoices = 8;

/** A voice's defaults and its fixed share of the detune, alternating in sign and shrinking with the
    later voices so they do not beat in step. */
struct VoiceDefaults
{
    double delayMs, pan, levelDb, detuneFactor;
};

inline constexpr std::array<VoiceDefaults, maxVoices> voiceDefaults { {
    { 8.0, -0.8, -3.0, -1.0 },
    { 12.0, 0.8, -3.0, 1.0 },
    { 18.0, -0.4, -4.0, -0.5 },
    { 26.0, 0.4, -4.0, 0.5 },
    { 32.0, -1.0, -6.0, -0.75 },
    { 37.0, 1.0, -6.0, 0.75 },
    { 43.0, -0.6, -7.0, -0.25 },
    { 49.0, 0.6, -7.0, 0.25 },
} };

/** What the doubling engine does, as the processor reads it from its parameters before each block.
    Fractions are 0..1 (width 0..2), pans -1 (left) .. +1 (right). */
struct Settings
{
    struct Voice
    {
        bool enabled = true;
        double delayMs = 8.0;
        double pan = 0.0;
        double levelDb = -3.0;

        bool operator== (const Voice& other) const noexcept
        {
            return enabled == other.enabled && delayMs == other.delayMs && pan == other.pan &&
                   levelDb == other.levelDb;
        }
    };

    static std::array<Voice, maxVoices> defaultVoices()
    {
        std::array<Voice, maxVoices> voices;
        for (std::size_t k = 0; k < voices.size(); ++k)
            voices[k] = { true, voiceDefaults[k].delayMs, voiceDefaults[k].pan, voiceDefaults[k].levelDb };
        return voices;
    }

    int voiceCount = 4;
    std::array<Voice, maxVoices> voices = defaultVoices();
    double width = 1.35;
    double mix = 0.75;
    double detuneCents = 12.0;
    double lowCutHz = 80.0;
    double highCutHz = 12000.0;
    double outputDb = 0.0;
    bool tone = true;
    bool autoGain = true;
    bool monoCheck = false;

    /** Field by field; a value that is not a number equals nothing. */
    bool operator== (const Settings& other) const noexcept
    {
        return voiceCount == other.voiceCount && voices == other.voices && width == other.width &&
               mix == other.mix && detuneCents == other.detuneCents && lowCutHz == other.lowCutHz &&
               highCutHz == other.highCutHz && outputDb == other.outputDb && tone == other.tone &&
               autoGain == other.autoGain && monoCheck == other.monoCheck;
    }
    bool operator!= (const Settings& other) const noexcept { return !(*this == other); }
};
} // namespace corvane::doubler
