/*
 * Checks how the synth's parameters are laid out, shown as text and read back, and how the master
 * level in decibels becomes a linear gain. Each test constructs its own Processor and never
 * prepares it for playback, so only parameter handling is involved. Values pass between plain
 * units and the normalised 0 to 1 range that the JUCE calls expect.
 */
#include "instruments/qsynth/SynthProcessor.h"

#include <gtest/gtest.h>

namespace corvane::synth
{
namespace
{
// The id must name an existing parameter, since the result is handed out by reference.
juce::RangedAudioParameter& parameter (Processor& processor, const char* id)
{
    auto* found = processor.parameterState().getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

TEST (SynthParameters, ValuesShowInTheirUnitsAndTypedTextsReadBack)
{
    Processor processor;
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Two parameters can share a unit and differ in decimals: osc2semi moves in whole steps and
    // shows "-7 st", while the continuous envpitch shows "0.00 st".
    for (const auto& c : { Case { "cutoff", 2500.0f, "2500 Hz" }, Case { "attack", 0.2f, "0.20 s" },
                           Case { "output", -18.0618f, "-18.06 dB" }, Case { "osc1level", 0.65f, "0.65" },
                           Case { "osc1octave", 1.0f, "1 oct" }, Case { "osc2semi", -7.0f, "-7 st" },
                           Case { "reverbmix", 25.0f, "25 %" }, Case { "delaytime", 375.0f, "375 ms" },
                           Case { "lforate", 0.3f, "0 Hz" }, Case { "envpitch", 0.0f, "0.00 st" } })
    {
        auto& p = parameter (processor, c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 32), c.text) << c.id;
    }
    auto& cutoff = parameter (processor, "cutoff");
    // Typed text comes back normalised, hence the conversion. The unit may be missing and leading
    // spaces are accepted.
    EXPECT_NEAR (cutoff.convertFrom0to1 (cutoff.getValueForText ("440 Hz")), 440.0f, 1e-2f);
    EXPECT_NEAR (cutoff.convertFrom0to1 (cutoff.getValueForText ("  1200")), 1200.0f, 1e-1f);
    auto& output = parameter (processor, "output");
    EXPECT_NEAR (output.convertFrom0to1 (output.getValueForText ("-6.5 dB")), -6.5f, 1e-3f);
}

TEST (SynthParameters, TheLayoutFollowsTheTable)
{
    Processor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ ((std::size_t) parameters.size(), parameterCount);
    for (std::size_t i = 0; i < parameterCount; ++i)
    {
        const auto& spec = parameterTable()[i];
        SCOPED_TRACE (spec.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), spec.id);
        EXPECT_EQ (p->getName (64), spec.name);
        // Switches and choices hold whole numbers, so their table default is compared rounded
        // down.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()),
                         spec.kind == ParamKind::number ? spec.defaultValue : std::floor (spec.defaultValue));
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, spec.min);
        EXPECT_FLOAT_EQ (range.end, spec.max);
        if (spec.kind == ParamKind::number)
        {
            EXPECT_FLOAT_EQ (range.skew, spec.skew);
            EXPECT_EQ (p->getLabel(), spec.unit);
        }
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ (findParameter (spec.id), &spec);
    }
    EXPECT_EQ (findParameter ("nothing"), nullptr);
    auto& wave = parameter (processor, "osc1wave");
    EXPECT_EQ (wave.getText (0.0f, 16), "Saw");
    EXPECT_EQ (parameter (processor, "osc2wave").getCurrentValueAsText(), "Square");
    // Indices outside the list are clamped to its ends: -3 gives the first hall and 12 the last,
    // at index 4.
    EXPECT_STREQ (hallName (-3), "Concert Hall");
    EXPECT_STREQ (hallName (4), "Scoring Stage");
    EXPECT_STREQ (hallName (12), "Scoring Stage");
}

TEST (SynthParameters, TheDefaultMasterIsAnEighth)
{
    Processor processor;
    EXPECT_EQ (processor.readVoiceSettings().outputGain, 0.125f);
    auto& output = parameter (processor, "output");
    // A value within a tiny distance of the default still gives exactly 0.125, so the rounding of
    // a normalised round trip cannot shift the gain.
    output.setValueNotifyingHost (output.convertTo0to1 (-18.06175f));
    EXPECT_EQ (processor.readVoiceSettings().outputGain, 0.125f);
    output.setValueNotifyingHost (output.convertTo0to1 (-6.0f));
    EXPECT_NEAR (processor.readVoiceSettings().outputGain, 0.501187f, 1e-5f);
    // Normalised 0 is the bottom of the range, -60 dB, which is a gain of 0.001 and not silence.
    output.setValueNotifyingHost (0.0f);
    EXPECT_NEAR (processor.readVoiceSettings().outputGain, 0.001f, 1e-6f);
}
} // namespace
} // namespace corvane::synth
