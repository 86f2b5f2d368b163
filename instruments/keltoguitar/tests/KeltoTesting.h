#pragma once

#include "instruments/keltoguitar/KeltoProcessor.h"

#include <gtest/gtest.h>

namespace corvane::keltoguitar::fixtures
{
/** Sets a parameter to a plain value, as the host would. */
inline void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A parameter's plain value as the audio thread reads it. */
inline float plain (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}
} // namespace corvane::keltoguitar::fixtures
