#pragma once

#include "instrument/faces/PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>

namespace corvane::perk
{
/** The drawn faces' look for their child controls: arc knobs with a dome, well-style combo
    boxes, power-glyph toggles and focus rings, every colour read from the current theme at paint
    time. Text buttons get only the focus ring; the face paints their labels. Component
    properties: "olive" and "thumb" (combo box styles), "domeRatio" (knob dome, the default ratio otherwise).
    Message thread. */
class PerkLook : public juce::LookAndFeel_V4
{
public:
    /** defaultDomeRatio: the dome of a knob without a "domeRatio" property. */
    explicit PerkLook (double defaultDomeRatio = 0.7)
        : defaultDome (defaultDomeRatio)
    {
    }

    /** value with decimals places, less trailing zeros and a trailing point: 2.50 → "2.5". */
    static juce::String formatValue (double value, int decimals);

    /** The combo text that fits available pixels in font: past the first " - " when too wide,
        then cut from the end with "...". */
    static juce::String fitComboText (juce::String text, const juce::Font& font, float available);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;

    /** Knob pictures painted since construction (each cached one is painted once). */
    int knobRenders() const noexcept { return knobPictures.renderCount(); }

private:
    // Size, dome, theme, value step and enabled state: all a knob's picture depends on.
    using KnobKey = std::tuple<int, int, int, int, int, bool>;

    const double defaultDome;

    static void paintKnob (juce::Graphics& g, float width, float height, float position, float domeRatio,
                           bool enabled);

    // A face shows a few dozen knobs; a drag walks through new steps.
    PictureCache<KnobKey> knobPictures { 1024 };
};
} // namespace corvane::perk
