#pragma once

#include "app/views/common/ViewTypes.h"

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The first docked view: a stored "workspaceView" of 0, 1 or 2, replaced by CORVANE_VIEW when it
    is exactly "patterns", "mix" or "arrange"; Patterns otherwise. */
View chooseInitialView (int storedWorkspaceView, const juce::String& viewVariable);

/** True when the environment variable is set to something other than the empty text. */
bool environmentFlagSet (const char* name);

/** The text of the alert shown when the project named at start could not be opened. */
juce::String openFailedText (const juce::File& file, const juce::String& error);

/** A scan runs at start when a known-plug-in list was saved before or CORVANE_SCAN is set. */
bool pluginScanWantedAtStart (const juce::File& knownPlugins);
} // namespace mirelo
