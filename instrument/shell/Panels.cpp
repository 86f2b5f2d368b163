/*
 * Draws a titled panel with an inner content component, a row of knob pictures and a row of
 * selectable tiles. The two rows work out their geometry from the current width and scale at each
 * use, so a new scale needs only a repaint, while Panel stores bounds in content and has to lay it
 * out again. A press on a tile changes selected and repaints.
 */
#include "instrument/shell/Panels.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

namespace corvane::shell
{
namespace palette = mirelo::palette;

Panel::Panel (juce::String titleText, bool withDot)
    : title (std::move (titleText))
    , accentDot (withDot)
{
    addAndMakeVisible (content);
}

void Panel::setScale (float newScale)
{
    scale = newScale;
    // Changing the scale leaves the panel's own bounds as they are, so JUCE would not call this by
    // itself.
    resized();
    repaint();
}

void Panel::resized()
{
    const int inset = scaled (12.0f, scale);
    const int titleHeight = scaled (30.0f, scale);
    // A 300 by 200 panel at scale 1 gives content 276 by 146 at (12, 42), a margin of 12 on each
    // side below the title. The clamps keep a tiny panel from producing negative sizes.
    content.setBounds (inset, titleHeight + inset, juce::jmax (0, getWidth() - 2 * inset),
                       juce::jmax (0, juce::jmax (getHeight() - titleHeight, 0) - 2 * inset));
}

void Panel::paint (juce::Graphics& g)
{
    mirelo::soft::fillSoftRect (g, getLocalBounds().toFloat(), (float) scaled (10.0f, scale), { 10.0f, 8.0f },
                                palette::raised, palette::surface);
    const int margin = scaled (14.0f, scale);
    juce::Rectangle<int> line (margin, 0, juce::jmax (0, getWidth() - 2 * margin),
                               juce::jmin (getHeight(), scaled (30.0f, scale)));
    if (accentDot)
    {
        const auto box = line.removeFromLeft (juce::jmin (line.getWidth(), scaled (18.0f, scale)));
        const auto diameter = (float) scaled (10.0f, scale);
        g.setColour (palette::accent);
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (box.toFloat().getCentre()));
        line.removeFromLeft (juce::jmin (line.getWidth(), scaled (6.0f, scale)));
    }
    g.setColour (palette::muted);
    g.setFont (juce::Font (9.0f * scale));
    drawTracked (g, title.toUpperCase(), line, 1.3f * scale);
}

PlaceholderKnobs::PlaceholderKnobs (int count)
    : knobCount (count)
{
}

void PlaceholderKnobs::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

void PlaceholderKnobs::paint (juce::Graphics& g)
{
    if (knobCount <= 0)
        return;
    const int cell = getWidth() / knobCount;
    // Leaves 18 for the label below and 14 between neighbours: four knobs in 300 by 80 have cells
    // of 75 and a diameter of 61. With no room for a knob, the labels are skipped too.
    const int diameter = juce::jmin (getHeight() - scaled (18.0f, scale), cell - scaled (14.0f, scale));
    if (diameter <= 0)
        return;
    const int labelHeight = juce::jmin (getHeight(), scaled (16.0f, scale));
    g.setFont (juce::Font (10.0f * scale));
    const auto labelColour = readableFaint();
    for (int i = 0; i < knobCount; ++i)
    {
        const juce::Rectangle<int> face (i * cell + (cell - diameter) / 2, 0, diameter, diameter);
        mirelo::soft::drawSoftKnob (g, face.toFloat(), 0.0f, false, false, false, palette::accent, 0);
        g.setColour (labelColour);
        g.drawText ("--", juce::Rectangle<int> (i * cell, getHeight() - labelHeight, cell, labelHeight),
                    juce::Justification::centred, false);
    }
}

ModeRow::ModeRow (std::vector<juce::String> names)
    : modes (std::move (names))
{
}

void ModeRow::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

int ModeRow::tileWidth() const
{
    const int n = (int) modes.size();
    // One gap fewer than there are tiles: three names in 316 give (316 - 16) / 3 = 100. A very
    // narrow row gives a negative width, which tileBounds turns into 0.
    return n > 0 ? (getWidth() - scaled (8.0f, scale) * (n - 1)) / n : 0;
}

juce::Rectangle<int> ModeRow::tileBounds (int index) const
{
    const int width = tileWidth();
    return { index * (width + scaled (8.0f, scale)), 0, juce::jmax (0, width), getHeight() };
}

void ModeRow::paint (juce::Graphics& g)
{
    const auto corner = (float) scaled (7.0f, scale);
    g.setFont (juce::Font (12.0f * scale));
    for (int i = 0; i < (int) modes.size(); ++i)
    {
        const auto tile = tileBounds (i).toFloat();
        if (i == selected)
        {
            g.setColour (palette::accent.withAlpha (0.18f));
            g.fillRoundedRectangle (tile, corner);
            g.setColour (palette::accent);
            g.drawRoundedRectangle (tile.reduced (0.75f), corner, 1.5f);
            g.setColour (palette::valueText);
        }
        else
        {
            mirelo::soft::fillSoftRect (g, tile, corner, { 7.0f, 5.0f }, palette::raised, palette::surface);
            g.setColour (palette::muted);
        }
        g.drawText (modes[(size_t) i], tile, juce::Justification::centred, false);
    }
}

void ModeRow::mouseDown (const juce::MouseEvent& event)
{
    // A tile and the gap to its right form one step, so with steps of 108 a press at 104, in the
    // gap, still picks tile 0. The minimum of 1 rules out a division by zero.
    const int pitch = juce::jmax (tileWidth() + scaled (8.0f, scale), 1);
    const int index = event.x / pitch;
    // Integer division rounds towards zero, so x = -5 would give index 0; the test on event.x
    // catches that.
    if (event.x >= 0 && index >= 0 && index < (int) modes.size())
    {
        selected = index;
        repaint();
    }
}
} // namespace corvane::shell
