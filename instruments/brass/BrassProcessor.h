#pragma once

#include "dsp/reverb/FxChain.h"
#include "dsp/tone/ToneStage.h"
#include "instrument/melodic/Processor.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instruments/brass/BrassParameters.h"
#include "instruments/brass/EffectRack.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::brass
{
/** The factory pack to load from the roots, searched in order: in the first root holding any, the
    first by path of its subfolders named "corvane.factory.brass" or "corvane.factory.brass." and
    more whose "pack.json" offers itself to "qbrass"; none when no root has one. */
juce::File findFactoryPackIn (const std::vector<juce::File>& roots);

/** qBrass: a brass section of four sources (Trumpet, Trombone, French Horn, Tuba) from one factory
    pack on the melodic base, with seven articulations and their keyswitches, a monophonic legato,
    velocity spread, envelope overrides, auto vibrato, placement, expression, a tone stage, the hall
    send and a five-stage effect rack. Every block is rebuilt into a render MIDI buffer of its own
    from host MIDI and the on-screen keyboard before the base renders it. */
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
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    void setStateInformation (const void* data, int sizeInBytes) override;

    int currentArticulation() const override;
    /** Loader thread: the local factory pack of the failed folder's name, else empty. */
    juce::String fallbackPackPath (const juce::String& failedFolder) override;
    void prepareEffects (double rate, int maximumBlock) override;
    void resetEffects() override;
    bool handleMidiEvent (const juce::MidiMessage& message, int sampleOffset) override;
    void noteStarted (int note, int& velocity, int& sampleOffset, int samples) override;
    void beforeChunk (int start, int length) override;
    void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                         float* right, int length, int start) override;

    /** The folders that may hold factory packs, in search order; existence is not checked. */
    std::vector<juce::File> factoryLibraryRoots() const;
    /** The first root's qualifying pack folder, sorted by path; none when no root has one. */
    juce::File findFactoryPack() const;
    /** The factory pack retry of the 10 Hz timer. Message thread. */
    void retryFactoryPack();

    /** The articulation the editor shows: a changed parameter, else the keyswitch, else the
        parameter. Message thread. */
    int activeArticulation() const;
    static NoteRange focusRange (int focusIndex) { return brass::focusRange (focusIndex); }

    /** The attack and release overrides in seconds for the two parameters (0..100); -1 keeps the
        pack's time, as within half a step of 50. */
    struct EnvelopeTimes
    {
        double attackSeconds, releaseSeconds;
    };
    static EnvelopeTimes envelopeTimes (double attackValue, double releaseValue);

    presets::PresetLibrary& presetLibrary() { return *library; }
    /** The parameter's live value. Any thread. */
    float value (Parameter parameter) const { return table[(std::size_t) parameter]->load(); }
    /** The live value of the id, 0 for an id that is no brass parameter. */
    float valueOf (const juce::String& id) const;

    // Written by the editor, read by the audio thread.
    void requestPanic() { panicRequest.store (1); }
    bool panicPending() const { return panicRequest.load() != 0; }
    void setModulationWheel (int value) { modWheel = std::clamp (value, 0, 127); }
    void setScreenPitchWheel (int value) { pendingPitchWheel = std::clamp (value, 0, 16383); }
    int modulationWheel() const { return modWheel; }
    int screenPitchWheel() const { return pendingPitchWheel; }

    static constexpr int legatoCapacity = 64;
    static constexpr int maxPassedEvents = 512;

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

    /** Turns the block's host MIDI and on-screen notes into the buffer the base renders from: the
        render buffer, or the host's MIDI as it is while no pack is loaded. Audio thread. */
    juce::MidiBuffer& collectNotes (int samples, juce::MidiBuffer& midi);

    /** The buffer the base renders from, rebuilt every block. */
    juce::MidiBuffer renderMidi;

private:
    void timerCallback() override { retryFactoryPack(); }

    int choice (Parameter parameter) const { return (int) (value (parameter) + 0.5f); }
    bool on (Parameter parameter) const { return value (parameter) > 0.5f; }
    /** The articulation parameter's reading; a change clears a keyswitch. Audio thread. */
    int readArticulation();
    void clearNoteState();
    dsp::ToneStage::Settings toneSettings() const;
    RackSettings rackSettings() const;
    void emptyLegato();
    void noteRule (bool noteOn, int note, int velocity, int position, int channel);
    void place (const sampler::StereoBus* sources, std::size_t sourceCount, float* left, float* right, int n);

    orchestral::FactoryPackSearch packs;
    std::unique_ptr<presets::PresetLibrary> library;
    dsp::FxChain hallSend;
    EffectRack rack;
    dsp::ToneStage toneStage;

    std::array<std::atomic<float>*, parameterIds.size()> table {};
    std::array<std::atomic<float>*, sourceCount> sourceGains {};

    // Note handling; audio thread, but for the keyswitch a restore clears.
    std::array<std::int32_t, legatoCapacity> legatoStack {};
    int legatoCount = 0;
    int currentLegatoKey = -1;
    std::array<std::uint8_t, 128> legatoFlags {};
    std::atomic<int> keyswitchArticulation { -1 };
    std::atomic<int> lastArticulation { -1 };
    std::atomic<std::uint8_t> panicRequest { 0 };
    int passedEvents = 0;

    // Output shaping; audio thread.
    std::array<double, sourceCount> pans {};
    double expressionGain = 1.0;
    double vibratoPhase = 0.0;
    bool vibratoActive = false;
    double heldSeconds = 0.0;
    double midiBendOffset = 0.0;
    double rate = 48000.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::brass
