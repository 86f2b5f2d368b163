/*
 * Draws the top band and places its three preset buttons around a box with the preset's name.
 * Buttons and box are both cut from presetRegion, the buttons in resized and the box afresh
 * whenever presetBoxBounds is called, so the two calculations have to agree. Changing a button's
 * visibility moves the box at the next paint, but the buttons move only when resized runs.
 */
#include "instrument/shell/Header.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

namespace corvane::shell
{
namespace palette = mirelo::palette;

Header::Header (juce::String titleText, juce::String subtitleText)
    : title (std::move (titleText))
    , subtitle (std::move (subtitleText))
{
    for (auto* button : { &previous, &next, &more })
        addAndMakeVisible (*button);
}

void Header::setPresetName (const juce::String& name)
{
    presetName = name;
    repaint();
}

void Header::setScale (float newScale)
{
    // The buttons' bounds depend on the scale, and the component's own size has not changed, so
    // the layout is run by hand.
    scale = newScale;
    resized();
    repaint();
}

juce::Rectangle<int> Header::presetRegion (int verticalInset) const
{
    const int pad = scaled (14.0f, scale);
    const auto region =
        getLocalBounds().removeFromRight (juce::jmin (getWidth(), pad + scaled (300.0f, scale)));
    // Each inset is capped at half the size, so a small header yields an empty region and not a
    // negative one. At scale 1 a wide header gives 314 - 2 * 14 = 286 pixels.
    return region.reduced (juce::jmin (pad, region.getWidth() / 2),
                           juce::jmin (verticalInset, region.getHeight() / 2));
}

void Header::resized()
{
    const int button = scaled (24.0f, scale);
    auto region = presetRegion (scaled (18.0f, scale));
    const auto place = [&] (juce::Button& b, bool fromLeft)
    {
        // A hidden button takes no width from the region, so the next one on that side moves into
        // its place.
        if (!b.isVisible())
        {
            b.setBounds ({});
            return;
        }
        const int width = juce::jmin (button, region.getWidth());
        b.setBounds (fromLeft ? region.removeFromLeft (width) : region.removeFromRight (width));
    };
    // The order matters on the right: more is placed first and gets the outer edge, next ends up
    // to its left.
    place (previous, true);
    place (more, false);
    place (next, false);
}

juce::Rectangle<int> Header::presetBoxBounds() const
{
    auto box = presetRegion (scaled (14.0f, scale));
    // A step is the 24 of a button plus a gap of 10. With all three buttons visible at scale 1,
    // the box is 286 - 3 * 34 = 184 wide.
    const int step = scaled (34.0f, scale);
    if (previous.isVisible())
        box.removeFromLeft (juce::jmin (step, box.getWidth()));
    for (auto* button : { &next, &more })
        if (button->isVisible())
            box.removeFromRight (juce::jmin (step, box.getWidth()));
    return box;
}

void Header::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll (palette::panel);
    g.setColour (palette::grid);
    const int line = juce::jmin (1, height);
    g.fillRect (0, height - line, width, line);

    const int pad = scaled (14.0f, scale);
    const juce::Rectangle<int> logo (pad, pad,
                                     juce::jmax (0, juce::jmin (width - 2 * pad, scaled (230.0f, scale))),
                                     juce::jmax (0, height - 2 * pad));
    drawLogo (g, logo, scale);

    const auto titleArea = juce::Rectangle<int>::leftTopRightBottom (
        logo.getRight(), 0, juce::jmax (logo.getRight(), width - pad), height);
    // The title sits at the bottom of the upper half and the subtitle at the top of the lower
    // half, so they meet at the middle. The cap keeps the title's top from passing that middle in
    // a low header.
    const int top = juce::jmin (scaled (8.0f, scale), height / 2);
    g.setColour (palette::text);
    g.setFont (titleFont (23.0f * scale));
    g.drawText (title, titleArea.withTop (top).withBottom (height / 2), juce::Justification::centredBottom,
                false);
    g.setColour (palette::muted);
    g.setFont (juce::Font (9.0f * scale));
    g.drawText (subtitle.toUpperCase(), titleArea.withTop (height / 2), juce::Justification::centredTop,
                false);

    const auto box = presetBoxBounds();
    mirelo::soft::drawSoftRect (g, box.toFloat(), (float) scaled (6.0f, scale), { 5.0f, 3.0f },
                                palette::surface, false);
    g.setFont (juce::Font (12.0f * scale));
    g.setColour (presetName.isEmpty() ? readableFaint() : palette::text);
    g.drawText (presetName.isEmpty() ? juce::String ("No preset loaded") : presetName, box,
                juce::Justification::centred, false);
}
} // namespace corvane::shell
