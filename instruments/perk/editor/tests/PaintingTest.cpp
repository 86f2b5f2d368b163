/*
 * Paints the face into images and checks chosen pixels and texts. Colour tests compare single
 * points of the face with a known colour, so their coordinates follow the layout and must move
 * with it. Text tests ask for the strings that were not shown, where an empty answer means that
 * all were found. State is set on the processor or through the controls before painting, and a
 * search has to wait for its message to arrive.
 */
#include "instrument/faces/FacePrimitives.h"
#include "instruments/perk/editor/tests/EditorFixtures.h"

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;
using fixtures::FaceRig;

// The expected colours are written out here and not read from the theme, so a changed theme colour
// fails the test. Themes other than 0 and 1 share the last colour.
juce::Colour oliveOf (tokens::Theme theme)
{
    switch (theme)
    {
        case 0:
            return juce::Colour (0xFF3D472Fu);
        case 1:
            return juce::Colour (0xFF29392Au);
        default:
            return juce::Colour (0xFF303D2Bu);
    }
}

TEST (PerkFacePainting, EachThemePaintsTheOliveOfItsCategoryCellsAndPlayCircle)
{
    FaceRig r;
    auto& f = *r.face;
    // The hit is set before the loop, so all the themes paint the same filled cell.
    r.processor().setStep (0, 3, 100);
    fixtures::set (r.processor(), "seqrun", 1.0f);
    const auto folder = juce::File (CORVANE_PERK_ARTIFACTS);
    folder.createDirectory();
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (f, theme);
        // The pictures are kept in the artifacts folder, where a failed pixel check can be looked
        // at by eye.
        testing::writePng (image, folder.getChildFile ("perk-theme-" + juce::String (theme) + ".png"));
        const auto olive = oliveOf (theme);
        // The selected category's fill, beside its icon and name.
        EXPECT_TRUE (testing::pixelMatches (image, 40, 150, olive)) << "category, theme " << theme;
        // Row 0, step 3: a set cell away from the current step.
        const int cellX = (int) (555.0f + 19.7f * 3.0f), cellY = 397 + 7;
        // Cells lie 19.7 pixels apart, so step 3 is probed at x = 614 (614.1 cut to a whole
        // number) and y = 404. Twenty pixels further right is step 4, which is not set.
        EXPECT_TRUE (testing::pixelMatches (image, cellX, cellY, olive)) << "cell, theme " << theme;
        // The Play circle, left of its triangle.
        EXPECT_TRUE (testing::pixelMatches (image, 480, 368, olive)) << "play, theme " << theme;
        // An empty cell is not filled.
        EXPECT_FALSE (testing::pixelMatches (image, cellX + 20, cellY, olive))
            << "empty cell, theme " << theme;
    }
}

TEST (PerkFacePainting, EveryThemeShowsThePanelsTitlesAndTheFamilies)
{
    FaceRig r;
    EXPECT_EQ (testing::textsNotShown (*r.face,
                                       { "Master", "Sound", "Step Sequencer", "Performance", "Articulations",
                                         "Envelope", "Filter", "Congas", "Tambourine", "Follow Host Tempo",
                                         "INSTRUMENT", "SETTINGS", "1/16", "Reverb", "Resonance" }),
               "");
}

TEST (PerkFacePainting, TheEmptyStateNamesWhyNoTileShows)
{
    // The rows give three causes of an empty page: a category without sounds, a search that
    // matches nothing, and no pack at all.
    const struct
    {
        bool pack;
        int category;
        const char* search;
        const char* message;
    } cases[] = { { true, 3, "", "No matching sounds" },
                  { true, 0, "nothing like this", "No matching sounds" },
                  { false, 0, "", "No instrument loaded" } };
    for (const auto& c : cases)
    {
        FaceRig r (c.pack);
        fixtures::press (r.face->categoryButtons[(size_t) c.category]);
        // The field tells of a typed change asynchronously.
        r.face->searchField.setText (c.search, true);
        // The page empties only after the field's message has run, so the tiles must not be looked
        // at before this wait ends.
        EXPECT_TRUE (testing::runMessagesUntil ([&] { return r.face->browser.pageFamilies().empty(); }));
        for (auto& tile : r.face->familyTiles)
            EXPECT_FALSE (tile.isVisible());
        const auto missing = testing::textsNotShown (*r.face, { c.message });
        // This check binds only with a pack loaded. Without one the face may show the processor's
        // status instead, which the block below compares word for word.
        EXPECT_TRUE (missing.isEmpty() || !c.pack) << missing;
        if (!c.pack)
        {
            // The status text, or the sentence that asks for a pack.
            const auto status = r.processor().snapshotStatus().statusText;
            const auto shown =
                status.isNotEmpty() ? status : juce::String ("No instrument loaded. Open a pack to play.");
            EXPECT_EQ (testing::textsNotShown (*r.face, { shown }), "");
        }
    }
}

TEST (PerkFacePainting, ATripletStepSizeMovesItsChevronRight)
{
    FaceRig r;
    testing::ScopedTheme dark (1);
    // The ink is looked up under theme 1, the one the images are painted in. Under another theme
    // the pixels would be compared with the wrong colour.
    const auto ink = faceColour ("--text");
    const struct
    {
        float division;
        bool reachesFarColumn;
    } cases[] = { { 3.0f, true }, { 0.0f, false } };
    // Division 3 is the triplet size 1/16T, whose longer text pushes the chevron 3 pixels right.
    // The probe is one column wide and eight pixels high, so a single pixel near the ink colour
    // decides it.
    for (const auto& c : cases)
    {
        fixtures::set (r.processor(), "seqdiv", c.division);
        const auto image = testing::paintInTheme (*r.face, 1);
        // The chevron centred at 761 reaches column 763; the one at 758 stops before it.
        EXPECT_EQ (testing::pixelsNear (image, { 763, 364, 1, 8 }, ink, 90) > 0, c.reachesFarColumn)
            << "seqdiv " << c.division;
    }
}

TEST (PerkFacePainting, AResizedEditorPaintsTheWholeFace)
{
    fixtures::LoadedPerk rig;
    Editor editor (*rig.perk);
    editor.setSize (788, 525);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // The olive keyboard bay reaches the bottom edge of the scaled window.
    const auto bay = image.getPixelAt (400, 520);
    // The point is five pixels above the bottom edge. A limit on brightness accepts any dark shade
    // there, so scaling and smoothing do not upset the check.
    EXPECT_LT (bay.getBrightness(), 0.4f);
    EXPECT_EQ (image.getWidth(), 788);
}
} // namespace
} // namespace corvane::perk
