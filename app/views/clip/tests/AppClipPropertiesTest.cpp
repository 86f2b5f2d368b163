/*
 * Tests the clip properties panel on a real ProjectController and document: what it shows, what an
 * apply stores and when it refuses. The fixture's selected and allowed members feed the panel's
 * two callbacks, so a test changes the selection or blocks editing by assigning them. A typical
 * test calls show, puts text in with type, applies, and then reads the status, the stored ticks or
 * frames and the names of the undo transactions. With 960 ticks to a beat, 3840 ticks are the 4
 * beats of the pattern.
 */
#include "app/views/clip/AppClipProperties.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;

/** The panel on a real document: a one-bar pattern "Verse" played by a clip at beat 2 that does
    not loop, and a two-second audio clip of a 48 kHz asset with no name. */
struct ClipProperties : public ::testing::Test
{
    // The controller takes ownership through the unique_ptr below; this raw pointer stays for
    // answering queued boxes.
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    // Declared after the controller it refers to, so it is destroyed first.
    AppClipProperties panel { controller };
    juce::ValueTree patternClip, audioClip, selected;
    bool allowed = true;

    // The pattern clip starts at 1920 ticks (beat 2) and is as long as its pattern, so it cannot
    // grow without looping. The audio clip uses 96000 of the asset's 192000 frames, 2 of 4
    // seconds.
    ClipProperties()
    {
        doc().addPattern ("p1", "Verse", 3840, {});
        auto track = doc().appendArrangeTrack ("T", {});
        patternClip = doc().addPatternClip (track, "p1", 1920, 3840, false);
        juce::ValueTree asset (ids::ASSET);
        asset.setProperty (ids::id, "a1", nullptr);
        asset.setProperty (ids::kind, "audio", nullptr);
        asset.setProperty (ids::sampleRate, 48000.0, nullptr);
        asset.setProperty (ids::frames, juce::int64 { 192000 }, nullptr);
        doc().getTree().getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
        audioClip = doc().addAudioClip (track, "a1", 0, 0, 96000, 0.0);
        // Setup leaves no undo steps behind, so the transaction names checked later come from the
        // tests' own edits.
        doc().getUndoManager().clearUndoHistory();
        panel.selectedClip = [this] { return selected; };
        panel.canEdit = [this] { return allowed; };
        panel.setSize (787, 134);
    }

    ProjectDocument& doc() { return controller.getDocument(); }

    // Selecting alone does not refresh the panel; the forced read does, even over typed text.
    void show (juce::ValueTree clip)
    {
        selected = clip;
        panel.showSelection (true);
    }

    // setText bypasses the fields' input filter and gives no focus, so the panel recognises the
    // edit by its text alone.
    void type (const juce::String& start, const juce::String& length)
    {
        panel.getStartField().setText (start, false);
        panel.getLengthField().setText (length, false);
    }

    juce::String status() { return panel.getStatus().getText(); }
    juce::int64 get (const juce::ValueTree& node, const juce::Identifier& id)
    {
        return (juce::int64) node[id];
    }
};

TEST_F (ClipProperties, ShowsTheSelectedClipInBeatsOrSeconds)
{
    EXPECT_EQ (panel.getComponentID(), "app.arrange.clip-properties");
    EXPECT_EQ (panel.getStartField().getComponentID(), "app.arrange.clip.start");
    EXPECT_EQ (panel.getLengthField().getComponentID(), "app.arrange.clip.length");
    EXPECT_EQ (panel.getApplyButton().getComponentID(), "app.arrange.clip.apply");
    EXPECT_EQ (panel.getApplyButton().getButtonText(), "Apply");
    EXPECT_EQ (panel.getApplyButton().getBounds(), juce::Rectangle<int> (430, 55, 80, 24));
    EXPECT_EQ (panel.getStatus().getBounds(), juce::Rectangle<int> (10, 87, 767, 24));

    struct Case
    {
        const char* label;
        juce::ValueTree clip;
        const char *title, *start, *lengthLabel, *length;
    };
    // A valid node outside the document's tree, which the panel has to treat like no selection.
    juce::ValueTree foreign (ids::ITEM);
    const Case cases[] = {
        { "pattern clip", patternClip, "Verse", "2.000000", "Length (beats)", "4.000000" },
        { "audio clip", audioClip, "Untitled clip", "0.000000", "Duration (seconds)", "2.000000" },
    };
    for (const auto& c : cases)
    {
        show (c.clip);
        EXPECT_EQ (panel.getTitle().getText(), c.title) << c.label;
        EXPECT_EQ (panel.getStartLabel().getText(), "Start (beats)") << c.label;
        EXPECT_EQ (panel.getStartField().getText(), c.start) << c.label;
        EXPECT_EQ (panel.getLengthLabel().getText(), c.lengthLabel) << c.label;
        EXPECT_EQ (panel.getLengthField().getText(), c.length) << c.label;
        EXPECT_TRUE (panel.getApplyButton().isEnabled()) << c.label;
    }
    for (const auto& none : { juce::ValueTree(), foreign })
    {
        show (none);
        EXPECT_EQ (panel.getTitle().getText(), "Select a clip");
        EXPECT_FALSE (panel.getStartField().isEnabled());
        EXPECT_FALSE (panel.getLengthField().isEnabled());
        EXPECT_FALSE (panel.getApplyButton().isEnabled());
    }

    // An asset without a sample rate has no duration to show.
    show (audioClip);
    // With the rate gone a typed "2" is multiplied by 0, so the length is not positive and the
    // apply is refused.
    doc().getTree().getChildWithName (ids::ASSETS).getChild (0).removeProperty (ids::sampleRate, nullptr);
    panel.showSelection (true);
    EXPECT_EQ (panel.getLengthField().getText(), "0.000000");
    type ("0", "2");
    panel.applyEdits();
    EXPECT_EQ (status(), "Enter a valid start and positive length.");
}

TEST_F (ClipProperties, AppliesTypedValues)
{
    struct Case
    {
        const char* label;
        const char *start, *length;
        juce::int64 storedStart, storedLength;
        const char* status;
    };
    // With 960 ticks to a beat, 2.5 beats are 2400 ticks, and 1.0000004 beats are 960.000384,
    // stored as 960. 9999999999999999 beats come to about 9.6e18 ticks, above the int64 limit of
    // about 9.22e18. Five beats are 4800 ticks, more than the pattern's 3840.
    const Case cases[] = {
        { "start in beats", "2.5", "4.000000", 2400, 3840, "Saved" },
        { "rounded to a tick", "1.0000004", "2", 960, 1920, "Saved" },
        { "untouched fields", nullptr, nullptr, 1920, 3840, "No change applied" },
        // The fields accept "." and digits only: these reach the check as they are.
        { "only a point", ".", "4", 1920, 3840, "Enter a valid start and positive length." },
        { "empty start", "", "4", 1920, 3840, "Enter a valid start and positive length." },
        { "zero length", "1", "0.0", 1920, 3840, "Enter a valid start and positive length." },
        { "two points", "1.2.3", "4", 1920, 3840, "Enter a valid start and positive length." },
        { "past int64", "9999999999999999", "4", 1920, 3840, "Enter a valid start and positive length." },
        // Longer than a pattern the clip does not loop: the document's reason, not a shrug.
        { "longer than its pattern", "2", "5", 1920, 3840,
          "The clip does not loop, so it cannot be longer than its pattern." },
    };
    for (const auto& c : cases)
    {
        // Puts the stored values back without an undo step, so the cases do not build on each
        // other.
        patternClip.setProperty (ids::start, 1920, nullptr);
        patternClip.setProperty (ids::length, 3840, nullptr);
        show (patternClip);
        // A null start leaves the fields as showSelection filled them.
        if (c.start != nullptr)
            type (c.start, c.length);
        panel.applyEdits();
        EXPECT_EQ (status(), c.status) << c.label;
        EXPECT_EQ (get (patternClip, ids::start), c.storedStart) << c.label;
        EXPECT_EQ (get (patternClip, ids::length), c.storedLength) << c.label;
    }
    // One transaction for each of the two cases that end in "Saved"; the refused and unchanged
    // ones add none.
    EXPECT_EQ (corvane::testing::undoTransactionNames (doc().getUndoManager()),
               juce::StringArray ({ "Edit clip properties", "Edit clip properties" }));
}

TEST_F (ClipProperties, AnUntouchedFieldKeepsItsExactValue)
{
    // 320 ticks are a third of a beat, which six decimals cannot hold exactly. The typed start
    // equals the shown text, so the stored 320 is kept while the length changes.
    patternClip.setProperty (ids::start, 320, nullptr);
    show (patternClip);
    EXPECT_EQ (panel.getStartField().getText(), "0.333333");
    type ("0.333333", "2");
    panel.applyEdits();
    EXPECT_EQ (status(), "Saved");
    EXPECT_EQ (get (patternClip, ids::start), 320);
    EXPECT_EQ (get (patternClip, ids::length), 1920);

    // Audio durations are seconds of the asset's rate.
    show (audioClip);
    // 1.5 seconds at 48000 frames per second are 72000 frames. The 5 seconds tried next would need
    // 240000, more than the 192000 the asset has.
    type ("0.000000", "1.5");
    panel.applyEdits();
    EXPECT_EQ (status(), "Saved");
    EXPECT_EQ (get (audioClip, ids::clipLength), 72000);
    type ("0.000000", "5");
    panel.applyEdits();
    EXPECT_EQ (status(), "The clip cannot be longer than the rest of its audio.");
}

TEST_F (ClipProperties, TheSameValuesTwiceWriteOnceAndSecondsBecomeFramesAtTheAssetRate)
{
    show (patternClip);
    // After the first save the fields read "1.500000" and "4.000000", so "1.5" and "4" count as
    // edited and are converted again. They give the stored 1440 and 3840, and the document reports
    // no change.
    for (const char* expected : { "Saved", "No change applied" })
    {
        type ("1.5", "4");
        panel.applyEdits();
        EXPECT_EQ (status(), expected);
        EXPECT_EQ (get (patternClip, ids::start), 1440);
        EXPECT_EQ (get (patternClip, ids::length), 3840);
    }

    doc()
        .getTree()
        .getChildWithName (ids::ASSETS)
        .getChild (0)
        .setProperty (ids::sampleRate, 44100.0, nullptr);
    // Shown after the rate was changed, because the panel reads the rate in showSelection: 2
    // seconds then become 88200 frames.
    show (audioClip);
    type ("0.000000", "2");
    panel.applyEdits();
    EXPECT_EQ (status(), "Saved");
    EXPECT_EQ (get (audioClip, ids::clipLength), 88200);
    // One transaction for the pattern clip and one for the audio clip; the repeated apply left
    // none.
    EXPECT_EQ (corvane::testing::undoTransactionNames (doc().getUndoManager()),
               juce::StringArray ({ "Edit clip properties", "Edit clip properties" }));
}

TEST_F (ClipProperties, RefusesAChangedClipAndRecording)
{
    show (patternClip);
    type ("3", "2");
    patternClip.setProperty (ids::start, 7680, nullptr); // moved in the arrange view meanwhile
    // The generation is unchanged here, so it is the comparison of the stored start that detects
    // the move. The refill shows 7680 / 960 = 8 beats.
    panel.applyEdits();
    EXPECT_EQ (status(), "The clip changed. Check its current values.");
    EXPECT_EQ (panel.getStartField().getText(), "8.000000") << "refilled";
    EXPECT_EQ (get (patternClip, ids::length), 3840);

    // Another clip selected while the user typed: the apply refuses and shows the new clip.
    type ("3", "2");
    // Assigned without a refresh, so the panel still holds the pattern clip when the apply runs.
    selected = audioClip;
    panel.applyEdits();
    EXPECT_EQ (status(), "The clip changed. Check its current values.");
    EXPECT_EQ (panel.getLengthLabel().getText(), "Duration (seconds)");

    allowed = false;
    type ("1", "1");
    panel.applyEdits();
    EXPECT_EQ (status(), "Stop recording to edit the clip.");
    EXPECT_EQ (panel.getStartField().getText(), "1") << "the typed text stays";
    // None of the three refusals so far has written to the document.
    EXPECT_TRUE (corvane::testing::undoTransactionNames (doc().getUndoManager()).isEmpty());

    // Another project: the old clip is gone.
    allowed = true;
    selected = patternClip;
    panel.showSelection (true);
    // selected still returns the old clip afterwards, but its root is no longer the document's
    // tree, so the panel ends with no selection.
    controller.newProject (nullptr);
    // A box is answered only if newProject has queued one.
    if (!dialogs->boxes.empty())
        dialogs->answer (1);
    panel.applyEdits();
    EXPECT_EQ (status(), "The clip changed. Check its current values.");
    EXPECT_EQ (panel.getTitle().getText(), "Select a clip");
}

TEST_F (ClipProperties, UnforcedRefreshesKeepAnEditInProgress)
{
    show (patternClip);
    // Changed behind the panel's back. The fields have no focus and still hold the shown texts, so
    // the unforced call may read the clip again.
    patternClip.setProperty (ids::start, 960, nullptr);
    panel.showSelection (false);
    EXPECT_EQ (panel.getStartField().getText(), "1.000000") << "nothing typed: re-read";

    // Just the start differs from the shown text, and that is enough to protect both fields until
    // a forced read.
    type ("5", "4.000000");
    patternClip.setProperty (ids::start, 2880, nullptr);
    panel.showSelection (false);
    EXPECT_EQ (panel.getStartField().getText(), "5");
    panel.showSelection (true);
    EXPECT_EQ (panel.getStartField().getText(), "3.000000");
}

TEST_F (ClipProperties, ReturnAndApplyBothApply)
{
    show (patternClip);
    type ("3", "2");
    // Goes through the button's onClick with a simulated mouse click: 3 beats are stored as 2880
    // ticks.
    corvane::testing::click (panel.getApplyButton(), { 5.0f, 5.0f });
    EXPECT_EQ (status(), "Saved");
    EXPECT_EQ (get (patternClip, ids::start), 2880);

    type ("4", "2");
    corvane::testing::pressKey (panel.getStartField(), juce::KeyPress (juce::KeyPress::returnKey));
    // TextEditor posts the return key as a message, so onReturnKey has not run until the messages
    // are handled.
    corvane::testing::runMessages();
    EXPECT_EQ (get (patternClip, ids::start), 3840);

    // Typing a letter changes nothing; a point goes in.
    panel.getLengthField().setText ({}, false);
    // Unlike setText, insertTextAtCaret applies the input filter, which drops the "a" and the "b".
    panel.getLengthField().insertTextAtCaret ("a1.b5");
    EXPECT_EQ (panel.getLengthField().getText(), "1.5");
}

// A point may lead or trail and leading zeros are fine. Signs, exponents and spaces fail on their
// characters, "." for want of a digit, "1.2.3" and "..5" for their second point.
TEST (DecimalText, AcceptsPlainDecimalsOnly)
{
    for (const auto* text : { "12", "1.5", ".5", "5.", "007" })
        EXPECT_TRUE (isDecimalText (text)) << text;
    for (const auto* text : { "", ".", "1.2.3", "-1", "1e5", " 1", "..5" })
        EXPECT_FALSE (isDecimalText (text)) << text;
}

TEST_F (ClipProperties, ScreenshotsInEveryTheme)
{
    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("clip");
    folder.createDirectory();
    // As the user sees it: the page of the lower lanes, after a refused apply.
    AppLowerLanes lanes (controller);
    lanes.selectedClip = [this] { return patternClip; };
    // Called once lanes.selectedClip is set, so that the page works on the pattern clip.
    lanes.bindProperties();
    lanes.setSize (900, 140);
    lanes.selectTab (2);
    lanes.getClipProperties().getStartField().setText ("2", false);
    // 5 beats exceed the pattern's 4, so the apply below is refused and the images show the reason
    // in the status line.
    lanes.getClipProperties().getLengthField().setText ("5", false);
    lanes.getClipProperties().applyEdits();
    // The same panel is painted under one theme after another, so its paint has to notice the
    // change and recolour the controls.
    for (const auto theme : allThemes)
    {
        const auto image = corvane::testing::paintInTheme (lanes, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, folder.getChildFile ("clip-properties-" + juce::String (corvane::tokens::themeId (theme)) +
                                        ".png")));
    }
}
} // namespace
} // namespace mirelo::testing
