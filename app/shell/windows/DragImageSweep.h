#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** Repaints the application's windows once a drag's image and its fade-out have left the
    desktop. Under X11 those windows go from a timer, and the exposure of what lay beneath them
    is read while they go but handled only when the next event arrives, so without this the
    image would stay on screen until the mouse moves. Message thread. */
class DragImageSweep final : private juce::Timer
{
public:
    ~DragImageSweep() override;

    void dragEnded();

private:
    void timerCallback() override;

    int ticksLeft = 0;
};
} // namespace mirelo
