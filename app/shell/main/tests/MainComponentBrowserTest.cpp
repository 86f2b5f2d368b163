/*
 * Drives the browser inside a real main component and checks what clicks, drags and activations do
 * to its favourites, filter and status message. The fixture writes one playable and one unreadable
 * sample into a temporary folder and lists them beside two packs. Tests call the list models
 * directly with row and pixel positions, so no mouse events are needed.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

namespace mirelo::testing
{
namespace
{
/** The shell's browser showing two samples of one pack and a second pack. */
struct MainBrowser : public MainComponentFixture
{
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-items");
    juce::File kick = folder.getChildFile ("Kick.wav");
    juce::File broken = folder.getChildFile ("Broken.wav");
    // Members are initialised after the base class is constructed, so the fixture's main component
    // has to exist by then.
    AppBrowser* browser = main->getBrowser();

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use a null pointer.
        ASSERT_NE (browser, nullptr);
        folder.createDirectory();
        writeTestWav (kick, 1);
        broken.replaceWithText ("not a wave file");
        browser->setBounds (0, 0, 300, 700);
        const auto sample = [&] (const juce::File& file)
        {
            CatalogueEntry e;
            e.id = file.getFullPathName();
            e.title = file.getFileNameWithoutExtension();
            e.category = "Drums";
            e.packId = folder.getFullPathName();
            return e;
        };
        CatalogueEntry pack, other;
        pack.kind = other.kind = CatalogueKind::pack;
        pack.id = folder.getFullPathName();
        pack.title = "Pack";
        // The second pack is just an id: its folder is not created and no sample names it, so
        // filtering by it gives an empty list.
        other.id = folder.getSiblingFile ("other").getFullPathName();
        other.title = "Other";
        browser->showCatalogue ("Sounds", { sample (kick), sample (broken) }, { pack, other });
        ASSERT_EQ (browser->results.size(), 2u);
    }
    void TearDown() override { folder.deleteRecursively(); }

    int listWidth() { return browser->getCatalogueList()->getVisibleRowWidth(); }
};
} // namespace

TEST_F (MainBrowser, TheStarsLeftEdgeMarksAFavouriteAndOnePixelLeftOfItPreviews)
{
    const int width = listWidth();
    ASSERT_GT (width, 40);
    const auto id = browser->results[0].id;
    main->postStatus ({}, 0);
    // The star begins 30 pixels from the right edge. In a row 290 wide, x 260 hits it and x 259
    // does not.
    browser->getCatalogueModel().clickRow (0, width - 30, 10, width);
    EXPECT_TRUE (browser->favourites.contains (id));
    EXPECT_TRUE (main->getStatusMessage().isEmpty()) << "a star click previews nothing";

    juce::String expectedError;
    // Whether a preview works depends on the audio output of the machine. The same call is made
    // first to learn the expected outcome, then stopped before the click.
    const bool previews = main->getEngine().previewSample (kick, 0.7f, expectedError);
    main->getEngine().stopPreview();
    browser->getCatalogueModel().clickRow (0, width - 31, 10, width);
    EXPECT_TRUE (browser->favourites.contains (id)) << "the second click was not on the star";
    EXPECT_EQ (main->getStatusMessage(), previews ? juce::String() : expectedError);
}

TEST_F (MainBrowser, OnlyASingleSelectedRowDragsAndASampleDragsItsPath)
{
    auto& model = browser->getCatalogueModel();
    juce::SparseSet<int> one, two, outside;
    // The end of a range is exclusive: this selects row 0, the next selects rows 0 and 1, and the
    // last selects row 5, which lies past the two results.
    one.addRange ({ 0, 1 });
    two.addRange ({ 0, 2 });
    outside.addRange ({ 5, 6 });
    EXPECT_EQ (model.getDragSourceDescription (one).toString(), "sample:" + kick.getFullPathName());
    EXPECT_TRUE (model.getDragSourceDescription (two).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription (outside).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription ({}).isVoid());
}

// The first click on a pack filters the list and the second removes the filter, while the pack's
// card stays open through both.
TEST_F (MainBrowser, ASecondClickOnThePackClearsTheFilterButKeepsItsCard)
{
    auto& packs = browser->getPacksModel();
    packs.clickRow (1);
    EXPECT_EQ (browser->packFilter, browser->shownPacks[1].id);
    EXPECT_TRUE (browser->results.empty()) << "the other pack holds none of the samples";
    packs.clickRow (1);
    EXPECT_TRUE (browser->packFilter.isEmpty());
    EXPECT_EQ (browser->cardPack, browser->shownPacks[1].id);
    EXPECT_EQ (browser->results.size(), 2u);
}

TEST_F (MainBrowser, AnActivatedWavPreviewsOrSaysWhyAndAnythingElseMustBeDragged)
{
    juce::String expectedError;
    main->getEngine().previewSample (broken, 0.7f, expectedError);
    // Without an error text the comparison below could pass by matching two empty strings.
    ASSERT_TRUE (expectedError.isNotEmpty());
    browser->onItemActivated (broken.getFullPathName());
    EXPECT_EQ (main->getStatusMessage(), expectedError);

    struct Case
    {
        juce::String item;
        const char* status;
    };
    for (const auto& c : { Case { folder.getFullPathName(), "Drag it onto a track to load it." },
                           Case { "VST3-Synth-1234", "Drag it onto a track to load it." },
                           Case { folder.getChildFile ("missing.wav").getFullPathName(),
                                  "Drag it onto a track to load it." } })
    {
        // Clears the message so that the text from the previous case cannot satisfy this one.
        main->postStatus ({}, 0);
        browser->onItemActivated (c.item);
        EXPECT_EQ (main->getStatusMessage(), c.status) << c.item;
        // More than two seconds must remain, which shows that the message was posted afresh with
        // its own display time.
        EXPECT_GT (main->getStatusExpiry(), juce::Time::getMillisecondCounterHiRes() + 2000.0);
    }
    main->postStatus ("kept", 1000);
    browser->onItemActivated ({});
    EXPECT_EQ (main->getStatusMessage(), "kept") << "an empty item does nothing";
}
} // namespace mirelo::testing
