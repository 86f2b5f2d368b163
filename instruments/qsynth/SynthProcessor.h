#pragma once

#include "instruments/qsynth/SynthEffects.h"
#include "instruments/qsynth/SynthEngine.h"
#include "instruments/qsynth/SynthParameters.h"
#include "instruments/qsynth/SynthSettings.h"
#include "plugin/Base.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane::synth
{
/** qSynth: the voice engine rendered between the MIDI events of a block and copied to every
    output channel, then the effect chain on a stereo output. The editor's keyboard reaches the
    audio thread through a 256-slot ring, its wheels through two requests. Restoring a state and
    choosing a preset never hold the lock a block needs: they ask the next block to silence the
    voices. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    static plugin::Base::ParameterList layout() { return makeParameters(); }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Allocates nothing and takes no lock; consumes the MIDI. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using plugin::Base::processBlock;
    /** Stops every voice and effect at once; keyboard notes pushed before it are dropped. Holds
        the callback lock, so never during a block. */
    void reset() override;
    double getTailLengthSeconds() const override;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    /** Restores a saved tree of this product; anything else changes nothing. Message thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    void describePlayback (plugin::PlaybackInfo& info) override;

    /** Notes from the editor's keyboard; a full ring turns into all notes off at the next block.
        Message thread (the single producer). */
    void pushKeyboardNote (int note, float velocity, bool noteOff);
    /** Loads factory preset `index` with the host notified and silences the voices at the next
        block; other indices do nothing. Message thread. */
    void selectFactoryPreset (int index);
    /** The current factory preset's name ("Custom" once edited), else "Ambient Motion" while
        every value is as constructed, else "Custom". Message thread. */
    juce::String currentPresetLabel() const;

    VoiceSettings readVoiceSettings() const noexcept;
    FxSettings readFxSettings() const noexcept;
    /** Audio thread, from processBlock. */
    void handleMidiEvent (const juce::MidiMessage& message);

    presets::PresetLibrary& presetLibrary() { return *library; }

    // Written by the editor, read by the audio thread.
    std::atomic<int> pitchWheelRequest { 8192 };
    std::atomic<int> modWheelRequest { 0 };

    // Published by the audio thread after every block.
    std::array<std::atomic<bool>, 128> noteFlags {};
    std::atomic<int> voiceCount { 0 };
    std::atomic<int> stealCount { 0 };

    const Engine& engineForTests() const { return engine; }
    const Effects& effectsForTests() const { return effects; }

private:
    void resetVoices();
    void drainKeyboard();

    /** The note flags as last stored. Audio thread. */
    std::array<bool, 128> publishedFlags {};
    int pitchWheelApplied = 8192;
    int modWheelApplied = 0;
    std::unique_ptr<presets::PresetLibrary> library;
    presets::ValueSnapshot startValues;
    Engine engine;
    Effects effects;

    std::array<KeyboardEvent, 256> ring {};
    std::atomic<std::uint8_t> writeIndex { 0 }, readIndex { 0 };
    std::atomic<bool> overflow { false };
    std::atomic<std::int64_t> generation { 0 };
    /** Set by a restore or a preset choice: the next block resets the voices. */
    std::atomic<bool> resetRequest { false };
    /** The program of the current factory preset's category; read while saving on any thread. */
    std::atomic<int> presetProgram { 81 };

    std::array<const std::atomic<float>*, parameterCount> values {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::synth
