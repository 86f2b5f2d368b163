/*
 * Adjusts drawn scenes held as JSON-like var trees, where nodes form a flat array and refer to
 * their parent by its "index" value. The small helpers change bounds, ordered x, y, width and
 * height, and build clones; addWindsCategory combines them on a deep copy to open a gap and fill
 * it with a new row. The two widening functions change the scene they are given in place.
 */
#include "app/shell/drawingshell/SceneEdits.h"

#include "design/app/SceneValues.h"
#include "design/tokens/FontRoles.h"

#include <functional>

namespace mirelo
{
namespace
{
constexpr double rowHeight = 23.0;

juce::Array<juce::var>* nodesOf (const juce::var& scene)
{
    // The var shares its array with the scene, so changes made through this pointer reach the
    // scene itself.
    return scene.getProperty ("nodes", {}).getArray();
}

/** Sets one element of a bounds array; a shorter array is extended. */
void setBoundsElement (const juce::var& node, int element, double value)
{
    auto* bounds = node.getProperty ("bounds", {}).getArray();
    if (bounds == nullptr)
    {
        scene::set (node, "bounds", juce::Array<juce::var>());
        // Storing the array in the node made a copy, so the pointer is fetched again to reach the
        // stored one.
        bounds = node.getProperty ("bounds", {}).getArray();
    }
    // Setting element 3 of an empty array first adds four zeros.
    while (bounds->size() <= element)
        bounds->add (0.0);
    bounds->set (element, value);
}

void addToBoundsElement (const juce::var& node, int element, double delta)
{
    setBoundsElement (node, element, scene::element (scene::array (node, "bounds"), element) + delta);
}

bool hasText (const juce::var& node, const juce::String& text)
{
    if (const auto* texts = scene::array (node, "texts"))
        for (const auto& t : *texts)
            if (scene::text (t, "text") == text)
                return true;
    return false;
}

int lastPosition (const juce::Array<juce::var>& nodes, const std::function<bool (const juce::var&)>& matches)
{
    // Runs from the end, so the last match in the array wins.
    for (int i = nodes.size(); --i >= 0;)
        if (matches (nodes.getReference (i)))
            return i;
    return -1;
}

constexpr const char* windsSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" aria-hidden=\"true\">"
    "<path fill=\"currentColor\" d=\"M2.5 14.5 14.5 2.5l3 3-12 12z\"/>"
    "<circle cx=\"11\" cy=\"9\" r=\"0.6\"/><circle cx=\"8.5\" cy=\"11.5\" r=\"0.6\"/>"
    "<circle cx=\"6\" cy=\"14\" r=\"0.6\"/></svg>";
} // namespace

int scenePositionForTheme (corvane::tokens::Theme theme)
{
    // Theme numbers and array positions differ: 0 maps to 1, 2 stays 2, and any other value falls
    // back to the dark scene at 0.
    return theme == 0 ? 1 : theme == 2 ? 2 : 0;
}

// A node's "index" is its identity and need not equal its place in the array, so parent links have
// to be resolved through this search.
int findSceneNodePosition (const juce::var& nodes, int index)
{
    if (const auto* array = nodes.getArray())
        for (int i = 0; i < array->size(); ++i)
            if (scene::integer (array->getReference (i), "index") == index)
                return i;
    return -1;
}

void shiftSceneNode (double offset, const juce::var& node)
{
    // Texts carry their own y and would stay behind if only the node moved. Child nodes are not
    // followed; callers shift those separately.
    addToBoundsElement (node, 1, offset);
    if (const auto* texts = scene::array (node, "texts"))
        for (const auto& text : *texts)
            addToBoundsElement (text, 1, offset);
}

juce::var cloneSceneNode (const juce::var& nodes, int position, int newIndex, int newParent, double offset)
{
    const auto* array = nodes.getArray();
    // A position outside the array gives a void var.
    if (array == nullptr || !juce::isPositiveAndBelow (position, array->size()))
        return {};
    // A plain var copy would share the node object, and the edits below would then change the
    // original.
    auto clone = scene::deepCopy (array->getReference (position));
    scene::set (clone, "index", newIndex);
    scene::set (clone, "parent", newParent);
    shiftSceneNode (offset, clone);
    return clone;
}

juce::var addWindsCategory (const juce::var& browserScene)
{
    auto copy = scene::deepCopy (browserScene);
    auto* nodes = nodesOf (copy);
    if (nodes == nullptr)
        return copy;

    // The largest index is collected over all nodes so that the new ones can be numbered above it
    // without clashing.
    int largestIndex = 0, brassLabel = -1;
    for (int i = 0; i < nodes->size(); ++i)
    {
        const auto& node = nodes->getReference (i);
        largestIndex = std::max (largestIndex, scene::integer (node, "index"));
        // Makes a repeated call harmless: a scene that already lists Winds comes back as an
        // unchanged copy.
        if (hasText (node, "Winds"))
            return copy;
        if (hasText (node, "Brass"))
            brassLabel = i;
    }
    if (brassLabel < 0)
        return copy;

    // Shares the array with nodes, so the shifts made below are visible through both.
    const auto nodesVar = copy.getProperty ("nodes", {});
    const auto label = nodes->getReference (brassLabel);
    const int rowPosition = findSceneNodePosition (nodesVar, scene::integer (label, "parent"));
    if (rowPosition < 0)
        return copy;
    const auto row = nodes->getReference (rowPosition);
    const int rowIndex = scene::integer (row, "index");
    // The parts of the row are found through parent links: the icon is a child of the row, and the
    // drawing a child of the icon. If either is absent, the copy is returned before anything has
    // been changed.
    const int iconPosition = lastPosition (
        *nodes, [rowIndex] (const juce::var& n)
        { return scene::integer (n, "parent") == rowIndex && scene::text (n, "classes") == "icon"; });
    if (iconPosition < 0)
        return copy;
    const int iconIndex = scene::integer (nodes->getReference (iconPosition), "index");
    const int drawingPosition = lastPosition (*nodes, [iconIndex] (const juce::var& n)
                                              { return scene::integer (n, "parent") == iconIndex; });
    if (drawingPosition < 0)
        return copy;

    const double rowY = scene::element (scene::array (row, "bounds"), 1);
    for (const auto& node : *nodes)
    {
        const auto* bounds = scene::array (node, "bounds");
        // Moves what starts a row or more below the Brass row, with half a unit of tolerance. For
        // a row at y 100, nodes from 122.5 on move down by 23 while the Brass row stays.
        if (bounds != nullptr && bounds->size() > 3 && scene::element (bounds, 1) >= rowY + rowHeight - 0.5)
            shiftSceneNode (rowHeight, node);
    }
    const int containerPosition = findSceneNodePosition (nodesVar, scene::integer (row, "parent"));
    // Element 3 is the height, so the row's parent grows by the row it gains.
    if (containerPosition >= 0)
        addToBoundsElement (nodes->getReference (containerPosition), 3, rowHeight);

    const int rowParent = scene::integer (row, "parent");
    // With a largest index of 80, the row becomes 81, its icon 82, the drawing 83 and the label
    // 84. Icon and label then hang under 81 and the drawing under 82. The Brass row was not
    // shifted, so an offset of one row puts the copies in the gap.
    const auto newRow = cloneSceneNode (nodesVar, rowPosition, largestIndex + 1, rowParent, rowHeight);
    const auto newIcon =
        cloneSceneNode (nodesVar, iconPosition, largestIndex + 2, largestIndex + 1, rowHeight);
    const auto newDrawing =
        cloneSceneNode (nodesVar, drawingPosition, largestIndex + 3, largestIndex + 2, rowHeight);
    const auto newLabel =
        cloneSceneNode (nodesVar, brassLabel, largestIndex + 4, largestIndex + 1, rowHeight);
    scene::set (newDrawing, "svg", windsSvg);
    if (const auto* texts = scene::array (newLabel, "texts"); texts != nullptr && !texts->isEmpty())
    {
        const auto font = corvane::tokens::font ("app-ui-font", (float) scene::number (newLabel, "fontSize"));
        // The cloned width was that of "Brass", so the new text is measured, with 4 units to
        // spare, and applied to both text and label.
        const double width = font.getStringWidthFloat ("Winds") + 4.0;
        const auto& first = texts->getReference (0);
        setBoundsElement (first, 2, width);
        setBoundsElement (newLabel, 2, width);
        scene::set (first, "text", "Winds");
    }
    // Appended only now, so the positions used for cloning stayed valid.
    for (const auto& added : { newRow, newIcon, newDrawing, newLabel })
        nodes->add (added);
    return copy;
}

// Each call adds another 20 to the widths, so a scene should pass through here once.
void widenHeaderReadouts (const juce::var& headerScene)
{
    if (const auto* nodes = nodesOf (headerScene))
        for (const auto& node : *nodes)
        {
            const int index = scene::integer (node, "index");
            // These numbers are "index" values in the header scene and must follow it if its nodes
            // are renumbered.
            if (index != 42 && index != 53)
                continue;
            addToBoundsElement (node, 2, 20.0);
            if (index == 53)
                if (const auto* texts = scene::array (node, "texts"))
                    for (const auto& text : *texts)
                        setBoundsElement (text, 2, 55.0);
        }
}

void widenStatusReadouts (const juce::var& statusScene)
{
    if (const auto* nodes = nodesOf (statusScene))
        for (const auto& node : *nodes)
        {
            const int index = scene::integer (node, "index");
            // Node 2 gets a fixed width, while nodes 3 to 5 move right by 20 from where they are,
            // so a second call would move them again.
            if (index == 2)
                setBoundsElement (node, 2, 125.0);
            else if (index >= 3 && index <= 5)
            {
                addToBoundsElement (node, 0, 20.0);
                // Text bounds do not follow the node's, so each text takes the same step.
                if (const auto* texts = scene::array (node, "texts"))
                    for (const auto& text : *texts)
                        addToBoundsElement (text, 0, 20.0);
            }
        }
}
} // namespace mirelo
