#pragma once

#include "design/tokens/TokenTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::plugin
{
/** Makes the theme the module's, runs followUp (it may be empty), then sends the editor a
    look-and-feel change and repaints it. Message thread. */
void retheme (juce::Component& editor, tokens::Theme theme, const std::function<void()>& followUp);

/** Re-reads the appearance settings file every 2000 ms while its editor is open: keeps the
    tooltip flag in step and re-themes the editor when the stored theme differs from the one it
    last applied. No message passes between processes; the file is the link. Message thread. */
class ThemeLink : public juce::Timer
{
public:
    /** callback runs after a theme change, before the editor repaints; it may be empty. */
    ThemeLink (juce::Component& editor, std::function<void()> callback);
    ~ThemeLink() override;

    void timerCallback() override;

private:
    juce::Component& editor;
    std::function<void()> callback;
    tokens::Theme lastApplied;
};
} // namespace corvane::plugin
