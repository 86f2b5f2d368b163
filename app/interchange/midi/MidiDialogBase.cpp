/*
 * Paints the text and frames of the MIDI dialogs and handles their window behaviour. Window owns
 * the Content it is given and takes its size from it, so the content must have sized itself before
 * the window is built. Content handles the mouse and keys and moves the top-level window it sits
 * in. Closing is only reported, through onCloseRequest for Escape and onClose for the system;
 * nothing here hides or deletes the window.
 */
#include "app/interchange/midi/MidiDialogBase.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Tokens.h"

namespace mirelo::midi_dialog
{
// Only bit 1 of the flags is looked at, so other style bits have no effect. A height of 10 gives
// 11.2.
juce::Font scaledFont (float height, int styleFlags)
{
    // The application font by name, so the dialogs keep it whatever the default look-and-feel is.
    return corvane::tokens::font ((styleFlags & 1) != 0 ? "app-ui-bold-font" : "app-ui-font", height * 1.12f);
}

void drawSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour)
{
    soft::drawSoftRect (g, area, cornerRadius, { 3.0f, 2.0f }, colour, false);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
               juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  const juce::Font& font, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, font, colour);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) area.getWidth(), (float) area.getHeight());
    layout.draw (g, area.toFloat());
}

void paintBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillAll (palette::panel);
    g.setColour (palette::edge);
    g.drawRect (area, 1);
    g.setColour (palette::grid);
    g.drawRect (area.reduced (1), 1);
}

// Only appends an "s", so the noun must form its plural that way. Zero gives "0 notes".
juce::String counted (juce::int64 count, const char* noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

// The callbacks hold both sliders by reference, so the two must live equally long, for example as
// members of one component.
void setUpBarSliders (juce::Slider& from, juce::Slider& to, int maxBar, std::function<void()> afterChange)
{
    for (auto* slider : { &from, &to })
    {
        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 54, 26);
        // A maxBar of 0 or less is treated as 1, which keeps the range from turning upside down.
        slider->setRange (1.0, (double) juce::jmax (1, maxBar), 1.0);
    }
    from.setValue (1.0, juce::dontSendNotification);
    to.setValue ((double) juce::jmax (1, maxBar), juce::dontSendNotification);
    // With 5 to 8, raising "from" to 9 makes it 9 to 9. The silent update keeps the other slider's
    // callback from running, so afterChange runs once per change.
    from.onValueChange = [&from, &to, afterChange]
    {
        if (from.getValue() > to.getValue())
            to.setValue (from.getValue(), juce::dontSendNotification);
        afterChange();
    };
    to.onValueChange = [&from, &to, afterChange]
    {
        if (from.getValue() > to.getValue())
            from.setValue (to.getValue(), juce::dontSendNotification);
        afterChange();
    };
}

Content::Content (int header)
    : headerHeight (header)
{
    setWantsKeyboardFocus (true);
}

bool Content::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey || onCloseRequest == nullptr)
        return false;
    onCloseRequest();
    return true;
}

void Content::mouseDown (const juce::MouseEvent& event)
{
    pressedInHeader = event.y < headerHeight;
    // Kept as an offset for the drag: a corner at (100, 50) pressed at (130, 60) gives (-30, -10),
    // and dragging to (230, 160) puts the corner at (200, 150).
    if (pressedInHeader)
        windowFromMouse = getTopLevelComponent()->getScreenPosition() - event.getScreenPosition();
}

void Content::mouseDrag (const juce::MouseEvent& event)
{
    // The window has no title bar, so its header moves it.
    if (auto* top = getTopLevelComponent(); pressedInHeader && event.mods.isLeftButtonDown() && top != this)
        top->setTopLeftPosition (event.getScreenPosition() + windowFromMouse);
}

Window::Window (const juce::String& title, Content* content)
    : juce::DocumentWindow (title, palette::panel, 0)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);
    setDropShadowEnabled (true);
    // Resizes the window to the content. With no title bar and no border the two sizes are equal,
    // and centring has to come after this.
    setContentOwned (content, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    // Comes after setVisible, because a component that is not showing cannot take the focus, and
    // Escape would not reach the content.
    content->grabKeyboardFocus();
}

juce::BorderSize<int> Window::getBorderThickness()
{
    return {};
}

void Window::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace mirelo::midi_dialog
