#pragma once

// A bass cab library in the (sandboxed) user's factory library, made with sox, and helpers that
// drive the processor as a host's audio thread would.

#include "instrument/melodic/tests/MelodicFixtures.h"
#include "instruments/qbass/Parameters.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/tests/SinePack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::qbass::fixtures
{
using melodic::fixtures::waitFor;
using sampler::fixtures::Bytes;

/** A bass cab library in a fresh folder: "cabs.json" with the given text, and
    impulses whose first sample tells them apart. Removed again when it goes. */
struct CabLibrary
{
    explicit CabLibrary (const juce::String& json)
    {
        folder.createDirectory();
        folder.getChildFile ("cabs.json").replaceWithText (json);
    }
    ~CabLibrary() { folder.deleteRecursively(); }

    /** A one-channel impulse: first at sample 0, nothing after. */
    void impulse (const char* name, double first, int frames = 2400, int channels = 1, int rate = 48000)
    {
        writeWav (
            folder.getChildFile (name), channels, frames,
            [first] (int c, int i) { return i == 0 ? (c == 0 ? first : -first) : 0.0; }, rate);
    }

    juce::File folder = juce::File (sampler::fixtures::freshFolder ("qbass-cabs").string());
};

/** Sets a parameter's plain value as a host would. */
inline void setPlain (juce::AudioProcessor& processor, const juce::String& id, float plain)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
}

inline float plainValue (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            return ranged->convertFrom0to1 (ranged->getValue());
    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

/** A processor prepared for offline stereo blocks, its pack (when there is one) installed. */
inline void prepareOffline (Processor& processor, double rate = 48000.0, int block = 512)
{
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, block);
}

/** Blocks of the whole bus layout, the main bus's channels kept in order. */
struct Render
{
    std::vector<float> left, right;

    float peak() const
    {
        float p = 0.0f;
        for (const auto& channel : { left, right })
            for (auto s : channel)
                p = std::max (p, std::abs (s));
        return p;
    }
    bool finite() const
    {
        for (const auto& channel : { left, right })
            for (auto s : channel)
                if (!std::isfinite (s))
                    return false;
        return true;
    }
};

/** Renders `samples` in blocks of `block`, handing each block the events due in it. */
inline Render render (Processor& processor, int samples,
                      const std::vector<std::pair<juce::MidiMessage, int>>& events = {}, int block = 512)
{
    Render out;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), block);
    for (int start = 0; start < samples; start += block)
    {
        const int n = std::min (block, samples - start);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [message, at] : events)
            if (at >= start && at < start + n)
                midi.addEvent (message, at - start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getNumChannels() > 1 ? buffer.getSample (1, i) : 0.0f);
        }
    }
    return out;
}
} // namespace corvane::qbass::fixtures
