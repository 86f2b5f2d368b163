#include "platform/DisplayRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::platform
{
void assumeRefreshRateWhereUnknown (double hz)
{
    // The framework keeps its display list public but hands out a const reference.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        if (display.verticalFrequencyHz.value_or (0.0) < 1.0)
            display.verticalFrequencyHz = hz;
}
} // namespace corvane::platform
