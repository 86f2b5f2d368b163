#pragma once

#include "testing/PlainProcessor.h"

namespace corvane::testing
{
/** What every test plug-in answers the same way: no editor, one program, no state, silence. */
class FixtureProcessor : public PlainProcessor
{
public:
    FixtureProcessor (const BusesProperties& buses, juce::String productName)
        : PlainProcessor (buses)
        , name (std::move (productName))
    {
    }

    const juce::String getName() const override { return name; }

    /** A stereo effect's buses. */
    static BusesProperties stereoEffect()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

private:
    juce::String name;
};
} // namespace corvane::testing
