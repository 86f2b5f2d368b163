/*
 * Draws a knob in layers that must keep their order: the track, the value arc on it, the dome,
 * then the pointer and the hover ring. All sizes but a few line widths and insets follow from the
 * shorter side of bounds, so the knob stays round and centred in an oblong area. Colours are face
 * tokens, except that theme 0 takes its dome and pointer from the constants below.
 */
#include "plugin/drawing/ChoirKnob.h"

#include "design/tokens/Theme.h"
#include "plugin/drawing/FacePainters.h"

#include <cmath>

namespace corvane::choir
{
namespace
{
// The light theme's dome is fixed artwork, whatever its tokens say.
const juce::Colour lightDomeTop (0xffefece6), lightDomeBottom (0xffc9c5bd), lightDomeEdge (0xffa9a59d),
    lightPointer (0xff26383c);
} // namespace

void drawRotaryKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float position, juce::Slider& slider)
{
    using perk::faceColour;
    const bool light = tokens::currentTheme() == 0;
    const auto s = std::min (bounds.getWidth(), bounds.getHeight());
    const auto centre = bounds.getCentre();
    const auto d = s * (float) (double) slider.getProperties().getWithDefault ("domeRatio", 0.75);

    const auto start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
    const auto sweep = juce::degreesToRadians (perk::faceMetric ("--knob-sweep-angle"));
    // With s = 60 the arc's inner edge lies 26.25 from the centre and a dome of ratio 0.75 ends at
    // 22.5, so a gap of 3.75 stays between them. A larger domeRatio narrows it.
    const auto arcRadius = 0.47f * s, stroke = 0.065f * s;
    perk::strokeArc (g, centre, arcRadius, start, start + sweep, stroke, faceColour ("--value-arc-track"));
    // Position 0 still shows a dot at the start.
    const auto shown = juce::jlimit (0.0005f, 1.0f, position);
    perk::strokeArc (g, centre, arcRadius, start, start + sweep * shown, stroke,
                     faceColour (slider.isEnabled() ? "--value-arc" : "--muted"));

    const juce::Rectangle<float> dome (centre.x - d / 2.0f, centre.y - d / 2.0f, d, d);
    const auto top = light ? lightDomeTop : faceColour ("--plugin-display-grid");
    const auto bottom = light ? lightDomeBottom : faceColour ("--plugin-display-well");
    // A radial shade centred up and left of the middle, so the dome looks lit from there.
    juce::ColourGradient shade (top, dome.getX() + 0.35f * d, dome.getY() + 0.22f * d, bottom,
                                dome.getRight(), dome.getBottom(), true);
    // Reaches the bottom colour at 70 percent of the radius and stays flat beyond it.
    if (!light)
        shade.addColour (0.7, bottom);
    g.setGradientFill (shade);
    g.fillEllipse (dome);
    g.setColour (light ? lightDomeEdge : faceColour ("--edge-control"));
    g.drawEllipse (dome.reduced (0.5f), 1.0f);

    // The pointer takes position as given, without the small minimum used for the arc. Angle 0
    // points up because y grows downwards, and a quarter turn gives the direction (1, 0).
    const auto angle = start + sweep * position;
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    g.setColour (light ? lightPointer : faceColour ("--plugin-display-ink"));
    // Runs from 10 to 40 percent of the dome's diameter, so it stays inside the edge. The minimum
    // width of 1.2 takes effect for domes smaller than 20.
    g.drawLine ({ centre + direction * (0.1f * d), centre + direction * (0.4f * d) },
                std::max (0.06f * d, 1.2f));

    if (slider.isMouseOverOrDragging())
    {
        g.setColour (faceColour ("--value-arc"));
        g.drawEllipse (dome.expanded (2.0f), 1.5f);
    }
}
} // namespace corvane::choir
