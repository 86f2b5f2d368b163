#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace corvane::testing
{
/** What a host hears of a processor's change gestures: the parameter indices that began one and
    that ended one, in order. Message thread. */
struct ParameterGestures : juce::AudioProcessorParameter::Listener
{
    explicit ParameterGestures (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ParameterGestures() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        (starting ? begun : ended).push_back (index);
    }

    juce::AudioProcessor& processor;
    std::vector<int> begun, ended;
};
} // namespace corvane::testing
