#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace mirelo
{
/** The theme page: three buttons, the current theme marked. Message thread. */
class AppearanceSettingsComponent final : public juce::Component
{
public:
    AppearanceSettingsComponent();

    void refreshThemeButtons();

    /** The buttons in theme order: Dorvik, Dark, Dorvik Dark. */
    juce::TextButton& getThemeButton (int theme) { return buttons[static_cast<size_t> (theme)]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override { refreshThemeButtons(); }

private:
    std::array<juce::TextButton, 3> buttons;
};
} // namespace mirelo
