#pragma once

#include "instrument/melodic/Engine.h"
#include "instrument/shell/ShellSpec.h"
#include "plugin/Base.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::melodic
{
/** What the editor shows of the pack: a copy taken under the status lock. */
struct StatusSnapshot
{
    juce::String packPath;
    juce::String statusText;
    std::vector<FaceSlot> faceSlots;
    std::uint64_t generation = 0;
    std::string displayName;
    std::string packId;
};

/** A note from the on-screen keyboard on its way to the audio thread. */
struct UiNote
{
    int note = 0;
    int velocity = 0; ///< 0 for a note-off
    bool noteOff = false;
    std::uint64_t generation = 0;
};

/** A note a product makes up in its generateNotes hook. */
struct GeneratedNote
{
    int note = 0;
    int velocity = 0;
    int sampleOffset = 0;
    bool noteOff = false;
};

/** "source" + (index + 1) + "gain" / "enabled". */
juce::String sourceGainId (std::size_t index);
juce::String sourceEnabledId (std::size_t index);

/** The folder's direct subfolders (links followed), sorted by full path; none when it is missing. */
std::vector<juce::File> listSubfolders (const juce::File& folder);

/** The processor of every sampled melodic instrument: one pack, loaded in the background, played
    through the melodic engine with up to 16 sources, each with a gain, a switch and an optional
    stereo bus of its own. Products steer it through the virtual hooks below. The audio thread
    takes no lock; the loader thread holds it off with the swapping flag and the count of renders
    in progress. Lock order: callback lock, engine mutex, request mutex, status lock. */
class Processor : public plugin::Base
{
public:
    /** Throws std::invalid_argument "Melodic source capacity must be between 1 and 16". */
    Processor (shell::ShellSpec description, std::size_t capacity, int allowUntracked,
               plugin::Base::LayoutExtender extender, std::size_t defaultEnabledCount);
    ~Processor() override;

    /** "output", then per source its gain and switch, then the extender's parameters. */
    static plugin::Base::ParameterList layout (std::size_t capacity, plugin::Base::LayoutExtender extender,
                                               std::size_t defaultEnabledCount, float outputDefaultDb);

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using plugin::Base::processBlock;
    bool canAddBus (bool isInput) const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& properties) override;
    void describePlayback (plugin::PlaybackInfo& info) override;

    const shell::ShellSpec& description() const { return spec; }
    std::size_t sourceCapacity() const { return capacity; }

    void setInstrumentId (const std::string& id);
    const std::string& instrumentId() const { return productId; }

    /** Writes "packPath" and asks the loader for the pack. Product constructors name their pack. */
    void setPackPath (const juce::String& path);
    /** Asks the loader thread for a pack; any thread. */
    void requestPack (const juce::String& path);
    void loadPackFromState (const juce::File& folder) { setPackPath (folder.getFullPathName()); }
    /** Loads on the calling thread (the editor's); an empty path unloads. */
    juce::Result loadPack (const juce::String& path);
    StatusSnapshot snapshotStatus() const;
    /** Whether a requested pack is still waiting for the loader. Any thread but the audio one. */
    bool isLoadPending() const;
    /** Stops the loader and waits for it; subclass destructors call it first. */
    void stopLoader();

    /** The on-screen keyboard's note; velocity 0..1. Message thread. */
    void pushNoteEvent (int note, float velocity, bool noteOff);

    float sourceMeter (std::size_t index) const;
    bool isKeyDown (int key) const;
    /** Whether the sustain pedal holds the note on some channel. */
    bool isNoteHeld (int note) const;
    int soundingVoices() const { return publishedVoices.load(); }
    bool isPackInstalled() const { return packInstalled.load(); }
    std::uint64_t generation() const { return generationCounter.load(); }

    /** Enables exactly the given source, each change one host gesture; beyond the capacity none. */
    void soloSource (std::size_t index);
    void selectSource (std::size_t index) { soloSource (index); }
    std::size_t firstEnabledSource() const;

    /** The offline prologue of processBlock: the pre-render hook, then, rendering offline, the wait
        for a pending pack. Products that replace processBlock call it before counting themselves
        into the render. */
    void waitForPackWhenOffline (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // Hooks for products. Those of a block run on the audio thread, the description's where the
    // host saves, the others where said.
    /** Whether the playback description lists the source: enabled by default. */
    virtual bool sourceActive (std::size_t index) const;
    /** The source's level in dB for the playback description: its gain by default. */
    virtual double sourceLevel (std::size_t index) const;
    /** The articulation the playback description names; -1 for none. */
    virtual int currentArticulation() const;
    /** The pack folder the playback description names in place of the loaded pack, for a product
        about to switch packs; empty (the default) describes the loaded pack, else the state's. */
    virtual juce::String describedPackPath() const { return {}; }
    /** The folder to try after the given one failed to load; empty for none. Loader thread. */
    virtual juce::String fallbackPackPath (const juce::String& failedFolder);
    /** Before an offline block waits for a pending pack. */
    virtual void beforeOfflineBlock() {}
    /** From prepareToPlay, under the callback lock. */
    virtual void prepareEffects (double rate, int maximumBlock) {}
    /** After every reset, state restore and pack change; also on the loader thread. */
    virtual void resetEffects() {}
    /** At the start of every block that renders. */
    virtual void updateEffects (int samples) {}
    /** Every host MIDI message the block does not handle itself; false stops all sound. */
    virtual bool handleMidiEvent (const juce::MidiMessage& message, int sampleOffset);
    /** The length of the chunk starting at start, 1 to maximumLength (clamped to that). */
    virtual int chunkLength (int start, int maximumLength) { return maximumLength; }
    /** Before a note-on reaches the engine: may change its velocity and move it later. */
    virtual void noteStarted (int note, int& velocity, int& sampleOffset, int samples) {}
    /** Notes the product makes up for this block, written into notes; returns how many. */
    virtual int generateNotes (int samples, GeneratedNote* notes, int room) { return 0; }
    virtual void beforeChunk (int start, int length) {}
    /** After a chunk's sources were mixed into the main output (right is null for a mono one). */
    virtual void processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                                 float* right, int length, int start)
    {
    }
    /** After the last chunk, before the output gain. */
    virtual void afterBlock (int samples) {}
    /** Whether controller 64 holds notes. */
    virtual bool handlesSustainPedal() const { return false; }

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

    /** Renders one block; products replacing processBlock call it inside the counted region. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The block of a product that renders from MIDI of its own making: the offline wait, the
        counted region, silence while the engine is swapped, else the render of the buffer that
        collect (samples, host MIDI) returns; the host's MIDI is not passed on. */
    template <typename Collect>
    void renderOwnNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, Collect&& collect)
    {
        waitForPackWhenOffline (buffer, midi);
        const RenderCount counted (blocksInRender);
        if (swapping.load())
        {
            buffer.clear();
            midi.clear();
            return;
        }
        renderBlock (buffer, collect (buffer.getNumSamples(), midi));
        midi.clear();
    }

    // The on-screen note queue, for products that turn its notes into their own MIDI. Audio thread.
    /** The oldest waiting note into note, taken off the queue; false when none waits. */
    bool takeUiNote (UiNote& note);
    /** Drops every waiting note. */
    void discardUiNotes() { uiRead.store (uiWrite.load()); }
    /** Whether the queue overflowed since the last call, clearing the flag. */
    bool takeUiOverflow() { return uiOverflow.exchange (false); }

    /** Counts a render in progress for as long as it lives, also when the render throws. */
    struct RenderCount
    {
        explicit RenderCount (std::atomic<int>& counter)
            : count (counter)
        {
            count.fetch_add (1);
        }
        ~RenderCount() { count.fetch_sub (1); }
        RenderCount (const RenderCount&) = delete;
        RenderCount& operator= (const RenderCount&) = delete;
        std::atomic<int>& count;
    };

    Engine engine;
    int pendingPitchWheel = 8192;
    int sentPitchWheel = 8192;
    int modWheel = 0;
    std::atomic<bool> packInstalled { false };
    std::atomic<bool> swapping { false };
    std::atomic<int> blocksInRender { 0 };

private:
    class Loader;
    struct LoadRequest
    {
        juce::String path;
        std::uint64_t generation = 0;
        bool pending = false;
        bool prepared = false;
        bool substituted = false;
        double preparedRate = 48000.0;
        int preparedBlock = 512;
        double requestedRate = 48000.0;
        int requestedBlock = 512;
    };

    /** A new generation: every on-screen note queued before it is stale, the next block clears
        the pedal tables, and the published keys and meters start at zero. */
    void startNewGeneration();
    /** startNewGeneration and the product's resetEffects, after a reset, restore or pack change. */
    void afterChange();
    /** Makes every background request stale and names the path as the requested one; under the
        request mutex. */
    void cancelRequests (const juce::String& path);
    void publishStatus (const juce::String& path, const juce::String& text);
    void processLoadRequest();
    /** Swaps the pack in while the audio thread is held off; with a rate, only when the engine is
        still prepared at that rate and block size. Loader thread. */
    bool installPack (LoadedPack pack, const juce::String& path, const juce::String& message,
                      double rate = 0.0, int block = 0);
    void updateWaitForLoad();
    bool isCurrent (std::uint64_t generation);
    void waitForPendingLoad();
    juce::String packPathInState() const;

    void drainUiNotes (int samples);
    void handleMidi (const juce::MidiMessage& message, int offset, int samples);
    void startBlockNote (int note, int channel, int velocity, int offset, int samples);
    void releaseBlockNote (int note, int channel, int velocity, int offset);
    void check (bool accepted);

    shell::ShellSpec spec;
    std::size_t capacity;
    std::string productId;
    std::array<std::atomic<float>*, Engine::maxSources> gainValues {};
    std::array<std::atomic<float>*, Engine::maxSources> enabledValues {};
    std::atomic<float>* outputValue = nullptr;
    double currentRate = 48000.0;
    int currentBlock = 512;
    bool constructing = true;
    juce::AudioBuffer<float> scratch;
    std::array<sampler::StereoBus, Engine::maxSources> sourceOutputs {};

    std::array<bool, 16> sustainDown {};
    std::array<std::array<bool, 128>, 16> heldNotes {};
    std::atomic<bool> clearRequest { false };
    std::array<int, 128> noteOnOffsets {};
    std::array<GeneratedNote, 64> generated {};
    std::array<float, Engine::maxSources> blockMeters {};

    std::array<UiNote, 256> uiNotes {};
    std::atomic<std::uint8_t> uiWrite { 0 }, uiRead { 0 };
    std::atomic<bool> uiOverflow { false };

    std::atomic<std::uint64_t> generationCounter { 0 };
    std::array<std::atomic<float>, Engine::maxSources> publishedMeters {};
    std::array<std::atomic<bool>, 128> publishedKeys {};
    std::array<std::atomic<bool>, 128> publishedHeld {};
    std::atomic<int> publishedVoices { 0 };

    mutable juce::CriticalSection statusLock;
    StatusSnapshot status;

    mutable std::mutex requestMutex;
    LoadRequest request;
    std::atomic<int> waitForLoad { 0 };
    std::atomic<std::int64_t> requestTime { 0 };

    mutable std::mutex engineMutex;
    std::unique_ptr<Loader> loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::melodic
