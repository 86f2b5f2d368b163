/*
 * These tests build a small scene tree by hand, run the scene edits on it and compare positions,
 * parents and text with known numbers. node makes one entry and categories joins ten of them into
 * a list whose rows lie 23 apart, so the expected values follow from that step. Some edits return
 * a new scene and are checked against JSON text taken from the input; the widening and shifting
 * ones change the scene they are given. One test runs on the embedded browser scenes instead.
 */
#include "app/shell/drawingshell/SceneEdits.h"

#include "design/app/BrandImages.h"
#include "design/app/SceneValues.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Bounds are x, y, width and height. A text sits 20 to the right of its node and 2 below its top,
// so a node at 100 has its text at 102; with empty text the texts array stays empty.
juce::var node (int index, int parent, double y, const juce::String& classes = {},
                const juce::String& text = {})
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("index", index);
    object->setProperty ("parent", parent);
    object->setProperty ("classes", classes);
    object->setProperty ("fontSize", 12);
    object->setProperty ("bounds", juce::Array<juce::var> { 10.0, y, 100.0, 20.0 });
    juce::Array<juce::var> texts;
    if (text.isNotEmpty())
    {
        auto* t = new juce::DynamicObject();
        t->setProperty ("text", text);
        t->setProperty ("bounds", juce::Array<juce::var> { 30.0, y + 2.0, 40.0, 16.0 });
        texts.add (juce::var (t));
    }
    object->setProperty ("texts", texts);
    return juce::var (object);
}

/** A category list: Keys at 100, Brass at 123, Strings at 146, and a note under the list. */
juce::var categories (const juce::String& lastLabel = "Strings")
{
    // In this fixture a node's index equals its place in the array, which lets tests reach a node
    // either way. The Brass row is node 3 with the icon 4, the drawing 5 inside the icon, and the
    // label 6.
    juce::Array<juce::var> nodes { node (0, -1, 90),
                                   node (1, 0, 100),
                                   node (2, 1, 100, {}, "Keys"),
                                   node (3, 0, 123),
                                   node (4, 3, 125, "icon"),
                                   node (5, 4, 126),
                                   node (6, 3, 123, {}, "Brass"),
                                   node (7, 0, 146),
                                   node (8, 7, 146, {}, lastLabel),
                                   node (9, -1, 200, {}, "Note") };
    // The list container needs its own height of 80, since the Winds test expects it to grow by
    // one row to 103.
    scene::set (nodes[0], "bounds", juce::Array<juce::var> { 0.0, 90.0, 200.0, 80.0 });
    auto* scene = new juce::DynamicObject();
    scene->setProperty ("nodes", nodes);
    return juce::var (scene);
}

double y (const juce::var& n)
{
    return scene::element (scene::array (n, "bounds"), 1);
}

// Looks a node up by its index property, not its array place. The index must exist in the scene,
// because a miss gives position -1. The reference points into the scene's own array, so the scene
// has to outlive it.
const juce::var& at (const juce::var& scene, int index)
{
    const auto& nodes = *scene["nodes"].getArray();
    return nodes.getReference (findSceneNodePosition (scene["nodes"], index));
}

// Two vars holding objects compare equal just when they share the same object, so the tests
// compare serialized content instead.
juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, true, 15);
}
} // namespace

TEST (SceneEdits, WindsIsAddedOneRowUnderBrassAndLaterNodesMoveDownByTheRow)
{
    const auto original = categories();
    const auto before = json (original);
    const auto result = addWindsCategory (original);
    EXPECT_EQ (json (original), before) << "the input is left as it was";

    const auto& nodes = *result["nodes"].getArray();
    ASSERT_EQ (nodes.size(), 14);
    EXPECT_EQ (y (at (result, 1)), 100.0);
    EXPECT_EQ (y (at (result, 3)), 123.0) << "Brass stays";
    // Strings lay at 146 and moves by 23 to 169; its text goes from 148 to 171 and the note from
    // 200 to 223.
    EXPECT_EQ (y (at (result, 7)), 169.0);
    EXPECT_EQ (y (at (result, 8)["texts"][0]), 171.0) << "texts move with their node";
    EXPECT_EQ (y (at (result, 9)), 223.0);
    EXPECT_EQ (scene::element (scene::array (at (result, 0), "bounds"), 3), 103.0) << "the list grows";

    struct Added
    {
        int index, parent;
        double top;
    };
    // The new nodes mirror Brass nodes 3 to 6, one row lower: 123 becomes 146, 125 becomes 148 and
    // 126 becomes 149. Parents follow the copies, so the icon 11 hangs under 10, not under 3.
    for (const auto& a :
         { Added { 10, 0, 146 }, Added { 11, 10, 148 }, Added { 12, 11, 149 }, Added { 13, 10, 146 } })
    {
        SCOPED_TRACE (a.index);
        const auto& n = at (result, a.index);
        EXPECT_EQ (scene::integer (n, "parent"), a.parent);
        EXPECT_EQ (y (n), a.top);
    }
    EXPECT_EQ (scene::text (at (result, 11), "classes"), "icon");
    const auto svg = scene::text (at (result, 12), "svg");
    EXPECT_TRUE (svg.contains ("viewBox=\"0 0 20 20\"") && svg.contains ("M2.5 14.5 14.5 2.5l3 3-12 12z"));
    // upToFirstOccurrenceOf returns the whole string when the newline is absent, so equality
    // proves there is none.
    EXPECT_EQ (svg.upToFirstOccurrenceOf ("\n", false, false), svg) << "one line";
    const auto& label = at (result, 13);
    EXPECT_EQ (scene::text (label["texts"][0], "text"), "Winds");
    const double width = scene::element (scene::array (label, "bounds"), 2);
    EXPECT_GT (width, 4.0);
    EXPECT_EQ (scene::element (scene::array (label["texts"][0], "bounds"), 2), width);
}

TEST (SceneEdits, ASceneWithWindsOrWithoutABrassRowIsReturnedUnchanged)
{
    // Four ways to find no place for the row: Winds already present, no node with the icon class,
    // a Brass label whose parent is no row, and a scene without nodes.
    auto noIcon = categories();
    scene::set (at (noIcon, 4), "classes", "glyph");
    auto noRow = categories();
    scene::set (at (noRow, 6), "parent", 42);
    for (const auto& scene : { categories ("Winds"), noIcon, noRow, juce::var (new juce::DynamicObject()) })
        EXPECT_EQ (json (addWindsCategory (scene)), json (scene));
}

TEST (SceneEdits, TheEmbeddedBrowserScenesGainAWindsRow)
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    ASSERT_NE (data, nullptr);
    const auto scenes = juce::JSON::parse (juce::String::fromUTF8 (data, size));
    for (int position = 0; position < 3; ++position)
    {
        const auto browser = scenes["browserScenes"][position];
        const auto result = addWindsCategory (browser);
        // The four extra nodes are the row, its icon, the drawing and the label.
        EXPECT_EQ (result["nodes"].size(), browser["nodes"].size() + 4) << position;
        EXPECT_EQ (json (addWindsCategory (result)), json (result)) << "a second pass adds nothing";
    }
}

TEST (SceneEdits, NodeHelpersFindShiftAndCloneDeeply)
{
    const auto scene = categories();
    const auto nodes = scene["nodes"];
    EXPECT_EQ (findSceneNodePosition (nodes, 6), 6);
    EXPECT_EQ (findSceneNodePosition (nodes, 99), -1);
    EXPECT_EQ (findSceneNodePosition (juce::var(), 0), -1);

    // A copy of node 6 takes index 50 and parent 7 and moves down by 10, its text included: 123
    // becomes 133 and 125 becomes 135.
    const auto clone = cloneSceneNode (nodes, 6, 50, 7, 10.0);
    EXPECT_EQ (scene::integer (clone, "index"), 50);
    EXPECT_EQ (scene::integer (clone, "parent"), 7);
    EXPECT_EQ (y (clone), 133.0);
    EXPECT_EQ (y (clone["texts"][0]), 135.0);
    EXPECT_EQ (y (at (scene, 6)), 123.0) << "the original stays";
    EXPECT_TRUE (cloneSceneNode (nodes, 40, 1, 1, 0.0).isVoid());

    auto* bare = new juce::DynamicObject();
    const juce::var shortBounds (bare);
    shiftSceneNode (5.0, shortBounds);
    EXPECT_EQ (y (shortBounds), 5.0) << "missing bounds are extended";
}

TEST (SceneEdits, TheReadoutsGetRoomInTheHeaderAndTheStatusStrip)
{
    const auto scene = categories();
    auto* nodes = scene["nodes"].getArray();
    // The new indices 42 and 53 no longer match the array places, so the checks below go by place
    // 2 and 8. Both nodes widen from 100 to 120, while the text of 53 alone grows from 40 to 55.
    scene::set ((*nodes)[2], "index", 42);
    scene::set ((*nodes)[8], "index", 53);
    widenHeaderReadouts (scene);
    EXPECT_EQ (scene::element (scene::array ((*nodes)[2], "bounds"), 2), 120.0);
    EXPECT_EQ (scene::element (scene::array ((*nodes)[8], "bounds"), 2), 120.0);
    EXPECT_EQ (scene::element (scene::array ((*nodes)[8]["texts"][0], "bounds"), 2), 55.0);
    EXPECT_EQ (scene::element (scene::array ((*nodes)[2]["texts"][0], "bounds"), 2), 40.0)
        << "only 53's texts";

    const auto status = categories();
    widenStatusReadouts (status);
    EXPECT_EQ (scene::element (scene::array (at (status, 2), "bounds"), 2), 125.0);
    // These three move right from 10 to 30, while node 6 keeps its x of 10.
    for (int index : { 3, 4, 5 })
        EXPECT_EQ (scene::element (scene::array (at (status, index), "bounds"), 0), 30.0) << index;
    EXPECT_EQ (scene::element (scene::array (at (status, 6), "bounds"), 0), 10.0);
    EXPECT_EQ (scene::element (scene::array (at (status, 2)["texts"][0], "bounds"), 0), 30.0)
        << "node 2 only widens";
}

TEST (SceneEdits, ThemesMapToTheirScenePositions)
{
    // Themes 0 and 1 swap places in the scene array; theme 2 keeps its own.
    EXPECT_EQ (scenePositionForTheme (1), 0);
    EXPECT_EQ (scenePositionForTheme (0), 1);
    EXPECT_EQ (scenePositionForTheme (2), 2);
}
} // namespace mirelo
