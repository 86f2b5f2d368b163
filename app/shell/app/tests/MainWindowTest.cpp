// The main window: its size limits, the process look-and-feel it lends, and its theme colour.

#include "app/shell/app/MainWindow.h"
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/scan/PluginDenylist.h"
#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/document/ProjectTree.h"
#include "app/shell/app/DemoProject.h"
#include "app/shell/main/tests/MainComponentFixture.h"
#include "app/shell/status/AppStatus.h"
#include "app/views/common/ViewColours.h"
#include "app/views/plugin/PluginEditorWindow.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"
#include "platform/Utf8WindowName.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace testing
{
// Opens real main windows and checks what the user would see of them: size limits, title, saved
// state and theme colours. Files go through the project controller, with QueuedDialogs standing in
// for the file choosers and message boxes so a test can answer them. Work that finishes later is
// awaited by running messages until a condition holds. The theme tests share the stored appearance
// setting, which storeTheme writes and loadAppearance must then read before it shows.
void ignoreXErrors();
}

namespace
{
// Looks at every third pixel in both directions, so one hit stands for about nine pixels: a 1774
// by 887 image is sampled at 592 by 296 points. The small tolerance accepts slight rounding in the
// painted colour.
int countNear (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (corvane::testing::pixelMatches (image, x, y, colour, 3))
                ++n;
    return n;
}

// Changes the setting alone; the running theme stays as it was until loadAppearance is called.
void storeTheme (corvane::tokens::Theme theme)
{
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "theme",
                                           juce::String (corvane::tokens::themeId (theme)));
}

// The window lives in an inner block so that it is destroyed before the last check, which looks at
// the default look-and-feel it leaves behind.
TEST (MainWindow, HoldsTheContentAtItsSizeWithinTheLimitsAndLendsItsLookAndFeel)
{
    {
        MainWindow window ("Corvane", {}, testing::noPluginFolders());
        auto* content = window.getMainComponent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (window.getName(), content->getController().makeWindowTitle());
        EXPECT_EQ (window.getContentComponent(), content);
        EXPECT_EQ (content->getWidth(), 1774);
        EXPECT_EQ (content->getHeight(), 887);
        EXPECT_TRUE (window.isVisible());
        EXPECT_TRUE (window.isResizable());
        EXPECT_NE (dynamic_cast<CorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        auto* limits = window.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 960);
        EXPECT_EQ (limits->getMinimumHeight(), 600);
        EXPECT_EQ (limits->getMaximumWidth(), 10000);
        EXPECT_EQ (limits->getMaximumHeight(), 10000);
        // The first size is too small both ways; the second is one pixel too narrow but tall
        // enough, so each limit has to work by itself.
        for (const auto wanted :
             { juce::Rectangle<int> (0, 0, 400, 300), juce::Rectangle<int> (10, 10, 959, 2000) })
        {
            // The flags say the bottom and right edges are being dragged, as when the user pulls
            // that corner.
            limits->setBoundsForComponent (&window, wanted, false, false, true, true);
            EXPECT_GE (window.getWidth(), 960) << wanted.toString();
            EXPECT_GE (window.getHeight(), 600) << wanted.toString();
        }
    }
    // The window took its look-and-feel back before destroying it.
    EXPECT_EQ (dynamic_cast<CorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// The title comes from the project inside the archive and not from the file's name, which is a
// temporary one. No messages are run, so openFile must have loaded the project when it returns.
TEST (MainWindow, AProjectHandedOverByALaterLaunchOpensInTheWindow)
{
    juce::TemporaryFile song (".krv");
    ASSERT_TRUE (writeProjectArchive (makeDefaultProjectTree ("Handed over"), song.getFile(), {}, nullptr));
    MainWindow window ("Corvane", {}, testing::noPluginFolders());
    window.openFile (song.getFile());
    auto& controller = window.getMainComponent()->getController();
    EXPECT_EQ (controller.getProjectTitle(), "Handed over");
    EXPECT_EQ (controller.getCurrentFile(), song.getFile());
}

/** A song saved as the application saves it: the demo beat and a Corvane Gain on the master
    whose first parameter was turned away from its default, so the plug-in has a state of its
    own to restore. The Gain is left in the known-plug-in list. */
juce::File saveSongWithATurnedPlugin (const juce::File& song)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVANE_GAIN_BUNDLE);
    // Anything but exactly one plug-in in the bundle gives an empty File, which the caller's
    // existsAsFile check then reports.
    if (found.size() != 1)
        return {};
    // Ownership passes to the main component on the next line; the plain pointer is kept to answer
    // and read the dialogs and is used only while main is alive.
    auto* dialogs = new testing::QueuedDialogs();
    MainComponent main { testing::noPluginFolders(), std::unique_ptr<ProjectDialogs> (dialogs) };
    main.getPluginHost().getKnownPlugins().addType (*found[0]);
    // main and its host go when this function returns; the file is what keeps the plug-in known
    // afterwards.
    main.getPluginHost().saveKnownPlugins (knownPluginsFile());
    auto& document = main.getController().getDocument();
    buildDemoBeat (document, "ff1fa88c");
    auto master =
        document.getTree()
            .getChildWithName (ids::MIXER)
            .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (document.getTree()));
    const auto insert = document.addInsert (master, found[0]->createIdentifierString(), "Gain");
    // Opened as the user opens it, to turn the knob.
    main.showInsertEditor (insert);
    auto device =
        main.getPluginEditorWindows().empty() ? nullptr : main.getPluginEditorWindows().front()->getDevice();
    // ASSERT macros cannot be used in a function that returns a value, so failures are added by
    // hand and an empty File is returned.
    if (device == nullptr)
    {
        ADD_FAILURE() << "Corvane Gain was not hosted";
        return {};
    }
    // The value the test later expects the reopened song to restore.
    device->setParameter (0, 0.77f);
    // Asks for a file and leaves the question in the queue; nothing is written until choose
    // answers it below.
    main.getController().saveAs (&main);
    if (dialogs->choosers.empty())
    {
        ADD_FAILURE() << "Save As asked for no file";
        return {};
    }
    dialogs->choose (song);
    // Both conditions are needed: the file can exist before the controller has marked the project
    // as saved. The result is not tested here, since the caller asserts that the file exists.
    testing::runMessagesUntil ([&] { return song.existsAsFile() && !main.getController().isDirty(); });
    for (const auto& box : dialogs->boxes)
        ADD_FAILURE() << box.title << ": " << box.text;
    // A ValueTree refers to shared data, so this handle sees the state that saving wrote into the
    // document.
    EXPECT_TRUE (insert[ids::state].toString().isNotEmpty()) << "the Gain's state was not saved";
    return song;
}

TEST (MainWindow, ASavedSongOpenedWithoutAnEditIsNotMarkedChanged)
{
    testing::ignoreXErrors();
    juce::TemporaryFile file (".krv");
    // A sibling of the temporary file, because the window title checked below is made from the
    // name demo-song. The TemporaryFile does not remove it, so the test deletes it at the end.
    const auto song = saveSongWithATurnedPlugin (file.getFile().getSiblingFile ("demo-song.krv"));
    ASSERT_TRUE (song.existsAsFile()) << "the song with its plug-in state was not saved";

    // The same song is opened by both routes, through the constructor and through openFile on a
    // window that started empty, and must end up equally unchanged.
    for (const bool fromCommandLine : { true, false })
    {
        SCOPED_TRACE (fromCommandLine ? "named on the command line" : "handed over");
        auto* dialogs = new testing::QueuedDialogs();
        MainWindow window ("Corvane", fromCommandLine ? song : juce::File(), testing::noPluginFolders(),
                           std::unique_ptr<ProjectDialogs> (dialogs));
        auto* main = window.getMainComponent();
        if (!fromCommandLine)
            window.openFile (song);
        auto& controller = main->getController();
        ASSERT_EQ (controller.getCurrentFile(), song);
        // The plug-in is hosted again and reports its restored values back, late.
        const auto master = controller.getDocument()
                                .getTree()
                                .getChildWithName (ids::MIXER)
                                .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (
                                                                    controller.getDocument().getTree()));
        main->showInsertEditor (master.getChildWithName (ids::INSERT));
        ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
        auto device = main->getPluginEditorWindows().front()->getDevice();
        ASSERT_NE (device, nullptr);
        // Shows that the saved state reached the plug-in; without it, a clean project could just
        // mean that nothing was restored.
        EXPECT_NEAR (device->getPlugin().getParameters()[0]->getValue(), 0.77f, 0.01f);
        // The main timer's ticks follow the display's frames, which a virtual display may not
        // give: the test ticks it too.
        const auto tickUntil = [main] (std::function<bool()> condition)
        {
            return testing::runMessagesUntil (
                [&]
                {
                    // Ticked on each poll before the condition is read, so changes the timer picks
                    // up are seen in the same round.
                    main->timerCallback();
                    return condition();
                });
        };
        const auto end = juce::Time::getMillisecondCounter() + 1000;
        // Watches for a full second, as a late report from the plug-in could still mark the
        // project changed, and stops early if one does. Either way the wait ends true, so the
        // check after it decides.
        tickUntil ([&] { return juce::Time::getMillisecondCounter() > end || controller.isDirty(); });
        EXPECT_FALSE (controller.isDirty());
        EXPECT_EQ (window.getName(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 demo-song"));
        auto* status = dynamic_cast<AppStatus*> (main->getShellStatus());
        ASSERT_NE (status, nullptr);
        EXPECT_EQ (status->nodeText (8), "Ready");
        bool asked = false;
        // With nothing to save the action has to run at once and without a message box; the flag
        // and the empty box list show both.
        controller.maybeDiscardThen (
            main, [&asked] { asked = true; }, nullptr);
        EXPECT_TRUE (asked && dialogs->boxes.empty()) << "quitting asks to save";

        // A turn of the plug-in's knob is a change, and the strip says so in words of its own.
        main->showInsertEditor (master.getChildWithName (ids::INSERT));
        device = main->getPluginEditorWindows().back()->getDevice();
        // Comes after the clean checks because it makes the project dirty; 0.2 is far enough from
        // the restored 0.77 to be a real change.
        device->setParameter (0, 0.2f);
        EXPECT_TRUE (tickUntil ([&] { return controller.isDirty(); }));
        EXPECT_TRUE (tickUntil ([&] { return status->nodeText (8) == "Unsaved"; })) << status->nodeText (8);
        EXPECT_TRUE (window.getName().endsWith (" *"));
    }
    song.deleteFile();
}

TEST (MainWindow, TitleAndUtf8WindowNameFollowASaveAs)
{
    testing::ignoreXErrors();
    auto* dialogs = new testing::QueuedDialogs();
    MainWindow window ("Corvane", {}, testing::noPluginFolders(), std::unique_ptr<ProjectDialogs> (dialogs));
    auto& controller = window.getMainComponent()->getController();
    const auto untitled = juce::String::fromUTF8 ("Corvane \xe2\x80\x94 Untitled");
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (window.getName(), untitled);
    EXPECT_EQ (corvane::platform::utf8WindowName (peer->getNativeHandle()), untitled.toStdString());

    const auto song =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("demo-song.krv");
    // Removes a file left by an earlier run, which would otherwise satisfy the existence check
    // below.
    song.deleteFile();
    controller.saveAs (&window);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    dialogs->choose (song);
    ASSERT_TRUE (song.existsAsFile());
    const auto saved = juce::String::fromUTF8 ("Corvane \xe2\x80\x94 demo-song");
    // The file is there as soon as the chooser is answered, but the title may follow through a
    // message, so it is awaited.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return window.getName() == saved; })) << window.getName();
    EXPECT_EQ (corvane::platform::utf8WindowName (peer->getNativeHandle()), saved.toStdString());

    // A new native window (the title bar switching kind) carries the name too.
    window.setUsingNativeTitleBar (false);
    // Switching there and back replaces the native window, so the peer fetched at the start must
    // not be used any more; it is asked for again below.
    window.setUsingNativeTitleBar (true);
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (corvane::platform::utf8WindowName (window.getPeer()->getNativeHandle()), saved.toStdString());
    song.deleteFile();
}

TEST (MainWindow, PaintsTheStoredThemesBackgroundAndFollowsAThemeSwitch)
{
    const auto artifacts = juce::File (CORVANE_SHELL_ARTIFACTS).getChildFile ("app");
    for (const corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        storeTheme (theme);
        loadAppearance();
        // Proves that the stored value was really read back, so the colours below belong to this
        // theme.
        ASSERT_EQ (corvane::tokens::currentTheme(), theme);
        MainWindow window ("Corvane", {}, testing::noPluginFolders());
        const auto bg = tokenColour ("--bg");
        EXPECT_EQ (window.getBackgroundColour(), bg) << theme;
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        corvane::testing::writePng (image,
                                    artifacts.getChildFile ("main-window-" + juce::String (theme) + ".png"));
        EXPECT_GT (countNear (image, bg), 1000) << theme;

        // Runs 0 to 1, 1 to 2 and 2 to 0, so each theme is switched to once and away from once.
        const auto next = (theme + 1) % 3;
        applyTheme (next);
        const auto nextBg = tokenColour ("--bg");
        // If two themes shared a background, the final count of zero could not hold, so that case
        // stops here.
        ASSERT_NE (nextBg, bg);
        EXPECT_EQ (window.getBackgroundColour(), nextBg) << theme;
        image = window.createComponentSnapshot (window.getLocalBounds());
        EXPECT_GT (countNear (image, nextBg), 1000) << theme;
        // No sampled point may keep the old background, which would mean a part of the window did
        // not follow the switch.
        EXPECT_EQ (countNear (image, bg), 0) << theme;
    }
    // Leaves a fixed theme stored and loaded for whatever runs next in this process.
    storeTheme (1);
    loadAppearance();
}
} // namespace
} // namespace mirelo
