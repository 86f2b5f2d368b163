#pragma once

#include "dsp/sequencer/StepSequencer.h"
#include "dsp/tone/ToneStage.h"
#include "instrument/melodic/Processor.h"
#include "instruments/strings/SpaceStage.h"
#include "instruments/strings/StringsParameters.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::strings
{
/** The folder of a strings factory pack id in the roots, searched in order: the first root / id
    whose "pack.json" offers itself to "qstrings"; none for an id outside "corvane.factory.strings."
    or when no root has it. Reads files: never on the audio thread. */
juce::File findFactoryPackIn (const std::vector<juce::File>& roots, const juce::String& packId);

/** qStrings: a string section of five sources (Violins I, Violins II, Violas, Celli, Basses), one
    factory pack per articulation, with play modes, a voice limit, expression, bow noise, character,
    vibrato, a motion step sequencer and a space stage. Every block is rebuilt into a MIDI buffer of
    its own from host MIDI, the on-screen keyboard and the sequencer before the base renders it. */
class Processor : public melodic::Processor, private juce::Timer
{
public:
    /** An empty folder searches the default factory library roots. Message thread. */
    explicit Processor (juce::File factoryFolder = {});
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using melodic::Processor::processBlock;
    /** The qStrings editor; message thread. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    void setStateInformation (const void* data, int sizeInBytes) override;

    double sourceLevel (std::size_t index) const override;
    int currentArticulation() const override;
    /** The articulation's pack while a factory pack of another one is loaded or named. */
    juce::String describedPackPath() const override;
    /** Loader thread: the factory pack of the failed folder's name, else empty. */
    juce::String fallbackPackPath (const juce::String& failedFolder) override;
    void beforeOfflineBlock() override;
    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    bool handleMidiEvent (const juce::MidiMessage& message, int sampleOffset) override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    void beforeChunk (int start, int length) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;

    /** The folders that may hold factory packs, in search order; existence is not checked. */
    std::vector<juce::File> factoryLibraryRoots() const;
    /** The articulation switch of the 10 Hz timer: searches with no lock held, then publishes the
        pack and asks the base to load it. Message thread. */
    void switchArticulationPack();
    /** The pack id the switch last chose; empty when none. Message thread. */
    juce::String currentPackId() const;

    presets::PresetLibrary& presetLibrary() { return *library; }
    /** The parameter's live value. Any thread. */
    float value (Parameter parameter) const { return table[(std::size_t) parameter]->load(); }

    // The motion patterns; message thread. Indexes are clamped to 0..5 and 0..15.
    void setMotionStep (int pattern, int step, float level);
    void clearMotionPattern (int pattern);
    void fillMotionPattern (int pattern);
    void randomizeMotionPattern (int pattern);
    void resetMotionPattern (int pattern);
    float motionStep (int pattern, int step) const;
    /** The sequencer's step now playing, -1 while stopped; any thread. */
    int currentMotionStep() const { return sequencer.currentStep(); }
    /** "motionSteps": the 96 levels as whole percentages joined by ",". */
    juce::String motionStepsText() const;
    /** Reads exactly 96 comma-separated percentages; any other count changes nothing. A value that
        is not a finite number reads as 0. */
    bool restoreMotionSteps (const juce::String& text);

    // Written by the editor, read by the audio thread.
    void setModulationWheel (int value) { modWheel = std::clamp (value, 0, 127); }
    void setScreenPitchWheel (int value) { pendingPitchWheel = std::clamp (value, 0, 16383); }
    int modulationWheel() const { return modWheel; }
    int screenPitchWheel() const { return pendingPitchWheel; }

    /** The tone stage's settings for "character" (0..100): its tilt, and below 50 a low-pass that
        closes to 7000 Hz at 0. */
    static dsp::ToneStage::Settings characterSettings (double characterValue);

    static constexpr int maxPassedEvents = 512;
    /** The semitones Violins II sits above the pack. */
    static constexpr double violinsTwoTune = 0.07;

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

    /** Turns the block's host MIDI, on-screen notes and motion steps into the buffer the base
        renders from: the render buffer, or the host's MIDI as it is while no pack is loaded. */
    juce::MidiBuffer& collectNotes (int samples, juce::MidiBuffer& midi);

    /** At the start of every block: publishes the wanted articulation when the pack lock is free. */
    void requestArticulation();

    /** The buffer the base renders from, rebuilt every block. */
    juce::MidiBuffer renderMidi;

    // Per-note state; audio thread.
    void playedNoteOn (int key, int velocity, int offset);
    void playedNoteOff (int key, int offset);
    void startNote (int key, int velocity, int offset);
    void stopNote (int key, int offset);
    void releaseAll (int offset);

private:
    void timerCallback() override { switchArticulationPack(); }

    int choice (Parameter parameter) const { return (int) (value (parameter) + 0.5f); }
    bool on (Parameter parameter) const { return value (parameter) > 0.5f; }
    int articulationChoice() const { return std::clamp (choice (articulation), 0, articulationCount - 1); }
    /** The switch; offline, where the state tree is not written, only the request. */
    void switchPack (bool writeState);
    juce::File searchPack (const juce::String& packId) const;
    /** For a strings factory pack path of another articulation, the current articulation's pack:
        its known folder, else the same root joined with its id; empty otherwise. */
    juce::String articulationPackPath (const juce::String& path) const;
    void clearNoteState();
    void resetKeys();
    void queueNote (int key, int velocity, int offset, std::int32_t mask);
    void noteOff (int key, int offset);
    /** Decrements the key's count, with a note-off at the offset when it reaches 0. */
    void decrement (int key, int offset);
    void limitVoices (int offset);
    std::int32_t soloMask (int key) const;
    std::int32_t divisiMask (int key) const;
    bool covers (int section, int key) const;
    bool sectionEnabled (int section) const;
    void runMotion (int samples);
    void uploadPattern (int pattern);
    void storeMotionSteps();
    /** One step into the store and, for the selected pattern, into the sequencer. */
    void writeMotionStep (int pattern, int step, float level);
    void place (const sampler::StereoBus* sources, std::size_t sourceCount, float* left, float* right, int n);
    void expressAndBow (float* left, float* right, int n);
    void vibratoBlock (int n);
    SpaceSettings spaceSettings() const;
    std::uint32_t nextRandom();

    juce::File factoryFolder;
    std::unique_ptr<presets::PresetLibrary> library;
    SpaceStage space;
    dsp::ToneStage tone;
    dsp::StepSequencer sequencer;
    std::array<dsp::StepSequencer::Event, 64> stepEvents {};

    std::array<std::atomic<float>*, parameterIds.size()> table {};
    std::array<std::atomic<float>*, sectionCount> sourceGains {};
    std::array<std::atomic<float>*, sectionCount> sourceSwitches {};

    // The articulation packs: ids, folders, the chosen id and the wanted index, under packLock.
    // The audio thread only tries the lock and writes the wanted index.
    mutable std::mutex packLock;
    std::array<juce::String, articulationCount> packIds;
    std::array<juce::String, articulationCount> packFolders;
    juce::String chosenPackId;
    int wantedArticulation = -1;
    std::atomic<int> lastSeenArticulation { -1 }; ///< the audio thread's; a restore clears it

    // Motion levels, written whole by the message thread and read by it; the sequencer's cells
    // are what the audio thread plays.
    std::array<std::atomic<float>, patternCount * patternSteps> motionLevels {};
    int uploadedPattern = -1;
    std::atomic<bool> reloadPattern { true };
    juce::Random patternRandom;

    // Per-note state; audio thread.
    std::array<std::int32_t, 128> keyMap {};
    std::array<std::uint8_t, 128> held {}, pressedNow {}, doubled {}, sequenced {};
    std::array<std::int32_t, 128> noteCount {};
    std::array<std::int32_t, 128> sectionMask {};
    std::array<std::uint64_t, 128> startStamp {};
    std::uint64_t startCounter = 0;
    int blockPlayMode = section;
    int blockVoices = 0;
    int blockOctave = 0;
    bool motionRunning = false;
    bool lastMotionRunning = false;
    int passedEvents = 0;

    // Output shaping; audio thread.
    std::array<double, sectionCount> pans {};
    double expressionGain = 1.0;
    double follower = 0.0;
    std::array<double, 2> noiseFast {}, noiseSlow {};
    std::uint32_t randomState = 0x2545F491u;
    double vibratoPhase = 0.0;
    bool vibratoActive = false;
    double midiBendOffset = 0.0;
    double rate = 48000.0;
    SpaceSettings appliedSpace;
    bool spaceApplied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::strings
