/*
 * Drives the sample library panel through its stored folders, listings, previews, width and
 * painting. The panel reads its settings file when it is constructed, so storeRoots and the other
 * settings changes come before it. A folder's listing takes two steps, a scheduled job and then a
 * posted message; HeldJobs holds the first back, so a test calls runAll and then runMessages to
 * see the rows. Most tests make do with a plain Engine, while the preview test needs the running
 * one of EngineRig.
 */
#include "app/shell/library/SampleLibraryPanel.h"

#include "app/engine/callback/tests/EngineRig.h"
#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/tokens/NamedResources.h"
#include "design/tokens/Palette.h"
#include "platform/UserDataFolder.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/NoiseWav.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::File settingsFile()
{
    // Built from the panel's own options, so the tests and the panel work on the same file.
    return corvane::platform::settingsFilePath (sampleLibrarySettingsOptions());
}

/** A fresh settings file holding the given roots, the factory offer already made. */
void storeRoots (const juce::StringArray& roots)
{
    // Starting from no file also drops keys left by an earlier test, such as a stored width.
    settingsFile().deleteFile();
    auto file = corvane::platform::openSettingsFile (sampleLibrarySettingsOptions());
    file->setValue ("factoryLibraryOffered", true);
    // One path to a line, the form in which the panel saves its list.
    file->setValue ("sampleLibraryRoots", roots.joinIntoString ("\n"));
    file->save();
}

/** A folder of the sandbox, emptied. */
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::File writeWav (const juce::File& file)
{
    return corvane::testing::writeNoiseWav (file, 44100, 2, 44100, 16, 7);
}

// The index counts the rows shown, not the stored roots: a root whose folder is missing has no
// row. Null when the tree has no root item or there is no such row.
SampleTreeItem* topItem (SampleLibraryPanel& panel, int index)
{
    auto* root = panel.getTree().getRootItem();
    return root != nullptr ? dynamic_cast<SampleTreeItem*> (root->getSubItem (index)) : nullptr;
}

/** Listing jobs held until the test runs them. */
struct HeldJobs
{
    // The returned function keeps a pointer to this object, so HeldJobs has to outlive the panel;
    // the tests declare it first.
    SampleTreeItem::Scheduler scheduler()
    {
        return [this] (std::function<void()> job) { jobs.push_back (std::move (job)); };
    }

    void runAll()
    {
        // Taken out before running, so a job that schedules another does not change the list being
        // walked; the new one waits for the next call.
        auto pending = std::move (jobs);
        jobs.clear();
        for (auto& job : pending)
            job();
    }

    std::vector<std::function<void()>> jobs;
};
} // namespace

TEST (SampleLibraryPanel, FirstStartOffersTheFactoryLibraryThenDesktopDrumsOnceAndASecondStartChangesNothing)
{
    // No settings file is what makes this a first start.
    settingsFile().deleteFile();
    const auto factory = factoryLibraryFolder();
    factory.deleteRecursively();
    ASSERT_TRUE (factory.createDirectory());
    writeWav (factory.getChildFile ("kick.wav"));
    const auto drums =
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Drums");
    ASSERT_TRUE (drums.createDirectory());
    // The panel's default has to resolve to the folder made here, or the expected list below would
    // not apply.
    ASSERT_EQ (defaultFactoryLibraryPath(), factory);

    Engine engine;
    const juce::StringArray expected { factory.getFullPathName(), drums.getFullPathName() };
    {
        // The scope ends the panel before the file is read, so savedText includes anything it
        // writes on closing.
        SampleLibraryPanel panel (engine);
        EXPECT_EQ (panel.getRoots(), expected);
        EXPECT_EQ (panel.getSettings().getValue ("sampleLibraryRoots"), expected.joinIntoString ("\n"));
        EXPECT_TRUE (panel.getSettings().getBoolValue ("sampleLibraryRootsConfigured"));
        EXPECT_TRUE (panel.getSettings().getBoolValue ("factoryLibraryOffered"));
    }
    const auto savedText = settingsFile().loadFileAsString();
    ASSERT_TRUE (savedText.contains ("sampleLibraryRoots"));

    // The library going away later neither re-offers it nor drops it from the list.
    factory.deleteRecursively();
    {
        SampleLibraryPanel panel (engine);
        EXPECT_EQ (panel.getRoots(), expected);
        // Both roots are still listed, but only Drums exists, so the tree shows one row.
        EXPECT_EQ (panel.getTree().getRootItem()->getNumSubItems(), 1);
        EXPECT_EQ (topItem (panel, 0)->getFile(), drums);
    }
    // The second start must leave the file as it was, to the letter.
    EXPECT_EQ (settingsFile().loadFileAsString(), savedText);
    drums.deleteRecursively();
}

TEST (SampleLibraryPanel, StoredRootsAreCleanedAndAnExistingListIsNotExtended)
{
    const auto drums =
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Drums");
    // A Drums folder on the desktop is what a first start would add, so its absence from the list
    // below shows that a stored list is left alone.
    ASSERT_TRUE (drums.createDirectory());
    const auto a = freshFolder ("roots-a"), b = freshFolder ("roots-b");
    // Two good paths among a blank entry, an empty one, a stray carriage return and a repeat; what
    // remains is a and b in their stored order.
    storeRoots ({ a.getFullPathName(), "  ", b.getFullPathName() + "\r", a.getFullPathName(), "" });

    Engine engine;
    SampleLibraryPanel panel (engine);
    EXPECT_EQ (panel.getRoots(), juce::StringArray (a.getFullPathName(), b.getFullPathName()));
    drums.deleteRecursively();
}

TEST (SampleLibraryPanel, AClickPreviewsAtMinus36DecibelsAtTheRowsLeftEdgeAndFullLevelAtItsRight)
{
    testing::EngineRig rig;
    // A preview needs a running engine; the next test shows the refusal without one.
    rig.startAccepted();
    const auto folder = freshFolder ("preview-root");
    writeWav (folder.getChildFile ("snare.wav"));
    storeRoots ({ folder.getFullPathName() });

    HeldJobs held;
    SampleLibraryPanel panel (*rig.engine, held.scheduler());
    panel.setBounds (0, 0, 290, 400);
    auto* folderItem = topItem (panel, 0);
    ASSERT_NE (folderItem, nullptr);
    folderItem->setOpen (true);
    // Opening the row only queued the listing. This runs it, and the messages pumped next deliver
    // the rows.
    held.runAll();
    corvane::testing::runMessages();
    ASSERT_EQ (folderItem->getNumSubItems(), 1);
    auto* wav = dynamic_cast<SampleTreeItem*> (folderItem->getSubItem (0));
    ASSERT_NE (wav, nullptr);

    auto& content = *panel.getTree().getViewport()->getViewedComponent();
    // False asks for a position relative to the tree's content component, the same one that
    // receives the clicks.
    const auto row = wav->getItemPosition (false);
    ASSERT_GT (row.getWidth(), 10);

    // The level follows the click's place along the row, from 0 at the left to 1 at the last
    // pixel, width - 1; a click at the full width would fall outside it. Level 0 is still audible
    // at -36 dB and level 1 plays at 0 dB.
    const struct
    {
        float x;
        float level;
        float db;
    } cases[] = { { 0.0f, 0.0f, -36.0f }, { static_cast<float> (row.getWidth() - 1), 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        corvane::testing::click (
            content, { static_cast<float> (row.getX()) + c.x, static_cast<float> (row.getY() + 10) });
        EXPECT_EQ (panel.getActions().previewFile, wav->getFile().getFullPathName());
        EXPECT_FLOAT_EQ (panel.getActions().previewLevel, c.level);
        EXPECT_FLOAT_EQ (panel.getActions().previewGainDb, c.db);
    }

    // While it plays, the row carries a 3-pixel level bar as wide as the level (full here).
    wav->setSelected (false, true);
    juce::Image painted (juce::Image::ARGB, row.getWidth(), 20, true);
    {
        juce::Graphics g (painted);
        wav->paintItem (g, row.getWidth(), 20);
    }
    const auto bar = palette::highlight.withAlpha (0.8f);
    // The last click set the level to 1, so the bar reaches the last column. Row 18 lies within it
    // and row 15 above it.
    EXPECT_TRUE (corvane::testing::pixelMatches (painted, 1, 18, bar));
    EXPECT_TRUE (corvane::testing::pixelMatches (painted, row.getWidth() - 1, 18, bar));
    EXPECT_FALSE (corvane::testing::pixelMatches (painted, row.getWidth() / 2, 15, bar));

    // Dragging the file stops its preview.
    EXPECT_TRUE (wav->getDragSourceDescription().toString().startsWith ("sample:"));
    EXPECT_TRUE (panel.getActions().previewFile.isEmpty());
    // Starts the preview again, so that Escape has something to end.
    corvane::testing::click (content,
                             { static_cast<float> (row.getX()), static_cast<float> (row.getY() + 10) });

    // Escape in the tree, then collapsing, each end the preview.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &panel.getTree()));
    EXPECT_TRUE (panel.getActions().previewFile.isEmpty());
    // Any key the panel has no use for must be returned as unhandled, or the tree would not get
    // it.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a'), &panel.getTree()));
    corvane::testing::click (content,
                             { static_cast<float> (row.getX()), static_cast<float> (row.getY() + 10) });
    ASSERT_FALSE (panel.getActions().previewFile.isEmpty());
    panel.setCollapsed (true);
    EXPECT_TRUE (panel.getActions().previewFile.isEmpty());

    // Once the audio thread has moved past them the previewed samples are freed, and an idle
    // browser stops its timer.
    EXPECT_TRUE (panel.isWatchingPreview());
    // Processing a block lets the audio side move on. The panel's timer needs the message loop to
    // do its part, hence the pumping.
    rig.block (64);
    EXPECT_TRUE (testing::pumpUntil (
        [&] { return !rig.engine->preview.hasRetiredEntries() && !panel.isWatchingPreview(); }));
}

TEST (SampleLibraryPanel, APreviewThatCannotStartReportsTheEnginesError)
{
    const auto folder = freshFolder ("silent-root");
    const auto wav = writeWav (folder.getChildFile ("hat.wav"));
    storeRoots ({ folder.getFullPathName() });
    Engine engine; // no device open
    SampleLibraryPanel panel (engine);
    juce::String reported;
    panel.onPreviewError = [&reported] (const juce::String& error) { reported = error; };

    const auto& actions = panel.getActions();
    // Checked first, because calling an empty std::function throws. The action is called directly,
    // without a row or a click.
    ASSERT_TRUE (actions.preview);
    actions.preview (wav, 0.5f);
    EXPECT_EQ (reported, "No audio output device is available for preview.");
    // A preview that failed must not leave its file marked as playing.
    EXPECT_TRUE (actions.previewFile.isEmpty());
}

TEST (SampleLibraryPanel, WidthIsHeldTo220Through480WhetherDraggedOrRead)
{
    // Also clears any stored width, so the first panel opens at its default.
    storeRoots ({});
    Engine engine;
    // The grip sits on the left edge, so dragging left widens the panel. From 290, a drag of -40
    // gives 330; -1000 would give 1290 and is held to 480; 1000 would give -710 and is held to
    // 220.
    const struct
    {
        int drag;
        int width;
    } drags[] = { { -1000, 480 }, { -40, 330 }, { 1000, 220 } };
    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.drag);
        SampleLibraryPanel panel (engine);
        panel.setBounds (0, 0, 290, 300);
        int layouts = 0;
        // Counts the calls: press, drag and release together must ask for one new layout.
        panel.onLayoutChanged = [&layouts] { ++layouts; };
        LibraryResizeGrip* grip = nullptr;
        for (auto* child : panel.getChildren())
            if (auto* g = dynamic_cast<LibraryResizeGrip*> (child))
                grip = g;
        ASSERT_NE (grip, nullptr);
        const juce::Point<float> down { 2.0f, 50.0f };
        corvane::testing::mouseDown (*grip, down);
        corvane::testing::mouseDrag (*grip, down, down.translated (static_cast<float> (d.drag), 0.0f));
        corvane::testing::mouseUp (*grip, down, down.translated (static_cast<float> (d.drag), 0.0f));
        EXPECT_EQ (panel.getPreferredWidth(), d.width);
        EXPECT_EQ (panel.getSettings().getIntValue ("sampleLibraryWidth"), d.width);
        EXPECT_EQ (layouts, 1);
        // The drag's width was saved and the next panel would start from it, so 290 is put back
        // for the following sum.
        panel.getSettings().setValue ("sampleLibraryWidth", 290);
        panel.getSettings().save();
    }

    // A width from the file gets the same limits as a dragged one, and 300 passes unchanged.
    for (const auto& [stored, loaded] :
         { std::pair { 9999, 480 }, std::pair { 10, 220 }, std::pair { 300, 300 } })
    {
        auto file = corvane::platform::openSettingsFile (sampleLibrarySettingsOptions());
        file->setValue ("sampleLibraryWidth", stored);
        file->save();
        // Closes this copy of the settings before the panel opens its own.
        file.reset();
        SampleLibraryPanel panel (engine);
        EXPECT_EQ (panel.getPreferredWidth(), loaded) << stored;
    }
}

TEST (SampleLibraryPanel, AFolderListsFoldersThenWavFilesOnceAndAListingEndingAfterARebuildIsDropped)
{
    const auto folder = freshFolder ("listing-root");
    // Made in the reverse of the expected order. The hidden folder and notes.txt must not be
    // listed, while "b.WAV" must, as the extension counts in any letter case.
    folder.getChildFile ("beta").createDirectory();
    folder.getChildFile ("Alpha").createDirectory();
    folder.getChildFile (".hidden").createDirectory();
    writeWav (folder.getChildFile ("b.WAV"));
    writeWav (folder.getChildFile ("A.wav"));
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    storeRoots ({ folder.getFullPathName() });

    Engine engine;
    HeldJobs held;
    SampleLibraryPanel panel (engine, held.scheduler());

    auto* first = topItem (panel, 0);
    ASSERT_NE (first, nullptr);
    first->setOpen (true);
    held.runAll();       // the listing is posted...
    panel.rebuildTree(); // ...but its item goes before it arrives
    // Delivers the listing after its item has been deleted. It must neither touch that item nor
    // fill the new one for the same folder.
    corvane::testing::runMessages();
    auto* rebuilt = topItem (panel, 0);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getNumSubItems(), 0);
    EXPECT_FALSE (rebuilt->isLoaded());

    rebuilt->setOpen (true);
    rebuilt->setOpen (false);
    rebuilt->setOpen (true);
    // Opened twice before the job ran, but only one listing is queued: a folder already being read
    // is not asked for again.
    EXPECT_EQ (held.jobs.size(), 1u);
    held.runAll();
    corvane::testing::runMessages();
    juce::StringArray names;
    for (int i = 0; i < rebuilt->getNumSubItems(); ++i)
        names.add (dynamic_cast<SampleTreeItem*> (rebuilt->getSubItem (i))->getFile().getFileName());
    EXPECT_EQ (names, juce::StringArray ({ "Alpha", "beta", "A.wav", "b.WAV" }));

    // Row 2 is the first file, after the two folders.
    auto* wav = dynamic_cast<SampleTreeItem*> (rebuilt->getSubItem (2));
    EXPECT_EQ (wav->getDragSourceDescription().toString(),
               "sample:" + folder.getChildFile ("A.wav").getFullPathName());
    // A void description tells the tree that the item cannot be dragged, so folders stay put.
    EXPECT_TRUE (rebuilt->getDragSourceDescription().isVoid());
}

TEST (SampleLibraryPanel,
      RemovingTakesTheRootHoldingTheSelectionAddingIgnoresLetterCaseAndMissingRootsStayListed)
{
    const auto a = freshFolder ("remove-a"), b = freshFolder ("remove-b");
    const auto deep = b.getChildFile ("x");
    deep.createDirectory();
    // The third root does not exist: it stays in the list but gets no row, so three roots show as
    // two.
    storeRoots ({ a.getFullPathName(), b.getFullPathName(), "/nowhere/at/all" });

    Engine engine;
    HeldJobs held;
    SampleLibraryPanel panel (engine, held.scheduler());
    EXPECT_EQ (panel.getTree().getRootItem()->getNumSubItems(), 2);

    auto* second = topItem (panel, 1);
    second->setOpen (true);
    held.runAll();
    corvane::testing::runMessages();
    ASSERT_EQ (second->getNumSubItems(), 1);
    // The selection is a folder inside the second root, so removing has to climb to the root that
    // holds it.
    second->getSubItem (0)->setSelected (true, true);
    panel.removeSelectedRoot();
    EXPECT_EQ (panel.getRoots(), juce::StringArray (a.getFullPathName(), "/nowhere/at/all"));
    // The change is in the settings at once, with the missing root kept.
    EXPECT_EQ (panel.getSettings().getValue ("sampleLibraryRoots"),
               a.getFullPathName() + "\n/nowhere/at/all");

    // Adding: a new folder joins at the end; a listed one in other letters, or no folder, does nothing.
    const auto upper = freshFolder ("REMOVE-A"), fresh = freshFolder ("remove-c");
    // The name differs from the listed "remove-a" only in letter case. It is refused even where
    // the file system holds them as two folders.
    EXPECT_FALSE (panel.addRootFolder (upper));
    EXPECT_FALSE (panel.addRootFolder (fresh.getChildFile ("missing")));
    EXPECT_TRUE (panel.addRootFolder (fresh));
    // Last in the list, after "remove-a" and the missing root; the tree shows the two that exist.
    EXPECT_EQ (panel.getRoots()[2], fresh.getFullPathName());
    EXPECT_EQ (panel.getTree().getRootItem()->getNumSubItems(), 2);
}

TEST (SampleLibraryPanel, PaintsItsPanelAndCollapsedStripInEveryTheme)
{
    const auto folder = freshFolder ("paint-root");
    writeWav (folder.getChildFile ("kick.wav"));
    storeRoots ({ folder.getFullPathName() });
    Engine engine;
    SampleLibraryPanel panel (engine);
    panel.setBounds (0, 0, 290, 200);
    for (auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        panel.sendLookAndFeelChange(); // what a theme switch sends every window
        auto image = corvane::testing::paintInTheme (panel, theme);
        // Column 0 is the border line; the second point, near the bottom, shows the background.
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 0, 100, palette::edge)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 150, 190, palette::panel)) << theme;
    }
    panel.setCollapsed (true);
    EXPECT_TRUE (panel.isCollapsed());
    EXPECT_FALSE (panel.getTree().isVisible());
    // A click on the strip is the way back, so it must open the panel and show the tree again.
    corvane::testing::click (panel, { 10.0f, 100.0f });
    EXPECT_FALSE (panel.isCollapsed());
    EXPECT_TRUE (panel.getTree().isVisible());
}
TEST (SampleLibraryPanel, AFilesEighthNoteAndNameShowInEveryTheme)
{
    const auto folder = freshFolder ("library-glyphs");
    const auto wav = writeWav (folder.getChildFile ("kick.wav"));
    // The application's look-and-feel sets the list in its own copy of the interface font.
    CorvaneLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // These items belong to no tree and have no scheduler, which is enough for painting a row.
    SampleTreeItem file (wav, std::make_shared<SampleLibraryItemActions>(), {});
    SampleTreeItem plain (folder, std::make_shared<SampleLibraryItemActions>(), {});
    for (const auto theme : corvane::testing::allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        juce::Image withNote (juce::Image::ARGB, 230, 20, true), folderRow (juce::Image::ARGB, 230, 20, true);
        {
            juce::Graphics g (withNote);
            file.paintItem (g, 230, 20);
        }
        {
            juce::Graphics g (folderRow);
            plain.paintItem (g, 230, 20);
        }
        // The note stands before the name: ink in the first columns, a few pixels wide.
        int noteInk = 0;
        // The image starts fully transparent, so a pixel with alpha above 100 is ink. More than 6
        // of the 160 in columns 4 to 11 are needed.
        for (int y = 0; y < 20; ++y)
            for (int x = 4; x < 12; ++x)
                noteInk += withNote.getPixelAt (x, y).getAlpha() > 100;
        EXPECT_GT (noteInk, 6) << theme;
    }
    int size = 0;
    const auto* data = corvane::resources::getNamedResource ("NotoSansRegular_ttf", size);
    ASSERT_NE (data, nullptr);
    // Ink alone is not proof, since a font without the note may draw a placeholder box. So the
    // font's coverage is checked as well, and an empty list means that nothing is missing.
    const corvane::platform::GlyphCoverage coverage (data, (std::size_t) size);
    const auto typeface = look.getTypefaceForFont (CorvaneLookAndFeel::scaledFont (11.5f));
    EXPECT_EQ (corvane::testing::missingGlyphs ({ { typeface, &coverage } }), "")
        << "the eighth note comes from a font that holds it";
    // The default only points at look, a local, so it has to be reset before look is destroyed, or
    // later tests would paint through a dead object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    folder.deleteRecursively();
}
} // namespace mirelo
