// The main window: its size limits, the process look-and-feel it lends, and its theme colour.

#include "app/shell/app/MainWindow.h"
#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectTree.h"
#include "app/shell/main/MainComponent.h"
#include "app/views/common/ViewColours.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"
#include "platform/Utf8WindowName.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace testing
{
void ignoreXErrors();
}

namespace
{
int countNear (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (corvane::testing::pixelMatches (image, x, y, colour, 3))
                ++n;
    return n;
}

void storeTheme (corvane::tokens::Theme theme)
{
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "theme",
                                           juce::String (corvane::tokens::themeId (theme)));
}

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
        for (const auto wanted :
             { juce::Rectangle<int> (0, 0, 400, 300), juce::Rectangle<int> (10, 10, 959, 2000) })
        {
            limits->setBoundsForComponent (&window, wanted, false, false, true, true);
            EXPECT_GE (window.getWidth(), 960) << wanted.toString();
            EXPECT_GE (window.getHeight(), 600) << wanted.toString();
        }
    }
    // The window took its look-and-feel back before destroying it.
    EXPECT_EQ (dynamic_cast<CorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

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
    song.deleteFile();
    controller.saveAs (&window);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    dialogs->choose (song);
    ASSERT_TRUE (song.existsAsFile());
    const auto saved = juce::String::fromUTF8 ("Corvane \xe2\x80\x94 demo-song");
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return window.getName() == saved; })) << window.getName();
    EXPECT_EQ (corvane::platform::utf8WindowName (peer->getNativeHandle()), saved.toStdString());

    // A new native window (the title bar switching kind) carries the name too.
    window.setUsingNativeTitleBar (false);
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
        ASSERT_EQ (corvane::tokens::currentTheme(), theme);
        MainWindow window ("Corvane", {}, testing::noPluginFolders());
        const auto bg = tokenColour ("--bg");
        EXPECT_EQ (window.getBackgroundColour(), bg) << theme;
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        corvane::testing::writePng (image,
                                    artifacts.getChildFile ("main-window-" + juce::String (theme) + ".png"));
        EXPECT_GT (countNear (image, bg), 1000) << theme;

        const auto next = (theme + 1) % 3;
        applyTheme (next);
        const auto nextBg = tokenColour ("--bg");
        ASSERT_NE (nextBg, bg);
        EXPECT_EQ (window.getBackgroundColour(), nextBg) << theme;
        image = window.createComponentSnapshot (window.getLocalBounds());
        EXPECT_GT (countNear (image, nextBg), 1000) << theme;
        EXPECT_EQ (countNear (image, bg), 0) << theme;
    }
    storeTheme (1);
    loadAppearance();
}
} // namespace
} // namespace mirelo
