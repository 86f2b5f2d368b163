#pragma once

#include "effects/width/WidthProcessor.h"

namespace corvane::width
{
/** The Width window. Message thread. */
class Editor : public juce::GenericAudioProcessorEditor
{
public:
    explicit Editor (Processor& owner)
        : juce::GenericAudioProcessorEditor (owner)
    {
    }
};
} // namespace corvane::width
