#pragma once

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

/** Checks every product's processor passes on the audio thread. */
namespace corvane::testing
{
/** Stereo noise through the processor in blocks on a thread of its own, from construction until
    destruction, as a host's audio thread beside an editor that opens and closes. */
class BackgroundAudio
{
public:
    explicit BackgroundAudio (juce::AudioProcessor& processor, int blockSize = 256)
        : audio (
              [this, &processor, blockSize]
              {
                  juce::AudioBuffer<float> buffer (2, blockSize);
                  juce::MidiBuffer midi;
                  juce::Random random (3);
                  while (running)
                  {
                      for (int c = 0; c < 2; ++c)
                          for (int i = 0; i < blockSize; ++i)
                              buffer.setSample (c, i, random.nextFloat() - 0.5f);
                      processor.processBlock (buffer, midi);
                  }
              })
    {
    }
    ~BackgroundAudio()
    {
        running = false;
        audio.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread audio;
};

/** Whether the calling thread's arithmetic currently flushes denormals to zero. */
inline bool flushesDenormals()
{
    volatile float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    return tiny * 1.0f == 0.0f;
}

/** A block of denormal input comes out as zeros whether or not the host flushes denormals itself,
    and the caller's mode is as it was afterwards. The processor must change the signal it is
    given (a gain, a filter), or untouched denormals pass as they are. */
inline void expectDenormalsFlushedAndTheCallersModeKept (juce::AudioProcessor& processor, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, 64);
    juce::MidiBuffer midi;
    const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    for (const bool hostFlushes : { false, true })
    {
        SCOPED_TRACE (hostFlushes ? "host flushes denormals" : "host keeps denormals");
        const bool before = flushesDenormals();
        {
            std::optional<juce::ScopedNoDenormals> host;
            if (hostFlushes)
                host.emplace();
            EXPECT_EQ (flushesDenormals(), hostFlushes);
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), tiny, 64);
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < numChannels; ++channel)
            {
                EXPECT_EQ (buffer.getSample (channel, 10), 0.0f) << "channel " << channel;
                EXPECT_EQ (buffer.getSample (channel, 63), 0.0f) << "channel " << channel;
            }
            EXPECT_EQ (flushesDenormals(), hostFlushes);
        }
        EXPECT_EQ (flushesDenormals(), before);
    }
}

/** The allocation counter sees an allocation and a lock on this thread, or a count of zero
    elsewhere proves nothing. */
inline void expectTheCounterSeesAllocationsAndLocks()
{
    CountingScope scope;
    int* volatile escaped = new int (1); // volatile: the allocation cannot be left out
    delete escaped;
    {
        std::mutex mutex;
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_GE (scope.counts().allocations, 1);
    EXPECT_GE (scope.counts().locks, 1);
}
} // namespace corvane::testing
