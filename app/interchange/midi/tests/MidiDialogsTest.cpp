/*
 * Drives the MIDI import and export dialogs as a user would, then compares the texts, sizes,
 * choices and pixels that follow. The import tests hand a made-up PreparedMidiImport to the
 * ImportDialog fixture, which records what its callbacks receive; the export tests use
 * exportContent in the same way. Two tests also open the real window to check its title, size and
 * close request. Control changes are sent synchronously, so the expectations right after them see
 * the finished update.
 */
#include "app/interchange/midi/MidiExportDialog.h"
#include "app/interchange/midi/MidiImportDialog.h"
#include "design/tokens/Tokens.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

/** streams streams of one note each, 4/4 at 960 ppq, barCount bars long. */
PreparedMidiImport preparedWith (int streams, int bars = 10)
{
    // Each stream holds one note of key 60 that starts at tick 0 and lasts to the end, so a range
    // beginning after bar 1 finds no note starts. Ten bars give 10 x 3840 = 38400 ticks.
    PreparedMidiImport import;
    import.name = "Groove";
    import.lengthTicks = 3840LL * bars;
    for (int i = 0; i < streams; ++i)
    {
        PreparedMidiStream stream;
        stream.name = "Stream " + juce::String (i + 1);
        stream.track = i;
        stream.notes = { { 0, (juce::int32) import.lengthTicks, 60, 100, 0 } };
        stream.index = i;
        MidiFileInterop::updateStreamBounds (stream);
        import.streams.push_back (stream);
        ++import.noteCount;
    }
    return import;
}

// Holds an import content and records its callbacks: the choices of each import and the number of
// cancel requests. The callbacks capture this, so an ImportDialog has to stay where it was built.
// content is declared last and so is destroyed first, while the members its callbacks write to
// still exist.
struct ImportDialog
{
    PreparedMidiImport prepared;
    std::vector<MidiImportChoices> imported;
    int cancelled = 0;
    std::unique_ptr<MidiImportContent> content;

    explicit ImportDialog (PreparedMidiImport p, MidiImportContext context = {})
        : prepared (std::move (p))
    {
        content = std::make_unique<MidiImportContent> (
            prepared, std::move (context), [this] (const MidiImportChoices& c) { imported.push_back (c); },
            [this] { ++cancelled; });
    }
};

TEST (MidiImportDialog, SizeFollowsTheStreamsUpToSixRows)
{
    struct Case
    {
        int streams, height, viewHeight;
    };
    // Both heights are 334 pixels plus the row view: 334 + 50 = 384 for one row and 334 + 300 =
    // 634 for ten, where the view stops at six rows of 50. The viewed component keeps its full 50
    // pixels per stream.
    for (const auto& c : { Case { 1, 384, 50 }, Case { 10, 634, 300 } })
    {
        ImportDialog dialog (preparedWith (c.streams));
        EXPECT_EQ (dialog.content->getWidth(), 900);
        EXPECT_EQ (dialog.content->getHeight(), c.height);
        EXPECT_EQ (dialog.content->rowView().getHeight(), c.viewHeight);
        EXPECT_EQ (dialog.content->rowView().getViewedComponent()->getHeight(), 50 * c.streams);
    }

    // Six of ten rows show; the wheel scrolls to the others.
    ImportDialog ten (preparedWith (10));
    auto& view = ten.content->rowView();
    corvane::testing::wheel (view, { 450.0f, 100.0f }, -1.0f);
    EXPECT_GT (view.getViewPositionY(), 0);
}

TEST (MidiImportDialog, BarSlidersCoupleAndTheFooterExplains)
{
    ImportDialog dialog (preparedWith (2));
    auto& content = *dialog.content;
    EXPECT_EQ (content.getBarCount(), 10);
    EXPECT_EQ (content.getSummaryText(), "2 notes from 2 tracks");
    EXPECT_TRUE (content.importButton().isEnabled());

    // Each slider pushes the other to keep the range in order: with "to" at 5, moving "from" to 7
    // carries "to" along to 7, and with "from" at 4, moving "to" to 2 carries "from" back to 2.
    // Slider::setValue notifies asynchronously by default, so the sync flag is what lets the next
    // line see the result.
    content.toSlider().setValue (5, juce::sendNotificationSync);
    content.fromSlider().setValue (7, juce::sendNotificationSync);
    EXPECT_EQ (content.toSlider().getValue(), 7);
    content.fromSlider().setValue (4, juce::sendNotificationSync);
    content.toSlider().setValue (2, juce::sendNotificationSync);
    EXPECT_EQ (content.fromSlider().getValue(), 2);
    // The notes start in bar 1, so bar 2 alone holds none.
    EXPECT_EQ (content.getErrorText(), "The chosen tracks have no notes in the range.");
    EXPECT_FALSE (content.importButton().isEnabled());

    content.fromSlider().setValue (1, juce::sendNotificationSync);
    for (auto& row : content.getRows())
        row->includeToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (content.getErrorText(), "Choose at least one track to import.");
    EXPECT_FALSE (content.importButton().isEnabled());
    content.getRows()[1]->includeToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (content.getErrorText(), "");
    EXPECT_EQ (content.getSummaryText(), "1 note from 1 track");

    corvane::testing::click (content.importButton(), { 10, 10 });
    ASSERT_EQ (dialog.imported.size(), 1u);
    EXPECT_EQ (dialog.imported[0].includedStreams, (std::vector<bool> { false, true }));
    EXPECT_EQ (dialog.imported[0].fromBar, 1);
    EXPECT_EQ (dialog.imported[0].toBar, 2);
}

TEST (MidiImportDialog, TempoToggleNamesTheTempoTheImportWouldSet)
{
    // 100 bpm, then 140 from bar 3: importing from bar 3 sets 140, so the toggle must say so.
    auto prepared = preparedWith (1);
    // At 3840 ticks a bar, bar 3 starts at tick 7680, where the second tempo sits. The second note
    // at 9000 falls inside bar 3, so the range from there still has something to import.
    prepared.streams[0].notes = { { 0, 100, 60, 100, 0 }, { 9000, 100, 62, 100, 0 } };
    prepared.noteCount = 2;
    prepared.tempoChanges = { { 0, 100 }, { 7680, 140 } };
    ImportDialog dialog (prepared);
    auto& content = *dialog.content;
    ASSERT_TRUE (content.tempoToggle().isVisible());
    EXPECT_EQ (content.tempoToggle().getButtonText(), "Set the project tempo to 100 bpm");

    content.fromSlider().setValue (3, juce::sendNotificationSync);
    ASSERT_TRUE (content.tempoToggle().isVisible());
    EXPECT_EQ (content.tempoToggle().getButtonText(), "Set the project tempo to 140 bpm");
    content.tempoToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (content.collectChoices().setProjectTempo);

    // A tempo within 0.05 of the project's offers nothing, and nothing is set.
    MidiImportContext context;
    context.bpm = 140.04;
    ImportDialog same (prepared, context);
    same.content->fromSlider().setValue (3, juce::sendNotificationSync);
    EXPECT_FALSE (same.content->tempoToggle().isVisible());
    EXPECT_FALSE (same.content->collectChoices().setProjectTempo);
}

TEST (MidiImportDialog, DestinationsAndRowTexts)
{
    auto prepared = preparedWith (3);
    prepared.streams[0].channel = 9;
    prepared.streams[0].percussion = true;
    prepared.streams[1].program = 0;
    MidiImportContext context;
    // The last field tells whether the channel has an instrument. Piano has one and is listed
    // first although it comes second here; Pads gets the remark in its text.
    context.channels = { { "ch-a", "Pads", false }, { "ch-b", "Piano", true } };
    context.selectedChannelId = "ch-a";
    {
        ImportDialog dialog (prepared, context);
        auto& content = *dialog.content;
        EXPECT_EQ (content.destinationBox().getNumItems(), 1);
        EXPECT_EQ (content.destinationBox().getItemText (0), "New pattern \"Groove\"");
        EXPECT_FALSE (content.lengthenToggle().isEnabled());

        auto& rows = content.getRows();
        auto& box = rows[0]->channelBox();
        ASSERT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (box.getItemText (0), "Piano");
        EXPECT_EQ (box.getItemText (1), "Pads (no instrument)");
        EXPECT_EQ (box.getItemText (2), "New channel");
        EXPECT_EQ (rows[0]->destination(), "ch-a");
        EXPECT_EQ (rows[1]->destination(), "");
        // Tracks and MIDI channels are stored from 0 and shown from 1, so channel 9 reads Ch 10.
        // Program 0 is a real program and gets its name, while a stream without one ends after the
        // channel.
        EXPECT_EQ (rows[0]->detailText(), "Track 1 " + dot + " Ch 10 " + dot + " Percussion");
        EXPECT_EQ (rows[1]->detailText(), "Track 2 " + dot + " Ch 1 " + dot + " Acoustic Grand Piano");
        EXPECT_EQ (rows[2]->detailText(), "Track 3 " + dot + " Ch 1");
        EXPECT_EQ (content.collectChoices().destinations, (std::vector<juce::String> { "ch-a", "", "" }));
    }

    context.openPatternId = "pat-1";
    context.openPatternName = "Verse";
    context.preferOpenPattern = true;
    ImportDialog open (prepared, context);
    EXPECT_EQ (open.content->destinationBox().getText(), "Open pattern: Verse");
    EXPECT_TRUE (open.content->lengthenToggle().isEnabled());
    EXPECT_TRUE (open.content->collectChoices().intoOpenPattern);
}

TEST (MidiImportDialog, EscapeAndCloseCancelOnce)
{
    ImportDialog dialog (preparedWith (1));
    EXPECT_TRUE (corvane::testing::pressKey (*dialog.content, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (dialog.cancelled, 1);
    EXPECT_FALSE (corvane::testing::pressKey (*dialog.content, juce::KeyPress ('a')));
    EXPECT_EQ (dialog.cancelled, 1);

    // The shown window: titled, without a title bar, sized to its content and centred; its
    // close request cancels too.
    const auto prepared = preparedWith (1);
    int cancels = 0;
    MidiImportDialog window (prepared, {}, {}, [&cancels] { ++cancels; });
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_EQ (window.getName(), "Corvane Import MIDI");
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 900, 384));
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window.getBounds().getCentreX(), screen.getCentreX(), 30);
    // A cancel request reports to the callback and leaves the window in place, so Escape
    // afterwards is counted a second time; whoever owns the window has to close it.
    window.closeButtonPressed();
    EXPECT_EQ (cancels, 1);
    EXPECT_TRUE (corvane::testing::pressKey (*window.getContentComponent(),
                                             juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (cancels, 2);

    // The header drags the window; a press below it does not.
    auto& content = *window.getContentComponent();
    const auto start = window.getPosition();
    // The press at y 40 lies in the header, so the window moves by the drag distance, 50 right and
    // 30 down. The press at y 200 leaves it there, which is why the same position is expected
    // twice.
    corvane::testing::mouseDown (content, { 300, 40 });
    corvane::testing::mouseDrag (content, { 300, 40 }, { 350, 70 });
    EXPECT_EQ (window.getPosition(), start + juce::Point<int> (50, 30));
    corvane::testing::mouseDown (content, { 300, 200 });
    corvane::testing::mouseDrag (content, { 300, 200 }, { 320, 260 });
    EXPECT_EQ (window.getPosition(), start + juce::Point<int> (50, 30));
}

TEST (MidiImportDialog, PaintsFramesAndNotesInEveryTheme)
{
    ImportDialog dialog (preparedWith (1));
    // The mini roll of the first row sits at (454, 120), 220 x 34: notes of key 60 take the
    // top of twelve rows, 2.17 pixels from y 124.
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = corvane::testing::paintInTheme (*dialog.content, theme);
        // Palette colours depend on the active theme, so the expected ones, note included, have to
        // be read while the theme of the image is set.
        corvane::testing::ScopedTheme scoped (theme);
        // The frame is two pixels deep: edge on the outermost pixel and grid just inside it. With
        // one row the content is 900 x 384, so y 383 is the bottom line and x 898 the inner line
        // at the right.
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 0, 0, mirelo::palette::edge)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 450, 383, mirelo::palette::edge)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 1, 1, mirelo::palette::grid)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 898, 200, mirelo::palette::grid)) << theme;
        const auto note = mirelo::palette::surface.overlaidWith (mirelo::palette::accent.withAlpha (0.95f));
        // The twelve rows share the 34 pixels less 4 at top and bottom: 26 / 12 = 2.17. The top
        // row covers 124 to 126.17, so 124 and 125 are fully filled, and 140 lies in an empty row.
        for (const int y : { 124, 125 })
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 560, y, note, 3)) << theme << " y " << y;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 560, 140, mirelo::palette::surface, 3)) << theme;
    }
}

// Builds the export content with callbacks that write through the optional pointers, so what they
// point to has to outlive the content. The context is given as pattern name, its bars, number of
// selected notes and starting scope: { "Verse", 8, 3, 0 } offers "Selected notes (3)" and opens on
// the song.
MidiExportContent exportContent (MidiExportContext context,
                                 std::vector<MidiExportChoices>* exported = nullptr, int* cancels = nullptr)
{
    return MidiExportContent (
        std::move (context),
        [exported] (const MidiExportChoices& c)
        {
            if (exported != nullptr)
                exported->push_back (c);
        },
        [cancels]
        {
            if (cancels != nullptr)
                ++*cancels;
        });
}

TEST (MidiExportDialog, ScopeDecidesTheRowsAndTheSize)
{
    {
        auto songOnly = exportContent ({});
        EXPECT_EQ (songOnly.scopeBox().getNumItems(), 1);
        EXPECT_TRUE (songOnly.mutedPartsBox().isVisible());
        EXPECT_EQ (songOnly.getHeight(), 288);
        EXPECT_EQ (songOnly.getNoteText(),
                   "A part is muted when its mixer strip is muted or the track or clip has its "
                   "mute flag set. Audio, plugins, mixer settings and automation are not written.");
    }

    auto content = exportContent ({ "Verse", 8, 3, 0 });
    ASSERT_EQ (content.scopeBox().getNumItems(), 4);
    EXPECT_EQ (content.scopeBox().getItemText (3), "Selected notes (3)");
    struct Case
    {
        int item, height, timingY;
        bool sliders, muted;
    };
    // Item ids are the scope plus 1. Without extra rows the height is 236; the bar sliders add 36
    // and push the timing box from 106 to 142, while the muted parts choice adds 52 and leaves
    // that box where it is. Item 1 is the starting scope, so visiting it last shows that the
    // layout also finds its way back.
    const Case cases[] = {
        { 3, 272, 142, true, false },
        { 2, 236, 106, false, false },
        { 4, 236, 106, false, false },
        { 1, 288, 106, false, true },
    };
    for (const auto& c : cases)
    {
        content.scopeBox().setSelectedId (c.item, juce::sendNotificationSync);
        EXPECT_EQ (content.getWidth(), 560) << c.item;
        EXPECT_EQ (content.getHeight(), c.height) << c.item;
        EXPECT_EQ (content.timingBox().getY(), c.timingY) << c.item;
        EXPECT_EQ (content.fromSlider().isVisible(), c.sliders) << c.item;
        EXPECT_EQ (content.mutedPartsBox().isVisible(), c.muted) << c.item;
        EXPECT_EQ (content.exportButton().getBottom(), c.height - 10) << c.item;
    }
}

TEST (MidiExportDialog, ChoicesFollowTheShownControls)
{
    // Scope 3 is not offered without selected notes: the song is chosen.
    EXPECT_EQ (exportContent ({ "Verse", 4, 0, 3 }).collectChoices().scope, 0);

    std::vector<MidiExportChoices> exported;
    int cancels = 0;
    auto content = exportContent ({ "Verse", 4, 0, 0 }, &exported, &cancels);
    content.mutedPartsBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (content.collectChoices().includeMutedParts);
    // Leaving the song scope hides the muted parts box. It was set to 2 above, yet the exported
    // choice must read false, as a hidden control does not count.
    content.scopeBox().setSelectedId (2, juce::sendNotificationSync);
    content.timingBox().setSelectedId (2, juce::sendNotificationSync);
    corvane::testing::click (content.exportButton(), { 5, 5 });
    ASSERT_EQ (exported.size(), 1u);
    EXPECT_EQ (exported[0].scope, 1);
    EXPECT_TRUE (exported[0].asPlayed);
    EXPECT_FALSE (exported[0].includeMutedParts);

    content.scopeBox().setSelectedId (3, juce::sendNotificationSync);
    content.toSlider().setValue (2, juce::sendNotificationSync);
    content.fromSlider().setValue (3, juce::sendNotificationSync);
    EXPECT_EQ (content.collectChoices().toBar, 3);
    EXPECT_TRUE (corvane::testing::pressKey (content, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (cancels, 1);

    // A pattern of no bars still offers bar 1.
    auto empty = exportContent ({ "Intro", 0, 0, 2 });
    // Scope 2 opens on the bar sliders; with no bars both ends are held at 1, so there is still a
    // bar to choose.
    EXPECT_EQ (empty.fromSlider().getMinimum(), 1);
    EXPECT_EQ (empty.toSlider().getMaximum(), 1);
    EXPECT_EQ (empty.toSlider().getValue(), 1);
}

TEST (MidiExportDialog, WindowFollowsTheScope)
{
    int cancels = 0;
    MidiExportDialog window ({ "Verse", 4, 0, 0 }, {}, [&cancels] { ++cancels; });
    EXPECT_EQ (window.getName(), "Corvane Export MIDI");
    auto* content = dynamic_cast<MidiExportContent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);
    // The window has the height of its content, so changing the scope resizes it: 288 for the
    // song, 272 with the bar sliders.
    EXPECT_EQ (window.getHeight(), 288);
    content->scopeBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (window.getHeight(), 272);
    window.closeButtonPressed();
    EXPECT_EQ (cancels, 1);
}

TEST (MidiExportDialog, PaintsFramesInEveryTheme)
{
    // These points belong to the song layout, which is all an empty context offers; another scope
    // moves the controls and would need its own coordinates.
    auto content = exportContent ({});
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = corvane::testing::paintInTheme (content, theme);
        corvane::testing::ScopedTheme scoped (theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 0, 0, mirelo::palette::edge)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 1, 1, mirelo::palette::grid)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 300, 178, mirelo::palette::grid)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 300, 20, mirelo::palette::panel)) << theme;
    }
}
} // namespace
} // namespace mirelo
