#pragma once

// A choir processor over a temporary library of vowel packs, with what its tests look at.

#include "instrument/orchestral/tests/NoteFixtures.h"
#include "instruments/choir/ChoirProcessor.h"
#include "instruments/choir/tests/ChoirPack.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::choir::fixtures
{
using orchestral::fixtures::set;
using orchestral::fixtures::waitFor;

inline juce::File rootOf (const std::filesystem::path& path)
{
    return juce::File (path.string());
}

class Choir : public Processor
{
public:
    using Processor::Processor;
    using Processor::timerCallback;
    melodic::Engine& melodicEngine() { return engine; }
    const SpaceStage& space() const { return spaceStage(); }

    /** The pitch bends queued since the queue was last emptied, oldest first; empties it. */
    std::vector<int> takeBends()
    {
        std::vector<int> bends;
        for (std::size_t i = 0; i < engine.queuedCount(); ++i)
            if (engine.queued (i).pitchWheel >= 0)
                bends.push_back (engine.queued (i).pitchWheel);
        engine.resetSampler();
        return bends;
    }

    float gainOf (std::size_t source)
    {
        return parameterState().getRawParameterValue (melodic::sourceGainId (source))->load();
    }
};

/** Loads the factory preset of that name; false when there is none. */
inline bool loadPreset (Processor& choir, const juce::String& name)
{
    auto& library = choir.presetLibrary();
    for (std::size_t i = 0; i < library.entries.size(); ++i)
        if (library.entries[i].isFactory && library.entries[i].name == name)
            return library.load ((int) i);
    return false;
}

/** Ticks the register timer until nothing waits and the pack is in, as the message thread would. */
inline bool tickUntilApplied (Choir& choir)
{
    return waitFor (
        [&choir]
        {
            choir.timerCallback();
            // The pack is published a moment before its swap ends; blocks in between are silent.
            return !choir.registersPending() && !choir.isLoadPending();
        });
}

/** A library holding the given vowel packs, each with the sections of sectionNames. */
struct Library
{
    explicit Library (std::initializer_list<const char*> vowels = { "ah", "oo", "mm" })
    {
        for (const auto* vowel : vowels)
            writeChoirPack (root, std::string ("corvane.factory.choir.") + vowel);
    }

    std::filesystem::path root = sampler::fixtures::freshFolder ("choir");
};

/** A prepared choir over a library, its default pack ("ah") loaded. */
struct LoadedChoir : Library
{
    explicit LoadedChoir (std::initializer_list<const char*> vowels = { "ah", "oo", "mm" },
                          double rate = 48000.0, int block = 256)
        : Library (vowels)
        , choir (std::make_unique<Choir> (rootOf (root)))
    {
        choir->setNonRealtime (false);
        choir->prepareToPlay (rate, block);
        loaded = waitFor ([this] { return choir->isPackInstalled() && !choir->isLoadPending(); });
    }

    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {})
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        auto midi = events;
        choir->processBlock (buffer, midi);
        return buffer;
    }

    std::unique_ptr<Choir> choir;
    bool loaded = false;
};
} // namespace corvane::choir::fixtures
