#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "plugin/controls/SymbolText.h"

#include <cmath>
#include <cstring>

namespace corvane::qbass
{
namespace
{
tokens::Layer layer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}

juce::Colour token (std::string_view name)
{
    return tokens::colour (name, layer());
}

float metric (std::string_view name)
{
    return tokens::metric (name, {}, layer());
}

const juce::Array<juce::var>& entries (const juce::var& theme, const char* member)
{
    static const juce::Array<juce::var> none;
    const auto* list = theme[member].getArray();
    return list != nullptr ? *list : none;
}

juce::Font textFont (const juce::var& text)
{
    const auto size = std::max (1.0f, (float) text["size"]);
    if ((bool) text["display"])
        return kit::displayFont (size).getFont();
    return kit::pluginUiFont (size, (int) text["weight"] >= 500).getFont();
}

constexpr float arcStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float arcSweep = juce::MathConstants<float>::pi * 1.5f;
} // namespace

std::uint64_t Editor::Face::backdropKey() const
{
    std::uint64_t x = 0xcbf29ce484222325ull;
    const auto mix = [&x] (std::uint64_t v) { x = (x ^ v) * 1099511628211ull; };
    const auto textHash = [] (const juce::String& text)
    {
        std::uint64_t h = 0;
        for (auto c : text)
            h = h * 101 + (std::uint64_t) c;
        return h;
    };
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        mix (bits);
    }
    const auto status = processor.snapshotStatus();
    mix (textHash (status.statusText));
    mix (textHash (status.packPath));
    mix (status.generation);
    auto& library = processor.presetLibrary();
    mix (processor.isPackInstalled() ? 1 : 0);
    mix ((std::uint64_t) (library.current + 1));
    mix (library.isEdited() ? 1 : 0);
    mix ((std::uint64_t) compare->activeSlot());
    mix (textHash (searchBox.getText()));
    for (auto index : visibleRows)
        mix (library.isFavourite (index) ? 1 : 0);
    mix (processor.firstEnabledSource());
    mix ((std::uint64_t) processor.fretView());
    mix (processor.midiOnly() ? 0 : 1);
    mix ((std::uint64_t) processor.stringCount());
    return x;
}

void Editor::Face::paint (juce::Graphics& g)
{
    ++paintCount;
    const auto* top = getTopLevelComponent();
    const auto a = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto p0 = top->getLocalPoint (this, juce::Point<float> (0.0f, 0.0f));
    const auto b = p0.getDistanceFrom (top->getLocalPoint (this, juce::Point<float> (1.0f, 0.0f)));
    const auto e = p0.getDistanceFrom (top->getLocalPoint (this, juce::Point<float> (0.0f, 1.0f)));
    if (!(a > 0.0f && b > 0.0f && e > 0.0f))
    {
        paintContent (g);
        paintMeters (g);
        return;
    }
    const auto sx = a, sy = a / b * e;
    const auto ox = p0.x * a / b, oy = p0.y * a / b;
    const auto fx = ox - std::floor (ox), fy = oy - std::floor (oy);
    const auto key = juce::String ((juce::int64) backdropKey()) + ":" + juce::String (rebuildCount) + ":" +
                     juce::String (getWidth()) + "x" + juce::String (getHeight()) + ":" +
                     juce::String (juce::roundToInt (sx * 10000.0f)) + ":" +
                     juce::String (juce::roundToInt (sy * 10000.0f)) + ":" +
                     juce::String (juce::roundToInt (fx * 1000.0f) * 1000 + juce::roundToInt (fy * 1000.0f));
    if (!backdrop.image.isValid() || backdrop.key != key)
    {
        backdrop.image = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) getWidth() * sx + fx) + 1,
                                      (int) std::ceil ((float) getHeight() * sy + fy) + 1, true);
        juce::Graphics ig (backdrop.image);
        ig.addTransform (juce::AffineTransform::scale (sx, sy).translated (fx, fy));
        paintContent (ig);
        backdrop.key = key;
        ++backdrop.renders;
    }
    g.drawImageTransformed (backdrop.image,
                            juce::AffineTransform::translation (-fx, -fy).scaled (1.0f / sx, 1.0f / sy));
    paintMeters (g);
}

void Editor::Face::paintContent (juce::Graphics& g)
{

    shell::paintPanel (g, getLocalBounds().toFloat(), false, false);
    const auto line = std::max (1.0f, metric ("--line"));
    const auto radius = metric ("--r-sm");
    const auto border = token ("--edge");
    for (const auto& region : entries (themeLayout, "regions"))
    {
        const auto id = region["id"].toString();
        const auto r = readRect (region["bounds"]);
        if (id.endsWith (".wheels") || r.isEmpty())
            continue;
        if (id.endsWith (".fretboard"))
        {
            g.setColour (token ("--plugin-display-well"));
            g.fillRoundedRectangle (r, radius);
            continue;
        }
        shell::paintPanel (g, r, false, false);
        g.setColour (token ("--edge-panel"));
        if (id.endsWith (".header"))
        {
            g.fillRect (r.getX(), r.getBottom() - line, r.getWidth(), line);
            continue;
        }
        // A panel joined to its neighbour above or below loses that edge.
        auto clip = r;
        if (const auto* widths = region["borderWidths"].getArray())
        {
            const auto top = widths->size() > 0 ? (int) (*widths)[0] : 0;
            const auto bottom = widths->size() > 2 ? (int) (*widths)[2] : 0;
            if (top <= 0)
                clip = clip.withTrimmedTop (std::min (line, clip.getHeight()));
            if (bottom <= 0)
                clip = clip.withTrimmedBottom (std::min (line, clip.getHeight()));
        }
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip.getSmallestIntegerContainer());
        g.drawRoundedRectangle (r.reduced (line * 0.5f), radius, line);
    }

    for (const auto& rule : entries (themeLayout, "rules"))
    {
        g.setColour (parseLayoutColour (rule["colour"].toString(), border));
        g.fillRect (readRect (rule["bounds"]));
    }

    const auto frame = readRect (themeLayout["fretFrame"]);
    if (!frame.isEmpty())
    {
        g.setColour (token ("--bg"));
        g.fillRoundedRectangle (frame, 6.0f);
        g.setColour (border);
        g.drawRoundedRectangle (frame.reduced (line * 0.5f), 6.0f, line);
    }
    for (const auto& guide : entries (themeLayout, "guides"))
    {
        const auto kind = guide["kind"].toString();
        const auto r = readRect (guide["bounds"]);
        if (kind.contains ("fret-dot"))
        {
            g.setColour (token ("--muted").withAlpha (0.35f));
            g.fillEllipse (r);
        }
        else if (kind.contains ("character-track"))
        {
            g.setColour (token ("--edge"));
            g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
        }
        else if ((bool) guide["lamp"])
        {
            g.setColour (token ("--teal-light").withAlpha (0.8f));
            g.fillEllipse (r);
        }
        else if ((bool) guide["wheel"])
        {
            g.setColour (token ("--bg"));
            g.fillRoundedRectangle (r, 8.0f);
            g.setColour (border);
            g.drawRoundedRectangle (r, 8.0f, line);
            // Grips catch the light only on the dark face.
            if (!kit::themeIsDorvik())
            {
                g.setColour (juce::Colours::white.withAlpha (0.08f));
                for (float y = r.getY() + 12.0f; y < r.getBottom() - 8.0f; y += 8.0f)
                    g.fillRect (r.getX() + 8.0f, y, r.getWidth() - 16.0f, 2.0f);
            }
        }
        else if ((bool) guide["meterWell"])
        {
            g.setColour (token ("--bg"));
            g.fillRect (r);
            g.setColour (border);
            g.drawRect (r, line);
        }
    }
    if (character != nullptr && !characterTrack.isEmpty())
    {
        auto& slider = character->slider;
        const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
        const auto fill =
            characterTrack.reduced (1.0f).withWidth ((characterTrack.getWidth() - 2.0f) * proportion);
        g.setColour (token ("--teal-light"));
        g.fillRoundedRectangle (fill, fill.getHeight() * 0.5f);
        const auto thumb = juce::Rectangle<float> (24.0f, 24.0f)
                               .withCentre ({ characterTrack.getX() + characterTrack.getWidth() * proportion,
                                              characterTrack.getCentreY() });
        g.setColour (token ("--text"));
        g.fillEllipse (thumb);
        g.setColour (token ("--bg"));
        g.drawEllipse (thumb.reduced (1.0f), 2.0f);
    }

    for (const auto& picture : entries (themeLayout, "pictures"))
    {
        const auto r = readRect (picture["bounds"]);
        if (picture["src"].toString().contains ("amp-cab"))
        {
            if (ampImage.isValid())
                g.drawImage (ampImage, r, juce::RectanglePlacement::centred);
        }
        else if (auto* logo = tokens::currentTheme() == 0 ? lightLogo.get() : darkLogo.get())
            logo->drawWithin (g, r, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    for (const auto& icon : entries (themeLayout, "icons"))
    {
        const auto r = readRect (icon["bounds"]);
        auto path = juce::Drawable::parseSVGPath (icon["d"].toString());
        path.applyTransform (juce::AffineTransform::translation (r.getX(), r.getY()));
        g.setColour ((bool) icon["selected"] ? token ("--teal-light") : token ("--muted"));
        g.fillPath (path);
    }

    paintStringArt (g);
    paintTexts (g);
}

void Editor::Face::paintMeters (juce::Graphics& g)
{
    const auto scale = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto snap = [scale] (float v) { return scale > 0.0f ? std::round (v * scale) / scale : v; };
    for (size_t i = 0; i < meterRects.size(); ++i)
    {
        const auto well = meterRects[i];
        const auto level = processor.meterLevel ((int) std::min<size_t> (i, 1));
        const auto db = level > 0.0f ? juce::Decibels::gainToDecibels (level, -48.0f) : -48.0f;
        const auto proportion = juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f);
        if (proportion <= 0.0f || well.isEmpty())
            continue;
        // Snapped to device pixels and anchored at the well's bottom, so no gap shows below.
        const auto bottom = snap (well.getBottom());
        const auto top = snap (well.getBottom() - well.getHeight() * proportion);
        juce::ColourGradient gradient (token ("--teal-light"), 0.0f, well.getBottom(), token ("--coral"),
                                       0.0f, well.getY(), false);
        g.setGradientFill (gradient);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (snap (well.getX()), top,
                                                                snap (well.getRight()), bottom));
    }
}

void Editor::Face::paintStringArt (juce::Graphics& g)
{
    const auto art = themeLayout["stringArt"];
    const auto r = readRect (art["bounds"]);
    if (r.isEmpty())
        return;
    const auto* matrix = art["matrix"].getArray();
    const auto shear = matrix != nullptr && matrix->size() == 16 ? (float) (*matrix)[1] : 0.0f;
    const auto w = std::max (1.0f, (float) art["width"]);
    const auto h = std::max (1.0f, (float) art["height"]);
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::shear (0.0f, shear).translated (r.getX(), r.getY() + w * 0.36f));
    g.setColour (token ("--muted").withAlpha (0.7f));
    const int strings = builtStrings == 5 ? 5 : 4;
    for (int s = 0; s < strings; ++s)
    {
        const auto x = w * ((float) s + 0.5f) / (float) strings;
        g.fillRect (x - 1.0f, 0.0f, 2.0f, h);
        g.fillEllipse (x - 5.0f, h - 10.0f, 10.0f, 10.0f);
    }
}

juce::String Editor::Face::knobValueText (int knobIndex) const
{
    if (knobIndex < 0 || knobIndex >= (int) knobs.size())
        return {};
    const auto& knob = *knobs[(size_t) knobIndex];
    if (knob.parameterId.isNotEmpty())
        if (auto* p = processor.parameterState().getParameter (knob.parameterId))
            return p->getCurrentValueAsText();
    return juce::String (juce::roundToInt (knob.slider.getValue()));
}

void Editor::Face::paintTexts (juce::Graphics& g)
{
    for (const auto& text : texts)
    {
        const int owner = (int) text["ownerButton"];
        if (owner >= 0 && owner < (int) buttons.size())
            continue; // the button paints its own label
        auto content = text["text"].toString();
        if ((bool) text["value"])
            content = knobValueText ((int) text["ownerKnob"]);
        const auto r = readRect (text["bounds"]);
        const auto font = textFont (text);
        g.setColour (parseLayoutColour (text["foreground"].toString(), token ("--text")));
        const auto ownedByKnob = (int) text["ownerKnob"] >= 0;
        kit::resolveSymbolFonts (
            g, content, r, font,
            ownedByKnob ? juce::Justification::centred : juce::Justification::centredLeft, r.getWidth());
    }
}

void Editor::Face::DrawingButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat();
    const bool selected = isSelected();
    auto look = entry;
    if (kind.isNotEmpty())
        if (auto family = face.buttonLook (kind, selected); family.isObject())
            look = family;
    const auto accent = token ("--teal-light");
    const auto ink = kind.isNotEmpty() ? face.buttonTextColour (kind, selected)
                                       : parseLayoutColour (look["foreground"].toString(), token ("--text"));
    const auto background =
        parseLayoutColour (look["background"].toString(), juce::Colours::transparentBlack);
    const auto radius = 5.0f;

    if ((bool) entry["step"])
    {
        g.setColour (selected ? accent : token ("--edge"));
        g.fillRoundedRectangle (area.reduced (1.0f), 3.0f);
        if (selected)
        {
            // A lit step glows around its bar.
            g.setColour (accent.withAlpha (0.3f));
            g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
        }
        return;
    }

    if ((bool) entry["presetField"] || (bool) entry["sourceSearch"])
    {
        g.setColour (token ("--bg"));
        g.fillRoundedRectangle (area, radius);
        g.setColour (token ("--edge"));
        g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
    }
    else if (selected)
    {
        g.setColour (background.isTransparent() ? accent.withAlpha (0.16f) : background);
        g.fillRoundedRectangle (area, radius);
        if ((bool) entry["tab"] || (bool) entry["ampTab"])
        {
            g.setColour (accent);
            g.fillRect (area.withTop (area.getBottom() - 2.0f));
        }
    }
    else if (!background.isTransparent())
    {
        g.setColour (background);
        g.fillRoundedRectangle (area, radius);
    }
    if ((highlighted || down) && isEnabled())
    {
        g.setColour (token ("--text").withAlpha (down ? 0.12f : 0.06f));
        g.fillRoundedRectangle (area, radius);
    }

    auto label = getButtonText();
    if ((bool) entry["presetField"] && layoutProperty (entry, "unmapped").toString() == "Preset selection")
        label = face.processor.isPackInstalled() ? face.processor.currentPresetName()
                                                 : juce::String ("Empty slot / Test tone");
    if (layoutProperty (entry, "unmapped").toString() == "Favourites")
    {
        const auto folder = face.packFolderName();
        label = folder.isNotEmpty() && face.processor.favouriteStore().contains (folder)
                    ? "Remove from Favourites"
                    : "+ Add to Favourites";
    }
    if (presetRow >= 0)
    {
        const auto& rows = face.getVisibleRows();
        label = presetRow < (int) rows.size()
                    ? face.processor.presetLibrary().entries[(size_t) rows[(size_t) presetRow]].name
                    : juce::String();
        if (presetRow < (int) rows.size())
        {
            const bool favourite = face.processor.presetLibrary().isFavourite (rows[(size_t) presetRow]);
            g.setColour (favourite ? accent : token ("--muted").withAlpha (0.6f));
            auto star = juce::Path();
            star.addStar (area.withLeft (area.getRight() - 22.0f).getCentre(), 5, 3.0f, 7.0f);
            g.fillPath (star);
        }
    }
    if (label.isEmpty())
        return;

    float size = 13.0f;
    float inset = 8.0f;
    for (const auto& own : face.getTexts())
        if ((int) own["ownerButton"] == index)
        {
            size = std::max (1.0f, (float) own["size"]);
            inset = readRect (own["bounds"]).getX() - readRect (entry["bounds"]).getX();
            break;
        }
    const auto role = layoutProperty (entry, "unmapped").toString();
    const bool centred = !((bool) entry["presetField"] || (bool) entry["preset"] ||
                           role == "Source selection" || role == "Favourites");
    g.setColour (isEnabled() ? ink : ink.withMultipliedAlpha (0.45f));
    const auto textArea =
        centred
            ? area
            : area.withTrimmedLeft (std::max (0.0f, inset)).withTrimmedRight (presetRow >= 0 ? 30.0f : 8.0f);
    kit::resolveSymbolFonts (g, label, textArea, kit::pluginUiFont (size, true).getFont(),
                             centred ? juce::Justification::centred : juce::Justification::centredLeft,
                             textArea.getWidth());
}

void Editor::Face::DrawingKnob::paint (juce::Graphics& g)
{
    const auto bounds = readRect (entry["bounds"]);
    auto ring = readRect (entry["ring"]).translated (-bounds.getX(), -bounds.getY());
    auto body = readRect (entry["body"]).translated (-bounds.getX(), -bounds.getY());
    if (ring.isEmpty())
        ring = getLocalBounds().toFloat();
    if (body.isEmpty())
        body = ring.reduced (ring.getWidth() * 0.14f);
    const auto trackWidth = std::max (1.0f, layoutLength (entry["trackWidth"]));
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto centre = ring.getCentre();
    const auto radius = ring.getWidth() * 0.5f - trackWidth * 0.5f;

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -arcSweep * 0.5f, arcSweep * 0.5f, true);
    g.setColour (parseLayoutColour (entry["track"].toString(), token ("--edge")));
    g.strokePath (track, juce::PathStrokeType (trackWidth, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));

    // At its minimum the value arc keeps a sliver, so the knob never reads as missing.
    const auto sweep = std::max (0.001f, proportion) * arcSweep;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -arcSweep * 0.5f, -arcSweep * 0.5f + sweep,
                       true);
    const auto arcColour = parseLayoutColour (entry["arc"].toString(), token ("--teal-light"));
    g.setColour (slider.isEnabled() ? arcColour : arcColour.withMultipliedAlpha (0.35f));
    g.strokePath (
        arc, juce::PathStrokeType (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (const auto* shadows = entry["bodyShadows"].getArray())
        for (const auto& shadow : *shadows)
            if (!(bool) shadow["inset"])
            {
                const auto colour =
                    parseLayoutColour (shadow["colour"].toString(), juce::Colours::transparentBlack);
                const auto blur = std::max (0.0f, (float) shadow["blur"]);
                g.setColour (colour.withMultipliedAlpha (0.5f));
                g.fillEllipse (
                    body.translated ((float) shadow["x"], (float) shadow["y"]).expanded (blur * 0.25f));
            }
    g.setColour (token ("--surface"));
    g.fillEllipse (body);
    g.setColour (parseLayoutColour (entry["bodyBorder"].toString(), token ("--edge")));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    const auto angle = -arcSweep * 0.5f + proportion * arcSweep;
    const auto pointerWidth = std::max (1.0f, layoutLength (entry["pointerWidth"]));
    const auto pointerTop = layoutLength (entry["pointerTop"]);
    const auto pointerHeight = std::max (1.0f, layoutLength (entry["pointerHeight"]));
    juce::Path pointer;
    pointer.addRoundedRectangle (-pointerWidth * 0.5f, -body.getHeight() * 0.5f + pointerTop, pointerWidth,
                                 pointerHeight, pointerWidth * 0.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (body.getCentre()));
    g.setColour (parseLayoutColour (entry["pointer"].toString(), token ("--text")));
    g.fillPath (pointer);
    juce::ignoreUnused (arcStart);
}

void Editor::Face::Fret::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto area = getLocalBounds().toFloat();
    const bool five = face.stringCountAtRebuild() == 5;
    const auto n = note();
    const bool lit =
        down || n == face.getPreviewNote() || (n >= 0 && n < 128 && face.processor.isKeyDown (n));
    if (lit)
    {
        const auto r = five ? 11.0f : 14.0f;
        const auto dot = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (area.getCentre());
        const auto colour = token ("--plugin-band-low");
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (dot.expanded (5.0f));
        g.setColour (colour);
        g.fillEllipse (dot);
    }
    else if (face.processor.fretView() > 0)
    {
        static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const auto label = face.processor.fretView() == 1 ? juce::String ((int) entry["fret"])
                                                          : juce::String (names[((n % 12) + 12) % 12]);
        g.setColour (token ("--muted"));
        g.setFont (kit::pluginUiFont (five ? 10.0f : 11.0f, true).getFont());
        g.drawText (label, area.withHeight (area.getHeight() * 0.5f), juce::Justification::centred, false);
    }
    if (hasKeyboardFocus (false))
    {
        const auto thickness = std::max (1.0f, metric ("--s2"));
        g.setColour (token ("--teal-light"));
        g.drawRect (area.reduced (thickness * 0.5f), thickness);
    }
}
} // namespace corvane::qbass
