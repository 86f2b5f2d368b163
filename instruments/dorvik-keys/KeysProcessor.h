#pragma once

#include "instrument/melodic/Processor.h"
#include "instruments/dorvik-keys/CharacterStage.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::keys
{
/** The pack browser's categories, in the order its filter indexes them. */
extern const std::array<const char*, 9> packCategories;

/** The product description the melodic base is built with. */
shell::ShellSpec makeDescription();

/** Dorvik Keys: one two-source keyboard pack on the melodic base, the nine macros through the
    character stage and the sampler's envelope times, wheels that act at their exact samples, the
    sustain pedal, and factory presets that name the pack they were made for. */
class Processor : public melodic::Processor
{
public:
    static constexpr const char* defaultPackId = "corvane.factory.keys.glass-air";
    static constexpr const char* productId = "dorvik";
    static constexpr int ringSize = 256;
    static constexpr int timedCapacity = 256;

    Processor();
    ~Processor() override;

    double getTailLengthSeconds() const override { return 12.8; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The macros as the character stage takes them; the defaults before the parameters exist. */
    CharacterSettings characterSettings() const;

    /** The editor's wheels. Message thread. */
    void setModWheel (int value);
    void setPitchWheel (int value);
    /** Queues a wheel event (0 modulation, 1 pitch wheel) for the next block; a full ring drops it
        and raises the overflow flag. Message thread. */
    void pushControlEvent (std::uint8_t kind, int value);

    /** The user's factory library, then the installed one when it is another folder. */
    static std::vector<juce::File> packRoots();
    /** The first pack folder under the roots with that id that offers Dorvik Keys; empty when none. */
    static juce::File findPackFolder (const juce::String& packId);

    /** Adds the macros a state from before them lacks at their current values, then restores;
        the state's "presetName" (empty when none). Under the callback lock. */
    juce::String completeMacroParameters (const void* data, int sizeInBytes);

    presets::PresetLibrary& presetLibrary() { return *library; }
    const CharacterStage& character() const { return stage; }
    /** The attack and release override last handed to the engine, in seconds (-1 the pack's own).
        Written on the audio thread. */
    std::pair<double, double> handedEnvelopeTimes() const
    {
        return { lastAttackSeconds, lastReleaseSeconds };
    }

    /** Last pitch-wheel value of channel 1 or the editor, 8192 centred. Read by the editor. */
    std::atomic<int> pitchWheelValue { 8192 };
    /** Last controller-1 value of any channel or of the editor, 0..127. Read by the editor. */
    std::atomic<int> modWheelValue { 0 };

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    void updateEffects (int samples) override;
    bool handleMidiEvent (const juce::MidiMessage& message, int sampleOffset) override;
    int chunkLength (int start, int maximumLength) override
    {
        return nextSegmentLength (start, maximumLength);
    }
    void beforeChunk (int start, int length) override { beforeSegment (start, length); }
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;
    void afterBlock (int samples) override { endBlock (samples); }
    bool handlesSustainPedal() const override { return true; }

private:
    struct ControlEvent
    {
        std::uint8_t kind = 0;
        std::int32_t value = 0;
        std::uint64_t generation = 0;
    };
    struct TimedModulation
    {
        std::int32_t offset = 0, value = 0;
    };

    // Audio thread.
    int nextSegmentLength (int position, int maximum);
    void beforeSegment (int position, int length);
    void endBlock (int samples);
    void queueModulation (int offset, int value);
    void applyDueModulation (int position);

    void selectPack (const juce::File& folder);
    void applyPresetExtra (const juce::var& extra);
    juce::var makePresetExtra() const;
    /** The selected factory, user or retired preset's name; empty when none. Message thread. */
    juce::String currentPresetName() const;
    /** Selects the preset of that name without applying it. Message thread. */
    void reselectPreset (const juce::String& name);

    CharacterStage stage;
    std::array<ControlEvent, ringSize> ring {};
    std::atomic<std::uint8_t> ringWrite { 0 }, ringRead { 0 };
    std::atomic<bool> ringOverflow { false };
    std::array<TimedModulation, timedCapacity> timed {};
    int timedCount = 0, timedCursor = 0;
    double lastAttackSeconds = -1.0, lastReleaseSeconds = -1.0;
    std::array<std::atomic<float>*, 9> macroValues {};
    std::unique_ptr<presets::PresetLibrary> library;
    juce::CriticalSection presetNameLock;
    juce::String lastPresetName; ///< the name a save on another thread writes; under presetNameLock

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::keys
