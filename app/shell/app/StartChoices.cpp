/*
 * Decides the first view and whether a plug-in scan runs, and words the alert for a failed open.
 */
#include "app/shell/app/StartChoices.h"

namespace mirelo
{
View chooseInitialView (int storedWorkspaceView, const juce::String& viewVariable)
{
    auto view = View::Patterns;
    // The range check keeps the cast within the three stored views: 3 or -1 stays Patterns.
    if (storedWorkspaceView >= 0 && storedWorkspaceView <= 2)
        view = static_cast<View> (storedWorkspaceView);

    // The comparison is case-sensitive, so "Mix" leaves the stored view in place.
    if (viewVariable == "patterns")
        view = View::Patterns;
    else if (viewVariable == "mix")
        view = View::Mix;
    else if (viewVariable == "arrange")
        view = View::Arrange;
    return view;
}

bool environmentFlagSet (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {}).isNotEmpty();
}

juce::String openFailedText (const juce::File& file, const juce::String& error)
{
    return "This file could not be opened as a Corvane project:\n" + file.getFullPathName() + "\n\n" + error +
           "\n\nA new project was started instead.";
}

bool pluginScanWantedAtStart (const juce::File& knownPlugins)
{
    return knownPlugins.existsAsFile() || environmentFlagSet ("CORVANE_SCAN");
}
} // namespace mirelo
