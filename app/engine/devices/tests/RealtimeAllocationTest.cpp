// Replaces the global allocation functions of this test executable with counting ones, and on
// glibc also malloc and its kin (JUCE allocates some things, long MIDI messages for one, with
// malloc). Counting is armed only around process() calls, so setting up and checking may
// allocate freely.

#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace
{
std::atomic<bool> countingArmed { false };
std::atomic<long> allocationsWhileArmed { 0 };

void* countedAllocate (std::size_t size, std::size_t alignment = 0)
{
    if (countingArmed.load (std::memory_order_relaxed))
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment > alignof (std::max_align_t))
    {
        if (posix_memalign (&p, alignment, size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc (size);
    }
    return p;
}

void countedFree (void* p) noexcept
{
    if (p != nullptr && countingArmed.load (std::memory_order_relaxed))
        allocationsWhileArmed.fetch_add (1,
                                         std::memory_order_relaxed); // a free on the audio thread is as bad
    std::free (p);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (void* p = countedAllocate (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(__GLIBC__)
namespace
{
void countIfArmed()
{
    if (countingArmed.load (std::memory_order_relaxed))
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        countIfArmed();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        countIfArmed();
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        countIfArmed();
        return __libc_realloc (p, size);
    }
    void free (void* p)
    {
        if (p != nullptr)
            countIfArmed();
        __libc_free (p);
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateOrThrow (size, (std::size_t) a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateOrThrow (size, (std::size_t) a);
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAllocate (size, (std::size_t) a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAllocate (size, (std::size_t) a);
}
void operator delete (void* p) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    countedFree (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    countedFree (p);
}

namespace mirelo
{
namespace
{
/** Processes blocks with busy MIDI (notes beyond the voice count, releases, channel-mode messages
    and a system-exclusive message) and returns how many allocations happened inside process(). */
long allocationsDuringProcess (Device& device, int numChannels)
{
    device.prepare (48000, 256);
    juce::AudioBuffer<float> buffer (numChannels, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

    long total = 0;
    for (int block = 0; block < 64; ++block)
    {
        buffer.clear();
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, 0, 0.5f);
        midi.clear();
        for (int n = 0; n < 40; ++n)
            midi.addEvent (
                juce::MidiMessage::noteOn (1 + n % 3, 40 + (n + block) % 50, (juce::uint8) (1 + n * 3)),
                (n * 7) % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 41), 100);
        midi.addEvent (juce::MidiMessage::allNotesOff (2), 150);
        midi.addEvent (juce::MidiMessage::allSoundOff (3), 200);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 210);

        allocationsWhileArmed = 0;
        countingArmed = true;
        device.process (buffer, midi);
        device.setParameterFromAutomation (0, 0.5f);
        device.setPlayHeadInfo (PlayHeadInfo {});
        countingArmed = false;
        total += allocationsWhileArmed.load();
    }
    return total;
}

TEST (RealtimeAllocation, CountingSeesAnAllocation)
{
    allocationsWhileArmed = 0;
    countingArmed = true;
    auto* probe = new juce::AudioBuffer<float> (2, 16);
    delete probe;
    countingArmed = false;
    EXPECT_GE (allocationsWhileArmed.load(), 2);

#if defined(__GLIBC__)
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    allocationsWhileArmed = 0;
    countingArmed = true;
    {
        const auto longMessage = juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex));
        juce::ignoreUnused (longMessage);
    }
    countingArmed = false;
    EXPECT_GE (allocationsWhileArmed.load(), 1);
#endif
}

TEST (RealtimeAllocation, BuiltInDevicesProcessWithoutAllocating)
{
    PolySynth synth;
    EXPECT_EQ (allocationsDuringProcess (synth, 2), 0);

    SamplePlayer player;
    juce::AudioBuffer<float> sample (2, 1000);
    sample.clear();
    player.setSample (std::move (sample), 44100, 60);
    EXPECT_EQ (allocationsDuringProcess (player, 2), 0);

    GainEffect gain;
    EXPECT_EQ (allocationsDuringProcess (gain, 2), 0);

    LowpassEffect lowpass;
    EXPECT_EQ (allocationsDuringProcess (lowpass, 10), 0);
}
} // namespace
} // namespace mirelo
