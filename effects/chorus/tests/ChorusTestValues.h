#pragma once

#include "effects/chorus/ChorusProcessor.h"

namespace corvane::chorus::testvalues
{
/** A parameter's value in its own units. */
inline float plainValue (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

/** Sets a parameter in its own units, as a host would, without a gesture. */
inline void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace corvane::chorus::testvalues
