#pragma once

#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationTarget.h"

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The points of a LANE as playback uses them: POINT children with a tick of 0 or more ("tick"
    absent reads -1) and a finite "value", clamped to what the kind can play (pan -1..1,
    parameters 0..1, gain -60..12 dB), normalized. Builder's thread. */
std::vector<automation_curve::Point> readLanePointsForKind (const juce::ValueTree& lane,
                                                            AutomationTargetKind kind);
} // namespace mirelo
