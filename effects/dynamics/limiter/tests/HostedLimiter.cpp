/*
 * Describes the limiter to the shared hosted plug-in tests and forwards loading and parameter
 * setting to that description. limiterProduct builds one HostedProduct on first use, with the
 * identity, latency, parameters and values the checks work from. loadLimiter and apply both go
 * through that same object, so they share one set of expectations.
 */
#include "effects/dynamics/limiter/tests/HostedLimiter.h"

#include "effects/dynamics/limiter/editor/LimiterEditor.h"

namespace corvane::limiter::testing
{
const corvane::testing::HostedProduct& limiterProduct()
{
    static const corvane::testing::HostedProduct product = []
    {
        using P = corvane::testing::HostedParameter;
        // Passes 0.01 for each continuous parameter and a skew of 1 unless one is given, as it is
        // for the release.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, juce::String label, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.01f, defaultValue, label, skew); };
        corvane::testing::HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Limiter";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = 240; // the 5 ms lookahead at 48 kHz
        p.parameters = {
            number ("drive", "Input drive", -24, 24, 0, "dB"),
            number ("ceiling", "Sample ceiling", -24, 0, -1, "dBFS"),
            number ("release", "Release", 5, 2000, 100, "ms", 0.3f),
            P::onOff ("bypass", "Bypass", false),
            number ("threshold", "Threshold", -48, 0, -6, "dB"),
            number ("outputTrim", "Output trim", -24, 24, 0, "dB"),
            P::choice ("knee", "Transfer knee", { "Hard", "Soft" }, 0),
            P::onOff ("truePeak", "True peak", false),
            P::onOff ("autoRelease", "Auto release", false),
            P::onOff ("softClip", "Soft clip", false),
            P::onOff ("delta", "Delta", false),
        };
        // Each value differs from the default above, so a setting that gets lost shows up. Bypass
        // and delta are left out.
        p.changed = {
            { "drive", 9.5f },       { "ceiling", -2.5f },    { "release", 60.0f },
            { "threshold", -14.0f }, { "outputTrim", -1.5f }, { "knee", 1.0f },
            { "truePeak", 1.0f },    { "autoRelease", 1.0f }, { "softClip", 1.0f },
        };
        p.foreignId = "drive";
        p.foreignValue = 20.0f;
        p.finiteRates = { 44100.0, 48000.0, 96000.0 };
        // A phase names just the parameters it sets. The empty one sets none, and delta has a
        // phase to turn it on and another to turn it off before true peak and trim change.
        p.phases = {
            {},
            p.changed,
            { { "delta", 1.0f } },
            { { "delta", 0.0f } },
            { { "truePeak", 0.0f }, { "outputTrim", 6.0f } },
        };
        return p;
    }();
    return product;
}

std::unique_ptr<juce::AudioPluginInstance> loadLimiter (double sampleRate, int blockSize,
                                                        corvane::testing::HostedLayout layout)
{
    return limiterProduct().load (sampleRate, blockSize, layout);
}

void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings)
{
    limiterProduct().apply (instance, settings);
}
} // namespace corvane::limiter::testing
