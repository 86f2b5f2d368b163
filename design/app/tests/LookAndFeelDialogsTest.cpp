// Dialogs as the framework lays them out: combo boxes in alert windows, message-box icons and
// popup-menu corners, in each theme.

#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "testing/GuiTestSupport.h"

namespace mirelo
{
namespace
{
using testing::colourDistance;
using testing::paintComponent;
using testing::paintImage;

// Runs its tests once per theme. The base fixture builds its look-and-feel member first, then sets
// the theme, clears the soft image cache and re-applies the widget colours, so a window made in a
// test body already sees the finished look-and-feel as the default.
class Dialogs : public testing::LookAndFeelInTheme
{
protected:
    juce::File artifact (const juce::String& name) const
    {
        // The theme id in the name keeps the runs of one test from overwriting each other's
        // picture.
        return juce::File (CORVANE_DESIGN_ARTIFACTS)
            .getChildFile ("dialogs")
            .getChildFile (name + "-" + juce::String (corvane::tokens::themeId (GetParam())) + ".png");
    }
};

INSTANTIATE_TEST_SUITE_P (Themes, Dialogs, ::testing::Values (0, 1, 2), testing::themeParamName);

// Returns the first direct child that is a label, or nullptr when there is none, so callers assert
// before use. The box still owns it.
juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** The rows of the area holding pixels near the colour: {first, last}, or {-1, -1}. */
std::pair<int, int> inkRows (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    // A row is first found by its leftmost matching pixel, and the break then moves on to the next
    // row. The first hit sets both ends and later hits move only the second, so ink on rows 40, 41
    // and 44 gives {40, 44}, gaps included.
    std::pair<int, int> rows { -1, -1 };
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), ink) <= 40)
            {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.second = y;
                break;
            }
    return rows;
}

/** Pixels of the area that are not the colour. */
int countOther (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += colourDistance (image.getPixelAt (x, y), colour) > 3 ? 1 : 0;
    return n;
}

TEST_P (Dialogs, AComboBoxInADialogShowsItsWholeTextAndItsListUsesTheSameFont)
{
    juce::AlertWindow window ("Export Audio", "Render the SONG arrangement or selected pattern.",
                              juce::MessageBoxIconType::NoIcon);
    window.addComboBox ("format", { "WAV", "FLAC", "Ogg Vorbis", "MP3" }, "Format");
    window.addButton ("Export", 1);
    auto* combo = window.getComboBoxComponent ("format");
    ASSERT_NE (combo, nullptr);
    // The dialog numbers its items from 1, so id 3 is "Ogg Vorbis", the entry whose "g" reaches
    // below the baseline.
    combo->setSelectedId (3, juce::dontSendNotification);
    auto* label = labelOf (*combo);
    ASSERT_NE (label, nullptr);
    ASSERT_LE (combo->getHeight(), 24) << "the framework's dialog layout, the case that went wrong";

    const auto fontHeight = label->getFont().getHeight();
    EXPECT_GE (fontHeight, 15.0f) << "the dialog's text is the interface size, not shrunk";
    EXPECT_LE (fontHeight, (float) label->getHeight() - 2.0f) << "the text fits its label";
    EXPECT_GE (label->getHeight(), 18);

    // The list's rows cap the menu font at row height / 1.3; that must give the box's font.
    const auto rows = lf().getOptionsForComboBoxPopupMenu (*combo, *label).getStandardItemHeight();
    // The framework insets a row by one pixel above and below before dividing by 1.3. A row of 24
    // would allow (24 - 2) / 1.3 = 16.9.
    const auto menuFont = juce::jmin (lf().getPopupMenuFont().getHeight(), ((float) rows - 2.0f) / 1.3f);
    EXPECT_NEAR (menuFont, fontHeight, 1.0f);

    // "Ogg Vorbis" with its descender is drawn inside the face, clear of its bottom edge.
    const auto image = paintComponent (window);
    corvane::testing::writePng (image, artifact ("export-options"));
    // The combo is a direct child of the window, so its bounds are already image coordinates. The
    // trims leave the arrow's side and the left edge out of the search.
    const auto inBox = combo->getBounds().withTrimmedRight (30).withTrimmedLeft (8);
    const auto [top, bottom] = inkRows (image, inBox, palette::text);
    ASSERT_GE (top, 0) << "no text drawn";
    EXPECT_GE (bottom - top, 10) << "the text is drawn at a readable size";
    // The label's bounds are relative to the combo, hence the added y. getBottom() is one past the
    // last row, so the comparison is strict.
    EXPECT_LT (bottom, label->getBounds().getBottom() + combo->getY()) << "the text is cut at the bottom";
    EXPECT_GE (top, combo->getY() + label->getY());
}

TEST_P (Dialogs, MessageBoxIconsAreDrawnWholeInsideTheBox)
{
    const std::pair<juce::MessageBoxIconType, const char*> cases[] = {
        { juce::MessageBoxIconType::InfoIcon, "info" },
        { juce::MessageBoxIconType::QuestionIcon, "question" },
        { juce::MessageBoxIconType::WarningIcon, "warning" },
    };
    for (const auto& [type, name] : cases)
    {
        juce::AlertWindow window ("Unsaved changes", "Save changes to \"Untitled\" before continuing?", type);
        window.addButton ("Yes", 1);
        window.addButton ("No", 0);
        const auto image = paintComponent (window);
        corvane::testing::writePng (image, artifact (juce::String ("alert-") + name));

        const auto ink = type == juce::MessageBoxIconType::WarningIcon ? palette::danger : palette::accent;
        // Only the left 80 pixels count, and the last 50 rows are left out to keep the buttons
        // from adding accent pixels.
        const auto column = juce::Rectangle<int> (0, 0, 80, window.getHeight() - 50);
        EXPECT_GT (testing::countPixels (image, ink, column), 60) << name << ": the icon is drawn";
        // The strips along the window's top and left edges, inside its outline, are plain surface.
        for (const auto& strip : { juce::Rectangle<int> (2, 2, 90, 6), { 2, 2, 6, column.getHeight() } })
            EXPECT_EQ (countOther (image, strip, palette::surface), 0) << name << " " << strip.toString();
    }
}

TEST_P (Dialogs, PopupMenuCornersAreThePanelsColourNotTheWindowSystems)
{
    // Menu windows are opaque under this palette: the framework leaves unpainted corners white.
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        // The inner block ends the Graphics before any pixel is read back.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        lf().drawPopupMenuBackground (g, 200, 120);
    }
    // The last column is 200 - 1 and the last row 120 - 1. A panel with rounded corners would
    // leave exactly these pixels white.
    for (const auto& corner : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 119 }, { 199, 119 } })
        EXPECT_TRUE (testing::pixelIs (image, corner.x, corner.y, palette::surface))
            << corner.toString().toStdString();
}
} // namespace
} // namespace mirelo
