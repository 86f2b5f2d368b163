/*
 * Builds one header component from a recorded scene object. The constructor derives role, text,
 * interactivity and opacity from scene fields, gathers the inline SVG shapes into a single path
 * and loads any brand artwork. Painting and the state setters later read those results along with
 * the scene object itself. Copying a juce::var that holds an object shares that object, so a field
 * written through a node is also seen by whoever passed the scene in.
 */
#include "design/app/AppHeader.h"

#include "design/app/BrandImages.h"
#include "design/app/SceneValues.h"
#include "design/tokens/NamedResources.h"

#include <stdexcept>

namespace mirelo
{
namespace
{
// Compares the whole label, case included, so "Play from selection" is not taken for "Play". An
// unknown label gives none, and paintButton then draws the node's texts instead of a glyph.
AppHeader::TransportRole roleForLabel (const juce::String& label)
{
    using Role = AppHeader::TransportRole;
    if (label == "Return to start")
        return Role::returnToStart;
    if (label == "Play")
        return Role::play;
    if (label == "Stop")
        return Role::stop;
    if (label == "Record")
        return Role::record;
    if (label == "Play from selection")
        return Role::playFromSelection;
    return Role::none;
}

// The first non-empty source wins: label, view, the studio class, name, then the first text entry.
// A node labelled "Play" that shows a symbol still yields "Play", which is what the state setters
// compare with. The constructor reads it once, so later text changes do not alter it.
juce::String nodeText (const juce::var& node)
{
    for (const auto* key : { "label", "view" })
        if (auto text = scene::text (node, key); text.isNotEmpty())
            return text;
    if (scene::text (node, "classes") == "studio")
        return "Studio";
    if (auto name = scene::text (node, "name"); name.isNotEmpty())
        return name;
    if (const auto* texts = scene::array (node, "texts"); texts != nullptr && !texts->isEmpty())
        return scene::text ((*texts)[0], "text");
    return {};
}

bool isInteractive (const juce::var& node)
{
    const auto label = scene::text (node, "label");
    return scene::text (node, "tag") == "BUTTON" || scene::text (node, "role") == "button" ||
           scene::hasClass (node, "nav-item") || label == "Count-in" || label == "Tempo" ||
           label == "Time signature" || label == "Key";
}

float attribute (const juce::XmlElement& element, const char* name)
{
    return (float) element.getDoubleAttribute (name);
}

// A file on disk wins over the bundled resource, and an empty one falls through to the bundle.
// With neither, the empty result fails to parse and the constructor throws.
juce::String imageText (const juce::String& image, const juce::File& folder)
{
    // Only a file inside the folder: a name with ".." or a root must not reach elsewhere.
    if (folder != juce::File())
        if (auto onDisk = folder.getChildFile (image); onDisk.isAChildOf (folder) && onDisk.existsAsFile())
            if (auto text = onDisk.loadFileAsString(); text.isNotEmpty())
                return text;
    const auto name = corvane::resources::resourceNameFor (image.toStdString());
    int size = 0;
    const auto* data = findBundledResourceAlt (name.c_str(), size);
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}
} // namespace

AppHeader::Node::Node (const juce::var& sceneNode, const juce::File& folder, const juce::String& stripId)
    : juce::TextButton (scene::text (sceneNode, "label"))
    , node (sceneNode)
{
    // Has to run before the svg field is read below, because it replaces that field in the scene
    // object.
    if (scene::text (node, "label") == "Pop out Transport readout")
        scene::set (node, "svg",
                    "<svg viewBox=\"0 0 20 20\"><rect x=\"6\" y=\"6\" width=\"11\" height=\"12\" rx=\"1\"/>"
                    "<path d=\"M13 6V2H2v12h4\"/></svg>");
    setComponentID (stripId + ".node." + juce::String (scene::integer (node, "index")));
    if (scene::text (node, "tag") == "BUTTON")
        transportRole = roleForLabel (scene::text (node, "label"));
    text = nodeText (node);
    interactive = isInteractive (node);
    // The second argument keeps child components clickable even when this node ignores the mouse.
    setInterceptsMouseClicks (interactive, true);
    setWantsKeyboardFocus (interactive);
    setToggleState (scene::flag (node, "selected") || scene::flag (node, "pressed"),
                    juce::dontSendNotification);
    // A missing opacity reads as 0, which makes the node fully transparent.
    setAlpha ((float) scene::number (node, "opacity"));

    if (const auto svg = scene::text (node, "svg"); svg.isNotEmpty())
    {
        if (const auto xml = juce::XmlDocument::parse (svg))
        {
            // Four space-separated values are needed: "0 0 20 20" gives 20 by 20. Anything else
            // leaves the icon size untouched, and paintButton strokes no icon without a positive
            // size.
            const auto viewBox = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ", {});
            if (viewBox.size() == 4)
            {
                iconViewWidth = viewBox[2].getFloatValue();
                iconViewHeight = viewBox[3].getFloatValue();
            }
            // Visits direct children, so shapes nested in a group element add nothing to the path.
            for (const auto* child : xml->getChildIterator())
            {
                const auto& tag = child->getTagName();
                if (tag == "path")
                    iconPath.addPath (juce::Drawable::parseSVGPath (child->getStringAttribute ("d")));
                else if (tag == "circle")
                {
                    const auto r = attribute (*child, "r");
                    // SVG gives centre and radius while addEllipse wants corner and size: centre
                    // 10, 10 with r 4 becomes 6, 6 and 8 by 8.
                    iconPath.addEllipse (attribute (*child, "cx") - r, attribute (*child, "cy") - r, 2 * r,
                                         2 * r);
                }
                else if (tag == "ellipse")
                {
                    const auto rx = attribute (*child, "rx"), ry = attribute (*child, "ry");
                    iconPath.addEllipse (attribute (*child, "cx") - rx, attribute (*child, "cy") - ry, 2 * rx,
                                         2 * ry);
                }
                else if (tag == "rect")
                    iconPath.addRoundedRectangle (attribute (*child, "x"), attribute (*child, "y"),
                                                  attribute (*child, "width"), attribute (*child, "height"),
                                                  attribute (*child, "rx"));
            }
        }
    }

    if (const auto image = scene::text (node, "image"); image.isNotEmpty())
    {
        if (const auto xml = juce::XmlDocument::parse (imageText (image, folder)))
            drawable = juce::Drawable::createFromSVG (*xml);
        // Covers artwork that was not found, is not XML or is not usable SVG. An unreadable inline
        // svg, by contrast, just leaves the node without an icon.
        if (drawable == nullptr)
            throw std::runtime_error ("Header brand artwork missing");
    }
}

AppHeader::Node::~Node() = default;
} // namespace mirelo
