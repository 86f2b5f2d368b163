#pragma once

#include "effects/face/FaceControlParts.h"

namespace corvane::utility
{
/** The Utility's own paints under its kit look: popup items and section headers, labels and the
    slider's text box, in the theme's token colours. Message thread. */
class LookPaints : public drawing::FaceMenuLook
{
public:
    LookPaints();

    /** Menus, text fields, labels and slider boxes on "--panel" in "--text", outlined in
        "--edge-required", highlighted in "--selected-strong-bg" and "--selected-strong-ink". */
    void applyThemeColours();

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
};
} // namespace corvane::utility
