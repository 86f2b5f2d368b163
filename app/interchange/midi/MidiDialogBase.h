#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the two MIDI dialogs share: the title-less window, the content that is dragged by its
    header and closes on Escape, and the painting helpers. Message thread. */
namespace mirelo::midi_dialog
{
/** The application font at height x 1.12, bold with flag 1: the size every dialog text uses. */
juce::Font scaledFont (float height, int styleFlags = 0);

/** A rounded panel with a soft edge. */
void drawSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour);

/** One line, centred vertically, left-aligned, with an ellipsis when it does not fit. */
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
               juce::Colour colour);

/** Word-wrapped text from the top left of the area. */
void drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                  const juce::Font& font, juce::Colour colour);

/** "panel" fill, a frame in "edge" and a second one in "grid" just inside it. */
void paintBackground (juce::Graphics& g, juce::Rectangle<int> area);

/** "1 note", "2 notes". */
juce::String counted (juce::int64 count, const char* noun);

/** Increment/decrement bar sliders from 1 to maxBar with a text box on the left; "from" starts
    at 1 and "to" at maxBar. When a user change puts "from" above "to", the other slider follows
    silently; then afterChange runs. */
void setUpBarSliders (juce::Slider& from, juce::Slider& to, int maxBar, std::function<void()> afterChange);

/** The content of a MIDI dialog: Escape asks to close, and the header drags the window. */
class Content : public juce::Component
{
public:
    explicit Content (int headerHeight);

    /** Called by Escape; without it Escape is not handled. */
    std::function<void()> onCloseRequest;

    int getHeaderHeight() const noexcept { return headerHeight; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    const int headerHeight;
    bool pressedInHeader = false;
    juce::Point<int> windowFromMouse; ///< the window's corner relative to the press, on screen

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

/** A window without title bar or buttons, sized to its content and centred, shown at once. */
class Window : public juce::DocumentWindow
{
public:
    Window (const juce::String& title, Content* content);

    /** Called when the user closes the window through the system. */
    std::function<void()> onClose;

    void closeButtonPressed() override;

    /** None: the content paints its own frame. */
    juce::BorderSize<int> getBorderThickness() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
} // namespace mirelo::midi_dialog
