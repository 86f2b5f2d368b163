/*
 * Tests the built VST3 bundle from the outside, loaded as a host would load it. flangerProduct
 * describes what the host should find, such as parameters, latency and editor size, together with
 * the settings to try, and hands this to the shared HostedProductTest suite. The tests after it
 * load fresh instances through the same description and check what is special to this effect:
 * latency at several rates, bypass, channel layouts and the editor opening twice.
 */
#include "effects/flanger/editor/FlangerEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

namespace corvane::flanger
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

/** A host's transport at 120 BPM, so sync has a tempo to follow. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // Only the playing state and the tempo are filled in; the other fields of a fresh
        // PositionInfo stay empty, so the plug-in gets no position from it.
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }
};

const HostedProduct& flangerProduct()
{
    // Built on the first call and shared afterwards, so the suite and the tests below compare
    // against one and the same description.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Moves the step to the end and gives it a default, so a row reads minimum, maximum,
        // default. Only the stereo offset passes a step of its own, 1 instead of 0.001.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label, float step = 0.001f)
        { return P::number (id, name, minimum, maximum, step, defaultValue, label); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Flanger";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // The latency at 48 kHz, where 5 ms are 240 samples; other rates have their own test
        // below.
        p.latencySamples = 240;
        // Values are in the units the host shows, so a depth of 75 % here is 0.75 in the engine's
        // settings. The default of a choice is an index into its list: 2 selects "4" for the
        // stages and "1/2" for the division.
        p.parameters = {
            number ("rate", "Rate", 0.02f, 10.0f, 0.25f, "Hz"),
            number ("depth", "Depth", 0.0f, 100.0f, 75.0f, "%"),
            number ("manual", "Manual delay", 0.1f, 10.0f, 5.0f, "ms"),
            number ("feedback", "Feedback", -95.0f, 95.0f, 40.0f, "%"),
            number ("phase", "Stereo phase", 0.0f, 360.0f, 180.0f, "deg"),
            number ("width", "Stereo width", 0.0f, 200.0f, 100.0f, "%"),
            number ("lowCut", "Feedback low cut", 0.0f, 1000.0f, 50.0f, "Hz"),
            number ("highCut", "Feedback high cut", 500.0f, 20000.0f, 8000.0f, "Hz"),
            number ("mix", "Mix", 0.0f, 100.0f, 50.0f, "%"),
            number ("output", "Output", -18.0f, 6.0f, 0.0f, "dB"),
            number ("tempo", "Tempo fallback", 30.0f, 300.0f, 120.0f, "BPM"),
            P::onOff ("bypass", "Bypass", false),
            P::onOff ("throughZero", "Through-zero", true),
            P::onOff ("invert", "Invert wet", false),
            P::onOff ("sync", "Tempo sync", false),
            P::choice ("shape", "Waveform", { "Sine", "Triangle" }, 0),
            P::choice ("division", "Cycle division", { "1/8", "1/4", "1/2", "1/1", "2/1" }, 2),
            P::choice ("variant", "Mode variant", { "Standard", "Tape", "Multi-Stage" }, 0),
            P::choice ("voicing", "Voicing", { "Subtle", "Wide", "Extreme" }, 1),
            P::choice ("stages", "Stages", { "2", "3", "4", "6", "8" }, 2),
            P::choice ("stereoMode", "Stereo mode", { "Mono", "Stereo", "Cross" }, 1),
            number ("stereoOffset", "Stereo Offset", -100.0f, 100.0f, 0.0f, "%", 1.0f),
            P::choice ("waveExtra", "Extra waveform", { "None", "Square", "Saw", "Random" }, 0),
            number ("spread", "Spread", 0.0f, 100.0f, 100.0f, "%"),
            P::onOff ("autoGain", "Auto Gain", false),
        };
        // Each value differs from the default above, so a parameter that fell back to its default
        // can be noticed. Choices are indices again: stages 4 means the entry "8". Bypass, sync,
        // division and tempo are left out.
        p.changed = {
            { "rate", 3.5f },       { "depth", 90.0f },      { "manual", 2.5f },
            { "feedback", -70.0f }, { "phase", 90.0f },      { "width", 160.0f },
            { "lowCut", 200.0f },   { "highCut", 4000.0f },  { "mix", 70.0f },
            { "output", -4.0f },    { "throughZero", 0.0f }, { "invert", 1.0f },
            { "shape", 1.0f },      { "variant", 2.0f },     { "voicing", 2.0f },
            { "stages", 4.0f },     { "stereoMode", 2.0f },  { "stereoOffset", 40.0f },
            { "waveExtra", 3.0f },  { "spread", 60.0f },     { "autoGain", 1.0f },
        };
        // The depths 30 and 12 differ from each other, from the default 75 and from the changed
        // 90, so a depth read back tells which set it came from.
        p.donor = { { "depth", 30.0f }, { "variant", 1.0f } };
        p.foreignId = "depth";
        p.foreignValue = 12.0f;
        // The empty set changes nothing. The others reach the tape and multi-stage variants, sync
        // and cross feedback, and the inverted mono wet; stages 4 is again the index of "8".
        p.phases = {
            {},
            { { "variant", 1.0f }, { "feedback", 90.0f }, { "voicing", 2.0f } },
            { { "variant", 2.0f }, { "stages", 4.0f }, { "waveExtra", 3.0f } },
            { { "sync", 1.0f }, { "division", 0.0f }, { "stereoMode", 2.0f }, { "autoGain", 1.0f } },
            { { "waveExtra", 0.0f }, { "throughZero", 0.0f }, { "invert", 1.0f }, { "stereoMode", 0.0f } },
        };
        p.attachHost = [] (juce::AudioPluginInstance& instance)
        {
            // setPlayHead stores only the pointer, so the transport is static and outlives any
            // instance it is attached to.
            static TestPlayHead head;
            instance.setPlayHead (&head);
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Flanger, HostedProductTest, ::testing::Values (flangerProduct()));

TEST (FlangerHosted, TheLatencyFollowsTheRateAndTheTailIsTenSeconds)
{
    struct Case
    {
        double rate;
        int latency;
    };
    for (const auto& c : { Case { 48000.0, 240 }, Case { 44100.0, 221 }, Case { 96000.0, 480 } })
    {
        auto flanger = flangerProduct().load (c.rate, 512);
        ASSERT_NE (flanger, nullptr) << c.rate;
        // The new latency may reach the host's side only once messages have been handled, so the
        // test pumps them until the value arrives instead of reading it straight after loading.
        EXPECT_TRUE (
            corvane::testing::pumpMessagesUntil ([&] { return flanger->getLatencySamples() == c.latency; }))
            << c.rate << ": " << flanger->getLatencySamples();
        EXPECT_DOUBLE_EQ (flanger->getTailLengthSeconds(), 10.0);
    }
}

TEST (FlangerHosted, TheHostsBypassDelaysBothSidesByTheLatency)
{
    // Mono and stereo: an impulse comes out exactly the reported latency later, nothing else.
    for (const auto& layout : { HostedLayout::mono(), HostedLayout::stereo() })
    {
        auto flanger = flangerProduct().load (layout);
        ASSERT_NE (flanger, nullptr) << layout.channels;
        auto* bypass = flanger->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        // Set as a host would do it, through the normalised value, where 1 is on.
        bypass->setValueNotifyingHost (1.0f);
        const int length = 2048;
        std::vector<std::vector<float>> signal ((size_t) layout.channels, std::vector<float> (length, 0.0f));
        std::vector<float*> pointers;
        for (size_t c = 0; c < signal.size(); ++c)
        {
            // Different levels and a shift of 7 samples keep the channels apart: the left impulse
            // goes from 100 to 340, the right one from 107 to 347, so swapped or mixed channels
            // fail.
            signal[c][100 + c * 7] = c == 0 ? 0.5f : -0.25f;
            pointers.push_back (signal[c].data());
        }
        corvane::testing::render (*flanger, pointers.data(), layout.channels, length, 300);
        for (size_t c = 0; c < signal.size(); ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (signal[c][(size_t) i], i == 340 + (int) c * 7 ? (c == 0 ? 0.5f : -0.25f) : 0.0f)
                    << "channel " << c << " sample " << i;
    }
}

TEST (FlangerHosted, OnlyMonoAndStereoAreAccepted)
{
    // With a latency of 240 samples, index 290 is where an impulse that went in at 50 comes out.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, 48000.0, 512, [] (juce::AudioPluginInstance&) {},
        [] (const std::vector<std::vector<float>>& channels)
        {
            // Half dry at the latency, and a wet copy of the same impulse at the same place.
            for (const auto& channel : channels)
                EXPECT_GT (std::abs (channel[290]), 0.2f);
        });
}

TEST (FlangerHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto flanger = flangerProduct().load();
    ASSERT_NE (flanger, nullptr);
    // The editor is deleted at the end of each turn, before the processor it belongs to, so the
    // second turn has to build a new one and shows that closing left the processor usable.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (flanger->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Written as plain numbers, so a change of the editor's size constants is noticed here.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}
} // namespace
} // namespace corvane::flanger
