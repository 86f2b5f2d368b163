#pragma once

#include "instrument/melodic/Processor.h"
#include "instruments/guitar/ChainStage.h"
#include "instruments/guitar/EngineSettings.h"
#include "instruments/guitar/Player.h"
#include "instruments/guitar/StringSynth.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::guitar
{
/** The folders searched for the guitar impulse libraries and default packs, in order: the user
    data folder's "factory-library", then the installed factory library when it is another. */
std::vector<juce::File> factoryLibraryRoots();

/** The processor both guitar products stand on: incoming notes are strummed, picked or patterned
    with articulations, the pack plays through the effect chain, and without a pack a plucked-string
    synth plays instead. Products fill EngineSettings in readSettings once per block; that record is
    the only way they steer the engine. */
class Processor : public melodic::Processor, private juce::Timer
{
public:
    /** A note from the editor on its way to the audio thread. */
    struct UiNote
    {
        std::int32_t note = 0;
        std::int32_t velocity = 0; ///< 1..127, 0 for a note-off
        bool noteOff = false;
    };

    /** A note for the fallback synth at its position in the block. */
    struct SynthNote
    {
        std::int32_t position = 0, note = 0, velocity = 0, articulation = 0;
        bool noteOn = false;
    };

    /** Any other event for the fallback synth. */
    struct SynthEvent
    {
        enum Kind : std::int32_t
        {
            pitch,
            allNotesOff,
            allSoundOff
        };
        std::int32_t position = 0;
        Kind kind = pitch;
        std::int32_t a = 0, b = 0; ///< pitch: channel and 14-bit value
    };

    static constexpr int uiQueueSize = 256;
    static constexpr int maxSynthNotes = 192;
    static constexpr int maxSynthEvents = 64;
    static constexpr int maxCopiedMessages = 512;

    /** The chain may be null (no effects); a product hands in its effect chain. */
    Processor (shell::ShellSpec description, std::size_t sourceCount, plugin::Base::LayoutExtender extender,
               std::size_t defaultEnabledSources, const std::string& instrumentName,
               const std::vector<std::string>& sourceNames, const std::vector<std::string>& articulationNames,
               std::unique_ptr<ChainStage> chain = nullptr);
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using melodic::Processor::processBlock;
    void reset() override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;
    /** The product fills the record; audio thread, once per block (and in prepare). */
    virtual void readSettings (EngineSettings& settings) = 0;

    // Editors, message thread.
    /** Ignored outside 0..127 or for a velocity that is not finite; velocity 0..1. */
    void queueUiNote (int note, float velocity, bool noteOff);
    /** Plays the notes now and lets them go after holdMs (900 for the chord buttons). */
    void previewChord (const std::vector<int>& notes, double holdMs);
    void releasePreviewNotes();
    void setScreenPitchWheel (int value) { screenPitch.store (std::clamp (value, 0, 16383)); }
    int screenPitchWheel() const { return screenPitch.load(); }
    void setModWheel (int value) { modWheel = std::clamp (value, 0, 127); }

    // Display, any thread.
    bool isSounding (int key) const;
    bool isHeldKey (int key) const;
    float meter (int channel) const;
    int currentPatternStep() { return player.stepClock().currentStep(); }
    /** The last block's notes and other events for the synth, for diagnostics. Audio thread. */
    const SynthNote* blockNotes (int& count) const
    {
        count = synthNoteCount;
        return synthNotes.data();
    }
    const SynthEvent* blockEvents (int& count) const
    {
        count = synthEventCount;
        return synthEvents.data();
    }

protected:
    void timerCallback() override;

    /** Selects the impulses on the calling thread: the timer's, prepare's, or offline the rendering
        thread's; false when another selection kept it waiting longer than the limit. audioStill:
        the audio thread is not filtering (prepare, offline), so a write it has not yet taken up
        is taken up first rather than holding this selection back. */
    bool selectRequestedImpulses (int cab, int room, double maximumWaitMs, bool audioStill = false);

    EngineSettings blockSettings;

private:
    void playStateReset();
    void drainUiQueue();
    void allNotesOffAt (int position);
    void addSynthEvent (SynthEvent::Kind kind, int position, int a = 0, int b = 0);
    void walkHostMidi (const juce::MidiBuffer& midi, int n);
    void emitDueNotes (int n);
    void applyVibrato (int n);
    void runSynth (juce::AudioBuffer<float>& buffer, int n);
    void updateMeters (const juce::AudioBuffer<float>& buffer, int n);
    dsp::StepSequencer::HostPosition hostPosition();

    std::unique_ptr<ChainStage> chain;
    Player player;
    StringSynth synth;
    juce::MidiBuffer generatedMidi;

    std::array<UiNote, uiQueueSize> uiNotes {};
    std::atomic<std::uint8_t> uiWrite { 0 }, uiRead { 0 };
    std::atomic<bool> uiOverflow { false };

    std::array<std::atomic<bool>, 128> sounding {};
    std::array<std::int32_t, 128> keyArticulation {};
    std::array<Strummer::Due, Strummer::dueCapacity> due {};
    std::array<SynthNote, maxSynthNotes> synthNotes {};
    int synthNoteCount = 0;
    std::array<SynthEvent, maxSynthEvents> synthEvents {};
    int synthEventCount = 0;
    std::array<std::atomic<float>, 2> meters {};

    std::atomic<int> requestedCab { 0 }, requestedRoom { 0 };
    std::atomic<bool> selecting { false };
    int offlineCab = -2, offlineRoom = -2;
    std::atomic<int> screenPitch { 8192 };

    double vibratoPhase = 0.0;
    std::int64_t sampleClock = 0;
    double sampleRate = 48000.0;
    int maximumBlock = 512;
    int lastPitch = 8192;
    bool patternWasOn = false;
    bool synthRunning = false;
    std::atomic<bool> resetRequest { false };

    std::vector<int> previewNotes;
    double previewRelease = 0.0;

    std::atomic<float>* outputValue = nullptr;
    std::array<std::atomic<float>*, 8> sourceGains {};
    std::array<std::atomic<float>*, 8> sourceEnabled {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::guitar
