/*
 * Draws the editor's buttons and piano keys, and turns presses on those keys into notes. The looks
 * share a few helpers, so labels and focus rings come out alike whether or not a tile is drawn
 * beneath them. A piano key queues its note's start and end with the processor from mouse,
 * keyboard and focus events. When painting, it asks the processor whether the note is lit, so a
 * key can light up without being pressed here.
 */
#include "instruments/qkeys/editor/Looks.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

constexpr float buttonTextHeight = 17.2f;

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

/** The local bounds inset by 1 on every side while drawn down. */
juce::Rectangle<float> pressedBounds (const juce::Component& c, bool down)
{
    auto b = c.getLocalBounds().toFloat();
    // The floor at 0 matters for tiny components: a width of 1 would otherwise become -1.
    if (down)
        b = { b.getX() + 1.0f, b.getY() + 1.0f, std::max (b.getWidth() - 2.0f, 0.0f),
              std::max (b.getHeight() - 2.0f, 0.0f) };
    return b;
}

/** An outline of the local bounds inset by inset on every side, while c or a child is focused. */
void focusRing (juce::Graphics& g, const juce::Component& c, float inset, float radius, float thickness)
{
    if (!c.hasKeyboardFocus (true))
        return;
    const auto b = c.getLocalBounds().toFloat();
    g.setColour (t ("--text"));
    g.drawRoundedRectangle (b.getX() + inset, b.getY() + inset, std::max (b.getWidth() - 2.0f * inset, 0.0f),
                            std::max (b.getHeight() - 2.0f * inset, 0.0f), radius, thickness);
}

void plate (juce::Graphics& g, juce::Button& button, bool down)
{
    Face::paintTile (g, pressedBounds (button, down), button.getToggleState(), t ("--plugin-band-low"), 4.0f);
}

void centredText (juce::Graphics& g, const juce::Button& button, float height, juce::Colour colour)
{
    Face::drawLabel (g, button.getButtonText(), button.getLocalBounds().toFloat(), height,
                     juce::Justification::centred, false, colour);
}

} // namespace

void PlateLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                      bool down)
{
    // JUCE paints a text button's background before its text, so the ring drawn here lies beneath
    // the label.
    plate (g, button, down);
    focusRing (g, button, 2.0f, 3.0f, 1.5f);
}

// JUCE asks for this font when it fits a button's width to its text. drawButtonText uses the same
// height, so measured and drawn text agree.
juce::Font PlateLook::getTextButtonFont (juce::TextButton&, int)
{
    return kit::pluginUiFont (buttonTextHeight, false);
}

void PlateLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    centredText (g, button, buttonTextHeight, button.isEnabled() ? t ("--text") : t ("--muted"));
}

void PlateLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // JUCE leaves a toggle button's whole picture to this one call, so tile, label and ring are
    // all drawn here.
    plate (g, button, down);
    centredText (g, button, buttonTextHeight, t ("--text"));
    focusRing (g, button, 2.0f, 3.0f, 1.5f);
}

void TextOnlyLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                         bool)
{
    focusRing (g, button, 1.5f, 3.0f, 1.5f);
}

juce::Font TextOnlyLook::getTextButtonFont (juce::TextButton&, int)
{
    return kit::pluginUiFont (buttonTextHeight, false);
}

void TextOnlyLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A missing property reads as a void var, which selects the standard height.
    const auto& size = button.getProperties()["fontSize"];
    centredText (g, button, size.isVoid() ? buttonTextHeight : (float) (double) size, t ("--text"));
}

void PowerButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto colour = getToggleState() ? Face::layerColour (layer) : t ("--muted");
    juce::Path path;
    // Angles run clockwise from the top, in radians. The end is 2 pi - 0.62, so the gap is
    // symmetric about the top, roughly 35.5 degrees to each side.
    path.addCentredArc (centre.x, centre.y + 1.5f, 8.5f, 8.5f, 0.0f, 0.62f, 5.6631856f, true);
    // A new sub-path keeps the stem from being joined to the arc's end. It runs through the gap,
    // from 3 above the arc's top edge to just below the centre.
    path.startNewSubPath (centre.x, centre.y - 10.0f);
    path.lineTo (centre.x, centre.y + 1.0f);
    g.setColour (colour);
    g.strokePath (path,
                  juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    focusRing (g, *this, 1.0f, 4.0f, 1.5f);
}

// The remainder by 12 is the semitone within the octave: 60 gives 0, a white key, and 61 gives 1,
// a black one.
Face::Key::Key (Face& owner, int midiNote)
    : juce::Button ("MIDI note " + juce::String (midiNote))
    , face (owner)
    , note (midiNote)
    , black (juce::Array<int> { 1, 3, 6, 8, 10 }.contains (midiNote % 12))
{
    setComponentID ("qkeys.note." + juce::String (midiNote));
    setWantsKeyboardFocus (true);
}

// The base call keeps the button's down state, which paintButton uses to light the key. A start is
// queued with level 0.8 and false, an end with 0 and true.
void Face::Key::mouseDown (const juce::MouseEvent& event)
{
    juce::Button::mouseDown (event);
    face.processor.queueKeyboardNote (note, 0.8f, false);
}

void Face::Key::mouseUp (const juce::MouseEvent& event)
{
    juce::Button::mouseUp (event);
    face.processor.queueKeyboardNote (note, 0.0f, true);
}

// Only Return and Space without modifiers play the note. Other keys return false, so JUCE offers
// them to the parent components.
bool Face::Key::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto plain = !key.getModifiers().isAnyModifierKeyDown();
    if (plain && (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey))
    {
        face.processor.queueKeyboardNote (note, 0.8f, false);
        return true;
    }
    return false;
}

// JUCE does not say here which key went up, so the release of whichever key ends the note. Presses
// are left to keyPressed.
bool Face::Key::keyStateChanged (bool keyWentDown)
{
    if (keyWentDown)
        return false;
    face.processor.queueKeyboardNote (note, 0.0f, true);
    return true;
}

// Once focus has moved on, the release of a held key is no longer reported here, so the note is
// ended now.
void Face::Key::focusLost (FocusChangeType)
{
    face.processor.queueKeyboardNote (note, 0.0f, true);
}

void Face::Key::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto b = getLocalBounds().toFloat();
    // The clamp keeps the theme within the three columns of the table below.
    const auto theme = std::clamp (tokens::currentTheme(), 0, 2);
    const auto lit = down || face.processor.isKeyLit (note);
    const auto upper = note >= 60;
    static constexpr juce::uint32 tops[4][3] { { 0xff1c2a24, 0xff1c2a24, 0xff1c2a24 },
                                               { 0xff3d3647, 0xff6d58b3, 0xff3d3647 },
                                               { 0xff86b8a6, 0xffa4dac8, 0xffa4dac8 },
                                               { 0xffb9acc2, 0xff8c72dc, 0xffb9acc2 } };
    // The rows are black below note 60, black from 60 up, white below 60 and white from 60 up.
    // Note 64 is white and upper, so it reads row 2 + 1 = 3.
    auto top = juce::Colour (tops[(black ? 0 : 2) + (upper ? 1 : 0)][theme]);
    // JUCE's darker and brighter divide by 1 + amount, alpha kept.
    auto bottom = top.darker (black ? 0.35f : 0.12f);
    // The bottom colour is derived from the unlit top first, then both are brightened by the same
    // amount, so a lit key keeps its shading.
    if (lit)
    {
        top = top.brighter (0.3f);
        bottom = bottom.brighter (0.3f);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 2.0f);
    g.setColour (black ? juce::Colours::black.withAlpha (0.5f) : t ("--edge").withAlpha (0.35f));
    // The half-pixel shift puts the one-pixel outline fully inside the key's bounds.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f),
                            std::max (b.getHeight() - 1.0f, 0.0f), 2.0f, 1.0f);
    if (hasKeyboardFocus (true))
    {
        g.setColour (t ("--text"));
        g.drawRect (juce::Rectangle<float> (b.getX() + 2.0f, b.getY() + 2.0f,
                                            std::max (b.getWidth() - 4.0f, 0.0f),
                                            std::max (b.getHeight() - 4.0f, 0.0f)),
                    2.0f);
    }
}
} // namespace corvane::qkeys
