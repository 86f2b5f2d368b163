/*
 * Describes the gain plug-in to the shared tools for hosted tests and wraps those tools in short
 * helpers. The description is built once and holds the bundle, the parameters, the editor size and
 * sets of values for the shared tests. The helpers load the bundle in stereo, find and set
 * parameters, and make signals that are then rendered in place; setting a parameter goes through
 * the description.
 */
#include "effects/gain/tests/HostedGain.h"

#include "effects/gain/editor/GainEditor.h"

#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace corvane::gain::testing
{
const corvane::testing::HostedProduct& gainProduct()
{
    // A lambda fills the object during the first call. Initialising a local static happens once
    // even if threads arrive together, and the reference handed out stays valid.
    static const corvane::testing::HostedProduct product = []
    {
        using P = corvane::testing::HostedParameter;
        corvane::testing::HostedProduct p;
        p.bundle = CORVANE_GAIN_BUNDLE;
        p.name = "Corvane Gain";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.hasEditor = true;
        p.passesNonFiniteInput = true;
        // Values are in plain units: gain runs from -60 to 12 dB in steps of 0.01 with a default
        // of 0.
        p.parameters = {
            P::number ("gain", "Gain", -60.0f, 12.0f, 0.01f, 0.0f, "dB", 2.5f),
            P::number ("pan", "Pan", -1.0f, 1.0f, 0.001f, 0.0f),
            P::onOff ("bypass", "Bypass", false),
            P::number ("inputTrim", "Input trim", -24.0f, 24.0f, 0.01f, 0.0f, "dB"),
            P::number ("outputTrim", "Output trim", -24.0f, 24.0f, 0.01f, 0.0f, "dB"),
            P::number ("balance", "Balance", -1.0f, 1.0f, 0.001f, 0.0f),
            P::number ("width", "Stereo width", 0.0f, 200.0f, 0.01f, 100.0f, "%"),
            P::onOff ("mono", "Mono", false),
            P::onOff ("invertL", "Invert left", false),
            P::onOff ("invertR", "Invert right", false),
            P::onOff ("swap", "Swap left and right", false),
        };
        // Away from every default but bypass, so a state that resets anything shows.
        p.changed = { { "gain", -3.5f },       { "pan", 0.25f },     { "inputTrim", 2.0f },
                      { "outputTrim", -1.0f }, { "balance", -0.3f }, { "width", 150.0f },
                      { "invertR", 1.0f },     { "swap", 1.0f },     { "mono", 1.0f },
                      { "invertL", 1.0f } };
        p.donor = { { "gain", -12.0f } };
        p.foreignId = "gain";
        p.foreignValue = -30.0f;
        // Starts from no changes. The last set returns to their defaults just the four settings
        // that the third one changes.
        p.phases = {
            {},
            { { "gain", -12.0f }, { "pan", 0.4f } },
            { { "inputTrim", 3.0f }, { "width", 40.0f }, { "mono", 1.0f }, { "invertL", 1.0f } },
            { { "inputTrim", 0.0f }, { "width", 100.0f }, { "mono", 0.0f }, { "invertL", 0.0f } },
        };
        return p;
    }();
    return product;
}

std::unique_ptr<juce::AudioPluginInstance> loadGain (double sampleRate, int blockSize)
{
    return corvane::testing::loadBundle (CORVANE_GAIN_BUNDLE, sampleRate, blockSize,
                                         corvane::testing::HostedLayout::stereo());
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // The qualified name matters: without it this function would call itself without end.
    return corvane::testing::findParameter (instance, id);
}

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue)
{
    gainProduct().setPlain (instance, id, plainValue);
}

Stereo constant (float left, float right, int numSamples)
{
    return { std::vector<float> ((size_t) numSamples, left),
             std::vector<float> ((size_t) numSamples, right) };
}

Stereo noise (int numSamples, int seed)
{
    // The same seed gives the same signal, so separate runs can be fed identical input.
    juce::Random random (seed);
    Stereo signal { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        // Maps 0 to 1 onto -1 to 1. Both channels draw in turn from one generator, so they differ
        // from each other.
        signal.left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        signal.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }
    return signal;
}

void render (juce::AudioProcessor& processor, Stereo& signal, int blockSize)
{
    // Points into the signal's vectors, so the result replaces the input. The length is taken from
    // left, so right must be at least as long.
    float* channels[] = { signal.left.data(), signal.right.data() };
    corvane::testing::render (processor, channels, 2, (int) signal.left.size(), blockSize);
}
} // namespace corvane::gain::testing
