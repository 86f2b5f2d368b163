#pragma once

#include "app/engine/callback/Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** True while the engine records or its recorder is still writing a take: device changes then
    would cut the take. */
bool isEngineRecording (const Engine& engine);

/** One text of a settings page: single lines are left-aligned, centred vertically and shortened
    with an ellipsis; wrapped texts sit top-left on at most two lines. */
void drawPageText (juce::Graphics& g, const juce::String& text, juce::Colour colour, float height, bool bold,
                   juce::Rectangle<int> area, bool wrapped = false);
} // namespace mirelo
