#include "effects/dynamics/compressor/tests/HostedCompressor.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::compressor::testing
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedSettings;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

TEST (CompressorHosted, ParametersAsTheHostSeesThem)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    EXPECT_EQ (compressor->getName(), "Corvane Compressor");
    EXPECT_EQ (compressor->getPluginDescription().category, "Fx");
    EXPECT_FALSE (compressor->acceptsMidi());
    EXPECT_TRUE (compressor->hasEditor());
    EXPECT_EQ (compressor->getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ (compressor->getTailLengthSeconds(), 0.02);
    EXPECT_EQ (compressor->getParameters().size(), 21);
    EXPECT_EQ (compressor->getBypassParameter(), corvane::testing::findParameter (*compressor, "bypass"));

    int previousIndex = -1;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::expectListedParameter (*compressor, spec.id, spec.name,
                                                                   spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), spec.defaultValue, 1e-3f);
        for (int i = 0; i < spec.choices.size(); ++i)
            EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
    }
}

TEST (CompressorHosted, ValueTextsShowTheStepAndReadBack)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    // The skews put these plain values at mid-travel; "slope" shows whole steps of 6.
    const std::tuple<const char*, float, const char*> shown[] = {
        { "threshold", 0.0f, "-80.00" }, { "threshold", 1.0f, "0.00" }, { "slope", 0.0f, "6" },
        { "slope", 0.43f, "24" },        { "slope", 1.0f, "48" },       { "mix", 0.5f, "50.00" },
    };
    for (const auto& [id, normalised, text] : shown)
        EXPECT_EQ (corvane::testing::findParameter (*compressor, id)->getText (normalised, 32), text) << id;

    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = corvane::testing::findParameter (*compressor, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.2f, 0.37f, 0.5f, 0.61f, 0.9f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

TEST (CompressorHosted, MainBusesMatchAndTheSidechainIsOptional)
{
    for (const auto layout : { HostedLayout::mono(), HostedLayout::stereo(), HostedLayout::withSidechain (1),
                               HostedLayout::withSidechain (2) })
    {
        SCOPED_TRACE (juce::String (layout.channels) + (layout.sidechain ? " with sidechain" : ""));
        auto compressor = loadCompressor (sampleRate, blockSize, layout);
        ASSERT_NE (compressor, nullptr);
        EXPECT_EQ (compressor->getMainBusNumOutputChannels(), layout.channels);
        EXPECT_EQ (compressor->getBus (true, 1)->isEnabled(), layout.sidechain);
    }

    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    compressor->releaseResources(); // a host changes buses only on a released instance
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo with a mono key", { { stereo, mono }, { stereo } }, true },
        { "mono with a stereo key", { { mono, stereo }, { mono } }, true },
        { "mono in, stereo out", { { mono, off }, { stereo } }, false },
        { "stereo in, mono out", { { stereo, off }, { mono } }, false },
        { "a third input bus", { { stereo, stereo, stereo }, { stereo } }, false },
        { "no key bus", { { stereo }, { stereo } }, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (compressor->checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
        EXPECT_EQ (compressor->setBusesLayout (c.layout), c.accepted) << c.what;
    }
}

const HostedSettings& changedSettings()
{
    static const HostedSettings settings {
        { "threshold", -31.5f }, { "ratio", 7.0f },    { "knee", 3.0f },         { "attack", 2.5f },
        { "release", 240.0f },   { "makeup", 4.5f },   { "sidechainHP", 90.0f }, { "sidechainLP", 9000.0f },
        { "mode", 0.0f },        { "detector", 1.0f }, { "mix", 70.0f },         { "output", -2.0f },
        { "stereoLink", 40.0f }, { "slope", 18.0f },   { "midSide", 1.0f },      { "model", 3.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChanged()
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    if (compressor != nullptr)
        apply (*compressor, changedSettings());
    return compressor;
}

/** Both from a fresh preparation give the same samples, which are not the noise that went in. */
void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second)
{
    corvane::testing::expectIdenticalOutput (first, second, sampleRate, blockSize, 10 * blockSize);
}

TEST (CompressorHosted, SavedStateIsTheTreeAloneAndRestoresIdenticalOutput)
{
    auto original = loadChanged();
    ASSERT_NE (original, nullptr);
    const auto state = corvane::testing::saveState (*original);
    const corvane::testing::ComponentState parts (corvane::testing::componentStateOf (state));
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (parts.chunk.getData(), (int) parts.chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getChildByName ("playback"), nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 21);

    auto restored = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, state);
    corvane::testing::expectSameParameters (*restored, *original);
    expectIdenticalOutput (*original, *restored);
}

TEST (CompressorHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    auto donor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (donor, nullptr);
    apply (*donor, { { "threshold", -50.0f }, { "model", 5.0f } });
    corvane::testing::expectRefusedStatesChangeNothing (*donor, "threshold", -70.0f, loadChanged,
                                                        expectIdenticalOutput);
}

TEST (CompressorHosted, ProcessingAllocatesNothingInAnyMode)
{
    auto compressor = loadCompressor (sampleRate, blockSize);
    ASSERT_NE (compressor, nullptr);
    std::vector<HostedSettings> phases { {}, changedSettings(), { { "lookahead", 12.0f } } };
    for (float model = 1; model <= 6; ++model)
        phases.push_back ({ { "model", model }, { "midSide", model > 3 ? 1.0f : 0.0f } });
    for (float mode = 1; mode <= 3; ++mode)
        phases.push_back ({ { "mode", mode }, { "detector", mode == 2 ? 0.0f : 1.0f } });
    phases.push_back ({ { "external", 1.0f }, { "slope", 48.0f } });
    phases.push_back ({ { "listen", 1.0f } });
    phases.push_back ({ { "bypass", 1.0f }, { "lookahead", 3.0f } });
    phases.push_back ({ { "bypass", 0.0f }, { "listen", 0.0f }, { "mode", 0.0f } });
    corvane::testing::expectPhasesAllocateNothing (
        *compressor, blockSize, phases, 4,
        [] (juce::AudioPluginInstance& instance, const juce::String& id, float value) {
            apply (instance, { { id, value } });
        });
}
} // namespace
} // namespace corvane::compressor::testing
