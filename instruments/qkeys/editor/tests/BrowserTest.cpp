/*
 * Drives the preset browser of a qKeys face through its own controls and checks the outcome in the
 * preset library and the face's state. A test builds a face over the fixture's processor, acts by
 * component ID, wheel or click, then reads filteredPresets, presetScroll or the library's current
 * index. The numbers in filteredPresets index the library's entries, which face and test share, so
 * a test changes the entries either before it builds the face or just ahead of a tick. The last
 * test replaces the menu display with a catcher that records menus and lets the test answer them.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "instruments/qkeys/tests/QKeysPacks.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

class QKeysBrowserTest : public fixtures::EditorTest
{
public:
    // Maps the filtered indices back to names, in list order. The indexing is unchecked, so the
    // filter must be up to date with the library's entries when this is called.
    juce::StringArray listedNames (Face& face) const
    {
        juce::StringArray names;
        for (const auto index : face.filteredPresets)
            names.add (processor->presetLibrary().entries[(std::size_t) index].name);
        return names;
    }

    /** Text in the search field, its change delivered as the field posts it. */
    static void search (Face& face, const juce::String& text)
    {
        // The true asks for a change message, which the field posts rather than delivers at once.
        // Without the message run the filter would still reflect the old text.
        face.searchField.setText (text, true);
        testing::runMessages();
    }

    juce::Component& list (Face& face) { return *testing::findComponent (face, "qkeys.preset.list"); }
};

TEST_F (QKeysBrowserTest, CategoriesFilterAndTheSelectedOneClearsTheFilter)
{
    Face face (*processor);
    const auto& entries = processor->presetLibrary().entries;
    ASSERT_GT (entries.size(), 15u);
    EXPECT_EQ (face.selectedCategory, "Grand");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (face.filteredPresets.empty());
    for (const auto index : face.filteredPresets)
        EXPECT_EQ (entries[(std::size_t) index].category, "Grand");

    // Grand is already selected when the face opens, so this press deselects it and leaves the
    // empty string, which means no filter.
    press (face, "qkeys.preset.category-Grand");
    EXPECT_EQ (face.selectedCategory, "");
    // With no filter the list must be the indices 0, 1, 2 and so on up to the last entry.
    std::vector<int> all (entries.size());
    std::iota (all.begin(), all.end(), 0);
    EXPECT_EQ (face.filteredPresets, all) << "every preset, in library order";

    press (face, "qkeys.preset.category-Electric");
    EXPECT_EQ (face.selectedCategory, "Electric");
    ASSERT_FALSE (face.filteredPresets.empty());
    for (const auto index : face.filteredPresets)
        EXPECT_EQ (entries[(std::size_t) index].category, "Electric");

    // A user preset counts as "User", so only the unfiltered list shows it.
    presets::Preset user;
    user.name = "My Own Grand";
    user.category = "Grand";
    user.values = entries.front().values;
    processor->presetLibrary().entries.push_back (user);
    // The face has to take in the added entry before the filter is worked out again.
    face.tick();
    // Electric is selected at this point, so the first press selects Grand and the second one
    // below clears it.
    press (face, "qkeys.preset.category-Grand");
    EXPECT_FALSE (listedNames (face).contains ("My Own Grand"));
    press (face, "qkeys.preset.category-Grand");
    EXPECT_TRUE (listedNames (face).contains ("My Own Grand"));
}

TEST_F (QKeysBrowserTest, SearchTrimsIgnoresCaseAndResetsTheScroll)
{
    Face face (*processor);
    // Clears the opening Grand filter, as the list must be longer than a page for the wheel to
    // move it.
    press (face, "qkeys.preset.category-Grand");
    testing::wheel (list (face), { 50.0f, 50.0f }, -1.0f);
    // The reset checked after the search proves something only if the list has really scrolled
    // first.
    ASSERT_EQ (face.presetScroll, 3);
    // Untrimmed, the spaces would keep the text from matching a name such as "Upright", and the
    // list would come out empty.
    search (face, "  uPRIGHT ");
    EXPECT_EQ (face.presetScroll, 0);
    ASSERT_FALSE (face.filteredPresets.empty());
    for (const auto& name : listedNames (face))
        EXPECT_TRUE (name.containsIgnoreCase ("upright")) << name;
    // textsNotShown gives an empty string when the texts are all on show, so a non-empty result
    // here means the placeholder is gone.
    EXPECT_NE (
        testing::textsNotShown (face, { juce::String::fromUTF8 ("Search presets, banks\xe2\x80\xa6") }),
        juce::String())
        << "the placeholder hides while there is text";
    search (face, "");
    EXPECT_EQ (
        testing::textsNotShown (face, { juce::String::fromUTF8 ("Search presets, banks\xe2\x80\xa6") }),
        juce::String());
}

TEST_F (QKeysBrowserTest, TheWheelScrollsByThreeAndNeverPastTheLastPage)
{
    auto& entries = processor->presetLibrary().entries;
    ASSERT_GE (entries.size(), 20u);
    // Cut before the face is built. With 20 presets and 15 rows to a page, the furthest scroll is
    // 20 - 15 = 5.
    entries.resize (20);
    Face face (*processor);
    press (face, "qkeys.preset.category-Grand");
    ASSERT_EQ (face.filteredPresets.size(), 20u);
    // The second step would reach 6 and is held at 5, where the third one stays.
    const int expected[] { 3, 5, 5 };
    for (const auto step : expected)
    {
        testing::wheel (list (face), { 50.0f, 50.0f }, -1.0f);
        EXPECT_EQ (face.presetScroll, step);
    }
    // Going back, 5 - 3 gives 2, and the next step would give -1 but is held at 0.
    testing::wheel (list (face), { 50.0f, 50.0f }, 1.0f);
    EXPECT_EQ (face.presetScroll, 2);
    testing::wheel (list (face), { 50.0f, 50.0f }, 1.0f);
    EXPECT_EQ (face.presetScroll, 0);

    // Fifteen or fewer never scroll.
    press (face, "qkeys.preset.category-Grand");
    // Grand is selected again here, and its presets fit on one page.
    testing::wheel (list (face), { 50.0f, 50.0f }, -1.0f);
    EXPECT_EQ (face.presetScroll, 0);
}

TEST_F (QKeysBrowserTest, AListClickLoadsTheRowUnderItOnly)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& library = processor->presetLibrary();
    // at() throws if the filter is empty, so the test fails there instead of reading past the end.
    const auto first = face.filteredPresets.at (0);
    const struct
    {
        // In the list's own coordinates. The first row takes clicks from y 6 and still does at 27,
        // while 5 lies above it and 330 has no preset under it.
        float y;
        int loaded;
    } cases[] { { 5.0f, -1 }, { 6.0f, first }, { 27.0f, first }, { 330.0f, -1 } };
    for (const auto& c : cases)
    {
        // Reset for each case, or a load left by the one before could pass for this one.
        library.current = -1;
        testing::click (list (face), { 100.0f, c.y });
        EXPECT_EQ (library.current, c.loaded) << "at y " << c.y;
    }
}

TEST_F (QKeysBrowserTest, EmptyListsSaySoAndShowNoStars)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    search (face, "nothing is called this");
    EXPECT_EQ (testing::textsNotShown (face, { "No matching presets" }), juce::String());
    // The star symbols of the 15 rows remain children of the face and are hidden, so they are
    // looked up and asked for their visibility.
    for (int j = 0; j < 15; ++j)
        EXPECT_FALSE (
            testing::findComponent (face, "qkeys.browser.symbol-favourite-" + juce::String (j))->isVisible());

    processor->presetLibrary().entries.clear();
    face.tick();
    EXPECT_EQ (testing::textsNotShown (face, { "No presets installed" }), juce::String());
}

TEST_F (QKeysBrowserTest, ARowsStarTogglesItsFavouriteAndNeverLoadsIt)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    // getComponentAt finds nothing in a component that isn't visible, and a new component starts
    // out invisible.
    face.setVisible (true);
    auto& library = processor->presetLibrary();
    const auto second = face.filteredPresets.at (1);
    // With nothing loaded, a click that wrongly reached the row would show up as a changed index.
    library.current = -1;
    // The star of row 1, clicked where the mouse would: through the face at that point.
    const juce::Point<int> star (247 + 12, 22 + 475 + 11);
    // The point is (259, 508) in the face. The lookup returns the frontmost component there, so
    // one lying over the star would fail the ID check.
    auto* hit = face.getComponentAt (star);
    ASSERT_NE (hit, nullptr);
    EXPECT_EQ (hit->getComponentID(), "qkeys.preset.favourite-1");
    // A click takes coordinates of the component it lands on, hence the conversion from the
    // face's.
    testing::click (*hit, hit->getLocalPoint (&face, star).toFloat());
    EXPECT_TRUE (library.isFavourite (second));
    EXPECT_EQ (library.current, -1) << "the star must not load its row";
    testing::click (*hit, hit->getLocalPoint (&face, star).toFloat());
    EXPECT_FALSE (library.isFavourite (second));
}

TEST_F (QKeysBrowserTest, TheBarTextAndStarFollowTheLoadedPresetsFavourite)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& library = processor->presetLibrary();
    testing::click (list (face), { 100.0f, 10.0f });
    // The favourite checks below need a valid index, so the test stops here if the click loaded
    // nothing.
    ASSERT_GE (library.current, 0);
    EXPECT_EQ (testing::textsNotShown (face, { "+ Add to Favourites" }), juce::String());
    auto* bar = testing::findComponent (face, "qkeys.sidebar.preset-bar");
    ASSERT_NE (bar, nullptr);
    // A function and not a stored colour, because colourFor answers for the theme in force when it
    // is called.
    const auto band = [] { return Face::colourFor ("--plugin-band-low"); };
    const auto starFill = [&]
    {
        const auto image = testing::paintInTheme (*bar, 1);
        // Puts theme 1 in force for band(), to match the theme the bar was painted in.
        testing::ScopedTheme theme (1);
        return testing::pixelMatches (image, 461, 25, band(), 3);
    };
    EXPECT_FALSE (starFill());

    press (face, "qkeys.preset.favourites-add");
    EXPECT_TRUE (library.isFavourite (library.current));
    EXPECT_EQ (testing::textsNotShown (face, { "Remove from Favourites" }), juce::String());
    EXPECT_TRUE (starFill());
    // The star in the bar and the text button act on the same favourite, so one can undo the
    // other.
    press (face, "qkeys.preset.favourite-current");
    EXPECT_FALSE (library.isFavourite (library.current));
    EXPECT_FALSE (starFill());
}

TEST_F (QKeysBrowserTest, PreviousAndNextWrapWithinTheFilter)
{
    Face face (*processor);
    auto& library = processor->presetLibrary();
    // A copy, so the expected order stays fixed whatever the presses do to the face.
    const auto order = face.filteredPresets;
    // With one preset the first and last would be the same and wrapping couldn't be seen.
    ASSERT_GE (order.size(), 2u);
    // From no loaded preset, next starts at the first one listed.
    library.current = -1;
    press (face, "qkeys.preset.next");
    EXPECT_EQ (library.current, order.front());
    press (face, "qkeys.preset.previous");
    EXPECT_EQ (library.current, order.back()) << "wraps backwards";
    press (face, "qkeys.preset.next");
    EXPECT_EQ (library.current, order.front()) << "and forwards";
}

TEST_F (QKeysBrowserTest, AFontWithoutTheStarStillOpensTheFaceAndDrawsStars)
{
    // The plug-in text font has no U+2606.
    const auto plainFont = [] { return kit::pluginUiFont (17.2f, false).getFont(); };
    int glyph = 0;
    // The outline lookup throws when the font lacks the star, and otherwise reports the glyph
    // number through its second argument.
    EXPECT_THROW (Face::favouriteGlyphOutline (plainFont(), glyph), std::runtime_error);
    EXPECT_NO_THROW (Face::favouriteGlyphOutline (Face::symbolFont(), glyph));
    EXPECT_GT (glyph, 0);

    // symbolFont is static and so shared by all faces. It is put back before the next ASSERT,
    // which could leave the test early and keep the plain font for later tests.
    const auto saved = Face::symbolFont;
    Face::symbolFont = plainFont;
    std::unique_ptr<Face> face;
    EXPECT_NO_THROW (face = std::make_unique<Face> (*processor));
    Face::symbolFont = saved;
    ASSERT_NE (face, nullptr);
    face->setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto* symbol = testing::findComponent (*face, "qkeys.browser.symbol-favourite-0");
    ASSERT_NE (symbol, nullptr);
    ASSERT_TRUE (symbol->isVisible());
    const auto image = testing::paintInTheme (*symbol, 1);
    testing::ScopedTheme theme (1);
    // More than ten pixels close to the text colour show that a star was really drawn and not left
    // blank.
    EXPECT_GT (testing::pixelsNear (image, image.getBounds(), Face::colourFor ("--text"), 40), 10);
}

/** Answers the face's menus: keeps what was shown. */
struct MenuCatcher
{
    // In the order shown, each with the callback that answers it.
    std::vector<plugin::MenuWithAnswer> shown;
    // The stored function keeps a pointer to this catcher, so the catcher must be alive whenever
    // the face shows a menu.
    void attach (Face& face)
    {
        face.menuShower = [this] (plugin::MenuWithAnswer menu, juce::Component&)
        { shown.push_back (std::move (menu)); };
    }

    struct Item
    {
        juce::String text;
        int id;
        bool enabled, ticked;
    };
    // Flattens a menu. The iterator goes into submenus, so a submenu's title, given the ID 0,
    // comes just before its own items. Separators and section headers are left out.
    static std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> all;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator && !item.isSectionHeader && item.subMenu == nullptr)
                all.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });
            else if (item.subMenu != nullptr)
                all.push_back ({ item.text, 0, item.isEnabled, false });
        }
        return all;
    }

    /** The items of the "Choose pack" menu the face shows for the layer. */
    std::vector<Item> choosePack (Face& face, int layer)
    {
        attach (face);
        face.choosePack (layer);
        // An ASSERT can't be used in a function that returns a value, so an empty list is returned
        // instead after the failure is recorded.
        EXPECT_FALSE (shown.empty());
        return shown.empty() ? std::vector<Item>() : items (shown.back().menu);
    }

    /** Each item's text, then "-" when disabled and "*" when ticked, joined by "|". */
    static juce::String describe (const std::vector<Item>& all)
    {
        // A disabled "Brass" becomes "Brass-" and a ticked "Pad" becomes "Pad*".
        juce::StringArray texts;
        for (const auto& i : all)
            texts.add (i.text + (i.enabled ? "" : "-") + (i.ticked ? "*" : ""));
        return texts.joinIntoString ("|");
    }
};

TEST_F (QKeysBrowserTest, SoundMenusListTheBanksSoundsAndWhatCanBeDone)
{
    {
        // The inner scope destroys this face before its processor is replaced below.
        Face face (*processor);
        MenuCatcher menus;
        EXPECT_EQ (MenuCatcher::describe (menus.choosePack (face, 0)), "No sounds installed-");
        // "Clear sound" is off with nothing loaded or pending.
        EXPECT_EQ (MenuCatcher::describe (MenuCatcher::items (face.layerMenu (0).menu)),
                   "Load sound|No sounds installed-|Clear sound-|Rescan installed sounds");
    }

    // A bank whose brass pack is missing: listed, but disabled.
    processor.reset();
    auto sounds = fixtures::standardSounds();
    fixtures::writeBank (folder.getChildFile ("bank").getFullPathName().toStdString(), sounds);
    // Only the pack's folder goes. The bank still names the sound, which is why the menu can list
    // it.
    folder.getChildFile ("bank/packs/brass").deleteRecursively();
    processor = make();
    processor->rescanBanks();
    Face face (*processor);
    MenuCatcher menus;
    const auto items = menus.choosePack (face, 1);
    ASSERT_EQ (MenuCatcher::describe (items), "Pad|Brass-");

    // Choosing the pad loads it; the layer menu then offers to replace or clear it.
    menus.shown[0].answer (items[0].id);
    // Loading finishes later through messages, so the test waits until the pad is loaded with
    // nothing pending.
    EXPECT_TRUE (testing::runMessagesUntil (
        [&]
        {
            const auto status = processor->layerStatus (1);
            return status.loaded && !status.pending && status.name == "Pad";
        }));
    EXPECT_EQ (MenuCatcher::describe (MenuCatcher::items (face.layerMenu (1).menu)),
               "Replace sound|Pad*|Brass-|Clear sound|Rescan installed sounds");
}
} // namespace
} // namespace corvane::qkeys
