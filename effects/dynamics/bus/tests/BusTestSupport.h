#pragma once

#include "effects/dynamics/bus/BusProcessor.h"

namespace corvane::bus::testing
{
/** Sets a parameter to a plain value, as a host would. */
inline void setPlain (Processor& p, const char* id, float value)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plain (const Processor& p, const char* id)
{
    return p.parameterState().getRawParameterValue (id)->load();
}

inline juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace corvane::bus::testing
