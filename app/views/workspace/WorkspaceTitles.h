#pragma once

#include "app/views/common/ViewTypes.h"

#include <juce_core/juce_core.h>

namespace mirelo
{
/** "Arrange", "Patterns", "Mix" or "Piano Roll". */
juce::String workspaceViewName (View view);

/** A floating view's window title: "Mix · My Song", with " *" while changes are unsaved. */
juce::String floatingWindowTitle (View view, const juce::String& projectName, bool unsaved);
} // namespace mirelo
