#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** The arrange scroll bar: a rounded track in the edge colour and a rounded thumb that lights up
    while it is held. Every other look is the base class's. */
class ArrangeScrollLook : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
};
} // namespace mirelo
