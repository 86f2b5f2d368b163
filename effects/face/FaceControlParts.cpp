/*
 * Derives parameter ids from control ids and does the painting shared by face knobs, targets and
 * tooltips. A knob's geometry and colours come from the face description by index, while the
 * caller supplies the proportion, the pointer size and the disabled flag. Tooltips are measured
 * and drawn with the same faceMenuFont, so the 24 units faceTooltipBounds adds to the text width
 * come back as 12 on each side in drawFaceTooltip.
 */
#include "effects/face/FaceControlParts.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Scene.h"

#include <cmath>

namespace corvane::drawing
{
juce::String faceParameterId (const juce::String& controlId)
{
    const auto start = controlId.indexOf (".parameter.");
    if (start < 0)
        return {};
    // 11 is the length of ".parameter.". For "x.parameter.gain.master.control" this leaves
    // "gain.master.control", then "gain.master", and the result is "gain".
    const auto rest = controlId.substring (start + 11);
    const auto end = rest.lastIndexOf (".control");
    const auto id = end < 0 ? rest : rest.substring (0, end);
    // A second control of the same parameter is its ".master".
    return id.endsWith (".master") ? id.dropLastCharacters (7) : id;
}

juce::String faceComponentId (const juce::String& controlId)
{
    // Searching from the end keeps an earlier ".control" in the id: "a.control.b.control" becomes
    // "a.control.b".
    const auto end = controlId.lastIndexOf (".control");
    return end < 0 ? controlId : controlId.substring (0, end);
}

void paintSceneKnob (juce::Graphics& g, int index, float p, const juce::var& scenePointer, bool disabled)
{
    const auto knob = at (faceValue()["knobs"], index);
    const auto ring = readRect (knob["ringBounds"]), body = readRect (knob["knobBounds"]);
    // Anything painted more than 80 units outside the ring would be lost in a partial repaint that
    // touches only that part.
    if (!clipIntersects (g, ring.expanded (80.0f)))
        return;
    const auto style = [&knob, disabled] (const char* name)
    {
        // A disabled knob tries "arcDisabled" before "arc", and so on for each style; a void or
        // undefined entry falls back to the normal one. Ticks and crosshair bypass this lookup and
        // look the same in both states.
        if (disabled)
            if (const auto alternative = knob[juce::Identifier (juce::String (name) + "Disabled")];
                !alternative.isVoid() && !alternative.isUndefined())
                return alternative;
        return knob[name];
    };
    const auto cx = ring.getCentreX(), cy = ring.getCentreY();
    // Ticks and the value arc are given for a ring 100 units wide: at a width of 80, u is 0.8 and
    // the arc's radius of 45 becomes 36.
    const auto rx = ring.getWidth() / 2.0f, ry = ring.getHeight() / 2.0f, u = ring.getWidth() / 100.0f;
    // The finite test has to come before the limit, because NaN fails both comparisons in jlimit
    // and would pass through into the angles. Infinity also counts as 0.
    p = juce::jlimit (0.0f, 1.0f, std::isfinite (p) ? p : 0.0f);

    juce::Path track;
    track.startNewSubPath (cx, cy);
    // Angles run clockwise from the top, so x takes the sine and y the negated cosine: 225 degrees
    // lands at the lower left. The arc continues from this point, and closing the path makes a
    // filled pie slice.
    track.lineTo (cx + rx * std::sin (knobStartAngle), cy - rx * std::cos (knobStartAngle));
    track.addCentredArc (cx, cy, rx, ry, 0.0f, knobStartAngle, knobEndAngle);
    track.closeSubPath();
    g.setColour (colourFromSpec (style ("track")));
    g.fillPath (track);

    if (const auto* ticks = knob["ticks"].getArray())
        for (const auto& tick : *ticks)
        {
            g.setColour (colourFromSpec (tick["ink"]));
            g.drawLine ({ ring.getX() + readFloat (tick["x1"]) * u, ring.getY() + readFloat (tick["y1"]) * u,
                          ring.getX() + readFloat (tick["x2"]) * u,
                          ring.getY() + readFloat (tick["y2"]) * u },
                        readFloat (tick["width"]) * u);
        }

    // At p = 0.5 this is 225 + 0.5 × 270 = 360 degrees, straight up.
    const auto angle = knobStartAngle + p * (knobEndAngle - knobStartAngle);
    if (p > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, 45.0f * u, 45.0f * u, 0.0f, knobStartAngle, angle, true);
        g.setColour (colourFromSpec (style ("arc")));
        g.strokePath (arc, juce::PathStrokeType (5.0f * u, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    // The order matters: the body covers the middle of the filled track, and the crosshair and
    // pointer go on top of it.
    paintBoxDecoration (g, body, style ("body"), true);

    const auto centre = body.getCentre();
    if (const auto crosshair = knob["crosshair"]; crosshair.isObject())
    {
        // Half the line's length, capped so the crosshair never extends past the body's width.
        const auto h = std::min (body.getWidth(), readFloat (crosshair["size"])) / 2.0f;
        g.setColour (colourFromSpec (crosshair["ink"]));
        g.drawLine ({ centre.x, centre.y - h, centre.x, centre.y + h }, 1.6f);
        g.drawLine ({ centre.x - h, centre.y, centre.x + h, centre.y }, 1.6f);
    }

    if (!(bool) knob["pointerHidden"])
    {
        // The tip stays 5 units inside the body's edge and the pointer grows inwards: a body 60
        // wide with a pointer height of 12 gives a line from 13 to 25 units off the centre. These
        // sizes are not scaled by u.
        const auto r = body.getWidth() / 2.0f - 5.0f;
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        const auto length = readFloat (scenePointer["height"]);
        g.setColour (colourFromSpec (style ("pointer")));
        g.drawLine ({ centre + direction * (r - length), centre + direction * r },
                    readFloat (scenePointer["width"]));
    }
}

juce::Rectangle<int> faceTooltipBounds (int textWidth, juce::Point<int> screenPos,
                                        juce::Rectangle<int> parentArea)
{
    const auto w = textWidth + 24, h = 34;
    // With an area from 0 to 300, a text width of 76 and the pointer at 250, w is 100 and x is
    // limited from 262 to 200. The inner max keeps the upper limit from falling below the lower
    // one when the tooltip is wider than the area.
    const auto x = juce::jlimit (
        parentArea.getX(), parentArea.getX() + std::max (parentArea.getWidth() - w, 0), screenPos.x + 12);
    const auto y = juce::jlimit (
        parentArea.getY(), parentArea.getY() + std::max (parentArea.getHeight() - h, 0), screenPos.y + 16);
    return { x, y, std::min (w, parentArea.getWidth()), std::min (h, parentArea.getHeight()) };
}

juce::Font faceMenuFont()
{
    return kit::pluginUiFont (16.0f, false).getFont();
}

juce::Font FaceMenuLook::getPopupMenuFont()
{
    return faceMenuFont();
}

juce::Rectangle<int> FaceMenuLook::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    return faceTooltipBounds (juce::roundToInt (faceMenuFont().getStringWidthFloat (text)), screenPos,
                              parentArea);
}

void FaceMenuLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawFaceTooltip (g, text, width, height);
}

void drawFaceTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto layer = kit::themeIsDorvik();
    g.setColour (tokens::colour ("--panel", layer));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
    g.setColour (tokens::colour ("--text", layer));
    paintSymbolGlyph (g, text, { 12.0f, 0.0f, (float) (width - 24), (float) height }, faceMenuFont(),
                      juce::Justification::centredLeft, 0.0f);
}

void paintFaceTarget (juce::Graphics& g, juce::Button& target, bool highlighted)
{
    const auto bounds = target.getLocalBounds().toFloat();
    // The max keeps a target less than one unit wide or high from getting a negative size after
    // the inset.
    const juce::Rectangle<float> r (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                    std::max (bounds.getWidth() - 1.0f, 0.0f),
                                    std::max (bounds.getHeight() - 1.0f, 0.0f));
    if (highlighted && target.isEnabled())
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRoundedRectangle (r, 6.0f);
    }
    if (target.hasKeyboardFocus (false))
    {
        g.setColour (tokens::colour ("--value-arc", kit::themeIsDorvik()));
        g.drawRoundedRectangle ({ r.getX() + 2.0f, r.getY() + 2.0f, std::max (r.getWidth() - 4.0f, 0.0f),
                                  std::max (r.getHeight() - 4.0f, 0.0f) },
                                8.0f, 2.0f);
    }
}

juce::String faceTargetTooltip (const juce::var& entry)
{
    // The entry's flag decides, not the button's state, so enabling the target later does not
    // change this text.
    if ((bool) entry["disabled"] && entry["type"].toString() != "text")
        return "Not connected yet";
    return entry["label"].toString();
}
} // namespace corvane::drawing
