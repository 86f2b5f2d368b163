/*
 * Describes the built compressor bundle to the shared hosting checks, and loads it for the tests.
 * The table of parameters and the settings to try are built once in compressorProduct, and apply
 * goes through that same table. The parameter facts are written out here and not taken from the
 * processor's code, so a parameter changed there must be changed here by hand.
 */
#include "effects/dynamics/compressor/tests/HostedCompressor.h"

#include "effects/dynamics/compressor/CompressorEditor.h"

namespace corvane::compressor::testing
{
const corvane::testing::HostedProduct& compressorProduct()
{
    // Built on the first call by a lambda that runs once, and then kept until the program ends, so
    // callers may hold on to the reference.
    static const corvane::testing::HostedProduct product = []
    {
        using P = corvane::testing::HostedParameter;
        corvane::testing::HostedProduct p;
        // The same macro that loadCompressor uses, so the table and the loaded plug-in come from
        // one bundle.
        p.bundle = CORVANE_COMPRESSOR_BUNDLE;
        p.name = "Corvane Compressor";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        // Listed in host order, so the position counts as well as the content: "model" stands
        // last, away from "mode".
        p.parameters = {
            P::number ("threshold", "Threshold", -80, 0, 0.01f, -18, "dB"),
            P::number ("ratio", "Ratio", 1, 20, 0.01f, 4, ":1", 0.5f),
            P::number ("knee", "Knee", 0, 24, 0.01f, 6, "dB"),
            P::number ("attack", "Attack", 0.01f, 200, 0.01f, 10, "ms", 0.3f),
            P::number ("release", "Release", 5, 2000, 0.01f, 100, "ms", 0.3f),
            P::number ("makeup", "Makeup", -24, 24, 0.01f, 0, "dB"),
            P::number ("lookahead", "Lookahead", 0, 20, 0.01f, 0, "ms"),
            P::number ("sidechainHP", "Key high-pass", 0, 20000, 0.01f, 0, "Hz", 0.3f),
            P::number ("sidechainLP", "Key low-pass", 20, 20000, 0.01f, 20000, "Hz", 0.3f),
            P::number ("bandFrequency", "De-ess band", 1000, 12000, 0.01f, 6000, "Hz", 0.5f),
            P::choice ("mode", "Mode", { "Compressor", "Upward expander", "Gate", "De-esser" }, 0),
            P::choice ("detector", "Detector", { "Peak", "RMS" }, 0),
            P::onOff ("external", "External key", false),
            P::onOff ("bypass", "Bypass", false),
            P::number ("mix", "Mix", 0, 100, 0.01f, 100, "%"),
            P::number ("output", "Output", -24, 24, 0.01f, 0, "dB"),
            P::number ("stereoLink", "Stereo link", 0, 100, 0.01f, 100, "%"),
            P::number ("slope", "Key slope", 6, 48, 6, 6, "dB/oct"),
            P::onOff ("midSide", "Mid / side", false),
            P::onOff ("listen", "Sidechain listen", false),
            P::choice ("model", "Model", { "Clean", "Glue", "Punch", "Vintage", "Opto", "FET", "VCA" }, 0),
        };
        // Values away from the defaults, apart from "mode", which is 0 in both. They fit the steps
        // given above, for example 18 for a slope that moves in sixes. Lookahead, the de-ess band,
        // the external key, bypass and listen are left out.
        p.changed = {
            { "threshold", -31.5f },  { "ratio", 7.0f },          { "knee", 3.0f },
            { "attack", 2.5f },       { "release", 240.0f },      { "makeup", 4.5f },
            { "sidechainHP", 90.0f }, { "sidechainLP", 9000.0f }, { "mode", 0.0f },
            { "detector", 1.0f },     { "mix", 70.0f },           { "output", -2.0f },
            { "stereoLink", 40.0f },  { "slope", 18.0f },         { "midSide", 1.0f },
            { "model", 3.0f },
        };
        // Both values differ from the defaults and from the changed set: threshold is -50 against
        // -18 and -31.5, and model 5 against 0 and 3. With -70 below, the four thresholds can be
        // told apart.
        p.donor = { { "threshold", -50.0f }, { "model", 5.0f } };
        p.foreignId = "threshold";
        p.foreignValue = -70.0f;
        // The first phase changes nothing, so the run starts from the settings the instance
        // already has.
        p.phases = { {}, p.changed, { { "lookahead", 12.0f } } };
        // Small whole numbers are exact in a float, so the loop does reach 6. Models 1 to 3 run
        // with mid/side off, 4 to 6 with it on.
        for (float model = 1; model <= 6; ++model)
            p.phases.push_back ({ { "model", model }, { "midSide", model > 3 ? 1.0f : 0.0f } });
        // Modes 1 and 3 use detector 1, and mode 2 uses detector 0.
        for (float mode = 1; mode <= 3; ++mode)
            p.phases.push_back ({ { "mode", mode }, { "detector", mode == 2 ? 0.0f : 1.0f } });
        p.phases.push_back ({ { "external", 1.0f }, { "slope", 48.0f } });
        p.phases.push_back ({ { "listen", 1.0f } });
        // Turns listening off and the mode back to 0 by name, together with one more move of the
        // lookahead.
        p.phases.push_back ({ { "lookahead", 3.0f }, { "listen", 0.0f }, { "mode", 0.0f } });
        return p;
    }();
    return product;
}

std::unique_ptr<juce::AudioPluginInstance> loadCompressor (double sampleRate, int blockSize,
                                                           corvane::testing::HostedLayout layout)
{
    return corvane::testing::loadBundle (CORVANE_COMPRESSOR_BUNDLE, sampleRate, blockSize, layout);
}

void apply (juce::AudioPluginInstance& instance, const corvane::testing::HostedSettings& settings)
{
    compressorProduct().apply (instance, settings);
}
} // namespace corvane::compressor::testing
