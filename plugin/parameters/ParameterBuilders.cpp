/*
 * Builds a plug-in's parameters into a layout, then looks up their raw values and ids once they
 * are in use. The float builders all end in addFloatParameter, which settles range, value text and
 * label, so a change there reaches each of them; switches and choices are appended directly. The
 * order of the calls is the order in the layout. Binding needs a state that already holds the
 * parameters.
 */
#include "plugin/parameters/ParameterBuilders.h"

#include "plugin/parameters/ExactValues.h"

#include <cmath>

namespace corvane::plugin
{
void bindRawParameters (juce::AudioProcessorValueTreeState& state, std::initializer_list<RawHandle> handles)
{
    // The atomics belong to the state, so the handles are valid only as long as it lives.
    for (const auto& [handle, id] : handles)
    {
        *handle = state.getRawParameterValue (id);
        // An id the state does not know gives null, so a misspelled one stops here in a debug
        // build.
        jassert (*handle != nullptr);
    }
}

namespace
{
std::vector<juce::String> idsOf (const juce::AudioProcessor& processor, bool withBypass)
{
    auto* bypass = processor.getBypassParameter();
    std::vector<juce::String> ids;
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || withId->paramID.isEmpty())
            continue;
        // Without a bypass parameter the pointer is null and matches nothing; the id "bypass" is
        // then the only test.
        if (!withBypass && (parameter == bypass || withId->paramID == "bypass"))
            continue;
        ids.push_back (withId->paramID);
    }
    return ids;
}
} // namespace

std::vector<juce::String> parametersWithoutBypass (const juce::AudioProcessor& processor)
{
    return idsOf (processor, false);
}

std::vector<juce::String> parameterIds (const juce::AudioProcessor& processor)
{
    return idsOf (processor, true);
}

void addFloatParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                        float minimum, float maximum, float defaultValue, const juce::String& unit,
                        float skew, float interval, juce::AudioParameterFloatAttributes attributes)
{
    const juce::NormalisableRange<float> range (minimum, maximum, interval, skew);
    // Texts the caller brought stay. An empty function from keptDigitsText, as for a stepless
    // range keeping seven decimals, leaves JUCE's own text in place.
    if (attributes.getStringFromValueFunction() == nullptr)
        if (auto text = keptDigitsText (range))
            attributes = std::move (attributes).withStringFromValueFunction (std::move (text));
    layout.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue, std::move (attributes).withLabel (unit)));
}

juce::String unitValueText (float value, const juce::String& unit)
{
    if (unit != "Hz")
        return juce::String (value, 1) + " " + unit;
    // 1500 shows as "1.5 kHz", 440.4 as "440 Hz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + " kHz";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float unitValueFromText (const juce::String& text, const juce::String& unit)
{
    const float number = text.trimStart().getFloatValue();
    // "1.5 kHz" reads as 1.5 and becomes 1500; a text without a leading number gives 0.
    return unit == "Hz" && text.containsAnyOf ("kK") ? number * 1000.0f : number;
}

float geometricSkew (float minimum, float maximum)
{
    // JUCE maps position p to minimum + (maximum - minimum) * p^(1/skew), solved here for p = 0.5.
    // For 20 to 20000 the mean is about 632.5, its share of the range 0.03065, and the skew about
    // 0.199. Needs 0 < minimum < maximum.
    return (float) (std::log (0.5) / std::log ((std::sqrt ((double) minimum * maximum) - minimum) /
                                               ((double) maximum - minimum)));
}

void addUnitParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                       float minimum, float maximum, float defaultValue, const juce::String& unit,
                       bool centreSkew)
{
    // The skew is computed only when asked for, so a linear range may start at 0 or below. The
    // lambdas hold their own copy of the unit because they outlive this call.
    addFloatParameter (
        layout, id, name, minimum, maximum, defaultValue, unit,
        centreSkew ? geometricSkew (minimum, maximum) : 1.0f, unit == "Hz" ? 1.0f : 0.1f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([unit] (float value, int) { return unitValueText (value, unit); })
            .withValueFromStringFunction ([unit] (const juce::String& text)
                                          { return unitValueFromText (text, unit); }));
}

void addSwitch (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                bool defaultValue)
{
    layout.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

void addChoice (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex, int versionHint)
{
    layout.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint },
                                                                    name, choices, defaultIndex));
}

void addParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                   float minimum, float maximum, float defaultValue, const juce::String& unit)
{
    addFloatParameter (layout, id, name, minimum, maximum, defaultValue, unit);
}

void addParameterWithStep (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                           float minimum, float maximum, float defaultValue, const juce::String& unit,
                           float step)
{
    // The step also sets the decimals shown: 0.01 gives two, as in "-3.50".
    addFloatParameter (layout, id, name, minimum, maximum, defaultValue, unit, 1.0f, step);
}
} // namespace corvane::plugin
