#pragma once

#include "app/engine/devices/BuiltInDevice.h"

#include <array>

namespace mirelo
{
/** The test-tone synthesizer: 16 sine voices with a linear attack of 4 ms and a release of 40 ms
    from full level. It is the instrument of channels without one and the engine's fallback voice.
    Parameter 0 is "Level", a plain factor. */
class PolySynth final : public BuiltInDevice
{
public:
    static constexpr int numVoices = 16;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    void setParameter (int index, float value) override;
    std::vector<DeviceParameter> parameters() const override;

private:
    enum class VoiceState
    {
        idle,
        attack,
        sustain,
        release
    };

    struct Voice
    {
        VoiceState state = VoiceState::idle;
        int channel = 1; // 1..16
        int note = 0;
        double phaseRadians = 0.0; // not wrapped, so the output depends only on the sample count
        double phaseIncrement = 0.0;
        float envelope = 0.0f;
        float target = 1.0f; // note-on velocity, 0..1
    };

    void handleEvent (const juce::MidiMessage& message);
    void startNote (int channel, int note, int velocity);
    void renderSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    std::array<Voice, numVoices> voices {};
    double sampleRate = 48000.0;
    float attackStep = 0.005f;
    float releaseStep = 0.0008f;
    float level = 0.25f;
};
} // namespace mirelo
