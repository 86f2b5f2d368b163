#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** One entry of an edit of lane points by index: the point's position among the lane's POINT
    children in child order, and its new tick and value. */
struct AutomationPointEdit
{
    int pointIndex = -1;
    juce::int64 tick = 0;
    double value = 0.0;
};
} // namespace mirelo
