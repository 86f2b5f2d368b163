#pragma once

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
/** True for a MIXTRACK whose parent is the MIXER of this very project tree. */
inline bool isStripOfMixer (const juce::ValueTree& project, const juce::ValueTree& strip)
{
    return strip.isValid() && strip.hasType (ids::MIXTRACK) && strip.getRoot() == project &&
           strip.getParent() == project.getChildWithName (ids::MIXER);
}

/** True for an INSERT on a strip of this project's mixer. */
inline bool isInsertOfMixer (const juce::ValueTree& project, const juce::ValueTree& insert)
{
    return insert.isValid() && insert.hasType (ids::INSERT) && isStripOfMixer (project, insert.getParent());
}

/** True for a valid strip whose role is exactly the given one. */
inline bool stripHasRole (const juce::ValueTree& strip, const char* role)
{
    return strip.isValid() && strip[ids::role].toString() == role;
}
} // namespace mirelo
