/*
 * Paints the face and its buttons, knobs and frets. The still parts of the face are rendered once
 * into an image at device resolution and redrawn from it until a key made of the visible state,
 * size, scale and pixel offset changes; the meters are painted over it on each pass. Anything new
 * that paintContent() draws from changing state must therefore also enter backdropKey(), or the
 * face will show an old picture. Buttons paint their own bodies but borrow icons and texts from
 * the face, and colours come from theme tokens, often as the fallback for a colour in the layout.
 */
#include "design/kit/StyleContext.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "instruments/qbass/editor/FaceInk.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>
#include <cstring>

namespace corvane::qbass
{
namespace
{
using ink::entries;
using ink::layer;
using ink::metric;
using ink::token;

/** A shape's drop shadows, each from the process-wide cache; inset and invisible ones are skipped. */
void drawShadows (juce::Graphics& g, const juce::Path& shape, const std::vector<tokens::Shadow>& shadows)
{
    // The blur is halved to get the radius and kept at 1 or more: a blur of 12 draws with radius
    // 6, a blur of 0 with radius 1.
    for (const auto& shadow : shadows)
        if (!shadow.inset && !shadow.colour.isTransparent())
            drawing::drawShadowCached (g, shape, shadow.colour,
                                       std::max (1, juce::roundToInt (shadow.blur * 0.5f)),
                                       { juce::roundToInt (shadow.x), juce::roundToInt (shadow.y) });
}

// Three quarters of a turn, 270 degrees, open at the bottom. DrawingKnob::paint() writes the same
// span in degrees for its ticks and pointer, so the three must change together.
constexpr float arcSweep = juce::MathConstants<float>::pi * 1.5f;
} // namespace

// Folds the state the backdrop shows into one 64-bit number, in the manner of an FNV-1a hash but
// taking a whole value at a time instead of a byte. Order counts, so two values that swap places
// normally change the result. Meter levels are left out on purpose: with them the backdrop would
// be rendered again on nearly every pass.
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
        // The float's bits are mixed unrounded, so even the smallest parameter change gives a new
        // key.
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
    // The shift by one maps an index of -1 to 0, so the cast never sees that negative value.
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

// Works out how the face lands on device pixels, renders the backdrop in that raster if its key
// has changed, then draws it back through the inverse transform. Image pixels so meet screen
// pixels one to one and text stays sharp.
void Editor::Face::paint (juce::Graphics& g)
{
    ++paintCount;
    const auto* top = getTopLevelComponent();
    const auto a = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Two unit steps mapped into the top-level component give the length of a face unit there,
    // across in b and down in e. Dividing a by b then gives device pixels per top-level unit: with
    // a = 1.5 and b = 0.75 that is 2, so a face at x = 10.3 starts at device pixel 20.6.
    const auto p0 = top->getLocalPoint (this, juce::Point<float> (0.0f, 0.0f));
    const auto b = p0.getDistanceFrom (top->getLocalPoint (this, juce::Point<float> (1.0f, 0.0f)));
    const auto e = p0.getDistanceFrom (top->getLocalPoint (this, juce::Point<float> (0.0f, 1.0f)));
    // A scale of zero would be divided by below, so such a pass paints directly without the cache.
    if (!(a > 0.0f && b > 0.0f && e > 0.0f))
    {
        paintContent (g);
        paintMeters (g);
        return;
    }
    const auto sx = a, sy = a / b * e;
    const auto ox = p0.x * a / b, oy = p0.y * a / b;
    // Only the fraction of the device position matters, 0.6 for 20.6. A move by whole pixels keeps
    // the key and reuses the image.
    const auto fx = ox - std::floor (ox), fy = oy - std::floor (oy);
    // Scales are rounded to a ten-thousandth and offsets to a thousandth of a pixel, so
    // floating-point noise does not cause a new rendering. rebuildCount makes the image stale
    // after a rebuild even when no value has changed.
    const auto key = juce::String ((juce::int64) backdropKey()) + ":" + juce::String (rebuildCount) + ":" +
                     juce::String (getWidth()) + "x" + juce::String (getHeight()) + ":" +
                     juce::String (juce::roundToInt (sx * 10000.0f)) + ":" +
                     juce::String (juce::roundToInt (sy * 10000.0f)) + ":" +
                     juce::String (juce::roundToInt (fx * 1000.0f) * 1000 + juce::roundToInt (fy * 1000.0f));
    if (!backdrop.image.isValid() || backdrop.key != key)
    {
        // Room for the fractional offset plus one spare pixel: width 1400 at scale 1.5 with offset
        // 0.6 gives ceil (2100.6) + 1 = 2102.
        backdrop.image = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) getWidth() * sx + fx) + 1,
                                      (int) std::ceil ((float) getHeight() * sy + fy) + 1, true);
        juce::Graphics ig (backdrop.image);
        ig.addTransform (juce::AffineTransform::scale (sx, sy).translated (fx, fy));
        paintContent (ig);
        backdrop.key = key;
        ++backdrop.renders;
    }
    // Undoes the transform used for rendering, in reverse order: first the offset, then the scale.
    g.drawImageTransformed (backdrop.image,
                            juce::AffineTransform::translation (-fx, -fy).scaled (1.0f / sx, 1.0f / sy));
    paintMeters (g);
}

// Paints back to front, so the order of the blocks is the stacking order: regions, pictures,
// fretboard, guides, rules and last the texts. It runs only when the backdrop is stale or cannot
// be cached, so nothing here may count on being called for each paint.
void Editor::Face::paintContent (juce::Graphics& g)
{

    shell::paintPanel (g, getLocalBounds().toFloat(), false, false);
    // A theme line thinner than one unit is drawn as one, which keeps the panel edges visible.
    const auto line = std::max (1.0f, metric ("--line"));
    const auto radius = metric ("--r-sm");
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
        // The widths are read as top at index 0 and bottom at index 2. An array too short to hold
        // one counts it as 0 and that edge is cut off, while a region with no array keeps its full
        // outline.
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

    for (const auto& picture : entries (themeLayout, "pictures"))
    {
        const auto r = readRect (picture["bounds"]);
        if (picture["src"].toString().contains ("amp-cab"))
        {
            if (ampImage.isValid())
                g.drawImage (ampImage, r, juce::RectanglePlacement::centred);
        }
        else if (auto* logo = tokens::currentTheme() == 0 ? lightLogo.get() : darkLogo.get())
        {
            // The logo's drawing space is 614 by 164. It is scaled to fit, set against the left
            // and centred in height: a field of 307 by 100 gives k = 0.5, a logo 82 high and 9
            // units above and below.
            const auto k = std::min (r.getWidth() / 614.0f, r.getHeight() / 164.0f);
            logo->draw (g, 1.0f,
                        juce::AffineTransform::scale (k).translated (
                            r.getX(), r.getY() + (r.getHeight() - 164.0f * k) * 0.5f));
        }
    }

    const auto s2 = metric ("--s2"), s3 = metric ("--s3"), s4 = metric ("--s4"), s5 = metric ("--s5");
    const auto frame = readRect (themeLayout["fretFrame"]);
    if (!frame.isEmpty())
    {
        // The board darkens from a lit nut edge; its rim is the grid colour.
        juce::Path board;
        board.addRoundedRectangle (frame, radius);
        g.setGradientFill (juce::ColourGradient (
            token ("--plugin-band-high"), frame.getX(), frame.getY(), token ("--plugin-display-well"),
            frame.getX() + 0.06f * frame.getWidth(), frame.getY(), false));
        g.fillPath (board);
        auto rim = board;
        // With the even-odd rule the inner rectangle cuts a hole in the board's shape, so the fill
        // leaves only a frame s3 wide.
        rim.addRectangle (frame.reduced (s3));
        rim.setUsingNonZeroWinding (false);
        g.setColour (token ("--plugin-display-grid"));
        g.fillPath (rim);
        for (const auto& note : notes)
        {
            const auto cell = readRect (note["bounds"]);
            // Cells at fret 0 each draw one string across the whole board, and cells on string 0
            // each draw one fret wire down it. Going by these two edges draws a line once instead
            // of once per cell.
            if ((int) note["fret"] == 0)
            {
                g.setColour (token ("--plugin-display-ink"));
                g.fillRect (frame.getX() + s3, cell.getCentreY(), frame.getWidth() - 2.0f * s3, s2);
            }
            if ((int) note["string"] == 0)
            {
                g.setColour (token ("--plugin-display-grid"));
                g.fillRect (cell.getRight() - s2, frame.getY() + s3, s2, frame.getHeight() - 2.0f * s3);
            }
        }
    }

    int lamp = 0;
    for (const auto& guide : entries (themeLayout, "guides"))
    {
        const auto kind = guide["kind"].toString();
        const auto r = readRect (guide["bounds"]);
        // The first matching branch wins: flags such as meterWell are asked before the names in
        // kind, so a guide with both is drawn by its flag.
        if ((bool) guide["meterWell"])
        {
            g.setColour (token ("--plugin-display-well"));
            g.fillRect (r);
            g.setColour (token ("--edge-panel"));
            g.drawRect (r, line);
        }
        else if ((bool) guide["meter"])
        {
            // Meters move all the time: they are painted over the backdrop, never into it.
        }
        else if ((bool) guide["presetField"])
        {
            g.setColour (token ("--surface"));
            g.fillRoundedRectangle (r, radius);
        }
        else if ((bool) guide["wheel"])
        {
            const bool dorvik = kit::themeIsDorvik();
            g.setColour (token (dorvik ? "--edge" : "--plugin-display-well"));
            g.fillRoundedRectangle (r, dorvik ? metric ("--r") : radius);
            const auto inner = juce::Rectangle<float> (r.getX() + s5, r.getY() + s5,
                                                       std::max (0.0f, r.getWidth() - 2.0f * s5),
                                                       std::max (0.0f, r.getHeight() - 2.0f * s5));
            g.setColour (token (dorvik ? "--well" : "--raised"));
            g.fillRect (inner);
            // Grips catch the light only on the dark face.
            if (!dorvik && s4 > 0.0f)
            {
                g.setColour (token ("--edge"));
                // Each grip is s4 - s3 high and repeats every s4; the last one is shortened so
                // that it ends with the wheel.
                for (auto y = inner.getY() + s3; y < inner.getBottom(); y += s4)
                    g.fillRect (inner.getX(), y, inner.getWidth(), std::min (inner.getBottom() - y, s4 - s3));
            }
            // The pitch wheel (the left one) rests centred, the modulation wheel at its foot.
            const auto markerY = r.getX() < 100.0f ? r.getCentreY() - 3.0f : r.getBottom() - 20.0f;
            g.setColour (token ("--teal-light"));
            g.fillRect (r.getX() + 5.0f, markerY, r.getWidth() - 10.0f, 6.0f);
        }
        else if (kind.contains ("character-track"))
        {
            const auto corner = r.getHeight() * 0.5f;
            juce::Path track;
            track.addRoundedRectangle (r, corner);
            drawShadows (g, track, tokens::shadows ("--shadow-soft", {}, layer()));
            g.setColour (token ("--surface"));
            g.fillPath (track);
            g.setColour (token ("--edge-panel"));
            g.drawRoundedRectangle (r.reduced (line * 0.5f), corner, line);
        }
        else if (kind.contains ("character-fill"))
        {
            // The fill ends at the centre of the thumb, and the width is held at 0 or more in case
            // that centre lies left of the fill's start.
            const auto c = characterCentre();
            g.setColour (token ("--plugin-band-high"));
            g.fillRoundedRectangle (
                { std::min (c, r.getX()), r.getY(), std::max (c - r.getX(), 0.0f), r.getHeight() },
                r.getHeight() * 0.5f);
        }
        else if (kind.contains ("character-thumb"))
        {
            const juce::Rectangle<float> thumb (characterCentre() - r.getWidth() * 0.5f, r.getY(),
                                                r.getWidth(), r.getHeight());
            g.setColour (token ("--raised"));
            g.fillEllipse (thumb);
            g.setColour (token ("--text"));
            g.drawEllipse (thumb.reduced (s3 * 0.5f), s3);
        }
        else if (kind.contains ("fret-dot"))
        {
            auto dot = r;
            // Five strings move the dots to the middle of the taller board.
            if (builtStrings == 5 && fiveStringRow > 0.0f)
                dot.setCentre (dot.getCentreX(), fiveStringTop + 2.0f * fiveStringRow);
            g.setColour (token ("--plugin-display-grid"));
            g.fillEllipse (dot);
        }
        else if ((bool) guide["lamp"])
        {
            // The lamps show the amp section's comp, saturate and room in turn.
            const char* shown = lamp == 0 ? "comp" : lamp == 1 ? "saturate" : "room";
            ++lamp;
            g.setColour (token (parameter (shown) > 0.0f ? "--plugin-band-high" : "--plugin-display-grid"));
            g.fillEllipse (r);
        }
        else if (kind.contains ("string-art"))
            paintStringArt (g);
    }

    for (const auto& rule : entries (themeLayout, "rules"))
    {
        // A rule whose colour cannot be taken from the layout falls back to the panel edge colour.
        g.setColour (parseLayoutColour (rule["colour"].toString(), token ("--edge-panel")));
        g.fillRect (readRect (rule["bounds"]));
    }

    g.setColour (token ("--teal-light"));
    g.drawLine (1304.0f, 30.0f, 1304.0f, 76.0f, metric ("--line"));

    // The same call serves the buttons, which pass their own index and position; the face passes
    // -1 and no offset for the texts that go into the backdrop.
    paintTexts (g, -1, {});
}

void Editor::Face::paintMeters (juce::Graphics& g)
{
    const auto a = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto transform = getTransform();
    // The square root of the determinant is the transform's overall scale, whatever its rotation.
    // The offset is the face's own vertical shift in device pixels, so rounding with it added
    // lands on the real pixel grid and not on the face's.
    const auto s =
        std::sqrt (std::abs (transform.mat00 * transform.mat11 - transform.mat01 * transform.mat10));
    const auto offset = s > 0.0f ? a * transform.mat12 / s : 0.0f;
    for (size_t i = 0; i < meterRects.size(); ++i)
    {
        const auto r = meterRects[i];
        const auto level = processor.meterLevel ((int) i);
        // The logarithm of zero has no finite value, so silence is set to the bottom of the range
        // directly.
        const auto db = level > 0.0f ? std::max (-48.0f, 20.0f * std::log10 (level)) : -48.0f;
        const auto p = juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f);
        const auto bottom = r.getBottom();
        auto top = r.getY() + (1.0f - p) * r.getHeight();
        auto height = p * r.getHeight();
        if (height <= 0.0f)
            continue;
        // The lit top sits on a device pixel, so a moving meter does not shimmer.
        if (a > 0.0f)
        {
            // At a = 1.5 with no offset, a top of 12.5 is 18.75 pixels, rounds to 19 and comes
            // back as 12.67. The bottom stays put and the height is taken again from the new top.
            top = std::min (bottom, (std::round (top * a + offset) - offset) / a);
            height = std::max (bottom - top, 0.0f);
        }
        g.setColour (token ("--plugin-band-low"));
        g.fillRect (r.getX(), top, r.getWidth(), height);
        // Segments of 4 units with gaps of 2; none is cut below the meter.
        g.setColour (token ("--plugin-display-well"));
        // Segments are counted from the lit top downwards, so the pattern moves with the level.
        // The gap at the foot is cut to what is left: with 5 units remaining it is 1 high.
        for (auto y = top; y < bottom; y += 6.0f)
            if (const auto gap = std::min (2.0f, bottom - (y + 4.0f)); gap > 0.0f)
                g.fillRect (r.getX(), y + 4.0f, r.getWidth(), gap);
    }
}

// Draws the striped string artwork in its own w by h space, sheared and centred in height on the
// layout's bounds.
void Editor::Face::paintStringArt (juce::Graphics& g)
{
    const auto art = themeLayout["stringArt"];
    const auto r = readRect (art["bounds"]);
    const auto w = (float) art["width"], h = (float) art["height"];
    if (r.isEmpty() || w <= 0.0f || h <= 0.0f)
        return;
    const auto* matrix = art["matrix"].getArray();
    const auto shear = matrix != nullptr && matrix->size() >= 2 ? (float) (*matrix)[1] : 0.0f;
    // Subtracting half of the shear's total drop keeps the centre in place: at x = w / 2 and y = h
    // / 2 the transform gives exactly the middle of r.
    const auto ty = (r.getHeight() - h) * 0.5f + r.getY() - shear * w * 0.5f;
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform (1.0f, 0.0f, r.getX(), shear, 1.0f, ty));
    g.reduceClipRegion (juce::Rectangle<float> (w, h).getSmallestIntegerContainer());
    // Thin stripes every 15 units across a 125 degree gradient.
    const auto angle = juce::degreesToRadians (125.0f);
    // The angle counts clockwise from straight up, as in CSS gradients, hence sine for x and minus
    // cosine for y. The length is the box's extent along that direction, so the gradient reaches
    // from corner to corner.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    const auto length = std::abs (std::cos (angle)) * h + std::abs (std::sin (angle)) * w;
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    juce::ColourGradient stripes (juce::Colours::transparentBlack, centre - direction * (length * 0.5f),
                                  juce::Colours::transparentBlack, centre + direction * (length * 0.5f),
                                  false);
    const auto grid = token ("--plugin-display-grid");
    // Stops are fractions of the length. Each stripe rises from clear to the grid colour and back
    // within 2 units: 13, 14, 15, then 28, 29, 30. The loop condition keeps the last stop below 1.
    for (auto at = 13.0f; at + 2.0f < length; at += 15.0f)
    {
        stripes.addColour (at / length, juce::Colours::transparentBlack);
        stripes.addColour ((at + 1.0f) / length, grid);
        stripes.addColour ((at + 2.0f) / length, juce::Colours::transparentBlack);
    }
    g.setGradientFill (stripes);
    g.fillRect (juce::Rectangle<float> (w, h));
}

// Gives the thumb's centre for the fill and the thumb, so both agree. The centre stays 12 units
// inside either end of the track: a track at x = 100 that is 224 wide puts a proportion of 0.5 at
// 212. Without a character control it rests at the left end.
float Editor::Face::characterCentre() const
{
    float p = 0.0f;
    if (character != nullptr)
        p = (float) character->slider.valueToProportionOfLength (character->slider.getValue());
    return characterTrack.getX() + 12.0f + (characterTrack.getWidth() - 24.0f) * p;
}

void Editor::Face::DrawingButton::paintIconsAndTexts (juce::Graphics& g)
{
    // Icons and texts are the face's, placed by where the button sits on it.
    const auto position = face.getLocalPoint (this, juce::Point<float>());
    // Stays empty unless the button is wired, has a kind and can report its state, so paintIcons()
    // can tell "off" from "no state".
    std::optional<bool> iconState;
    if (wired && kind.isNotEmpty() && isOn)
        iconState = isOn();
    face.paintIcons (g, { position.x, position.y, (float) getWidth(), (float) getHeight() }, iconState);
    face.paintTexts (g, index, position);
}

// Paints in layers: fill and outline, the tab's underline, the hover tint, then icons and texts on
// top. Step buttons take a separate path that returns early and so show no hover tint.
void Editor::Face::DrawingButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat();
    const bool selected = isSelected();
    // Starts from the button's own layout entry. A kind with a look for the current selected state
    // replaces it as a whole, so entry is still read for what the button is and look only for its
    // background.
    auto look = entry;
    if (kind.isNotEmpty())
        if (auto family = face.buttonLook (kind, selected); family.isObject())
            look = family;
    const auto accent = token ("--teal-light");
    const auto radius = 5.0f;

    if ((bool) entry["step"])
    {
        const auto corner = metric ("--r-sm");
        g.setColour (parseLayoutColour (look["background"].toString(), token ("--plugin-display-well")));
        g.fillRoundedRectangle (area, corner);
        g.setColour (token (selected ? "--edge" : "--edge-control"));
        // Moving in by half a unit puts the middle of a one-unit line half a unit inside, so the
        // component's edge does not cut it off.
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                                std::max (area.getWidth() - 1.0f, 0.0f),
                                std::max (area.getHeight() - 1.0f, 0.0f), corner, metric ("--line"));
        // The bar leaves 14 units above it and 3 below: a step of 30 by 60 gets a bar 26 wide and
        // 43 high.
        const juce::Rectangle<float> bar (area.getX() + 2.0f, area.getY() + 14.0f,
                                          std::max (area.getWidth() - 4.0f, 0.0f),
                                          std::max (area.getHeight() - 17.0f, 0.0f));
        if (selected)
        {
            // A lit step's bar glows before it is filled.
            juce::Path shape;
            shape.addRoundedRectangle (bar, corner);
            drawing::drawShadowCached (g, shape, token ("--plugin-band-high"), 4, {});
            g.setColour (token ("--plugin-band-high"));
            g.fillPath (shape);
        }
        else
        {
            g.setColour (token ("--plugin-display-grid").withMultipliedAlpha (0.75f));
            g.fillRoundedRectangle (bar, corner);
        }
        paintIconsAndTexts (g);
        return;
    }

    const auto corner = metric ("--r-sm");
    const auto outline = [&] (juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                                std::max (area.getWidth() - 1.0f, 0.0f),
                                std::max (area.getHeight() - 1.0f, 0.0f), corner, metric ("--line"));
    };
    const bool tab = (bool) entry["tab"];
    if (selected && !tab)
    {
        g.setColour (parseLayoutColour (look["background"].toString(), token ("--selected-strong-bg")));
        g.fillRoundedRectangle (area, corner);
        // Sync sits among the rhythm's toggles and is marked by its fill alone.
        if (!isFlat() && !layoutProperty (entry, "unmapped").toString().containsIgnoreCase ("sync"))
            outline (accent);
    }
    else if (!isFlat() && !tab)
    {
        if ((bool) entry["sourceSearch"])
        {
            g.setColour (token ("--surface"));
            g.fillRoundedRectangle (area, corner);
        }
        else
        {
            shell::paintPanel (g, area, false, true);
            const auto raised = parseLayoutColour (look["background"].toString(), token ("--raised"));
            // The flat colour covers the panel only when the look has its background image set to
            // "none"; otherwise the panel's own painting shows.
            if (look["backgroundImage"].toString() == "none" && !raised.isTransparent())
            {
                g.setColour (raised);
                g.fillRoundedRectangle (area, corner);
            }
        }
        outline (token ("--edge-control"));
    }
    // A tab draws no background; the selected one is underlined.
    if (selected && tab)
    {
        const auto line = metric ("--line");
        g.setColour (accent);
        g.fillRect (area.getX(), area.getBottom() - line, area.getWidth(), line);
    }
    if ((highlighted || down) && isEnabled())
    {
        // The tint lies over the finished button at 12 percent while pressed and 6 percent under
        // the pointer; a disabled button shows neither.
        g.setColour (token ("--text").withAlpha (down ? 0.12f : 0.06f));
        g.fillRoundedRectangle (area, radius);
    }

    paintIconsAndTexts (g);
}

// Angles count clockwise from twelve o'clock, so the arc starts at -135 degrees. A proportion of
// 0.5 sweeps 135 and ends straight up, and 1 ends at +135. The knob draws its track with the same
// function at proportion 1.
void strokeValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float proportion,
                     juce::Colour colour, float thickness)
{
    // At its minimum the arc keeps a dot, so the knob never reads as missing.
    const auto sweep = std::max (proportion, 0.001f) * arcSweep;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -arcSweep * 0.5f, -arcSweep * 0.5f + sweep,
                       true);
    g.setColour (colour);
    g.strokePath (
        arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Paints from the back: ticks, track, outer shadows, dome, inner shadows, border, value arc,
// pointer and focus ring. Ring and body come in the face's coordinates and are moved by the knob's
// own origin first.
void Editor::Face::DrawingKnob::paint (juce::Graphics& g)
{
    const auto bounds = readRect (entry["bounds"]);
    const auto ring = readRect (entry["ring"]).translated (-bounds.getX(), -bounds.getY());
    const auto body = readRect (entry["body"]).translated (-bounds.getX(), -bounds.getY());
    const auto centre = ring.getCentre();
    const auto w = ring.getWidth();
    // The radius is a length on a ring 100 units wide and scales with the real one, as does the
    // track's width: a track of 6 on a ring 80 wide is 4.8 thick.
    const auto radius = tokens::metric ("--control-arc-radius", {}, 0) * w / 100.0f;
    const auto arcColour = parseLayoutColour (entry["arc"].toString(), token ("--value-arc-dark"));

    // The scale: a longer tick every fifth step.
    g.setColour (token ("--muted"));
    const juce::PathStrokeType tickStroke (w / 100.0f, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded);
    for (int i = 0; i <= 40; ++i)
    {
        // Here angles count from three o'clock with y pointing down. Tick 0 lies at -225 degrees,
        // bottom left, tick 20 at -90, straight up, and tick 40 at 45, bottom right, matching the
        // ends of the arc.
        const auto theta = juce::degreesToRadians (6.75f * (float) i - 225.0f);
        const juce::Point<float> along (std::cos (theta), std::sin (theta));
        const auto outer = i % 5 == 0 ? 0.495f * w : 0.485f * w;
        juce::Path tick;
        tick.startNewSubPath (centre + along * (0.47f * w));
        tick.lineTo (centre + along * outer);
        g.strokePath (tick, tickStroke);
    }

    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto trackColour = parseLayoutColour (entry["track"].toString(), token ("--knob-dark-track"));
    const auto trackThickness = layoutLength (entry["trackWidth"]) * w / 100.0f;
    const auto drawTrack = [&] { strokeValueArc (g, centre, radius, 1.0f, trackColour, trackThickness); };
    drawTrack();

    juce::Path dome;
    dome.addEllipse (body);
    const auto* shadows = entry["bodyShadows"].getArray();
    // Serves both kinds of shadow: outer ones are cast by the dome itself, inset ones by a shape
    // surrounding it.
    const auto drawShadows = [&] (const juce::Path& shape, bool inset)
    {
        if (shadows == nullptr)
            return;
        for (const auto& shadow : *shadows)
            if ((bool) shadow["inset"] == inset)
            {
                const auto colour = parseLayoutColour (shadow["colour"].toString(), token ("--surface"));
                if (colour.isTransparent())
                    continue;
                const juce::Point<int> offset (juce::roundToInt ((float) shadow["x"]),
                                               juce::roundToInt ((float) shadow["y"]));
                const auto blur = std::max (1, juce::roundToInt ((float) shadow["blur"] * 0.5f));
                drawing::drawShadowCached (g, shape, colour, blur, offset);
            }
    };
    drawShadows (dome, false);

    juce::ColourGradient shade (token ("--knob-dark-high"), body.getX() + 0.35f * body.getWidth(),
                                body.getY() + 0.22f * body.getHeight(), token ("--knob-dark-low"), 0.0f, 0.0f,
                                true);
    shade.addColour (0.65, token ("--knob-dark-mid"));
    // A radial gradient has one radius; the height's radius is carried by scaling about the centre.
    const auto rx = 0.65f * juce::MathConstants<float>::sqrt2 * body.getWidth();
    const auto ry = 0.78f * juce::MathConstants<float>::sqrt2 * body.getHeight();
    // Replaces the placeholder end point given to the constructor. The stop at 0.65 is a fraction
    // of the radius, so it stays valid.
    shade.point2 = shade.point1.translated (rx, 0.0f);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (dome);
        const auto stretch =
            juce::AffineTransform::scale (1.0f, ry / std::max (rx, 1.0e-3f), shade.point1.x, shade.point1.y);
        g.setFillType (juce::FillType (shade).transformed (stretch));
        g.fillPath (dome);
    }

    if (shadows != nullptr)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (dome);
        juce::Path surround;
        // A rectangle 32 units larger with the body cut out by the even-odd rule. Its shadow falls
        // inwards over the rim, and the clip to the dome hides the rest.
        surround.addRectangle (body.expanded (32.0f));
        surround.addEllipse (body);
        surround.setUsingNonZeroWinding (false);
        drawShadows (surround, true);
    }

    const auto line = metric ("--line");
    g.setColour (parseLayoutColour (entry["bodyBorder"].toString(), token ("--edge-control")));
    g.drawEllipse (body.reduced (line * 0.5f), line);

    // A live knob's track reads over the body's shadows; a disabled one's stays under them.
    if (slider.isEnabled())
        drawTrack();
    strokeValueArc (g, centre, radius, proportion, arcColour, 0.055f * w);

    const auto top = layoutLength (entry["pointerTop"]);
    const auto height = layoutLength (entry["pointerHeight"]);
    const auto width = layoutLength (entry["pointerWidth"]);
    const auto origin = juce::StringArray::fromTokens (entry["pointerOrigin"].toString(), " ", "");
    // The origin's second part is the pivot's distance below the pointer's top. Without two parts
    // the pivot is the middle of the body.
    const auto oy = origin.size() == 2 ? layoutLength (origin[1]) : body.getHeight() * 0.5f - top;
    juce::Path pointer;
    pointer.addRoundedRectangle (body.getCentreX() - width * 0.5f, body.getY() + top, width, height,
                                 width * 0.5f);
    // The pointer is built upright and then turned: 0 gives -135 degrees, 0.5 leaves it upright
    // and 1 gives +135, in step with the value arc.
    pointer.applyTransform (juce::AffineTransform::rotation (
        juce::degreesToRadians (270.0f * proportion - 135.0f), body.getCentreX(), body.getY() + top + oy));
    g.setColour (parseLayoutColour (entry["pointer"].toString(), token ("--knob-dark-pointer")));
    g.fillPath (pointer);

    if (slider.hasKeyboardFocus (true))
    {
        const auto s2 = metric ("--s2");
        g.setColour (token ("--teal-light"));
        g.drawEllipse (body.expanded (1.5f * s2), s2);
    }
}

// A fret is lit while it is pressed, while its note is the preview note or while its key is down,
// and then shows a dot in place of its label. An unlit fret shows a label only when the fret view
// is above 0: the fret number in view 1, the note name in higher ones.
void Editor::Face::Fret::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto area = getLocalBounds().toFloat();
    const bool five = face.stringCountAtRebuild() == 5;
    const auto n = note();
    // The range test comes before isKeyDown(), so the processor is asked only about valid MIDI
    // notes, 0 to 127.
    const bool lit =
        down || n == face.getPreviewNote() || (n >= 0 && n < 128 && face.processor.isKeyDown (n));
    if (lit)
    {
        // The dot is smaller with five strings, and so is the label's font below.
        const auto r = five ? 11.0f : 14.0f;
        juce::Path dot;
        dot.addEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (area.getCentre()));
        // A tight glow and a wide, fainter one; both reach past the cell, which paints unclipped.
        const auto colour = token ("--plugin-band-low");
        drawing::drawShadowCached (g, dot, colour, 5, {});
        drawing::drawShadowCached (g, dot, colour.withMultipliedAlpha (0.75f), 11, {});
        g.setColour (colour);
        g.fillPath (dot);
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
