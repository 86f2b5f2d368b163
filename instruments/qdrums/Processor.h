#pragma once

#include "dsp/room/RoomStage.h"
#include "dsp/sequencer/StepSequencer.h"
#include "instruments/qdrums/Kit.h"
#include "instruments/qdrums/KitBus.h"
#include "instruments/qdrums/Patterns.h"
#include "plugin/Base.h"
#include "plugin/presets/Favourites.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace corvane::drums
{
/** What the editor shows of the kit; a copy taken under the processor's lock. */
struct KitDescription
{
    bool sampleKit = false;
    juce::String name { "Built-in voices" };
    juce::String path;
    std::array<juce::String, padCount> padNames;
    std::int32_t generation = 0;
};

/** qDrums: sixteen pads played from MIDI notes and the step sequencer, a built-in kit of
    synthesised voices or a sample kit, the kit bus, the room stage and the output gain. The audio
    thread takes no lock and allocates nothing; kits are swapped only with processing suspended. */
class Processor : public plugin::Base
{
public:
    static constexpr int queueCapacity = 2048;
    static constexpr int maxStepEvents = 64;
    static constexpr const char* builtInName = "Built-in voices";

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using plugin::Base::processBlock;
    void reset() override;
    double getTailLengthSeconds() const override { return 0.0; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void describePlayback (plugin::PlaybackInfo& info) override;

    // Kit selection. Message thread.
    KitDescription kitDescription() const;
    /** An empty path selects the built-in voices; the error text when the folder does not load. */
    std::optional<juce::String> loadKit (const juce::String& path);
    juce::var capturePresetExtra() const;
    void applyPresetExtra (const juce::var& extra);
    /** "<name> could not be loaded[: reason]" for an existing path, else "Pack not found: <name>". */
    static juce::String kitLoadError (const juce::String& path, const juce::String& reason);
    /** "-" and "_" as spaces, a last velocity-layer piece ("v3") dropped. */
    static juce::String padDisplayName (const juce::String& raw);

    presets::PresetLibrary& presetLibrary() { return *presets; }
    presets::Favourites& kitFavourites() { return favourites; }

    // Readouts, any thread.
    float padLevel (int pad) const;
    float padFlash (int pad) const;
    bool padClipped (int pad) const;
    float gainReduction() const { return gainReductionDb.load (std::memory_order_relaxed); }

    // The step sequencer's editing operations. Message thread.
    void setStep (int row, int step, int value);
    bool setPatternText (const juce::String& text);
    void clearPattern();
    void selectPatternSlot (int slot);
    void copyPattern();
    bool pastePattern();
    int cell (int row, int step) const { return sequencer.velocityAt (row, step); }
    bool isSlotEmpty (int slot) const;
    int currentSlot() const { return bank.current; }
    int playingStep() const { return sequencer.currentStep(); }

    /** Hits waiting in the queue. Audio thread, or while none runs. */
    int pendingHits() const { return writeIndex - readIndex; }
    const Kit& drumKit() const { return kit; }
    const KitBus& kitBus() const { return bus; }
    const dsp::RoomStage& roomStage() const { return room; }

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

private:
    struct PadValues
    {
        const std::atomic<float>*gain, *pan, *prob, *hum, *vel, *mute, *tune, *damp, *trans, *atk, *dec, *cut,
            *res;
    };

    void applyParameters();
    void queueHit (int note, double velocity, std::int64_t time, std::int64_t blockStart);
    void sortHitQueue();
    void clearQueue() { readIndex = writeIndex = 0; }
    void runSequencer (int samples, std::int64_t blockStart);
    void fireDueHits (std::int64_t now);

    // Kit selection and state, message thread.
    void setUpPresets();
    std::optional<juce::String> loadKitFolder (const juce::String& path);
    void useBuiltInKit();
    void publishKitDescription (juce::String name);
    juce::String kitPathInState() const;
    void pushRestoredValues();
    void writeState();
    void readState();
    void liveIntoSlot (int slot);
    void slotIntoLive (int slot);

    Kit kit;
    std::array<Hit, queueCapacity> queue;
    int readIndex = 0, writeIndex = 0;
    std::int64_t sampleClock = 0;
    double sampleRate = 48000.0;
    std::int64_t maximumBlock = 512;
    std::array<std::atomic<float>, padCount> levels {}, flashes {};
    std::array<std::atomic<bool>, padCount> clips {};
    mutable std::mutex descriptionLock;
    KitDescription description;
    const std::atomic<float>* outputValue = nullptr;
    std::array<PadValues, padCount> padValues {};
    dsp::RoomStage room;
    presets::Favourites favourites;
    std::unique_ptr<presets::PresetLibrary> presets;
    dsp::StepSequencer sequencer;
    PatternBank bank;
    std::array<dsp::StepSequencer::Event, maxStepEvents> stepEvents {};
    const std::atomic<float>*seqRun = nullptr, *seqTempo = nullptr, *seqSwing = nullptr, *seqDiv = nullptr;
    const std::atomic<float>*roomLevel = nullptr, *overheads = nullptr, *width = nullptr, *roomType = nullptr;
    KitBus bus;
    std::atomic<float> gainReductionDb { 0.0f };
    const std::atomic<float>*fxEq = nullptr, *fxComp = nullptr, *fxSat = nullptr;
    std::array<const std::atomic<float>*, 4> bandFrequency {}, bandGain {};
    const std::atomic<float>*eq2q = nullptr, *eq3q = nullptr;
    const std::atomic<float>*compThreshold = nullptr, *compRatio = nullptr, *compAttack = nullptr,
          *compRelease = nullptr, *compMakeup = nullptr;
    const std::atomic<float>*satDrive = nullptr, *satMix = nullptr, *satOut = nullptr;
    std::vector<float> scratch;
    float flashDecay = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::drums
