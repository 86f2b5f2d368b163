/*
 * Paints the doubler's buttons, toggles, combo boxes and sliders as a JUCE look-and-feel. JUCE
 * calls the draw methods during painting. They tell controls apart by the component's name
 * (buttons) or its properties (sliders), so those strings are a contract with the code that builds
 * the controls. Sizes are mostly design units multiplied by the component's scale, while the
 * rotary knob derives its sizes from its own area. Colours are looked up by token name at each
 * paint; the popup menu's colours are instead stored ahead by applyMenuColours.
 */
#include "effects/doubler/DoublerLook.h"

#include "design/kit/KitColours.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/Theme.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>

namespace corvane::doubler
{
namespace
{
using perk::faceColour;

float scaleOf (const juce::Component& component)
{
    return (float) drawing::scaleOf (component);
}

// Moves the edges in by half a pixel so that a one-pixel stroke, which is centred on its path,
// stays wholly inside r. A rectangle narrower or lower than one pixel gives a zero size, not a
// negative one.
juce::Rectangle<float> insetByHalf (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (0.0f, r.getWidth() - 1.0f),
             std::max (0.0f, r.getHeight() - 1.0f) };
}

void outline (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (insetByHalf (r), corner, 1.0f);
}

// Traces 32 points around the centre, starting straight below it. Of every four points the first
// and last lie on the outer radius, so points 3 and 4, 7 and 8 and so on pair up into eight
// flat-topped teeth. The tooth made of points 31 and 0 gets its top from closeSubPath.
void drawGear (juce::Graphics& g, juce::Point<float> centre, float s, juce::Colour colour)
{
    juce::Path gear;
    for (int i = 0; i < 32; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / 32.0f;
        const float radius = ((i & 3) == 0 || (i & 3) == 3 ? 12.0f : 9.5f) * s;
        const juce::Point<float> p (centre.x + std::sin (a) * radius, centre.y + std::cos (a) * radius);
        if (i == 0)
            gear.startNewSubPath (p);
        else
            gear.lineTo (p);
    }
    gear.closeSubPath();
    g.setColour (colour);
    g.strokePath (gear, juce::PathStrokeType (1.6f * s));
    g.drawEllipse (juce::Rectangle<float> (8.0f * s, 8.0f * s).withCentre (centre), 1.6f * s);
}

// Draws the glyph for a button name, centred on c. A name that matches none of the branches draws
// nothing, which leaves the button with its bare pill.
void drawIcon (juce::Graphics& g, const juce::String& name, juce::Point<float> c, float s)
{
    g.setColour (faceColour ("--text"));
    if (name == "previous")
    {
        perk::drawChevron (g, c, 14.0f * s, 1, faceColour ("--text").getARGB(), 2.0f * s);
    }
    else if (name == "save")
    {
        g.drawRoundedRectangle (c.x - 8.0f * s, c.y - 8.5f * s, 16.0f * s, 17.0f * s, 1.5f * s, 1.5f * s);
        g.fillRect (c.x - 5.0f * s, c.y - 8.5f * s, 10.0f * s, 6.0f * s);
        g.drawRect (juce::Rectangle<float> (c.x - 5.0f * s, c.y - 0.5f * s, 10.0f * s, 6.0f * s), 1.2f * s);
    }
    else if (name == "menu")
    {
        // Three dots in a row, their centres at -6, 0 and +6 units from c.
        for (int k = -1; k <= 1; ++k)
            g.fillEllipse (
                juce::Rectangle<float> (3.2f * s, 3.2f * s).withCentre ({ c.x + 6.0f * s * (float) k, c.y }));
    }
}
} // namespace

// Four colours serve all voices: the index wraps, so voice 5 takes the same colour as voice 1. A
// negative index counts as 0.
juce::Colour voiceColour (int voice)
{
    static constexpr const char* names[] = { "--plugin-band-high", "--plugin-band-low",
                                             "--plugin-band-low-mid", "--plugin-band-high-mid" };
    return faceColour (names[std::max (voice, 0) & 3]);
}

// Under theme 0 a lit pill is a solid accent shape with no outline, hence the early return. All
// other cases get a fill and a one-pixel outline, which takes the accent colour when lit.
void drawPill (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool on)
{
    if (on && tokens::currentTheme() == 0)
    {
        g.setColour (kit::accentInk());
        g.fillRoundedRectangle (r, corner);
        return;
    }
    g.setColour (faceColour (on ? "--selected-strong-bg" : "--surface"));
    g.fillRoundedRectangle (r, corner);
    outline (g, r, corner, on ? kit::accentInk() : faceColour ("--edge-control"));
}

DoublerLook::DoublerLook()
{
    // drawComboBox draws the box's text; the box's own label and its nothing-selected text stay unseen.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
}

// setColour stores plain colour values, so menus keep the ones taken here until this runs again.
// Call it after whatever changes the face colours; the draw methods need no such call, as they
// look theirs up on each paint.
void DoublerLook::applyMenuColours()
{
    setColour (juce::PopupMenu::backgroundColourId, faceColour ("--panel"));
    setColour (juce::PopupMenu::textColourId, faceColour ("--text"));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, faceColour ("--selected-bg"));
    setColour (juce::PopupMenu::highlightedTextColourId, faceColour ("--selected-ink"));
}

// Picks the background by the button's name. Names that start with "count" or "compare" match by
// prefix, so several buttons can share a style. A name handled here usually needs its counterpart
// in drawButtonText, which repeats the same tests for the label.
void DoublerLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const float s = scaleOf (button);
    auto r = button.getLocalBounds().toFloat();
    // A pressed button shrinks by one unit on each side: at scale 1, 40 by 20 becomes 38 by 18.
    // The gear and the icons use just the centre, so they keep their size.
    if (down)
        r = { r.getX() + s, r.getY() + s, std::max (0.0f, r.getWidth() - 2.0f * s),
              std::max (0.0f, r.getHeight() - 2.0f * s) };
    const auto name = button.getName();
    if (name.startsWith ("count"))
    {
        drawPill (g, r, 6.0f * s, button.getToggleState());
    }
    else if (name == "bank")
    {
        g.setColour (faceColour ("--surface"));
        g.fillRoundedRectangle (r, 6.0f * s);
        outline (g, r, 6.0f * s, faceColour ("--edge-control"));
    }
    else if (name.startsWith ("compare"))
    {
        // An unselected compare button has no background at all; the selected one gets a bar two
        // units high along its bottom edge.
        if (button.getToggleState())
        {
            g.setColour (faceColour ("--value-arc"));
            g.fillRect (r.getX(), r.getBottom() - 2.0f * s, r.getWidth(), 2.0f * s);
        }
    }
    else if (name == "settings")
    {
        drawGear (g, r.getCentre(), s, faceColour ("--text").withMultipliedAlpha (highlighted ? 1.0f : 0.9f));
    }
    else
    {
        drawPill (g, r, 9.0f * s, false);
        drawIcon (g, name, r.getCentre(), s);
    }
}

void DoublerLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = scaleOf (button);
    const auto name = button.getName();
    auto r = button.getLocalBounds().toFloat();
    // Height doubles as the switch for drawing: it stays 0 for names without a branch below, such
    // as the gear and icon buttons, and their text is then skipped.
    float height = 0.0f;
    juce::Colour colour = faceColour ("--text");
    if (name.startsWith ("count"))
    {
        height = 11.0f * s;
        if (button.getToggleState())
            colour = faceColour ("--selected-strong-ink");
    }
    else if (name == "bank")
    {
        height = 10.0f * s;
    }
    else if (name.startsWith ("compare"))
    {
        height = 13.0f * s;
        // Keeps the label clear of the selection bar that drawButtonBackground puts there. The
        // strip is removed whether or not the button is selected, so the text does not jump on a
        // toggle.
        r.removeFromBottom (2.0f * s);
        if (!button.getToggleState())
            colour = faceColour ("--muted");
    }
    if (height > 0.0f)
        perk::drawLabel (g, button.getButtonText(), r, height, juce::Justification::centred, false,
                         colour.getARGB());
}

void DoublerLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float s = scaleOf (button);
    const auto r = button.getLocalBounds().toFloat();
    const float h = r.getHeight();
    const bool on = button.getToggleState();
    g.setColour (on ? faceColour ("--selected-strong-bg")
                    : faceColour ("--surface").interpolatedWith (faceColour ("--plugin-display-well"), 0.5f));
    g.fillRoundedRectangle (r, h / 2.0f);
    g.setColour (faceColour ("--edge-required"));
    // The corner is half the inset height, so the outline's ends stay round: a height of 20 leaves
    // 19 after the inset, and a radius of 9.5.
    g.drawRoundedRectangle (insetByHalf (r), std::max (0.0f, (h - 1.0f) / 2.0f), 1.0f);

    // The thumb rests four units from either end. At scale 1 in a width of 40 its left edge is at
    // 4 when off and at 40 - 4 - 12 = 24 when on.
    const float d = 12.0f * s;
    const float x = on ? r.getRight() - 4.0f * s - d : r.getX() + 4.0f * s;
    const juce::Rectangle<float> thumb (x, r.getY() + h / 2.0f - d / 2.0f, d, d);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillEllipse (thumb.translated (0.0f, 1.0f));
    g.setColour (faceColour (on ? "--selected-strong-ink" : "--muted"));
    g.fillEllipse (thumb);
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (faceColour ("--text"));
        g.drawRoundedRectangle (r.reduced (1.0f), h / 2.0f, 1.0f);
    }
}

void DoublerLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const float s = scaleOf (box), w = (float) width, h = (float) height;
    const juce::Rectangle<float> r (0.0f, 0.0f, w, h);
    g.setColour (faceColour ("--surface"));
    g.fillRoundedRectangle (r, 9.0f * s);
    outline (g, r, 9.0f * s, faceColour ("--edge-control"));
    // The box's own label is transparent, as set in the constructor, so both the chosen text and
    // the nothing-selected text have to be drawn here.
    const auto text = box.getText().isEmpty() ? box.getTextWhenNothingSelected() : box.getText();
    // Leaves 11 units on the left and 24 on the right for the chevron. At scale 1 a box 120 wide
    // has its text from 11 to 96 and the chevron centred at 106. In a very narrow box the text
    // width stops at 0.
    perk::drawLabel (g, text,
                     { 11.0f * s, 0.0f, std::max (0.0f, std::max (0.0f, w - 11.0f * s) - 24.0f * s), h },
                     11.0f * s, juce::Justification::centredLeft, false, faceColour ("--text").getARGB());
    perk::drawChevron (g, { w - 14.0f * s, h / 2.0f }, 6.0f * s, 0, faceColour ("--text").getARGB(),
                       1.4f * s);
    perk::drawFocusOutline (g, box, 9.0f * s);
}

void DoublerLook::drawLinearSlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float position, float,
                                    float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float s = scaleOf (slider);
    const float x = (float) xi, y = (float) yi, width = (float) wi, height = (float) hi;
    // The "voice" property selects the fill and thumb colour; a slider without it uses the colour
    // of voice 0.
    const int voice = (int) slider.getProperties().getWithDefault ("voice", 0);
    const auto colour = voiceColour (voice < 1 ? 0 : voice);
    const float yc = y + height / 2.0f;
    const juce::Rectangle<float> track (x, yc - 3.0f * s, width, 6.0f * s);
    g.setColour (faceColour ("--value-arc-track"));
    g.fillRoundedRectangle (track, 3.0f * s);
    outline (g, track, 3.0f * s, faceColour ("--edge-control"));

    // Keeps the 12-unit thumb inside the track: at scale 1, with x at 0 and a width of 100, the
    // centre runs from 6 to 94. The upper limit is raised to the lower one when the track is
    // narrower than the thumb, as jlimit needs its limits in order.
    const float v = juce::jlimit (x + 6.0f * s, std::max (x + 6.0f * s, x + width - 6.0f * s), position);
    g.setColour (colour);
    g.fillRoundedRectangle (x, yc - 3.0f * s, std::max (v, x + 4.0f * s) - x, 6.0f * s, 3.0f * s);
    const juce::Rectangle<float> thumb (v - 6.0f * s, yc - 8.0f * s, 12.0f * s, 16.0f * s);
    g.setColour (faceColour ("--panel"));
    g.fillRoundedRectangle (thumb, 4.0f * s);
    g.setColour (colour);
    g.fillRoundedRectangle (thumb.reduced (2.0f * s), 3.0f * s);
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (faceColour ("--value-arc"));
        g.drawRoundedRectangle (x + 1.0f, y + 1.0f, width - 2.0f, height - 2.0f, 4.0f * s, 1.5f);
    }
}

// Paints from back to front: the track, the value arc, the dome with its shadow, then the pointer.
// Everything scales from the shorter side: at size 60 and the default dome ratio the dome is 42
// across, a radius of 21, and the light track's inner edge lies at 25.8 - 2.4 = 23.4, just outside
// it.
void DoublerLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p, float,
                                    float, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto centre = area.getCentre();
    const float size = std::min (area.getWidth(), area.getHeight());
    const bool dark = slider.getProperties()["knob"].toString() == "dark";
    const float t = (float) (double) slider.getProperties().getWithDefault ("domeRatio", 0.7) * size;
    const float start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
    const float sweep = juce::degreesToRadians (perk::faceMetric ("--knob-sweep-angle"));
    const float arcRadius = 0.43f * size;

    perk::strokeArc (g, centre, arcRadius, start, start + sweep, (dark ? 0.10f : 0.08f) * size,
                     faceColour (dark ? "--knob-dark-track" : "--value-arc-track"));
    // The lower limit leaves a sliver of arc at the minimum value, so the arc never has zero
    // length. A disabled slider turns muted whether it is dark or light.
    perk::strokeArc (g, centre, arcRadius, start, start + juce::jlimit (0.0005f, 1.0f, p) * sweep,
                     0.065f * size,
                     faceColour (!slider.isEnabled() ? "--muted"
                                 : dark              ? "--value-arc-dark"
                                                     : "--value-arc"));

    const juce::Rectangle<float> dome (centre.x - t / 2.0f, centre.y - t / 2.0f, t, t);
    juce::Colour pointer;
    // Radial shading with its highlight up and left of the centre. The gradient ends at the corner
    // of the dome's bounding square, outside the circle, so the dome's far edge gets to about 81%
    // of the way and the low colour never shows in full.
    const auto shade = [&] (const char* high, const char* mid, const char* low)
    {
        juce::ColourGradient gradient (faceColour (high), dome.getX() + 0.35f * t, dome.getY() + 0.22f * t,
                                       faceColour (low), dome.getRight(), dome.getBottom(), true);
        gradient.addColour (0.65, faceColour (mid));
        g.setGradientFill (gradient);
        g.fillEllipse (dome);
    };
    if (dark)
    {
        shade ("--knob-dark-high", "--knob-dark-mid", "--knob-dark-low");
        pointer = faceColour ("--knob-dark-pointer");
    }
    else
    {
        juce::Path circle;
        circle.addEllipse (dome);
        // Drawn before the dome, which covers the middle of the shadow. Inset and fully
        // transparent shadows are skipped. The blur follows the knob's size, so a blur of 20
        // becomes 4 at size 60, and it never drops below 1; the offsets do not follow the size.
        for (const auto& shadow : tokens::shadows ("--shadow-soft", {}, kit::themeIsDorvik()))
            if (!shadow.inset && shadow.colour.getAlpha() != 0)
                drawing::drawShadowCached (
                    g, circle, shadow.colour,
                    std::max (1, juce::roundToInt (shadow.blur * 0.2f * size / 60.0f)),
                    { juce::roundToInt (shadow.x * 0.4f), juce::roundToInt (shadow.y * 0.4f) });
        if (tokens::currentTheme() == 1)
        {
            g.setColour (faceColour ("--raised"));
            g.fillEllipse (dome);
        }
        else
        {
            shade ("--dome-body-high", "--dome-body-mid", "--dome-body-low");
        }
        g.setColour (faceColour ("--edge-control"));
        g.drawEllipse (dome.reduced (0.5f), 1.0f);
        pointer = faceColour ("--text");
    }

    // Angles run clockwise from straight up: 0 gives the direction (0, -1), a quarter turn (1, 0).
    // This matches the arc's angles, so the pointer meets the end of the value arc.
    const float a = start + p * sweep;
    const juce::Point<float> direction (std::sin (a), -std::cos (a));
    g.setColour (pointer);
    g.drawLine ({ centre + direction * (0.1f * t), centre + direction * (0.4f * t) },
                std::max (0.06f * t, 1.2f));
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (faceColour ("--value-arc"));
        g.drawEllipse (dome.expanded (2.0f), 1.5f);
    }
}
} // namespace corvane::doubler
