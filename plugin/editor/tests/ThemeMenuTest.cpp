/*
 * Checks the theme menu from its items to the effects of an answer: the stored theme, the theme in
 * force, the painted background and the emptied shadow caches. The tests call the menu's answer
 * directly and never show it. A LookWatch child of the editor counts look-and-feel changes, and so
 * how often the editor was re-themed.
 */
#include "plugin/editor/ThemeMenu.h"
#include "plugin/editor/tests/TestEditor.h"
#include "plugin/tests/MenuLines.h"

#include "design/app/SoftCache.h"
#include "design/tokens/Theme.h"
#include "plugin/drawing/ShadowCache.h"
#include "plugin/editor/Appearance.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
using testing::backgroundOf;
using testing::paintedBackground;
using testing::TestEditor;

struct LookWatch : juce::Component
{
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

class ThemeMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removed before the editor is built, because its scope applies the stored appearance as
        // it opens.
        testing::removeAppearance();
        tokens::setTheme (1);
        editor = std::make_unique<TestEditor> (processor);
        editor->addChildComponent (watch);
    }

    void TearDown() override
    {
        // Closed first, so no open editor is left to follow the file or the theme while they are
        // reset.
        editor.reset();
        testing::removeAppearance();
        tokens::setTheme (1);
    }

    static juce::File appearanceFile()
    {
        return platform::settingsFilePath (platform::appearanceFileOptions());
    }

    static juce::String stored (const juce::String& key)
    {
        // The fallback text makes a missing key differ from every value the tests expect.
        return platform::openSettingsFile (platform::appearanceFileOptions())->getValue (key, "(none)");
    }

    /** A soft image and a scene shadow, drawn in the theme that is about to go. */
    void fillShadowCaches()
    {
        // The key and the blank image are arbitrary; the tests only look at whether an entry is
        // left.
        softOwner.getState().images[mirelo::soft::CacheKey::make (20, 20, 4, {}, 1.0f, false, false)] =
            juce::Image (juce::Image::ARGB, 4, 4, true);
        drawing::shadowCache().entries[{ 0xff000000u, 0, 0, 2, 1u }] = {};
    }

    testing::TestProduct processor;
    std::unique_ptr<TestEditor> editor;
    LookWatch watch;
    mirelo::soft::CacheOwner softOwner;
};

TEST_F (ThemeMenuTest, ListsTheThreeThemesUnticked)
{
    const auto menu = themeMenu (*editor);
    EXPECT_EQ (testing::menuLines (menu.menu), (juce::StringArray { "Dark 1", "Dorvik 2", "Dorvik Dark 3" }));
}

TEST_F (ThemeMenuTest, EachItemStoresItsThemeKeepsOtherKeysAndRethemes)
{
    const struct
    {
        int item;
        tokens::Theme startTheme;
        const char* id;
        tokens::Theme theme;
    } cases[] = { { 2, 1, "dorvik", 0 }, { 3, 0, "dorvik-dark", 2 }, { 1, 2, "dark", 1 } };
    // Item ids and theme numbers do not run in step: item 2 is theme 0 and item 3 is theme 2. Each
    // case starts from a theme other than the one it picks, so the new background proves a change.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        juce::StringPairArray values;
        values.set ("tooltips", "0");
        values.set ("layoutWidth", "812");
        testing::writeAppearance (values);
        tokens::setTheme (c.startTheme);
        editor->sendLookAndFeelChange();
        // The look-and-feel change sent just above has already been counted, so the count starts
        // again for the answer alone.
        watch.changes = 0;
        fillShadowCaches();

        themeMenu (*editor).answer (c.item);

        EXPECT_EQ (stored ("theme"), c.id);
        EXPECT_EQ (stored ("tooltips"), "0");
        EXPECT_EQ (stored ("layoutWidth"), "812");
        EXPECT_EQ (tokens::currentTheme(), c.theme);
        EXPECT_EQ (watch.changes, 1);
        EXPECT_EQ (paintedBackground (*editor), backgroundOf (c.theme))
            << "the shared look took the new colours";
        EXPECT_TRUE (softOwner.getState().images.empty());
        EXPECT_TRUE (drawing::shadowCache().entries.empty());
    }
}

TEST_F (ThemeMenuTest, TheCurrentThemeLeavesTheFileAloneAndStillRethemes)
{
    juce::StringPairArray values;
    values.set ("theme", "dorvik");
    testing::writeAppearance (values);
    const auto before = appearanceFile().loadFileAsString();
    const juce::Time longAgo (2020, 0, 1, 12, 0);
    // Any rewrite would move the file's time to the present, so an unchanged time shows that
    // nothing was written, even with the same contents.
    ASSERT_TRUE (appearanceFile().setLastModificationTime (longAgo));
    tokens::setTheme (0);

    themeMenu (*editor).answer (2);

    EXPECT_EQ (appearanceFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (appearanceFile().loadFileAsString(), before);
    EXPECT_EQ (watch.changes, 1);
    EXPECT_EQ (paintedBackground (*editor), backgroundOf (0));
}

TEST_F (ThemeMenuTest, NoAnswerOrAClosedEditorChangesNothing)
{
    auto menu = themeMenu (*editor);
    // A dismissal, one past the last item and a negative id all fail the range check, so not even
    // an empty file is created.
    for (const int item : { 0, 4, -1 })
    {
        menu.answer (item);
        EXPECT_FALSE (appearanceFile().existsAsFile()) << item;
        EXPECT_EQ (watch.changes, 0) << item;
    }

    editor.reset();
    // The answer outlives the editor; its SafePointer is null by now, so it returns before
    // anything is stored.
    menu.answer (2);
    EXPECT_FALSE (appearanceFile().existsAsFile());
    EXPECT_EQ (tokens::currentTheme(), 1);
}
} // namespace
} // namespace corvane::plugin
