#pragma once

#include "app/project/automation/AutomationCurve.h"

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The POINT children of a LANE ("tick" missing reads 0, "value" missing 0.0), other children
    skipped, normalized. Message thread. */
std::vector<automation_curve::Point> readLanePoints (const juce::ValueTree& lane);
} // namespace mirelo
