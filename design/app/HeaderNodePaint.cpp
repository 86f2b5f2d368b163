/*
 * Turns a node's scene fields and live state into pixels. paintButton works in layers: box or
 * meter, selection and override fills, hover, transport glyph, icon, artwork, texts and last the
 * focus ring, so a later layer covers an earlier one. The colour and font helpers read CSS-style
 * values recorded in the scene, and the state setters use parseColour too. The state setters
 * change flags or scene fields and ask for a repaint; nothing here writes back to the scene.
 */
#include "design/app/AppHeader.h"

#include "design/app/SceneValues.h"
#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/TokenLookup.h"

#include <regex>
#include <stdexcept>

namespace mirelo
{
namespace
{
juce::Colour token (std::string_view name)
{
    return corvane::tokens::colour (name, 0);
}

// Gives selection and override fills a 4 pixel corner on nodes that have no radius. The box and
// the hover tint keep the node's own radius, so they stay square there.
float cornerForFill (float radius)
{
    return radius > 0.0f ? radius : 4.0f;
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> b, float radius)
{
    if (radius > 0.0f)
        g.fillRoundedRectangle (b, radius);
    else
        g.fillRect (b);
}

// A font without coverage data counts as holding the character, so it is used as it is and no
// symbol font is looked up.
bool fontHolds (const juce::Font& font, juce::juce_wchar c)
{
    const auto* coverage = corvane::kit::coverageOf (font);
    return coverage == nullptr || coverage->contains (c);
}

juce::GlyphArrangement shape (const juce::Font& font, const juce::String& text, float x, float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    return glyphs;
}

// Works by code point, not byte, so a symbol that takes several UTF-8 bytes is one entry.
// paintTexts relies on this when it tests for a single character.
std::vector<juce::juce_wchar> decode (const juce::String& text)
{
    // juce::String already holds valid UTF-8; what could not be decoded arrived as U+FFFD.
    std::vector<juce::juce_wchar> characters;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        characters.push_back (p.getAndAdvance());
    return characters;
}

juce::Path roundedBar (float x, float y, float w, float h, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (x, y, w, h, corner);
    return path;
}
} // namespace

// Accepts comma-separated rgb() and rgba() text: "rgba(10, 20, 30, 0.5)" is stripped to
// "10,20,30,0.5" and split into four parts. Three parts mean an opaque colour. Fewer, as with
// empty text or a colour name, give transparent black, so a missing field paints nothing visible.
juce::Colour AppHeader::parseColour (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.retainCharacters ("0123456789.,"), ",", {});
    if (parts.size() < 3)
        return juce::Colours::transparentBlack;
    const auto alpha = parts.size() == 4 ? parts[3].getFloatValue() : 1.0f;
    // Colour channels come as 0 to 255 and are scaled down; alpha is already 0 to 1.
    return juce::Colour::fromFloatRGBA (parts[0].getFloatValue() / 255.0f, parts[1].getFloatValue() / 255.0f,
                                        parts[2].getFloatValue() / 255.0f, alpha);
}

// The family is matched with its double quotes, as the scene records it, and mono is tested first.
// Mono ignores the weight; serif switches to the title font at 600; other families go medium at
// 500 and bold at 700, so a weight of 600 is medium.
corvane::kit::Font AppHeader::fontForNode (const juce::var& node)
{
    const auto family = scene::text (node, "fontFamily");
    const auto weight = scene::number (node, "fontWeight");
    const char* role = "app-ui-font";
    if (family.contains ("\"Noto Sans Mono\""))
        role = "app-mono-font";
    else if (family.contains ("\"Noto Serif\""))
        role = weight >= 600 ? "app-title-font" : "app-serif-font";
    else if (weight >= 700)
        role = "app-ui-bold-font";
    else if (weight >= 500)
        role = "app-ui-medium-font";
    const auto size = (float) scene::number (node, "fontSize");
    corvane::kit::Font font = corvane::tokens::font (role, size, 0);
    // With fallback off, paintTexts decides per character which font stands in for a missing
    // glyph.
    font.setFallbackEnabled (false);
    font.setHeight (size);
    return font;
}

// Tries the symbol roles in their listed order and returns the first font that holds every
// character; it does not mix fonts within one text. Empty text matches no font.
std::optional<corvane::kit::Font> AppHeader::findSymbolFont (const juce::String& text, float height)
{
    const auto style = appstyle::context();
    for (const auto role : corvane::kit::symbolRoleNames)
    {
        auto font = style.fontByName (role, height);
        font.setFallbackEnabled (false);
        bool holdsAll = text.isNotEmpty();
        for (const auto c : decode (text))
            holdsAll = holdsAll && fontHolds (font.getFont(), c);
        if (holdsAll)
            return font;
    }
    return std::nullopt;
}

// For callers that cannot go on without a symbol font. paintTexts calls findSymbolFont instead,
// because it can fall back to the node's own font.
corvane::kit::Font AppHeader::symbolFontFor (const juce::String& text, float height)
{
    if (auto font = findSymbolFont (text, height))
        return *font;
    throw std::invalid_argument ("Symbol is absent from bundled app subsets");
}

// Shapes sit near the origin in pixels and paintButton centres them by their bounds, so just their
// size and proportions matter here. The active flag affects play alone.
juce::Path AppHeader::transportGlyph (TransportRole role, bool active)
{
    juce::Path path;
    switch (role)
    {
        case TransportRole::returnToStart:
            path = roundedBar (0.0f, 0.0f, 2.4f, 13.0f, 0.8f);
            // The apex is at x 4, pointing left at the bar, which ends at 2.4.
            path.addTriangle (14.4f, 0.0f, 14.4f, 13.0f, 4.0f, 6.5f);
            break;
        case TransportRole::play:
            // Active play shows two pause bars, 10.6 wide in all. Otherwise it is an equilateral
            // triangle with side 14, whose width is 14 * 0.866 = 12.124.
            if (active)
            {
                path = roundedBar (0.0f, 0.0f, 3.6f, 13.0f, 0.8f);
                path.addRoundedRectangle (7.0f, 0.0f, 3.6f, 13.0f, 0.8f);
            }
            else
                path.addTriangle (0.0f, 0.0f, 0.0f, 14.0f, 12.124f, 7.0f);
            break;
        case TransportRole::stop:
            path = roundedBar (0.0f, 0.0f, 11.5f, 11.5f, 1.4f);
            break;
        case TransportRole::record:
            path.addEllipse (0.0f, 0.0f, 13.0f, 13.0f);
            break;
        case TransportRole::playFromSelection:
            // The upright and the two short stubs at top and bottom form a bracket that opens
            // towards the triangle.
            path = roundedBar (0.0f, 0.0f, 2.2f, 13.0f, 0.8f);
            path.addRoundedRectangle (0.0f, 0.0f, 4.6f, 2.2f, 0.8f);
            path.addRoundedRectangle (0.0f, 10.8f, 4.6f, 2.2f, 0.8f);
            path.addTriangle (7.2f, 0.0f, 7.2f, 13.0f, 18.4f, 6.5f);
            break;
        case TransportRole::none:
            break;
    }
    return path;
}

// Paints background colour, then gradient, then border, all inside the given box. The box may be
// smaller than the node: a meter passes just its lit part.
void AppHeader::paintNodeBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& node,
                              float radius)
{
    g.setColour (parseColour (scene::text (node, "background")));
    fillRounded (g, box, radius);

    const auto image = scene::text (node, "backgroundImage");
    if (image.length() > 15 && image.startsWith ("linear-gradient("))
    {
        std::vector<juce::Colour> colours;
        // Static, so the pattern is compiled once. It picks out rgb() and rgba() colours; stop
        // positions between them are dropped.
        static const std::regex colourPattern (R"(rgba?\([^)]*\))");
        const auto imageText = image.toStdString();
        for (std::sregex_iterator it (imageText.begin(), imageText.end(), colourPattern), end; it != end;
             ++it)
            colours.push_back (parseColour (juce::String (it->str())));
        if (colours.size() >= 2)
        {
            // Without "to top" or "to right" the gradient runs downwards, which also applies to
            // directions given as angles.
            const bool toTop = image.contains ("to top"), toRight = image.contains ("to right");
            const auto startY = toTop ? box.getBottom() : box.getY();
            const auto end = toRight ? juce::Point (box.getRight(), box.getY())
                                     : juce::Point (box.getX(), toTop ? box.getY() : box.getBottom());
            juce::ColourGradient gradient (colours.front(), box.getX(), startY, colours.back(), end.x, end.y,
                                           false);
            const auto last = (double) (colours.size() - 1);
            // The constructor took the first and last colours, so this adds the inner ones at even
            // steps: with five colours they land at 0.25, 0.5 and 0.75. Two colours add none.
            for (std::size_t i = 1; i + 1 < colours.size(); ++i)
                gradient.addColour ((double) i / last, colours[i]);
            g.setGradientFill (gradient);
            fillRounded (g, box, radius);
        }
    }

    // A stroke is centred on its outline, so the box is moved in by half the width: a border of 2
    // is drawn 1 pixel in and covers the outer 2 pixels without being clipped.
    if (const auto w = (float) scene::number (node, "borderWidth"); w > 0.0f)
    {
        g.setColour (parseColour (scene::text (node, "borderColour")));
        g.drawRoundedRectangle (box.reduced (w / 2.0f), radius, w);
    }
}

void AppHeader::Node::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const auto r = (float) scene::number (node, "radius");
    // Cleared on each paint, so the bounds of a glyph that is no longer drawn do not linger.
    glyphBounds = {};

    // setMeterLevels adds this field, which turns the node into a bar: a faint track with the
    // node's own box filled up from the bottom. At level 0.25 a node 40 high lights its lowest 10
    // pixels.
    if (node.hasProperty ("meterLevel"))
    {
        g.setColour (token ("--text").withAlpha (0.22f));
        g.fillRect (b);
        const auto level = (float) scene::number (node, "meterLevel");
        if (level > 0.0f)
            paintNodeBox (g, b.withTop (b.getBottom() - b.getHeight() * level), node, r);
    }
    else
        paintNodeBox (g, b, node, r);

    if (navSelected && scene::hasClass (node, "nav-item"))
    {
        g.setColour (token ("--selected"));
        fillRounded (g, b, cornerForFill (r));
    }
    if (overrideOn)
    {
        g.setColour (overrideFill);
        fillRounded (g, b, cornerForFill (r));
    }
    // Pressed wins over hovered when both are set, giving the stronger tint.
    if ((highlighted || down) && interactive)
    {
        g.setColour (token ("--text").withAlpha (down ? 0.09f : 0.04f));
        fillRounded (g, b, r);
    }

    if (transportRole != TransportRole::none)
    {
        // Works on a fresh path per paint, moved so the centre of its bounds meets the centre of
        // the node.
        auto glyph = transportGlyph (transportRole, glyphActive);
        const auto centre = glyph.getBounds().getCentre();
        glyph.applyTransform (juce::AffineTransform::translation (b.getCentre() - centre));
        glyphBounds = glyph.getBounds();
        // Record stays red whether or not it is lit; the value is repeated as recordRed in
        // HeaderState.cpp, so change both together. Other roles take the override colour while it
        // is on.
        g.setColour (transportRole == TransportRole::record ? juce::Colour (0xffed485b)
                     : overrideOn                           ? overrideGlyph
                                                            : parseColour (scene::text (node, "colour")));
        g.fillPath (glyph);
    }

    // The size test also prevents a division by zero below.
    if (!iconPath.isEmpty() && iconViewWidth > 0.0f && iconViewHeight > 0.0f)
    {
        // A copy is scaled so the stored path stays in viewBox units for the next paint. Width and
        // height scale separately, while the line follows the width: a 20 unit viewBox on a node
        // 30 wide gives 1.5 and a line of 2.475.
        auto icon = iconPath;
        icon.applyTransform (
            juce::AffineTransform::scale (b.getWidth() / iconViewWidth, b.getHeight() / iconViewHeight));
        g.setColour (parseColour (scene::text (node, "colour")));
        g.strokePath (icon,
                      juce::PathStrokeType (b.getWidth() * 1.65f / iconViewWidth,
                                            juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (drawable != nullptr)
        drawable->drawWithin (g, b, juce::RectanglePlacement::stretchToFit, 1.0f);

    if (transportRole == TransportRole::none)
        paintTexts (g, b);

    if (hasKeyboardFocus (false))
    {
        g.setColour (token ("--text"));
        g.drawRoundedRectangle (b.reduced (2.0f), r, 1.0f);
    }
}

// Text bounds are recorded in the scene's coordinates, so the node's own origin is subtracted to
// get local positions.
void AppHeader::Node::paintTexts (juce::Graphics& g, juce::Rectangle<float> b)
{
    const auto* texts = scene::array (node, "texts");
    if (texts == nullptr || texts->isEmpty())
        return;
    const auto font = fontForNode (node).getFont();
    const auto size = (float) scene::number (node, "fontSize");
    const auto* nodeBounds = scene::array (node, "bounds");
    const auto nodeX = (float) scene::element (nodeBounds, 0), nodeY = (float) scene::element (nodeBounds, 1);
    const bool centreMode = scene::text (node, "classes") == "mode";
    g.setColour (parseColour (scene::text (node, "colour")));

    for (const auto& entry : *texts)
    {
        const auto value = scene::text (entry, "text");
        const auto* box = scene::array (entry, "bounds");
        auto x = (float) scene::element (box, 0) - nodeX;
        // Centres the font's line height in the entry's box, then goes down by the ascent. With an
        // entry 10 below the node's top, 20 high, and a font of height 14 and ascent 11, the
        // baseline is 10 + 3 + 11 = 24.
        const auto baseline = (float) scene::element (box, 1) - nodeY +
                              ((float) scene::element (box, 3) - font.getHeight()) / 2.0f + font.getAscent();
        const auto characters = decode (value);
        // A button showing one character that is neither letter nor digit has that character
        // centred in the node, ignoring its recorded position.
        const bool symbolButton = scene::text (node, "tag") == "BUTTON" && characters.size() == 1 &&
                                  !juce::CharacterFunctions::isLetterOrDigit (characters.front());
        float dx = 0.0f;
        // Measures the whole string in the node's font and shifts it so its middle meets the
        // node's middle. Subtracting x cancels the recorded start, and the shift is fixed before x
        // begins to advance.
        if (centreMode)
            dx = b.getCentreX() - shape (font, value, 0.0f, 0.0f).getBoundingBox (0, -1, true).getCentreX() -
                 x;

        // Characters are shaped one at a time because each may need a different font, so there is
        // no kerning between neighbours.
        for (const auto c : characters)
        {
            const auto one = juce::String::charToString (c);
            auto chosen = font;
            if (!juce::CharacterFunctions::isWhitespace (c) && !fontHolds (font, c))
                if (const auto symbol = findSymbolFont (one, size))
                {
                    chosen = symbol->getFont(); // none holds it: the node's own font draws it
                    // A symbol font's tall line spacing would shrink its em to a speck at the
                    // node's height: set it at the em the scene was measured with.
                    if (const auto em = corvane::kit::emPerHeightOf (chosen); em > 0.0f)
                        chosen.setHeight (size / em);
                }
            auto glyphs = shape (chosen, one, x, baseline);
            if (symbolButton)
            {
                const auto outline = glyphs.getBoundingBox (0, -1, true);
                const auto offset = b.getCentre() - outline.getCentre();
                glyphs.moveRangeOfGlyphs (0, -1, offset.x, offset.y);
                glyphBounds = outline.translated (offset.x, offset.y);
            }
            else
                glyphs.moveRangeOfGlyphs (0, -1, dx, 0.0f);
            glyphs.draw (g);
            // Advances by the width in the font actually used, which may be a symbol font.
            x += chosen.getStringWidthFloat (one);
        }
    }
}
} // namespace mirelo
