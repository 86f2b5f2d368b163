/*
 * Builds parameter lists with the builder functions, moves each into a product and checks what the
 * product then holds. The first test compares float parameters with a table and sends a value
 * through text and back; the second mixes in a bypass and a parameter with an empty id and reads
 * parametersWithoutBypass. Both rely on the product keeping the order in which entries were added.
 */
#include "plugin/parameters/ParameterBuilders.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
// The least product that can own a parameter list; the tests play no audio and open no editor, so
// the overrides do nothing. The list is taken by value, so callers move it in.
class BuiltProduct : public Base
{
public:
    explicit BuiltProduct (ParameterList list)
        : Base ("Built Product", std::move (list), false, noSidechain, nullptr, false)
    {
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// A parameter the host sees without an id of its own.
class IdLessParameter : public juce::RangedAudioParameter
{
public:
    IdLessParameter()
        : juce::RangedAudioParameter (juce::ParameterID { juce::String(), 1 }, "Hidden")
    {
    }
    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getText (float v, int) const override { return juce::String (v); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float value = 0.0f;
    juce::NormalisableRange<float> range;
};

// The index follows the order of adding, and the entry there must be a float parameter: for a bool
// or an IdLessParameter the cast gives null, which must not be dereferenced.
juce::AudioParameterFloat& floatAt (Base& product, int index)
{
    return *dynamic_cast<juce::AudioParameterFloat*> (product.getParameters()[index]);
}
} // namespace

TEST (ParameterBuilders, GiveVersionOneRangeIntervalSkewDefaultAndLabel)
{
    Base::ParameterList list;
    addFloatParameter (list, "rate", "Rate", 0.1f, 10.0f, 1.0f, "Hz", 0.4f);
    // The two trailing numbers are skew and interval. Rate gives only the skew, so the table
    // expects an interval of 0.001 for it, as for mix, which gives neither.
    addFloatParameter (list, "depth", "Depth", 0.0f, 20.0f, 5.0f, "ms", 1.0f, 0.5f);
    addParameter (list, "mix", "Mix", 0.0f, 100.0f, 50.0f, "%");
    addParameterWithStep (list, "bias", "Bias", -1.0f, 1.0f, 0.0f, "", 0.01f);
    BuiltProduct product (std::move (list));

    struct Expected
    {
        const char* id;
        const char* name;
        float minimum, maximum, interval, skew, defaultValue;
        const char* label;
    };
    const Expected expected[] = {
        { "rate", "Rate", 0.1f, 10.0f, 0.001f, 0.4f, 1.0f, "Hz" },
        { "depth", "Depth", 0.0f, 20.0f, 0.5f, 1.0f, 5.0f, "ms" },
        { "mix", "Mix", 0.0f, 100.0f, 0.001f, 1.0f, 50.0f, "%" },
        { "bias", "Bias", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, "" },
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto& e = expected[i];
        auto& parameter = floatAt (product, i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (parameter.getParameterID(), e.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_EQ (parameter.getName (100), e.name);
        EXPECT_EQ (parameter.getLabel(), e.label);
        EXPECT_FLOAT_EQ (parameter.range.start, e.minimum);
        EXPECT_FLOAT_EQ (parameter.range.end, e.maximum);
        EXPECT_FLOAT_EQ (parameter.range.interval, e.interval);
        EXPECT_FLOAT_EQ (parameter.range.skew, e.skew);
        EXPECT_FALSE (parameter.range.symmetricSkew);
        EXPECT_FLOAT_EQ (parameter.get(), e.defaultValue);

        // The framework's value texts read back to the value they show.
        const auto plain = e.minimum + 0.37f * (e.maximum - e.minimum);
        // For depth the plain value is 0 + 0.37 × 20 = 7.4, off the 0.5 grid; both sides compared
        // below come out of convertFrom0to1, which snaps to the grid and gives 7.5.
        const auto normalised = parameter.convertTo0to1 (plain);
        // AudioParameterFloat keeps its text methods private, so they are called through the base
        // class.
        const juce::AudioProcessorParameter& asHostSees = parameter;
        const auto text = asHostSees.getText (normalised, 0);
        EXPECT_NEAR (parameter.convertFrom0to1 (asHostSees.getValueForText (text)),
                     parameter.convertFrom0to1 (normalised), e.interval);
    }
}

TEST (ParameterBuilders, PresetListSkipsBypassAndIdLessParameters)
{
    Base::ParameterList list;
    addParameter (list, "drive", "Drive", 0.0f, 1.0f, 0.5f, "");
    list.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    list.push_back (std::make_unique<IdLessParameter>());
    // Added after the two entries to be skipped, so finding mix second shows that they are passed
    // over and do not end the list.
    addParameter (list, "mix", "Mix", 0.0f, 100.0f, 100.0f, "%");
    BuiltProduct product (std::move (list));

    const auto ids = parametersWithoutBypass (product);
    std::vector<juce::String> names (ids.begin(), ids.end());
    ASSERT_GE (names.size(), 2u);
    EXPECT_EQ (names[0], "drive");
    EXPECT_EQ (names[1], "mix");
    for (const auto& id : names)
        EXPECT_TRUE (id.isNotEmpty() && id != "bypass") << id;
}
} // namespace corvane::plugin
