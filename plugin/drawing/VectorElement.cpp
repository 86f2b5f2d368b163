#include "plugin/drawing/VectorElement.h"

#include "plugin/drawing/Layers.h"
#include "plugin/drawing/Scene.h"

#include <unordered_map>

namespace corvane::drawing
{
namespace
{
float attribute (const juce::var& attributes, const char* name)
{
    return attributes[name].toString().getFloatValue();
}

juce::Path vectorPath (const juce::var& layer)
{
    const auto tag = layer["tag"].toString();
    const auto a = layer["attributes"];
    juce::Path path;
    if (tag == "path")
        path = juce::Drawable::parseSVGPath (a["d"].toString());
    else if (tag == "rect")
        path.addRoundedRectangle (attribute (a, "x"), attribute (a, "y"), attribute (a, "width"),
                                  attribute (a, "height"), attribute (a, "rx"));
    else if (tag == "circle")
    {
        const auto r = attribute (a, "r");
        path.addEllipse (attribute (a, "cx") - r, attribute (a, "cy") - r, 2 * r, 2 * r);
    }
    else if (tag == "ellipse")
    {
        const auto rx = attribute (a, "rx"), ry = attribute (a, "ry");
        path.addEllipse (attribute (a, "cx") - rx, attribute (a, "cy") - ry, 2 * rx, 2 * ry);
    }
    else if (tag == "line")
    {
        path.startNewSubPath (attribute (a, "x1"), attribute (a, "y1"));
        path.lineTo (attribute (a, "x2"), attribute (a, "y2"));
    }
    else if (tag == "polyline" || tag == "polygon")
    {
        auto numbers = juce::StringArray::fromTokens (a["points"].toString(), " ,", "");
        numbers.removeEmptyStrings();
        for (int i = 0; i + 1 < numbers.size(); i += 2)
        {
            const juce::Point<float> point (numbers[i].getFloatValue(), numbers[i + 1].getFloatValue());
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        if (tag == "polygon" && !path.isEmpty())
            path.closeSubPath();
    }
    return path;
}

juce::AffineTransform transformOf (const juce::var& layer)
{
    const auto* m = layer["transform"].getArray();
    if (m == nullptr || m->size() != 6)
        return {};
    // SVG order a, b, c, d, e, f is JUCE's mat00, mat10, mat01, mat11, mat02, mat12.
    return { readFloat ((*m)[0]), readFloat ((*m)[2]), readFloat ((*m)[4]),
             readFloat ((*m)[1]), readFloat ((*m)[3]), readFloat ((*m)[5]) };
}

/** A face's layers, kept alive by the var so that no other object can take an address in use. */
struct Entry
{
    juce::var layer;
    PreparedVectorElement element;
};

std::int64_t builds = 0;

std::unordered_map<const juce::DynamicObject*, Entry>& cache()
{
    static std::unordered_map<const juce::DynamicObject*, Entry> entries;
    return entries;
}

/** Faces hold a few hundred layers; past this the process keeps building faces (tests, a host
    reopening editors of parsed copies), so the cache starts again rather than growing. */
constexpr std::size_t cacheCapacity = 16384;
} // namespace

PreparedVectorElement prepareVectorElement (const juce::var& layer)
{
    PreparedVectorElement prepared;
    prepared.path = vectorPath (layer);
    prepared.transform = transformOf (layer);
    prepared.empty = prepared.path.isEmpty();
    const auto stroke = layer["stroke"].isObject() ? std::max (readFloat (layer["strokeWidth"]), 0.0f) : 0.0f;
    if (layer["stroke"].isObject() && !prepared.empty)
    {
        const auto joint = layer["linejoin"].toString() == "round" ? juce::PathStrokeType::curved
                                                                   : juce::PathStrokeType::mitered;
        const auto cap = layer["linecap"].toString() == "round" ? juce::PathStrokeType::rounded
                                                                : juce::PathStrokeType::butt;
        // Stroking is most of a vector layer's cost; the outline is flattened finely enough for
        // an editor drawn at twice the design scale.
        juce::PathStrokeType (stroke, joint, cap)
            .createStrokedPath (prepared.outline, prepared.path, {}, 2.0f);
    }
    // Twice the stroke width leaves room for round caps and mitred corners.
    prepared.bounds =
        prepared.path.getBounds().expanded (stroke * 2.0f + 1.0f).transformedBy (prepared.transform);
    return prepared;
}

const PreparedVectorElement& preparedVectorElement (const juce::var& layer)
{
    const auto* object = layer.getDynamicObject();
    if (object == nullptr)
    {
        static const PreparedVectorElement nothing;
        return nothing;
    }
    auto& entries = cache();
    if (const auto found = entries.find (object); found != entries.end())
        return found->second.element;
    if (entries.size() >= cacheCapacity)
        entries.clear();
    ++builds;
    return entries.emplace (object, Entry { layer, prepareVectorElement (layer) }).first->second.element;
}

std::int64_t preparedVectorBuilds()
{
    return builds;
}

void paintSvgElement (juce::Graphics& g, const juce::var& element)
{
    const auto tag = element["tag"].toString();
    if (tag != "path" && tag != "rect" && tag != "circle" && tag != "line")
        return;
    // A missing "opacity" is the SVG default, 1: reading it as 0 would hide the element.
    paintVectorShape (g, element, colourFromSpec, 1.0f);
}
} // namespace corvane::drawing
