#include "plugin/drawing/TextCulling.h"

#include "plugin/drawing/Layers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/Scene.h"

#include <algorithm>

namespace corvane::drawing
{
namespace
{
// Made once: turning a name into an identifier takes the string pool's lock, which would cost more
// than the whole cell test.
const juce::Identifier xId { "x" }, yId { "y" }, widthId { "width" }, heightId { "height" }, boxId { "box" };

juce::Rectangle<float> lineRect (const juce::var& node)
{
    auto* object = node.getDynamicObject();
    if (object == nullptr)
        return { 0.0f, 0.0f, 8.0f, 0.0f };
    const auto& properties = object->getProperties();
    return { readFloat (properties[xId]), readFloat (properties[yId]), readFloat (properties[widthId]) + 8.0f,
             readFloat (properties[heightId]) };
}

/** The area in an ancestor's coordinates, through each component's position and transform on the
    way up; neither is on the desktop, so this is what getLocalArea does, at a fraction of its cost. */
juce::Rectangle<float> inAncestor (const juce::Component& ancestor, const juce::Component& canvas,
                                   juce::Rectangle<float> area)
{
    for (const auto* component = &canvas; component != &ancestor; component = component->getParentComponent())
    {
        area += component->getPosition().toFloat();
        if (component->isTransformed())
            area = area.transformedBy (component->getTransform());
    }
    return area;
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
    if (nodeContains (canvas, useBox ? readRect (node[boxId]) : lineRect (node)))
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
        r = inAncestor (*editor, canvas, r.toFloat()).getSmallestIntegerContainer();

    if (r.getRight() <= 0 || r.getBottom() <= 0 || r.getX() >= mask.width || r.getY() >= mask.height)
        return true;
    constexpr int size = RepaintCellMask::cellSize;
    const int lastRow = juce::jmin ((r.getBottom() - 1) / size, mask.rows - 1);
    const int lastColumn = juce::jmin ((r.getRight() - 1) / size, mask.columns - 1);
    const int firstColumn = juce::jmax (0, r.getX() / size);
    for (int row = juce::jmax (0, r.getY() / size); row <= lastRow; ++row)
    {
        const auto* cells = mask.cells.data() + row * mask.columns;
        if (std::any_of (cells + firstColumn, cells + lastColumn + 1,
                         [] (std::uint8_t cell) { return cell != 0; }))
            return false;
    }
    return true;
}

juce::Rectangle<float> textNodeBounds (const juce::var& node)
{
    auto r = lineRect (node);
    const auto box = readRect (node[boxId]);
    if (node[boxId].isArray() && box.getWidth() > 0.0f && box.getHeight() > 0.0f)
        r = r.getWidth() <= 0.0f || r.getHeight() <= 0.0f ? box : r.getUnion (box);
    return grown (r, 30.0f);
}
} // namespace corvane::drawing
