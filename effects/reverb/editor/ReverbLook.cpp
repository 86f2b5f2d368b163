/*
 * Paints the Freeze key and the small line icons of the Reverb face. An icon function picks a
 * shape by index, builds it as a juce::Path from fractions of the given box through BoxPoints, and
 * hands the finished path to strokeIcon, so the shapes share one line weight and scale with their
 * box. Card 1 differs: it fills dots directly and returns before the stroke. An index with no
 * shape draws nothing.
 */
#include "effects/reverb/editor/ReverbLook.h"

#include "instrument/faces/FacePrimitives.h"

#include <cmath>
#include <cstdlib>

namespace corvane::reverb
{
namespace
{
// In the units of the graphics context, not of the box: a larger box gives a larger icon with the
// same line weight.
constexpr float iconStroke = 1.3f;

void strokeIcon (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (
        path, juce::PathStrokeType (iconStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** Maps fractions of the box to its points. */
struct BoxPoints
{
    juce::Rectangle<float> box;
    juce::Point<float> operator() (float u, float v) const
    {
        // Fractions below 0 or above 1 are allowed and land outside the box, which suits control
        // points. With x 10 and width 20, u 0.25 gives 15.
        return { box.getX() + u * box.getWidth(), box.getY() + v * box.getHeight() };
    }
    juce::Rectangle<float> rect (float u0, float v0, float u1, float v1) const
    {
        return { (*this) (u0, v0), (*this) (u1, v1) };
    }
};

void addLine (juce::Path& path, juce::Point<float> from, juce::Point<float> to)
{
    path.startNewSubPath (from);
    path.lineTo (to);
}

// The first corner opens a new sub-path and the rest are joined by lines; closing it draws the
// last edge, so callers don't repeat the first corner.
void addPolygon (juce::Path& path, const BoxPoints& at,
                 std::initializer_list<std::pair<float, float>> corners)
{
    bool first = true;
    for (const auto& [u, v] : corners)
    {
        if (first)
            path.startNewSubPath (at (u, v));
        else
            path.lineTo (at (u, v));
        first = false;
    }
    path.closeSubPath();
}

// The curve starts at the path's current point, so a sub-path must already be open.
void addCubic (juce::Path& path, const BoxPoints& at, float u1, float v1, float u2, float v2, float u3,
               float v3)
{
    path.cubicTo (at (u1, v1), at (u2, v2), at (u3, v3));
}

// Damping and Ducking: a flat top, an S-curve down, a flat bottom.
void addShelf (juce::Path& path, const BoxPoints& at, float startU, float endU)
{
    // The S runs from u 0.3 to 0.8, so startU belongs left of 0.3 and endU right of 0.8. Both
    // control points sit at u 0.55, level with their own ends, so the curve meets the flats
    // without a corner.
    path.startNewSubPath (at (startU, 0.2f));
    path.lineTo (at (0.3f, 0.2f));
    addCubic (path, at, 0.55f, 0.2f, 0.55f, 0.85f, 0.8f, 0.85f);
    path.lineTo (at (endU, 0.85f));
}
} // namespace

ReverbLook::ReverbLook()
    : PerkLook (0.75)
{
}

void ReverbLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // A button without the property counts as not being the Freeze key and takes the inherited
    // drawing.
    if (!(bool) button.getProperties().getWithDefault ("freeze", false))
    {
        PerkLook::drawToggleButton (g, button, highlighted, down);
        return;
    }
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();
    g.setColour (perk::faceColour ("--plugin-display-well"));
    g.fillEllipse (bounds);
    const auto ink = on ? perk::faceColour ("--value-arc-gold") : juce::Colours::white;
    const auto centre = bounds.getCentre();
    g.setColour (ink);
    // The arms have a fixed length: on a 22 square key they run from 6 to 16.
    g.drawLine (centre.x - 5.0f, centre.y, centre.x + 5.0f, centre.y, 1.4f);
    g.drawLine (centre.x, centre.y - 5.0f, centre.x, centre.y + 5.0f, 1.4f);
    // Inset by half the 1.5 stroke, so the ring's outer edge meets the disc's edge and stays
    // within the bounds.
    if (on)
        g.drawEllipse (bounds.reduced (0.75f), 1.5f);
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (perk::faceColour ("--value-arc"));
        g.drawEllipse (bounds.expanded (1.5f), 1.5f);
    }
}

void paintCategoryIcon (juce::Graphics& g, int row, juce::Rectangle<float> box, juce::Colour colour)
{
    const BoxPoints at { box };
    juce::Path path;
    switch (row)
    {
        case 0:
            path.addRoundedRectangle (at.rect (0.1f, 0.1f, 0.9f, 0.9f), 1.5f);
            // Two lines each way divide the rounded square into three by three cells.
            for (const auto f : { 0.37f, 0.63f })
            {
                addLine (path, at (f, 0.1f), at (f, 0.9f));
                addLine (path, at (0.1f, f), at (0.9f, f));
            }
            break;
        case 1:
        case 4:
            path.startNewSubPath (at (0.1f, 0.9f));
            path.lineTo (at (0.1f, 0.5f));
            // Control points at v 0 don't pull the arch to the top of the box: halfway along, v is
            // 0.125.
            addCubic (path, at, 0.1f, 0.0f, 0.9f, 0.0f, 0.9f, 0.5f);
            path.lineTo (at (0.9f, 0.9f));
            break;
        case 2:
            addPolygon (path, at, { { 0.25f, 0.2f }, { 1.0f, 0.2f }, { 0.75f, 0.8f }, { 0.0f, 0.8f } });
            break;
        case 3:
            addPolygon (path, at, { { 0.5f, 0.0f }, { 1.0f, 0.5f }, { 0.5f, 1.0f }, { 0.0f, 0.5f } });
            break;
        case 5:
            for (const auto wave : { 0.25f, 0.5f, 0.75f })
            {
                path.startNewSubPath (at (0.0f, wave));
                // The control points lie 0.2 above and below the line, but the curve itself strays
                // only about 0.06 from it.
                addCubic (path, at, 0.25f, wave - 0.2f, 0.6f, wave + 0.2f, 1.0f, wave);
            }
            break;
        case 6:
            path.startNewSubPath (at (0.2f, 0.85f));
            // Three curves joined end to end, from lower left over the top to lower right; closing
            // the path adds the flat base at v 0.85.
            addCubic (path, at, -0.2f, 0.85f, -0.1f, 0.4f, 0.3f, 0.45f);
            addCubic (path, at, 0.35f, 0.0f, 0.85f, 0.05f, 0.85f, 0.45f);
            addCubic (path, at, 1.1f, 0.5f, 1.1f, 0.85f, 0.85f, 0.85f);
            path.closeSubPath();
            break;
        case 7:
            path.addRoundedRectangle (at.rect (0.05f, 0.15f, 0.95f, 0.85f), 1.5f);
            for (const auto v : { 0.325f, 0.5f, 0.675f })
                addLine (path, at (0.05f, v), at (0.95f, v));
            break;
        case 8:
            path.addEllipse (at.rect (0.3f, 0.05f, 0.7f, 0.45f));
            addLine (path, at (0.5f, 0.45f), at (0.5f, 0.8f));
            addLine (path, at (0.2f, 0.95f), at (0.8f, 0.95f));
            break;
        default:
            return;
    }
    strokeIcon (g, path, colour);
}

void paintSectionIcon (juce::Graphics& g, int card, juce::Rectangle<float> box, juce::Colour colour)
{
    const BoxPoints at { box };
    juce::Path path;
    switch (card)
    {
        case 1:
        {
            // Dots, not strokes.
            constexpr int dots = 28;
            const auto centre = box.getCentre();
            // Taken from the height alone, so the ring of dots stays round in a wide box.
            const auto radius = 0.42f * box.getHeight();
            g.setColour (colour);
            for (int k = 0; k < dots; ++k)
            {
                const auto angle = (float) k * juce::MathConstants<float>::twoPi / (float) dots;
                const juce::Point<float> dot (centre.x + radius * std::cos (angle),
                                              centre.y + radius * std::sin (angle));
                g.fillEllipse (juce::Rectangle<float> (1.8f, 1.8f).withCentre (dot));
            }
            return;
        }
        case 2:
            path.startNewSubPath (at (0.0f, 0.5f));
            for (int i = 1; i <= 10; ++i)
            {
                // The zigzag dies away: the first point swings 0.38 from the middle, the tenth
                // 0.04. Odd points go up, even ones down.
                const auto swing = 0.42f * (1.0f - (float) i / 11.0f);
                path.lineTo (at (0.04f * (float) i, (i % 2) != 0 ? 0.5f - swing : 0.5f + swing));
            }
            path.lineTo (at (1.0f, 0.5f));
            break;
        case 3:
            addShelf (path, at, 0.05f, 0.95f);
            break;
        case 4:
            path.addEllipse (at.rect (0.2f, 0.1f, 0.58f, 0.9f));
            path.addEllipse (at.rect (0.42f, 0.1f, 0.8f, 0.9f));
            break;
        case 5:
            path.startNewSubPath (at (0.0f, 0.5f));
            // Three half waves, up, down, up; control points at v 0 and 1 give peaks at 0.125 and
            // 0.875.
            addCubic (path, at, 0.12f, 0.0f, 0.25f, 0.0f, 0.35f, 0.5f);
            addCubic (path, at, 0.45f, 1.0f, 0.58f, 1.0f, 0.68f, 0.5f);
            addCubic (path, at, 0.78f, 0.0f, 0.9f, 0.0f, 1.0f, 0.5f);
            break;
        case 6:
            for (int k = 0; k < 7; ++k)
            {
                const auto u = 0.12f * (float) (k + 1);
                // The third bar is the tallest, its top at v 0.2; the first reaches 0.48 and the
                // seventh 0.76.
                addLine (path, at (u, 0.9f), at (u, 0.9f - 0.7f * (1.0f - (float) std::abs (k - 2) / 5.0f)));
            }
            break;
        case 7:
            addShelf (path, at, 0.0f, 1.0f);
            break;
        default:
            return;
    }
    strokeIcon (g, path, colour);
}
} // namespace corvane::reverb
