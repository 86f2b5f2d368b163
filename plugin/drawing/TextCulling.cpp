#include "plugin/drawing/TextCulling.h"

#include "plugin/drawing/Layers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/Scene.h"

namespace corvane::drawing
{
namespace
{
juce::Rectangle<float> lineRect (const juce::var& node)
{
    return { readFloat (node["x"]), readFloat (node["y"]), readFloat (node["width"]) + 8.0f,
             readFloat (node["height"]) };
}

/** Grown on every side, a negative width or height becoming 0. */
juce::Rectangle<float> grown (juce::Rectangle<float> r, float by)
{
    return { r.getX() - by, r.getY() - by, juce::jmax (0.0f, r.getWidth() + 2.0f * by),
             juce::jmax (0.0f, r.getHeight() + 2.0f * by) };
}
} // namespace

void drawTextNode (const juce::Component& canvas, juce::Graphics& g, const juce::var& node,
                   const juce::String& text, bool useBox, juce::Justification justification)
{
    if (nodeContains (canvas, useBox ? readRect (node["box"]) : lineRect (node)))
        return;
    paintSceneText (g, node, text, useBox, justification);
}

bool nodeContains (const juce::Component& canvas, juce::Rectangle<float> area)
{
    auto r = grown (area, 6.0f).getSmallestIntegerContainer();
    const auto& mask = repaintCellMask();
    // The editor that filled the mask may have closed, or the canvas may be painted on its own
    // (a snapshot): then its cells say nothing about this canvas.
    const auto* editor = mask.editor.getComponent();
    if (!mask.valid || editor == nullptr || (editor != &canvas && !editor->isParentOf (&canvas)))
        return false;
    if (editor != &canvas)
        r = editor->getLocalArea (&canvas, r.toFloat()).getSmallestIntegerContainer();

    if (r.getRight() <= 0 || r.getBottom() <= 0 || r.getX() >= mask.width || r.getY() >= mask.height)
        return true;
    constexpr int size = RepaintCellMask::cellSize;
    const int lastRow = juce::jmin ((r.getBottom() - 1) / size, mask.rows - 1);
    const int lastColumn = juce::jmin ((r.getRight() - 1) / size, mask.columns - 1);
    for (int row = juce::jmax (0, r.getY() / size); row <= lastRow; ++row)
        for (int column = juce::jmax (0, r.getX() / size); column <= lastColumn; ++column)
            if (mask.cellIsSet (column, row))
                return false;
    return true;
}

juce::Rectangle<float> textNodeBounds (const juce::var& node)
{
    auto r = lineRect (node);
    const auto box = readRect (node["box"]);
    if (node["box"].isArray() && box.getWidth() > 0.0f && box.getHeight() > 0.0f)
        r = r.getWidth() <= 0.0f || r.getHeight() <= 0.0f ? box : r.getUnion (box);
    return grown (r, 30.0f);
}
} // namespace corvane::drawing
