/*
 * Tests what the main component hangs around its views: the settings window and the sample
 * library. The window is opened, redirected, closed and reopened, with messages pumped wherever an
 * effect arrives later. The library is followed as it moves between the main component and the
 * browser, which take turns as its parent.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/engine/callback/tests/EngineRig.h"
#include "design/app/BrandImages.h"

namespace mirelo::testing
{
namespace
{
// Gives the first browser scene of the bundled JSON, or a void var when the resource is not found.
juce::var browserScene()
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    if (data == nullptr)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size))["browserScenes"][0];
}
} // namespace

using MainComponentSettings = MainComponentFixture;

TEST_F (MainComponentSettings, SettingsOpenAtTheSectionAskedForAndAReopenedWindowOutlivesItsPostedDeletion)
{
    EXPECT_EQ (main->getSettingsWindow(), nullptr);
    EXPECT_TRUE (main->showSettings (2));
    auto* window = main->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getContent().getSection(), SettingsSection::exportPage);

    main->getTopBar().onMidiSettings();
    EXPECT_EQ (main->getSettingsWindow(), window);
    EXPECT_EQ (window->getContent().getSection(), SettingsSection::midi);

    // Closing only posts the deletion. Reopening before messages run must call it off: the same
    // window has to survive the pump below, while the second close, with no reopening, really
    // removes it.
    window->closeButtonPressed();
    EXPECT_TRUE (main->showSettings (0));
    corvane::testing::runMessages();
    EXPECT_EQ (main->getSettingsWindow(), window);
    EXPECT_TRUE (window->isVisible());

    window->closeButtonPressed();
    corvane::testing::runMessages();
    EXPECT_EQ (main->getSettingsWindow(), nullptr);
}

TEST_F (MainComponentSettings, TheEnginesStateChangeLocksTheOpenWindowsDevicePages)
{
    main->showSettings (0);
    auto& content = main->getSettingsWindow()->getContent();
    ASSERT_FALSE (content.midi.isLocked());
    main->getEngine().setAudioRecordingActive (true);
    // The lock reaches the pages through messages, not within the engine call, so the test pumps
    // until it shows.
    EXPECT_TRUE (pumpUntil ([&] { return content.audio.isLocked() && content.midi.isLocked(); }));
    main->getEngine().setAudioRecordingActive (false);
    EXPECT_TRUE (pumpUntil ([&] { return !content.audio.isLocked(); }));
}

TEST_F (MainComponentSettings, TheSampleLibrarySitsOnThePlainFramesRightAndReportsPreviewFailures)
{
    auto& library = main->getSampleLibrary();
    library.setCollapsed (false);
    EXPECT_TRUE (library.isVisible());
    EXPECT_EQ (library.getParentComponent(), main.get());
    EXPECT_EQ (library.getRight(), main->getWidth());
    EXPECT_EQ (library.getWidth(), library.getPreferredWidth());

    library.setCollapsed (true);
    EXPECT_EQ (library.getWidth(), SampleLibraryPanel::collapsedWidth);
    library.setCollapsed (false);

    library.onPreviewError ("The preview level is invalid.");
    EXPECT_EQ (main->getStatusMessage(), "Sample preview failed: The preview level is invalid.");
}

TEST_F (MainComponentSettings, TheSamplesTabLendsTheLibraryToTheBrowserAndAnotherTabTakesItBack)
{
    // The browser is installed by hand from the bundled scene, so that the library has a second
    // parent to move to.
    MainComponentTestAccess::setBrowser (*main, std::make_unique<AppBrowser> (browserScene()));
    auto* browser = main->getBrowser();
    auto& library = main->getSampleLibrary();

    main->showBrowserTab ("Samples");
    EXPECT_EQ (library.getParentComponent(), browser);
    EXPECT_TRUE (library.isVisible());

    main->showBrowserTab ("Sounds");
    EXPECT_EQ (library.getParentComponent(), main.get());
    ASSERT_NE (browser->getCatalogueList(), nullptr);
    EXPECT_TRUE (browser->getCatalogueList()->isVisible());
}
} // namespace mirelo::testing
