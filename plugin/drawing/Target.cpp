/*
 * Turns one scene record into a button that draws nothing but its focus ring. The constructor
 * takes the state, label and rounded bounds from the record. A mouse release, a plain Return or
 * Space and the accessibility press then all meet in run(), which checks the enabled state and an
 * empty action. The focus callbacks set focusVisible and ask for a repaint, and paint reads it to
 * decide on the ring.
 */
#include "plugin/drawing/Target.h"

#include <cmath>

namespace corvane::drawing
{
Target::Target (SceneFunction scene, const juce::var& targetRecord, juce::Point<float> origin)
    : sceneFn (scene)
{
    // A record without "disabled" yields a void var, which converts to false, so the target starts
    // enabled.
    const bool disabled = (bool) targetRecord["disabled"];
    setWantsKeyboardFocus (!disabled);
    setEnabled (!disabled);
    const auto label = targetRecord["label"].toString();
    setName (label);
    setTitle (label);
    setComponentID (targetRecord["id"].toString());
    setTooltip (disabled ? juce::String ("Not connected yet") : label);
    const auto bounds = readRect (targetRecord["bounds"]);
    setBounds ((int) std::lrint (bounds.getX() - origin.x), (int) std::lrint (bounds.getY() - origin.y),
               (int) std::lrint (bounds.getWidth()), (int) std::lrint (bounds.getHeight()));
}

Target::~Target() = default;

void Target::resetState()
{
    setEnabled (true);
    setWantsKeyboardFocus (true);
    // The constructor stores the label as the name even for a disabled record, so it can replace
    // "Not connected yet" here.
    setTitle (getName());
    setTooltip (getName());
}

void Target::run()
{
    if (isEnabled() && action)
        action();
}

void Target::mouseUp (const juce::MouseEvent& event)
{
    if (getLocalBounds().contains (event.getPosition()))
        run();
}

bool Target::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    const auto modifiers = key.getModifiers();
    const bool plain = !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
    const bool activation =
        key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey;
    if (!activation || !plain)
        return false;
    run();
    // Consumed even when action is empty, so the key does not travel on to the parent.
    return true;
}

void Target::focusGained (FocusChangeType cause)
{
    focusVisible = cause == focusChangedByTabKey;
    repaint();
}

void Target::focusLost (FocusChangeType)
{
    focusVisible = false;
    repaint();
}

void Target::paint (juce::Graphics& g)
{
    if (!focusVisible || !hasKeyboardFocus (false) || sceneFn == nullptr)
        return;
    paintFocusRing (g, getLocalBounds(), Scene::themeRole (sceneFn().root, "--value-arc"));
}

void paintFocusRing (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    const auto area = bounds.toFloat();
    // The stroke is centred on this rectangle, so the inset keeps its ink within the bounds: 40 by
    // 12 gives a ring of 38 by 10. Bounds narrower than 2 give 0, not a negative size.
    const juce::Rectangle<float> ring (area.getX() + 1.0f, area.getY() + 1.0f,
                                       std::max (0.0f, area.getWidth() - 2.0f),
                                       std::max (0.0f, area.getHeight() - 2.0f));
    g.setColour (colour);
    g.drawRoundedRectangle (ring, 4.0f, 2.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Target::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { run(); }));
}
} // namespace corvane::drawing
