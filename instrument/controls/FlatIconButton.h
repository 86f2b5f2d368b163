#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::shell
{
/** The shell's icons in path units: 0 a preset page, 1 a gear, 2 a chevron to the left, 3 (and
    any other kind) a chevron to the right. */
juce::Path makeIconPath (int kind);

/** Three filled 2 × 2 dots in a row, 6 apart: the "more actions" icon. */
juce::Path moreIconPath();
} // namespace corvane::shell

namespace mirelo
{
/** A borderless button showing an icon over the look-and-feel's button background, in the
    theme's text colour ("value-text" when toggled on). It cannot exist without an accessible
    name, which is also its tooltip. Message thread. */
class FlatIconButton : public juce::Button
{
public:
    /** Throws std::invalid_argument when the name is empty or blank. strokeWidth <= 0 fills. */
    FlatIconButton (const juce::String& accessibleName, juce::Path icon, float strokeWidth);

    /** One of corvane::shell::makeIconPath's kinds, stroked at 1.6. */
    FlatIconButton (const juce::String& accessibleName, int iconKind);

    /** The square the icon fills in a button of this size: side min (w, h) - 18 within 0 .. 20. */
    static juce::Rectangle<float> iconArea (juce::Rectangle<int> bounds);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Draws the icon fitted into area, proportions kept. */
    virtual void paintIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

private:
    juce::Path icon;
    float strokeWidth = 1.6f;
};
} // namespace mirelo
