/*
 * Paints the chips, transport buttons and MIDI lamp and turns mouse releases into callbacks. The
 * setters compare with the stored state and repaint only on a change, so pushing the same state
 * again costs almost nothing. A click never flips a widget's own lit state: it only calls onClick,
 * and the owner answers with setOn. Theme colours are looked up on each paint rather than stored,
 * so a repaint is enough to pick up a new theme.
 */
#include "app/views/topbar/TopBarWidgets.h"

#include "app/views/common/ViewColours.h"
#include "design/app/SoftPainters.h"

namespace mirelo
{
namespace
{
constexpr soft::ShadowSpec chipShadow { 3.0f, 2.0f };
constexpr soft::ShadowSpec buttonShadow { 5.0f, 3.0f };

// In JUCE the modifiers of a mouse-up still include the button being released, so this test holds
// for a left click although the button is already up. Checking the position lets the user cancel a
// press by dragging off the widget.
bool releasedInside (const juce::Component& c, const juce::MouseEvent& e)
{
    return e.mods.isLeftButtonDown() && c.getLocalBounds().contains (e.getPosition());
}
} // namespace

//==============================================================================
TextChip::TextChip (juce::String caption, int chipStyle)
    : text (std::move (caption))
    , style (chipStyle)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TextChip::setText (const juce::String& caption)
{
    if (caption != text)
    {
        text = caption;
        repaint();
    }
}

void TextChip::setOn (bool shouldBeOn)
{
    if (shouldBeOn != on)
    {
        on = shouldBeOn;
        repaint();
    }
}

// Separate from Component::setEnabled: painting, clicks and the wheel read this flag, while
// isEnabled() is left unchanged.
void TextChip::setChipEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled != enabled)
    {
        enabled = shouldBeEnabled;
        repaint();
    }
}

void TextChip::paint (juce::Graphics& g)
{
    // The layer fades box and caption as one picture. It must be closed under the same condition
    // at the end, or later drawing would land inside it.
    if (!enabled)
        g.beginTransparencyLayer (0.45f);
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    const auto surface = tokenColour ("--surface"), raised = tokenColour ("--raised");
    if (style == 1)
    {
        // A tab chip that is off draws no box, leaving only its caption over whatever lies behind
        // it.
        if (on)
            soft::fillSoftRect (g, box, 7.0f, chipShadow, surface, raised);
    }
    else if (on)
        soft::drawSoftRectCopy (g, box, 8.0f, chipShadow, surface);
    else
        soft::fillSoftRect (g, box, 8.0f, chipShadow, surface, raised);

    g.setColour (tokenColour (on ? "--value-text" : "--muted"));
    g.setFont (uiFont (style == 1 ? 13.0f : 12.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    if (!enabled)
        g.endTransparencyLayer();
}

void TextChip::mouseUp (const juce::MouseEvent& e)
{
    if (enabled && releasedInside (*this, e) && onClick)
        onClick();
}

void TextChip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Vertical movement wins and horizontal is the fallback, so a sideways wheel works too. With
    // both at zero nothing is raised.
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (enabled && delta != 0.0f && onWheel)
        onWheel (delta);
}

//==============================================================================
HoverWidget::HoverWidget()
{
    // The widget takes the clicks itself and child components get none.
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void HoverWidget::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void HoverWidget::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void HoverWidget::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

//==============================================================================
IconButton::IconButton (int iconIndex)
    : icon (iconIndex)
{
}

void IconButton::setOn (bool shouldBeOn)
{
    if (shouldBeOn != on)
    {
        on = shouldBeOn;
        repaint();
    }
}

juce::Path IconButton::iconPath (int iconIndex)
{
    juce::Path p;
    switch (iconIndex)
    {
        case 0:
            p.addRectangle (2.0f, 1.0f, 1.7f, 10.0f);
            p.addTriangle (11.0f, 1.0f, 11.0f, 11.0f, 4.5f, 6.0f);
            break;
        case 1:
            p.addTriangle (2.5f, 1.2f, 2.5f, 10.8f, 11.0f, 6.0f);
            break;
        case 2:
            p.addRoundedRectangle (1.2f, 1.2f, 8.6f, 8.6f, 1.0f);
            break;
        case 3:
            p.addEllipse (1.6f, 1.6f, 8.8f, 8.8f);
            break;
        case 4:
            // The loop is a rounded frame plus an open arrow head, so paint() strokes it; filling
            // would turn it into a solid blob.
            p.addRoundedRectangle (3.5f, 4.5f, 6.0f, 4.0f, 2.0f);
            p.startNewSubPath (5.2f, 2.8f);
            p.lineTo (3.4f, 4.5f);
            p.lineTo (5.2f, 6.2f);
            break;
        default:
            break;
    }
    return p;
}

void IconButton::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (3.0f);
    // The corners follow the height of the box, which is 6 less than the widget: a height of 30
    // gives 0.3 * 24 = 7.2. The cap of 11 takes over from a height of about 43.
    const float radius = juce::jmin (0.3f * ((float) getHeight() - 6.0f), 11.0f);
    juce::Colour iconColour;
    if (on)
    {
        soft::drawSoftRectCopy (g, box, radius, buttonShadow, tokenColour ("--surface"));
        iconColour = tokenColour (icon == 3 ? "--red" : "--value-text");
    }
    else
    {
        const auto raised = tokenColour ("--raised");
        soft::fillSoftRect (g, box, radius, buttonShadow, tokenColour ("--surface"),
                            hover ? raised.brighter (0.3f) : raised);
        iconColour = tokenColour (hover ? "--text" : "--muted");
    }

    const float side = 0.42f * (float) juce::jmin (getWidth(), getHeight());
    const auto square =
        juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre());
    auto path = iconPath (icon);
    // An unknown icon number has an empty path, so the button shows its box without a symbol.
    if (path.isEmpty() || side <= 0.0f)
        return;
    // Fitted by the 12-unit design box, so every icon keeps its place in it.
    path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit ({ 0.0f, 0.0f, 12.0f, 12.0f }, square));
    g.setColour (iconColour);
    if (icon == 4)
        g.strokePath (path, juce::PathStrokeType (1.4f * side / 12.0f));
    else
        g.fillPath (path);
}

//==============================================================================
bool MidiIndicator::setState (bool hasAnyInputs, bool isActive)
{
    // Activity without inputs is dropped before the comparison. A fresh lamp given (false, true)
    // therefore sees no change, returns false and skips the repaint.
    const bool nowActive = hasAnyInputs && isActive;
    if (hasAnyInputs == inputs && nowActive == active)
        return false;
    inputs = hasAnyInputs;
    active = nowActive;
    repaint();
    return true;
}

void MidiIndicator::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (3.0f);
    const auto raised = tokenColour ("--raised");
    if (active)
        soft::drawSoftRectCopy (g, box, 8.0f, chipShadow, tokenColour ("--surface"));
    else
        soft::fillSoftRect (g, box, 8.0f, chipShadow, tokenColour ("--surface"),
                            hover ? raised.brighter (0.3f) : raised);

    if (inputs)
    {
        const auto dot = juce::Rectangle<float> (box.getX() + 5.5f, box.getCentreY() - 2.5f, 5.0f, 5.0f);
        if (active)
        {
            // The translucent halo goes down first so that the solid dot stays crisp on top of it.
            g.setColour (tokenColour ("--green-light").withAlpha (0.45f));
            g.fillEllipse (dot.withSizeKeepingCentre (9.0f, 9.0f));
        }
        g.setColour (tokenColour (active ? "--green-light" : "--step-off"));
        g.fillEllipse (dot);
    }

    g.setColour (tokenColour (active ? "--value-text" : inputs ? "--muted" : "--faint"));
    g.setFont (uiFont (11.0f, true));
    // Trimming 10 pixels on the left moves the centred caption 5 pixels to the right, making room
    // for the dot.
    g.drawText ("MIDI", getLocalBounds().withTrimmedLeft (10), juce::Justification::centred, false);
}

} // namespace mirelo
