// The drawing shell: header, status strip and browser built from the embedded strip scenes, the
// pattern rail and the lower lanes beside them, rebuilt when the theme changes.

#include "app/shell/main/MainComponent.h"

#include "app/library/settings/LibrarySettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/drawingshell/SceneEdits.h"
#include "app/shell/status/AppStatus.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/AppHeader.h"
#include "design/app/BrandImages.h"

namespace mirelo
{
namespace
{
// A missing resource, an empty one and text that does not parse all give a value that is not an
// object, which is the one test buildDrawingShell() makes.
juce::var loadShellScenes()
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

// Everything but the arrange and patterns views maps to "mix", including the piano roll and the
// case where no view is docked.
juce::String headerViewName (std::optional<View> view)
{
    if (view == View::Arrange)
        return "arrange";
    if (view == View::Patterns)
        return "patterns";
    return "mix";
}
} // namespace

// Builds the three strips for the current theme. It returns false before touching any member if
// the scenes cannot be loaded. The header, status and browser arrays are read at the same
// position, so their entries must stay in the same theme order.
bool MainComponent::buildDrawingShell()
{
    const auto scenes = loadShellScenes();
    if (!scenes.isObject())
        return false;
    const auto theme = corvane::tokens::currentTheme();
    const int position = scenePositionForTheme (theme);
    const auto headerScene = scenes["scenes"][position];
    const auto statusScene = scenes["statusScenes"][position];
    // The readouts are widened before the strips are constructed from these scenes.
    widenHeaderReadouts (headerScene);
    widenStatusReadouts (statusScene);

    const auto folder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    shellHeader = std::make_unique<AppHeader> (headerScene, folder, "app.header");
    shellStatus = makeShellStatus (statusScene, folder);
    shellBrowser =
        std::make_unique<AppBrowser> (addWindsCategory (scenes["browserScenes"][position]), folder);
    shellHeader->restyleButtons (headerViewName (dockedView));

    // The casts give the list one common element type, which a braced list of different pointer
    // types would not have.
    for (auto* part :
         { (juce::Component*) shellHeader.get(), shellStatus.get(), (juce::Component*) shellBrowser.get() })
        addAndMakeVisible (part);
    // Remembered so that lookAndFeelChanged() can tell a real theme change from other
    // notifications.
    shellTheme = theme;
    return true;
}

std::unique_ptr<juce::Component> MainComponent::makeShellStatus (const juce::var& statusScene,
                                                                 const juce::File& folder)
{
    return std::make_unique<AppStatus> (statusScene, folder);
}

// Runs after patternsView and arrangeView have been created, as both are used without a test. If
// no shell can be built, shellHeader stays null and placeArrangePanels() works out its own
// rectangles.
void MainComponent::setupDrawingShell()
{
    if (!buildDrawingShell())
        return;

    patternsView->drawingShell = true;
    patternsView->refreshFromProject();

    // The rail and lanes are built once with their wiring; the shell only lays them out.
    setupArrangePanels();
    shellHeader->onAction = [this] (const juce::String& label) { handleHeaderAction (label); };

    wireShellBrowser();
    // Needed before showBrowserTab(), which passes the settings pointer on to the browser.
    librarySettings = std::make_unique<LibrarySettings> (librarySettingsOptions());
    arrangeView->onStatus = [this] (const juce::String& text) { postStatus (text, 2400); };
    showBrowserTab (browserTab);
    resized();
}

// Replaces the three strips with new ones for the current theme. Their callbacks are moved out
// first and put into the new objects afterwards, so setupDrawingShell() need not run again; a
// callback added to a strip later must be carried over here too. The rail and the lanes are kept
// as they are.
void MainComponent::rebuildDrawingShell()
{
    if (shellHeader == nullptr || shellStatus == nullptr || shellBrowser == nullptr)
        return;

    auto onAction = std::move (shellHeader->onAction);
    auto onSearch = std::move (shellBrowser->onSearchChanged);
    auto onTab = std::move (shellBrowser->onTabChanged);
    auto onItem = std::move (shellBrowser->onItemActivated);
    auto onFavourite = std::move (shellBrowser->onFavouriteToggled);

    // The sample library may be lent to the browser about to go: take it back first.
    if (sampleLibrary.getParentComponent() == shellBrowser.get())
    {
        shellBrowser->setHostedPanel (nullptr);
        addChildComponent (sampleLibrary);
    }
    shellHeader.reset();
    shellStatus.reset();
    shellBrowser.reset();
    if (!buildDrawingShell())
        return;

    shellHeader->onAction = std::move (onAction);
    shellBrowser->onSearchChanged = std::move (onSearch);
    shellBrowser->onTabChanged = std::move (onTab);
    shellBrowser->onItemActivated = std::move (onItem);
    shellBrowser->onFavouriteToggled = std::move (onFavourite);
    shellBrowser->getHeader().applySceneStyles (browserTab);
    // Fills the new browser with the tab that was open, and lends it the sample library again if
    // that tab was Samples.
    showBrowserTab (browserTab);

    headerPlayFromSelection = true;
    shownShellReadout = {}; // the new strips start blank
    resized();
    repaint();
}

void MainComponent::lookAndFeelChanged()
{
    // JUCE also sends this notification for look-and-feel changes that leave the theme alone;
    // comparing first avoids rebuilding the strips for those.
    if (shellTheme != corvane::tokens::currentTheme())
        rebuildDrawingShell();
}
} // namespace mirelo
