// Corvane Gate as a host sees it: the built bundle through JUCE's VST3 hosting.
#include "testing/HostedChecks.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::gate
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Spec
{
    const char* id;
    const char* name;
    const char* label;
    float minimum, maximum, defaultValue, skew;
    juce::StringArray choices;

    juce::NormalisableRange<float> range() const
    {
        return choices.isEmpty() ? juce::NormalisableRange<float> (minimum, maximum, 0.01f, skew)
                                 : juce::NormalisableRange<float> (0.0f, (float) (choices.size() - 1), 1.0f);
    }
};

/** Host order. */
const std::vector<Spec>& specs()
{
    const juce::StringArray offOn { "Off", "On" };
    static const std::vector<Spec> list {
        { "threshold", "Threshold", "dB", -100, 0, -24, 1, {} },
        { "hysteresis", "Hysteresis", "dB", 0, 24, 6, 1, {} },
        { "attack", "Attack", "ms", 0, 200, 5, 0.3f, {} },
        { "hold", "Hold", "ms", 0, 2000, 50, 0.3f, {} },
        { "release", "Release", "ms", 0, 2000, 150, 0.3f, {} },
        { "range", "Range", "dB", 0, 96, 60, 1, {} },
        { "keyHighpass", "Key high-pass", "Hz", 0, 20000, 80, 0.3f, {} },
        { "keyLowpass", "Key low-pass", "Hz", 20, 20000, 8000, 0.3f, {} },
        { "bypass", "Bypass", "", 0, 1, 0, 1, offOn },
        { "sidechainSource", "Sidechain source", "", 0, 1, 0, 1, { "Internal", "External" } },
        { "keyFilterEnabled", "Sidechain filter", "", 0, 1, 1, 1, offOn },
        { "lookaheadEnabled", "Lookahead", "", 0, 1, 0, 1, offOn },
        { "lookahead", "Lookahead time", "", 0, 20, 1, 1, {} },
        { "ratio", "Expander ratio", "", 1, 20, 2, 1, {} },
        { "mode", "Mode", "", 0, 1, 0, 1, { "Gate", "Expander" } },
        { "detector", "Detection", "", 0, 1, 1, 1, { "RMS", "Peak" } },
        { "channel", "Detector channel", "", 0, 2, 0, 1, { "L+R", "L", "R" } },
    };
    return list;
}

std::unique_ptr<juce::AudioPluginInstance> loadGate (HostedLayout layout = {})
{
    return corvane::testing::loadBundle (CORVANE_GATE_BUNDLE, sampleRate, blockSize, layout);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    for (const auto& [id, value] : settings)
        corvane::testing::setPlain (instance, id, corvane::testing::specWithId (specs(), id).range(), value);
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "threshold", -30.0f }, { "hysteresis", 3.0f }, { "attack", 1.5f },        { "hold", 20.0f },
        { "release", 60.0f },    { "range", 40.0f },     { "keyHighpass", 200.0f }, { "keyLowpass", 6000.0f },
        { "ratio", 3.0f },       { "mode", 1.0f },       { "detector", 0.0f },      { "channel", 1.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChanged()
{
    auto gate = loadGate();
    if (gate != nullptr)
        apply (*gate, changedSettings());
    return gate;
}

TEST (GateHosted, ParametersAsTheHostSeesThem)
{
    auto gate = loadGate();
    ASSERT_NE (gate, nullptr);
    EXPECT_EQ (gate->getName(), "Corvane Gate");
    EXPECT_EQ (gate->getPluginDescription().category, "Fx");
    EXPECT_TRUE (gate->hasEditor());
    EXPECT_EQ (gate->getLatencySamples(), 0);
    EXPECT_EQ (gate->getParameters().size(), (int) specs().size());
    EXPECT_EQ (gate->getBypassParameter(), corvane::testing::findParameter (*gate, "bypass"));

    int previousIndex = -1;
    for (const auto& spec : specs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter =
            corvane::testing::expectListedParameter (*gate, spec.id, spec.name, spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), spec.defaultValue, 1e-3f);
        for (int i = 0; i < spec.choices.size(); ++i)
            EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
        if (spec.choices.isEmpty())
            for (const float normalised : { 0.0f, 0.3f, 1.0f })
            {
                const auto text = parameter->getText (normalised, 64);
                EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text) << normalised;
            }
    }
}

TEST (GateHosted, EveryMonoOrStereoLayoutWithOrWithoutTheSidechainProcesses)
{
    for (const auto layout : { HostedLayout::mono(), HostedLayout::stereo(), HostedLayout::withSidechain (1),
                               HostedLayout::withSidechain (2) })
    {
        SCOPED_TRACE (juce::String (layout.channels) + (layout.sidechain ? " with sidechain" : ""));
        auto gate = loadGate (layout);
        ASSERT_NE (gate, nullptr);
        EXPECT_EQ (gate->getBus (true, 1)->isEnabled(), layout.sidechain);
        EXPECT_EQ (gate->getBus (false, 1)->isEnabled(), layout.sidechain);
        juce::AudioBuffer<float> buffer (gate->getTotalNumOutputChannels() + 2, blockSize);
        buffer.clear();
        buffer.setSample (0, 10, 0.9f);
        juce::MidiBuffer midi;
        gate->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            EXPECT_TRUE (std::isfinite (buffer.getMagnitude (c, 0, blockSize)));
    }
}

TEST (GateHosted, ReportedLatencyIsTheDelayAnImpulseTakesBypassedOrNot)
{
    auto gate = loadGate();
    ASSERT_NE (gate, nullptr);
    apply (*gate, { { "lookaheadEnabled", 1.0f }, { "lookahead", 5.0f }, { "range", 0.0f } });
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    gate->processBlock (buffer, midi);
    ASSERT_TRUE (corvane::testing::pumpMessagesUntil ([&] { return gate->getLatencySamples() == 240; }));

    for (const float bypass : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (bypass);
        apply (*gate, { { "bypass", bypass } });
        // Silence first, so the crossfade to the new delay is over before the impulse.
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            gate->processBlock (buffer, midi);
        }
        buffer.clear();
        buffer.setSample (0, 20, 0.5f);
        buffer.setSample (1, 20, 0.5f);
        gate->processBlock (buffer, midi);
        EXPECT_NEAR (buffer.getSample (0, 20 + 240), 0.5f, 1e-3f) << "range 0 barely attenuates once settled";
        EXPECT_EQ (buffer.getMagnitude (0, 0, 20 + 240), 0.0f);
    }
}

TEST (GateHosted, StateRestoresTheSameSoundAndDamagedStatesAreRefused)
{
    corvane::testing::expectStateRoundTrip ([] { return loadGate(); }, loadChanged, sampleRate, blockSize);
    corvane::testing::expectDamagedStatesRefused (
        []
        {
            auto donor = loadGate();
            if (donor != nullptr)
                apply (*donor, { { "threshold", -50.0f }, { "mode", 1.0f } });
            return donor;
        },
        loadChanged, "threshold", -70.0f, sampleRate, blockSize);
}

TEST (GateHosted, ProcessingAllocatesNothingInAnyMode)
{
    auto gate = loadGate();
    ASSERT_NE (gate, nullptr);
    const std::vector<HostedSettings> phases {
        {},
        changedSettings(),
        { { "lookaheadEnabled", 1.0f }, { "lookahead", 12.0f } },
        { { "sidechainSource", 1.0f }, { "channel", 2.0f }, { "detector", 1.0f } },
        { { "bypass", 1.0f }, { "lookahead", 3.0f } },
        { { "bypass", 0.0f }, { "mode", 0.0f }, { "keyFilterEnabled", 0.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (
        *gate, blockSize, phases, 4,
        [] (juce::AudioPluginInstance& instance, const juce::String& id, float value) {
            apply (instance, { { id, value } });
        });
}

TEST (GateHosted, AnyBlockSizeAndNaNInputGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 192000.0 })
    {
        auto gate = loadGate();
        ASSERT_NE (gate, nullptr);
        corvane::testing::expectFiniteForAnyBlock (*gate, rate, true);
    }
}
} // namespace
} // namespace corvane::gate
