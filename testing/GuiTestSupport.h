#pragma once

#include "design/tokens/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Helpers for tests of components under Xvfb: painting in a theme, synthetic mouse, wheel and
    key events delivered straight to a component (no window manager gives focus there), and the
    names of undo transactions. Message thread. */
namespace corvane::testing
{
/** The three themes, for tables of cases that check every one. */
inline constexpr corvane::tokens::Theme allThemes[] = { 0, 1, 2 };

/** Sets a theme for a scope and puts the previous one back. */
class ScopedTheme
{
public:
    explicit ScopedTheme (corvane::tokens::Theme theme);
    ~ScopedTheme();

private:
    corvane::tokens::Theme previous;
};

/** The component and its children painted at scale 1 into an ARGB image of its size, in the
    theme. The current theme is restored afterwards. */
juce::Image paintInTheme (juce::Component& component, corvane::tokens::Theme theme);

/** The texts of the list that the component and its children, painted as paintInTheme paints
    them, do not show in every theme, as "\"CorVane\" 1 of 2 times in theme 0, …"; empty when
    each shows in each theme. A text the list holds twice must be drawn twice. Blanks are not
    compared, and text drawn into a cached picture on an earlier paint is not seen again. */
juce::String textsNotShown (juce::Component& component, const juce::StringArray& texts);

/** The same for a paint function drawing into an image of the size. */
juce::String textsNotShown (const std::function<void (juce::Graphics&)>& paint, juce::Point<int> size,
                            const juce::StringArray& texts);

/** The opaque colour of a description's [r, g, b, ...] array, as the face tables write colours. */
inline juce::Colour colourOfRgb (const juce::var& rgb)
{
    return juce::Colour ((juce::uint8) (int) rgb[0], (juce::uint8) (int) rgb[1], (juce::uint8) (int) rgb[2]);
}

/** Writes the image as a PNG file, replacing one that exists; false when it could not. */
bool writePng (const juce::Image& image, const juce::File& file);

/** True when the pixel is within tolerance of the colour on each channel, alpha included. */
bool pixelMatches (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2);

/** How many pixels of the area are within tolerance of the colour on each colour channel. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance);

/** Left-button press, drag steps and release at positions local to the component. */
void mouseDown (juce::Component& component, juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
void mouseDrag (juce::Component& component, juce::Point<float> downAt, juce::Point<float> position,
                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
void mouseUp (juce::Component& component, juce::Point<float> downAt, juce::Point<float> position,
              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** The second click of a double click at the position. */
void doubleClick (juce::Component& component, juce::Point<float> position);

/** Press and release at one position. */
void click (juce::Component& component, juce::Point<float> position,
            juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Answers the pop-up menu of a face target with the item, through the target's "menuChoice"
    object as the menu would; false when the target has none. */
bool chooseMenuItem (juce::Component& target, int itemId);

/** A wheel move at the position; deltaY positive scrolls up. */
void wheel (juce::Component& component, juce::Point<float> position, float deltaY, float deltaX = 0.0f,
            juce::ModifierKeys modifiers = {});

/** The pointer moving over the component with no button held. */
void mouseMove (juce::Component& component, juce::Point<float> position);

/** The key as if the component had the keyboard focus: offered to it, then to each parent,
    until one handles it. Returns whether one did. */
bool pressKey (juce::Component& component, const juce::KeyPress& key);

/** Gives the component the keyboard focus without a window manager: its top-level component
    must be on the desktop and visible. Runs the message loop until the display has moved the
    input focus (at most about a second); returns whether the component holds it. */
bool giveKeyboardFocus (juce::Component& component);

/** Delivers the messages posted so far (a text editor posts its change, Return and Escape
    notifications), running the message loop for the given time. */
void runMessages (int milliseconds = 20);

/** Runs the message loop (timers included) until the condition holds; false when it still does
    not after the timeout. */
bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

/** The first descendant, depth first, whose component id, name or title is key; null for none. */
juce::Component* findComponent (juce::Component& root, const juce::String& key);

/** The call-out box on the desktop, as a typed entry opens one; null for none. */
juce::CallOutBox* openCallOut();

/** The undo manager's transaction names, oldest first. */
juce::StringArray undoTransactionNames (juce::UndoManager& undoManager);
} // namespace corvane::testing
