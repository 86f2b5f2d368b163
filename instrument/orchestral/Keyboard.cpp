/*
 * Draws a playable piano strip and a pitch or modulation wheel, and passes mouse input to the
 * processor through the shared Player reference, which must outlive both components. In the
 * keyboard, presses and drags go through pressAt(), which finds the key with keyAt() and keeps the
 * one sounding note in pressed. Painting and hit testing derive the key positions from the same
 * white key width and running white key count, so a change to the geometry of one must be made in
 * the other.
 */
#include "instrument/orchestral/Keyboard.h"

#include <algorithm>
#include <cmath>

namespace corvane::orchestral
{
namespace
{
bool inside (juce::Rectangle<float> box, juce::Point<float> p)
{
    // The right and bottom edges are excluded, so a point on the border of two white keys belongs
    // only to the right one.
    return p.x >= box.getX() && p.x < box.getRight() && p.y >= box.getY() && p.y < box.getBottom();
}

juce::Colour role (drawing::SceneFunction sceneFn, const char* name)
{
    return sceneFn != nullptr ? drawing::Scene::themeRole (sceneFn().root, name)
                              : juce::Colours::transparentBlack;
}
} // namespace

bool isBlackKey (int note)
{
    // Bits 1, 3, 6, 8 and 10 of 1354 are set, the black notes counted from C. Note 61 gives 1 and
    // is black. The second modulo keeps negative notes in range: -1 becomes 11, a white key.
    return ((1354 >> (((note % 12) + 12) % 12)) & 1) != 0;
}

Keyboard::Keyboard (const Player& link, drawing::SceneFunction scene, const juce::String& componentId,
                    int lowestKey, int highestKey, std::function<juce::Range<int>()> focus)
    : player (link)
    , sceneFn (scene)
    , lowest (lowestKey)
    , highest (highestKey)
    , focusRange (std::move (focus))
{
    for (int note = lowest; note <= highest; ++note)
        whiteKeyCount += isBlackKey (note) ? 0 : 1;
    setComponentID (componentId);
}

Keyboard::~Keyboard()
{
    if (pressed >= 0)
        player.queueNote (pressed, 0.0f, true);
    pressed = -1;
}

float Keyboard::whiteWidth() const
{
    // A range without white keys gives width 0 instead of a division by zero.
    return whiteKeyCount > 0 ? (float) getWidth() / (float) whiteKeyCount : 0.0f;
}

int Keyboard::whiteKeysBelow (int note) const
{
    int count = 0;
    for (int n = lowest; n < note && n <= highest; ++n)
        count += isBlackKey (n) ? 0 : 1;
    return count;
}

int Keyboard::keyAt (juce::Point<float> position) const
{
    const auto g = whiteWidth();
    const auto h = (float) getHeight();
    int whites = 0;
    // Black keys overlap the white ones, so they are tested first. Each is centred on the border
    // after the white keys counted so far: with a white width of 10 and one white key passed, it
    // spans 7 to 13.
    for (int note = lowest; note <= highest; ++note)
    {
        if (!isBlackKey (note))
        {
            ++whites;
            continue;
        }
        if (inside ({ (float) whites * g - 0.3f * g, 0.0f, 0.6f * g, blackShare * h }, position))
            return note;
    }
    whites = 0;
    for (int note = lowest; note <= highest; ++note)
    {
        if (isBlackKey (note))
            continue;
        if (inside ({ (float) whites * g, 0.0f, g, h }, position))
            return note;
        ++whites;
    }
    return -1;
}

void Keyboard::pressAt (juce::Point<float> position)
{
    const auto hit = keyAt (position);
    // Dragging within one key must not strike it again; this also covers moving about outside the
    // keys, where both values are -1.
    if (hit == pressed)
        return;
    // The old note is released before the new one is queued, and sliding off the keys releases it
    // without a successor.
    if (pressed >= 0)
        player.queueNote (pressed, 0.0f, true);
    pressed = hit;
    if (hit >= 0)
        player.queueNote (hit, 0.8f, false);
    repaint();
}

void Keyboard::mouseDown (const juce::MouseEvent& event)
{
    pressAt (event.position);
}

void Keyboard::mouseDrag (const juce::MouseEvent& event)
{
    pressAt (event.position);
}

void Keyboard::mouseUp (const juce::MouseEvent&)
{
    if (pressed >= 0)
        player.queueNote (pressed, 0.0f, true);
    pressed = -1;
    repaint();
}

bool Keyboard::lit (int note) const
{
    // The pressed key lights up at once, without waiting for the engine to report it as held.
    return note == pressed || player.isKeyHeld (note);
}

void Keyboard::paintKeys (juce::Graphics& g) const
{
    const auto w = whiteWidth();
    const auto h = (float) getHeight();
    const auto ink = role (sceneFn, "--kit-value-ink");
    const auto separator = role (sceneFn, "--edge-panel");
    int whites = 0;
    for (int note = lowest; note <= highest; ++note)
    {
        if (isBlackKey (note))
            continue;
        const auto x = (float) whites * w;
        g.setColour (lit (note) ? ink : juce::Colour (255, 253, 248));
        g.fillRect (juce::Rectangle<float> (x, 0.0f, w, h));
        g.setColour (separator);
        g.fillRect (juce::Rectangle<float> (x + w - 1.0f, 0.0f, 1.0f, h));
        ++whites;
    }

    // The black keys need a second pass, or the next white key would paint over their right
    // halves.
    whites = 0;
    for (int note = lowest; note <= highest; ++note)
    {
        if (!isBlackKey (note))
        {
            ++whites;
            continue;
        }
        juce::Path key;
        key.addRoundedRectangle ((float) whites * w - 0.3f * w, 0.0f, 0.6f * w, blackShare * h, 3.0f, 3.0f,
                                 false, false, true, true);
        g.setColour (lit (note) ? ink : juce::Colour (29, 36, 42));
        g.fillPath (key);
    }
}

void Keyboard::paint (juce::Graphics& g)
{
    const auto w = whiteWidth();
    const auto h = (float) getHeight();
    const auto ink = role (sceneFn, "--kit-value-ink");
    g.setColour (role (sceneFn, "--text"));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    paintKeys (g);

    if (focusRange)
    {
        const auto range = focusRange();
        const auto first = (float) whiteKeysBelow (range.getStart());
        // The end note is included, hence the extra key in the width below: 60 to 72 lie seven
        // white keys apart and shade eight.
        const auto last = (float) whiteKeysBelow (range.getEnd());
        g.setColour (ink.withMultipliedAlpha (0.18f));
        g.fillRect (juce::Rectangle<float> (first * w, 0.0f, (last - first + 1.0f) * w, h));
    }

    g.setColour (role (sceneFn, "--edge-control"));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, (float) getWidth() - 1.0f),
                            std::max (0.0f, (float) getHeight() - 1.0f), 4.0f, 1.0f);
}

Wheel::Wheel (const Player& link, drawing::SceneFunction scene, const juce::String& sceneId)
    : player (link)
    , sceneFn (scene)
    , pitch (sceneId.endsWith ("pitch-wheel"))
{
    setComponentID (sceneId);
    setTooltip (pitch ? "Pitch wheel" : "Modulation wheel (deepens the vibrato)");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

Wheel::~Wheel() = default;

void Wheel::setFrom (float y)
{
    // The thumb travels between 6 pixels from the top (1) and 6 from the bottom (0). At height
    // 112, y = 56 gives 0.5, so the pitch value is 8192 and the modulation value 64. The floor of
    // 1 avoids dividing by zero or less in a very short wheel.
    const auto divisor = std::max (1.0f, (float) getHeight() - 12.0f);
    const auto v = juce::jlimit (0.0f, 1.0f, 1.0f - (y - 6.0f) / divisor);
    if (pitch)
        player.pitchWheel.set (juce::jlimit (0, 16383, (int) std::lround (v * 16383.0f)));
    else
        player.modulationWheel.set (juce::jlimit (0, 127, (int) std::lround (v * 127.0f)));
    repaint();
}

void Wheel::mouseDown (const juce::MouseEvent& event)
{
    setFrom (event.position.y);
}

void Wheel::mouseDrag (const juce::MouseEvent& event)
{
    setFrom (event.position.y);
}

void Wheel::mouseUp (const juce::MouseEvent&)
{
    // The modulation wheel stays where it was left; only pitch returns to 8192, the middle of its
    // 14-bit range.
    if (!pitch)
        return;
    player.pitchWheel.set (8192);
    repaint();
}

void Wheel::paint (juce::Graphics& g)
{
    const auto v =
        pitch ? (float) player.pitchWheel.get() / 16383.0f : (float) player.modulationWheel.get() / 127.0f;
    const auto h = (float) getHeight();
    const auto f = std::max (0.0f, h - 12.0f);
    g.setColour (role (sceneFn, "--kit-value-ink"));
    // Inverts the mapping in setFrom(); the 2 pixels taken off centre the 4 pixel thumb on the
    // value's position.
    g.fillRoundedRectangle (3.0f, 6.0f + f - f * v - 2.0f, std::max (0.0f, (float) getWidth() - 6.0f), 4.0f,
                            2.0f);
}
} // namespace corvane::orchestral
