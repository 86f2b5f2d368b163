/*
 * Connects a processor's parameters with the drawn face: reading values, building a key from them,
 * and writing changes back to the host. Writes go through setParameterFromUi, which toggleFromUi
 * also uses, so both send the same gesture sequence.
 */
#include "plugin/drawing/ParameterRoutines.h"

namespace corvane::plugin
{
juce::String describeParameters (const juce::StringArray& names, const drawing::ValueSource& values)
{
    juce::String text;
    // Without a source each value reads 0, so names "a" and "b" give "a=0;b=0;".
    for (const auto& name : names)
        text << name << "=" << (values ? values (name) : 0) << ";";
    return text;
}
} // namespace corvane::plugin

namespace corvane::drawing
{
std::vector<float> collectChildValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    const auto& parameters = processor.getParameters();
    values.reserve ((std::size_t) parameters.size());
    for (const auto* parameter : parameters)
        values.push_back (parameter->getValue());
    return values;
}

bool setParameterFromUi (juce::AudioProcessor& processor, const juce::String& parameterId, float value,
                         const std::function<void()>& repaint)
{
    for (auto* candidate : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate);
        if (parameter == nullptr || parameter->getParameterID() != parameterId)
            continue;
        // The begin and end calls must enclose the change and stay paired, since hosts use them to
        // group automation into one edit. The value is normalised first: on a linear 0 to 10
        // range, 5 is sent as 0.5.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
        if (repaint)
            repaint();
        return true;
    }
    return false;
}

bool toggleFromUi (juce::AudioProcessor& processor, const juce::String& parameterId)
{
    // The current value is converted to the parameter's own units before the 0.5 test, because
    // setParameterFromUi expects those units too.
    for (auto* candidate : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate);
            parameter != nullptr && parameter->getParameterID() == parameterId)
            return setParameterFromUi (processor, parameterId,
                                       parameter->convertFrom0to1 (parameter->getValue()) > 0.5f ? 0.0f
                                                                                                 : 1.0f);
    return false;
}

double scaleOf (const juce::Component& component)
{
    const auto* scale = component.getProperties().getVarPointer ("scale");
    // A string or boolean property also yields 1, even a string that spells a number.
    if (scale == nullptr || !(scale->isDouble() || scale->isInt() || scale->isInt64()))
        return 1.0;
    return (double) *scale;
}
} // namespace corvane::drawing
