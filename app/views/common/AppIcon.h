#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
/** The application icon at size × size: the dark brand mark on a rounded dark tile; an empty
    image for a size of 0 or less. */
juce::Image renderAppIcon (int size);

/** Sets the window's native icon from the 256-pixel icon, rendered once per process; nothing
    for a window without a native peer. */
void setAppWindowIcon (juce::DocumentWindow& window);

/** How many times setAppWindowIcon has rendered the icon. */
int appIconRenderCount();
} // namespace mirelo
