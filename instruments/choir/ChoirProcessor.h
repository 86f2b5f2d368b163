#pragma once

#include "instrument/melodic/Processor.h"
#include "instruments/choir/ChoirParameters.h"
#include "instruments/choir/SpaceStage.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::choir
{
/** qChoir: one vowel pack at a time ("corvane.factory.choir." and a vowel), its sources named
    after the registers they sing, played through the melodic base. On top of it: articulation
    envelopes, a release control, a vibrato that bends the pitch around the wheels' position,
    humanised velocity and timing, a dynamics control that pulls velocities towards the top, and
    a space stage of hall, room and echo. Presets carry their pack and four register levels; the
    levels wait, on a 20 ms timer, for the pack they were made for. */
class Processor : public melodic::Processor, private juce::Timer
{
public:
    /** An empty folder searches the default factory library roots. Message thread. */
    explicit Processor (juce::File libraryFolder = {});
    ~Processor() override;

    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Loader thread: the pack of the failed folder's name, searched afresh; else empty. */
    juce::String fallbackPackPath (const juce::String& failedFolder) override;
    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    bool handleMidiEvent (const juce::MidiMessage& message, int sampleOffset) override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    void beforeChunk (int start, int length) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;

    struct VowelPack
    {
        juce::String id, label;
        juce::File folder;
    };

    /** The folders searched for vowel packs, in order; existence is not checked. */
    std::vector<juce::File> libraryRoots() const;
    /** The installed folder of a vowel pack id offering itself to "qchoir"; none for an id that is
        not a plain folder name below "corvane.factory.choir.". */
    juce::File findPack (const juce::String& packId) const;
    /** The installed vowel packs, the six vowels first in their order, the rest by id. */
    std::vector<VowelPack> vowelPacks() const;

    /** The preset library's extra-state callbacks. Message thread. */
    void applyExtra (const juce::var& extra);
    juce::var captureExtra() const;
    /** The folder name of the loaded pack; empty with none. */
    juce::String loadedPackId() const;
    /** Whether register levels still wait for their pack. */
    bool registersPending() const;

    /** The envelope overrides of an articulation index and a release value in ms: seconds and a
        sustain level, -1 where the pack's own stands. */
    struct Envelope
    {
        double attack, decay, sustain, release;
    };
    static Envelope envelopeFor (int articulationIndex, double releaseMs);

    presets::PresetLibrary& presetLibrary() { return *library; }
    float value (Parameter parameter) const { return table[(std::size_t) parameter]->load(); }
    int articulationIndex() const;

    // Written by the editor, read by the audio thread.
    void setModulationWheel (int value) { modWheel = std::clamp (value, 0, 127); }
    void setScreenPitchWheel (int value) { pendingPitchWheel = std::clamp (value, 0, 16383); }
    int modulationWheel() const { return modWheel; }
    int screenPitchWheel() const { return pendingPitchWheel; }

    static inline const juce::String packPrefix { "corvane.factory.choir." };

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;
    void timerCallback() override;

    /** The bend of the two wheels with the vibrato's offset, 0..16383. */
    int bendAround (double vibratoOffset) const;

    const SpaceStage& spaceStage() const { return space; }

private:
    /** The space parameters into the space settings. */
    void readSpaceSettings();
    void applyRegisterLevels (const std::array<float, registerCount>& levels);

    const juce::File libraryFolder;
    presets::Favourites favourites;
    SpaceStage::Settings spaceSettings;
    SpaceStage space;
    static constexpr std::uint32_t humanizeSeed = 0x9E3779B9u;
    std::uint32_t randomState = humanizeSeed;
    double rate = 48000.0;
    double vibratoPhase = 0.0;
    bool vibratoActive = false;
    double midiBendOffset = 0.0;
    std::unique_ptr<presets::PresetLibrary> library;
    std::array<std::atomic<float>*, parameterIds.size()> table {};

    mutable std::mutex registerLock;
    std::array<float, registerCount> pendingLevels {};
    juce::String pendingPack;
    bool levelsPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::choir
