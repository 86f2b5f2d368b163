/*
 * Tests the helpers behind the arrange view without building a view. The fixture sets up one small
 * project tree with two tracks, a pattern clip and an audio clip. The tests call the helpers on
 * that tree, change a property or the track order and call them again. References must stop
 * resolving once what they recorded no longer matches, menu helpers must turn tree contents into
 * labels or refusal sentences, and the piano roll lookup must pick a clip by tick position.
 */
#include "app/views/arrange/ArrangeRefs.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeMenuModel.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct ArrangeRefsTest : public ::testing::Test
{
    // project is a handle to the tree held by doc, so doc has to be declared, and therefore
    // constructed, first. Edits through either one are seen by both.
    ProjectDocument doc { "refs" };
    juce::ValueTree project = doc.getTree();
    juce::ValueTree first, second, clip, audio;

    ArrangeRefsTest()
    {
        const auto master = ProjectDocument::findMasterStripId (project);
        first = doc.appendArrangeTrack ("One", master);
        second = doc.appendArrangeTrack ("Two", master);
        doc.addPattern ("p1", "Verse", 3840, {});
        // The clip covers ticks 960 to 2880, half the length of its pattern. Both clips sit on the
        // second track, so the first stays empty for the test that needs a track without clips.
        clip = doc.addPatternClip (second, "p1", 960, 1920, true);
        audio = juce::ValueTree (ids::ITEM);
        audio.setProperty (ids::itemType, "audio", nullptr)
            .setProperty (ids::ref, "a1", nullptr)
            .setProperty (ids::clipLength, 4800, nullptr);
        second.appendChild (audio, nullptr);
    }
};

TEST_F (ArrangeRefsTest, ReferencesResolveOnlyWhileWhatTheyNamedHolds)
{
    const auto track = ArrangeTrackRef::make (project, 7, second);
    const auto clipRef = ArrangeClipRef::make (project, 7, clip);
    const auto patternRef = ArrangePatternClipRef::make (project, 7, clip);
    const auto audioRef = ArrangeClipRef::make (project, 7, audio);
    // This reference is built directly from a key and a target path. No automation lane with that
    // target exists in the project, so it must fail to resolve even with the matching document
    // key.
    const ArrangeLaneRef laneRef { 7, "mixer/x/gain" };
    ASSERT_TRUE (track && clipRef && patternRef && audioRef);
    EXPECT_EQ (track->resolve (project, 7), second);
    EXPECT_EQ (clipRef->resolve (project, 7), clip);
    EXPECT_EQ (patternRef->resolve (project, 7), clip);
    EXPECT_EQ (audioRef->resolve (project, 7), audio);

    EXPECT_FALSE (track->resolve (project, 8).isValid()) << "another document";
    EXPECT_FALSE (clipRef->resolve (project, 8).isValid());
    EXPECT_FALSE (laneRef.resolve (project, 7).isValid());

    // The edits from here on add up, so their order matters. Loop is changed while the start is
    // still intact, which shows the pattern reference failing alone; after the start changes, the
    // general clip reference fails as well.
    clip.setProperty (ids::loop, false, nullptr);
    EXPECT_TRUE (clipRef->resolve (project, 7).isValid()) << "a clip reference ignores loop";
    EXPECT_FALSE (patternRef->resolve (project, 7).isValid());
    audio.setProperty (ids::clipLength, 2400, nullptr);
    EXPECT_FALSE (audioRef->resolve (project, 7).isValid());
    clip.setProperty (ids::start, 0, nullptr);
    EXPECT_FALSE (clipRef->resolve (project, 7).isValid());

    doc.moveArrangeTrack (second, 0);
    EXPECT_FALSE (track->resolve (project, 7).isValid()) << "the track moved";
    // A detached, empty track or item gives make nothing to record, so it returns an empty
    // optional and not a reference that fails later.
    EXPECT_FALSE (ArrangeTrackRef::make (project, 7, juce::ValueTree (ids::ARRTRACK)));
    EXPECT_FALSE (ArrangeClipRef::make (project, 7, juce::ValueTree (ids::ITEM)));
}

TEST_F (ArrangeRefsTest, MenuModelListsInstrumentsChoicesAndSliceReasons)
{
    auto pattern = project.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, "p1");
    doc.addChannel ("c1", "Kick", {}, 36, {});
    doc.findOrAddPart (pattern, "c1");
    // No channel has the id "gone", so the list shows the id itself as the name. The part is
    // listed, not dropped.
    doc.findOrAddPart (pattern, "gone");
    const auto instruments = arrangeInstrumentsOfPattern (project, "p1");
    ASSERT_EQ (instruments.size(), 2u);
    EXPECT_EQ (instruments[0].name, "Kick");
    EXPECT_EQ (instruments[1].name, "gone");
    EXPECT_TRUE (arrangeInstrumentsOfPattern (project, "nope").empty());

    const auto choices = arrangeStripAutomationChoices (project, second);
    ASSERT_EQ (choices.size(), 2u);
    EXPECT_EQ (choices[0].label, "Volume");
    EXPECT_TRUE (choices[0].target.startsWith ("mixer/") && choices[0].target.endsWith ("/gain"));
    EXPECT_EQ (choices[1].label, "Pan");
    // The track now names a strip that the mixer does not hold, which leaves no target to automate
    // and gives an empty list.
    second.setProperty (ids::mixer, "missing", nullptr);
    EXPECT_TRUE (arrangeStripAutomationChoices (project, second).empty());
    // The strip id becomes one segment of a slash-separated path. Its own slash has to be escaped
    // to %2F, and its space to %20, or the id would read as two segments.
    EXPECT_EQ (arrangeStripGainTarget ("Bus 1/2"), "mixer/Bus%201%2F2/gain");

    // The pattern is 3840 long: a looping clip longer than what is left repeats it.
    clip.setProperty (ids::length, 4000, nullptr);
    EXPECT_EQ (arrangeSliceRefusal (project, clip), "Slice needs a non-looping clip - resize it first.");
    clip.setProperty (ids::loop, false, nullptr);
    EXPECT_EQ (arrangeSliceRefusal (project, clip), "Choose an interior snap point to slice the clip.");
}

TEST_F (ArrangeRefsTest, ThePianoRollClipIsTheOneUnderThePlayheadElseTheNearestStart)
{
    doc.addPattern ("p2", "Chorus", 3840, {});
    const auto later = doc.addPatternClip (second, "p2", 4800, 960, true);
    // No pattern has the id "deleted". This clip covers ticks 1000 to 1960 and so also lies under
    // the first lookup, yet it must never be chosen.
    doc.addPatternClip (second, "deleted", 1000, 960, true);
    EXPECT_EQ (arrangePianoRollClipFor (project, second, 1000), clip);
    EXPECT_EQ (arrangePianoRollClipFor (project, second, 5000), later);
    EXPECT_EQ (arrangePianoRollClipFor (project, second, 99999), later);
    // Tick 3000 lies in a gap. Distance is measured to clip starts: 4800 is 1800 ticks away and
    // 960 is 2040 away, so the later clip wins although the earlier one ended only 120 ticks
    // before.
    EXPECT_EQ (arrangePianoRollClipFor (project, second, 3000), later);
    EXPECT_EQ (arrangePianoRollClipFor (project, second, 0), clip);
    EXPECT_FALSE (arrangePianoRollClipFor (project, first, 0).isValid());
}
} // namespace
} // namespace mirelo
