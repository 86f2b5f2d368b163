#pragma once

#include "effects/exciter/ExciterProcessor.h"

namespace corvane::exciter
{
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (Processor& processor);
};
} // namespace corvane::exciter
