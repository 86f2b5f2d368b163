/*
 * Renders a pattern through the real export flow and checks the audio clip it leaves in the
 * arrangement. The fixture builds a one-note pattern on a sampler-style channel that plays a
 * generated tone through the master strip. Tests open the options window, end it with a modal
 * result and run messages until the outcome shows in the statuses or in the document. The last
 * test checks the warning text alone.
 */
#include "app/shell/flows/PatternBounceFlow.h"

#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/tests/FlowTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Half a second at 48000 Hz is 24000 samples, mono and 16 bit, which must agree with the figures
// given to makeAudioAsset. The sox program has to be on the path.
juce::File toneFile()
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bounce-tone.wav");
    juce::ChildProcess sox;
    sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "1", "-b", "16", file.getFullPathName(),
                                   "synth", "0.5", "sine", "440", "vol", "0.5" });
    sox.waitForProcessToFinish (30000);
    return file;
}

struct Fixture : testing::FlowFixture
{
    AudioExportFlow exports { host };
    PatternBounceFlow bounce { host, exports };
    // Stays invalid until the flow reports a placed clip, so isValid also proves that the hook
    // ran.
    juce::ValueTree placed;

    Fixture()
    {
        bounce.onClipPlaced = [this] (const juce::ValueTree& clip) { placed = clip; };
        auto& doc = document();
        juce::String master;
        // The channel needs the master strip's id as its output, and the id is looked up by role
        // instead of being assumed.
        for (const auto& strip : doc.getTree().getChildWithName (ids::MIXER))
            if (strip[ids::role].toString() == "master")
                master = strip[ids::id].toString();
        doc.makeAudioAsset ("tone", toneFile(), "audio/tone.wav", 48000, 1, 24000, "pcm16");
        doc.addChannel ("c1", "Tone", "tone", 60, master);
        auto pattern = doc.addPattern ("p1", "Hook", 1920, {});
        doc.addNote (doc.findOrAddPart (pattern, "c1"), 0, 960, 60, 100);
        // With the setup gone from the history, the bounce is the only step left, so canUndo being
        // false after one undo proves that it made a single step.
        doc.getUndoManager().clearUndoHistory();
    }

    int trackCount() { return document().getTree().getChildWithName (ids::ARRANGEMENT).getNumChildren(); }
};

TEST (PatternBounce, OneUndoStepPlacesTheRenderOnANewTrackAtTheClampedTick)
{
    Fixture f;
    const auto tracksBefore = f.trackCount();
    // The requested start of -480 lies before the song and is clamped to tick 0, which the clip's
    // start confirms below.
    f.bounce.showPatternPlaylistBounceOptions ("p1", -480);
    auto* window = f.bounce.getOptionsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Bounce to Playlist");
    // Result 1 confirms the options. The render goes on after this call, so the test waits for the
    // final status line.
    window->exitModalState (1);
    ASSERT_TRUE (testing::runMessagesUntil (
        [&f] { return f.statuses.size() > 0 && f.statuses.strings.getLast().startsWith ("Bounced"); }))
        << f.statuses.joinIntoString ("|") << (f.dialogs().boxes.empty() ? "" : f.dialogs().boxes[0].text);
    EXPECT_EQ (f.statuses.strings.getLast(), "Bounced Hook to a new audio track.");
    EXPECT_FALSE (f.bounce.isPending());

    ASSERT_EQ (f.trackCount(), tracksBefore + 1);
    ASSERT_TRUE (f.placed.isValid());
    EXPECT_EQ (f.placed[ids::itemType].toString(), "audio");
    EXPECT_EQ (static_cast<juce::int64> (f.placed[ids::start]), 0);
    auto& undo = f.document().getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Bounce pattern to playlist");
    undo.undo();
    EXPECT_EQ (f.trackCount(), tracksBefore);
    EXPECT_FALSE (undo.canUndo());
}

TEST (PatternBounce, MissingPatternsAndChangedProjectsBounceNothing)
{
    Fixture f;
    f.bounce.showPatternPlaylistBounceOptions ("gone", 0);
    EXPECT_EQ (f.bounce.getOptionsWindow(), nullptr);
    EXPECT_EQ (f.statuses.joinIntoString ("|"), "The pattern is no longer available to bounce.");

    f.bounce.showPatternPlaylistBounceOptions ("p1", 960);
    ASSERT_NE (f.bounce.getOptionsWindow(), nullptr);
    // The window was opened for a pattern of the old project. Confirming it after the swap has to
    // close it without starting an export.
    f.harness.controller->newProject (nullptr);
    testing::deliverChanges();
    f.bounce.getOptionsWindow()->exitModalState (1);
    testing::deliverChanges();
    EXPECT_EQ (f.bounce.getOptionsWindow(), nullptr);
    EXPECT_FALSE (f.bounce.isPending());
    EXPECT_FALSE (f.exports.isExporting());
}

// A peak of 2.0 is 20 * log10(2), about 6.0 dB over full scale. A peak of exactly 1.0 does not
// count as clipping, and 0.5 with the flag set reports the tail alone.
TEST (PatternBounce, WarningNamesClippingAndTheTailCap)
{
    EXPECT_EQ (bounceWarningText (1.0f, false), "");
    EXPECT_EQ (
        bounceWarningText (2.0f, false),
        "The bounce was added to the playlist.\n\nClipped: +6.0 dB. Lower the contributing mixer levels.");
    EXPECT_EQ (
        bounceWarningText (0.5f, true),
        "The bounce was added to the playlist.\n\nThe signal was still audible at the 30-second tail cap.");
}
} // namespace
} // namespace mirelo
