/*
 * Paints a theme node's layers and texts in one merged order, and holds the painters for each kind
 * of item. paintLayers checks conditions and hands surfaces, art and vector shapes to their
 * painters, and texts to paintSceneText. Button painting builds small theme nodes, with pressed
 * looks mixed in, and goes through the same path. Embedded files are reached through the scene's
 * resource function, and vector shapes may keep a rendered picture in their prepared element for
 * later paints.
 */
#include "plugin/drawing/Layers.h"

#include "design/kit/KitText.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Surface.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
// A layer of another kind paints nothing. Conditions are not looked at here; paintLayers has done
// so before the call.
void paintLayer (juce::Graphics& g, const Scene& scene, const juce::var& layer)
{
    const auto kind = layer["kind"].toString();
    if (kind == "surface")
        paintSurface (g, readRect (layer["bounds"]), layer, false);
    else if (kind == "art")
        paintArtLayer (g, scene, layer);
    else if (kind == "vector")
        paintVectorLayer (g, layer);
}

// Each character of separators splits, and empty pieces are dropped, so "0, 0, 24, 24" with " ,"
// gives four tokens rather than seven.
juce::StringArray splitNumbers (const juce::String& text, const char* separators)
{
    juce::StringArray tokens;
    tokens.addTokens (text, separators, "");
    tokens.removeEmptyStrings();
    return tokens;
}

/** An embedded file, by pointer: the image cache keys decoded images by the data's address, so
    the module's own bytes are handed on, never a copy. */
struct Resource
{
    const char* data = nullptr;
    int size = 0;

    bool empty() const { return data == nullptr || size <= 0; }
    juce::String text() const { return juce::String::fromUTF8 (data, size); }
};

Resource resourceData (const Scene& scene, const juce::String& fileName)
{
    Resource resource;
    // The name is a temporary that lives only until this call ends. Without a resource function
    // the result stays empty(), which callers test before use.
    if (scene.resource)
        resource.data = scene.resource (artResourceName (fileName).toRawUTF8(), resource.size);
    return resource;
}

/** The fractions of a "position" of two percentage tokens; anything else centres. */
juce::Point<float> positionFractions (const juce::String& position)
{
    const auto tokens = splitNumbers (position, " ");
    if (tokens.size() != 2)
        return { 0.5f, 0.5f };
    auto fraction = [] (const juce::String& token)
    { return token.endsWith ("%") ? token.dropLastCharacters (1).getFloatValue() / 100.0f : 0.5f; };
    return { fraction (tokens[0]), fraction (tokens[1]) };
}

// Parses the SVG anew on each call and hands the drawable to the caller. Null means empty data or
// text that is not XML, or that JUCE could not build a drawable.
std::unique_ptr<juce::Drawable> drawableOf (const Resource& data)
{
    if (data.empty())
        return nullptr;
    const auto xml = juce::parseXML (data.text());
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

void paintSvgArt (juce::Graphics& g, const Scene& scene, const juce::var& layer, const Resource& data)
{
    const auto drawable = drawableOf (data);
    if (drawable == nullptr)
        return;

    // Only the horizontal ends are told apart: 0% or less aligns left, 100% or more aligns right,
    // and a value between them, such as 30%, centres. Vertically the art is centred whatever the
    // position says.
    int horizontal = juce::RectanglePlacement::xMid;
    const auto tokens = splitNumbers (layer["position"].toString(), " ");
    if (tokens.size() == 2 && tokens[0].endsWith ("%"))
    {
        const auto value = tokens[0].dropLastCharacters (1).getFloatValue();
        if (value <= 0.0f)
            horizontal = juce::RectanglePlacement::xLeft;
        else if (value >= 100.0f)
            horizontal = juce::RectanglePlacement::xRight;
    }
    const juce::RectanglePlacement placement (horizontal | juce::RectanglePlacement::yMid);
    // Fitting the view box, not the drawn shapes, keeps the margins the SVG has around its
    // artwork.
    const auto source = parseViewBox (scene, layer["file"].toString());
    const auto transform = placement.getTransformToFit (source, readRect (layer["bounds"]));
    drawable->draw (g, readFloat (layer["opacity"]), transform);
}

/** Scales every pixel's alpha by a vertical ramp from clear at start to opaque at end. */
void applyMask (juce::Image& image, const juce::String& mask)
{
    // Only tokens ending in % are read, so colours and direction words have no effect. The first
    // two are start and end; a single one is the end, with the start at 0.
    const auto inner = mask.fromFirstOccurrenceOf ("(", false, false);
    juce::Array<float> percents;
    for (const auto& token : splitNumbers (inner, " ,)"))
        if (token.endsWith ("%"))
            percents.add (token.dropLastCharacters (1).getFloatValue() / 100.0f);
    float start = 0.0f, end = 0.0f;
    if (percents.size() >= 2)
        start = percents[0], end = percents[1];
    else if (percents.size() == 1)
        end = percents[0];

    const auto height = (float) image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // With 20% and 60% on an image 200 high, the ramp runs from row 40 to row 120, and row 80
        // gets 0.5. The division is reached only when top < y < bottom, so it cannot be by zero.
        const auto top = height * start, bottom = height * end;
        float factor;
        if (y <= top)
            factor = 0.0f;
        else if (y >= bottom)
            factor = 1.0f;
        else
            factor = ((float) y - top) / (bottom - top);
        for (int x = 0; x < image.getWidth(); ++x)
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->multiplyAlpha (factor);
    }
}

void paintBitmapArt (juce::Graphics& g, const juce::var& layer, const Resource& data)
{
    const auto image = juce::ImageCache::getFromMemory (data.data, data.size);
    if (!image.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    const auto box = readRect (layer["bounds"]);
    // A clip object brings its own bounds and corner radii; otherwise the layer's box with its
    // single radius is the limit. This also trims what "cover" draws outside the box.
    const auto clip = layer["clip"];
    if (clip.isObject())
        g.reduceClipRegion (roundedBoxPath (readRect (clip["bounds"]), clip["radii"], 0.0f));
    else
        g.reduceClipRegion (roundedBoxPath (box, {}, readFloat (layer["radius"])));

    const auto scaleX = box.getWidth() / (float) image.getWidth();
    const auto scaleY = box.getHeight() / (float) image.getHeight();
    // The larger scale fills the box and the smaller one fits inside it. For a 400 by 200 image in
    // a 100 by 100 box, "cover" takes 0.5 and draws 200 by 100, while other fits take 0.25 and
    // draw 100 by 50.
    const auto scale =
        layer["fit"].toString() == "cover" ? std::max (scaleX, scaleY) : std::min (scaleX, scaleY);
    const auto drawnW = (float) image.getWidth() * scale, drawnH = (float) image.getHeight() * scale;
    const auto fractions = positionFractions (layer["position"].toString());
    // The fraction shares out the spare room, which is negative when the image overflows: 100 -
    // 200 at 0.5 shifts it left by 50.
    const juce::Rectangle<float> drawn (box.getX() + (box.getWidth() - drawnW) * fractions.x,
                                        box.getY() + (box.getHeight() - drawnH) * fractions.y, drawnW,
                                        drawnH);
    g.setOpacity (readFloat (layer["opacity"]));

    const auto mask = layer["mask"].toString();
    if (!mask.contains ("linear-gradient"))
    {
        g.drawImage (image, drawn);
        return;
    }

    // The mask's percentages refer to the box, not to the image, so the picture is first composed
    // at box size. Sizes are kept at 1 or more so that the image is valid.
    juce::Image composed (juce::Image::ARGB, std::max (1, (int) std::lrint (box.getWidth())),
                          std::max (1, (int) std::lrint (box.getHeight())), true, juce::SoftwareImageType());
    {
        juce::Graphics cg (composed);
        // Drawn at full opacity relative to the box's corner; the layer's opacity, set on g, is
        // applied once, when the result is copied.
        cg.drawImage (image, drawn - box.getPosition());
    }
    applyMask (composed, mask);
    g.drawImageAt (composed, (int) std::lrint (box.getX()), (int) std::lrint (box.getY()));
}

// The cast picks the 0 to 255 overload of withAlpha; the float one expects 0 to 1. Alpha 200 at
// factor 0.5 becomes 100, and a factor above 1 stops at 255.
juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    return colour.withAlpha (
        (juce::uint8) juce::jlimit (0, 255, (int) std::lrint (colour.getAlpha() * factor)));
}

// The fallback is for a missing property only; an opacity stored as 0 stays 0.
float presentOr (const juce::var& node, const char* key, float fallback)
{
    return node.hasProperty (key) ? readFloat (node[key]) : fallback;
}
} // namespace

// Forms the identifier under which a file is embedded: "knob-ring.svg" becomes "knobring_svg".
juce::String artResourceName (const juce::String& fileName)
{
    return fileName.removeCharacters ("-").replaceCharacter ('.', '_');
}

// Merges two lists that must each be in ascending "order" already, as nothing is sorted here. On a
// tie the layer goes first, so the text lies on top: layers 1 and 4 with texts 2 and 4 paint as
// layer 1, text 2, layer 4, text 4.
void paintLayers (juce::Graphics& g, const Scene& scene, const juce::var& theme, const ValueSource& values)
{
    const auto* layers = theme["layers"].getArray();
    const auto* texts = theme["texts"].getArray();
    const int layerCount = layers ? layers->size() : 0, textCount = texts ? texts->size() : 0;
    int li = 0, ti = 0;
    while (li < layerCount || ti < textCount)
    {
        const bool takeLayer = li < layerCount && (ti >= textCount || readFloat ((*layers)[li]["order"]) <=
                                                                          readFloat ((*texts)[ti]["order"]));
        if (takeLayer)
        {
            const auto& layer = (*layers)[li++];
            if (conditionHolds (layer, values))
                paintLayer (g, scene, layer);
            continue;
        }
        const auto& text = (*texts)[ti++];
        // Readout texts show live values, so they are left to their own painter.
        if ((bool) text["readout"] || !conditionHolds (text, values))
            continue;
        // An empty result from fitTextToBox means the text needs no cutting, and paintSceneText
        // then uses the item's own text.
        paintSceneText (g, text, scene.fitTexts ? fitTextToBox (text) : juce::String(), false,
                        juce::Justification::centredLeft);
    }
}

namespace
{
/** The items of list whose key names the owner, as their pressed look when pressed. */
juce::Array<juce::var> ownedItems (const juce::var& list, const char* key, const juce::String& owner,
                                   bool pressed, const juce::String& pressedInk)
{
    juce::Array<juce::var> owned;
    if (const auto* items = list.getArray())
        for (const auto& item : *items)
        {
            if (item[key].toString() != owner)
                continue;
            if (!pressed)
            {
                // Unpressed items are shared with the scene, not cloned, so the returned list must
                // only be read.
                owned.add (item);
                continue;
            }
            auto copy = item.clone();
            auto* object = copy.getDynamicObject();
            if (object == nullptr)
                continue;
            // The ink is set before the "pressed" properties are copied over, so a "colour" among
            // those wins.
            if (item.hasProperty ("text"))
                object->setProperty ("colour", pressedInk);
            const auto look = item["pressed"];
            if (auto* pressedLook = look.getDynamicObject())
                for (const auto& property : pressedLook->getProperties())
                    object->setProperty (property.name, property.value);
            owned.add (copy);
        }
    return owned;
}
} // namespace

// Buttons are painted one after another, so "order" ranks items only within a button. An index
// outside the list, such as -1, shows none as pressed.
void paintButtonLayers (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                        const juce::StringArray& buttonIds, int pressedIndex)
{
    const auto theme = themeOf (scene.root);
    const auto ink = Scene::themeRole (scene.root, "--kit-value-ink");
    // The ink is written as CSS text, alpha included, because paintSceneText parses an item's
    // colour from a string.
    const auto pressedInk = "rgba(" + juce::String (ink.getRed()) + ", " + juce::String (ink.getGreen()) +
                            ", " + juce::String (ink.getBlue()) + ", " + juce::String (ink.getFloatAlpha()) +
                            ")";
    for (int i = 0; i < buttonIds.size(); ++i)
    {
        // An empty id would match each item that has no owner, since a missing property reads as
        // an empty string. Skipping it keeps the other indices in step with pressedIndex.
        if (buttonIds[i].isEmpty())
            continue;
        const bool pressed = i == pressedIndex;
        auto* node = new juce::DynamicObject();
        node->setProperty ("layers",
                           ownedItems (theme["layers"], "controlId", buttonIds[i], pressed, pressedInk));
        node->setProperty ("texts", ownedItems (theme["texts"], "owner", buttonIds[i], pressed, pressedInk));
        paintLayers (g, scene, juce::var (node), values);
    }
}

void paintArtLayer (juce::Graphics& g, const Scene& scene, const juce::var& layer)
{
    const auto file = layer["file"].toString();
    const auto data = resourceData (scene, file);
    if (data.empty())
        return;
    if (file.endsWith (".svg"))
        paintSvgArt (g, scene, layer, data);
    else
        paintBitmapArt (g, layer, data);
}

std::unique_ptr<juce::Drawable> loadSvg (const Scene& scene, const juce::String& fileName)
{
    return drawableOf (resourceData (scene, fileName));
}

// Falls back to a unit square when the file is empty, is not XML or has no view box of four
// numbers. Its size of 1 by 1 keeps a fit from dividing by zero.
juce::Rectangle<float> parseViewBox (const Scene& scene, const juce::String& fileName)
{
    const auto data = resourceData (scene, fileName);
    if (data.empty())
        return { 0, 0, 1, 1 };
    const auto xml = juce::parseXML (data.text());
    if (xml == nullptr || !xml->hasAttribute ("viewBox"))
        return { 0, 0, 1, 1 };
    const auto numbers = splitNumbers (xml->getStringAttribute ("viewBox"), " ,");
    if (numbers.size() != 4)
        return { 0, 0, 1, 1 };
    return { numbers[0].getFloatValue(), numbers[1].getFloatValue(), numbers[2].getFloatValue(),
             numbers[3].getFloatValue() };
}

void paintVectorLayer (juce::Graphics& g, const juce::var& layer)
{
    // A missing "opacity" is the SVG default, 1.
    paintVectorShape (g, layer, readInk, 1.0f);
}

namespace
{
// Draws an element directly, or through a picture kept in it when keepPicture is set. The kept
// picture is reused while scale, fill and stroke match; the path is not compared, so a changed
// shape needs a newly prepared element.
void paintElement (juce::Graphics& g, const juce::var& layer, const PreparedVectorElement& element,
                   InkReader inkOf, float missingOpacity, bool keepPicture)
{
    if (element.empty || !needsPainting (g, element.bounds))
        return;
    const auto opacity = presentOr (layer, "opacity", missingOpacity);
    const bool filled = layer["fill"].isObject(), stroked = layer["stroke"].isObject();
    // The opacities multiply: an opaque fill with fillOpacity 0.5 and opacity 0.8 gets 0.4, an
    // alpha of 102.
    const auto fill =
        filled ? withAlphaScaled (inkOf (layer["fill"]), presentOr (layer, "fillOpacity", 1.0f) * opacity)
               : juce::Colours::transparentBlack;
    const auto stroke = stroked ? withAlphaScaled (inkOf (layer["stroke"]),
                                                   presentOr (layer, "strokeOpacity", 1.0f) * opacity)
                                : juce::Colours::transparentBlack;
    const auto draw = [&] (juce::Graphics& target)
    {
        // This changes the target's transform for good, so the target is either saved beforehand
        // or thrown away afterwards.
        target.addTransform (element.transform);
        if (filled)
        {
            target.setColour (fill);
            target.fillPath (element.path);
        }
        if (stroked)
        {
            target.setColour (stroke);
            // The outline is the stroke as a closed shape, so it is filled rather than stroked.
            target.fillPath (element.outline);
        }
    };

    // Pictures are made for elements up to a quarter of a face; larger ones (backdrops) are
    // drawn directly rather than held as megabytes.
    constexpr float largestPicture = 768.0f;
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = element.bounds * scale;
    // A scale of 0 or less must go this way too, because the copy below divides by it.
    if (!keepPicture || scale <= 0.0f || device.getWidth() > largestPicture ||
        device.getHeight() > largestPicture)
    {
        juce::Graphics::ScopedSaveState saved (g);
        draw (g);
        return;
    }
    auto& picture = element.picture;
    if (picture.image.isNull() || picture.scale != scale || picture.fill != fill.getARGB() ||
        picture.stroke != stroke.getARGB())
    {
        // The picture keeps the element's own sub-pixel position, so copying it at whole pixels
        // puts every edge where drawing it directly would.
        const juce::Point<int> origin ((int) std::floor (device.getX()), (int) std::floor (device.getY()));
        // Covers each pixel the element touches plus one spare: 10.3 to 20.6 starts at 10 and is
        // 21 - 10 + 1 = 12 pixels wide.
        juce::Image image (juce::Image::ARGB,
                           std::max (1, (int) std::ceil (device.getRight()) - origin.x + 1),
                           std::max (1, (int) std::ceil (device.getBottom()) - origin.y + 1), true);
        {
            juce::Graphics target (image);
            // The element's own transform is added later but applies first, so points go to design
            // units, then to device pixels, then to the picture's corner.
            target.addTransform (
                juce::AffineTransform::scale (scale).translated ((float) -origin.x, (float) -origin.y));
            draw (target);
        }
        picture = { image, origin, scale, fill.getARGB(), stroke.getARGB() };
    }
    // Dividing by the scale cancels the one in g, so picture pixels keep their size. At scale 2,
    // an origin of 20, 30 lands at 10, 15 in design units.
    g.drawImageTransformed (
        picture.image, juce::AffineTransform::translation ((float) picture.origin.x, (float) picture.origin.y)
                           .scaled (1.0f / scale));
}
} // namespace

void paintVectorShape (juce::Graphics& g, const juce::var& layer, InkReader inkOf, float missingOpacity)
{
    paintElement (g, layer, preparedVectorElement (layer), inkOf, missingOpacity, true);
}

// The caller supplies the prepared element, and its kept picture is neither used nor replaced.
void paintPreparedVector (juce::Graphics& g, const juce::var& layer, const PreparedVectorElement& element,
                          InkReader inkOf, float missingOpacity)
{
    paintElement (g, layer, element, inkOf, missingOpacity, false);
}

// An empty replacement selects the item's own text, so this cannot be used to show a blank.
// Ideographic spaces become plain ones.
void paintSceneText (juce::Graphics& g, const juce::var& item, const juce::String& replacement, bool useBox,
                     juce::Justification justification)
{
    const bool own = replacement.isEmpty();
    const auto text =
        (own ? item["text"].toString() : replacement).replaceCharacter ((juce::juce_wchar) 0x3000, ' ');
    // Outside the box mode the measured width gets 8 units of slack, so text that comes out
    // slightly wider still has room.
    const auto area =
        useBox ? readRect (item["box"])
               : juce::Rectangle<float> (readFloat (item["x"]), readFloat (item["y"]),
                                         readFloat (item["width"]) + 8.0f, readFloat (item["height"]));
    const auto colour = parseCssColour (item["colour"].toString());
    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (withAlphaScaled (colour, presentOr (item, "opacity", 1.0f)));
    // The stored width belongs to the item's own text, so a replacement passes 0 instead.
    kit::resolveSymbolFonts (g, text, area, cssFontFor (item).getFont(), justification,
                             own ? readFloat (item["width"]) : 0.0f);
}

juce::String fitTextToBox (const juce::var& item)
{
    const auto box = item["box"];
    if (!box.isArray())
        return {};
    const auto boxWidth = readFloat (at (box, 2));
    if (boxWidth <= 0.0f || boxWidth + 2.0f >= readFloat (item["width"]))
        return {};
    const auto font = cssFontFor (item).getFont();
    auto text = item["text"].toString();
    if (font.getStringWidthFloat (text) <= boxWidth + 1.0f)
        return {};
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // Drops one character at a time and measures without trailing spaces, so no gap is left before
    // the ellipsis. At least one character remains, even if that is still too wide.
    while (text.length() >= 2 && font.getStringWidthFloat (text.trimEnd() + ellipsis) > boxWidth)
        text = text.dropLastCharacters (1);
    return text.trimEnd() + ellipsis;
}

void paintWideCentredText (juce::Graphics& g, const juce::var& item, const juce::String& replacement)
{
    auto copy = item.clone();
    if (auto* object = copy.getDynamicObject())
    {
        // Gives a replacement longer than the original room on both sides: an item at 100 with
        // width 40 has its middle at 120, so x becomes -30. The change is made on a clone, leaving
        // the scene's item alone.
        object->setProperty ("x", readFloat (item["x"]) + readFloat (item["width"]) / 2.0f - 150.0f);
        object->setProperty ("width", 300);
    }
    paintSceneText (g, copy, replacement, false, juce::Justification::centred);
}
} // namespace corvane::drawing
