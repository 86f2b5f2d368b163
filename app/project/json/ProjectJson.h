#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The project document "project.json": the whole project tree except the asset list, the
    automation lanes and the audio, mapped to a JSON value and back. The reader is lenient by
    fixed rules: unknown keys are ignored, values of unexpected types are converted or skipped,
    and out-of-range time-base values and levels are clamped. Both directions run on the calling
    thread and share no state. */
namespace mirelo
{
/** The root object of the document for a project tree. Only reads the tree and never fails. A
    later channel or pattern whose id repeats an earlier one is written under a fresh id rather
    than folded into the earlier one's entry, and one without an id under a fresh id too (a JSON
    key cannot be empty). */
juce::var projectToJson (const juce::ValueTree& project);

/** A new PROJECT tree (no undo history, no listeners) from a parsed document, or an invalid
    tree when the value is not an object, its "format" is not "krv" or its version is newer than
    1.3. The tree holds no ASSETS and an empty AUTOMATION; the archive reader adds both. */
juce::ValueTree projectFromJson (const juce::var& document);

/** Writers of the nested objects, each taking one node. */
juce::var instrumentToJson (const juce::ValueTree& instrument);
juce::var patternPartToJson (const juce::ValueTree& part);
juce::var arrangementItemToJson (const juce::ValueTree& item);
juce::var mixerStripToJson (const juce::ValueTree& strip);

/** A new INSTRUMENT node from an instrument value (an empty one when it is not an object). */
juce::ValueTree instrumentFromJson (const juce::var& instrument);
} // namespace mirelo
