// A drag from the sample library with the display's own pointer: what the screen shows after
// the drop.

#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/shell/app/MainWindow.h"
#include "app/shell/main/MainComponent.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

// Xlib last: its macros would rename JUCE's and the helpers' names.
#include "platform/X11Connection.h"

#include <X11/Xutil.h>

namespace mirelo
{
namespace testing
{
void ignoreXErrors();
}

namespace
{
/** Runs xdotool with the arguments to its end; whether it succeeded. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return tool.start (command, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
}

bool pointerTo (juce::Point<int> screen)
{
    return xdotool ({ "mousemove", "--sync", juce::String (screen.x), juce::String (screen.y) });
}

/** How many pixels the display shows in the component's area that differ from the component's
    own picture of it; -1 when the display could not be read. */
int pixelsUnlikeTheWindow (juce::Component& component)
{
    auto* display = corvane::platform::x11::display();
    if (display == nullptr)
        return -1;
    const auto area = component.getScreenBounds();
    auto* shown = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (shown == nullptr)
        return -1;
    const auto painted = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    int differing = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (!corvane::testing::pixelMatches (
                    painted, x, y, juce::Colour (0xff000000 | (juce::uint32) XGetPixel (shown, x, y)), 24))
                ++differing;
    XDestroyImage (shown);
    return differing;
}

bool dragWindowsOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* peer = desktop.getComponent (i)->getPeer())
            if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
                return true;
    return false;
}

TEST (MainWindowDrag, ASampleDroppedFromTheLibraryLeavesNoDragImageOnTheScreen)
{
    testing::ignoreXErrors();
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dragged-samples");
    folder.deleteRecursively();
    folder.createDirectory();
    testing::writeTestWav (folder.getChildFile ("Kick.wav"), 1);

    MainWindow window ("Corvane", {}, testing::noPluginFolders());
    window.setBounds (0, 0, 1280, 720);
    auto* main = window.getMainComponent();
    ASSERT_NE (main, nullptr);
    main->showBrowserTab ("Samples");
    auto& library = main->getSampleLibrary();
    ASSERT_TRUE (library.addRootFolder (folder));
    auto& tree = library.getTree();
    auto* root = tree.getRootItem();
    ASSERT_TRUE (root != nullptr && root->getNumSubItems() == 1);
    auto* folderItem = root->getSubItem (0);
    folderItem->setOpen (true);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return folderItem->getNumSubItems() == 1; }));
    ASSERT_TRUE (corvane::testing::runMessagesUntil (
        [&] { return tree.isShowing() && pixelsUnlikeTheWindow (*main) == 0; }))
        << "the window is on the screen as it paints itself";

    // Pressed on the sample's row and let go over the patterns rail, which takes no sample: the
    // image flies back to the row and fades there.
    const auto start =
        folderItem->getSubItem (0)->getItemPosition (true).getCentre() + tree.getScreenPosition();
    const auto drop = main->getScreenPosition() + juce::Point<int> (1100, 400);
    ASSERT_TRUE (pointerTo (start));
    ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
    for (int step = 1; step <= 10; ++step)
    {
        ASSERT_TRUE (pointerTo (start + (drop - start) * step / 10));
        corvane::testing::runMessages (20);
    }
    ASSERT_TRUE (main->isDragAndDropActive());
    // The press previewed the sample, which fails without a device and says so for a while: that
    // line's expiry would repaint the window, so a line that outlasts the test takes its place.
    main->postStatus ("Dropping", 60000);
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (corvane::testing::runMessagesUntil (
        [&] { return !main->isDragAndDropActive() && !dragWindowsOnDesktop(); }));

    // The pointer stays where it was let go: nothing else makes the window paint again.
    EXPECT_TRUE (
        corvane::testing::runMessagesUntil ([&] { return pixelsUnlikeTheWindow (*main) == 0; }, 2000))
        << pixelsUnlikeTheWindow (*main) << " pixels still show the drag image";
    folder.deleteRecursively();
}
} // namespace
} // namespace mirelo
