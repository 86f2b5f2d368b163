#pragma once

#include "platform/FontRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string_view>

namespace corvane::drawing
{
/** A parameter's current value as an integer, by parameter id; painters ask it for "when"
    conditions and knob states. */
using ValueSource = std::function<int (const juce::String&)>;

/** One parsed face document, immutable after construction, so any thread reads it unlocked. */
struct Scene
{
    /** The product's embedded file by resource name, or null; writes the size. */
    using ResourceLookup = std::function<const char*(const char*, int&)>;

    Scene() = default;
    /** Parses faceText; a text that does not parse leaves root void, so nothing is drawn. */
    Scene (const juce::String& faceText, ResourceLookup lookup, bool fitPlainTexts);

    /** "themes"[current theme id]."roles"[name] as a colour (red, green, blue, alpha). */
    static juce::Colour themeRole (const juce::var& root, const juce::String& name);
    /** "design" [0] and [1]. */
    static juce::Point<float> designSize (const juce::var& root);

    juce::var root;
    ResourceLookup resource;
    bool fitTexts = false;
};

/** A scene from the product's embedded "scene_json", read to its exact length. */
Scene sceneFromResource (Scene::ResourceLookup lookup, bool fitPlainTexts);

/** A product's scene function: a function-local static Scene built on first call. */
using SceneFunction = const Scene& (*) ();

/** "themes"[id of the current theme]. */
juce::var themeOf (const juce::var& root);

/** Element i of an array node; void for other nodes and past the end. */
juce::var at (const juce::var& node, int i);

/** The float value of a node; void and non-numbers read 0. */
float readFloat (const juce::var& node);
/** Elements 0 to 3 as (x, y, width, height). */
juce::Rectangle<float> readRect (const juce::var& node);
/** The colour of an ink's "rgba" elements, truncated to integers. */
juce::Colour readInk (const juce::var& ink);
/** "role" as a token colour of the current theme when it is not empty, else the four integers of
    "rgba". */
juce::Colour colourFromSpec (const juce::var& ink);
/** rgb()/rgba() text; fewer than three channels give transparent black. */
juce::Colour parseCssColour (const juce::String& text);

/** The font role a CSS family list and weight map to. */
std::string_view fontRoleFor (const juce::String& fontFamilies, int weight);
/** The text item's font: its role at "size", fallback off, kerning from "spacing". */
platform::FontRecord cssFontFor (const juce::var& textItem);

/** The id between ".parameter." and the next "." of a control id, or empty. */
juce::String parameterIdOf (const juce::String& controlId);

/** The choice an option button of a control id sets: 0 for the first (the id ends in
    ".control"), else the number after ".option." ("shape.option.4" is 4). */
int optionIndexOf (const juce::String& controlId);

/** True when the item has no "when" object, or the value source's answer is one of its values. */
bool conditionHolds (const juce::var& item, const ValueSource& values);
} // namespace corvane::drawing
