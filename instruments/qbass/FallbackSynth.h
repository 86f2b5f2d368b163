#pragma once

#include <array>
#include <cstdint>

namespace corvane::qbass
{
/** What plays while no pack is installed: eight voices of a three-partial bass tone with a 4 ms
    attack, a decay to 70 % with a 250 ms time constant, a 90 ms linear release and a ±2 semitone
    bend per channel. Audio thread; allocates nothing. */
class FallbackSynth
{
public:
    static constexpr int voiceCount = 8;

    struct Voice
    {
        double phase = 0.0;
        float level = 0.0f, velocityGain = 0.0f, decay = 1.0f;
        int note = 0, channel = 1;
        bool active = false, gate = false;
        std::uint64_t stamp = 0;
    };

    void prepare (double sampleRate);
    void reset();
    /** Ignored unless note < 128, channel 1..16 and velocity > 0. */
    void noteOn (int note, int channel, int velocity);
    void noteOff (int note, int channel);
    void allNotesOff();
    void allSoundOff() { reset(); }
    /** A 14-bit wheel value for channel 1..16. */
    void setBend (int channel, int value);
    float nextSample();

    const Voice& voice (int index) const { return voices[(std::size_t) index]; }
    float bend (int channel) const { return currentBend[(std::size_t) (channel - 1)]; }
    bool anyActive() const;

private:
    std::array<Voice, voiceCount> voices {};
    std::array<float, 16> currentBend {}, targetBend {};
    double rate = 48000.0;
    float bendGlide = 0.04f, attackStep = 0.05f, releaseStep = 0.002f, decayFactor = 0.9999f;
    std::uint64_t stampCounter = 0;
};
} // namespace corvane::qbass
