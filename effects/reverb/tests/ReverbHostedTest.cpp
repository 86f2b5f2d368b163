/*
 * Runs the built plug-in bundle through a host and checks it from outside. One description of the
 * product, holding its parameters, ranges and test values, feeds both the shared HostedProductTest
 * suite and the helpers used by the tests here. Those tests cover the editor, the tail length and
 * decay texts, bypass and freeze, and finally the decay time. For the last, the decay that
 * measureDecay gives for the same settings must agree with one worked out here from the hosted
 * plug-in's impulse response.
 */
#include "effects/reverb/DecayEstimate.h"
#include "effects/reverb/editor/ReverbEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::reverb
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The description is a function-local static, so it is built on the first call, whoever makes it,
// and the same object serves the suite and the helpers from then on. It is const, so no test can
// alter it for the next.
const HostedProduct& reverbProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Reverb";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // These are plain values: decay, for instance, runs from 0.1 to 8.0 in steps of 0.001 and
        // starts at 2.0. The helpers convert through these ranges, so a range changed in the
        // plug-in has to change here as well, or setPlain would reach a different value than the
        // one asked for.
        p.parameters = {
            P::number ("decay", "Decay", 0.1f, 8.0f, 0.001f, 2.0f, "s", 0.5f),
            P::number ("size", "Size", 0.5f, 2.0f, 0.001f, 1.0f, "x"),
            P::number ("damping", "Damping (Hz)", 1000.0f, 20000.0f, 0.001f, 6000.0f, "Hz", 0.5f),
            P::number ("predelay", "Predelay (ms)", 0.0f, 250.0f, 0.001f, 20.0f, "ms", 0.5f),
            P::number ("mix", "Wet mix", 0.0f, 1.0f, 0.001f, 0.3f, ""),
            P::number ("width", "Stereo width", 0.0f, 2.0f, 0.001f, 1.0f, "x"),
            P::onOff ("bypass", "Bypass", false),
            P::number ("output", "Output", -24.0f, 24.0f, 0.001f, 0.0f, "dB"),
            P::number ("diffusion", "Diffusion", 0.0f, 100.0f, 0.001f, 70.0f, "%"),
            P::number ("brightness", "Brightness", 0.0f, 100.0f, 0.001f, 18.0f, "%"),
            P::number ("hpf", "HPF", 20.0f, 2000.0f, 0.001f, 180.0f, "Hz", 0.5f),
            P::number ("lpf", "LPF", 1000.0f, 20000.0f, 0.001f, 9500.0f, "Hz", 0.5f),
            P::number ("air", "Air", 0.0f, 100.0f, 0.001f, 22.0f, "%"),
            P::number ("earlyLevel", "Early reflections level", -60.0f, 12.0f, 0.001f, -4.0f, "dB"),
            P::number ("earlySize", "Early reflections size", 0.0f, 100.0f, 0.001f, 65.0f, "%"),
            P::number ("earlySpread", "Early reflections spread", 0.0f, 200.0f, 0.001f, 100.0f, "%"),
            P::number ("modDepth", "Modulation depth", 0.0f, 100.0f, 0.001f, 18.0f, "%"),
            P::number ("modRate", "Modulation rate", 0.0f, 10.0f, 0.001f, 0.32f, "Hz", 0.5f),
            P::number ("modStereo", "Modulation stereo", 0.0f, 200.0f, 0.001f, 100.0f, "%"),
            P::number ("duck", "Duck", 0.0f, 100.0f, 0.001f, 0.0f, "%"),
            P::number ("duckAttack", "Duck attack", 0.0f, 1000.0f, 0.001f, 250.0f, "ms", 0.5f),
            P::number ("duckRelease", "Duck release", 0.0f, 8.0f, 0.001f, 1.2f, "s", 0.5f),
            P::onOff ("freeze", "Freeze", false),
            P::onOff ("outputPre", "Output before the mix", false),
            P::onOff ("toneOn", "Tone", false),
            P::onOff ("earlyOn", "Early reflections", false),
            P::onOff ("modOn", "Modulation", false),
            P::choice ("earlyRoom", "Early reflections room",
                       { "Studio Hall A", "Small Room", "Wide Hall", "Tight Plate" }, 0),
            P::choice ("modMode", "Modulation mode", { "Chorus", "Random" }, 0),
        };
        // Away from every default but bypass, so a state that resets anything shows.
        p.changed = {
            { "decay", 3.3f },       { "size", 1.4f },        { "damping", 4000.0f },
            { "predelay", 33.0f },   { "mix", 0.55f },        { "width", 1.3f },
            { "output", -2.5f },     { "diffusion", 85.0f },  { "brightness", 40.0f },
            { "hpf", 240.0f },       { "lpf", 7000.0f },      { "air", 35.0f },
            { "earlyLevel", -7.0f }, { "earlySize", 40.0f },  { "earlySpread", 150.0f },
            { "modDepth", 30.0f },   { "modRate", 0.8f },     { "modStereo", 60.0f },
            { "duck", 25.0f },       { "duckAttack", 80.0f }, { "duckRelease", 2.0f },
            { "outputPre", 1.0f },   { "toneOn", 1.0f },      { "earlyOn", 1.0f },
            { "modOn", 1.0f },       { "earlyRoom", 2.0f },   { "modMode", 1.0f },
        };
        // The decay values in this description all differ: 2.0 by default, 3.3 in changed, 6.0
        // here and 1.5 as the foreign value. A decay read back therefore tells which source it
        // came from.
        p.donor = { { "decay", 6.0f } };
        p.foreignId = "decay";
        p.foreignValue = 1.5f;
        // Choices are given by index, so earlyRoom 3 is "Tight Plate" and modMode 1 is "Random".
        // The last phase names the switches it turns off, among them the freeze set just before
        // it.
        p.phases = {
            {},
            { { "toneOn", 1.0f }, { "earlyOn", 1.0f }, { "modOn", 1.0f }, { "duck", 60.0f } },
            { { "modMode", 1.0f }, { "earlyRoom", 3.0f }, { "outputPre", 1.0f }, { "output", 6.0f } },
            { { "freeze", 1.0f } },
            { { "toneOn", 0.0f }, { "earlyOn", 0.0f }, { "modOn", 0.0f }, { "freeze", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Reverb, HostedProductTest, ::testing::Values (reverbProduct()));

const HostedParameter& specFor (const juce::String& id)
{
    return reverbProduct().parameter (id);
}

// The result may be null when loading fails, so callers assert on it before use. The caller owns
// the instance, and every test loads its own, so no tail or parameter value carries over.
std::unique_ptr<juce::AudioPluginInstance> loadReverb (double rate = sampleRate)
{
    return reverbProduct().load (rate, blockSize);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    reverbProduct().setPlain (instance, id, value);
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
        // The unique_ptr destroys the editor at the end of each pass. This matters because
        // createEditorIfNeeded hands back the existing editor while one is open; only after
        // closing does the next pass build a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (reverb->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out here, while the product description takes it from the Editor
        // constants, so a change to those constants shows up in this test.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
    }
}

TEST (ReverbHosted, TheTailAndTheDecaysTexts)
{
    auto reverb = loadReverb();
    ASSERT_NE (reverb, nullptr);
    // With the defaults this is 0.02 s of predelay + 4 * 2.0 s of decay + 0.5 s = 8.52 s.
    EXPECT_NEAR (reverb->getTailLengthSeconds(), 8.52, 1e-3);
    auto* decay = corvane::testing::findParameter (*reverb, "decay");
    ASSERT_NE (decay, nullptr);
    const auto decayRange = specFor ("decay").range();
    EXPECT_EQ (decay->getText (decay->getDefaultValue(), 32), "2.00");
    // Text outside the range is clamped to its ends: "12" gives 8.0 and "0" gives 0.1.
    EXPECT_NEAR (decayRange.convertFrom0to1 (decay->getValueForText ("12")), 8.0f, 1e-4f);
    EXPECT_NEAR (decayRange.convertFrom0to1 (decay->getValueForText ("0")), 0.1f, 1e-4f);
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
    // The comparison is exact and starts at the first sample after the switch, so neither a fade
    // nor a remainder of the tail from the previous render may show.
    EXPECT_EQ (signal.left, input.left);
    EXPECT_EQ (signal.right, input.right);

    setPlain (*reverb, "freeze", 1.0f);
    // A hosted VST3 receives parameter changes along with its process calls, so a render has to
    // follow the change before the tail length is read. Bypass is still on here, and the tail must
    // be infinite all the same.
    render (*reverb, signal);
    EXPECT_TRUE (std::isinf (reverb->getTailLengthSeconds()));
}

/** An independent RT60: Schroeder's backward integration of a response, and a least-squares line
    through its -5 .. -35 dB part. */
double schroederRt60 (const Stereo& response, double rate)
{
    // remaining[i] is the energy of both channels from sample i to the end. The extra last element
    // stays 0, so the backward loop can read remaining[i + 1] at the last sample.
    std::vector<double> remaining (response.left.size() + 1, 0.0);
    for (size_t i = response.left.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) response.left[i] * response.left[i] +
                       (double) response.right[i] * response.right[i];
    // Sums for the line fit over points (t, d), with t in seconds and d in dB: the count, then t,
    // d, t * t and t * d. The local named std does not hide the namespace, since a name before ::
    // is looked up only among namespaces and types.
    double n = 0, st = 0, sd = 0, stt = 0, std = 0;
    for (size_t i = 0; i < response.left.size(); i += 16)
    {
        // The values are energies, hence 10 and not 20 times the logarithm. Where no energy
        // remains the result is minus infinity, which the range check drops. A silent response
        // gives NaN throughout, and the caller's comparison then fails.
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
    // The slope is negative, in dB per second, and the fitted 30 dB are extended to 60: a slope of
    // -30 gives 2 s.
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

        // Covers the default 20 ms predelay, three times the decay and half a second more: for a
        // decay of 2 s that is 6.52 s. The fit needs the response down to -35 dB, and cutting it
        // short would bend the curve near its end.
        const int length = (int) ((0.02 + 3.0 * c.decay + 0.5) * sampleRate);
        Stereo response { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        response.left[0] = 1.0f;
        render (*reverb, response);

        // The values the hosted parameters hold, snapped to their steps.
        const auto plain = [&] (const char* id) {
            return specFor (id).range().convertFrom0to1 (
                corvane::testing::findParameter (*reverb, id)->getValue());
        };
        // Only decay and size are carried over. The other settings keep the defaults of the
        // struct, just as the hosted instance keeps its own apart from the mix.
        dsp::FdnReverb::Settings settings;
        settings.decay = plain ("decay");
        settings.size = plain ("size");
        const auto measured = measureDecay (settings, sampleRate);
        ASSERT_TRUE (measured.valid);
        const double independent = schroederRt60 (response, sampleRate);
        // The ratio is compared, so the 5 % tolerance means the same for a short decay as for a
        // long one.
        EXPECT_NEAR (measured.rt60 / independent, 1.0, 0.05) << measured.rt60 << " s against " << independent;
    }
}
} // namespace
} // namespace corvane::reverb
