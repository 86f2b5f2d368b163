#pragma once

#include "sampler/engine/Sampler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::melodic
{
/** One source slot of an instrument's face: its name, the keys its regions cover and the pack
    sources placed in it. A slot whose highKey is below its lowKey has no mapped keys. */
struct FaceSlot
{
    struct Source
    {
        std::string id;
        int lowestKey = 127; ///< lowest key of the source's regions, 127 without any
    };

    std::string name;
    int lowKey = 127;
    int highKey = 0;
    std::vector<Source> sources;
};

/** An engine event, timed on the engine's sample clock. */
struct QueuedEvent
{
    int note = 0;
    int channel = 1;
    int velocity = 0; ///< release velocity for a note-off
    std::int64_t time = 0;
    std::uint64_t regionCount = 0; ///< matching regions in this entry's row; 0 plays nothing
    bool release = false;
    int pitchWheel = -1; ///< 0..16383, -1 for a note event
    bool allOff = false;
    bool soundOff = false;
};

/** A pack checked against a melodic face and prepared for playing, ready to be installed. */
struct LoadedPack
{
    std::unique_ptr<sampler::Sampler> sampler;
    std::vector<FaceSlot> faceSlots;
    std::string displayName;
    std::vector<std::uint64_t> regionTable; ///< 256 rows of rowLength region indices
    std::size_t rowLength = 0;
    std::string packId;
    /** Regions by key, each key's in region order: those of key k are keyRegions[keyStart[k] ..
        keyStart[k + 1]), so a note-on tests only the regions that can answer it. */
    std::vector<std::uint32_t> keyStart;
    std::vector<std::uint32_t> keyRegions;
};

/** What loading a pack needs to know of the instrument. Products set some in their constructors. */
struct EngineSettings
{
    std::size_t capacity = 1;
    std::vector<std::string> slotNames;         ///< replace source ids of packs with explicit slots
    std::vector<std::string> articulationNames; ///< texts of articulation indices
    int articulationIndex = -1;                 ///< used when matching regions; -1 any
    std::int32_t sourceMask = -1;               ///< bit N lets slot N answer the next note-on; -1 all
    std::uint64_t memoryBudget = 268435456;     ///< bytes of samples held in memory
    std::string productId;
    int allowUntracked = 0; ///< 1 accepts sources without key tracking
};

/** Between a melodic processor and its sampler: the installed pack, a 256-entry queue of events
    ordered by sample time, key tables and per-source gain, switch and peak. Events are matched to
    regions when they are queued and rendering stops at each event's sample, so every event takes
    effect on its sample. No lock of its own: the audio thread changes it inside a block, other
    threads only while the owner keeps the audio thread out. Queueing, dispatch and rendering
    allocate nothing. */
class Engine
{
public:
    static constexpr std::size_t queueSize = 256;
    static constexpr std::size_t maxSources = 16;

    /** Throws std::invalid_argument "Melodic source capacity must be between 1 and 16". */
    Engine (std::size_t capacity, int allowUntracked);
    ~Engine();

    EngineSettings settings;

    /** Throws std::invalid_argument "Invalid melodic preparation settings". Unloads the pack. */
    void prepare (double sampleRate, int blockSize);
    bool isPrepared() const { return prepared; }
    double sampleRate() const { return rate; }
    int blockSize() const { return block; }

    /** Swaps the pack in (preparing at the stored settings first when never prepared) and returns
        the one it replaces; every slot's gain becomes 1 and every slot is enabled. */
    LoadedPack install (LoadedPack pack);
    /** Loads and checks a pack folder at the engine's own preparation and installs it; on any
        error the installed pack stays. Not on the audio thread. */
    void loadPack (const std::string& packFolder);
    void releaseSampler();
    /** Stops every voice, empties the queue and zeroes the peaks. */
    void resetSampler();
    /** All notes of the sampler off and the queue emptied, at once. */
    void allNotesOff();

    bool queueEvent (int note, int channel, int velocity, int offset, bool release);
    /** A velocity of 0 queues a release. */
    bool startNote (int note, int channel, int velocity, int offset);
    bool releaseNote (int note, int channel, int releaseVelocity, int offset);
    /** The value is clamped to 0..16383. */
    bool queuePitchWheel (int channel, int value, int offset);
    bool queuePitchBend (int channel, int value, int offset)
    {
        return queuePitchWheel (channel, value, offset);
    }
    /** Cancels every note-on queued later than it. */
    bool queueAllNotesOff (int offset, bool soundOff);
    /** Hands every event due at the clock to the sampler. */
    void dispatchDueEvents();

    /** Zeroes the outputs, then renders each face slot into its pair, stopping at every queued
        event; a null channel is skipped. Silence without a sampler. */
    void render (const sampler::StereoBus* outputs, std::size_t outputCount, int samples);

    /** Times in seconds; -1 or a value that is not finite keeps the pack's. Nothing without a
        sampler. Audio thread. */
    void setEnvelopeOverride (double attackSeconds, double releaseSeconds);
    void setAttackRelease (double attackSeconds, double releaseSeconds)
    {
        setEnvelopeOverride (attackSeconds, releaseSeconds);
    }
    /** Decay in seconds and sustain level (at most 1) for notes started later; -1 or a value that
        is negative or not finite keeps the pack's. Nothing without a sampler. Audio thread. */
    void setDecaySustain (double decaySeconds, double sustainLevel);

    /** Whether a sample set with several takes steps through them (on) or always plays the
        first; nothing without a sampler. Audio thread. */
    void setRoundRobin (bool on);

    bool isKeyDown (int key) const;
    /** Every key at once: 1 where any channel holds it down. */
    void keysDown (std::array<std::uint8_t, 128>& down) const;
    /** Ignored above slot 15 or for a gain that is not finite; clamped to 0..4. */
    void setSourceGain (std::size_t slot, float gain);
    void setSourceEnabled (std::size_t slot, bool on);
    /** The source's tuning offset in semitones, clamped to -24..24, by which the sampler transposes
        every later note of it; nothing without a sampler, above slot 15 or when not finite. */
    void setSourceTune (std::size_t slot, double semitones);
    void setSustained (int note, int channel, bool on);
    float sourceGain (std::size_t slot) const { return slot < maxSources ? gains[slot] : 0.0f; }
    bool sourceEnabled (std::size_t slot) const { return slot < maxSources && enabled[slot] != 0; }
    /** 0 for a slot that is not a face slot of the installed pack. */
    float sourcePeak (std::size_t slot) const;
    int activeVoiceCount() const;

    bool hasSampler() const { return pack.sampler != nullptr; }
    const std::vector<FaceSlot>& faceSlots() const { return pack.faceSlots; }
    std::size_t sourceCount() const { return pack.faceSlots.size(); }
    const std::string& displayName() const { return pack.displayName; }
    const std::string& packId() const { return pack.packId; }
    std::uint64_t& sampleBudget() { return settings.memoryBudget; }
    std::size_t queuedCount() const { return count; }
    /** The queued events in dispatch order, for tests and the editor's diagnostics. */
    const QueuedEvent& queued (std::size_t index) const { return entries[order[(head + index) % queueSize]]; }
    /** The regions a queued note-on will play (regionCount of them). */
    const std::uint64_t* queuedRegions (std::size_t index) const
    {
        return pack.regionTable.data() + (std::size_t) order[(head + index) % queueSize] * pack.rowLength;
    }
    std::int64_t clockTime() const { return clock; }

private:
    void clearQueue();
    void clearPeaks();
    void ensurePrepared();
    void setKeyState (int channel, int note, bool down, bool sustained);
    /** A cleared entry at the ring's end for an event on the channel at the offset, or null when
        there is no sampler, an argument is out of range or the queue is full. */
    QueuedEvent* newEvent (int channel, int offset);
    /** Takes a free entry for an event at the ring's end, or -1 when the queue is full. */
    int takeEntry();
    void sortInsert();
    const QueuedEvent& headEvent() const { return entries[order[head]]; }
    void popHead();

    LoadedPack pack;
    bool prepared = false;
    double rate = 48000.0;
    int block = 512;
    std::vector<float> scratch;
    std::vector<sampler::StereoBus> scratchBuses;

    // Each entry keeps its own region-table row; the ring orders entry indices, so sorting moves
    // bytes, never rows.
    std::array<QueuedEvent, queueSize> entries {};
    std::array<std::uint8_t, queueSize> order {};
    std::array<std::uint8_t, queueSize> freeEntries {};
    std::size_t freeCount = queueSize;
    std::size_t head = 0, count = 0;
    std::size_t lastEntry = 0;
    std::int64_t clock = 0;

    std::array<std::array<std::uint8_t, 128>, 16> keyDown {};
    std::array<std::array<std::uint8_t, 128>, 16> sustainedKeys {};
    int downUnsustained = 0;

    std::array<float, maxSources> gains {};
    std::array<std::uint8_t, maxSources> enabled {};
    std::array<float, maxSources> peaks {};
};
} // namespace corvane::melodic
