#pragma once

#include "plugin/Base.h"

namespace corvane::plugin::testing
{
/** The smallest product on the base: one float "level" (0 to 1, default 0.5) and one choice
    "shape" ("Sine", "Saw", default "Sine"), and a playback description the test sets. */
class TestProduct : public Base
{
public:
    explicit TestProduct (bool isInstrumentProduct = false, int mode = noSidechain,
                          LayoutExtender extender = nullptr, bool externalByDefault = false)
        : Base ("Test Product", makeParameters(), isInstrumentProduct, mode, extender, externalByDefault)
    {
    }

    static ParameterList makeParameters()
    {
        ParameterList list;
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "shape", 1 }, "Shape", juce::StringArray { "Sine", "Saw" }, 0));
        return list;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void describePlayback (PlaybackInfo& info) override { info = playback; }
    void addToSavedState (juce::ValueTree& savedCopy) override
    {
        if (savedName.isNotEmpty())
            savedCopy.setProperty ("presetName", savedName, nullptr);
    }

    using Base::setStateProperty;
    using Base::stateProperty;

    PlaybackInfo playback;
    juce::String savedName; ///< written into every saved copy, never into the live tree
};
} // namespace corvane::plugin::testing
