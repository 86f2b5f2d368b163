#pragma once

#include "instrument/faces/PerkLook.h"

namespace corvane::reverb
{
/** The look of the Reverb face's child controls, which lie over painted artwork: text buttons show
    only a focus ring, the Freeze key (component property "freeze") is a plus on a display-well
    disc, the bypass toggle a power glyph, and knobs the drawn faces' arc and dome (a dome of 0.75
    of the square without a "domeRatio" property). Message thread. */
class ReverbLook : public perk::PerkLook
{
public:
    ReverbLook();

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
};

/** The sidebar row's category icon, stroked in colour inside box. */
void paintCategoryIcon (juce::Graphics& g, int row, juce::Rectangle<float> box, juce::Colour colour);

/** The engine strip card's section icon (cards 1 to 7), in colour inside box. */
void paintSectionIcon (juce::Graphics& g, int card, juce::Rectangle<float> box, juce::Colour colour);
} // namespace corvane::reverb
