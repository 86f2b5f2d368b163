/*
 * Paints push buttons, tabs, toggles and tick boxes for the look-and-feel. The button and toggle
 * methods inset the bounds by 4 pixels and hand over to a helper where needed: the tabButton
 * property turns a text button into a tab, and a toggleGlyph value or a radio group turns a switch
 * into a glyph with a label. Nothing is stored between paints; toggle state, focus and enablement
 * are read or passed in each time. Properties and radio group must therefore be set on the control
 * itself to change its look.
 */
#include "design/app/ControlProperties.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/LookAndFeelSupport.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
using namespace lookandfeel;

namespace
{
void drawTabBackground (juce::Graphics& g, juce::Button& button, juce::Rectangle<float> face,
                        bool highlighted, bool down)
{
    const bool enabled = button.isEnabled();
    if (enabled && (highlighted || down))
    {
        g.setColour (palette::buttonOn.withAlpha (0.5f));
        g.fillRoundedRectangle (face, 3.0f);
    }
    if (button.getToggleState())
    {
        // Cuts the bar, at most 3 pixels high, off the local copy of the face, so on a selected
        // tab the focus outline frames the part above it.
        const auto bar = face.removeFromBottom (juce::jmin (face.getHeight(), 3.0f));
        g.setColour (palette::controlAccent.withMultipliedAlpha (enabledAlpha (button)));
        g.fillRoundedRectangle (bar, 1.5f);
    }
    if (enabled && isFocused (button))
        outline (g, face, palette::controlAccent, 3.0f, 1.0f);
}

void drawChevron (juce::Graphics& g, juce::Rectangle<float> glyph, bool on)
{
    juce::Path chevron;
    chevron.startNewSubPath (0.0f, 0.0f);
    chevron.lineTo (5.0f, 5.0f);
    // The last point decides the direction: (0, 10) makes the chevron point right when off, (10,
    // 0) makes it point down when on.
    chevron.lineTo (on ? 10.0f : 0.0f, on ? 0.0f : 10.0f);
    // Only the shape of the points matters, as they are scaled in proportion into the glyph less
    // 26 percent on each side. A 22-pixel glyph leaves a 10.56-pixel square.
    chevron.applyTransform (
        chevron.getTransformToScaleToFit (glyph.reduced (glyph.getWidth() * 0.26f), true));
    g.strokePath (chevron, roundStroke (1.5f));
}

void drawPowerGlyph (juce::Graphics& g, juce::Rectangle<float> glyph)
{
    const auto size = glyph.getWidth();
    const auto centre = glyph.getCentre();
    juce::Path power;
    // Angles run clockwise from twelve o'clock in radians. The end is 2 pi - 0.65, so the ring has
    // a gap of 1.3 radians centred on the top, where the vertical line enters.
    power.addCentredArc (centre.x, centre.y, 0.36f * size, 0.36f * size, 0.0f, 0.65f, 5.633185f, true);
    power.startNewSubPath (centre.x, glyph.getY() + 0.06f * size);
    power.lineTo (centre);
    g.strokePath (power, { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded });
}

void drawRadioGlyph (juce::Graphics& g, juce::Rectangle<float> glyph, bool on, juce::Colour accent,
                     float alpha)
{
    g.setColour ((on ? accent : palette::edge).withMultipliedAlpha (alpha));
    // Inset by 1.5 so the 2-pixel stroke, which reaches 1 pixel either side of its path, stays
    // inside the glyph.
    g.drawEllipse (glyph.reduced (1.5f), 2.0f);
    if (on)
    {
        g.setColour (accent.withMultipliedAlpha (alpha));
        // Taking 30 percent off each side leaves a dot 40 percent as wide: 8.8 pixels in a
        // 22-pixel glyph.
        g.fillEllipse (glyph.reduced (glyph.getWidth() * 0.3f));
    }
}

void drawGlyphToggle (juce::Graphics& g, juce::ToggleButton& button, juce::Rectangle<float> content,
                      int glyphStyle, juce::Colour accent, bool down)
{
    const auto alpha = enabledAlpha (button);
    const bool on = button.getToggleState();
    const auto size = juce::jmin (content.getWidth(), content.getHeight(), 22.0f);
    const auto glyph =
        juce::Rectangle<float> (content.getX(), content.getCentreY() - size / 2.0f, size, size);

    // The chevron and power painters stroke with this colour; the radio painter sets its own.
    g.setColour ((on ? accent : palette::muted).withMultipliedAlpha (alpha));
    // Style 0 gets here only for a toggle in a radio group. A value other than 0, 1 or 2 draws the
    // label with an empty space in place of the glyph.
    if (glyphStyle == 1)
        drawChevron (g, glyph, on);
    else if (glyphStyle == 2)
        drawPowerGlyph (g, glyph);
    else if (glyphStyle == 0)
        drawRadioGlyph (g, glyph, on, accent, alpha);

    g.setColour (palette::text.withMultipliedAlpha (alpha));
    g.setFont (juce::Font (15.68f));
    g.drawText (button.getButtonText(), content.withTrimmedLeft (size + 10.0f),
                juce::Justification::centredLeft, true);

    if (button.isEnabled() && (isFocused (button) || down))
        outline (g, content, accent.withAlpha (0.65f), 4.0f, 1.0f);
}

void drawSwitchToggle (juce::Graphics& g, juce::ToggleButton& button, juce::Rectangle<float> content,
                       juce::Colour accent, bool highlighted, bool down)
{
    const auto alpha = enabledAlpha (button);
    const bool on = button.getToggleState();
    // The track is 1.8 times as wide as high, so dividing the width by 1.8 keeps it inside a
    // narrow control. With t = 20 the track is 36 by 20, the inset 2.4 and the thumb 15.2.
    const auto t = juce::jmin (content.getWidth() / 1.8f, content.getHeight(), 22.0f);
    const auto track = juce::Rectangle<float> (content.getX(), content.getCentreY() - t / 2.0f, 1.8f * t, t);

    g.setColour ((on ? accent : palette::toggleOff).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (track, t / 2.0f);

    const auto inset = 0.12f * t;
    const auto thumbSize = t - 2.0f * inset;
    // The same inset is kept from whichever end the thumb rests at.
    const auto thumbX = on ? track.getRight() - inset - thumbSize : track.getX() + inset;
    g.setColour (palette::thumb.withMultipliedAlpha (alpha));
    g.fillEllipse (thumbX, track.getY() + inset, thumbSize, thumbSize);

    if (button.isEnabled() && (isFocused (button) || down))
    {
        g.setColour (accent.withAlpha (0.7f));
        // The ring lies 2 pixels outside the track, within the 4-pixel margin drawToggleButton
        // leaves. Its radius grows by the same 2 so the curves stay parallel.
        g.drawRoundedRectangle (track.expanded (2.0f), t / 2.0f + 2.0f, 1.0f);
    }

    const auto textColour =
        highlighted ? palette::text : button.findColour (juce::ToggleButton::textColourId);
    g.setColour (textColour.withMultipliedAlpha (alpha));
    g.setFont (CorvaneLookAndFeel::scaledFont (juce::jmin (0.72f * t, 14.0f)));
    g.drawText (button.getButtonText(), content.withLeft (track.getRight() + 9.0f),
                juce::Justification::centredLeft, true);
}
} // namespace

void CorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool highlighted,
                                               bool down)
{
    auto face = button.getLocalBounds().toFloat().reduced (4.0f);
    if (face.getWidth() <= 0.0f || face.getHeight() <= 0.0f)
        return;

    // A property that was never set reads as false, so ordinary buttons carry on to the code
    // below.
    if ((bool) button.getProperties()[properties::tabButton])
    {
        drawTabBackground (g, button, face, highlighted, down);
        return;
    }

    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();
    const bool focused = enabled && isFocused (button);
    const auto alpha = enabledAlpha (button);
    // Faces 30 pixels or higher get the full radius of 6; one 20 high gets 4.
    const auto corner = juce::jmin (face.getHeight() * 0.2f, 6.0f);

    auto fill = on ? button.findColour (juce::TextButton::buttonOnColourId) : backgroundColour;
    // A press wins over hover, and a disabled button shows neither.
    if (enabled && down)
        fill = fill.interpolatedWith (palette::text, 0.08f);
    else if (enabled && highlighted)
        fill = fill.interpolatedWith (palette::controlAccent, 0.06f);
    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (face, corner);

    auto line = palette::edge;
    // Focus wins over the on state, so a focused button that is on gets the full accent and the
    // thicker line.
    if (focused)
        line = palette::controlAccent;
    else if (on)
        line = palette::controlAccent.withAlpha (0.5f);
    outline (g, face, line.withMultipliedAlpha (alpha), corner, focused ? 1.5f : 1.0f);
}

void CorvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                           bool down)
{
    const auto content = button.getLocalBounds().toFloat().reduced (4.0f);
    if (content.getWidth() < 8.0f || content.getHeight() < 6.0f)
        return;

    const auto accent = identityColour (button, palette::controlAccent);
    // An unset property reads as 0, which means a switch unless the toggle belongs to a radio
    // group.
    const auto glyphStyle = (int) button.getProperties()[properties::toggleGlyph];
    if (glyphStyle != 0 || button.getRadioGroupId() != 0)
        drawGlyphToggle (g, button, content, glyphStyle, accent, down);
    else
        drawSwitchToggle (g, button, content, accent, highlighted, down);
}

void CorvaneLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool isEnabled, bool, bool)
{
    const auto tickBox = box (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f);
    soft::drawSoftRect (g, tickBox, juce::jmin (w * 0.25f, 5.0f), { 3.0f, 2.0f }, palette::field, false);
    if (!ticked)
        return;

    auto tick = getTickShape (0.75f);
    // The scale to fit decides the tick's final size, whatever height getTickShape was given, and
    // keeps its proportions.
    tick.applyTransform (tick.getTransformToScaleToFit (tickBox.reduced (tickBox.getWidth() * 0.2f), true));
    g.setColour (isEnabled ? palette::valueText : palette::faint);
    g.fillPath (tick);
}
} // namespace mirelo
