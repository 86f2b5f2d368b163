/*
 * Draws the face by hand in fixed design coordinates on a 1050 x 700 surface. JUCE calls paint()
 * before the child components and paintOverChildren() after them, so panels, captions and state
 * marks lie beneath the controls and one picture lies on top. Colours are looked up from the
 * theme, while state comes from the processor, the browser and the child controls at the moment of
 * painting. Many controls are only partly drawn by their components, so the coordinates here have
 * to agree with the bounds given to those children elsewhere.
 */
#include "design/app/BrandMark.h"
#include "design/kit/StyleContext.h"
#include "instrument/faces/FacePrimitives.h"
#include "instruments/perk/editor/Face.h"
#include "instruments/perk/editor/FaceArt.h"
#include "instruments/perk/editor/FaceFormats.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::perk
{
namespace
{
constexpr juce::uint32 lightInk = 0xFFF4F0DFu;

using R = juce::Rectangle<float>;

// A new set is made for each paint, so its member initialisers look the theme's colours up again
// and a theme change shows at the next repaint.
struct Inks
{
    juce::Colour text = faceColour ("--text"), muted = faceColour ("--muted"),
                 gold = faceColour ("--value-arc-gold"), band = faceColour ("--plugin-band-high"),
                 olive = activeWellColour();
};

/** Draws the image covering the area, centred, cropped by the clip the caller set. */
void drawCovering (juce::Graphics& g, const juce::Image& image, R area)
{
    // Leaves before the divisions below, as an invalid image has a width and height of zero.
    if (!image.isValid())
        return;
    // The larger ratio fills the area in both directions and lets the other one overflow. A 200 x
    // 100 image in a 100 x 100 area gets max (0.5, 1) = 1 and stands out 50 on the left and right.
    const auto s =
        std::max (area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight());
    const auto w = (float) image.getWidth() * s, h = (float) image.getHeight() * s;
    g.drawImage (image, { area.getCentreX() - w / 2.0f, area.getCentreY() - h / 2.0f, w, h },
                 juce::RectanglePlacement::stretchToFit);
}

// The clip stays on the graphics context after the return, so callers open a ScopedSaveState
// first.
void clipRounded (juce::Graphics& g, R area, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (area, radius);
    g.reduceClipRegion (p);
}

void label (juce::Graphics& g, const juce::String& text, R area, float height, juce::Colour colour,
            juce::Justification j = juce::Justification::centred, bool medium = false)
{
    drawLabel (g, text, area, height, j, medium, colour.getARGB());
}

void title (juce::Graphics& g, const juce::String& text, R area, juce::Colour colour)
{
    label (g, text, area, 12.3f, colour, juce::Justification::centredLeft, true);
}

void strokeOpen (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, juce::Colour colour,
                 float thickness)
{
    juce::Path p;
    bool first = true;
    for (const auto& point : points)
    {
        first ? p.startNewSubPath (point) : p.lineTo (point);
        first = false;
    }
    g.setColour (colour);
    g.strokePath (
        p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Maps the whole 20 x 20 box and not the path's own bounds, so the icons keep their relative sizes
// and margins. A 16 x 16 area scales by 0.8, which makes the 1.4 stroke about 1.1 wide.
void fillIcon (juce::Graphics& g, int index, R area, juce::Colour colour)
{
    auto icon = categoryIcon (index);
    icon.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit ({ 0.0f, 0.0f, 20.0f, 20.0f }, area));
    g.setColour (colour);
    g.fillPath (icon);
}

/** The wordmark "q" + "Perk" at the title font's height. */
void wordmark (juce::Graphics& g, float height, float x, float y, float qPad, float perkWidth,
               float rowHeight, const Inks& ink)
{
    const auto font = kit::pluginTitleFont (height, true).getFont();
    // "Perk" starts right after the measured width of the "q". The padding only widens the box the
    // "q" is drawn in, so its glyph is not squeezed or cut, and does not move "Perk".
    const auto w = font.getStringWidthFloat ("q");
    g.setFont (font);
    g.setColour (ink.band);
    g.drawText ("q", R (x, y, w + qPad, rowHeight), juce::Justification::centredLeft, false);
    g.setColour (ink.text);
    g.drawText ("Perk", R (x + w, y, perkWidth, rowHeight), juce::Justification::centredLeft, false);
}

// Gives one decimal only where it says something: 3.0 becomes "3", -6.5 stays as it is. Zeros are
// trimmed before the point, so 10.0 stops at "10." and then becomes "10" without losing its own
// zero.
juce::String trimmedOneDecimal (double v)
{
    auto s = juce::String (v, 1);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A small negative value such as -0.04 rounds to "-0.0" and is trimmed to "-0", which would
    // read oddly.
    return s == "-0" ? juce::String ("0") : s;
}
} // namespace

// Draws through artPictures with the image number and the size as the key. The position is left
// out because the picture is drawn from a zero origin, so one entry fits any place of the same
// size. The image number indexes faceArt() unchecked.
void Editor::Face::drawArt (juce::Graphics& g, int image, R area)
{
    // Sizes are kept in sixteenths, so the key has whole numbers to compare and tiny float
    // differences do not make new entries: 98 x 51 becomes 1568 x 816.
    const std::tuple<int, int, int> key { image, juce::roundToInt (area.getWidth() * 16.0f),
                                          juce::roundToInt (area.getHeight() * 16.0f) };
    artPictures.draw (g, key, area,
                      [&] (juce::Graphics& picture)
                      { drawCovering (picture, faceArt()[(size_t) image], area.withZeroOrigin()); });
}

// Draws the title and value for entry k of knobPlaces(), both in boxes 56 wide around the knob's
// centre. The value is read from the processor, not from the knob component.
void Editor::Face::paintKnobCaption (juce::Graphics& g, int k)
{
    const auto& place = knobPlaces()[(size_t) k];
    const auto text = faceColour ("--text");
    label (g, place.title, { place.centreX - 28.0f, place.labelY, 56.0f, 12.0f }, 10.3f, text);
    label (g, knobValueText (place.parameter, processor.value (place.parameter)),
           { place.centreX - 28.0f, place.valueY, 56.0f, 14.0f }, 11.3f, text);
}

// Works from the back to the front, so the order of the blocks matters where they overlap. The
// status is taken as one snapshot at the start, and the messages below all come from that same
// state.
void Editor::Face::paint (juce::Graphics& g)
{
    ++paintCount;
    const Inks ink;
    const auto radius = faceMetric ("--r-sm") * designScale;
    const auto status = processor.snapshotStatus();
    const auto centred = juce::Justification::centred, left = juce::Justification::centredLeft;

    // Background, sidebar, wordmark.
    paintPanel (g, { 0, 0, 1050, 700 }, false, 0.0f);
    paintPanel (g, { 0, 0, 198, 700 }, true, -1.0f);
    shell::paintLogo (g, { 19, 11, 115, 31 });
    wordmark (g, 43.8f, 16.0f, 52.0f, 6.0f, 150.0f, 62.0f, ink);

    const auto& names = browserCategoryNames();
    for (int i = 0; i < 8; ++i)
    {
        const auto y = 135.0f + 30.6f * (float) i;
        // The button's toggle state decides the highlight, so this row and the click area cannot
        // disagree on what is selected.
        const auto on = categoryButtons[(size_t) i].getToggleState();
        if (on)
        {
            g.setColour (ink.olive);
            g.fillRoundedRectangle ({ 11, y, 176, 31 }, radius);
        }
        fillIcon (g, i, { 19, y + 8, 16, 16 },
                  on ? juce::Colour (lightInk) : ink.muted.interpolatedWith (ink.text, 0.5f));
        label (g, names[i], { 48, y, 130, 31 }, 12.3f, on ? juce::Colour (lightInk) : ink.text, left);
    }

    {
        // The sidebar picture is scaled to cover its area and may stand out of it, so the clip
        // does the cropping. The scope restores the old clip for what follows.
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (0, 455, 202, 245);
        drawArt (g, 1, { 0, 455, 202, 245 });
    }
    {
        juce::Graphics::ScopedSaveState s (g);
        // Has to come after the sidebar picture, since the brand row from y 645 lies over the
        // picture's lower end.
        g.reduceClipRegion (0, 645, 202, 55);
        mirelo::drawBrandMark (g, { 19, 653, 33, 28 });
        label (g, "CorVane", { 58, 650, 110, 36 }, 18.5f, juce::Colours::white, left, true);
    }

    // Tab strip.
    static constexpr std::array<const char*, 6> tabs { "INSTRUMENT", "BROWSE",      "MIX",
                                                       "FX",         "PERFORMANCE", "SETTINGS" };
    static constexpr std::array<float, 6> tabX { 202, 298, 369, 414, 451, 557 },
        tabW { 82, 57, 32, 23, 92, 63 };
    for (int t = 0; t < 6; ++t)
    {
        const R area (tabX[(size_t) t], 9, tabW[(size_t) t], 28);
        // The tab's index doubles as the page id, so this array's order has to follow the ids used
        // in registerPages.
        if (t == pageStack.current)
        {
            const auto teal = faceColour ("--teal-light");
            g.setFont (faceFont (11.3f, false).boldened());
            g.setColour (teal);
            g.drawText (tabs[(size_t) t], area, centred, false);
            g.fillRect (R (area.getX(), 35, area.getWidth(), 2));
        }
        else
            label (g, tabs[(size_t) t], area, 11.3f, ink.muted.interpolatedWith (ink.text, 0.4f));
    }

    drawChevron (g, { 807.0f, 23.5f }, 7.0f, 1, ink.text.getARGB(), 1.4f);
    drawChevron (g, { 1009.0f, 23.5f }, 7.0f, 2, ink.text.getARGB(), 1.4f);
    label (g, "...", { 1023, 10, 20, 27 }, 11.3f, ink.text);

    // Banner and tiles.
    paintPanel (g, { 202, 46, 671, 170 }, true, -1.0f);
    {
        juce::Graphics::ScopedSaveState s (g);
        clipRounded (g, { 203, 47, 669, 168 }, radius);
        drawArt (g, 0, { 203, 47, 669, 168 });
    }
    paintPanel (g, { 202, 217, 671, 103 }, true, -1.0f);
    const auto& page = browser.pageFamilies();
    for (size_t k = 0; k < page.size(); ++k)
    {
        // Two indices are in play: k is the tile's place on the visible page and selects its power
        // toggle, f is the family's number in the whole list.
        const auto f = page[k];
        const auto& family = browser.families()[(size_t) f];
        const auto x = 229.0f + 104.9f * (float) k;
        paintPanel (g, { x, 220, 101, 96 }, false, 3.0f);
        // A known type has its own thumbnail, type 2 being picture 5. A negative type gets a faded
        // category icon instead, chosen by the family number, which categoryIcon wraps at 8.
        if (family.type >= 0)
        {
            juce::Graphics::ScopedSaveState s (g);
            clipRounded (g, { x + 1, 221, 98, 51 }, 2.0f);
            drawArt (g, familyArtBase + family.type, { x + 1, 221, 98, 51 });
        }
        else
            fillIcon (g, f, { x + 30, 228, 40, 36 }, ink.muted.withAlpha (0.5f));
        label (g, family.name, { x, 275, 101, 14 }, 11.3f, ink.text);
        drawPowerGlyph (g, { x + 7, 291, 19, 19 },
                        (powerToggles[k].getToggleState() ? ink.gold : ink.muted).getARGB(), 1.6f);
        const auto selected = f == browser.selectedFamily();
        g.setColour (selected ? ink.gold : ink.muted);
        g.fillRect (R (x + 33, 304, 28, 2));
        if (selected)
        {
            g.setColour (ink.gold);
            g.drawRoundedRectangle ({ x + 1, 221, 99, 94 }, 3.0f, 1.6f);
        }
        else
        {
            g.setColour (faceColour ("--edge-panel"));
            g.drawRoundedRectangle ({ x + 0.5f, 220.5f, 100, 95 }, 3.0f, 1.0f);
        }
    }
    strokeOpen (g, { { 216.25f, 259 }, { 210.75f, 264.5f }, { 216.25f, 270 } }, ink.text, 1.6f);
    strokeOpen (g, { { 859.75f, 259 }, { 865.25f, 264.5f }, { 859.75f, 270 } }, ink.text, 1.6f);
    if (page.empty())
    {
        // With slots loaded, an empty page means that the filter matched nothing. Otherwise the
        // processor's own status text goes first, and the general hint appears only if that is
        // empty.
        const auto message = !status.faceSlots.empty()
                                 ? juce::String ("No matching sounds")
                                 : (status.statusText.isNotEmpty()
                                        ? status.statusText
                                        : juce::String ("No instrument loaded. Open a pack to play."));
        label (g, message, { 240, 250, 600, 30 }, 12.3f, ink.muted, left);
    }

    // Master.
    paintPanel (g, { 877, 51, 169, 268 }, true, -1.0f);
    label (g, "x", { 886, 61, 12, 16 }, 11.3f, ink.muted);
    title (g, "Master", { 904, 59, 131, 20 }, ink.text);
    label (g, juce::String (juce::roundToInt (rawValue ("output"))) + " dB", { 921, 169, 81, 14 }, 11.3f,
           ink.text);
    // Captions are drawn per panel: entries 0 to 2 here, 3 and 4 in Performance, 5 to 8 in
    // Envelope, 9 and 10 in Filter. Reordering knobPlaces() therefore moves captions to other
    // panels.
    for (int k = 0; k < 3; ++k)
        paintKnobCaption (g, k);

    // Sound.
    paintPanel (g, { 202, 323, 258, 161 }, true, -1.0f);
    title (g, "Sound", { 214, 331, 200, 20 }, ink.text);
    label (g, "Volume", { 219, 411, 58, 12 }, 10.3f, ink.text);
    label (g, "Pan", { 303, 411, 56, 12 }, 10.3f, ink.text);
    label (g, "Pitch", { 387, 411, 56, 12 }, 10.3f, ink.text);
    const auto hitSelected = browser.selectedHit() >= 0;
    // volumeKnob may be null here, in which case the text reads "0 dB".
    label (g, trimmedOneDecimal (volumeKnob != nullptr ? volumeKnob->getValue() : 0.0) + " dB",
           { 219, 464, 58, 14 }, 11.3f, ink.text);
    const auto pan = panKnob.getValue();
    // Without a selected hit, or closer than half a percent to the middle, the pan reads "C".
    // Otherwise -0.25 gives "L25" and 0.4 gives "R40".
    label (g,
           !hitSelected || std::abs (pan) < 0.005
               ? juce::String ("C")
               : juce::String (pan < 0 ? "L" : "R") +
                     juce::String (juce::roundToInt (std::abs (pan) * 100.0)),
           { 303, 464, 56, 14 }, 11.3f, ink.text);
    const auto pitch = hitSelected ? pitchKnob.getValue() : 0.0;
    // Only the plus sign is added by hand, as the number brings its own minus: 2 reads "+2.0 st",
    // -1.5 reads "-1.5 st".
    label (g, (hitSelected && pitch > 0.005 ? "+" : "") + juce::String (pitch, 1) + " st",
           { 387, 464, 56, 14 }, 11.3f, ink.text);
    if (!hitSelected)
    {
        // Fills the empty place under the "Volume" caption: the 38 wide box from x 229 is centred
        // on 248, just like the caption.
        look.drawRotarySlider (g, 229, 425, 38, 38, 0.5f, 0.0f, 0.0f, placeholderKnob);
    }
    // The play-hit button's own look: a small well with a play mark.
    const auto hitArea = playHitBounds().toFloat();
    paintControl (g, hitArea, false);
    juce::Path mark;
    mark.addTriangle (hitArea.getCentreX() - 3.5f, hitArea.getCentreY() - 5.0f, hitArea.getCentreX() - 3.5f,
                      hitArea.getCentreY() + 5.0f, hitArea.getCentreX() + 4.5f, hitArea.getCentreY());
    g.setColour (playHit.isEnabled() ? ink.text : ink.muted);
    g.fillPath (mark);

    // Step sequencer.
    paintPanel (g, { 465, 323, 407, 161 }, true, -1.0f);
    title (g, "Step Sequencer", { 476, 331, 250, 20 }, ink.text);
    g.setColour (rawValue ("seqrun") > 0.5f ? ink.olive : faceColour ("--surface"));
    g.fillEllipse (476, 355, 26, 26);
    g.setColour (faceColour ("--edge-control"));
    g.drawEllipse (476.5f, 355.5f, 25, 25, 1.0f);
    juce::Path play;
    play.addTriangle (485, 361, 485, 375, 495, 368);
    g.setColour (ink.text);
    g.fillPath (play);
    paintControl (g, { 508, 355, 12, 26 }, false);
    paintControl (g, { 710, 355, 12, 26 }, false);
    strokeOpen (g, { { 515.25f, 365.5f }, { 512.75f, 368 }, { 515.25f, 370.5f } }, ink.text, 1.4f);
    strokeOpen (g, { { 714.75f, 365.5f }, { 717.25f, 368 }, { 714.75f, 370.5f } }, ink.text, 1.4f);
    paintControl (g, { 727, 355, 40, 26 }, false);
    const auto sizes = stepSizeNames();
    // The upper limit of 4 is the last index of a list of five sizes, so it has to move along if
    // stepSizeNames() changes in length.
    const auto sizeName = sizes[juce::jlimit (0, 4, (int) std::lround (rawValue ("seqdiv")))];
    // Long names and names with a "T" need more room: they get a smaller font, a wider box, and a
    // chevron moved 3 to the right.
    const auto small = sizeName.length() > 4 || sizeName.containsChar ('T');
    label (g, sizeName, small ? R (729, 355, 29, 26) : R (732, 355, 24, 26), small ? 9.6f : 11.3f, ink.text,
           left);
    drawChevron (g, { small ? 761.0f : 758.0f, 368.0f }, 5.0f, 0, ink.text.getARGB(), 1.4f);
    for (const auto& r :
         { R (775, 355, 22, 26), R (800, 355, 18, 26), R (823, 355, 15, 26), R (843, 355, 17, 26) })
        paintControl (g, r, false);
    label (g, "x", { 823, 355, 15, 26 }, 10.3f, ink.text);
    label (g, "...", { 843, 355, 17, 26 }, 10.3f, ink.text);
    g.setColour (ink.muted);
    g.drawRect (R (782, 362, 8, 8), 1.0f);
    g.drawRect (R (805, 363, 8, 8), 1.0f);
    const auto step = processor.currentStep();
    for (int k = 0; k < 16; ++k)
    {
        // The box for the number is 20 wide, so its centre is 555 + 19.7 * k, the same as the
        // centre of the step circles below. The numbers stand both above and below the rows.
        const auto x = 545.0f + 19.7f * (float) k;
        const auto c = k == step ? ink.gold : ink.muted;
        label (g, juce::String (k + 1), { x, 383, 20, 14 }, 10.3f, c);
        label (g, juce::String (k + 1), { x, 461, 20, 14 }, 10.3f, c);
    }
    const auto arc = faceColour ("--value-arc");
    for (int r = 0; r < Processor::sequencerRows; ++r)
    {
        const auto y = 397.0f + 16.3f * (float) r;
        label (g, browser.rowLabel (processor.rowKey (r)), { 476, y, 70, 14 }, 10.3f, ink.text, left);
        for (int k = 0; k < 16; ++k)
        {
            const R cell (555.0f + 19.7f * (float) k - 5.5f, y + 1.5f, 11, 11);
            // A velocity of 1 or more counts as a hit. An empty step is a ring, a hit is a filled
            // circle with a ring, and on the playing column the ring or the filling turns gold.
            const auto set = processor.stepVelocity (r, k) >= 1;
            if (!set)
            {
                g.setColour (k == step ? ink.gold.withAlpha (0.7f) : arc.withAlpha (0.55f));
                g.drawEllipse (cell, 1.2f);
            }
            else if (k == step)
            {
                g.setColour (ink.gold);
                g.fillEllipse (cell);
            }
            else
            {
                g.setColour (ink.olive);
                g.fillEllipse (cell);
                g.setColour (arc);
                g.drawEllipse (cell, 1.2f);
            }
        }
    }

    // Performance.
    paintPanel (g, { 877, 323, 169, 161 }, true, -1.0f);
    title (g, "Performance", { 889, 331, 146, 20 }, ink.text);
    paintKnobCaption (g, 3);
    paintKnobCaption (g, 4);
    label (g, "Swing", { 984, 364, 56, 12 }, 10.3f, ink.text);
    label (g, juce::String (juce::roundToInt (rawValue ("seqswing"))), { 984, 418, 56, 14 }, 11.3f, ink.text);
    label (g, "Follow Host Tempo", { 889, 440, 110, 20 }, 11.3f, ink.text, left);
    const auto follow = rawValue ("seqfollow") > 0.5f;
    g.setColour (follow ? arc : faceColour ("--surface"));
    g.fillRoundedRectangle ({ 1007, 442, 27, 16 }, 8.0f);
    g.setColour (faceColour ("--edge-control"));
    g.drawRoundedRectangle ({ 1007.5f, 442.5f, 26, 15 }, 8.0f, 1.0f);
    g.setColour (follow ? faceColour ("--plugin-display-ink") : ink.muted);
    // The thumb is 10 wide in a track from 1007 to 1034, so 1011 and 1020 leave the same gap of 4
    // at either end.
    g.fillEllipse (follow ? 1020.0f : 1011.0f, 445.0f, 10.0f, 10.0f);

    // Articulations, envelope, filter.
    paintPanel (g, { 202, 487, 358, 93 }, true, -1.0f);
    title (g, "Articulations", { 214, 495, 200, 20 }, ink.text);
    for (int j = 0; j < SoundBrowser::articulationSlots; ++j)
    {
        const auto& b = articulationButtons[(size_t) j];
        const auto x = 214.0f + 63.5f * (float) j;
        const auto on = b.getToggleState();
        paintControl (g, { x, 523, 58, 48 }, on);
        if (on)
        {
            g.setColour (ink.gold);
            g.drawRoundedRectangle ({ x + 0.7f, 523.7f, 56.6f, 46.6f }, radius, 1.2f);
        }
        // The caption comes from the button itself, so a relabelled or disabled button needs only
        // a repaint to show correctly.
        label (g, b.getButtonText(), { x, 523, 58, 48 }, 11.3f,
               on ? juce::Colour (lightInk) : (b.isEnabled() ? ink.text : ink.muted));
    }
    label (g, "...", { 531, 523, 17, 48 }, 11.3f, ink.text);
    paintPanel (g, { 563, 487, 254, 93 }, true, -1.0f);
    title (g, "Envelope", { 575, 495, 200, 20 }, ink.text);
    for (int k = 5; k <= 8; ++k)
        paintKnobCaption (g, k);
    paintPanel (g, { 821, 487, 225, 93 }, true, -1.0f);
    title (g, "Filter", { 833, 495, 200, 20 }, ink.text);
    paintKnobCaption (g, 9);
    paintKnobCaption (g, 10);

    // Keyboard bay, wheels, meter, small wordmark.
    const auto bay = ink.olive;
    // Dividing each channel by 1.25 darkens the olive to 80 percent, and the alpha is set to 1 so
    // the bay stays opaque.
    g.setColour (juce::Colour::fromFloatRGBA (bay.getFloatRed() / 1.25f, bay.getFloatGreen() / 1.25f,
                                              bay.getFloatBlue() / 1.25f, 1.0f));
    g.fillRoundedRectangle ({ 146, 582, 762, 118 }, radius);
    for (int k = 0; k < 2; ++k)
    {
        const auto x = 159.0f + 29.0f * (float) k;
        g.setColour (juce::Colour (0xFF0D1711u));
        g.fillRoundedRectangle ({ x, 593, 16, 64 }, 3.0f);
        g.setColour (juce::Colour (0xFF23433Cu));
        g.drawRoundedRectangle ({ x + 0.5f, 593.5f, 15, 63 }, 3.0f, 1.0f);
        const auto& wheel = k == 0 ? pitchWheel : modWheel;
        // The pitch wheel rests in the middle, so 0.5 is taken off to make its rest zero; the mod
        // wheel counts from its lower end.
        const auto v = k == 0 ? wheel.normalisedValue() - 0.5f : wheel.normalisedValue();
        const auto s = k == 0 ? 0.8f : 0.4f;
        g.setColour (faceColour ("--plugin-display-ink"));
        // The mark sits at 0.47 of the 64 high slot when v is zero. Full pitch up gives 0.5 * 0.8
        // = 0.4 and full mod 1 * 0.4 = 0.4, so both reach 0.07, about 4.5 below the top. Full
        // pitch down reaches 0.87.
        g.fillRoundedRectangle ({ x + 3, 593.0f + 64.0f * (0.47f - v * s), 10, 2.5f }, 1.0f);
        // The bay is dark in every theme, so its labels take the light ink.
        label (g, k == 0 ? "Pitch" : "Mod", { x - 14, 664, 44, 16 }, 10.3f, juce::Colour (lightInk));
    }
    for (int l = 0; l < 5; ++l)
    {
        const auto x = 921.0f + 10.5f * (float) l;
        g.setColour (faceColour ("--surface"));
        g.fillRoundedRectangle ({ x, 602, 6, 67 }, 2.0f);
        // A quarter of the height is always lit: a bar at 0 is 16.75 high and one at 1 fills all
        // 67. Values above 1 would grow out of the slot, so meterBars has to stay within 0 to 1.
        const auto h = (meterBars[(size_t) l] * 0.75f + 0.25f) * 67.0f;
        g.setColour (ink.gold.withAlpha (0.85f));
        g.fillRoundedRectangle ({ x, 669.0f - h, 6, h }, 2.0f);
    }
    wordmark (g, 21.9f, 983.0f, 632.0f, 4.0f, 60.0f, 32.0f, ink);
}

void Editor::Face::paintOverChildren (juce::Graphics& g)
{
    // An open page is a child component, so drawing here would put the picture on top of it.
    if (pageStack.current != 0)
        return;
    const auto f = browser.selectedFamily();
    // No selection, or a family without a known kind, gives -1 and so picture 2. The test of f
    // also guards the list access, since a missing selection is negative.
    const auto type = f >= 0 ? browser.families()[(size_t) f].type : -1;
    juce::Graphics::ScopedSaveState s (g);
    clipRounded (g, { 223, 361, 44, 40 }, 3.0f);
    drawArt (g, type >= 0 ? familyArtBase + type : 2, { 223, 361, 44, 40 });
}
} // namespace corvane::perk
