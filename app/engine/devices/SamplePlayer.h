#pragma once

#include "app/engine/devices/BuiltInDevice.h"

#include <array>

namespace mirelo
{
/** The one-shot sampler: every note-on plays the whole sample once, transposed from its root note,
    on one of 32 voices; note-offs and controllers are ignored. Parameters: 0 "Level" (a plain
    factor), 1 "Pan" (0 hard left, 0.5 centre, 1 hard right). */
class SamplePlayer final : public BuiltInDevice
{
public:
    static constexpr int numVoices = 32;

    /** Replaces the sample (0, 1 or 2 channels); a rate of 0 or less means 48000. Message thread,
        only before the device is published to the audio thread. */
    void setSample (juce::AudioBuffer<float>&& sample, double sampleRate, int rootNote);

    void prepare (double sampleRate, int maximumBlockSize) override;
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    void setParameter (int index, float value) override;
    std::vector<DeviceParameter> parameters() const override;

private:
    struct Voice
    {
        bool active = false;
        double positionFrames = 0.0; // in source frames
        double rate = 1.0;           // source frames per output sample
        float gain = 1.0f;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
    };

    void startNote (int note, int velocity);
    void renderSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void renderVoice (Voice& voice, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) const;

    juce::AudioBuffer<float> sample;
    std::array<Voice, numVoices> voices {};
    double sourceSampleRate = 48000.0;
    double deviceSampleRate = 48000.0;
    int rootNote = 60;
    float level = 1.0f;
    float pan = 0.0f; // -1 left .. 1 right
};
} // namespace mirelo
