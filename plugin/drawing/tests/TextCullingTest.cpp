/*
 * Checks that a text node is left undrawn when the editor's current paint repaints none of the 8
 * pixel cells it reaches. fillRepaintCellMask turns the clip of a Graphics into the one mask
 * behind repaintCellMask(), and nodeContains and drawTextNode then consult it for nodes in canvas
 * coordinates, so a paint has to come before a query. The mask is compared with a brute-force
 * fill, the culling with positions worked out by hand. A mask that is not valid, or whose editor
 * does not hold the canvas, must let the node be drawn.
 */
#include "plugin/drawing/TextCulling.h"
#include "plugin/drawing/RepaintCellMask.h"

#include <gtest/gtest.h>

namespace corvane::drawing
{
namespace
{
/** An editor of 200 × 100 whose canvas shows its 400 × 200 design at half size, 16 right and 8
    down: editor = design × 0.5 + (16, 8). */
struct Fixture
{
    Fixture()
    {
        editor.setBounds (0, 0, 200, 100);
        canvas.setBounds (0, 0, 400, 200);
        canvas.setTransform (juce::AffineTransform::scale (0.5f).translated (16.0f, 8.0f));
        editor.addAndMakeVisible (canvas);
    }

    /** Fills the mask as the editor's paint would with this clip region. */
    void paintEditorWithClip (const juce::RectangleList<int>& clip)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        fillRepaintCellMask (g, editor);
    }

    juce::Component editor, canvas;
};

/** Whether each cell of the editor touches the region, cell by cell. */
std::vector<std::uint8_t> bruteForceCells (juce::Rectangle<int> editorBounds, juce::RectangleList<int> region)
{
    // The last cell can reach past the editor: at width 1050 it spans 1048 to 1056. A region lying
    // wholly beyond 1050 must not mark it.
    region.clipTo (editorBounds);
    std::vector<std::uint8_t> cells;
    // Row by row, the order in which mask.cells is compared. { 3, 5, 20, 9 } spans x 3 to 23 and y
    // 5 to 14, so it marks columns 0 to 2 of rows 0 and 1.
    for (int y = 0; y < editorBounds.getHeight(); y += 8)
        for (int x = 0; x < editorBounds.getWidth(); x += 8)
            cells.push_back (region.intersectsRectangle ({ x, y, 8, 8 }) ? 1 : 0);
    return cells;
}

TEST (RepaintCellMask, FilledCellsEqualABruteForceFill)
{
    const juce::Rectangle<int> editor { 0, 0, 1050, 700 };
    juce::RectangleList<int> twoDisjoint { { 3, 5, 20, 9 } };
    twoDisjoint.add ({ 900, 650, 140, 50 });
    // A fill from the bounding box would also mark the empty upper right of the L and fail here.
    juce::RectangleList<int> lShape { { 100, 100, 30, 300 } };
    lShape.add ({ 100, 370, 500, 30 });
    const struct
    {
        const char* what;
        juce::RectangleList<int> clip;
    } cases[] = {
        { "one rectangle", { { 517, 301, 100, 40 } } },
        { "two disjoint", twoDisjoint },
        { "an L shape", lShape },
        { "the whole editor", { editor } },
    };
    juce::Component component;
    component.setBounds (editor);
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (c.clip);
        fillRepaintCellMask (g, component);
        const auto& mask = repaintCellMask();
        EXPECT_TRUE (mask.valid);
        // Partly covered cells count: 1050 / 8 = 131.25 gives 132 columns, 700 / 8 = 87.5 gives 88
        // rows.
        EXPECT_EQ (mask.columns, 132) << c.what;
        EXPECT_EQ (mask.rows, 88) << c.what;
        EXPECT_EQ (mask.cells, bruteForceCells (editor, c.clip)) << c.what;
    }
}

TEST (TextCulling, NodesAreSkippedOnlyWhereNoRepaintedCellLies)
{
    Fixture fixture;
    // The first column of cells repainted, and a meter-sized patch far from it.
    juce::RectangleList<int> firstColumnAndMeter { { 0, 0, 8, 100 } };
    firstColumnAndMeter.add ({ 120, 40, 60, 30 });
    const struct
    {
        const char* what;
        juce::RectangleList<int> clip;
        juce::Rectangle<float> design; // canvas coordinates
        bool skipped;
    } cases[] = {
        // Grown by 6: (-66, 44, 32, 22) → editor (-17, 30, 16, 11), right edge -1.
        { "left of the editor", { { 0, 0, 200, 100 } }, { -60, 50, 20, 10 }, true },
        { "above the editor", { { 0, 0, 200, 100 } }, { 50, -60, 20, 10 }, true },
        // Grown: right edge 1 in the editor, so it is tested against the first column.
        { "one pixel in, cell repainted", firstColumnAndMeter, { -56, 50, 20, 10 }, false },
        { "one pixel in, cell clean", { { 120, 40, 60, 30 } }, { -56, 50, 20, 10 }, true },
        { "inside the meter", firstColumnAndMeter, { 250, 80, 40, 20 }, false },
        { "beside the meter", firstColumnAndMeter, { 60, 120, 40, 20 }, true },
        { "right of the editor", { { 0, 0, 200, 100 } }, { 380, 20, 40, 10 }, true },
    };
    for (const auto& c : cases)
    {
        // nodeContains answers true when the node can be skipped. "beside the meter" grows to (54,
        // 114, 52, 32), which is (43, 65, 26, 16) in the editor, between the first column and the
        // patch starting at x 120.
        fixture.paintEditorWithClip (c.clip);
        EXPECT_EQ (nodeContains (fixture.canvas, c.design), c.skipped) << c.what;
    }

    // The node below is that of the first case, skipped there, so only the cleared flag can change
    // the answer.
    repaintCellMask().valid = false;
    EXPECT_FALSE (nodeContains (fixture.canvas, { -60, 50, 20, 10 })) << "mask not valid";
}

TEST (TextCulling, AMaskOfAnotherOrAClosedEditorDrawsEveryNode)
{
    juce::Component alone;
    alone.setBounds (0, 0, 400, 200);
    {
        Fixture closing;
        closing.paintEditorWithClip ({ { 0, 0, 8, 8 } });
        // The node lands at about x 163, y 80 in the editor, far from the one repainted cell, so
        // this mask really does skip it.
        ASSERT_TRUE (nodeContains (closing.canvas, { 300, 150, 20, 10 }));
        // A canvas that the mask's editor does not hold.
        EXPECT_FALSE (nodeContains (alone, { 300, 150, 20, 10 }));
    }
    // The editor closed; a canvas painted on its own (a snapshot) must not reach through it.
    EXPECT_FALSE (nodeContains (alone, { 300, 150, 20, 10 }));
    // The mask outlives the editor it was filled for, and its pointer turns null once closing is
    // destroyed.
    EXPECT_EQ (repaintCellMask().editor.getComponent(), nullptr);
}

TEST (TextCulling, TextNodeBounds)
{
    const auto node = [] (const char* json) { return juce::JSON::parse (json); };
    // The line runs from x to x + width + 8, is joined with a box that has a width, and the result
    // grows by 30 on each side. For "box joined", x 90 to 148 and y 45 to 75 become 60 to 178 and
    // 15 to 105. Without a height the box counts alone: its right edge is 110 + 30 = 140.
    const struct
    {
        const char* what;
        juce::var node;
        juce::Rectangle<float> bounds;
    } cases[] = {
        { "line only", node (R"({"x": 100, "y": 50, "width": 40, "height": 12})"), { 70, 20, 108, 72 } },
        { "width 0, no box", node (R"({"x": 100, "y": 50, "height": 12})"), { 70, 20, 68, 72 } },
        { "zero-width box",
          node (R"({"x": 100, "y": 50, "width": 40, "height": 12, "box": [0, 0, 0, 30]})"),
          { 70, 20, 108, 72 } },
        { "box joined",
          node (R"({"x": 100, "y": 50, "width": 40, "height": 12, "box": [90, 45, 20, 30]})"),
          { 60, 15, 118, 90 } },
        { "no height: the box",
          node (R"({"x": 100, "y": 50, "width": 40, "box": [90, 45, 20, 30]})"),
          { 60, 15, 80, 90 } },
        { "nothing", node ("{}"), { -30, -30, 68, 60 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textNodeBounds (c.node), c.bounds) << c.what;
}

TEST (TextCulling, DrawTextNodeDrawsOnlyWhereThePassRepaints)
{
    Fixture fixture;
    // The raw string needs the delimiter j, because the colour contains a bracket followed by a
    // quote, which would end a plain one.
    const auto node = juce::JSON::parse (R"j({"text": "MMMM", "x": 250, "y": 80, "width": 60, "height": 20,
        "box": [250, 80, 60, 20], "colour": "rgb(255, 0, 0)", "font": "\"Noto Sans\", sans-serif",
        "size": 20, "weight": "700"})j");
    for (const bool repainted : { false, true })
    {
        fixture.paintEditorWithClip (
            { repainted ? juce::Rectangle<int> { 120, 40, 60, 30 } : juce::Rectangle<int> { 0, 0, 8, 8 } });
        // This image has its full clip, so a blank result comes from the mask left by the paint
        // above.
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        {
            juce::Graphics g (image);
            drawTextNode (fixture.canvas, g, node, {}, true, juce::Justification::centredLeft);
        }
        bool inked = false;
        for (int y = 80; y < 100 && !inked; ++y)
            for (int x = 250; x < 310 && !inked; ++x)
                inked = image.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_EQ (inked, repainted);
    }
}
} // namespace
} // namespace corvane::drawing
