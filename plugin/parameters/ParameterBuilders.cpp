#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::plugin
{
std::vector<juce::String> parametersWithoutBypass (const juce::AudioProcessor& processor)
{
    auto* bypass = processor.getBypassParameter();
    std::vector<juce::String> ids;
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || withId->paramID.isEmpty() || parameter == bypass ||
            withId->paramID == "bypass")
            continue;
        ids.push_back (withId->paramID);
    }
    return ids;
}

void addFloatParameter (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                        float minimum, float maximum, float defaultValue, const juce::String& unit,
                        float skew, float interval, juce::AudioParameterFloatAttributes attributes)
{
    layout.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (minimum, maximum, interval, skew),
        defaultValue, std::move (attributes).withLabel (unit)));
}

void addSwitch (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                bool defaultValue)
{
    layout.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

void addChoice (Base::ParameterList& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name,
                                                                    choices, defaultIndex));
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
    addFloatParameter (layout, id, name, minimum, maximum, defaultValue, unit, 1.0f, step);
}
} // namespace corvane::plugin
