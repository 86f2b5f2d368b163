#pragma once

#include "instrument/pages/FxRackPage.h"

#include <functional>

namespace corvane::qguitar
{
/** What the rack's header buttons reach in the editor; each does nothing when left empty. */
struct RackButtons
{
    std::function<juce::String()> tonePresetName; ///< empty once the editor is gone
    std::function<void (juce::Component&, juce::Rectangle<int>)> chooseTonePreset, saveTonePreset,
        manageTonePresets;
};

/** qGuitar's effect rack: its seven stages in chain order, the global tone strip and the tone
    preset header, opening on the delay. */
plugin::FxRackPage::Description rackDescription (RackButtons buttons);
} // namespace corvane::qguitar
