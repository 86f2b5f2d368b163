#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::guitar
{
/** A 12-voice plucked string (a delay line fed back through a damping filter) that keeps the
    instrument audible while no pack is installed. Audio thread only; allocates only in prepare. */
class StringSynth
{
public:
    static constexpr int voiceCount = 12;

    void prepare (double sampleRate);
    void noteOn (int note, int channel, int velocity, double brightness, double mute);
    void releaseNote (int note, int channel);
    void releaseAll();
    void allOff();
    void setBendTarget (int value14bit);
    float renderSample();

    int activeVoices() const;
    bool isPlaying (int note, int channel = 1) const;

private:
    struct Voice
    {
        bool active = false;
        bool held = false;
        int note = 0;
        int channel = 1;
        std::uint64_t serial = 0;
        std::vector<float> line;
        int period = 2;
        std::uint64_t phase = 0;
        float state = 0.0f;
        float damping = 0.5f;
        float feedback = 0.99f;
        float gain = 0.0f;
        float envelope = 1.0f;
        std::int64_t age = 0;
    };

    int lineLength() const { return (int) voices[0].line.size(); }

    double sampleRate = 48000.0;
    double bendCoefficient = 0.0;
    std::array<Voice, voiceCount> voices {};
    std::array<double, 16> bend {};
    std::array<double, 16> bendTarget {};
    std::uint64_t serialCounter = 0;
};
} // namespace corvane::guitar
