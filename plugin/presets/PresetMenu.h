#pragma once

#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::presets
{
/** What an editor hands to the preset actions; the objects belong to the processor and outlive
    the editor's controls. */
struct PresetControls
{
    PresetLibrary* library = nullptr; ///< must be present
    CompareSlots* compare = nullptr;  ///< must be present
    History* history = nullptr;       ///< without it there is no "Undo" or "Redo"
    std::function<void()> changed;    ///< optional; called after an action changed something
};

/** The function of a toolbar action such as "Next preset" or "Compare A"; empty for an unknown
    name or an action the controls cannot serve. Menus open at the anchor, dialogs belong to the
    owner. "Save preset" also fills a given value slot with an object whose "choose" (name) method
    saves under that name without the dialog. Message thread. */
std::function<void()> presetAction (const juce::String& action, juce::Component& anchor,
                                    juce::Component& owner, const PresetControls& controls,
                                    juce::var* valueSlot = nullptr);

/** The id of "Save current as..."; a preset's id is its entry index + 1. */
inline constexpr int saveCurrentAsId = 1000000;

/** The preset menu for an order of entry indices (empty: all, in library order), grouped under
    the categories of factory entries and "User". */
juce::PopupMenu buildPresetMenu (const PresetLibrary& library, const std::vector<int>& order);

/** Answers a menu result: 0 does nothing, saveCurrentAsId opens the Save dialog, k loads entry
    k - 1; nothing happens once the anchor is gone. */
void handlePresetMenuResult (int itemId, juce::Component::SafePointer<juce::Component> anchor,
                             PresetLibrary& library, const std::function<void()>& afterChange);

/** Shows the menu asynchronously at the anchor and returns at once. */
void showPresetMenu (juce::Component& anchor, PresetLibrary& library, std::function<void()> afterChange,
                     const std::vector<int>& order);

/** What the Save dialog's completion holds. */
struct SaveDialogState
{
    juce::Component::SafePointer<juce::AlertWindow> window;
    PresetLibrary* library = nullptr;
    std::function<void()> afterSave;
    juce::Component::SafePointer<juce::Component> owner;
};

/** Opens the modal "Save preset" dialog asynchronously; it deletes itself when dismissed. The
    window is returned for callers that want to place it. */
juce::AlertWindow* showSaveDialog (juce::Component& owner, PresetLibrary& library,
                                   std::function<void()> afterSave);

/** Saves under the typed name on result 1 while the owner exists; a failed save shows nothing. */
void onSaveDialogResult (const SaveDialogState& state, int result);
} // namespace corvane::presets
