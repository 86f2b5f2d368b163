#pragma once

#include "dsp/sequencer/StepSequencer.h"
#include "instrument/melodic/Processor.h"
#include "instruments/qbass/EffectStage.h"
#include "instruments/qbass/FallbackSynth.h"
#include "instruments/qbass/VoiceChain.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace corvane::qbass
{
/** Notes from the face on their way to the audio thread: one producer (message thread), one
    consumer (audio thread), 255 waiting at most. A full queue drops the note and flags the
    overflow, and the consumer then drops everything pending. */
class NoteQueue
{
public:
    static constexpr int size = 256;

    /** Ignored above note 127 or for a velocity that is not finite; velocity 0..1. */
    void push (int note, float velocity, bool off);
    /** Calls take (note, velocity 0..127, off) for each waiting note; with the overflow flag set
        drops them all instead and returns true. */
    template <typename Take>
    bool drain (Take&& take)
    {
        // A plain read first: the exchange is a locked instruction, and the flag is almost never set.
        if (overflow.load() && overflow.exchange (false))
        {
            read.store (write.load());
            return true;
        }
        auto index = read.load();
        const auto end = write.load();
        while (index != end)
        {
            const auto& entry = entries[index];
            take (entry.note, entry.velocity, entry.noteOff);
            index = (std::uint8_t) (index + 1);
        }
        read.store (index);
        return false;
    }

private:
    std::array<melodic::UiNote, size> entries {};
    std::atomic<std::uint8_t> write { 0 }, read { 0 };
    std::atomic<bool> overflow { false };
};

/** qBass: a melodic instrument with five playing models (one source each), a voice chain and an
    effect stage with the bass cab library after the sample engine, a step rhythm that replays the
    lowest held key, and an additive synth while no pack is installed. The face's own settings
    (string count, fret view, amp tab, MIDI-only, rhythm pattern) live in the saved state. */
class Processor : public melodic::Processor, private juce::Timer
{
public:
    static constexpr int maxCopiedMessages = 512;
    static constexpr int maxSynthEvents = 256;
    static constexpr int maxStepEvents = 32;
    static constexpr std::uint64_t memoryBudget = 805306368;
    static constexpr const char* defaultPattern = "d..d..d....d..d.";
    static constexpr const char* defaultPackFolder = "corvane.factory.bass.finger";
    static constexpr const char* cabFolder = "corvane.factory.bass.cabs";

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using melodic::Processor::processBlock;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    void setStateInformation (const void* data, int sizeInBytes) override;

    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    void updateEffects (int samples) override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    void beforeChunk (int start, int length) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;

    // The face's operations; message thread.
    void playNote (int note, float velocity, bool off);
    void setStringCount (int count);
    void setFretView (int view);
    void setAmpTab (int tab);
    void setPlayThrough (bool on);
    void setRhythmRunning (bool on);
    void setRhythmSync (bool on);
    void setRhythmRate (int index);
    void setRhythmStep (int step, bool on);
    void applyRhythmPreset (int preset);
    juce::StringArray ampTabItems() const;
    int ampTabSelection() const;
    juce::String ampTabLabel() const;
    void applyAmpTabSelection (int index);
    void stepAmpTabSelection (int delta);
    float meterLevel (int channel) const;
    juce::String currentPresetName() const;
    void selectPreset (int index);

    int stringCount() const { return strings; }
    int fretView() const { return frets; }
    int ampTab() const { return tab; }
    bool midiOnly() const { return playThroughOff; }
    juce::String rhythmPattern() const;
    int rhythmCell (int step) const { return sequencer.velocityAt (0, step); }

    presets::PresetLibrary& presetLibrary() { return *presets; }
    presets::Favourites& favouriteStore() { return favourites; }
    const VoiceChain& voiceChain() const { return chain; }
    EffectStage& effectStage() { return stage; }
    const FallbackSynth& fallbackSynth() const { return synth; }

    /** One event of a block as the fallback synth takes it. */
    struct SynthEvent
    {
        enum Kind : std::int32_t
        {
            noteOn,
            noteOff,
            pitch,
            allNotesOff,
            allSoundOff
        };
        Kind kind = noteOn;
        std::int32_t offset = 0, note = 0, channel = 1, value = 0;
    };
    /** The last block's events as the synth took them, or would have without a pack. Audio thread. */
    const SynthEvent* blockEvents (int& count) const
    {
        count = synthEventCount;
        return synthEvents.data();
    }

    /** The timer's work, for tests that do not wait for it. */
    void selectCabNow() { timerCallback(); }

protected:
    /** The selected preset's name goes into the saved copy, never into the live tree. */
    void addToSavedState (juce::ValueTree& savedCopy) override;

private:
    void timerCallback() override;
    void setChoice (const juce::String& id, int index);
    void setPlainInGesture (const juce::String& id, float value);
    void storeRhythmPattern();
    void loadPattern (const juce::String& text);
    float value (const std::atomic<float>* handle) const { return handle != nullptr ? handle->load() : 0.0f; }
    VoiceChain::Settings chainSettings() const;
    EffectStage::Settings stageSettings() const;
    void applyTrim (float* left, float* right, int n)
    {
        // At 0 dB and arrived (the trim's own idle test) the chunk is left as it is.
        const float trimDb = value (handles[14]);
        if (trimDb == lastTrimDb && trimTarget == 1.0 && trimGain == 1.0)
            return;
        applyTrimActive (left, right, n, trimDb);
    }
    void applyTrimActive (float* left, float* right, int n, float trimDb);
    void rhythmStep (int n);
    int buildSynthEvents (int n);
    void runSynth (juce::AudioBuffer<float>& buffer, int n);
    dsp::StepSequencer::HostPosition hostPosition();

    int strings = 4, frets = 0, tab = 0;
    bool playThroughOff = false;

    VoiceChain chain;
    EffectStage stage;
    FallbackSynth synth;
    std::unique_ptr<presets::PresetLibrary> presets;
    presets::Favourites favourites;

    dsp::StepSequencer sequencer;
    std::array<dsp::StepSequencer::Event, maxStepEvents> stepEvents {};
    std::array<bool, 128> heldKeys {};
    int soundingNote = -1;
    bool lastRun = false;
    juce::MidiBuffer generated;
    std::array<SynthEvent, maxSynthEvents> synthEvents {};
    int synthEventCount = 0;
    bool synthUsed = false;

    NoteQueue faceNotes, synthNotes;

    std::array<const std::atomic<float>*, 15> handles {};
    const std::atomic<float>*seqRun = nullptr, *seqRate = nullptr, *seqSwing = nullptr, *seqFollow = nullptr,
          *seqTempo = nullptr;
    const std::atomic<float>*firstGain = nullptr, *firstEnabled = nullptr, *outputLevel = nullptr;

    /** The handles the voice chain and the effect stage read, and what they read last block. */
    static constexpr std::array<std::size_t, 12> knobIndices { 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13 };
    std::array<float, 12> lastKnobs {};
    bool knobsRead = false;
    VoiceChain::Settings knobChain;
    EffectStage::Settings knobStage;

    double trimGain = 1.0;
    float lastTrimDb = 0.0f;
    double trimTarget = 1.0;
    float lastAttack = -1.0f, lastRelease = -1.0f;
    double attackSeconds = -1.0, releaseSeconds = -1.0;
    double blockRate = 48000.0;
    std::array<std::atomic<float>, 2> meters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::qbass
