/*
 * Checks the header and the sidebar as an owner sees them: bounds after layout, callbacks after
 * clicks or typing, and pixels and texts after painting. The preset list and the search filter
 * live in the tests, since both components leave them to their owner. Clicks triggered on a row
 * and changes to the search text arrive as messages, so those tests run the message loop before
 * they look at the result.
 */
#include "instrument/shell/Header.h"
#include "instrument/shell/Sidebar.h"

#include "instrument/shell/ShellDrawing.h"
#include "instrument/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::pixelIs;

TEST (Header, PlacesItsButtonsInThePresetRegionAndTheBoxBetweenThem)
{
    Header header ("Strings", "Ensemble");
    header.setSize (800, 64);
    // The preset region ends at 786, 14 short of the right edge: previous stands at its left end,
    // next and more at its right.
    EXPECT_EQ (header.previous.getBounds(), juce::Rectangle<int> (500, 18, 24, 28));
    EXPECT_EQ (header.next.getBounds(), juce::Rectangle<int> (738, 18, 24, 28));
    EXPECT_EQ (header.more.getBounds(), juce::Rectangle<int> (762, 18, 24, 28));
    EXPECT_EQ (header.presetBoxBounds(), juce::Rectangle<int> (534, 14, 184, 36));

    for (auto* button : { &header.previous, &header.next, &header.more })
        button->setVisible (false);
    // Hiding a button does not resize the header, so the layout is asked for by hand; the box then
    // takes the whole region, 500 to 786.
    header.resized();
    EXPECT_EQ (header.presetBoxBounds(), juce::Rectangle<int> (500, 14, 286, 36));
    EXPECT_TRUE (header.next.getBounds().isEmpty());

    header.setScale (0.5f);
    // Half scale halves the 314 wide region and its margins of 14: 800 - 157 + 7 = 650, and 157 -
    // 14 = 143 wide. The height of 64 stays, as setScale() does not resize the component.
    EXPECT_EQ (header.presetBoxBounds(), juce::Rectangle<int> (800 - 157 + 7, 7, 143, 64 - 14));
}

TEST (Header, ShowsThePresetNameOrNoPresetLoadedInTheFaintColour)
{
    Header header ("Strings", "Ensemble");
    header.setSize (800, 64);
    // The subtitle is given as Ensemble but must appear in capitals.
    EXPECT_EQ (corvane::testing::textsNotShown (header, { "Strings", "ENSEMBLE", "No preset loaded" }), "");
    testing::checkInEveryTheme (
        header, "shell-header",
        [&] (const juce::Image& image)
        {
            EXPECT_TRUE (pixelIs (image, { 300, 5 }, palette::panel));
            EXPECT_TRUE (pixelIs (image, { 300, 63 }, palette::grid));
            const auto box = header.presetBoxBounds().reduced (30, 8);
            // Without a preset name the box holds text in the readable faint colour and none in
            // the normal text colour.
            EXPECT_GT (corvane::testing::pixelsNear (image, box, readableFaint(), 12), 2);
            EXPECT_EQ (corvane::testing::pixelsNear (image, box, palette::text, 12), 0);
            EXPECT_TRUE (pixelIs (image, header.presetBoxBounds().getTopLeft() + juce::Point<int> (24, 18),
                                  palette::surface, 24));
        });

    header.setPresetName ("Warm Pad");
    EXPECT_EQ (corvane::testing::textsNotShown (header, { "Warm Pad" }), "");
    corvane::testing::ScopedTheme scoped (0);
    const auto image = corvane::testing::paintInTheme (header, 0);
    EXPECT_GT (
        corvane::testing::pixelsNear (image, header.presetBoxBounds().reduced (30, 8), palette::text, 12), 2);
}

TEST (Header, ButtonsStepThroughTheOwnersPresets)
{
    const juce::StringArray presets { "Init", "Warm Pad", "Glass" };
    int current = 0;
    Header header ("Strings", "Ensemble");
    header.setSize (800, 64);
    const auto show = [&] (int step)
    {
        // Adding the size first keeps the remainder from going negative: from 0, a step of -1
        // gives (0 - 1 + 3) % 3 = 2.
        current = (current + step + presets.size()) % presets.size();
        header.setPresetName (presets[current]);
    };
    header.previous.onClick = [&] { show (-1); };
    header.next.onClick = [&] { show (1); };
    const auto press = [] (juce::Button& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        corvane::testing::click (button, centre);
    };
    press (header.next);
    EXPECT_EQ (header.getPresetName(), "Warm Pad");
    // From Warm Pad the first press reaches Init and the second wraps round to Glass.
    press (header.previous);
    press (header.previous);
    EXPECT_EQ (header.getPresetName(), "Glass");
    EXPECT_EQ (header.previous.getTitle(), "Previous preset");
    EXPECT_EQ (header.more.getTitle(), "More preset actions");
}

std::vector<juce::String> kinds()
{
    return { "Strings", "Brass", "Winds" };
}

TEST (Sidebar, WithoutCallbacksItsFieldAndRowsHaveNoSize)
{
    Sidebar sidebar (kinds(), "kept", false);
    sidebar.setSize (200, 500);
    // Field and rows exist as objects, but without callbacks resized() gives them empty bounds.
    EXPECT_TRUE (sidebar.getSearchField().getBounds().isEmpty());
    for (int i = 0; i < sidebar.getNumCategories(); ++i)
        EXPECT_TRUE (sidebar.getCategoryButton (i).getBounds().isEmpty()) << i;
    EXPECT_EQ (sidebar.getSelectedCategory(), 0);
    EXPECT_EQ (sidebar.getText(), "kept");

    sidebar.setSearchCallback ([] (const juce::String&) {});
    sidebar.setCategoryCallback ([] (int) {});
    EXPECT_EQ (sidebar.getSearchField().getBounds(), juce::Rectangle<int> (14, 14, 172, 32));
    // 60 is the margin of 14 plus 46 for the field and its gap; each next row lies 34 + 2 = 36
    // lower.
    EXPECT_EQ (sidebar.getCategoryButton (0).getBounds(), juce::Rectangle<int> (14, 60, 172, 34));
    EXPECT_EQ (sidebar.getCategoryButton (1).getBounds(), juce::Rectangle<int> (14, 96, 172, 34));
    EXPECT_EQ (sidebar.getCategoryButton (2).getTitle(), "Winds");

    sidebar.setSearchCallback (nullptr);
    EXPECT_FALSE (sidebar.getSearchField().isVisible());
    // With the field gone the rows move up by its 46 units.
    EXPECT_EQ (sidebar.getCategoryButton (0).getBounds(), juce::Rectangle<int> (14, 14, 172, 34));
}

TEST (Sidebar, AClickSelectsTheRowBeforeTheCallbackAndSettingAnIndexOutsideSelectsNone)
{
    Sidebar sidebar (kinds(), {}, false);
    sidebar.setSize (200, 500);
    std::vector<std::pair<int, int>> calls; // index, selection seen by the callback
    sidebar.setCategoryCallback ([&] (int i) { calls.emplace_back (i, sidebar.getSelectedCategory()); });
    // triggerClick() only posts the click, so the callback has not run until messages are handled.
    sidebar.getCategoryButton (2).triggerClick();
    corvane::testing::runMessagesUntil ([&] { return !calls.empty(); });
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_pair (2, 2));

    sidebar.setSelectedCategory (7);
    EXPECT_EQ (sidebar.getSelectedCategory(), -1);
    sidebar.setSelectedCategory (1);
    EXPECT_EQ (sidebar.getSelectedCategory(), 1);
    EXPECT_EQ (calls.size(), 1u); // setting is not a click

    Sidebar silent (kinds(), {}, false);
    // With no category callback the click must not even move the selection from its first value,
    // 0.
    silent.getCategoryButton (1).triggerClick();
    corvane::testing::runMessages();
    EXPECT_EQ (silent.getSelectedCategory(), 0);
}

TEST (Sidebar, TheSearchFieldReportsItsWholeTextForTheOwnersFilter)
{
    Sidebar sidebar (kinds(), {}, false);
    auto& field = sidebar.getSearchField();
    EXPECT_TRUE ((bool) field.getProperties()["corvaneSearchField"]);
    EXPECT_EQ (field.getTextToShowWhenEmpty(), "Search...");
    EXPECT_EQ (field.getTitle(), "Search");
    EXPECT_FALSE (field.isMultiLine());

    const auto all = kinds();
    std::vector<juce::String> shown = all;
    sidebar.setSearchCallback (
        [&] (const juce::String& text)
        {
            shown.clear();
            for (const auto& name : all)
                if (name.containsIgnoreCase (text))
                    shown.push_back (name);
        });
    // Of the three names only Brass contains ss; the true asks the editor to report the change,
    // which it does through a message.
    field.setText ("ss", true);
    corvane::testing::runMessagesUntil ([&] { return shown.size() == 1; });
    EXPECT_EQ (shown, (std::vector<juce::String> { "Brass" }));
    // An empty text is contained in each name, so the full list returns.
    field.setText ("", true);
    corvane::testing::runMessagesUntil ([&] { return shown.size() == 3; });
    EXPECT_EQ (shown.size(), 3u);

    // The look is set again when the look-and-feel changes.
    field.getProperties().remove ("corvaneSearchField");
    sidebar.sendLookAndFeelChange();
    EXPECT_TRUE ((bool) field.getProperties()["corvaneSearchField"]);
}

TEST (Sidebar, PaintsThePanelTheSelectedRowAndTheFooter)
{
    Sidebar sidebar (kinds(), {}, true);
    sidebar.setSize (200, 500);
    sidebar.setCategoryCallback ([] (int) {});
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    // Row 0 gets an empty path, row 1 a square and row 2 no entry at all, the three kinds of entry
    // paint() has to cope with.
    sidebar.setCategoryIcons ({ {}, square });
    sidebar.setSelectedCategory (1);
    EXPECT_EQ (
        corvane::testing::textsNotShown (sidebar, { "Strings", "Brass", "Winds", "No content installed" }),
        "");
    testing::checkInEveryTheme (
        sidebar, "shell-sidebar",
        [] (const juce::Image& image)
        {
            EXPECT_TRUE (pixelIs (image, { 5, 5 }, palette::panel));
            EXPECT_TRUE (pixelIs (image, { 199, 5 }, palette::grid));
            // Row 1 (y 50 .. 84) is highlighted, row 0 is not.
            EXPECT_TRUE (pixelIs (image, { 180, 60 },
                                  palette::panel.overlaidWith (palette::accent.withAlpha (0.16f)), 3));
            EXPECT_TRUE (pixelIs (image, { 180, 20 }, palette::panel));
            // Row 1's icon, stroked in the selected text colour, starts 10 in.
            EXPECT_GT (corvane::testing::pixelsNear (image, { 24, 56, 18, 24 }, palette::valueText, 30), 2);
        });

    sidebar.setSelectedCategory (7);
    corvane::testing::ScopedTheme scoped (1);
    const auto image = corvane::testing::paintInTheme (sidebar, 1);
    // 7 selects no row, so the pixel that was highlighted shows the plain panel again.
    EXPECT_TRUE (pixelIs (image, { 180, 60 }, palette::panel));

    // An empty footer text is not drawn, so textsNotShown must now report the default text as
    // missing.
    sidebar.setFooterText ({});
    EXPECT_NE (corvane::testing::textsNotShown (sidebar, { "No content installed" }), "");
}
} // namespace
} // namespace corvane::shell
