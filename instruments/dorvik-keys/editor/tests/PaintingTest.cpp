/*
 * Renders the editor, single controls and the repaint mask into images and checks pixels, cache
 * counts and mask cells. A theme is put in force by ScopedTheme or paintInTheme(), and colour
 * tokens are looked up while it holds, so expected and painted colours come from the same theme.
 * The mask is shared state left behind by the latest paint: the mask tests first paint with a
 * small clip and then ask isOutsideRepaint() about areas, so the order of those calls matters.
 */
#include "instruments/dorvik-keys/editor/Painting.h"
#include "design/tokens/Tokens.h"
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"
#include "instruments/dorvik-keys/tests/KeysHostedPack.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "testing/LogCapture.h"

namespace corvane::keys
{
namespace
{
using namespace fixtures;
using testing::LogCapture;

// Paints the component with its children into a clear image, touching just the clip. Several
// callers ignore the image and want only the repaint mask that the paint leaves behind.
juce::Image paintWithClip (juce::Component& component, juce::Rectangle<int> clip)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    component.paintEntireComponent (g, false);
    return image;
}

TEST (KeysPainting, EveryThemePaintsWithoutATokenFallbackAndLeavesAScreenshot)
{
    EditorRig rig;
    const auto pack =
        writeSinePack (userLibrary().getChildFile ("sine").getFullPathName().toStdString(), "test.sine");
    ASSERT_TRUE (rig.editor->loadPack (juce::String (pack.string())));
    // Cleared after the pack has loaded, so the count below covers the painting alone.
    LogCapture::instance().clear();
    const juce::File folder (CORVANE_KEYS_ARTIFACTS);
    folder.createDirectory();
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        EXPECT_TRUE (
            testing::writePng (image, folder.getChildFile ("editor-theme-" + juce::String (theme) + ".png")));
    }
    EXPECT_EQ (LogCapture::instance().countStartingWith ("token fallback: "), 0)
        << LogCapture::instance().lines().joinIntoString ("\n");
}

TEST (KeysPainting, TheFaceCardInEachTheme)
{
    EditorRig rig;
    const auto t = Editor::cardTransform (880.0f, 593.0f);
    // A point of the card's upper body away from every control and art.
    const auto at = juce::Point<float> (1100.0f, 240.0f).transformedBy (t).toInt();
    for (const auto theme : testing::allThemes)
    {
        testing::ScopedTheme scoped (theme);
        const auto image = testing::paintInTheme (*rig.editor, theme);
        const auto pixel = image.getPixelAt (at.x, at.y);
        if (theme == 1)
        {
            // The flat dark material: between the palette's raised and surface colours.
            EXPECT_LE (
                std::abs (pixel.getPerceivedBrightness() - mirelo::palette::panel.getPerceivedBrightness()),
                0.12f);
        }
        else
        {
            // The body runs from a top to a bottom colour, so a pixel between them is no further
            // from the top's brightness than the bottom is. The extra 0.05 allows for shading laid
            // over it.
            const auto top = tokens::colour ("face-body-top", 1),
                       bottom = tokens::colour ("face-body-bottom", 1);
            EXPECT_LE (std::abs (pixel.getPerceivedBrightness() - top.getPerceivedBrightness()),
                       std::abs (top.getPerceivedBrightness() - bottom.getPerceivedBrightness()) + 0.05f)
                << "theme " << theme;
        }
    }
    EXPECT_FALSE (pilot::shadowToken ("face-local-cast").empty());
    EXPECT_FALSE (pilot::shadowToken ("face-shadow").empty());
}

TEST (KeysPainting, TheSideArtFollowsTheTheme)
{
    EditorRig rig;
    for (const auto& image : EditorAccess::sideArt (*rig.editor))
        EXPECT_TRUE (image.isValid());
    // The widths equal those of the left and right art regions in the layout, 294 and 190, so
    // entries 0 and 3 belong to different sides.
    EXPECT_EQ (EditorAccess::sideArt (*rig.editor)[0].getWidth(), 294);
    EXPECT_EQ (EditorAccess::sideArt (*rig.editor)[3].getWidth(), 190);
    auto& left = rig.get<juce::Component> ("keys.art.left");
    {
        testing::ScopedTheme light (0);
        // The theme scope alone does not swap the picture; the editor picks the resource again
        // when it is told of a look-and-feel change.
        rig.editor->sendLookAndFeelChange();
        EXPECT_EQ (left.getProperties()["assetResource"].toString(), "side-left-light.png");
    }
    {
        testing::ScopedTheme dusk (2);
        rig.editor->sendLookAndFeelChange();
        EXPECT_EQ (left.getProperties()["assetResource"].toString(), "side-left-dusk.png");
        EXPECT_TRUE ((bool) left.getProperties()["assetReady"]);
    }
}

TEST (KeysPainting, TwoPaintsWithOneKeyRenderTheFaceOnce)
{
    EditorRig rig;
    testing::ScopedTheme theme (0);
    juce::Image image (juce::Image::ARGB, 880, 593, true);
    {
        juce::Graphics g (image);
        // Calls paint() directly, which leaves the children out, so the counter reflects the
        // editor's own backdrop. Theme and size stay the same for the second call, which must
        // therefore reuse the cached render.
        rig.editor->paint (g);
    }
    const int once = EditorAccess::backdropRenders (*rig.editor);
    {
        juce::Graphics g (image);
        rig.editor->paint (g);
    }
    EXPECT_EQ (EditorAccess::backdropRenders (*rig.editor), once);
    {
        testing::ScopedTheme other (2);
        juce::Graphics g (image);
        rig.editor->paint (g);
    }
    EXPECT_EQ (EditorAccess::backdropRenders (*rig.editor), once + 1) << "a theme is part of the key";
}

TEST (KeysRepaintMask, CellsOfAnOddSizedEditorAndAOnePixelClip)
{
    // The editor's own size rule keeps it at 880 wide, so a plain component stands in.
    juce::Component editor;
    editor.setSize (881, 593);
    juce::Image image (juce::Image::ARGB, 881, 593, true);
    {
        juce::Graphics g (image);
        // Cells are 8 px square and partial ones at the edge count: 881 ÷ 8 rounds up to 111
        // columns and 593 ÷ 8 to 75 rows. The pixel (9, 9) falls in cell (1, 1), which spans 8 to
        // 15 both ways.
        g.reduceClipRegion (9, 9, 1, 1);
        drawing::fillRepaintCellMask (g, editor);
    }
    const auto& mask = drawing::repaintCellMask();
    EXPECT_EQ (mask.columns, 111);
    EXPECT_EQ (mask.rows, 75);
    int marked = 0;
    for (int r = 0; r < mask.rows; ++r)
        for (int c = 0; c < mask.columns; ++c)
            marked += mask.cellIsSet (c, r) ? 1 : 0;
    EXPECT_EQ (marked, 1);
    EXPECT_TRUE (mask.cellIsSet (1, 1));
    // The first area covers cells 0 and 1 and so touches the marked one; the second starts at x
    // 16, in cell 2. The last two lie entirely beyond the left and right edges.
    EXPECT_FALSE (pilot::isOutsideRepaint (editor, { 0, 0, 16, 16 }));
    EXPECT_TRUE (pilot::isOutsideRepaint (editor, { 16, 0, 16, 16 }));
    EXPECT_TRUE (pilot::isOutsideRepaint (editor, { -20, 0, 20, 16 })) << "wholly left of the editor";
    EXPECT_TRUE (pilot::isOutsideRepaint (editor, { 881, 0, 8, 8 }));
}

TEST (KeysRepaintMask, AControlPaintedAloneAfterItsEditorIsGonePaints)
{
    auto rig = std::make_unique<EditorRig>();
    // Leaves a mask with almost nothing marked. If it were still applied after the editor is gone,
    // the lone button would be judged outside the repaint and draw no text.
    paintWithClip (*rig->editor, { 0, 0, 1, 1 });
    pilot::Button orphan ("Orphan");
    orphan.setSize (80, 30);
    rig->editor.reset();
    EXPECT_FALSE (pilot::isOutsideRepaint (orphan, orphan.getLocalBounds()));
    const auto image = testing::paintInTheme (orphan, 0);
    EXPECT_GT (testing::pixelsNear (image, image.getBounds(), tokens::colour ("text", 1), 60), 0)
        << "the text was drawn";
}

TEST (KeysRepaintMask, AClipAwayFromAControlSkipsIt)
{
    EditorRig rig;
    auto& hybrid = rig.button ("keys.mode.hybrid");
    paintWithClip (*rig.editor, { 0, 0, 8, 8 });
    // The margin of 40 units shows that the button is skipped even when a generous surround is
    // counted in; it still lies far from the 8 x 8 corner.
    EXPECT_TRUE (pilot::isOutsideRepaint (hybrid, hybrid.getLocalBounds().expanded (40)));
    // The button lives in the card's transformed space, so its centre is converted to editor
    // pixels before it can serve as a clip.
    const auto centre = rig.editor->getLocalPoint (&hybrid, hybrid.getLocalBounds().getCentre());
    paintWithClip (*rig.editor, { centre.x, centre.y, 1, 1 });
    EXPECT_FALSE (pilot::isOutsideRepaint (hybrid, hybrid.getLocalBounds().expanded (40)));
}

TEST (KeysTexts, SourceNamesAndLabelSizes)
{
    // Trailing numbers and version parts are dropped and the remaining words capitalised, but a
    // name is never reduced to nothing: "07" and "v2" stay because they are all there is. "soft-v"
    // keeps its V, since a version part needs digits.
    const struct
    {
        const char* id;
        const char* expected;
    } cases[] = { { "felt-piano-v2-01", "Felt Piano" },
                  { "grand-07", "Grand" },
                  { "07", "07" },
                  { "soft-v", "Soft V" },
                  { "v2", "V2" } };
    for (const auto& c : cases)
        EXPECT_EQ (pilot::prettySourceName (c.id), c.expected) << c.id;
    // Label sizes have a floor of 15.53, so 11 and 14 both come out there while 26 passes
    // unchanged.
    EXPECT_FLOAT_EQ (pilot::labelSize (11.0f), 15.53f);
    EXPECT_FLOAT_EQ (pilot::labelSize (14.0f), 15.53f);
    EXPECT_FLOAT_EQ (pilot::labelSize (26.0f), 26.0f);
    EXPECT_FLOAT_EQ (pilot::makeFont ("plugin-ui-font", 11.0f).getHeight(), 12.42f);
}

TEST (KeysPainting, ADisabledButtonPaintsFadedUnlessAlwaysOpaque)
{
    testing::ScopedTheme theme (0);
    pilot::Button plain ("Text"), opaque ("Text");
    opaque.alwaysOpaque = true;
    for (auto* b : { &plain, &opaque })
    {
        b->setSize (120, 40);
        b->setEnabled (false);
    }
    // The strongest alpha in the picture measures the opacity of the whole button, since
    // antialiased edges and empty corners can only be weaker. A faded button tops out near 0.45 ×
    // 255 = 114.75.
    const auto maxAlpha = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    };
    const int faded = maxAlpha (testing::paintInTheme (plain, 0));
    const int full = maxAlpha (testing::paintInTheme (opaque, 0));
    EXPECT_EQ (full, 255);
    EXPECT_NEAR (faded, 0.45 * 255, 3);
}
} // namespace
} // namespace corvane::keys

namespace corvane::keys
{
namespace
{
using namespace fixtures;

/** Columns of the image's row y, away from its rim, whose pixel differs from the background colour. */
std::vector<int> columnsOff (const juce::Image& image, int y, juce::Colour background)
{
    std::vector<int> columns;
    for (int x = 10; x < image.getWidth() - 10; ++x) // the panel's rim aside
        if (!testing::pixelMatches (image, x, y, background, 12))
            columns.push_back (x);
    return columns;
}

TEST (KeysPainting, LayerWaveformBarsSitAtTheirSteps)
{
    EditorRig rig;
    auto& row = rig.get<pilot::Panel> ("keys.layer.0");
    ASSERT_EQ (row.getWidth(), 315);
    // Four full-height peaks replace the layer's own, so the bars are few, far apart and sure to
    // cross the row that is read. The 315 wide row less 18 at both ends leaves 279, a step of
    // 69.75 per bar.
    EditorAccess::layerPeaks (*rig.editor)[0] = { 1.0f, 1.0f, 1.0f, 1.0f };
    testing::ScopedTheme theme (0);
    const auto image = testing::paintInTheme (row, 0);
    // Bars at 18, 87.75, 157.5 and 227.25, one unit wide, antialiased over the pixels they straddle
    // and resampled once more from the picture cached at the panel's sub-pixel offset; the row
    // between them is the panel's surface.
    const auto background = image.getPixelAt (50, 36);
    // Checked both ways: the first loop finds a bar near each expected place, the second rejects
    // any column that belongs to none of them.
    const auto bars = columnsOff (image, 36, background);
    for (int x : { 18, 88, 157, 227 })
        EXPECT_NE (std::find_if (bars.begin(), bars.end(), [x] (int c) { return std::abs (c - x) <= 2; }),
                   bars.end())
            << x;
    for (int c : bars)
        EXPECT_TRUE (std::abs (c - 18) <= 2 || std::abs (c - 88) <= 2 || std::abs (c - 157) <= 2 ||
                     std::abs (c - 227) <= 2)
            << c;
}

TEST (KeysPainting, ADialsArcFollowsItsValue)
{
    CleanLibrary clean;
    Processor processor;
    testing::ScopedTheme theme (0);
    pilot::Macro macro ("wood", "Wood");
    // The macro is declared after the processor, so it is destroyed first and the parameter state
    // it is attached to outlives it.
    macro.attach (processor.parameterState(), "wood");
    macro.setSize (150, 184);
    const auto teal = tokens::colour ("teal", 1);
    // The arc's radius is 90 × 150 ÷ 200 = 67.5 about the dial's centre (75, 75); its far end at
    // full travel lies three eighths of a turn clockwise from the top.
    const juce::Point<int> end (75 + (int) (67.5f * std::sin (2.3f)), 75 - (int) (67.5f * std::cos (2.3f)));
    const auto count = [&] (float value)
    {
        macro.dial.setValue (value, juce::sendNotificationSync);
        const auto image = testing::paintInTheme (macro, 0);
        return testing::pixelsNear (image, juce::Rectangle<int> (end.x - 3, end.y - 3, 7, 7), teal, 40);
    };
    // At zero the arc has not reached this spot, so no teal may be there; at 100 it must have
    // arrived.
    EXPECT_EQ (count (0.0f), 0);
    EXPECT_GT (count (100.0f), 0);
}
} // namespace
} // namespace corvane::keys
