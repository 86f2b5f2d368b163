/*
 * Supplies header tests with strips and nodes to paint. Scenes come either from the embedded
 * reference, where a list name and a theme pick one, or from the fixture functions, which compose
 * nodes and text entries into a scene of the same shape. makeStrip turns a scene into a laid-out
 * AppHeader, and paintNode paints one of its nodes in a chosen button state.
 */
#pragma once

#include "design/app/AppHeader.h"
#include "design/app/BrandImages.h"
#include "design/app/SceneValues.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Theme.h"

#include <memory>

namespace mirelo::testing
{
/** The embedded reference, parsed once. */
inline const juce::var& reference()
{
    // The lambda runs on the first call only, and later calls return the same value. A missing
    // resource leaves it void.
    static const juce::var parsed = []
    {
        int size = 0;
        const auto* data = findBundledResource ("appshellprofiler1_json", size);
        // The length is passed along, so the bytes need no terminating zero, and decoding as UTF-8
        // keeps symbols beyond ASCII whole.
        return data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
    }();
    return parsed;
}

/** Scene position of a theme: dark 0, dorvik 1, dorvik-dark 2. */
inline int scenePosition (corvane::tokens::Theme theme)
{
    // Themes 0 and 1 swap places: theme 0 reads scene 1, theme 1 reads scene 0, and other values
    // read scene 2.
    return theme == 1 ? 0 : theme == 0 ? 1 : 2;
}

inline juce::var sceneOf (const char* list, corvane::tokens::Theme theme)
{
    return reference()[list][scenePosition (theme)];
}

/** A strip built and laid out at its "headerBounds" size. */
inline std::unique_ptr<AppHeader> makeStrip (const juce::var& scene, const juce::String& id)
{
    auto strip = std::make_unique<AppHeader> (scene, juce::File(), id);
    // The bounds hold x, y, width and height, so { 0, 0, 200, 60 } gives a strip 200 wide and 60
    // high.
    const auto* bounds = scene::array (scene, "headerBounds");
    strip->setSize ((int) scene::element (bounds, 2), (int) scene::element (bounds, 3));
    return strip;
}

/** A node with every recorded field at its empty value, then the given fields. */
inline juce::var fixtureNode (int index, int parent, const juce::String& tag, juce::Array<juce::var> bounds,
                              std::initializer_list<std::pair<const char*, juce::var>> fields = {})
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("index", index);
    object->setProperty ("parent", parent);
    object->setProperty ("tag", tag);
    for (const auto* key : { "classes", "view", "label", "svg", "image", "colour", "fontFamily" })
        object->setProperty (key, "");
    object->setProperty ("background", "rgba(0, 0, 0, 0)");
    object->setProperty ("backgroundImage", "none");
    object->setProperty ("fontSize", 12);
    object->setProperty ("fontWeight", 400);
    object->setProperty ("opacity", 1);
    object->setProperty ("bounds", bounds);
    object->setProperty ("texts", juce::Array<juce::var>());
    // Applied last so that a given field replaces its default: { "fontSize", 20 } overrides the 12
    // above.
    for (const auto& [key, value] : fields)
        object->setProperty (key, value);
    // The var takes shared ownership of the raw object, which is freed with its last reference.
    return juce::var (object);
}

inline juce::var textEntry (const juce::String& text, juce::Array<juce::var> bounds)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("text", text);
    object->setProperty ("bounds", bounds);
    return juce::var (object);
}

inline juce::var fixtureScene (juce::Array<juce::var> nodes,
                               juce::Array<juce::var> headerBounds = { 0, 0, 200, 60 })
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("headerBounds", headerBounds);
    object->setProperty ("nodes", nodes);
    return juce::var (object);
}

/** One Node painted alone at its size, highlighted or down when asked. */
inline juce::Image paintNode (AppHeader::Node& node, bool highlighted = false, bool down = false)
{
    // Calling paintButton directly lets the caller choose the state without a mouse, and leaves
    // out the node's children.
    return paintImage (node.getWidth(), node.getHeight(),
                       [&] (juce::Graphics& g) { node.paintButton (g, highlighted, down); });
}
} // namespace mirelo::testing
