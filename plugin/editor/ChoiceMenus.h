#pragma once

#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin
{
/** One item per text (item id index + 1, enabled), the one at the parameter's current plain value
    rounded ticked; the answer hands completion the item id, 0 when dismissed, while the editor is
    open. An id the tree lacks ticks nothing. */
MenuWithAnswer choiceMenu (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
                           const juce::String& parameterId, const juce::StringArray& items,
                           std::function<void (int)> completion);

/** Shows choiceMenu at the anchor. Message thread. */
void chooseFrom (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
                 const juce::String& parameterId, const juce::StringArray& items, juce::Component& anchor,
                 std::function<void (int)> completion);

/** The parameter's own choice texts; empty for an unknown id or a parameter without them. */
juce::StringArray choiceTexts (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

/** chooseFrom with the parameter's own choice texts. Message thread. */
void choose (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
             const juce::String& parameterId, juce::Component& anchor, std::function<void (int)> completion);
} // namespace corvane::plugin
