#pragma once

#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin
{
/** The item id of "Bypass" in a face's More controls menu. */
inline constexpr int bypassItem = 10;

/** For bypassItem, toggles the processor's bypass parameter in one gesture and repaints the
    editor, while the editor exists; any other result does nothing. Message thread. */
void setBypass (const juce::Component::SafePointer<juce::Component>& editor, juce::AudioProcessor& processor,
                int result);

/** The More controls menu: one item "Bypass", ticked while bypassed, answered by setBypass. */
MenuWithAnswer moreControlsMenu (juce::Component& editor, juce::AudioProcessor& processor);
} // namespace corvane::plugin
