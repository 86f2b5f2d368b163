/*
 * Checks the look-and-feel that open editors share, the appearance file behind it and the timer
 * that follows the file. The tests write the file through helpers or the save functions, open
 * editors, and read back the theme, the tooltip flag and the painted background. File, theme and
 * flag all outlive a single test, so the fixture resets them before and after each one.
 */
#include "plugin/editor/Appearance.h"
#include "plugin/editor/tests/TestEditor.h"

#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "testing/FuzzInputs.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
using testing::backgroundOf;
using testing::paintedBackground;
using testing::TestEditor;

class SharedLookAndFeel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::removeAppearance();
        tokens::setTheme (1);
        setTooltipsEnabled (true);
    }

    void TearDown() override
    {
        testing::removeAppearance();
        tokens::setTheme (1);
        setTooltipsEnabled (true);
    }

    /** Runs the message loop until the editor paints the colour, for at most the given time. */
    static bool becomes (TestEditor& editor, juce::Colour expected, int withinMs)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) withinMs;
        while (juce::Time::getMillisecondCounter() < until)
        {
            // Messages run in slices of 50 ms, which lets the editor's timer fire and ends the
            // wait soon after the colour appears.
            testing::runMessageLoop (50);
            if (paintedBackground (editor) == expected)
                return true;
        }
        return false;
    }

    testing::TestProduct processor;
};

TEST_F (SharedLookAndFeel, EditorsShareOneUntilTheLastCloses)
{
    // Taken before any editor opens, to compare with the default after the last one closes.
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto first = std::make_unique<TestEditor> (processor);
    auto second = std::make_unique<TestEditor> (processor);

    auto* shared = &first->scope.lookAndFeel();
    EXPECT_EQ (shared, &second->scope.lookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (&first->getLookAndFeel(), shared);
    EXPECT_TRUE (first->getProperties().contains ("corvaneLookAndFeelLifetime"));

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "one editor is still open";
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);

    // The first holder went with the last editor, so this one has to build and install a new one.
    TestEditor reopened (processor);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &reopened.scope.lookAndFeel());
    EXPECT_NE (&reopened.scope.lookAndFeel(), before);
}

TEST_F (SharedLookAndFeel, NoFileMeansDarkWithTooltips)
{
    // Both are set to the opposite of the defaults, so the checks after the editor opens pass only
    // if opening it applied them.
    tokens::setTheme (0);
    setTooltipsEnabled (false);
    const auto appearance = loadAppearance();
    EXPECT_EQ (appearance.theme, 1);
    EXPECT_TRUE (appearance.tooltips);

    TestEditor editor (processor);
    EXPECT_EQ (tokens::currentTheme(), 1);
    EXPECT_TRUE (tooltipsEnabled());
    EXPECT_EQ (paintedBackground (editor), backgroundOf (1));
}

TEST_F (SharedLookAndFeel, SavedValuesLandInTheApplicationsFile)
{
    ASSERT_TRUE (saveTheme (2));
    ASSERT_TRUE (saveTooltips (false));
    // Spelled out instead of asked from settingsFilePath, so that a change of folder or file name
    // fails here.
    const auto path = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".config/Corvane/Corvane-Appearance.settings");
    ASSERT_TRUE (path.existsAsFile());
    juce::PropertiesFile file (path, platform::appearanceFileOptions());
    EXPECT_EQ (file.getValue ("theme"), "dorvik-dark");
    // The fallback passed is true, so false can only come from the stored value.
    EXPECT_FALSE (file.getBoolValue ("tooltips", true));
    EXPECT_EQ (loadAppearance().theme, 2);
}

TEST_F (SharedLookAndFeel, AFileWhoseSaveWouldHangIsKeptAsideAndTheThemeStillSaves)
{
    // A value holding escaped XML that the framework's reader never finishes reading on save.
    const auto inputs = corvane::testing::fuzzInputs ("settings-value-");
    ASSERT_FALSE (inputs.isEmpty());
    const auto path = platform::settingsFilePath (platform::appearanceFileOptions());
    // Read from the input itself, so the copy kept aside can be compared byte for byte.
    juce::MemoryBlock original;
    ASSERT_TRUE (inputs[0].loadFileAsData (original));
    path.getParentDirectory().createDirectory();
    ASSERT_TRUE (inputs[0].copyFileTo (path));

    TestEditor editor (processor);
    EXPECT_EQ (tokens::currentTheme(), 1) << "the defaults";
    // The save moves the unreadable file to a sibling ending in ".bad" and writes the theme to a
    // new one.
    ASSERT_TRUE (saveTheme (2));
    EXPECT_EQ (loadAppearance().theme, 2);

    juce::MemoryBlock kept;
    EXPECT_TRUE (path.getSiblingFile (path.getFileName() + ".bad").loadFileAsData (kept));
    EXPECT_EQ (kept, original);
    // The fixture removes only the settings file, so this one is deleted here.
    path.getSiblingFile (path.getFileName() + ".bad").deleteFile();
}

TEST_F (SharedLookAndFeel, OpenEditorFollowsTheStoredThemeOnItsOwnTimer)
{
    TestEditor editor (processor);
    editor.setVisible (true);
    ASSERT_EQ (paintedBackground (editor), backgroundOf (1));
    // If the two colours were equal, a change of theme could not be seen in the painted
    // background.
    ASSERT_NE (backgroundOf (0), backgroundOf (1));

    // Each case's theme differs from the one before it, running 1, 0, 1, 2, 0, 1, so every step
    // needs a real change. The text "light" is read as theme 0, and the unknown "purple" falls
    // back to theme 1.
    struct Case
    {
        const char* stored;
        tokens::Theme theme;
    };
    // From dark to each stored text and back; the timer ticks every 2000 ms.
    for (const auto& c : { Case { "light", 0 }, Case { "purple", 1 }, Case { "dorvik-dark", 2 },
                           Case { "dorvik", 0 }, Case { "dark", 1 } })
    {
        juce::StringPairArray values;
        values.set ("theme", c.stored);
        testing::writeAppearance (values);
        // One timer period of 2000 ms, with 300 ms to spare for the repaint.
        EXPECT_TRUE (becomes (editor, backgroundOf (c.theme), 2300)) << c.stored;
        EXPECT_EQ (tokens::currentTheme(), c.theme) << c.stored;
        testing::saveArtifact (editor.createComponentSnapshot (editor.getLocalBounds(), false),
                               juce::String ("theme-link-") + c.stored);
    }
}

TEST_F (SharedLookAndFeel, TooltipSwitchFollowsTheFileWithoutRetheming)
{
    TestEditor editor (processor);
    struct Child : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    } child;
    editor.addChildComponent (child);
    int themings = 0;
    // Ticked by hand below. No messages run in this test, so the editor's own link stays idle and
    // the counts come from this one alone.
    ThemeLink link (editor, [&themings] { ++themings; });

    juce::StringPairArray values;
    values.set ("tooltips", "0");
    testing::writeAppearance (values);
    link.timerCallback();
    EXPECT_FALSE (tooltipsEnabled());
    EXPECT_EQ (themings, 0);

    values.set ("tooltips", "1");
    testing::writeAppearance (values);
    link.timerCallback();
    EXPECT_TRUE (tooltipsEnabled());
    EXPECT_EQ (themings, 0);

    values.set ("theme", "dorvik");
    testing::writeAppearance (values);
    link.timerCallback();
    // The second tick finds the stored theme equal to the one last applied and returns early.
    link.timerCallback();
    EXPECT_EQ (themings, 1) << "a theme is applied once, not on every tick";
    EXPECT_EQ (child.changes, 1) << "the editor's children are told of the new look";
    EXPECT_EQ (tokens::currentTheme(), 0);
}
} // namespace
} // namespace corvane::plugin
