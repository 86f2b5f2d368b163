#pragma once

#include "instruments/qguitar/QGuitarProcessor.h"
#include "plugin/editor/EditorSize.h"

#include <functional>
#include <memory>

namespace corvane::qguitar
{
/** The settings page for "qGuitar" over the chain and tone preset libraries and the editor's
    size, scaled from its design size; changed is called after a rescan and a theme change. */
std::unique_ptr<juce::Component> makeSettingsPage (Processor& guitar, plugin::EditorSize& size,
                                                   std::function<void()> changed);

/** The tone presets' manage menu: "Delete " and the name of each user preset in library order
    (ids 1..n), or a disabled "No saved presets" when there is none; a separator; 1000 "Show the
    presets folder". */
juce::PopupMenu manageTonePresetsMenu (const presets::PresetLibrary& tones);

/** Carries out a manage-menu answer: id k deletes the k-th user preset, 1000 makes the preset
    folder when missing and opens it through openFolder (the system file browser when empty).
    False when the answer named nothing or failed. */
bool applyManageChoice (presets::PresetLibrary& tones, int id,
                        const std::function<bool (const juce::File&)>& openFolder);
} // namespace corvane::qguitar
