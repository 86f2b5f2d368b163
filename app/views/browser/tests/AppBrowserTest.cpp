/*
 * Drives AppBrowser with a small library of two packs and checks which entries, packs, areas and
 * pixels result. The fixture writes the library with sox, shows the Sounds tab and records the ids
 * that the browser reports. Tests then act through the header's onAction, the search field or the
 * list models and read the browser's state back. The unfiltered results come in the order Grand
 * C4, Kick, Loop, and several tests rely on these positions. The last three tests work without the
 * fixture: a scene with no nodes, the card's artwork, and a screenshot per theme.
 */
#include "app/views/browser/AppBrowser.h"

#include "app/library/settings/LibrarySettings.h"
#include "app/views/common/ViewColours.h"
#include "design/app/BrandImages.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
namespace gui = corvane::testing;

/** The embedded browser scene of a theme. */
juce::var browserScene (corvane::tokens::Theme theme)
{
    // Parsed on the first call and kept, so calls for other themes pick from the same array.
    static const juce::var reference = []
    {
        int size = 0;
        const auto* data = findBundledResource ("appshellprofiler1_json", size);
        return data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
    }();
    // The array does not follow the theme numbers: theme 1 is at position 0, theme 0 at position
    // 1, and other themes read position 2.
    const int position = theme == 1 ? 0 : theme == 0 ? 1 : 2;
    return reference["browserScenes"][position];
}

// Writes 0.05 seconds of a 440 Hz sine: 2205 mono frames of 16 bits. The sox program must be found
// on the path. A failure is recorded without ending the test, so later checks can fail as a
// consequence.
void soxWav (const juce::File& file)
{
    // sox does not create missing folders, so the pack's folder has to exist before it starts.
    file.getParentDirectory().createDirectory();
    juce::ChildProcess sox;
    const bool started =
        sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", "-b", "16",
                                       file.getFullPathName(), "synth", "0.05", "sine", "440" });
    // A finished process is not yet a successful one, so the file itself is looked for too.
    if (!started || !sox.waitForProcessToFinish (10000) || !file.existsAsFile())
        ADD_FAILURE() << "sox did not write " << file.getFullPathName();
}

// The end of a juce::Range is exclusive: rowsFrom (0, 2) holds rows 0 and 1.
juce::SparseSet<int> rowsFrom (int first, int count)
{
    juce::SparseSet<int> rows;
    rows.addRange ({ first, first + count });
    return rows;
}

/** Two packs of sox WAVs: a drum kit with a kick and a tempo-tagged loop, and a keys pack. */
struct FactoryLibrary
{
    FactoryLibrary()
    {
        addPack ("corvane.factory.drums.street", R"({"name": "Street Kit", "category": "Drums", "sounds": [
            {"file": "kick.wav", "name": "Kick"}, {"file": "loop.wav", "name": "Loop", "tempo": 120, "key": "Am"}]})",
                 { "kick.wav", "loop.wav" });
        addPack ("corvane.factory.keys.grand", R"({"name": "Grand Keys", "category": "Keys", "sounds": [
            {"file": "c4.wav", "name": "Grand C4"}]})",
                 { "c4.wav" });
    }

    // folder is a child of the temporary path, so its parent has to go for nothing to stay behind.
    ~FactoryLibrary() { folder.getParentDirectory().deleteRecursively(); }

    // The WAVs go first, because soxWav creates the pack folder that browser.json is then written
    // into.
    void addPack (const juce::String& name, const juce::String& browserJson, juce::StringArray wavs)
    {
        const auto pack = folder.getChildFile (name);
        for (const auto& wav : wavs)
            soxWav (pack.getChildFile (wav));
        pack.getChildFile ("browser.json").replaceWithText (browserJson);
    }

    // createTempFile picks an unused name without creating it. The initialiser runs before the
    // constructor body, so addPack can already use the path.
    juce::File folder = juce::File::createTempFile ("browser").getChildFile ("factory-library");
};

class AppBrowserTest : public ::testing::Test
{
protected:
    // GoogleTest constructs the fixture anew for each test, so the library is complete when this
    // runs, and filters, favourites and recorded ids do not carry over.
    void SetUp() override
    {
        browser = std::make_unique<AppBrowser> (browserScene (corvane::tokens::currentTheme()));
        browser->setSize (312, 819);
        browser->onItemActivated = [this] (juce::String id) { chosen.add (id); };
        browser->onFavouriteToggled = [this] (juce::String id) { toggled.add (id); };
        show ("Sounds");
    }

    // The plug-in list stays empty, which is why the Instruments tab counts 0 results further
    // down.
    void show (const juce::String& tab) { showBrowserTab (*browser, tab, library.folder, plugins, nullptr); }

    juce::StringArray resultNames() const
    {
        juce::StringArray names;
        for (const auto& entry : browser->results)
            names.add (entry.title);
        return names;
    }

    // Reads the first text entry in the data of header node 82, such as "RESULTS (3)".
    juce::String resultsHeading()
    {
        return browser->getHeader().findNode (82)->node["texts"][0]["text"].toString();
    }

    // A missing title fails the test but a reference must still be returned, so the first pack is
    // used; packs must not be empty.
    const CatalogueEntry& pack (const juce::String& title) const
    {
        for (const auto& p : browser->packs)
            if (p.title == title)
                return p;
        ADD_FAILURE() << "no pack " << title;
        return browser->packs.front();
    }

    // TextEditor posts its change notice as a message, so the message loop has to run before the
    // results can be checked.
    void search (const juce::String& text)
    {
        browser->getSearchField().setText (text, true);
        gui::runMessages();
    }

    FactoryLibrary library;
    juce::Array<juce::PluginDescription> plugins;
    // Declared after library and plugins, so it is destroyed before both.
    std::unique_ptr<AppBrowser> browser;
    juce::StringArray chosen, toggled;
};

TEST_F (AppBrowserTest, PlacesItsListsOverTheSceneAndCountsTheResults)
{
    ASSERT_NE (browser->getCatalogueList(), nullptr);
    EXPECT_EQ (browser->getCatalogueList()->getBounds(), juce::Rectangle<int> (9, 508, 284, 124));
    EXPECT_EQ (browser->getPacksList().getBounds(), juce::Rectangle<int> (9, 657, 284, 64));
    EXPECT_EQ (browser->getCard().getBounds(), juce::Rectangle<int> (5, 728, 294, 86));
    EXPECT_EQ (browser->getSearchField().getBounds(), juce::Rectangle<int> (43, 52, 221, 23));
    EXPECT_EQ (browser->getComponentID(), "app.browser.host");
    EXPECT_EQ (resultsHeading(), "RESULTS (3)");
    EXPECT_EQ (browser->packs.size(), 2u);
    EXPECT_EQ (browser->cardPack, browser->packs.front().id);
    // An id that the scene lacks gives an empty rectangle, not a failure.
    EXPECT_TRUE (browser->nodeBounds (999).isEmpty());
    for (int hidden : { 83, 113, 142 })
        EXPECT_FALSE (browser->getHeader().findNode (hidden)->isVisible()) << hidden;

    // Shorter, both lists give up rows down to three results and two packs, then the content
    // scrolls; taller, the results list takes the room and the packs and card stay under it.
    struct Height
    {
        int browser, content, results, packs, card;
    };
    // At 780 the content is 39 pixels shorter than at 819: the packs lose 28 (64 to 36), the
    // results 11 (124 to 113), and the card moves up from 728 to 689. At 600 the results stop at
    // 90, so the content stays 757 high and scrolls. At 1000 the extra 181 pixels go to the
    // results (124 + 181 = 305) and the card lands at 909.
    const Height heights[] = { { 819, 819, 124, 64, 728 },
                               { 780, 780, 113, 36, 689 },
                               { 600, 757, 90, 36, 666 },
                               { 1000, 1000, 305, 64, 909 } };
    for (const auto& c : heights)
    {
        browser->setSize (312, c.browser);
        const auto* content = browser->getScroller().getViewedComponent();
        EXPECT_EQ (content->getHeight(), c.content) << c.browser;
        EXPECT_EQ (browser->getScroller().canScrollVertically(), c.content > c.browser) << c.browser;
        EXPECT_EQ (browser->getCatalogueList()->getHeight(), c.results) << c.browser;
        EXPECT_EQ (browser->getPacksList().getHeight(), c.packs) << c.browser;
        EXPECT_EQ (browser->getCard().getY(), c.card) << c.browser;
        EXPECT_EQ (browser->getCard().getHeight(), 86) << c.browser;
        // Node 112 has to move with the packs list, 21 pixels above it at each tested height.
        EXPECT_EQ (browser->getPacksList().getY() - browser->getHeader().findNode (112)->getY(), 21);
        EXPECT_TRUE (browser->getHeader().findNode (112)->isVisible()) << c.browser;
    }
    browser->setSize (312, 743);

    // Set by hand so that the change of tab has a filter to clear.
    browser->packFilter = pack ("Grand Keys").id;
    show ("Instruments");
    EXPECT_TRUE (browser->packFilter.isEmpty());
    EXPECT_FALSE (browser->getPacksList().isVisible());
    EXPECT_FALSE (browser->getCard().isVisible());
    // 743 is less than the 757 that the Sounds tab needs, but without packs and card the list
    // still gets 223 pixels.
    EXPECT_EQ (browser->getCatalogueList()->getHeight(), 743 - 520);
    EXPECT_EQ (resultsHeading(), "RESULTS (0)");
}

TEST_F (AppBrowserTest, ASectionWithoutEntriesFallsBackToHomeAndIsDimmed)
{
    auto& header = browser->getHeader();
    header.onAction ("Keys");
    EXPECT_EQ (browser->section, "Keys");
    EXPECT_EQ (resultNames(), juce::StringArray ("Grand C4"));
    EXPECT_EQ (resultsHeading(), "RESULTS (1)");

    // There are no favourites yet, so the choice ends at Home with its three results instead of an
    // empty list.
    header.onAction ("Favorites");
    EXPECT_EQ (browser->section, "Home");
    EXPECT_EQ (resultNames().size(), 3);
    for (auto* node : { header.findNode (16), header.findNode (20) })
        EXPECT_NEAR (node->getAlpha(), 0.38f, 0.01f) << node->text;

    // The id is taken while Home shows three entries, so index 1 exists (Kick). With one favourite
    // the same action now selects the section.
    browser->setFavouritesAndRecent ({ browser->results[1].id }, {});
    header.onAction ("Favorites");
    EXPECT_EQ (browser->section, "Favorites");
    EXPECT_EQ (resultNames().size(), 1);
    EXPECT_TRUE (header.findNode (16)->navSelected);
}

TEST_F (AppBrowserTest, HeaderChoicesSelectTabsAndSectionsAndPassTheRestOn)
{
    juce::StringArray tabs;
    browser->onTabChanged = [&] (juce::String tab) { tabs.add (tab); };
    auto& header = browser->getHeader();
    header.onAction ("Effects");
    EXPECT_EQ (tabs, juce::StringArray ("Effects"));
    EXPECT_TRUE (header.findNode (4)->getToggleState());
    EXPECT_FALSE (header.findNode (2)->getToggleState());

    // Text that names neither a tab nor a section goes out through onItemActivated, and an empty
    // text is dropped. The section stays as it was in both cases.
    header.onAction ("Open me");
    header.onAction ("");
    EXPECT_EQ (chosen, juce::StringArray ("Open me"));
    EXPECT_EQ (browser->section, "Home");
    EXPECT_NEAR (header.findNode (9)->getAlpha(), 0.38f, 0.01f); // Filter stays disabled

    // The Samples tab's panel covers all below the search.
    juce::Component panel;
    browser->setHostedPanel (&panel);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 84, 312, 819 - 84));
    EXPECT_FALSE (browser->getCatalogueList()->isVisible());
    // The panel belongs to the test's stack, so the browser has to let go of it before it is
    // destroyed.
    browser->setHostedPanel (nullptr);
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_TRUE (browser->getCatalogueList()->isVisible());
}

TEST_F (AppBrowserTest, TheLibrarySettingsListsArriveWithTheTab)
{
    LibrarySettings settings (librarySettingsOptions());
    // The ids are stored before the tab is shown, because showBrowserTab hands the lists over:
    // Loop (index 2) as the favourite, Grand C4 (index 0) as the recent entry.
    const auto loop = browser->results[2].id;
    settings.toggleFavourite (loop);
    settings.addRecent (browser->results[0].id);
    showBrowserTab (*browser, "Sounds", library.folder, plugins, &settings);
    EXPECT_EQ (browser->favourites, juce::StringArray (loop));
    browser->getHeader().onAction ("Recent");
    EXPECT_EQ (resultNames(), juce::StringArray ("Grand C4"));
    EXPECT_EQ (resultsHeading(), "RESULTS (1)");
}

TEST_F (AppBrowserTest, SearchFiltersResultsAndPacksApart)
{
    struct Case
    {
        const char* text;
        juce::StringArray results;
        int packs;
    };
    // Sounds also match by tempo (120) and through their pack: "street" finds Kick and Loop
    // although neither title has the word. Packs do not match through their sounds, so "kick"
    // finds a result but no pack.
    const Case cases[] = {
        { "grand", { "Grand C4" }, 1 },
        { "kick", { "Kick" }, 0 },
        { "120", { "Loop" }, 0 },
        { "street", { "Kick", "Loop" }, 1 },
        { "keys", { "Grand C4" }, 1 },
        { "zzz", {}, 0 },
        { "", { "Grand C4", "Kick", "Loop" }, 2 },
    };
    juce::StringArray searched;
    browser->onSearchChanged = [&] (juce::String text) { searched.add (text); };
    for (const auto& c : cases)
    {
        search (c.text);
        EXPECT_EQ (resultNames(), c.results) << c.text;
        EXPECT_EQ ((int) browser->shownPacks.size(), c.packs) << c.text;
        EXPECT_EQ (browser->getPacksList().getModel()->getNumRows(), c.packs) << c.text;
    }
    // One notice per case. Neighbouring texts differ, which matters because setText sends nothing
    // when the text stays the same.
    EXPECT_EQ (searched.size(), 7);
}

TEST_F (AppBrowserTest, APackRowFiltersTheResultsAndASecondClickClearsIt)
{
    const auto keys = pack ("Grand Keys").id;
    // The row is looked up, so the test does not depend on the order of the two packs.
    const int row = browser->shownPacks[0].id == keys ? 0 : 1;
    browser->getPacksModel().clickRow (row);
    EXPECT_EQ (browser->packFilter, keys);
    EXPECT_EQ (browser->cardPack, keys);
    EXPECT_EQ (resultNames(), juce::StringArray ("Grand C4"));

    // The second click clears the filter, but the card keeps showing the pack.
    browser->getPacksModel().clickRow (row);
    EXPECT_TRUE (browser->packFilter.isEmpty());
    EXPECT_EQ (browser->cardPack, keys);
    EXPECT_EQ (resultNames().size(), 3);
    EXPECT_EQ (browser->getPacksModel().getDragSourceDescription (rowsFrom (row, 1)).toString(),
               "library:pack:" + keys);
}

TEST_F (AppBrowserTest, TheStarTogglesTheFavouriteAndTheRestOfTheRowChoosesTheEntry)
{
    const int w = browser->getCatalogueList()->getVisibleRowWidth();
    const auto id = browser->results[0].id;
    struct Case
    {
        int x, y;
        bool star;
    };
    // The points bracket the star's area. It reaches at least from w - 30 to w - 9 across and from
    // 2 to 23 down; w - 8, y = 1 and y = 24 lie just outside and choose the entry instead.
    const Case cases[] = {
        { w - 20, 12, true },  { w - 30, 2, true },  { w - 9, 23, true },  { w - 35, 12, false },
        { w - 20, 26, false }, { w - 8, 12, false }, { w - 20, 1, false }, { w - 20, 24, false },
    };
    for (const auto& c : cases)
    {
        chosen.clear();
        toggled.clear();
        browser->getCatalogueModel().clickRow (0, c.x, c.y, w);
        EXPECT_EQ (toggled.size(), c.star ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ (chosen.size(), c.star ? 0 : 1) << c.x << "," << c.y;
    }

    // The same through a real click on the row.
    toggled.clear();
    auto* rowComponent = browser->getCatalogueList()->getComponentAt (juce::Point<int> (w - 20, 12));
    ASSERT_NE (rowComponent, nullptr);
    // The point is known in list coordinates, while click is given one local to the component that
    // was hit.
    const auto local =
        rowComponent->getLocalPoint (browser->getCatalogueList(), juce::Point<float> (w - 20.0f, 12.0f));
    gui::click (*rowComponent, local);
    EXPECT_EQ (toggled, juce::StringArray (id));
}

TEST_F (AppBrowserTest, RowsDragOutByTheirKind)
{
    auto& model = browser->getCatalogueModel();
    EXPECT_EQ (model.getDragSourceDescription (rowsFrom (0, 1)).toString(),
               "sample:" + browser->results[0].id);
    // Two rows give a void description, which a juce::ListBox takes as nothing to drag.
    EXPECT_TRUE (model.getDragSourceDescription (rowsFrom (0, 2)).isVoid());

    const std::pair<int, const char*> kinds[] = {
        { CatalogueKind::sample, "sample:x" },
        { CatalogueKind::pack, "library:pack:x" },
        { CatalogueKind::instrumentPlugin, "library:instrument:x" },
        { CatalogueKind::effectPlugin, "library:effect:x" },
    };
    for (const auto& [kind, text] : kinds)
    {
        CatalogueEntry entry;
        entry.kind = kind;
        entry.id = "x";
        EXPECT_EQ (browserDragDescription (entry), text);
    }
}

TEST (AppBrowserWithoutPlaces, AnEmptyLibraryAndASceneWithoutItsNodesGiveNoAreas)
{
    // The object is reference counted and the var below holds it, so it must not be deleted here.
    auto* scene = new juce::DynamicObject();
    scene->setProperty ("headerBounds", juce::Array<juce::var> { 8, 64, 312, 819 });
    scene->setProperty ("nodes", juce::Array<juce::var>());
    AppBrowser browser { juce::var (scene) };
    browser.setSize (312, 819);
    // The path is not created, so it serves as a library without packs.
    const auto empty = juce::File::createTempFile ("no-library");
    showBrowserTab (browser, "Sounds", empty, {}, nullptr);
    EXPECT_TRUE (browser.packs.empty());
    EXPECT_TRUE (browser.cardPack.isEmpty());
    EXPECT_EQ (browser.getCatalogueList()->getHeight(), 0);
    EXPECT_EQ (browser.getPacksList().getHeight(), 0);
    EXPECT_EQ (browser.getCard().getHeight(), 0);
    EXPECT_TRUE (browser.getSearchField().getBounds().isEmpty());
    EXPECT_TRUE (browser.packArtBackground().isEmpty());

    // The card alone, given room, says there is nothing to show.
    browser.getCard().setSize (200, 86);
    const auto image = corvane::testing::paintInTheme (browser.getCard(), 1);
    EXPECT_TRUE (browser.getCard().artImage.isNull());
    // tokenColour is asked under theme 1, so that the colour searched for belongs to the theme the
    // image was painted in.
    corvane::testing::ScopedTheme theme (1);
    // Counts pixels close to --muted in a strip of 144 by 26. More than 20 of these 3744 show that
    // text was drawn, without depending on exact glyph shapes.
    int textPixels = 0;
    for (int y = 30; y < 56; ++y)
        for (int x = 6; x < 150; ++x)
            textPixels += corvane::testing::pixelMatches (image, x, y, tokenColour ("--muted"), 40) ? 1 : 0;
    EXPECT_GT (textPixels, 20);
}

TEST (PackCardArt, AConicGradientWhoseSeamLiesFortyFiveDegreesClockwiseFromTheTop)
{
    const auto art = AppBrowser::PackCard::makeArt ("linear-gradient(rgb(255, 0, 0), rgb(0, 0, 255))");
    ASSERT_TRUE (art.isValid());
    EXPECT_EQ (art.getWidth(), 66);
    EXPECT_EQ (art.getHeight(), 66);
    // Just past the seam the gradient starts (red); just before it, it ends (blue).
    const auto at = [&art] (double degrees)
    {
        // Angles run clockwise from the top, around the middle of pixels 0 to 65. At 50 degrees
        // the point is 5 past the seam, about 1.4 % of the turn, so red is still near 251; at 40
        // degrees it has dropped to about 4.
        const double a = juce::degreesToRadians (degrees);
        return art.getPixelAt ((int) (32.5 + 25.0 * std::sin (a)), (int) (32.5 - 25.0 * std::cos (a)));
    };
    EXPECT_GT (at (50.0).getRed(), 230);
    EXPECT_LT (at (40.0).getRed(), 25);
    EXPECT_GT (at (40.0).getBlue(), 230);
    // Half-way round from the seam, half-way between the stops.
    EXPECT_NEAR (at (225.0).getRed(), 128, 12);

    // A gradient with this half-transparent stop and a value without a gradient both give a null
    // image.
    EXPECT_TRUE (
        AppBrowser::PackCard::makeArt ("linear-gradient(rgb(1, 2, 3), rgba(0, 0, 0, 0.5))").isNull());
    EXPECT_TRUE (AppBrowser::PackCard::makeArt ("none").isNull());
}

TEST (AppBrowserPaint, ScreenshotsInEveryTheme)
{
    FactoryLibrary library;
    const auto folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("browser");
    for (const auto theme : gui::allThemes)
    {
        gui::ScopedTheme scoped (theme);
        // The scene depends on the theme, so the browser is built anew for each one, while the
        // library is shared.
        AppBrowser browser (browserScene (theme));
        browser.setSize (312, 819);
        showBrowserTab (browser, "Sounds", library.folder, {}, nullptr);
        browser.setFavouritesAndRecent ({ browser.results[0].id }, {});
        // Row 0 is the favourite and row 1 the selected one, so the star is checked on a row
        // without the selection.
        browser.getCatalogueList()->selectRow (1);
        const auto image = gui::paintInTheme (browser, theme);
        EXPECT_TRUE (gui::writePng (image, folder.getChildFile ("browser-" + juce::String (theme) + ".png")));

        // The favourite's star is filled; the card shows its artwork.
        const int w = browser.getCatalogueList()->getVisibleRowWidth();
        // The list starts at (9, 508), so this is its point (w - 19, 13), inside the star area
        // that the click test covers.
        EXPECT_TRUE (gui::pixelMatches (image, 9 + w - 19, 508 + 13, tokenColour ("--teal-light"), 8))
            << theme;
        const auto card = browser.getCard().getPosition();
        EXPECT_FALSE (browser.getCard().artImage.isNull());
        // The artwork starts at (6, 10) in the card and is drawn at its own size, so image pixel
        // (60, 60) appears at (66, 70) of the card.
        EXPECT_TRUE (gui::pixelMatches (image, card.x + 6 + 60, card.y + 10 + 60,
                                        browser.getCard().artImage.getPixelAt (60, 60), 3))
            << theme;
    }
}
} // namespace
} // namespace mirelo
