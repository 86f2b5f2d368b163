#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/render/StripMeters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace mirelo
{
/** Turns one block of a playback snapshot into audio: schedules the pattern notes of the block
    and merges them with live MIDI, plays the audio clips, runs the instruments into their strips,
    delays each strip's direct input for latency compensation, walks the strips in processing
    order through inserts, fader and pan, meters, serial output and sends, and adds the master
    into the output.

    Between blocks it keeps only scratch buffers, the per-channel note bookkeeping and the channel
    gains of the previous block; everything musical comes from the snapshot. One renderer per
    snapshot at a time: the engine's, or an export's own. */
class SnapshotRenderer
{
public:
    static constexpr int maxStrips = StripMeters::numCells;
    static constexpr int maxChannelSlots = 128;
    static constexpr std::uint64_t midiBudgetBytes = 4096; ///< per MIDI buffer and block
    static constexpr int repetitionLimit = 16384;          ///< looping pattern repetitions per block

    SnapshotRenderer();

    /** Sizes every buffer for the rate (48000 unless above 0) and the largest block (512 unless
        at least 1), and forgets all sounding notes. Channel gains are kept. Not while render runs;
        may allocate. */
    void prepare (double newSampleRate, int newBlockSize);

    /** Silences the snapshot's delay lines and forgets all sounding notes. After prepare, or
        before an export's first block; never on an ordinary change to a newer snapshot, whose
        delay lines either continue the older one's or arrive zeroed. Not while render runs. */
    void resetForSnapshot (const PlaybackSnapshot& snapshot);

    /** Renders the timeline block [startSample, startSample + n), n the length of output (at
        most blockSize; a longer buffer renders its first blockSize samples), into every channel
        of output, overwriting it. meters, when given, are raised per strip; liveMidi (positions
        relative to the block) is live input for the snapshot's live channel. playing false still
        runs the instruments but schedules no notes and plays no clips; resetNotes ends every
        pattern note at the block's start (seeks, loop wraps, stops). A snapshot with an error
        or without strips renders silence and touches nothing.

        Audio thread (or an export's thread): takes no lock and allocates nothing. The snapshot's
        delay storage is the only part of it that is written. */
    void render (const PlaybackSnapshot& snapshot, std::int64_t startSample, juce::AudioBuffer<float>& output,
                 StripMeters* meters, const juce::MidiBuffer* liveMidi, bool playing, bool resetNotes);

    /** Adds an event to a slot's device MIDI when it fits the budget with reserve bytes kept
        free; an event of length bytes costs length + 6. False when refused or dropped. */
    bool addDeviceEvent (int slot, const juce::uint8* data, int length, int sample, std::uint64_t reserve);

    /** The same for a slot's scheduled pattern MIDI, without a reserve. */
    bool addSequencedEvent (int slot, const juce::uint8* data, int length, int sample);

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    using NoteCounts = std::array<std::uint8_t, 128>;
    using HeldKeys = std::array<std::bitset<128>, 16>; // by MIDI channel 0..15

    struct BlockContext
    {
        explicit BlockContext (const PlaybackSnapshot& toRender)
            : snapshot (toRender)
        {
        }

        const PlaybackSnapshot& snapshot;
        std::int64_t startSample = 0;
        std::int64_t endSample = 0; ///< startSample + n, at most the largest 64-bit value
        int n = 0;
        int strips = 0;
        int slots = 0;
        int liveSlot = -1; ///< -1: live input is ignored
        const juce::MidiBuffer* liveMidi = nullptr;
        double startTick = 0.0;
        double endTick = 0.0;
        PlayHeadInfo playHead;
    };

    // Note scheduling and device MIDI, in the order render calls them.
    void reserveForLiveInput (const BlockContext& block);
    void endPatternNotes (const BlockContext& block);
    bool schedulePatternNotes (const BlockContext& block);
    void mergeIntoDeviceMidi (const BlockContext& block);
    void mergeSlot (const BlockContext& block, int slot);
    void handleLiveEvent (const BlockContext& block, const juce::MidiMessageMetadata& event);
    void endNotesCutShort (const BlockContext& block, std::uint64_t blockReservation);
    bool addNoteOff (int slot, int note, int sample, std::uint64_t reserve);
    std::uint64_t reserveFor (const BlockContext& block, int slot) const noexcept;

    // Audio, in the order render calls them.
    void playAudioClips (const BlockContext& block);
    void renderInstruments (const BlockContext& block);
    void renderStrip (const BlockContext& block, int k, StripMeters* meters);
    void addSteadyFader (const BlockContext& block, int k, float left, float right, StripMeters* meters);
    void routeInto (const BlockContext& block, const juce::AudioBuffer<float>& postFader,
                    const DelayLine& delay, int target, float level);
    void renderMaster (const BlockContext& block, juce::AudioBuffer<float>& output, StripMeters* meters);

    double sampleRate = 48000.0;
    int blockSize = 512;

    std::vector<juce::AudioBuffer<float>> stripBuffers; // 64 after prepare
    juce::AudioBuffer<float> instrumentBuffer;
    juce::AudioBuffer<float> postFaderBuffer;
    juce::AudioBuffer<float> routeBuffer;
    juce::MidiBuffer insertMidi; // handed to inserts, emptied before each

    std::array<juce::MidiBuffer, maxChannelSlots> deviceMidi;
    std::array<juce::MidiBuffer, maxChannelSlots> sequencedMidi;
    std::array<std::uint64_t, maxChannelSlots> deviceMidiBytes {};
    std::array<std::uint64_t, maxChannelSlots> sequencedMidiBytes {};
    std::array<NoteCounts, maxChannelSlots> soundingNotes {}; // pattern note-ons sounding, up to 255
    std::array<HeldKeys, maxChannelSlots> liveHeldNotes {};
    std::array<std::pair<float, float>, maxChannelSlots> previousGains;

    std::uint64_t reservedBytes = 0; // of the live slot's budget, kept for live input this block
};
} // namespace mirelo
