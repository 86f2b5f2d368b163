/*
 * Lets doubler tests write parameters in plain units, read them back by id, capture the normalised
 * values and fill buffers with seeded noise, going through the processor's own parameter objects.
 */
#pragma once

#include "effects/doubler/DoublerProcessor.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::doubler::testing
{
using Values = std::map<juce::String, float>;

/** Sets plain values through the parameters, as the editor does. */
inline void setPlain (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        // A fatal assertion returns from this function only: later entries, in id order, stay
        // unset and the calling test runs on.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

inline float plainValue (Processor& processor, const juce::String& id)
{
    // The id must name an existing parameter, as the pointer is read unchecked.
    return processor.parameterState().getRawParameterValue (id)->load();
}

using corvane::testing::noiseBuffer;

inline juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    return noiseBuffer (channels, samples, seed);
}

/** Every normalised value, in parameter order. */
inline std::vector<float> normalisedValues (Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace corvane::doubler::testing
