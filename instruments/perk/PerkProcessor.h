#pragma once

#include "dsp/room/RoomStage.h"
#include "dsp/sequencer/StepSequencer.h"
#include "dsp/tone/ToneStage.h"
#include "instrument/melodic/Processor.h"
#include "instruments/perk/PerkParameters.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::perk
{
/** qPerk: twelve one-shot percussion hits from a factory pack on the melodic base. On top of the
    base: a pan and a pitch per hit, humanized and velocity-scaled note-ons, an envelope override,
    a four-row step sequencer playing through the same note path as live notes, and a room and a
    tone stage after the mix. */
class Processor : public melodic::Processor
{
public:
    static constexpr int sequencerRows = 4;
    static constexpr std::array<int, sequencerRows> defaultRowKeys { 48, 49, 50, 51 };
    static constexpr std::uint32_t humanizeSeed = 0x9e3779b9u;
    static constexpr double gate = 0.9;
    static inline const juce::String packPrefix { "corvane.factory.perk." };
    static inline const juce::String defaultPackId { "corvane.factory.perk.seed" };
    static inline const juce::Identifier patternKey { "seqPattern" };
    static inline const juce::Identifier keysKey { "seqKeys" };

    /** An empty folder searches the default factory library roots. Message thread. */
    explicit Processor (juce::File libraryRoot = {});
    ~Processor() override;

    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The folders searched for factory packs, in order; existence is not checked. */
    std::vector<juce::File> factoryLibraryRoots() const;
    /** The folder of a factory pack id in the first root holding it for qPerk; empty for an id
        without the prefix or that could leave the root. */
    juce::File findFactoryPack (const juce::String& packId) const;
    /** Loader thread: the local factory pack of the failed path's folder name, else empty. */
    juce::String fallbackPackPath (const juce::String& failedFolder) override;

    presets::PresetLibrary& presetLibrary() { return *library; }
    void applyPresetExtra (const juce::var& extra);
    juce::var capturePresetExtra() const;

    // The pattern and row keys; message thread. Every edit publishes.
    void setStep (int row, int step, int velocity);
    bool setPatternText (const juce::String& text);
    void setRowKey (int row, int note);
    void clearPattern();
    int stepVelocity (int row, int step) const;
    int rowKey (int row) const;
    /** -1 while the sequencer stands. Any thread. */
    int currentStep() const { return sequencer.currentStep(); }
    /** The four rows as text, row 0 first. */
    juce::String patternText() const;
    juce::String keysText() const;
    /** Writes "seqPattern" and "seqKeys" into the state tree. */
    void publishPattern();

    // The face's wheels: written on the message thread, taken over by the next block.
    void setWheelPitch (int value) { wheelPitch.store (std::clamp (value, 0, 16383)); }
    void setWheelModulation (int value) { wheelModulation.store (std::clamp (value, 0, 127)); }
    /** The modulation value the last block played with, the host's controller 1 included. Any
        thread. */
    int modulation() const { return playedModulation.load(); }

    /** The parameter's live value. Any thread. */
    float value (Parameter parameter) const { return table[(std::size_t) parameter]->load(); }

    /** The four envelope overrides of the sound parameters, -1 where the pack's own is kept. */
    struct Envelope
    {
        double attackSeconds, decaySeconds, sustainLevel, releaseSeconds;
    };
    static Envelope envelopeOf (float attackMs, float decayMs, float sustainLevel, float releaseMs);
    /** The room's reverb level in dB for the reverb amount and the modulation wheel (0..127). */
    static double roomLevelDb (float reverbPercent, int modulation);

    // Hooks of the melodic base; audio thread.
    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    int generateNotes (int samples, melodic::GeneratedNote* notes, int space) override;
    void updateEffects (int samples) override;
    void afterBlock (int samples) override;
    void beforeChunk (int start, int length) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t count, float* left, float* right,
                         int length, int start) override;

    const dsp::RoomStage& roomStage() const { return room; }
    const dsp::ToneStage& toneStage() const { return toneStageState; }

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

private:
    int choice (Parameter parameter, int count) const;
    void applyStageSettings();
    void resetShaping();
    std::uint32_t nextRandom();
    /** Reads the text as the four rows into the sequencer; false and no change when malformed. */
    bool readPattern (const juce::String& text);
    void readKeys (const juce::String& text);

    const juce::File root;
    std::unique_ptr<presets::PresetLibrary> library;

    std::array<std::atomic<float>*, parameterIds.size()> table {};
    std::array<std::atomic<float>*, sourceCount> pans {};
    std::array<std::atomic<float>*, sourceCount> pitches {};
    std::array<std::atomic<int>, sequencerRows> rowKeys {};

    std::atomic<int> wheelPitch { 8192 }, wheelModulation { 0 }, playedModulation { 0 };
    int appliedWheelPitch = 8192, appliedWheelModulation = 0; // audio thread

    dsp::StepSequencer sequencer;
    std::array<dsp::StepSequencer::Event, 64> stepEvents {};
    std::uint32_t randomState = humanizeSeed;
    double rate = 48000.0;
    dsp::RoomStage room;
    dsp::ToneStage toneStageState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::perk
