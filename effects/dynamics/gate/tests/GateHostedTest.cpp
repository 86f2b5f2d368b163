// Corvane Gate as a host sees it: the built bundle through JUCE's VST3 hosting.
#include "effects/dynamics/gate/editor/GateEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::gate
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;
// Large enough for the latency test below, where an impulse at sample 20 delayed by 240 has to
// come out at 260 within the same block.
constexpr int blockSize = 512;

const HostedProduct& gateProduct()
{
    // Built on the first call, so the suite instantiation and the tests below share one
    // description and nothing depends on the order of static initialisation.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Fixes the 0.01f argument for the numeric parameters and moves the label ahead of the
        // range, so a row reads id, name, label, minimum, maximum, default and optional skew.
        const auto number = [] (juce::String id, juce::String name, juce::String label, float minimum,
                                float maximum, float defaultValue, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.01f, defaultValue, label, skew); };
        HostedProduct p;
        p.bundle = CORVANE_GATE_BUNDLE;
        p.name = "Corvane Gate";
        p.editorSize = { defaultEditorWidth, defaultEditorHeight };
        // Defaults of choices are indices into their lists: detector 1 is "Peak", mode 0 is
        // "Gate".
        p.parameters = {
            number ("threshold", "Threshold", "dB", -100, 0, -24),
            number ("hysteresis", "Hysteresis", "dB", 0, 24, 6),
            number ("attack", "Attack", "ms", 0, 200, 5, 0.3f),
            number ("hold", "Hold", "ms", 0, 2000, 50, 0.3f),
            number ("release", "Release", "ms", 0, 2000, 150, 0.3f),
            number ("range", "Range", "dB", 0, 96, 60),
            number ("keyHighpass", "Key high-pass", "Hz", 0, 20000, 80, 0.3f),
            number ("keyLowpass", "Key low-pass", "Hz", 20, 20000, 8000, 0.3f),
            P::onOff ("bypass", "Bypass", false),
            P::choice ("sidechainSource", "Sidechain source", { "Internal", "External" }, 0),
            P::onOff ("keyFilterEnabled", "Sidechain filter", true),
            P::onOff ("lookaheadEnabled", "Lookahead", false),
            number ("lookahead", "Lookahead time", {}, 0, 20, 1),
            number ("ratio", "Expander ratio", {}, 1, 20, 2),
            P::choice ("mode", "Mode", { "Gate", "Expander" }, 0),
            P::choice ("detector", "Detection", { "RMS", "Peak" }, 1),
            P::choice ("channel", "Detector channel", { "L+R", "L", "R" }, 0),
        };
        // Each value differs from the default in the table above, so a setting that was lost
        // cannot pass for one that arrived. Bypass, the key source, the key filter switch and both
        // lookahead parameters are left out and keep what they had.
        p.changed = {
            { "threshold", -30.0f },   { "hysteresis", 3.0f },    { "attack", 1.5f },
            { "hold", 20.0f },         { "release", 60.0f },      { "range", 40.0f },
            { "keyHighpass", 200.0f }, { "keyLowpass", 6000.0f }, { "ratio", 3.0f },
            { "mode", 1.0f },          { "detector", 0.0f },      { "channel", 1.0f },
        };
        // The thresholds used here are all distinct: -24 by default, -30 in changed, -50 in the
        // donor and -70 as the foreign value. One reading therefore tells which of them took
        // effect.
        p.donor = { { "threshold", -50.0f }, { "mode", 1.0f } };
        p.foreignId = "threshold";
        p.foreignValue = -70.0f;
        p.finiteRates = { 22050.0, 192000.0 };
        // An entry names only the parameters it sets. The first sets none, and the fifth moves the
        // lookahead time without naming its switch.
        p.phases = {
            {},
            p.changed,
            { { "lookaheadEnabled", 1.0f }, { "lookahead", 12.0f } },
            { { "sidechainSource", 1.0f }, { "channel", 2.0f }, { "detector", 1.0f } },
            { { "lookahead", 3.0f } },
            { { "mode", 0.0f }, { "keyFilterEnabled", 0.0f } },
        };
        return p;
    }();
    return product;
}

// Runs the shared hosted tests with the gate as their parameter; the tests below add what is
// particular to this product.
INSTANTIATE_TEST_SUITE_P (Gate, HostedProductTest, ::testing::Values (gateProduct()));

// The caller owns the instance. Loading can yield null, so the tests assert on the pointer before
// they use it.
std::unique_ptr<juce::AudioPluginInstance> loadGate (HostedLayout layout = {})
{
    return gateProduct().load (layout);
}

void apply (juce::AudioPluginInstance& instance, const HostedSettings& settings)
{
    gateProduct().apply (instance, settings);
}

TEST (GateHosted, ItsCategoryIsFxAndItsNumbersReadBackToTheLetter)
{
    auto gate = loadGate();
    ASSERT_NE (gate, nullptr);
    EXPECT_EQ (gate->getPluginDescription().category, "Fx");
    for (const auto& spec : gateProduct().parameters)
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::findParameter (*gate, spec.id);
        ASSERT_NE (parameter, nullptr);
        if (!spec.isChoice())
            for (const float normalised : { 0.0f, 0.3f, 1.0f })
            {
                const auto text = parameter->getText (normalised, 64);
                // Text is compared with text, not value with value, because printing rounds: the
                // value read back from the text may differ slightly from 0.3 but has to print the
                // same way.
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
        // Bus 1 is the sidechain on the input side and the monitor on the output side; this layout
        // switches both on or off together.
        EXPECT_EQ (gate->getBus (true, 1)->isEnabled(), layout.sidechain);
        EXPECT_EQ (gate->getBus (false, 1)->isEnabled(), layout.sidechain);
        // One buffer carries input and output, so it needs as many channels as the larger side.
        // The two spare channels leave room for inputs that outnumber the outputs, and the loop
        // below checks them as well.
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
    // A range of 0 dB leaves the gate nothing to attenuate by, so the impulse keeps its height
    // even though the gate is not bypassed in the first pass.
    apply (*gate, { { "lookaheadEnabled", 1.0f }, { "lookahead", 5.0f }, { "range", 0.0f } });
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    gate->processBlock (buffer, midi);
    // The latency is waited for, not read at once: a block has to run with the new settings and
    // messages have to be handled before the host sees it. 5 ms at 48 kHz is 240 samples.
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
        // The impulse goes into sample 20 of both channels, after three silent blocks, or 1536
        // samples, have flushed the 240 sample delay.
        buffer.clear();
        buffer.setSample (0, 20, 0.5f);
        buffer.setSample (1, 20, 0.5f);
        gate->processBlock (buffer, midi);
        EXPECT_NEAR (buffer.getSample (0, 20 + 240), 0.5f, 1e-3f) << "range 0 barely attenuates once settled";
        // Exact silence before sample 260 shows that no undelayed copy of the signal reaches the
        // output, which the height check alone would miss.
        EXPECT_EQ (buffer.getMagnitude (0, 0, 20 + 240), 0.0f);
    }
}

// Whatever a host does with the side buses, the main output is the processed main signal and the
// monitor carries nothing but what is listened to.
TEST (GateHosted, TheMainOutputStaysWhateverTheHostDoesWithTheSideBuses)
{
    const auto& p = gateProduct();
    // The callback may hold p by reference because p refers to the function's static object, which
    // outlives the call.
    corvane::testing::expectMainOutputWhateverTheSideBuses (p.bundle, p.sampleRate, p.blockSize,
                                                            [&p] (juce::AudioPluginInstance& instance)
                                                            { p.apply (instance, p.changed); });
}
} // namespace
} // namespace corvane::gate
