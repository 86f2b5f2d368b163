/*
 * Paints the child controls of the drawn faces from theme tokens read at paint time. Combo boxes
 * are built from the shared well, text and chevron painters, and toggles from the power glyph.
 * Knobs take a longer path: drawRotarySlider reduces the slider's state to a key, and paintKnob
 * runs only when the cache holds no picture for that key. Focus marks are drawn last, straight
 * onto the target, so they never become part of a cached picture.
 */
#include "instrument/faces/PerkLook.h"

#include "design/tokens/Theme.h"
#include "instrument/faces/FacePrimitives.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace corvane::perk
{
namespace
{
// The active well is dark in every theme, so the ink on it is fixed instead of following the
// theme's text colour.
constexpr juce::uint32 lightInk = 0xFFF4F0DFu;
constexpr float comboFontHeight = 11.3f;

// A property that was never set reads as false, so plain controls need no setup.
bool flag (const juce::Component& c, const char* name)
{
    return (bool) c.getProperties().getWithDefault (name, false);
}

// The same radius paintControl gives its well, so a focus outline follows the well's corners.
float controlRadius()
{
    return faceMetric ("--r-sm") * designScale;
}
} // namespace

juce::String PerkLook::formatValue (double value, int decimals)
{
    auto text = juce::String (value, std::max (0, decimals));
    // Only text with a point is trimmed, otherwise 100 would shrink to 1. 100.00 becomes "100."
    // and then "100".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

// "Bass - Deep Sub" first becomes "Deep Sub", then "Deep Su...", then "Deep S..." until it fits.
// Text of one character is returned even when it is too wide.
juce::String PerkLook::fitComboText (juce::String text, const juce::Font& font, float available)
{
    // Captures text by reference, so each call measures the text as shortened so far.
    const auto tooWide = [&] { return font.getStringWidthFloat (text) > available; };
    if (tooWide() && text.contains (" - "))
        text = text.fromFirstOccurrenceOf (" - ", false, false);
    // Stops at "..." alone: cutting it again would give "..." back for ever.
    while (text.length() >= 2 && text != "..." && tooWide())
    {
        // Once the dots are there, four characters go: the three dots and one more of the name.
        // The dots are then put back.
        const int cut = text.endsWith ("...") ? 4 : 1;
        text = text.dropLastCharacters (cut) + "...";
    }
    return text;
}

void PerkLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    drawFocusOutline (g, button, controlRadius());
}

void PerkLook::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

void PerkLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The glyph's colour alone tells on from off; the shape is the same in both states.
    const auto colour = faceColour (button.getToggleState() ? "--value-arc-gold" : "--muted");
    drawPowerGlyph (g, button.getLocalBounds().toFloat(), colour.getARGB(), 1.6f);
    drawFocusOutline (g, button, 3.0f);
}

// Paints the well first and then the text and chevron over it. The button rectangle JUCE passes is
// ignored, because the chevron is placed from the box's right edge.
void PerkLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                             juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    const bool olive = flag (box, "olive"), thumb = flag (box, "thumb");
    const auto radius = controlRadius();

    // The olive box is an active control well.
    paintControl (g, { w, h }, olive);

    const auto font = faceFont (comboFontHeight, false);
    // The allowance equals the text rectangle below: 61 + 18 = 79 with a thumb, 10 + 22 = 32
    // without. Change these numbers together, or text is cut too early or runs past its space.
    const auto text = fitComboText (box.getText(), font, w - (thumb ? 79.0f : 32.0f));
    const auto textColour =
        olive ? juce::Colour (lightInk) : faceColour (box.isEnabled() ? "--text" : "--muted");
    const auto textX = thumb ? 61.0f : 10.0f;
    const auto textWidth = std::max (0.0f, std::max (0.0f, w - textX) - (thumb ? 18.0f : 22.0f));
    g.setColour (textColour);
    g.setFont (font);
    // The last argument turns off JUCE's own ellipsis, as the text has already been shortened.
    g.drawText (text, juce::Rectangle<float> (textX, 0.0f, textWidth, h), juce::Justification::centredLeft,
                false);

    drawChevron (g, { w - (thumb ? 9.0f : 12.0f), h / 2.0f }, 6.0f, thumb ? 2 : 0,
                 olive ? lightInk : faceColour ("--text").getARGB(), 1.4f);
    drawFocusOutline (g, box, radius);
}

void PerkLook::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // An empty label keeps the combo box's own text from appearing over the text drawComboBox
    // paints.
    label.setBounds ({});
}

// Everything scales from the shorter side. At 80 by 80 with a ratio of 0.7 the dome is 56 across,
// and the arc, 34.4 in radius and 8.8 thick, covers 30 to 38.8 from the centre. It clears the
// dome's edge at 28 and stays inside the picture.
void PerkLook::paintKnob (juce::Graphics& g, float width, float height, float position, float domeRatio,
                          bool enabled)
{
    const auto s = std::min (width, height);
    const juce::Point<float> centre (width / 2.0f, height / 2.0f);
    const auto dome = s * domeRatio;
    const auto arcRadius = 0.43f * s, arcThickness = 0.11f * s;
    const auto start = juce::degreesToRadians (faceMetric ("--knob-start-angle"));
    const auto sweep = juce::degreesToRadians (faceMetric ("--knob-sweep-angle"));

    strokeArc (g, centre, arcRadius, start, start + sweep, arcThickness, faceColour ("--value-arc-track"));
    // A sliver of arc stays at zero so the knob never reads as switched off.
    const auto shown = juce::jlimit (0.0005f, 1.0f, position);
    strokeArc (g, centre, arcRadius, start, start + sweep * shown, arcThickness,
               faceColour (enabled ? "--value-arc-gold" : "--muted"));

    const auto domeArea = juce::Rectangle<float> (dome, dome).withCentre (centre);
    const auto well = faceColour ("--plugin-display-well");
    // A radial gradient whose light spot sits up and left of the dome's centre, fading to the well
    // colour by 0.76 of the way out.
    juce::ColourGradient shading (faceColour ("--plugin-display-grid"), domeArea.getX() + 0.35f * dome,
                                  domeArea.getY() + 0.22f * dome, well, domeArea.getRight(),
                                  domeArea.getBottom(), true);
    shading.addColour (0.76, well);
    g.setGradientFill (shading);
    g.fillEllipse (domeArea);
    g.setColour (faceColour ("--edge-control"));
    g.drawEllipse (domeArea.reduced (0.5f), 1.0f);

    // Uses the position itself and not the raised minimum of the arc, so at zero the pointer
    // stands exactly at the start angle.
    const auto angle = start + sweep * position;
    // Angles run clockwise from twelve o'clock, as in JUCE arcs: 0 gives (0, -1), which is up on
    // screen.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    g.setColour (faceColour ("--plugin-display-ink"));
    g.drawLine ({ centre + direction * (0.1f * dome), centre + direction * (0.4f * dome) },
                std::max (0.06f * dome, 1.2f));
}

// The slider's own start and end angles are ignored; paintKnob takes them from the tokens.
void PerkLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                 float, float, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;
    const auto domeRatio = (float) (double) slider.getProperties().getWithDefault ("domeRatio", defaultDome);
    // 4096 steps move the pointer's tip by well under a tenth of a pixel on any knob a face holds.
    constexpr int steps = 4096;
    const auto step = juce::roundToInt (juce::jlimit (0.0f, 1.0f, position) * (float) steps);
    // Whatever paintKnob's result depends on has to be in this key, or a stale picture is shown.
    // The dome ratio is kept in thousandths, so 0.7 is stored as 700. Position on the face is left
    // out, which lets equal knobs share a picture.
    const KnobKey key { width,
                        height,
                        juce::roundToInt (domeRatio * 1000.0f),
                        (int) tokens::currentTheme(),
                        step,
                        slider.isEnabled() };
    knobPictures.draw (g, key, juce::Rectangle<int> (x, y, width, height).toFloat(),
                       [&] (juce::Graphics& picture)
                       {
                           // Paints from the rounded step, so a key gives the same picture
                           // whichever position asked first: 0.3 becomes step 1229 and is drawn as
                           // 0.30005.
                           paintKnob (picture, (float) width, (float) height, (float) step / (float) steps,
                                      domeRatio, slider.isEnabled());
                       });

    if (slider.hasKeyboardFocus (true))
    {
        const auto s = (float) std::min (width, height);
        // The ring is 4 wider than the dome, which puts it 2 outside the dome's edge all round.
        const auto dome = s * domeRatio;
        const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
        g.setColour (faceColour ("--value-arc"));
        g.drawEllipse (juce::Rectangle<float> (dome + 4.0f, dome + 4.0f).withCentre (centre), 1.5f);
    }
}
} // namespace corvane::perk
