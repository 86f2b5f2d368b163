#include "app/shell/windows/DragImageSweep.h"

namespace mirelo
{
namespace
{
// The drag image and the proxy that fades it out both lie on the desktop as temporary windows
// that let clicks through.
bool isDragWindow (juce::Component& component)
{
    constexpr int flags =
        juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks;
    auto* peer = component.getPeer();
    return peer != nullptr && (peer->getStyleFlags() & flags) == flags;
}

// Enough for the fade-out and the image's own 200 ms check; a tooltip that stays up must not
// hold the sweep back for good.
constexpr int intervalMs = 20;
constexpr int maximumTicks = 50;
} // namespace

DragImageSweep::~DragImageSweep()
{
    stopTimer();
}

void DragImageSweep::dragEnded()
{
    ticksLeft = maximumTicks;
    startTimer (intervalMs);
}

void DragImageSweep::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();
    bool dragWindowsLeft = false;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        dragWindowsLeft = dragWindowsLeft || isDragWindow (*desktop.getComponent (i));
    if (dragWindowsLeft && --ticksLeft > 0)
        return;
    stopTimer();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->isVisible() && !isDragWindow (*window))
            window->repaint();
}
} // namespace mirelo
