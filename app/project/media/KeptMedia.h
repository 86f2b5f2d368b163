#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** Before a save drops the assets nothing references, copies the media of theirs that live only
    inside the current archive into the keep folder and points each source's "_localPath" at its
    copy (outside the undo history), so an Undo that brings a reference back still finds them.
    Stops at the first failure with the sentence in errorText, which is cleared first. Message
    thread. */
bool keepRemovedMediaForUndo (juce::ValueTree project, const juce::File& currentArchive,
                              const juce::File& keepFolder, juce::String& errorText);
} // namespace mirelo
