/*
 * Lets a track, clip or automation lane be named now and found again later without holding its
 * tree node. make records the generation, the position and a few identifying values, and refuses
 * nodes outside the project's arrangement. resolve walks back by those positions and returns the
 * node only if the recorded values still match, else an invalid tree. Clip references contain a
 * track reference and resolve through it first, so a stale track makes its clips stale too.
 */
#include "app/views/arrange/ArrangeRefs.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
juce::int64 int64Of (const juce::ValueTree& node, const juce::Identifier& property)
{
    // A missing property reads as 0, so an absent value and a stored 0 compare as equal.
    return static_cast<juce::int64> (node.getProperty (property, 0));
}

bool isPlacedTrack (const juce::ValueTree& project, const juce::ValueTree& track)
{
    // The type test on the parent matters because two invalid trees compare equal: a detached
    // track in a project without an arrangement would otherwise pass. The last comparison turns
    // away tracks that sit in another arrangement node.
    return track.hasType (ids::ARRTRACK) && track.getParent().hasType (ids::ARRANGEMENT) &&
           track.getParent() == project.getChildWithName (ids::ARRANGEMENT);
}

/** The clip's item index and track reference, when the item is an ITEM of a placed track. */
std::optional<ArrangeTrackRef> trackRefOfItem (const juce::ValueTree& project, juce::int64 generation,
                                               const juce::ValueTree& item)
{
    if (!item.hasType (ids::ITEM))
        return std::nullopt;
    // A detached item has an invalid parent, which make refuses.
    return ArrangeTrackRef::make (project, generation, item.getParent());
}

juce::int64 comparedLength (const juce::ValueTree& item)
{
    // An audio clip is matched by its clipLength, so a change to its length property alone does
    // not make the reference stale. make and resolve must both use this, or fresh references would
    // fail to resolve.
    return item[ids::itemType].toString() == "audio" ? int64Of (item, ids::clipLength)
                                                     : int64Of (item, ids::length);
}
} // namespace

std::optional<ArrangeTrackRef> ArrangeTrackRef::make (const juce::ValueTree& project, juce::int64 generation,
                                                      const juce::ValueTree& track)
{
    if (!isPlacedTrack (project, track))
        return std::nullopt;
    // The index counts all children of the arrangement, whatever their type, as getChild does in
    // resolve.
    return ArrangeTrackRef { generation, track.getParent().indexOf (track), track[ids::mixer].toString() };
}

juce::ValueTree ArrangeTrackRef::resolve (const juce::ValueTree& project, juce::int64 currentGeneration) const
{
    if (generation != currentGeneration)
        return {};
    const auto track = project.getChildWithName (ids::ARRANGEMENT).getChild (index);
    // An index past the end gives an invalid tree and fails the type test. The strip id catches
    // shifted tracks: if strips a and b swap places, a reference to index 0 with strip a now finds
    // b and is refused.
    if (!track.hasType (ids::ARRTRACK) || track[ids::mixer].toString() != stripId)
        return {};
    return track;
}

std::optional<ArrangeClipRef> ArrangeClipRef::make (const juce::ValueTree& project, juce::int64 generation,
                                                    const juce::ValueTree& item)
{
    const auto type = item[ids::itemType].toString();
    const auto track = trackRefOfItem (project, generation, item);
    // Other item types get no reference, and neither do clips whose track is not placed.
    if (!track || (type != "pattern" && type != "audio"))
        return std::nullopt;
    return ArrangeClipRef { *track,
                            item.getParent().indexOf (item),
                            type,
                            item[ids::ref].toString(),
                            int64Of (item, ids::start),
                            comparedLength (item),
                            int64Of (item, ids::clipStart) };
}

juce::ValueTree ArrangeClipRef::resolve (const juce::ValueTree& project, juce::int64 currentGeneration) const
{
    // A track that did not resolve is invalid and has no children, so its failure falls through to
    // the type test below.
    const auto item = track.resolve (project, currentGeneration).getChild (itemIndex);
    if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != itemType ||
        item[ids::ref].toString() != ref || int64Of (item, ids::start) != start ||
        comparedLength (item) != length || int64Of (item, ids::clipStart) != clipStart)
        return {};
    return item;
}

std::optional<ArrangePatternClipRef> ArrangePatternClipRef::make (const juce::ValueTree& project,
                                                                  juce::int64 generation,
                                                                  const juce::ValueTree& item)
{
    // Stricter than ArrangeClipRef: it takes pattern clips only and records the loop flag too, so
    // switching looping on or off makes the reference stale.
    const auto track = trackRefOfItem (project, generation, item);
    if (!track || item[ids::itemType].toString() != "pattern")
        return std::nullopt;
    return ArrangePatternClipRef { *track,
                                   item.getParent().indexOf (item),
                                   item[ids::ref].toString(),
                                   int64Of (item, ids::start),
                                   int64Of (item, ids::length),
                                   int64Of (item, ids::clipStart),
                                   static_cast<bool> (item.getProperty (ids::loop, false)) };
}

juce::ValueTree ArrangePatternClipRef::resolve (const juce::ValueTree& project,
                                                juce::int64 currentGeneration) const
{
    const auto item = track.resolve (project, currentGeneration).getChild (itemIndex);
    // The loop default has to match the one in make, otherwise a clip without the property would
    // not resolve.
    if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern" ||
        item[ids::ref].toString() != patternId || int64Of (item, ids::start) != start ||
        int64Of (item, ids::length) != length || int64Of (item, ids::clipStart) != clipStart ||
        static_cast<bool> (item.getProperty (ids::loop, false)) != loop)
        return {};
    return item;
}

juce::ValueTree ArrangeLaneRef::resolve (const juce::ValueTree& project, juce::int64 currentGeneration) const
{
    if (generation != currentGeneration)
        return {};
    // Lanes are found by target rather than by index, so reordering them does not break a
    // reference. If several share a target, the first one is returned.
    const auto lane = project.getChildWithName (ids::AUTOMATION).getChildWithProperty (ids::target, target);
    return lane.hasType (ids::LANE) ? lane : juce::ValueTree();
}
} // namespace mirelo
