#pragma once

#include "dsp/delay/PingPongDelay.h"
#include "dsp/reverb/FxChain.h"
#include "instrument/melodic/Processor.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instruments/winds/WindsParameters.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::winds
{
/** qWinds: five woodwinds (Flute, Clarinet, Oboe, Bassoon, Saxophone) from one factory pack on the
    melodic base; the `instrument` choice picks the one source each note plays. On top of the base:
    breath, a trill the processor plays itself, vibrato with the modulation wheel, attack and
    release overrides, expression, a breath-noise layer and a space stage of a hall send, a room
    send and a delay. Every block is rebuilt into a render MIDI buffer of its own from host MIDI
    and the on-screen keyboard before the base renders it. */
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

    /** Only the selected instrument's source, and only while the base has it on. */
    bool sourceActive (std::size_t index) const override;
    /** The articulation the engine plays: Trill as Legato. */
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

    /** Up to five names: the remembered ones, then the factory presets in list order. Message
        thread. */
    juce::StringArray recentPresets() const;
    /** Puts the name first in the remembered list; "Init", "Custom" and the empty name are never
        remembered. Message thread. */
    void rememberRecentPreset (const juce::String& name);
    /** Loads the first factory preset of exactly that name; false when there is none. */
    bool selectFactoryPreset (const juce::String& name);

    /** The on-screen keyboard's note, velocity 0..1; ignored while no pack is loaded. Message
        thread. */
    void queueKeyboardNote (int note, float velocity, bool noteOff);

    /** The attack and release overrides in seconds for the two parameters (0..100); -1 keeps the
        pack's time, as within half a step of 50. */
    struct EnvelopeTimes
    {
        double attackSeconds, releaseSeconds;
    };
    static EnvelopeTimes envelopeTimes (double attackValue, double releaseValue);
    /** The delay's level for a send amount 0..100: -30 dB at the smallest, 0 dB at 100, 0 for none. */
    static double delayLevel (double amount);

    presets::PresetLibrary& presetLibrary() { return *library; }
    /** The parameter's live value. Any thread. */
    float value (Parameter parameter) const { return table[(std::size_t) parameter]->load(); }
    /** The live value of the id, 0 for an id that is no winds parameter. */
    float valueOf (const juce::String& id) const;
    int instrumentIndex() const;
    int articulationIndex() const;

    // Written by the editor, read by the audio thread.
    void setModulationWheel (int value) { modWheel = std::clamp (value, 0, 127); }
    void setScreenPitchWheel (int value) { pendingPitchWheel = std::clamp (value, 0, 16383); }
    int modulationWheel() const { return modWheel; }
    int screenPitchWheel() const { return pendingPitchWheel; }

    static constexpr int maxPassedEvents = 512;
    static inline const juce::Identifier recentPresetsKey { "recentPresets" };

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
    void clearPerformance();
    void clearTrill();
    void noteRule (bool noteOn, int note, int velocity, int position, int channel);
    void runTrill (int samples);
    void addAir (float* left, float* right, int n);
    void runSpace (float* left, float* right, int n);

    orchestral::FactoryPackSearch packs;
    std::unique_ptr<presets::PresetLibrary> library;
    dsp::FxChain hallSend;
    dsp::FxChain roomSend;
    dsp::PingPongDelay echo;

    std::array<std::atomic<float>*, parameterIds.size()> table {};
    std::array<std::atomic<float>*, sourceCount> sourceGains {};

    // Note handling; audio thread.
    int trillBase = -1;
    int trillChannel = 1;
    int trillSounding = -1;
    int trillSoundingChannel = 1;
    int trillPhase = 0;
    double trillTime = 0.0;
    double vibratoPhase = 0.0;
    bool vibratoActive = false;
    double midiBendOffset = 0.0;
    double rate = 48000.0;

    // Output stage; audio thread. The noise runs on across resets.
    static constexpr std::uint32_t noiseSeed = 0x2545F491u;
    double expressionGain = 1.0;
    double envelope = 0.0;
    std::uint32_t noiseState = noiseSeed;
    std::array<double, 4> noiseFilters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::winds
