#pragma once

#include "instruments/guitar/Processor.h"

#include <memory>
#include <utility>
#include <vector>

namespace corvane::guitar::facetest
{
/** A small guitar product for the editor's tests: eight pattern steps, a plain level, a
    four-way pickup choice and a power switch; its steps reach the engine's pattern. */
class FaceTestGuitar : public Processor
{
public:
    FaceTestGuitar()
        : Processor (spec(), 1, &addParameters, 1, "facetestguitar", { "Clean" }, { "sustain" })
    {
        for (int i = 0; i < 8; ++i)
            steps[(std::size_t) i] = parameterState().getRawParameterValue ("step" + juce::String (i + 1));
    }

    void readSettings (EngineSettings& into) override
    {
        into = wanted;
        for (std::size_t i = 0; i < steps.size(); ++i)
            into.stepVelocity[i] = (int) std::lround (steps[i]->load() * 1.27f);
    }

    EngineSettings wanted = quietPlaying();

    static EngineSettings quietPlaying()
    {
        EngineSettings settings;
        settings.humanize = 0.0;
        settings.timing = 0.0;
        settings.realistic = false;
        return settings;
    }

    static void addParameters (plugin::Base::ParameterList& list)
    {
        for (int i = 1; i <= 8; ++i)
            list.push_back (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID ("step" + juce::String (i), 1), "Step " + juce::String (i),
                juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("level", 1), "Level", juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID ("pickup", 1), "Pickup",
            juce::StringArray { "Neck", "Middle", "Bridge", "Both" }, 0));
        list.push_back (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("power", 1), "Power", false));
    }

    static shell::ShellSpec spec()
    {
        shell::ShellSpec description;
        description.title = "Face Test Guitar";
        return description;
    }

    /** The note-ons (velocity above 0) and note-offs (velocity 0) the synth got over a few blocks,
        in order: enough for a strummed note to come out. */
    std::vector<std::pair<int, int>> play (int blocks = 4)
    {
        std::vector<std::pair<int, int>> heard;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processBlock (buffer, midi);
            int count = 0;
            const auto* notes = blockNotes (count);
            for (int i = 0; i < count; ++i)
                heard.emplace_back (notes[i].note, notes[i].noteOn ? notes[i].velocity : 0);
        }
        return heard;
    }

private:
    std::array<std::atomic<float>*, 8> steps {};
};
} // namespace corvane::guitar::facetest
