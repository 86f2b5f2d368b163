/*
 * Answers the arrangement menus' questions by reading the project tree and writes nothing to it.
 * Lookups go by id, and a failed one yields an invalid tree whose type test fails and whose
 * properties read as defaults, so missing nodes lead to empty lists, an invalid clip or a fallback
 * text. Automation targets are built as mixer paths around an encoded strip id.
 */
#include "app/views/arrange/ArrangeMenuModel.h"

#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeGeometry.h"

namespace mirelo
{
namespace
{
juce::String encodedStrip (const juce::String& stripId)
{
    return juce::String::fromUTF8 (percentEncodePathSegment (stripId.toStdString()).c_str());
}

juce::ValueTree patternWithId (const juce::ValueTree& project, const juce::String& patternId)
{
    return project.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, patternId);
}
} // namespace

std::vector<ArrangeInstrument> arrangeInstrumentsOfPattern (const juce::ValueTree& project,
                                                            const juce::String& patternId)
{
    std::vector<ArrangeInstrument> instruments;
    const auto pattern = patternWithId (project, patternId);
    // An unknown pattern id gives an invalid tree, which has no type and so ends here with an
    // empty list.
    if (!pattern.hasType (ids::PATTERN))
        return instruments;
    const auto channels = project.getChildWithName (ids::CHANNELS);
    for (const auto& part : pattern)
    {
        const auto channelId = part[ids::channel].toString();
        if (!part.hasType (ids::PART) || channelId.isEmpty())
            continue;
        // A channel that is missing or unnamed reads as an empty name, and its id is shown
        // instead.
        const auto name = channels.getChildWithProperty (ids::id, channelId)[ids::name].toString();
        instruments.push_back ({ channelId, name.isNotEmpty() ? name : channelId });
    }
    return instruments;
}

juce::ValueTree arrangePianoRollClipFor (const juce::ValueTree& project, const juce::ValueTree& track,
                                         juce::int64 playheadTick)
{
    std::vector<ClipSpan> candidates;
    for (int i = 0; i < track.getNumChildren(); ++i)
    {
        const auto item = track.getChild (i);
        if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern" ||
            !patternWithId (project, item[ids::ref].toString()).hasType (ids::PATTERN))
            continue;
        // The first value is the child's index in the track, not its position among the
        // candidates, because the chosen value goes straight to getChild. With an audio clip at 0
        // and a pattern clip at 1, the only candidate carries 1.
        candidates.push_back ({ i, static_cast<juce::int64> (item.getProperty (ids::start, 0)),
                                static_cast<juce::int64> (item.getProperty (ids::length, 0)) });
    }
    // A negative playhead counts as tick 0.
    const auto chosen = pickClipNearTick (candidates, juce::jmax<juce::int64> (0, playheadTick));
    return chosen ? track.getChild (static_cast<int> (*chosen)) : juce::ValueTree();
}

juce::String arrangeStripGainTarget (const juce::String& stripId)
{
    return stripId.isEmpty() ? juce::String() : "mixer/" + encodedStrip (stripId) + "/gain";
}

std::vector<ArrangeAutomationChoice> arrangeStripAutomationChoices (const juce::ValueTree& project,
                                                                    const juce::ValueTree& track)
{
    std::vector<ArrangeAutomationChoice> choices;
    if (!track.hasType (ids::ARRTRACK))
        return choices;
    const auto stripId = track[ids::mixer].toString();
    const auto strip = project.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, stripId);
    // A strip id that matches no mixer track offers nothing, so each choice returned belongs to a
    // strip that exists.
    if (!strip.hasType (ids::MIXTRACK))
        return choices;
    const auto e = encodedStrip (stripId);
    choices.push_back ({ "mixer/" + e + "/gain", "Volume",
                         static_cast<double> (strip.getProperty (ids::gain, 0.0)), stripId });
    choices.push_back (
        { "mixer/" + e + "/pan", "Pan", static_cast<double> (strip.getProperty (ids::pan, 0.0)), stripId });
    return choices;
}

juce::String arrangeSliceRefusal (const juce::ValueTree& project, const juce::ValueTree& clip)
{
    const auto pattern = patternWithId (project, clip[ids::ref].toString());
    const auto patternLength = static_cast<juce::int64> (pattern.getProperty (ids::length, 0));
    const auto clipStart = static_cast<juce::int64> (clip.getProperty (ids::clipStart, 0));
    const auto length = static_cast<juce::int64> (clip.getProperty (ids::length, 0));
    const bool loop = clip.getProperty (ids::loop, true);
    // A clip without a loop property counts as looping here, and a missing pattern has length 0
    // and skips this branch. With a pattern of 3840 ticks and a clip start of 960, 2880 ticks
    // remain before the pattern repeats: a looping clip of 3000 gets this message, one of 2880 the
    // next.
    if (loop && patternLength >= 1 && length > patternLength - clipStart)
        return "Slice needs a non-looping clip - resize it first.";
    return "Choose an interior snap point to slice the clip.";
}
} // namespace mirelo
