#pragma once

#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace corvane::plugin
{
/** "name=value;" for each name in order, the value from the source; a face's cache key. */
juce::String describeParameters (const juce::StringArray& names, const drawing::ValueSource& values);
} // namespace corvane::plugin

namespace corvane::drawing
{
/** Every parameter's normalised value, in the processor's parameter order. */
std::vector<float> collectChildValues (const juce::AudioProcessor& processor);

/** Sets the parameter of that id to a value in its own units as one host gesture, then runs
    repaint when given; false, and nothing done, for an unknown id. Message thread. */
bool setParameterFromUi (juce::AudioProcessor& processor, const juce::String& parameterId, float value,
                         const std::function<void()>& repaint = {});

/** Flips a switch parameter from the face as one host gesture: to 0 when its value is above 0.5,
    else to 1; false, and nothing done, for an unknown id. Message thread. */
bool toggleFromUi (juce::AudioProcessor& processor, const juce::String& parameterId);

/** The component's "scale" property; 1 when absent or not a number. */
double scaleOf (const juce::Component& component);
} // namespace corvane::drawing
