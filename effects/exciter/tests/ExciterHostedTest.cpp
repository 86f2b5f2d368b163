/*
 * Tests the built Exciter plug-in from the outside, loaded as a host would load it. One product
 * description holds the expected parameters, size, latency and settings; it feeds the shared
 * hosted suite and also loads instances and converts values for the tests below. Those tests cover
 * what is particular to this effect: its texts, its editor, its exact dry paths and its channel
 * layouts. Audio is rendered in place, so a test that needs its input afterwards keeps a copy.
 */
#include "effects/exciter/editor/ExciterEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::exciter
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// In samples. It is both the latency the plug-in must report and the shift of the dry signal, so
// an impulse at 100 has to come out at 132.
constexpr int latency = 32;

const HostedProduct& exciterProduct()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid and
    // nothing depends on the order of static initialisation.
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Each number has the value at the middle of its travel.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, float step, juce::String label, float middle)
        {
            // The step and the default change places here: the rows below give the default first,
            // P::number takes the step first. Both are floats, so a mix-up would still compile.
            // The middle becomes a skew, which puts 200 Hz halfway along the 40 to 1000 Hz travel;
            // for percentages 50 is the plain midpoint.
            return P::number (id, name, minimum, maximum, step, defaultValue, label,
                              P::skewForCentre (minimum, maximum, middle));
        };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Exciter";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = latency;
        p.parameters = {
            P::choice ("mode", "Mode", { "Harmonic", "Tape", "Tube", "Transients", "Air" }, 0),
            P::choice ("target", "Target", { "Full Mix", "Drums", "Vocals", "Guitar", "Keys", "Custom" }, 2),
            P::choice ("character", "Character", { "Clean", "Warm", "Bright", "Smooth" }, 0),
            number ("bodyHz", "Body Frequency", 40, 1000, 120, 1, "Hz", 200.0f),
            number ("airHz", "Air Frequency", 1000, 16000, 8000, 1, "Hz", 4000.0f),
            number ("low", "Low Emphasis", 0, 100, 20, 0.1f, "%", 50.0f),
            number ("high", "High Emphasis", 0, 100, 65, 0.1f, "%", 50.0f),
            number ("excitement", "Excitement", 0, 100, 48, 0.1f, "%", 50.0f),
            number ("harmonics", "Harmonics", 0, 100, 62, 0.1f, "%", 50.0f),
            number ("mix", "Mix", 0, 100, 100, 0.1f, "%", 50.0f),
            P::onOff ("autoGain", "Auto Gain", true),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each value differs from the default in the table above, for instance low at 70 against
        // 20, so a setting that falls back to its default can be told apart.
        p.changed = { { "mode", 2.0f },     { "target", 1.0f }, { "character", 1.0f }, { "bodyHz", 300.0f },
                      { "airHz", 5000.0f }, { "low", 70.0f },   { "mix", 80.0f },      { "autoGain", 0.0f } };
        p.foreignId = "low";
        p.foreignValue = 5.0f;
        p.finiteRates = { 22050.0, 96000.0 };
        p.phases = { {} };
        // Character has four choices against five modes, so fmod wraps it: mode 3 goes with
        // character 3, mode 4 with character 0. Without the wrap the last phase would ask for an
        // index past the end.
        for (float mode = 0.0f; mode <= 4.0f; mode += 1.0f)
            p.phases.push_back (
                { { "mode", mode }, { "character", std::fmod (mode, 4.0f) }, { "target", mode } });
        p.phases.push_back ({ { "autoGain", 0.0f } });
        // Both frequencies at the outer ends of their ranges, air at its top and body at its
        // bottom.
        p.phases.push_back ({ { "airHz", 16000.0f }, { "bodyHz", 40.0f } });
        return p;
    }();
    return product;
}

// Runs the shared suite's tests with this one product as their parameter.
INSTANTIATE_TEST_SUITE_P (Exciter, HostedProductTest, ::testing::Values (exciterProduct()));

std::unique_ptr<juce::AudioPluginInstance> loadExciter (HostedLayout layout = {})
{
    return exciterProduct().load (layout);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    exciterProduct().setPlain (instance, id, value);
}

TEST (ExciterHosted, ItsCategoryIsFxAndItsTailHalfASecond)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    EXPECT_EQ (exciter->getPluginDescription().category, "Fx");
    EXPECT_DOUBLE_EQ (exciter->getTailLengthSeconds(), 0.5);
}

TEST (ExciterHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    // The editor is destroyed at the end of each pass, so the next pass has to build a new one
    // instead of getting the open one back. The size is written out as numbers, so changing the
    // editor's constants has to be matched here.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (exciter->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (ExciterHosted, TextsBothWays)
{
    auto exciter = loadExciter();
    ASSERT_NE (exciter, nullptr);
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } shown[] = { { "bodyHz", 120.0f, "120 Hz" },
                  { "airHz", 8000.0f, "8.0 kHz" },
                  { "harmonics", 62.0f, "62.0 %" } };
    for (const auto& row : shown)
    {
        auto* parameter = corvane::testing::findParameter (*exciter, row.id);
        // getText takes a normalised value, so the plain value is converted with the range from
        // the product description. A plug-in whose range differed from that table would show
        // another text.
        const auto range = exciterProduct().parameter (row.id).range();
        EXPECT_EQ (parameter->getText (range.convertTo0to1 (row.value), 32), row.text);
    }
    auto* air = corvane::testing::findParameter (*exciter, "airHz");
    const auto airRange = exciterProduct().parameter ("airHz").range();
    // The four spellings must mean the same frequency, with or without a unit and in either case.
    // The tolerance is half of the 1 Hz step.
    for (const char* text : { "8k", "8K", "8 kHz", "8000" })
        EXPECT_NEAR (airRange.convertFrom0to1 (air->getValueForText (text)), 8000.0f, 0.5f) << text;

    for (const auto& spec : exciterProduct().parameters)
    {
        auto* parameter = corvane::testing::findParameter (*exciter, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            // Texts are compared rather than values because a text may round: 8.0 kHz has fewer
            // digits than a 1 Hz step needs. Reading a text back must land on a value that shows
            // the same text again.
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

/** An impulse at sample 100 through the instance in stereo; the channels. */
std::vector<std::vector<float>> impulse (juce::AudioPluginInstance& exciter, int length = 2048)
{
    // The length must be more than 100, as the impulse is written without a check. The default of
    // 2048 makes four blocks.
    std::vector<std::vector<float>> signal (2, std::vector<float> ((size_t) length, 0.0f));
    signal[0][100] = 0.5f;
    signal[1][100] = 0.5f;
    float* channels[] = { signal[0].data(), signal[1].data() };
    corvane::testing::render (exciter, channels, 2, length, blockSize);
    return signal;
}

TEST (ExciterHosted, EveryWayOfPassingGivesTheInputLateByTheLatency)
{
    // Each row changes one parameter and leaves the others at their defaults, so each has to
    // silence the effect by itself.
    const std::vector<std::pair<const char*, HostedSettings>> passes {
        { "mix 0", { { "mix", 0.0f } } },
        { "excitement 0", { { "excitement", 0.0f } } },
        { "harmonics 0", { { "harmonics", 0.0f } } },
        { "bypass parameter", { { "bypass", 1.0f } } },
    };
    for (const auto& [name, settings] : passes)
    {
        SCOPED_TRACE (name);
        auto exciter = loadExciter();
        ASSERT_NE (exciter, nullptr);
        for (const auto& [id, value] : settings)
            setPlain (*exciter, id, value);
        // Restarted after the settings are in, because the exact comparison below leaves no room
        // for a glide away from the defaults.
        exciter->releaseResources();
        exciter->prepareToPlay (sampleRate, blockSize);
        const auto out = impulse (*exciter);
        EXPECT_EQ (exciter->getLatencySamples(), latency);
        for (const auto& channel : out)
            for (size_t i = 0; i < channel.size(); ++i)
                ASSERT_EQ (channel[i], i == 100 + latency ? 0.5f : 0.0f) << i;
    }
}

TEST (ExciterHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    // The first function prepares an instance, the second checks what came out. The impulse sits
    // at sample 50 here, not 100 as in impulse(), so it is expected at 82.
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& exciter)
        {
            setPlain (exciter, "mix", 0.0f);
            exciter.releaseResources(); // so the mix starts at 0 rather than gliding there
            exciter.prepareToPlay (sampleRate, blockSize);
        },
        [] (const std::vector<std::vector<float>>& channels)
        {
            // Whatever the layout, each channel is the impulse delayed by the latency.
            for (const auto& channel : channels)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_EQ (channel[i], i == 50 + latency ? 0.5f : 0.0f) << i;
        });
}

TEST (ExciterHosted, AMonoBusFeedsBothInputsWithItsOneChannel)
{
    // Mono through the bus and the same signal on both stereo channels give the same samples.
    auto mono = loadExciter (HostedLayout::mono());
    auto stereo = loadExciter();
    ASSERT_NE (mono, nullptr);
    ASSERT_NE (stereo, nullptr);
    const auto input = corvane::testing::noise (4 * blockSize, 3);
    auto monoSignal = input.left;
    // Both stereo channels are copies of the left noise, so the two instances hear the same
    // signal. The input itself stays untouched for the last check.
    auto left = input.left, right = input.left;
    float* monoChannels[] = { monoSignal.data() };
    float* stereoChannels[] = { left.data(), right.data() };
    corvane::testing::render (*mono, monoChannels, 1, (int) monoSignal.size(), blockSize);
    corvane::testing::render (*stereo, stereoChannels, 2, (int) left.size(), blockSize);
    EXPECT_EQ (monoSignal, left);
    EXPECT_EQ (left, right);
    // Without this, a render that left the buffers alone would pass both equalities above.
    EXPECT_NE (monoSignal, input.left);
}

} // namespace
} // namespace corvane::exciter
