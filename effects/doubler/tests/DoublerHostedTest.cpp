/*
 * Describes the plug-in's parameters once, as a HostedProduct table, and runs the shared
 * HostedProductTest suite on it. The tests below then load the plug-in through that same table and
 * drive it as a juce::AudioPluginInstance, the way a host does. Hosts speak in normalised values
 * from 0 to 1, so the tests convert with the ranges in the table. An edit to the table therefore
 * changes both what the suite expects and what these tests send.
 */
#include "effects/doubler/DoublerEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::doubler::testing
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The skew that puts the range's geometric mean at mid travel (about 0.332 and 0.486 for the cuts). */
float geometricMidSkew (double minimum, double maximum)
{
    // JUCE maps a value to travel as proportion to the power of skew, so setting travel to 0.5 and
    // solving gives log 0.5 / log proportion. For 20 to 1000 the mean is 141.4, its proportion
    // 121.4 / 980 = 0.124, and -0.693 / -2.088 = 0.332. The minimum must be above 0: at 0 the
    // proportion is 0 as well and the skew collapses to 0.
    return (float) (std::log (0.5) /
                    std::log ((std::sqrt (minimum * maximum) - minimum) / (maximum - minimum)));
}

const HostedProduct& doublerProduct()
{
    // Built on the first call and kept until the program ends, so the returned reference does not
    // dangle.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_DOUBLER_BUNDLE;
        p.name = "Corvane Doubler";
        p.editorSize = { Editor::designWidth, Editor::designHeight };
        // A choice holds an index, not the label: default 2 of "1", "2", "4", "8" means four
        // voices. A number lists minimum, maximum, step, default and unit, and the two cuts add a
        // skew.
        p.parameters = {
            P::choice ("voices", "Voices", { "1", "2", "4", "8" }, 2),
            P::number ("width", "Width", 0, 200, 0.1f, 135, "%"),
            P::number ("mix", "Mix", 0, 100, 0.1f, 75, "%"),
            P::number ("detune", "Detune", 0, 25, 0.1f, 12, "cents"),
            P::onOff ("tone", "Tone", true),
            P::number ("lowCut", "Low Cut", 20, 1000, 1, 80, "Hz", geometricMidSkew (20, 1000)),
            P::number ("highCut", "High Cut", 2000, 20000, 1, 12000, "Hz", geometricMidSkew (2000, 20000)),
            P::number ("output", "Output", -18, 6, 0.1f, 0, "dB"),
            P::onOff ("autoGain", "Auto Gain", true),
            P::onOff ("monoCheck", "Mono Check", false),
            P::onOff ("bypass", "Bypass", false),
        };
        // Entry k belongs to voice k + 1. Neighbours form pairs with opposite pans and equal
        // levels, such as -80 and 80 at -3 dB, so an edit to one voice needs the same edit to its
        // partner to keep the defaults balanced.
        const float delays[] = { 8, 12, 18, 26, 32, 37, 43, 49 };
        const float pans[] = { -80, 80, -40, 40, -100, 100, -60, 60 };
        const float levels[] = { -3, -3, -4, -4, -6, -6, -7, -7 };
        for (int k = 0; k < 8; ++k)
        {
            const auto id = "voice" + juce::String (k + 1), name = "Voice " + juce::String (k + 1) + " ";
            p.parameters.push_back (P::onOff (id + "Enabled", name + "enabled", true));
            p.parameters.push_back (P::number (id + "Delay", name + "delay", 1, 50, 0.1f, delays[k], "ms"));
            p.parameters.push_back (P::number (id + "Pan", name + "pan", -100, 100, 0.1f, pans[k], "%"));
            p.parameters.push_back (P::number (id + "Level", name + "level", -24, 0, 0.1f, levels[k], "dB"));
        }
        // Each value differs from its default and lies inside its range, so a value that was never
        // applied can be told from one that was. Voices 3 is again an index and means eight.
        p.changed = { { "voices", 3 },          { "width", 170 },     { "mix", 62.5f },
                      { "detune", 19 },         { "tone", 0 },        { "lowCut", 140 },
                      { "highCut", 7000 },      { "output", -2.5f },  { "autoGain", 0 },
                      { "voice2Delay", 14.5f }, { "voice5Pan", -30 }, { "voice7Enabled", 0 },
                      { "voice8Level", -11 } };
        p.donor = { { "width", 20 } };
        p.foreignId = "width";
        p.foreignValue = 5;
        p.finiteRates = { 22050.0, 44100.0, 96000.0, 192000.0 };
        // Each map holds plain values, and the empty one names no parameter. The third phase asks
        // for one voice with no wet signal, the fourth for eight voices at 25 cents, the top of
        // the detune range.
        p.phases = {
            {},
            p.changed,
            { { "voices", 0 }, { "mix", 0 }, { "monoCheck", 1 } },
            { { "voices", 3 }, { "detune", 25 }, { "tone", 1 }, { "autoGain", 1 } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Doubler, HostedProductTest, ::testing::Values (doublerProduct()));

// The range comes from the table and not from the loaded plug-in, which keeps the expected values
// independent of what the plug-in reports.
const HostedParameter& specFor (const juce::String& id)
{
    return doublerProduct().parameter (id);
}

std::unique_ptr<juce::AudioPluginInstance> loadDoubler()
{
    return doublerProduct().load();
}

void setPlain (juce::AudioPluginInstance& instance, const Values& values)
{
    doublerProduct().apply (instance, values);
}

using corvane::testing::noise;
using corvane::testing::Stereo;

void render (juce::AudioProcessor& processor, Stereo& signal, int size = blockSize)
{
    corvane::testing::render (processor, signal, size);
}

TEST (DoublerHosted, TheCutsCentreOnTheirGeometricMeansAndTheTailOutlastsTheLongestVoice)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    // The longest delay a voice can be given is 50 ms, so a tail of 0.2 s leaves 150 ms to spare.
    EXPECT_DOUBLE_EQ (doubler->getTailLengthSeconds(), 0.2);
    for (const auto* id : { "lowCut", "highCut" })
    {
        const auto& spec = specFor (id);
        auto* parameter = corvane::testing::findParameter (*doubler, id);
        ASSERT_NE (parameter, nullptr);
        const auto shown = parameter->getText (0.5f, 32);
        // The text is all a host sees, so the number is read back from it. The high cut's mean of
        // 6324.6 Hz shows as 6.3 kHz, which is 24.6 Hz off; one decimal of a kHz can hide up to 50
        // Hz, hence the wider tolerance.
        const float middle = shown.getFloatValue() * (shown.contains ("kHz") ? 1000.0f : 1.0f);
        EXPECT_NEAR (middle, std::sqrt (spec.minimum * spec.maximum), shown.contains ("kHz") ? 50.0f : 1.0f)
            << id;
    }
}

TEST (DoublerHosted, ValueTextsAndTypedValues)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    struct Shown
    {
        const char* id;
        float value;
        const char* text;
    };
    // The pair 999 and 1000 pins the point where the cuts change from whole Hz to kHz with one
    // decimal.
    for (const auto& c : { Shown { "width", 135, "135.0 %" }, Shown { "voice1Delay", 8, "8.0 ms" },
                           Shown { "lowCut", 80, "80 Hz" }, Shown { "lowCut", 999, "999 Hz" },
                           Shown { "lowCut", 1000, "1.0 kHz" }, Shown { "highCut", 12000, "12.0 kHz" },
                           Shown { "output", -4.5f, "-4.5 dB" }, Shown { "detune", 6, "6.0 cents" } })
    {
        auto* parameter = corvane::testing::findParameter (*doubler, c.id);
        EXPECT_EQ (parameter->getText (specFor (c.id).range().convertTo0to1 (c.value), 32), c.text) << c.id;
    }
    struct Typed
    {
        const char* id;
        const char* text;
        float value;
    };
    // The k suffix multiplies by 1000 for the cuts only: "3k" typed into the mix is 3. Typed
    // values are held to the range, so 2500 for the low cut becomes 1000.
    for (const auto& c :
         { Typed { "highCut", "2.5k", 2500 }, Typed { "highCut", "2.5K", 2500 },
           Typed { "highCut", "2.5 kHz", 2500 }, Typed { "lowCut", "150", 150 },
           Typed { "lowCut", "2.5k", 1000 }, Typed { "width", "80 %", 80 }, Typed { "mix", "3k", 3 } })
    {
        auto* parameter = corvane::testing::findParameter (*doubler, c.id);
        EXPECT_NEAR (specFor (c.id).range().convertFrom0to1 (parameter->getValueForText (c.text)), c.value,
                     0.5f)
            << c.id << " " << c.text;
    }
}

TEST (DoublerHosted, ABlockIsDoubledAndBypassPassesItThrough)
{
    auto doubler = loadDoubler();
    ASSERT_NE (doubler, nullptr);
    const auto input = noise (4 * blockSize, 1);
    auto doubled = input;
    render (*doubler, doubled);
    EXPECT_NE (doubled.left, input.left);
    // A host may reach the bypass through getBypassParameter or by its id, and both ways must
    // work. Each pass ends with the bypass off, so the second one does not inherit it from the
    // first.
    for (const auto* bypass :
         { doubler->getBypassParameter(), corvane::testing::findParameter (*doubler, "bypass") })
    {
        ASSERT_NE (bypass, nullptr);
        // The cast removes only the const that the loop variable's declaration adds.
        const_cast<juce::AudioProcessorParameter*> (bypass)->setValueNotifyingHost (1.0f);
        auto passed = input;
        render (*doubler, passed);
        // The comparison is exact and covers the first sample too, so a fade into bypass or a
        // stray gain would fail here.
        EXPECT_EQ (passed.left, input.left);
        EXPECT_EQ (passed.right, input.right);
        const_cast<juce::AudioProcessorParameter*> (bypass)->setValueNotifyingHost (0.0f);
    }
}

TEST (DoublerHosted, MonoAndStereoAreAcceptedAndOtherLayoutsRefused)
{
    // The first lambda prepares the instance and the second judges its output. With no wet signal,
    // frame 50 of each channel must hold 0.5, whatever the voices do.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_DOUBLER_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& instance)
        {
            setPlain (instance, { { "mix", 0 } }); // the dry input, at once
        },
        [] (const std::vector<std::vector<float>>& signal)
        {
            for (auto& channel : signal)
                EXPECT_FLOAT_EQ (channel[50], 0.5f);
        });
}

} // namespace
} // namespace corvane::doubler::testing
