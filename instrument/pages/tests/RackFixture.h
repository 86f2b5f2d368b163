#pragma once

#include "instrument/pages/tests/RackProcessor.h"
#include "testing/GuiTestSupport.h"

#include <cmath>

namespace corvane::plugin::testing
{
/** The page's spot of a kind and index, or null. */
inline FxRackPage::Spot* findSpot (FxRackPage& page, int kind, int index)
{
    for (auto& spot : page.spots)
        if (spot->kind == kind && spot->index == index)
            return spot.get();
    return nullptr;
}

/** Waits until the tree holds the parameter's value, so its undo step has been recorded. */
inline bool treeFlushed (RackProcessor& processor, const juce::String& id)
{
    return corvane::testing::runMessagesUntil (
        [&]
        {
            const auto child = processor.tree.state.getChildWithProperty ("id", id);
            return std::abs ((float) child["value"] - processor.value (id)) < 1.0e-6f;
        });
}

/** Runs the attachment hub's poll once, as its timer would. */
inline void pollAttachments()
{
    if (auto* hub = kit::PolledAttachmentHub::instance())
        hub->timerCallback();
}
} // namespace corvane::plugin::testing
