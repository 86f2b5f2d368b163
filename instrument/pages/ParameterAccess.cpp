/*
 * Converts between a parameter's real units and the normalised 0 to 1 range in which the host sees
 * it.
 */
#include "instrument/pages/ParameterAccess.h"

namespace corvane::plugin
{
void setParameterWithGesture (kit::PolledParameterAttachment& attachment, float realValue)
{
    attachment.setValueAsCompleteGesture (realValue);
}

void setParameterIfChanged (kit::PolledParameterAttachment& attachment, float realValue)
{
    auto& parameter = attachment.getParameter();
    const auto normalised = parameter.convertTo0to1 (realValue);
    // Compared in normalised form, so a drag that stays on one value sends the host nothing.
    if (!kit::normalisedValuesMatch (normalised, parameter.getValue()))
        parameter.setValueNotifyingHost (normalised);
}

float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* parameter = state.getParameter (id);
    // An unknown id stops a debug build here and reads as 0 in a release build.
    jassert (parameter != nullptr);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}
} // namespace corvane::plugin
