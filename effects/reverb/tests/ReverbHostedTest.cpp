#include "effects/reverb/DecayEstimate.h"
#include "testing/HostedChecks.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::reverb
{
namespace
{
using corvane::testing::ComponentState;
using corvane::testing::hostStateAround;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** One parameter of Corvane Reverb as its users know it. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, skew;
    const char* label;
    juce::StringArray choices; ///< a choice's texts; {"Off", "On"} for a switch

    bool isFloat() const { return choices.isEmpty(); }
    juce::NormalisableRange<float> range() const
    {
        if (isFloat())
            return { minimum, maximum, 0.001f, skew };
        return { 0.0f, (float) choices.size() - 1.0f, 1.0f };
    }
};

const std::vector<ParameterSpec>& parameterSpecs()
{
    const juce::StringArray onOff { "Off", "On" };
    static const std::vector<ParameterSpec> specs {
        { "decay", "Decay", 0.1f, 8.0f, 2.0f, 0.5f, "s", {} },
        { "size", "Size", 0.5f, 2.0f, 1.0f, 1.0f, "x", {} },
        { "damping", "Damping (Hz)", 1000.0f, 20000.0f, 6000.0f, 0.5f, "Hz", {} },
        { "predelay", "Predelay (ms)", 0.0f, 250.0f, 20.0f, 0.5f, "ms", {} },
        { "mix", "Wet mix", 0.0f, 1.0f, 0.3f, 1.0f, "", {} },
        { "width", "Stereo width", 0.0f, 2.0f, 1.0f, 1.0f, "x", {} },
        { "bypass", "Bypass", 0, 1, 0, 1, "", onOff },
        { "output", "Output", -24.0f, 24.0f, 0.0f, 1.0f, "dB", {} },
        { "diffusion", "Diffusion", 0.0f, 100.0f, 70.0f, 1.0f, "%", {} },
        { "brightness", "Brightness", 0.0f, 100.0f, 18.0f, 1.0f, "%", {} },
        { "hpf", "HPF", 20.0f, 2000.0f, 180.0f, 0.5f, "Hz", {} },
        { "lpf", "LPF", 1000.0f, 20000.0f, 9500.0f, 0.5f, "Hz", {} },
        { "air", "Air", 0.0f, 100.0f, 22.0f, 1.0f, "%", {} },
        { "earlyLevel", "Early reflections level", -60.0f, 12.0f, -4.0f, 1.0f, "dB", {} },
        { "earlySize", "Early reflections size", 0.0f, 100.0f, 65.0f, 1.0f, "%", {} },
        { "earlySpread", "Early reflections spread", 0.0f, 200.0f, 100.0f, 1.0f, "%", {} },
        { "modDepth", "Modulation depth", 0.0f, 100.0f, 18.0f, 1.0f, "%", {} },
        { "modRate", "Modulation rate", 0.0f, 10.0f, 0.32f, 0.5f, "Hz", {} },
        { "modStereo", "Modulation stereo", 0.0f, 200.0f, 100.0f, 1.0f, "%", {} },
        { "duck", "Duck", 0.0f, 100.0f, 0.0f, 1.0f, "%", {} },
        { "duckAttack", "Duck attack", 0.0f, 1000.0f, 250.0f, 0.5f, "ms", {} },
        { "duckRelease", "Duck release", 0.0f, 8.0f, 1.2f, 0.5f, "s", {} },
        { "freeze", "Freeze", 0, 1, 0, 1, "", onOff },
        { "outputPre", "Output before the mix", 0, 1, 0, 1, "", onOff },
        { "toneOn", "Tone", 0, 1, 0, 1, "", onOff },
        { "earlyOn", "Early reflections", 0, 1, 0, 1, "", onOff },
        { "modOn", "Modulation", 0, 1, 0, 1, "", onOff },
        { "earlyRoom",
          "Early reflections room",
          0,
          3,
          0,
          1,
          "",
          { "Studio Hall A", "Small Room", "Wide Hall", "Tight Plate" } },
        { "modMode", "Modulation mode", 0, 1, 0, 1, "", { "Chorus", "Random" } },
    };
    return specs;
}

const ParameterSpec& specFor (const juce::String& id)
{
    for (const auto& spec : parameterSpecs())
        if (id == spec.id)
            return spec;
    ADD_FAILURE() << "no parameter " << id;
    return parameterSpecs().front();
}

std::unique_ptr<juce::AudioPluginInstance> loadReverb (double rate = sampleRate)
{
    return corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, rate, blockSize);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    corvane::testing::setPlain (instance, id, specFor (id).range(), value);
}

using corvane::testing::noise;
using corvane::testing::Stereo;

void render (juce::AudioProcessor& processor, Stereo& signal)
{
    corvane::testing::render (processor, signal, blockSize);
}

TEST (ReverbHosted, TheFaceOpensAtItsSizeAndClosesAgain)
{
    auto reverb = loadReverb();
    ASSERT_NE (reverb, nullptr);
    ASSERT_TRUE (reverb->hasEditor());
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (reverb->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (ReverbHosted, ParametersAsTheHostSeesThem)
{
    auto reverb = loadReverb();
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getName(), "Corvane Reverb");
    EXPECT_EQ (reverb->getPluginDescription().category, "Fx");
    EXPECT_FALSE (reverb->acceptsMidi());
    EXPECT_EQ (reverb->getLatencySamples(), 0);
    EXPECT_NEAR (reverb->getTailLengthSeconds(), 8.52, 1e-3);

    int previousIndex = -1, count = 0;
    for (const auto& spec : parameterSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = corvane::testing::findParameter (*reverb, spec.id);
        ASSERT_NE (parameter, nullptr);
        ++count;
        EXPECT_GT (parameter->getParameterIndex(), previousIndex); // host order is layout order
        previousIndex = parameter->getParameterIndex();
        EXPECT_EQ (parameter->getName (100), spec.name);
        EXPECT_EQ (parameter->getLabel(), spec.label);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-6);
        if (!spec.isFloat())
        {
            EXPECT_EQ (parameter->getNumSteps(), spec.choices.size());
            for (int i = 0; i < spec.choices.size(); ++i)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
            continue;
        }
        // The ends and the middle of the travel show the range and its skew; every text reads back.
        for (const float normalised : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            const float expected = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto text = parameter->getText (normalised, 32);
            EXPECT_NEAR (text.getFloatValue(), expected, 0.006f) << "at " << normalised;
            EXPECT_NEAR (range.convertFrom0to1 (parameter->getValueForText (text)), expected, 0.006f) << text;
        }
    }
    EXPECT_EQ (count, 29);
    EXPECT_EQ (reverb->getParameters().size(), 29);

    auto* decay = corvane::testing::findParameter (*reverb, "decay");
    const auto decayRange = specFor ("decay").range();
    EXPECT_EQ (decay->getText (decay->getDefaultValue(), 32), "2.00");
    EXPECT_NEAR (decayRange.convertFrom0to1 (decay->getValueForText ("12")), 8.0f, 1e-4f);
    EXPECT_NEAR (decayRange.convertFrom0to1 (decay->getValueForText ("0")), 0.1f, 1e-4f);

    auto* bypass = reverb->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, corvane::testing::findParameter (*reverb, "bypass"));
}

TEST (ReverbHosted, ProcessesABlockAndBypassPassesTheInput)
{
    auto reverb = loadReverb();
    ASSERT_NE (reverb, nullptr);
    auto signal = noise (4 * blockSize, 1);
    const auto input = signal;
    render (*reverb, signal);
    EXPECT_NE (signal.left, input.left);

    setPlain (*reverb, "bypass", 1.0f);
    signal = input;
    render (*reverb, signal);
    EXPECT_EQ (signal.left, input.left);
    EXPECT_EQ (signal.right, input.right);

    setPlain (*reverb, "freeze", 1.0f);
    render (*reverb, signal);
    EXPECT_TRUE (std::isinf (reverb->getTailLengthSeconds()));
}

/** Settings away from every default but bypass, so a state that resets anything shows. */
const std::map<juce::String, float>& changedSettings()
{
    static const std::map<juce::String, float> settings {
        { "decay", 3.3f },       { "size", 1.4f },       { "damping", 4000.0f },    { "predelay", 33.0f },
        { "mix", 0.55f },        { "width", 1.3f },      { "output", -2.5f },       { "diffusion", 85.0f },
        { "brightness", 40.0f }, { "hpf", 240.0f },      { "lpf", 7000.0f },        { "air", 35.0f },
        { "earlyLevel", -7.0f }, { "earlySize", 40.0f }, { "earlySpread", 150.0f }, { "modDepth", 30.0f },
        { "modRate", 0.8f },     { "modStereo", 60.0f }, { "duck", 25.0f },         { "duckAttack", 80.0f },
        { "duckRelease", 2.0f }, { "outputPre", 1.0f },  { "toneOn", 1.0f },        { "earlyOn", 1.0f },
        { "modOn", 1.0f },       { "earlyRoom", 2.0f },  { "modMode", 1.0f },
    };
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadChangedReverb()
{
    auto reverb = loadReverb();
    if (reverb == nullptr)
        return reverb;
    for (const auto& [id, value] : changedSettings())
        setPlain (*reverb, id, value);
    Stereo warmUp { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    render (*reverb, warmUp); // the plug-in takes the values in with a block
    return reverb;
}

TEST (ReverbHosted, RestoredStateGivesIdenticalOutput)
{
    auto original = loadChangedReverb();
    ASSERT_NE (original, nullptr);
    auto restored = loadReverb();
    ASSERT_NE (restored, nullptr);
    corvane::testing::restoreState (*restored, corvane::testing::saveState (*original));
    corvane::testing::expectSameParameters (*restored, *original);
    corvane::testing::expectIdenticalOutput (*original, *restored, sampleRate, blockSize, 20 * blockSize);
}

TEST (ReverbHosted, DamagedOrForeignStateLeavesTheParametersAlone)
{
    auto donor = loadReverb();
    ASSERT_NE (donor, nullptr);
    setPlain (*donor, "decay", 6.0f);
    const auto component = corvane::testing::componentStateOf (corvane::testing::saveState (*donor));
    const ComponentState parts (component);
    ASSERT_GT (parts.wrapperData.getSize(), 0u);
    {
        // The way in works: the intact state comes through it.
        auto restored = loadChangedReverb();
        ASSERT_NE (restored, nullptr);
        corvane::testing::restoreState (*restored, hostStateAround (parts.around (parts.chunk)));
        corvane::testing::expectSameParameters (*restored, *donor);
    }
    for (const auto& [what, state] : corvane::testing::statesToRefuse (component, "decay", 1.5f))
    {
        SCOPED_TRACE (what);
        auto reverb = loadChangedReverb();
        auto untouched = loadChangedReverb();
        ASSERT_NE (reverb, nullptr);
        ASSERT_NE (untouched, nullptr);
        corvane::testing::restoreState (*reverb, hostStateAround (state));
        corvane::testing::expectSameParameters (*reverb, *untouched);
    }
}

TEST (ReverbHosted, ProcessingAllocatesNothing)
{
    auto reverb = loadReverb();
    ASSERT_NE (reverb, nullptr);
    const std::vector<corvane::testing::HostedSettings> phases {
        {},
        { { "toneOn", 1.0f }, { "earlyOn", 1.0f }, { "modOn", 1.0f }, { "duck", 60.0f } },
        { { "modMode", 1.0f }, { "earlyRoom", 3.0f }, { "outputPre", 1.0f }, { "output", 6.0f } },
        { { "freeze", 1.0f } },
        { { "bypass", 1.0f } },
        { { "toneOn", 0.0f },
          { "earlyOn", 0.0f },
          { "modOn", 0.0f },
          { "bypass", 0.0f },
          { "freeze", 0.0f } },
    };
    corvane::testing::expectPhasesAllocateNothing (*reverb, blockSize, phases, 8,
                                                   [] (auto& instance, const juce::String& id, float value)
                                                   { setPlain (instance, id, value); });
}

/** An independent RT60: Schroeder's backward integration of a response, and a least-squares line
    through its -5 .. -35 dB part. */
double schroederRt60 (const Stereo& response, double rate)
{
    std::vector<double> remaining (response.left.size() + 1, 0.0);
    for (size_t i = response.left.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) response.left[i] * response.left[i] +
                       (double) response.right[i] * response.right[i];
    double n = 0, st = 0, sd = 0, stt = 0, std = 0;
    for (size_t i = 0; i < response.left.size(); i += 16)
    {
        const double db = 10.0 * std::log10 (remaining[i] / remaining[0]);
        if (db > -5.0 || db < -35.0)
            continue;
        const double t = (double) i / rate;
        n += 1;
        st += t;
        sd += db;
        stt += t * t;
        std += t * db;
    }
    const double slope = (n * std - st * sd) / (n * stt - st * st);
    return -60.0 / slope;
}

TEST (ReverbHosted, MeasuredDecayAgreesWithTheHostedImpulseResponse)
{
    struct Case
    {
        float decay, size;
    };
    for (const auto& c : { Case { 0.5f, 1.0f }, Case { 2.0f, 1.0f }, Case { 2.0f, 0.5f }, Case { 4.0f, 2.0f },
                           Case { 6.0f, 1.5f } })
    {
        SCOPED_TRACE (juce::String ("decay ") + juce::String (c.decay) + ", size " + juce::String (c.size));
        auto reverb = loadReverb();
        ASSERT_NE (reverb, nullptr);
        setPlain (*reverb, "decay", c.decay);
        setPlain (*reverb, "size", c.size);
        setPlain (*reverb, "mix", 1.0f);
        reverb->releaseResources();
        reverb->prepareToPlay (sampleRate, blockSize); // starts fully wet, without a ramp

        const int length = (int) ((0.02 + 3.0 * c.decay + 0.5) * sampleRate);
        Stereo response { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        response.left[0] = 1.0f;
        render (*reverb, response);

        // The values the hosted parameters hold, snapped to their steps.
        const auto plain = [&] (const char* id) {
            return specFor (id).range().convertFrom0to1 (
                corvane::testing::findParameter (*reverb, id)->getValue());
        };
        dsp::FdnReverb::Settings settings;
        settings.decay = plain ("decay");
        settings.size = plain ("size");
        const auto measured = measureDecay (settings, sampleRate);
        ASSERT_TRUE (measured.valid);
        const double independent = schroederRt60 (response, sampleRate);
        EXPECT_NEAR (measured.rt60 / independent, 1.0, 0.05) << measured.rt60 << " s against " << independent;
    }
}
} // namespace
} // namespace corvane::reverb
