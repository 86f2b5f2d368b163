#pragma once

// A qKeys processor over banks the test writes, and the small helpers its tests share: rendering
// with MIDI, waiting for the Loader, measuring a tone.

#include "instruments/qkeys/processor/Processor.h"
#include "instruments/qkeys/tests/QKeysPacks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace corvane::qkeys::fixtures
{
/** Polls until the condition holds, for at most ten seconds. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition())
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds (timeoutMs))
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

struct Note
{
    int offset, note, velocity; // velocity 0: a note-off
    int channel = 1;
};

/** A temporary folder holding the banks, and processors made over it. */
class QKeysTest : public ::testing::Test
{
protected:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("qkeys-processor", "", false);
    std::filesystem::path root() const { return folder.getFullPathName().toStdString(); }

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively (false); }

    std::unique_ptr<Processor> make (bool prepare = true, double rate = 48000.0, int block = 512)
    {
        auto processor = std::make_unique<Processor> (std::vector<juce::File> { folder });
        if (prepare)
            processor->prepareToPlay (rate, block);
        return processor;
    }

    /** Waits until neither layer nor ensemble has a load pending. */
    static bool settled (Processor& p)
    {
        return waitFor ([&p] { return p.pendingLoads() == 0; });
    }

    static void set (Processor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    static float plain (Processor& p, const juce::String& id)
    {
        return p.parameterState().getRawParameterValue (id)->load();
    }

    /** Renders blocks of the size with the notes at their sample offsets from the start; returns
        the left channel (or the one channel). */
    static std::vector<float> render (Processor& p, int samples, const std::vector<Note>& notes = {},
                                      int block = 512, int channels = 2, std::vector<float>* right = nullptr)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (channels, block);
        for (int start = 0; start < samples; start += block)
        {
            const auto n = std::min (block, samples - start);
            buffer.setSize (channels, n, false, false, true);
            buffer.clear();
            juce::MidiBuffer midi;
            for (const auto& note : notes)
                if (note.offset >= start && note.offset < start + n)
                    midi.addEvent (note.velocity > 0 ? juce::MidiMessage::noteOn (note.channel, note.note,
                                                                                  (juce::uint8) note.velocity)
                                                     : juce::MidiMessage::noteOff (note.channel, note.note),
                                   note.offset - start);
            p.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
            {
                out.push_back (buffer.getSample (0, i));
                if (right != nullptr)
                    right->push_back (buffer.getSample (channels > 1 ? 1 : 0, i));
            }
        }
        return out;
    }

    static void process (Processor& p, juce::MidiBuffer midi, int samples = 512)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    static double peak (const std::vector<float>& signal, std::size_t from, std::size_t to)
    {
        double top = 0.0;
        for (auto i = from; i < std::min (to, signal.size()); ++i)
            top = std::max (top, (double) std::abs (signal[i]));
        return top;
    }

    /** Cycles per second from the rising zero crossings between the two samples. */
    static double frequency (const std::vector<float>& signal, std::size_t from, std::size_t to,
                             double rate = 48000.0)
    {
        std::size_t first = 0, last = 0;
        int crossings = 0;
        for (auto i = from + 1; i < std::min (to, signal.size()); ++i)
            if (signal[i - 1] <= 0.0f && signal[i] > 0.0f)
            {
                if (crossings == 0)
                    first = i;
                last = i;
                ++crossings;
            }
        return crossings < 2 ? 0.0 : (crossings - 1) * rate / (double) (last - first);
    }
};
} // namespace corvane::qkeys::fixtures
