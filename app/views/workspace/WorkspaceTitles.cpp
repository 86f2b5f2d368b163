#include "app/views/workspace/WorkspaceTitles.h"

namespace mirelo
{
juce::String workspaceViewName (View view)
{
    switch (view)
    {
        case View::Arrange:
            return "Arrange";
        case View::Patterns:
            return "Patterns";
        case View::Mix:
            return "Mix";
        case View::PianoRoll:
            return "Piano Roll";
    }
    return {};
}

juce::String floatingWindowTitle (View view, const juce::String& projectName, bool unsaved)
{
    return workspaceViewName (view) + juce::String::fromUTF8 (" \xc2\xb7 ") + projectName +
           (unsaved ? " *" : "");
}
} // namespace mirelo
