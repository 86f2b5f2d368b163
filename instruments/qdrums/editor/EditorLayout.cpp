/*
 * Places the editor's child components: positions are written in the 1050 by 700 design space and
 * multiplied by one scale taken from the width. resized() first waits for construction and
 * corrects an out-of-range size, then sets bounds, a "scale" property on the controls and, from
 * page, which of them are visible. The painting code draws captions, values and frames at the same
 * design coordinates, so a control moved here has to be moved there too.
 */
#include "instruments/qdrums/editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
namespace
{
// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 4.5 becomes 4 and 61.5 becomes 62.
int roundHalfEven (float value)
{
    return (int) std::nearbyint (value);
}
} // namespace

// Size is rounded apart from position, so a right edge can land a pixel off: at 1.5 the stop
// button gets x 740 and width 39, ending at 779 where the exact edge is 778.5.
juce::Rectangle<int> Editor::scaledRectangle (float s, juce::Rectangle<float> d)
{
    return { roundHalfEven (s * d.getX()), roundHalfEven (s * d.getY()), roundHalfEven (s * d.getWidth()),
             roundHalfEven (s * d.getHeight()) };
}

void Editor::placeScaled (float s, juce::Component& component, float x, float y, float width, float height)
{
    component.setBounds (scaledRectangle (s, { x, y, width, height }));
}

void Editor::resized()
{
    // The framework sizes the editor while the members are still being built.
    if (!constructed)
        return;
    // Hosts and tests may ask for any size; the editor keeps to its limits.
    const int width = std::clamp (getWidth(), 788, 2100), height = std::clamp (getHeight(), 525, 1400);
    if (width != getWidth() || height != getHeight())
    {
        // setSize calls resized() again with the corrected size, and that nested call does the
        // whole layout, so this one has to stop here.
        setSize (width, height);
        return;
    }
    // Only the width sets the scale: 1575 pixels give 1.5 whatever the height is.
    const float s = scale();
    const bool kits = page == 0, mixer = page == 1;

    for (auto* c : std::initializer_list<juce::Component*> {
             &kitSelector,  &previousKit,   &nextKit,      &tabs[0],      &tabs[1],    &tabs[2],
             &padSelector,  &outputKnob,    &velocityKnob, &humaniseKnob, &roomKnob,   &overheadsKnob,
             &widthKnob,    &roomTypeBox,   &nextRoom,     &stepGrid,     &playButton, &stopButton,
             &grooveButton, &tempoSelector, &swingKnob })
        c->getProperties().set ("scale", s);
    for (auto& k : padKnobs)
        k.getProperties().set ("scale", s);
    for (auto& b : kitPieces)
        b.getProperties().set ("scale", s);

    placeScaled (s, tabs[0], 202, 3, 53, 41);
    placeScaled (s, tabs[1], 361, 3, 64, 41);
    placeScaled (s, tabs[2], 436, 3, 75, 41);

    placeScaled (s, previousKit, 744, 8, 24, 31);
    placeScaled (s, kitSelector, 779, 7, 180, 33);
    placeScaled (s, nextKit, 971, 8, 24, 31);
    placeScaled (s, searchField, 13, 130, 168, 26);
    placeScaled (s, outputKnob, 876, 94, 79, 79);
    placeScaled (s, velocityKnob, 789, 433, 34, 34);
    placeScaled (s, humaniseKnob, 789, 561, 34, 34);
    placeScaled (s, padSelector, 959, 367, 74, 25);
    // 441.6 by 136 is sixteen columns of 27.6 and eight rows of 17, the pitch at which
    // paintGrooveState() draws the cells.
    placeScaled (s, stepGrid, 316, 427, 441.6f, 136);
    placeScaled (s, playButton, 454, 386, 28, 28);
    placeScaled (s, stopButton, 493, 387, 26, 26);
    placeScaled (s, tempoSelector, 531, 387, 91, 30);
    placeScaled (s, grooveButton, 797, 387, 28, 30);
    placeScaled (s, stepSizeButton, 634, 387, 66, 30);
    placeScaled (s, copyButton, 713, 387, 29, 30);
    placeScaled (s, pasteButton, 755, 387, 30, 30);
    for (size_t j = 0; j < slotButtons.size(); ++j)
        placeScaled (s, slotButtons[j], 316.0f + 55.2f * (float) j, 575, 50, 24);
    placeScaled (s, swingKnob, 789, 497, 34, 34);
    placeScaled (s, roomKnob, 862, 291, 44, 44);
    placeScaled (s, overheadsKnob, 926, 291, 44, 44);
    placeScaled (s, widthKnob, 991, 291, 44, 44);
    placeScaled (s, roomTypeBox, 934, 237, 83, 26);
    placeScaled (s, nextRoom, 1023, 238, 16, 24);
    constexpr std::array<float, 3> upperX { 859, 923, 986 };
    constexpr std::array<float, 4> lowerX { 857, 900, 950, 994 };
    for (size_t k = 0; k < padKnobs.size(); ++k)
    {
        // The first three knobs form the upper row and the other four the lower one, so knob 3
        // takes lowerX[0].
        if (k < 3)
            placeScaled (s, padKnobs[k], upperX[k], 412, 44, 44);
        else
            placeScaled (s, padKnobs[k], lowerX[k - 3], 532, 38, 38);
    }
    for (size_t k = 0; k < kitPieces.size(); ++k)
        placeScaled (s, kitPieces[k], 206.0f + 70.0f * (float) k, 300, 66, 69);

    // Scale and bounds are set before layoutPage() runs, so the page is laid out with the current
    // ones.
    effectsPage.scale = s;
    effectsPage.setBounds (scaledRectangle (
        s, { effectsPage.originX, effectsPage.originY, effectsPage.designWidth, effectsPage.designHeight }));
    for (auto* child : effectsPage.getChildren())
        child->getProperties().set ("scale", s);
    effectsPage.layoutPage();
    effectsPage.repaint();
    effectsPage.setVisible (page == 2);

    for (auto& h : hints)
    {
        placeScaled (s, *h.hint, h.x, h.y, h.width, h.height);
        // Hints marked kitsPageOnly vanish on the other pages; the rest stay visible on all of
        // them.
        h.hint->setVisible (kits || !h.kitsPageOnly);
        h.hint->getProperties().set ("scale", s);
    }

    for (auto& b : kitPieces)
        b.setVisible (kits);
    for (auto* c :
         std::initializer_list<juce::Component*> { &velocityKnob, &humaniseKnob, &stepGrid, &playButton,
                                                   &stopButton, &grooveButton, &tempoSelector, &swingKnob })
        c->setVisible (kits);
    for (auto* c : sequencerButtons())
    {
        c->setVisible (kits);
        c->getProperties().set ("scale", s);
    }

    for (int l = 0; l < padCount; ++l)
    {
        auto& strip = strips[(size_t) l];
        // The row pitch is 31.5, as in paintMixerPage(): strip 2 starts at 143. The mute button
        // sits 4 lower, which centres its height of 20 in the knob's 28.
        const float y = 80.0f + 31.5f * (float) l;
        for (size_t i = 0; i < strip.knobs.size(); ++i)
        {
            strip.knobs[i].getProperties().set ("scale", s);
            placeScaled (s, strip.knobs[i], 360.0f + 90.0f * (float) i, y, 28, 28);
            strip.knobs[i].setVisible (mixer);
        }
        strip.mute.getProperties().set ("scale", s);
        placeScaled (s, strip.mute, 800, 84.0f + 31.5f * (float) l, 36, 20);
        strip.mute.setVisible (mixer);
    }
}
} // namespace corvane::drums
