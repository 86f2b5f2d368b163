#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** The credits page: the sound sources of the installed packs and the embedded fonts'
    licences, read again each time the page is shown. Message thread. */
class CreditsSettingsComponent final : public juce::Component
{
public:
    CreditsSettingsComponent();

    void refresh();
    juce::TextEditor& getEditor() noexcept { return editor; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    juce::TextEditor editor;
};
} // namespace mirelo
