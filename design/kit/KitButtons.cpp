/*
 * Paints buttons and toggle switches for the kit's look-and-feel. A button's "kit.role" property
 * decides the route: some roles get no background, "joined" goes to paintJoinedButton, and the
 * rest get a plate or a selection fill here. Text is drawn separately by drawButtonText, which has
 * to pick an ink that suits whatever background the same role and toggle state produced. Colours
 * and sizes come mostly from design tokens looked up at paint time.
 */
#include "design/kit/LookAndFeel.h"

#include "design/kit/KitColours.h"
#include "design/kit/KitText.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
namespace
{
float metric (std::string_view name)
{
    return tokens::metric (name, {}, 0);
}

/** The rectangle inset by d on every side, never below 0 in size. */
juce::Rectangle<float> insetBy (juce::Rectangle<float> r, float d)
{
    // The origin moves by d even when the size is clamped: a width of 3 with d = 2 gives width 0
    // at x + 2.
    return { r.getX() + d, r.getY() + d, std::max (0.0f, r.getWidth() - 2.0f * d),
             std::max (0.0f, r.getHeight() - 2.0f * d) };
}

/** "--r" for tabs, "--s6" for pills, else half the height. */
float cornerFor (const juce::String& role, juce::Rectangle<float> r)
{
    if (role == "tab")
        return metric ("--r");
    if (role == "pill")
        return metric ("--s6");
    return r.getHeight() / 2.0f;
}

bool paintsNoBackground (const juce::String& role)
{
    return role == "disclosure" || role == "preset-arrow" || role == "preset-name" || role == "favourite";
}

/** A linear gradient along a CSS angle through the centre of rect, every stop brightened. */
juce::ColourGradient softSurfaceGradient (juce::Rectangle<float> rect, float brightness)
{
    const auto recipe = tokens::gradient ("--dorvik-soft-surface", {}, 0);
    const auto angle = juce::degreesToRadians (recipe.angle);
    // CSS angles start at up and turn clockwise, while y grows downwards here, hence the minus. At
    // 180 degrees the direction is (0, 1), top to bottom; at 90 it is (1, 0), left to right.
    const float dx = std::sin (angle);
    const float dy = -std::cos (angle);
    // Half the CSS gradient line, long enough for the end colours to fall level with the corners.
    // At 45 degrees on 100 by 40 it is (70.7 + 28.3) / 2, about 49.5.
    const float half = (std::abs (dx) * rect.getWidth() + std::abs (dy) * rect.getHeight()) / 2.0f;
    const auto centre = rect.getCentre();
    // A recipe without stops gives plain grey, since front() and back() must not be called on an
    // empty list.
    const auto first = recipe.stops.empty() ? juce::Colours::grey : recipe.stops.front().colour;
    const auto last = recipe.stops.empty() ? juce::Colours::grey : recipe.stops.back().colour;
    juce::ColourGradient gradient (scaleBrightness (first, brightness), centre.x - dx * half,
                                   centre.y - dy * half, scaleBrightness (last, brightness),
                                   centre.x + dx * half, centre.y + dy * half, false);
    // The end colours set above hold the range outside the stops: with a first stop at 0.2, the
    // first fifth stays flat.
    for (auto& stop : recipe.stops)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) stop.position),
                            scaleBrightness (stop.colour, brightness));
    return gradient;
}

/** A rounded rectangle whose left and right corners are rounded separately. */
juce::Path joinedOutline (juce::Rectangle<float> r, float radius, JoinedPosition position)
{
    // A side is rounded only where no neighbour adjoins it, so a middle button has four square
    // corners.
    const bool left = position == JoinedPosition::alone || position == JoinedPosition::first;
    const bool right = position == JoinedPosition::alone || position == JoinedPosition::last;
    juce::Path path;
    path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, left, right,
                              left, right);
    return path;
}

JoinedPosition joinedPositionOf (const juce::Component& component)
{
    // Reads what setJoinedPosition stored. The unsigned cast sends negative values to the fallback
    // too.
    const int value = component.getProperties()["kit.joined-position"];
    return (unsigned) value <= 3u ? static_cast<JoinedPosition> (value) : JoinedPosition::alone;
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool)
{
    const auto role = kitRole (button);
    // Leaving here also skips the focus ring at the end, so these roles show none from this
    // method.
    if (paintsNoBackground (role))
        return;
    if (role == "joined")
    {
        paintJoinedButton (g, button, highlighted);
        return;
    }

    const bool product = button.getProperties()["kit.plate"].toString() == "product";
    const float brightness = product && highlighted ? metric ("--brightness") : 1.0f;
    const auto bounds = button.getLocalBounds().toFloat();
    const auto r = insetBy (bounds, 0.5f);
    const float radius = cornerFor (role, r);

    if (!button.getToggleState())
    {
        paintControlSurface (g, r, radius, style, false, true);
        if (product && usesDorvikMaterial())
        {
            // The radius is worked out again for the smaller rectangle. For a 24 pixel high button
            // with the default role, r is 23 high with radius 11.5 and this one 22 high with
            // radius 11.
            const auto soft = insetBy (r, 0.5f);
            g.setGradientFill (softSurfaceGradient (soft, brightness));
            g.fillRoundedRectangle (soft, cornerFor (role, soft));
        }
        else if (product && highlighted)
        {
            const auto overlay = insetBy (bounds, 1.0f);
            g.setColour (scaleBrightness (tokens::colour ("--panel", style.layer()), brightness));
            g.fillRoundedRectangle (overlay, cornerFor (role, overlay));
        }
    }
    else
    {
        const auto selection = selectionColours();
        const auto fill = role == "tab" ? accent() : selection.fill;
        g.setColour (scaleBrightness (fill, brightness));
        g.fillRoundedRectangle (r, radius);
        if (role != "tab" && selection.outlined)
        {
            g.setColour (selection.outline);
            // The 1 pixel line is centred half a pixel inside r, so its outer edge meets the edge
            // of the fill instead of spilling over.
            g.drawRoundedRectangle (insetBy (r, 0.5f), radius, 1.0f);
        }
    }

    // Drawn last so that the fill cannot cover it. Its 2 pixel line, centred 1.5 in, covers 0.5 to
    // 2.5 pixels from the bounds.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (accent());
        g.drawRoundedRectangle (insetBy (bounds, 1.5f), 4.0f, 2.0f);
    }
}

// Paints one segment of a joined row. As a free function it has no style member, so it takes the
// style from the button's look-and-feel, or the default plugin context if that is of another
// class.
void paintJoinedButton (juce::Graphics& g, juce::Button& button, bool highlighted)
{
    const auto position = joinedPositionOf (button);
    const float line = metric ("--line");
    const float radius = metric ("--r");
    const auto* kit = dynamic_cast<LookAndFeel*> (&button.getLookAndFeel());
    const auto& style = kit != nullptr ? kit->getStyle() : defaultPluginContext();
    const auto layer = style.layer();
    const auto bounds = button.getLocalBounds().toFloat();

    // Insetting by half a line puts the outer edge of the border stroke exactly on the bounds.
    const auto path = joinedOutline (insetBy (bounds, line / 2.0f), radius, position);
    const bool toggled = button.getToggleState();
    const auto selection = selectionColours();
    const auto base = toggled ? selection.fill : tokens::colour ("--raised", layer);
    const auto fill = scaleBrightness (base, highlighted ? metric ("--brightness") : 1.0f);
    g.setColour (fill);
    g.fillPath (path);

    if (toggled && selection.outlined)
    {
        g.setColour (selection.outline);
        g.strokePath (path, juce::PathStrokeType (std::max (line, 1.0f)));
    }
    else
    {
        g.setColour (tokens::colour ("--edge", layer));
        g.strokePath (path, juce::PathStrokeType (line));
    }

    if (position == JoinedPosition::middle || position == JoinedPosition::last)
    {
        g.setColour (fill);
        g.fillRect (0.0f, line, line, bounds.getHeight() - 2.0f * line);
    }

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (style.isApp ? tokens::colour ("--violet-light", 0) : accentInk());
        g.strokePath (joinedOutline (insetBy (bounds, 1.5f * line), radius, position),
                      juce::PathStrokeType (metric ("--line-thick")));
    }
}

// Stores the two properties that route the button to paintJoinedButton, replacing any earlier
// role, and tells JUCE which edges are connected.
void setJoinedPosition (juce::Button& button, JoinedPosition position)
{
    auto& properties = button.getProperties();
    properties.set ("kit.role", "joined");
    properties.set ("kit.joined-position", static_cast<int> (position));
    switch (position)
    {
        case JoinedPosition::alone:
            button.setConnectedEdges (0);
            break;
        case JoinedPosition::first:
            button.setConnectedEdges (juce::Button::ConnectedOnRight);
            break;
        case JoinedPosition::middle:
            button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
            break;
        case JoinedPosition::last:
            button.setConnectedEdges (juce::Button::ConnectedOnLeft);
            break;
    }
    // Setting properties does not repaint, and setConnectedEdges does so only when the edges
    // change, which they do not for a new button placed alone.
    button.repaint();
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = textButtonFont (button);
    const auto role = kitRole (button);
    const bool toggled = button.getToggleState();
    // The excluded roles are the ones paintsNoBackground lists. They have no selection fill behind
    // them, so they keep the normal text colour when toggled; the two lists must stay in step.
    const bool selectedLook = toggled && role != "disclosure" && role != "favourite" &&
                              role != "preset-name" && role != "preset-arrow";

    const auto ownColour = toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    juce::Colour colour;
    // A colour set on the button itself comes first. One set only on the look-and-feel does not
    // count as specified.
    if (button.isColourSpecified (ownColour))
        colour = button.findColour (ownColour);
    else if (selectedLook && role != "tab")
        colour = selectionColours().ink;
    else if (selectedLook)
        colour = selectedInk();
    else
        colour = tokens::colour ("--text", style.layer());

    auto area = button.getLocalBounds().toFloat();
    // Leaves 3 pixels free on each side; a button narrower than 6 gets a width of 0, not a
    // negative one.
    area = { area.getX() + 3.0f, area.getY(), std::max (0.0f, area.getWidth() - 6.0f), area.getHeight() };
    const auto justification =
        role == "disclosure" ? juce::Justification::centredLeft : juce::Justification::centred;
    g.setColour (colour);
    drawTextLine (g, font, button.getButtonText(), area, justification);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();
    const auto theme = tokens::currentTheme();
    const bool tickSpecified = button.isColourSpecified (juce::ToggleButton::tickColourId);

    // A tick colour set on the button colours the whole track, on or off, and also drops the
    // outline drawn below for the off state.
    juce::Colour track;
    if (tickSpecified)
        track = button.findColour (juce::ToggleButton::tickColourId);
    else if (!on)
        track = theme == 0 ? juce::Colour (0xff7f7b76) : tokens::colour ("--value-arc-track", 0);
    else
        track = tokens::colour (theme == 2 ? "--value-arc-dark" : "--value-arc", 0);
    g.setColour (track);
    g.fillRoundedRectangle (b, b.getHeight() / 2.0f);

    if (!on && !tickSpecified)
    {
        g.setColour (theme == 0 ? juce::Colour (0xff6f6b66) : tokens::colour ("--edge-control", 0));
        g.drawRoundedRectangle (insetBy (b, 0.5f), (b.getHeight() - 1.0f) / 2.0f, 1.0f);
    }

    const float s2 = metric ("--s2");
    const float d = metric ("--s5");
    // The thumb keeps a gap of s2 to the end it rests at. If s2 were 2 and d 16, a 40 wide track
    // would put it at x 2 when off and 40 - 2 - 16 = 22 when on.
    const float x = on ? b.getX() + b.getWidth() - s2 - d : b.getX() + s2;
    const float y = b.getY() + (b.getHeight() - d) / 2.0f;
    const bool thumbSpecified = button.isColourSpecified (juce::ToggleButton::tickDisabledColourId);
    if (!thumbSpecified)
    {
        // This shadow lies 1 pixel lower and is painted before the thumb, which leaves only its
        // lower rim showing. A thumb colour set on the button goes without it.
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillEllipse (x, y + 1.0f, d, d);
    }
    if (thumbSpecified)
        g.setColour (button.findColour (juce::ToggleButton::tickDisabledColourId));
    else if (!on && theme != 0)
        g.setColour (tokens::colour ("--muted", 0));
    else
        g.setColour (tokens::colour ("--selected-strong-ink", 0));
    g.fillEllipse (x, y, d, d);

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (tokens::colour ("--text", style.layer()));
        g.drawRoundedRectangle (insetBy (b, 1.0f), 9.0f, 1.0f);
    }
}
} // namespace corvane::kit
