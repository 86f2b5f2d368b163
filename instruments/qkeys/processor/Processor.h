#pragma once

#include "instrument/melodic/Engine.h"
#include "instruments/qkeys/audio/Arpeggiator.h"
#include "instruments/qkeys/audio/EffectRack.h"
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/PerformanceStage.h"
#include "instruments/qkeys/bank/Bank.h"
#include "plugin/Base.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane::qkeys
{
/** CORVANE_QKEYS_BANK_ROOTS split at ":" when set (nothing else then, even when no folder is
    left), otherwise the factory-library folders and "qKeys/banks" in the user's data folder. */
std::vector<juce::File> bankRoots();
/** "Corvane/factory-library" in the user's data folder, then the suite's factory library when it
    is another folder. */
std::vector<juce::File> defaultFactoryRoots();
/** "layerA." or (any other layer) "layerB." and the suffix. */
juce::String layerParamId (unsigned layer, const juce::String& suffix);
/** The id of a layer's macro knob 0..3; a layer above 1 counts as A, a knob above 3 as knob 0. */
juce::String layerKnobId (unsigned layer, unsigned knob);
/** What follows the last "." of an id starting with "corvane."; any other text unchanged. */
juce::String shortName (const juce::String& text);
/** The ensemble table, index 0 Strings, 1 Brass, 2 Choir, 3 Hits; empty above 3. */
juce::String ensembleKey (unsigned ensemble);
juce::String ensembleName (unsigned ensemble);
juce::StringArray ensembleVariants (unsigned ensemble);
/** The velocity through the dynamics curve 0..1; 0.5 leaves it as it is. */
int mapVelocity (int velocity, double curve);

/** The qKeys instrument: two layers of bank sounds and four ensembles, each slot a melodic engine
    loaded on the processor's own Loader thread (the test tone while it has none), routed by
    keyboard mode and key ranges, then the performance stage and the effect rack. The audio thread
    takes no lock: whoever changes slot state holds the processor lock, sets audioSuspended and
    waits until no block is in flight. */
class Processor : public plugin::Base
{
public:
    static constexpr int layerCount = 2, ensembleCount = 4, slotCount = 6;
    static constexpr int slotVoices = 16, slotQueue = 256, keyboardQueueSize = 256;
    static constexpr std::uint64_t layerBudget = 536870912, ensembleBudget = 402653184;
    static constexpr std::array<int, 16> defaultArpSteps { 82, 20, 12, 60, 32, 34, 15, 85,
                                                           60, 25, 66, 28, 65, 20, 83, 70 };

    struct LayerStatus
    {
        juce::String packFolder, name, display, soundId, category, message;
        bool loaded = false;
        bool pending = false;
        std::uint64_t sourceCount = 0;
    };

    struct KeyboardEvent
    {
        std::int32_t note = 0;
        std::int32_t velocity = 0;
        bool release = false;
    };

    struct EnsembleStatus
    {
        bool on = false, installed = false, loaded = false, pending = false;
        juce::String variant, message;
    };

    /** A bank sound a layer may load, as its menus list it. */
    struct SoundChoice
    {
        juce::String id, name, category, bankId;
        bool installed = false;
    };

    struct ChoiceResult
    {
        juce::String message;
        bool failed = false;
    };

    explicit Processor (std::vector<juce::File> bankRoots);
    ~Processor() override;

    static ParameterList createLayout();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void describePlayback (plugin::PlaybackInfo& info) override;

    // Message thread.
    juce::String soundIdOf (unsigned layer) const;
    LayerStatus layerStatus (unsigned layer) const;
    EnsembleStatus ensembleStatus (unsigned ensemble) const;
    std::optional<juce::String> clearLayer (unsigned layer, const juce::String& requestedSoundId);
    ChoiceResult chooseSound (unsigned layer, const juce::String& soundId);
    /** The sounds of the layer's slot letter over all banks, in scan order and each bank's file
        order. */
    std::vector<SoundChoice> soundChoices (unsigned layer) const;
    /** Loads the first installed sound of the category into the layer; nothing on success, else
        the text the layer shows. */
    std::optional<juce::String> chooseFirstOfCategory (unsigned layer, const juce::String& category);
    void requestLayer (unsigned layer);
    void syncEnsembles();
    void rescanBanks();
    void queueKeyboardNote (int note, float velocity, bool release);
    void setArpStep (int step, int level);
    int arpStep (int step) const { return step >= 0 && step < 16 ? arpLevels[(std::size_t) step].load() : 0; }
    juce::var captureExtra();
    void applyExtra (const juce::var& extra);
    void rebuildPresets();
    presets::PresetLibrary& presetLibrary() { return *library; }
    const std::vector<juce::String>& presetParameterIds() const { return presetIds; }
    std::vector<Bank> banksCopy() const;
    std::vector<juce::String> warnings() const;
    const std::vector<juce::File>& searchFolders() const { return roots; }
    int pendingLoads() const { return pendingCount.load(); }
    std::uint64_t layerSampleBytesOf (unsigned layer) const;
    /** The ensemble's fixed pan gains and pitch-bend detune. */
    float ensemblePanGain (unsigned ensemble, bool right) const;
    int ensembleDetune (unsigned ensemble) const;
    /** The id of the ensemble's pack as its switch and the choir voice ask for it now. */
    juce::String ensemblePackId (unsigned ensemble) const;
    juce::Thread* loaderThread() const;

    // Audio thread (and the suspended hand-over).
    bool isKeyLit (int note) const { return note >= 0 && note < 128 && keyLights[(std::size_t) note].load(); }
    void refreshKeyLight (int note);
    std::uint64_t droppedEventCount() const { return droppedEvents.load(); }
    /** The arpeggiator clock's step for display (-1 while stopped) and its held keys as the
        last block left them. Any thread. */
    int arpDisplayStep() const { return arpeggiator.currentStep(); }
    int arpHeldCount() const { return arpHeldShown.load (std::memory_order_relaxed); }

    /** Written by the editor's wheels. */
    std::atomic<int> uiPitchWheel { 8192 };
    std::atomic<int> modWheel { 0 };

protected:
    /** While set, blocks render silence and touch no slot; their note-offs wait for the next one. */
    std::atomic<bool> audioSuspended { false };

private:
    class Loader;

    struct TestVoice
    {
        bool active = false, releasing = false;
        int note = 0, channel = 1;
        double velocity = 0.0, envelope = 0.0, phase = 0.0, increment = 0.0;
        int incrementNote = -1;
        double incrementBend = 0.0;
        std::uint64_t serial = 0;
    };

    struct SlotEvent
    {
        int type = 0; // 0 note-on, 1 note-off, 2 pitch-bend, 3 all notes off, 4 all sound off
        int note = 0, channel = 1, value = 0, offset = 0;
    };

    struct Bend
    {
        double current = 0.0, target = 0.0;
        int ramp = 0;
    };

    struct Smoother
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, length = 0;

        void jump (float value)
        {
            current = target = value;
            countdown = 0;
        }
        void setTarget (float value)
        {
            if (std::abs (value - target) <= 1.0e-7f * std::max (1.0f, std::abs (value)))
                return;
            target = value;
            if (length <= 0)
            {
                current = value;
                countdown = 0;
                return;
            }
            countdown = length;
            step = (target - current) / (float) length;
        }
        float next()
        {
            if (countdown > 0)
            {
                current += step;
                if (--countdown == 0)
                    current = target;
            }
            return current;
        }
        /** True when next() returns current until the next target. */
        bool steady() const { return countdown <= 0; }
    };

    struct Slot
    {
        std::array<TestVoice, slotVoices> voices {};
        std::array<SlotEvent, slotQueue> events {};
        std::size_t eventCount = 0;
        std::uint64_t voiceSerial = 0;
        double rate = 48000.0;
        std::array<Bend, 16> bend {};
        std::unique_ptr<melodic::Engine> engine;
        double preparedRate = 0.0;
        int preparedBlock = 0;
        std::vector<float> renderBuffer; // 32 channels of the block size
        std::array<sampler::StereoBus, 16> pairs {};
        std::vector<float> left, right;
        int bufferBlock = 0;

        // Layers.
        LayerTone tone;
        const std::atomic<float>* enabled = nullptr;
        const std::atomic<float>* gain = nullptr;
        const std::atomic<float>* keyLow = nullptr;
        const std::atomic<float>* keyHigh = nullptr;
        std::array<const std::atomic<float>*, 4> knobs {};
        Smoother layerGain;
        bool wasEnabled = true;
        juce::File packFolder;
        juce::String name, display, soundId, category, message;
        bool loaded = false;
        std::uint64_t sourceCount = 0;

        // Ensembles.
        const std::atomic<float>* on = nullptr;
        float panLeft = 1.0f, panRight = 1.0f;
        int detune = 0;
        bool active = false;
        bool wasOn = false;
        std::uint64_t sampleBytes = 0;
        juce::String loadedPack;
    };

    struct HeldNote
    {
        std::uint32_t mask = 0;
        int sounding = 0;
        bool down = false;
        std::uint64_t order = 0;
    };

    struct LayerRequest
    {
        juce::String soundId;
        double rate = 0.0;
        int block = 0;
        bool engaged = false;
    };

    /** A note-off, pedal release or all-notes-off that arrived while audio was suspended, applied
        at the start of the next block rendered. */
    struct DeferredEvent
    {
        int kind = 0; // 0 note-off, 1 pedal up, 2 all notes off, 3 all sound off
        int channel = 1, note = 0;
    };

    // Audio side.
    bool sendToSlot (int slot, const SlotEvent& event);
    void startNote (int channel, int note, int velocity, int offset);
    void stopNote (int channel, int note, int offset, bool force);
    void releaseKey (int channel, int note, int offset);
    void limitHeldNotes (int slot, int offset);
    void panic();
    void resetSlot (Slot& slot);
    void clearHeldNotes();
    void renderTestTone (Slot& slot, int samples);
    void runArpeggiator (int start, int length, int blockLength);
    void allNotesOffEverywhere (bool soundOff, int offset);
    void sendPitchBend (int value, int offset);
    void sendSlotAllOff (int slot);
    void deferSuspendedEvents (const juce::MidiBuffer& midi);
    void applyDeferredEvents();
    void discardKeyboardQueue();
    void refreshAllKeyLights();
    void prepareSlotBuffers (Slot& slot, int block);
    void renderSlot (Slot& slot, int samples);
    /** The two layers' n samples into the mix at steady gains. Audio thread. */
    void mixLayers (float gainA, float gainB, int n);
    /** The mix at a steady gain into a stereo output. Audio thread. */
    void writeStereo (float gain, float* outLeft, float* outRight, int n) const;
    /** The tone stages, performance stage, rack and envelope overrides from the parameters. */
    void updateStages();
    void resetStagesAtTheirSettings();
    /** The layer and output gains at their targets at once. Audio suspended. */
    void settleGains();

    // Hand-over and loading (loading/).
    void suspendAudio();
    void recountPending();
    const BankSound* findSound (const juce::String& id) const;
    juce::File findFactoryPack (const juce::String& packId) const;
    /** Reads and prepares the pack; residentBytes becomes what its samples hold in memory. Throws
        with the text the layer shows. */
    std::unique_ptr<melodic::Engine> createEngine (const juce::File& folder, std::uint64_t budget,
                                                   double rate, int block,
                                                   std::uint64_t& residentBytes) const;
    void loadLayer (unsigned layer);
    void loadEnsemble (unsigned ensemble);
    void reportLayerMessage (unsigned layer, std::uint64_t serial, const juce::String& text);
    void reportEnsembleMessage (unsigned ensemble, std::uint64_t serial, const juce::String& text);
    void finishRequest (int slot, std::uint64_t serial);
    void emptyLayer (unsigned layer);
    bool loaderShouldStop() const;
    void setKeyParameter (const juce::String& id, int value);
    void waitForLoadsOffline();
    void decodeArpSteps (const juce::String& text, bool fallBackToDefaults);
    juce::String encodeArpSteps() const;

    void addToSavedState (juce::ValueTree& savedCopy) override;

    std::unique_ptr<presets::PresetLibrary> library;
    std::array<Slot, slotCount> slots;
    std::array<juce::String, ensembleCount> requestedEnsemblePack;
    std::vector<juce::File> factoryRoots;
    const std::atomic<float>* choirVariant = nullptr;
    std::array<std::array<HeldNote, 128>, 16> heldNotes {};
    std::array<bool, 16> sustainPedal {};
    std::uint64_t noteOrderCounter = 0;
    std::array<std::atomic<bool>, 128> keyLights {};
    std::array<KeyboardEvent, keyboardQueueSize> keyboardQueue {};
    std::atomic<std::uint64_t> queueRead { 0 }, queueWrite { 0 };
    std::atomic<bool> queueReset { false };
    const std::atomic<float>* outputParameter = nullptr;
    const std::atomic<float>* keyboardMode = nullptr;
    const std::atomic<float>* singleLayer = nullptr;
    const std::atomic<float>* octave = nullptr;
    const std::atomic<float>* latch = nullptr;
    std::atomic<int> blocksInFlight { 0 };
    std::atomic<std::uint64_t> droppedEvents { 0 };
    int lastPitchSent = 8192;
    mutable std::mutex lock;
    const std::vector<juce::File> roots;
    std::vector<Bank> banks;
    std::vector<juce::String> bankWarnings;
    std::array<juce::String, layerCount> requestedSoundId;
    std::array<std::uint64_t, slotCount> requestSerial {};
    std::array<bool, slotCount> pending {};
    std::array<bool, layerCount> applyKeyRange {};
    std::array<LayerRequest, layerCount> lastLayerRequest {};
    std::atomic<int> pendingCount { 0 };
    std::atomic<std::uint32_t> lastRequestTime { 0 };
    bool prepared = false;
    std::array<float, layerCount> layerBankGainDb {};
    std::array<std::uint64_t, layerCount> layerSampleBytes {};
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool latchWasOn = false;
    std::array<const std::atomic<float>*, 27> performanceParameters {};
    std::array<std::atomic<int>, 16> arpLevels {};
    Arpeggiator arpeggiator;
    bool arpWasOn = false;
    std::atomic<int> arpHeldShown { 0 };
    std::array<const std::atomic<float>*, 8> arpParameters {};
    std::array<Arpeggiator::Event, Arpeggiator::maxEvents> arpEvents {};
    PerformanceStage performance;
    EffectRack rack;
    Smoother outputGain;
    double velocityCurve = 0.5, bloomAmount = 0.0;
    std::vector<float> mixLeft, mixRight;
    std::array<DeferredEvent, 256> deferred {};
    std::size_t deferredCount = 0;
    bool deferredOverflow = false;
    std::vector<juce::String> presetIds;
    std::unique_ptr<Loader> loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::qkeys
