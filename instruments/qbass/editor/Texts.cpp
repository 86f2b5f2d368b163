/*
 * Paints the face's text items and icons from layout data, replacing sample wording with what the
 * processor holds at that moment. For each text belonging to the requested owner, paintTexts asks
 * liveText for the string and its drawing hints, then settles colour, font and box before picking
 * one drawing route. Characters missing from the text's font are detected by glyph coverage and
 * drawn from symbol fonts, run by run. Icons take a separate path: their outlines become SVG
 * drawables, kept in a cache that later paints reuse.
 */
#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/NamedResources.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "instruments/qbass/editor/FaceInk.h"

#include <array>
#include <cmath>

namespace corvane::qbass
{
namespace
{
using ink::entries;
using ink::token;

constexpr juce::juce_wchar fullStar = 0x2605, emptyStar = 0x2606, chevron = 0x2304;
constexpr juce::juce_wchar romanThree = 0x2162, ideographicSpace = 0x3000;

juce::String charText (juce::juce_wchar character)
{
    return juce::String::charToString (character);
}

const platform::GlyphCoverage& displayCoverage()
{
    // Built on the first call and kept for the life of the program, so the font is parsed once. A
    // missing resource leaves the coverage empty, which hasGlyph reads as unknown, not as lacking
    // every character.
    static const platform::GlyphCoverage coverage = []
    {
        int size = 0;
        const auto* data = ::corvane::resources::getNamedResource ("InterBold_ttf", size);
        return data != nullptr && size > 0 ? platform::GlyphCoverage (data, (std::size_t) size)
                                           : platform::GlyphCoverage();
    }();
    return coverage;
}

/** Whether the text's own font draws the character; a typeface whose file we cannot read is
    trusted with every character. */
bool hasGlyph (const juce::Font& font, bool display, juce::juce_wchar character)
{
    if (display)
        return displayCoverage().isEmpty() || displayCoverage().contains (character);
    const auto* coverage = kit::embeddedCoverage (font);
    return coverage == nullptr || coverage->contains (character);
}

/** The first symbol font holding the character, if one does. */
std::optional<juce::Font> symbolFontHolding (juce::juce_wchar character, float height)
{
    for (auto role : kit::symbolRoleNames)
    {
        auto font = kit::symbolFontAtEm (role, height);
        // A font with no readable coverage is passed over here, the opposite of hasGlyph: a
        // fallback has to be known to hold the character. The order of symbolRoleNames decides
        // which font wins.
        if (const auto* coverage = kit::embeddedCoverage (font);
            coverage != nullptr && coverage->contains (character))
            return font;
    }
    return std::nullopt;
}

/** A value in decibels with at most two decimals and no trailing zeros: "0 dB", "-3.5 dB". */
juce::String decibelText (double value)
{
    auto text = juce::String (value, 2);
    // Trimming is limited to text with a decimal point, as otherwise "10" would become "1". With
    // it, "-3.50" becomes "-3.5" and "10.00" becomes "10." and then "10".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A small negative such as -0.001 is formatted as "-0.00" and trimmed to "-0", so the sign is
    // dropped here.
    if (text == "-0")
        text = "0";
    return text + " dB";
}

/** Lines at every break; a trailing break gives a last, empty line. */
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    // Removing carriage returns first makes a CR LF pair count as one break: "a\r\nb\n" gives "a",
    // "b" and an empty line.
    auto rest = text.removeCharacters ("\r");
    for (int at = rest.indexOfChar ('\n'); at >= 0; at = rest.indexOfChar ('\n'))
    {
        lines.add (rest.substring (0, at));
        rest = rest.substring (at + 1);
    }
    lines.add (rest);
    return lines;
}

// Uses the colour already set on g but the font passed in, and applies no box, so long text is not
// cut off.
void drawOnBaseline (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x,
                     float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    glyphs.draw (g);
}

/** One line on a baseline in runs: what the font lacks comes from the first symbol font holding
    it, and a character none holds takes a space's width. JUCE 7 cannot fall back by itself. */
void drawInRuns (juce::Graphics& g, const juce::String& text, const juce::Font& font, bool display,
                 juce::Point<float> start)
{
    auto pen = start.x;
    juce::String run;
    const auto flush = [&]
    {
        if (run.isEmpty())
            return;
        drawOnBaseline (g, font, run, pen, start.y);
        // The pen moves by the width of the run just drawn, so the next run or symbol starts where
        // this one ended.
        pen += font.getStringWidthFloat (run);
        run.clear();
    };
    for (auto c : text)
    {
        if (hasGlyph (font, display, c))
        {
            run += charText (c);
            continue;
        }
        // The pending run must be drawn before the symbol, because both take their position from
        // the shared pen.
        flush();
        if (const auto symbol = symbolFontHolding (c, font.getHeight()))
        {
            drawOnBaseline (g, *symbol, charText (c), pen, start.y);
            pen += symbol->getStringWidthFloat (charText (c));
        }
        else
            pen += font.getStringWidthFloat (" ");
    }
    // Text that ends in covered characters still has a run waiting when the loop finishes.
    flush();
}

juce::Colour roleColour (const juce::String& role)
{
    if (role == "selected")
        return token ("--selected-ink");
    if (role == "display")
        return token ("--plugin-display-ink");
    if (role == "muted")
        return token ("--muted");
    if (role == "accent")
        return token ("--plugin-band-low");
    return token ("--text");
}
} // namespace

// Unlike symbolFontHolding this always yields a font, falling back to the first symbol role, so
// symbolRoleNames must not be empty.
juce::Font symbolFont (juce::juce_wchar character, float height)
{
    if (auto font = symbolFontHolding (character, height))
        return *font;
    return kit::symbolFontAtEm (kit::symbolRoleNames.front(), height);
}

// Returns the string to draw plus hints for paintTexts: skip drops the item, value centres it on
// its knob, shrink fits it to its box, and rateName switches to the two-row layout. Text that
// matches no case comes back as the layout wrote it, apart from the character replacements.
Editor::Face::LiveText Editor::Face::liveText (const juce::var& text, const DrawingButton* button,
                                               const DrawingKnob* knob) const
{
    static const std::array<const char*, 4> rateNames { "1/4", "1/8", "1/16", "1/32" };
    LiveText shown;
    auto& library = processor.presetLibrary();
    auto t = text["text"]
                 .toString()
                 .replace (charText (romanThree), "III")
                 .replace (charText (ideographicSpace), " ");
    // Set once the text comes from a knob value, a preset row or the preset selection, so the
    // sample matches further down leave it alone.
    bool live = false;

    // The mock-up's sample content becomes what the processor holds now.
    if (t == "+ Add to Favourites")
        if (const auto folder = packFolderName();
            folder.isNotEmpty() && processor.favouriteStore().contains (folder))
            t = "Remove from Favourites";
    if ((bool) text["value"] && knob != nullptr && knob->slider.isEnabled())
    {
        t = decibelText (knob->slider.getValue());
        shown.value = live = true;
    }
    if (button != nullptr)
    {
        const auto role = button->entry["unmapped"].toString();
        if (button->presetRow >= 0)
        {
            const auto row = (size_t) button->presetRow;
            // A row button goes through visibleRows to reach a library index. With visibleRows {
            // 4, 7 }, row 1 shows entry 7 and row 2 is skipped; a negative or out-of-range index
            // is skipped too, so the row's text stays blank.
            if (row >= visibleRows.size() || visibleRows[row] < 0 ||
                visibleRows[row] >= (int) library.entries.size())
            {
                shown.skip = true;
                return shown;
            }
            const auto preset = visibleRows[row];
            // A row can own several texts: the one holding the empty star becomes the favourite
            // mark, and any other becomes the preset name.
            if (t == charText (emptyStar))
                t = charText (library.isFavourite (preset) ? fullStar : emptyStar);
            else
                t = library.entries[(size_t) preset].name;
            live = true;
        }
        else if (role == "Favourite preset")
            t = charText (library.isFavourite (library.current) ? fullStar : emptyStar);
        else if (role == "Preset selection")
        {
            const auto name = library.selectedName();
            t = name.isNotEmpty()             ? name
                : processor.isPackInstalled() ? juce::String ("Init")
                                              : juce::String ("Empty slot / Test tone");
            live = true;
        }
    }
    else if (t == "Modern Finger Bass" && (float) text["size"] > 19.0f && !processor.isPackInstalled())
        t = "Empty slot / Test tone";
    // The mock-up's samples below are replaced only where they are still the mock-up's text: a
    // preset that happens to be named "Studio DI" keeps its name.
    if (t == "100%" && !live)
        t = juce::String (juce::roundToInt (parameter ("seqswing"))) + "%";
    if (t == "1/8 " + charText (chevron) && !live)
    {
        // Rounds to the nearest step and clamps to the table's indices: 1.6 gives 2, "1/16". The
        // text itself stays unchanged, since paintTexts draws rateName in its place.
        const auto index = juce::jlimit (0, 3, (int) std::floor (parameter ("seqrate") + 0.5f));
        shown.rateName = rateNames[(size_t) index];
    }
    if (t == "Studio DI" && !live)
    {
        t = processor.ampTabLabel();
        shown.shrink = true;
    }
    shown.shrink = shown.shrink || t == "Empty slot / Test tone";
    shown.text = t;
    return shown;
}

// Paints the texts of one button, or with owner -1 those that belong to no button. The origin is
// the face position of the target's top-left corner and is subtracted from every layout
// coordinate.
void Editor::Face::paintTexts (juce::Graphics& g, int owner, juce::Point<float> origin)
{
    const auto clip = g.getClipBounds().toFloat();
    const auto ownerOf = [this] (const juce::var& text)
    {
        // An index outside the button list counts as ownerless. A missing property reads as 0,
        // which is the first button, so ownerless texts need a negative index.
        const int index = (int) text["ownerButton"];
        return index >= 0 && index < (int) buttons.size() ? index : -1;
    };

    for (const auto& text : texts)
    {
        if (ownerOf (text) != owner)
            continue;
        const auto bounds = readRect (text["bounds"]);
        // The margin of 40 keeps texts that are drawn partly outside their stored box, such as
        // values centred on a knob.
        if (!bounds.translated (-origin.x, -origin.y).expanded (40.0f).intersects (clip))
            continue;

        // Reaching this point means some text matched the owner, and ownerOf returns valid indices
        // or -1, so a non-negative owner is within the list.
        const auto* button = owner >= 0 ? buttons[(size_t) owner].get() : nullptr;
        const int knobIndex = (int) text["ownerKnob"];
        const auto* knob =
            knobIndex >= 0 && knobIndex < (int) knobs.size() ? knobs[(size_t) knobIndex].get() : nullptr;
        const auto shown = liveText (text, button, knob);
        if (shown.skip)
            continue;
        const auto& t = shown.text;
        const bool rateMode = shown.rateName.isNotEmpty();

        auto colour = parseLayoutColour (text["foreground"].toString(), roleColour (text["role"].toString()));
        // isOn is a callable that may be unset, so it is tested before it is called. The button's
        // state colour then replaces the text's own colour.
        if (button != nullptr && button->wired && button->kind.isNotEmpty() && button->isOn &&
            buttonTextColours.count (button->kind) > 0)
            colour = buttonTextColour (button->kind, button->isOn());

        const bool display = (bool) text["display"];
        const auto fontAt = [&] (float height)
        {
            return display ? kit::displayFont (height).getFont()
                           : kit::pluginUiFont (height, (int) text["weight"] > 499).getFont();
        };
        // The floor of 1 keeps the font height above zero for the letter-spacing division below.
        // When shrinking, a box 108 wide at size 20 with text 200 wide gives (108 - 8) * 20 / 200
        // = 10; text that already fits keeps its size.
        auto s = std::max (1.0f, (float) text["size"]);
        // Live names are longer than the ones the boxes were drawn for: shrink to the box less 8.
        if (shown.shrink)
            if (const auto w = fontAt (s).getStringWidthFloat (t); w > 0.0f)
                s = std::max (1.0f, std::min (s, (bounds.getWidth() - 8.0f) * s / w));
        auto font = fontAt (s);
        // JUCE takes extra kerning as a proportion of font height, so a spacing of 0.5 at height
        // 10 becomes 0.05. It is set after shrinking because fontAt builds a fresh font on each
        // call.
        font.setExtraKerningFactor ((float) text["letterSpacing"] / font.getHeight());

        auto x = bounds.getX() - origin.x;
        const auto y = bounds.getY() - origin.y, height = bounds.getHeight();
        // Tests the layout's raw text, because liveText has already turned the single numeral
        // character into "III" in t.
        auto boxWidth = text["text"].toString().startsWithChar (romanThree) ? font.getStringWidthFloat (t)
                                                                            : bounds.getWidth();
        if (shown.value)
        {
            // The knob pointer is non-null here, since liveText sets value only when it was given
            // a knob. A text 40 wide on a knob centred at 100 starts at 80.
            boxWidth = font.getStringWidthFloat (t);
            x = readRect (knob->entry["bounds"]).getCentreX() - origin.x - boxWidth * 0.5f;
        }
        // The amp section's knob texts stand on a panel of their own over the picture's edge.
        if (owner < 0 && knob != nullptr && knobIndex > 9)
        {
            // The panel must be filled before the text colour is set, and it reaches 3 beyond the
            // text on both sides.
            g.setColour (token ("--panel"));
            g.fillRect (x - 3.0f, y, boxWidth + 6.0f, height);
            colour = parseLayoutColour (text["foreground"].toString(), token ("--text"));
        }

        g.setColour (colour);
        g.setFont (font);
        const juce::Rectangle<float> box (x, y, boxWidth, height);
        // The full star is drawn as a shape and needs no glyph; at size 20 its radii are 4.2 and
        // 10. The empty star goes on to the glyph routes below.
        if (t == charText (fullStar))
        {
            juce::Path star;
            star.addStar (box.getCentre(), 5, 0.21f * s, 0.5f * s);
            g.fillPath (star);
            continue;
        }
        // The rate name takes the upper half of the box and the chevron the lower half. The name's
        // area is widened to at least its own width plus 2 so that it is not cut short.
        if (rateMode)
        {
            const auto nameWidth = font.getStringWidthFloat (shown.rateName);
            g.drawText (
                shown.rateName,
                juce::Rectangle<float> (x, y, std::max (nameWidth + 2.0f, boxWidth + 5.0f), height * 0.5f),
                juce::Justification::centredLeft, false);
            g.setFont (symbolFont (chevron, s));
            g.drawText (charText (chevron),
                        juce::Rectangle<float> (x, y + height * 0.5f, boxWidth, height * 0.5f),
                        juce::Justification::centred, false);
            continue;
        }
        if (t.containsChar ('\n'))
        {
            const auto lines = linesOf (t);
            const auto lineHeight = font.getHeight();
            // The text contains a break, so there are at least two lines and the divisor is at
            // least 1. The first line touches the top of the box and the last touches the bottom.
            const auto step = (height - lineHeight) / (float) (lines.size() - 1);
            for (int i = 0; i < lines.size(); ++i)
                g.drawText (lines[i], juce::Rectangle<float> (x, y + (float) i * step, boxWidth, lineHeight),
                            juce::Justification::centredLeft, false);
            continue;
        }
        bool missing = false;
        for (auto c : t)
            missing = missing || !hasGlyph (font, display, c);
        if (missing)
        {
            // Centres the font's ascent and descent in the box: with height 20, ascent 12 and
            // descent 4 the baseline lies 14 below the top, leaving 2 free above and below.
            drawInRuns (g, t, font, display,
                        { x, y + height * 0.5f + (font.getAscent() - font.getDescent()) * 0.5f });
            continue;
        }
        // A baseline from the layout is used only when marked valid; otherwise the text is centred
        // vertically in its box, with 5 of spare width.
        if ((bool) text["baselineValid"])
            drawOnBaseline (g, font, t, x, (float) text["baseline"] - origin.y);
        else
            g.drawText (t, juce::Rectangle<float> (x, y, std::max (boxWidth + 5.0f, 0.0f), height),
                        juce::Justification::centredLeft, false);
    }
}

// Paints the icons whose centre lies in the area, shifted so that the area's corner is the origin.
// A given selected value overrides the icon's own flag for all of them.
void Editor::Face::paintIcons (juce::Graphics& g, juce::Rectangle<float> area, std::optional<bool> selected)
{
    for (const auto& icon : entries (themeLayout, "icons"))
    {
        const auto r = readRect (icon["bounds"]);
        const auto centre = r.getCentre();
        // The right and bottom edges are excluded, so an icon centred on the border between two
        // adjoining areas belongs to just one of them.
        if (centre.x < area.getX() || centre.y < area.getY() || centre.x >= area.getRight() ||
            centre.y >= area.getBottom())
            continue;
        const bool on = selected.value_or ((bool) icon["selected"]);
        const auto colour = token (on ? "--selected-strong-ink" : "--teal-light");
        // The colour is part of the key because it is baked into the drawable's stroke: each
        // state, and any changed token colour, gets its own entry.
        const auto key = icon["d"].toString() + "|" + colour.toDisplayString (false);
        auto found = iconDrawables.find (key);
        if (found == iconDrawables.end())
        {
            juce::XmlElement svg ("svg");
            svg.setAttribute ("xmlns", "http://www.w3.org/2000/svg");
            svg.setAttribute ("viewBox", "0 0 30 30");
            svg.setAttribute ("width", "30");
            svg.setAttribute ("height", "30");
            auto* path = svg.createNewChildElement ("path");
            path->setAttribute ("d", icon["d"].toString());
            path->setAttribute ("fill", "none");
            path->setAttribute ("stroke", "#" + colour.toDisplayString (false).toUpperCase());
            path->setAttribute ("stroke-width", "2.2");
            path->setAttribute ("stroke-linecap", "round");
            path->setAttribute ("stroke-linejoin", "round");
            found = iconDrawables.emplace (key, juce::Drawable::createFromSVG (svg)).first;
        }
        // An outline that could not be turned into a drawable stays cached as null, so it is
        // skipped on later paints without being parsed again.
        if (found->second == nullptr)
            continue;
        // The drawable keeps its 30 x 30 view box, so the icon's box maps onto it exactly.
        const auto placed = r.translated (-area.getX(), -area.getY());
        // Scaling comes before the move, so the offset is not scaled: a 15 x 15 icon at (10, 20)
        // is halved and then shifted by exactly that much.
        found->second->draw (
            g, 1.0f,
            juce::AffineTransform::scale (placed.getWidth() / 30.0f, placed.getHeight() / 30.0f)
                .translated (placed.getX(), placed.getY()));
    }
}
} // namespace corvane::qbass
