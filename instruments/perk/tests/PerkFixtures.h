/*
 * Gives the Perk tests a processor they can drive block by block without a host. LoadedPerk makes
 * the folder, writes the pack if asked, then builds and prepares the processor, and render pushes
 * MIDI through it and hands back the audio. A test that relies on sound has to check loaded first,
 * because the constructor waits for the pack but does not fail without it.
 */
#pragma once

// A prepared qPerk over a temporary library root holding the seed pack, and a host play head.

#include "instrument/orchestral/tests/NoteFixtures.h"
#include "instruments/perk/PerkProcessor.h"
#include "instruments/perk/tests/PerkPack.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::perk::fixtures
{
using namespace orchestral::fixtures;

/** The processor with its engine in view. */
class Perk : public Processor
{
public:
    using Processor::Processor;
    melodic::Engine& melodicEngine() { return engine; }
    void setModulation (int value) { modWheel = value; }
    bool takeNote (melodic::UiNote& note) { return takeUiNote (note); }
};

/** A transport the test moves by hand; no position while `known` is off. */
struct TestPlayHead : juce::AudioPlayHead
{
    bool known = true;
    bool playing = false;
    double quarters = 0.0;
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!known)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setPpqPosition (quarters);
        info.setBpm (bpm);
        return info;
    }
};

struct LoadedPerk
{
    explicit LoadedPerk (bool withPack = true, double rate = 48000.0, int block = 512)
        : root (sampler::fixtures::freshFolder ("perk"))
    {
        if (withPack)
            writePerkPack (root, "corvane.factory.perk.seed");
        perk = std::make_unique<Perk> (juce::File (root.string()));
        perk->setNonRealtime (false);
        perk->prepareToPlay (rate, block);
        // Output defaults to -6 dB; 0 dB takes that cut out of the levels the tests measure.
        set (*perk, "output", 0.0f);
        // Without a pack there is nothing to wait for and loaded is true at once; with one it
        // stays false if waitFor gives up.
        loaded = !withPack || waitFor ([this] { return perk->isPackInstalled(); });
    }

    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        // processBlock takes a MidiBuffer it may change, so it gets a copy of the caller's events.
        auto midi = events;
        perk->processBlock (buffer, midi);
        return buffer;
    }

    std::filesystem::path root;
    std::unique_ptr<Perk> perk;
    bool loaded = false;
};

inline juce::MidiBuffer noteAt (int note, int position, int velocity = 100)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), position);
    return midi;
}
} // namespace corvane::perk::fixtures
