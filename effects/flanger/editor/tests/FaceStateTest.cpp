/*
 * Checks what the face shows for given parameters: the wording of its values and the layer state
 * that picks its variants. The text tests feed plain numbers to valueText, stagesText and
 * stereoOffsetText. The state tests set parameters on a Processor, pass it through layerStateOf
 * and compare the keys, whose order counts because the painter takes the first key that has a
 * variant.
 */
#include "effects/flanger/editor/FaceState.h"
#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace corvane::flanger::drawing
{
namespace
{
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// JUCE holds a default as 0 to 1, so it is converted back to the plain units the texts are made
// from.
float plainDefault (Processor& processor, const char* id)
{
    auto* parameter = processor.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

TEST (FlangerFaceTexts, TheDefaultsReadAsTheFaceShowsThem)
{
    Processor processor;
    struct Case
    {
        const char* id;
        const char* text;
    };
    // Ties the parameters' defaults to their wording, so changing either one fails here. The
    // degree sign is given as UTF-8 bytes, which is why the comparison goes through fromUTF8.
    const Case cases[] = {
        { ids::rate, "0.25 Hz" },      { ids::depth, "75 %" },   { ids::manual, "5 ms" },
        { ids::feedback, "40 %" },     { ids::lowCut, "50 Hz" }, { ids::highCut, "8 kHz" },
        { ids::phase, "180\xc2\xb0" }, { ids::width, "100 %" },  { ids::output, "0 dB" },
        { ids::spread, "100 %" },      { ids::mix, "50 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.id, plainDefault (processor, c.id)), juce::String::fromUTF8 (c.text)) << c.id;
    EXPECT_EQ (stagesText (plainDefault (processor, ids::stages)),
               juce::String::fromUTF8 ("4 \xe2\x8c\x83\xe2\x8c\x84"));
    EXPECT_EQ (stereoOffsetText (plainDefault (processor, ids::stereoOffset)), "Stereo Offset  0 %");
}

TEST (FlangerFaceTexts, NumbersDropTheirTrailingZerosAndNegativeZero)
{
    struct Case
    {
        const char* id;
        double value;
        const char* text;
    };
    // The unit is chosen from the value before rounding: 999.9996 is below 1000, so it stays in Hz
    // and reads "1000 Hz", while 1000.0 reads "1 kHz". -0.0004 rounds to zero and must lose its
    // minus.
    const Case cases[] = {
        { ids::highCut, 12500.0, "12.5 kHz" }, { ids::lowCut, 999.9996, "1000 Hz" },
        { ids::output, -0.0004, "0 dB" },      { ids::feedback, -62.5, "-62.5 %" },
        { ids::rate, 0.0204, "0.02 Hz" },      { ids::lowCut, 1000.0, "1 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.id, c.value), c.text) << c.id << " " << c.value;
    // Stage counts outside 2 to 8 are pulled to the nearer end, so -3 reads 2 and 9 reads 8.
    EXPECT_EQ (stagesText (-3.0), juce::String::fromUTF8 ("2 \xe2\x8c\x83\xe2\x8c\x84"));
    EXPECT_EQ (stagesText (9.0), juce::String::fromUTF8 ("8 \xe2\x8c\x83\xe2\x8c\x84"));
}

TEST (FlangerFaceState, TheLayerStateFollowsTheParameters)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, float>> values;
        LayerState expected;
    };
    // The nine numbers are mode, polarity, shape, sync, view, ab, voicing, stereo and gain. The
    // cases fix which parameter wins: a variant of 1 or 2 hides throughZero, invert gives polarity
    // 2 even with negative feedback, and a waveExtra of 3 gives shape 4 although shape itself is
    // 1.
    const Case cases[] = {
        { "defaults", {}, {} },
        { "classic", { { ids::throughZero, 0.0f } }, { 1, 0, 0, 0, 0, 0, 1, 1, 0 } },
        { "tape whatever through-zero says",
          { { ids::variant, 1.0f }, { ids::throughZero, 0.0f } },
          { 2, 0, 0, 0, 0, 0, 1, 1, 0 } },
        { "multi-stage", { { ids::variant, 2.0f } }, { 3, 0, 0, 0, 0, 0, 1, 1, 0 } },
        { "negative feedback", { { ids::feedback, -40.0f } }, { 0, 1, 0, 0, 0, 0, 1, 1, 0 } },
        { "inverted wet whatever the feedback's sign",
          { { ids::feedback, -40.0f }, { ids::invert, 1.0f } },
          { 0, 2, 0, 0, 0, 0, 1, 1, 0 } },
        { "random over a triangle",
          { { ids::shape, 1.0f }, { ids::waveExtra, 3.0f } },
          { 0, 0, 4, 0, 0, 0, 1, 1, 0 } },
        { "triangle", { { ids::shape, 1.0f } }, { 0, 0, 1, 0, 0, 0, 1, 1, 0 } },
        { "sync, extreme, cross, auto gain",
          { { ids::sync, 1.0f }, { ids::voicing, 2.0f }, { ids::stereoMode, 2.0f }, { ids::autoGain, 1.0f } },
          { 0, 0, 0, 1, 0, 0, 2, 2, 1 } },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        for (const auto& [id, value] : c.values)
            setPlain (processor, id, value);
        // The view and the compare slot are not parameters, so they are passed in; 0 and 0 match
        // the expected states.
        const auto state = layerStateOf (processor.parameterState(), 0, 0);
        // Comparing plain lists of numbers lets a failure print all the values, and a different
        // number of keys fails as well.
        std::vector<int> got, expected;
        for (const auto& key : state.keys())
            got.push_back (key.value);
        for (const auto& key : c.expected.keys())
            expected.push_back (key.value);
        EXPECT_EQ (got, expected) << c.what;
    }
}

TEST (FlangerFaceState, TheKeysNameTheVariantsInOrderWithTheViewAndSlot)
{
    Processor processor;
    // Both are 1 here, so that the view and the slot show up in the keys as something other than
    // their zeros.
    const auto state = layerStateOf (processor.parameterState(), 1, 1);
    juce::StringArray names;
    for (const auto& key : state.keys())
        names.add (key.name + "=" + juce::String (key.value));
    // One string checks names, values and order together. Voicing and stereo are 1 at the
    // defaults, not 0.
    EXPECT_EQ (names.joinIntoString (" "),
               "mode=0 polarity=0 shape=0 sync=0 view=1 ab=1 voicing=1 stereo=1 gain=0");
    // The backdrop's cache key at the defaults, view and slot A, in the current theme.
    const auto key = corvane::drawing::backdropKey (layerStateOf (processor.parameterState(), 0, 0).keys());
    // Only the end is compared, since the part before the bar depends on the theme. The values
    // follow the order of keys(), so two states that differ in one of them get different cache
    // keys.
    EXPECT_TRUE (key.endsWith ("|0,0,0,0,0,0,1,1,0")) << key;
}
} // namespace
} // namespace corvane::flanger::drawing
