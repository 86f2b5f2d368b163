#pragma once

// sox-made five-source wind packs in temporary factory library roots, and a processor that shows
// the buffer it renders from and the engine it plays.

#include "instrument/orchestral/tests/NoteFixtures.h"
#include "instruments/winds/WindsProcessor.h"
#include "instruments/winds/tests/WindsPack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace corvane::winds::fixtures
{
using namespace orchestral::fixtures;

/** The constant level source k plays: Flute 0.05, Clarinet 0.1 … Saxophone 0.25. */
inline float levelOf (int source)
{
    return 0.05f * (float) (source + 1);
}

/** A pack of the five instruments over every key, each a constant level, in root / folder. */
inline std::filesystem::path writePack (const std::filesystem::path& root, const std::string& folder,
                                        const std::string& product = "qwinds", std::uint64_t frames = 48000)
{
    return writeWindsPack (root, folder, product, frames,
                           [] (int source, std::uint64_t) { return levelOf (source); });
}

inline juce::File rootOf (const std::filesystem::path& path)
{
    return juce::File (path.string());
}

/** The winds processor with what its tests look at. */
class Winds : public Processor
{
public:
    explicit Winds (const juce::File& root)
        : Processor (root)
    {
    }

    /** The block flow with a copy of what the base was given to render. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const RenderCount counted (blocksInRender);
        auto& events = collectNotes (buffer.getNumSamples(), midi);
        if (capture)
            captured = events;
        renderBlock (buffer, events);
        midi.clear();
    }
    using Processor::processBlock;

    const juce::MidiBuffer& rendered() const { return captured; }
    melodic::Engine& melodicEngine() { return engine; }
    juce::MidiBuffer captured;
    bool capture = true; ///< off where a test counts allocations
};

/** A prepared processor over a fresh root holding one factory pack, loaded. */
struct LoadedWinds
{
    explicit LoadedWinds (double rate = 48000.0, int block = 256)
        : root (sampler::fixtures::freshFolder ("winds"))
    {
        writePack (root, "corvane.factory.winds");
        winds = std::make_unique<Winds> (rootOf (root));
        winds->setNonRealtime (false);
        winds->prepareToPlay (rate, block);
        loaded = waitFor ([this] { return winds->isPackInstalled(); });
    }

    /** One stereo block of the given length with the events. */
    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        auto midi = events;
        winds->processBlock (buffer, midi);
        return buffer;
    }

    std::filesystem::path root;
    std::unique_ptr<Winds> winds;
    bool loaded = false;
};

} // namespace corvane::winds::fixtures
