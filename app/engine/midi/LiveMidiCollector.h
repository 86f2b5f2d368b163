#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace mirelo
{
/** Queues live MIDI from any thread and hands it to the audio thread block by block, placing
    each message by its time stamp within the time since the last block. Both sides are bounded:
    the queue never grows past its reserve and a block receives at most handOverBytes, so the
    audio thread's buffer never grows; what does not fit is dropped and counted. */
class LiveMidiCollector
{
public:
    static constexpr int queueBytes = 65536;
    static constexpr int handOverBytes = 1024; ///< the engine's live MIDI reserve
    static constexpr int eventHeaderBytes = 6; ///< a MIDI buffer's cost per event beyond its data

    LiveMidiCollector();

    /** Forgets what is queued and places later messages at this rate. Not while the audio thread
        takes messages. */
    void reset (double sampleRate);

    /** Any thread; the time stamp is in seconds of the high-resolution millisecond counter. */
    void addMessageToQueue (const juce::MidiMessage& message);

    /** Moves what arrived since the last call into dest (positions 0 .. n - 1), within the hand-over
        budget. Audio thread: takes the queue's lock, allocates nothing while dest has room for
        handOverBytes. */
    void removeNextBlockOfMessages (juce::MidiBuffer& dest, int n);

    /** Messages dropped because the queue or a block's hand-over was full. */
    std::atomic<std::int64_t> droppedMessages { 0 };

private:
    juce::CriticalSection lock;
    juce::MidiBuffer queue;
    int queuedBytes = 0;
    double rate = 44100.0;
    double lastBlockSeconds = 0.0;
};
} // namespace mirelo
