#pragma once

#include "plugin/controls/PolledParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin
{
/** Sets a value in the parameter's real units as one host gesture in a new undo transaction;
    nothing when the parameter already holds it. Message thread. */
void setParameterWithGesture (kit::PolledParameterAttachment& attachment, float realValue);

/** Sets a value notifying the host, without a transaction or a gesture: for use inside a drag
    whose gesture is already open. Nothing when the parameter already holds it. Message thread. */
void setParameterIfChanged (kit::PolledParameterAttachment& attachment, float realValue);

/** The parameter's current value in its real units; the id must name a parameter of the state. */
float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id);
} // namespace corvane::plugin
