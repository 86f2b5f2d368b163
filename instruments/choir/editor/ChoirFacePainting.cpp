// The face's own drawing, in design units, in the order it is layered.

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "instrument/faces/FacePrimitives.h"
#include "instruments/choir/editor/ChoirEditor.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::choir::art
{
// Declared by hand, so its name, namespace and signature must match the definition that is linked
// in.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace corvane::choir::art

namespace corvane::choir
{
namespace
{
using R = juce::Rectangle<float>;
using J = juce::Justification;

/** The face's pictures, decoded once per process and shared by every face. */
struct FaceArt
{
    // A picture that can't be found or decoded stays a null image, which the drawing code passes
    // over.
    juce::Image banner, footer, spaceIcon;
    std::array<juce::Image, Editor::Face::cardCount> cards;

    static const FaceArt& get()
    {
        // A local static is built on the first call and just once, even if threads arrive
        // together. The first paint therefore pays for the decoding.
        static const FaceArt art = []
        {
            const auto decode = [] (const char* name)
            {
                int size = 0;
                const auto* data = art::getNamedResource (name, size);
                return data != nullptr && size > 0
                           ? juce::ImageFileFormat::loadFrom (data, (std::size_t) size)
                           : juce::Image();
            };
            FaceArt made;
            made.banner = decode ("banner_png");
            made.footer = decode ("footer_png");
            made.spaceIcon = decode ("spaceicon_png");
            // Picture names follow the card index, so "card3_png" belongs to cardNames[3], Tenor.
            // A reordering of the cards needs the pictures renamed as well.
            for (std::size_t i = 0; i < made.cards.size(); ++i)
                made.cards[i] = decode (("card" + std::to_string (i) + "_png").c_str());
            return made;
        }();
        return art;
    }
};

bool lightTheme()
{
    return tokens::currentTheme() == 0;
}

float wellRadius()
{
    // The token's radius is multiplied by choirScale to fit the face's design units.
    return perk::faceMetric ("--r-sm") * choirScale;
}

juce::Colour colour (const char* token)
{
    return perk::faceColour (token);
}

/** The ink of a selected sidebar row or an active articulation row. */
juce::Colour selectedInk()
{
    // A fixed pair of colours, one for each kind of theme, instead of a token.
    return juce::Colour (lightTheme() ? 0xFF204D4Du : 0xFFE9F0F5u);
}

void label (juce::Graphics& g, const juce::String& text, R area, float size, J justification,
            juce::Colour ink = {}, bool medium = false)
{
    // With no ink given the colour is transparent black, so drawLabel receives 0 and the choice of
    // colour is left to it.
    perk::drawLabel (g, text, area, size, justification, medium, ink.getARGB());
}

/** The image scaled to cover area, clipped to a rounded rectangle of the radius. */
void fillRounded (juce::Graphics& g, const juce::Image& image, R area, float radius)
{
    if (!image.isValid())
        return;
    // Restores the clip on return, so the rounded corners don't cut what is drawn next.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (area, radius);
    g.reduceClipRegion (clip);
    g.drawImage (image, area, juce::RectanglePlacement::fillDestination);
}

/** Letters one by one from x, each followed by spacing, in boxes of height h; returns the width. */
float letterWidth (const juce::String& text, const juce::Font& font, float spacing)
{
    // The spacing is counted after the last letter too: four letters of 7 with a spacing of 2 make
    // 36, not 34. drawLetters moves on by the same amounts, so text centred by this width starts
    // in the right place.
    float width = 0.0f;
    for (auto c : text)
        width += font.getStringWidthFloat (juce::String::charToString (c)) + spacing;
    return width;
}

void drawLetters (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float y,
                  float height, float spacing, juce::Colour ink)
{
    g.setFont (font);
    g.setColour (ink);
    for (auto c : text)
    {
        const auto letter = juce::String::charToString (c);
        const auto w = font.getStringWidthFloat (letter);
        // The box is at least 14 wide so that a narrow letter isn't squeezed or cut. x still moves
        // by the letter's true width, so boxes may overlap without changing the spacing.
        g.drawText (letter, R (x, y, std::max (w + spacing, 14.0f), height), J::centredLeft, false);
        x += w + spacing;
    }
}

// Draws a line through the points and leaves it open; the header uses it with three points for the
// arrows.
void strokeOpen (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness,
                 juce::Colour ink)
{
    juce::Path p;
    bool first = true;
    for (auto point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    g.setColour (ink);
    g.strokePath (
        p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Paired by index with articulationNames(), so a change of order there must be made here too.
constexpr std::array<const char*, 5> articulationSymbols { "~", "^", "o", ">", "|||" };
} // namespace

// Draws with fractions of the area, so the icon scales with it. Kind 0 is a grid and the other
// kinds share a small figure.
void drawSidebarIcon (juce::Graphics& g, int kind, R area, juce::Colour ink)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path p;
    if (kind == 0)
    {
        p.addRoundedRectangle (x + 0.08f * w, y + 0.08f * h, 0.84f * w, 0.84f * h, 1.5f);
        // Two lines each way, at 0.36 and 0.64, split the square into nine cells.
        for (const float t : { 0.36f, 0.64f })
        {
            p.startNewSubPath (x + t * w, y + 0.08f * h);
            p.lineTo (x + t * w, y + 0.92f * h);
            p.startNewSubPath (x + 0.08f * w, y + t * h);
            p.lineTo (x + 0.92f * w, y + t * h);
        }
    }
    else
    {
        p.addEllipse (x + 0.35f * w, y + 0.05f * h, 0.3f * w, 0.3f * h);
        p.startNewSubPath (x + 0.2f * w, y + 0.95f * h);
        // The control point pulls the curve up but isn't reached: the top lies at 0.575 of the
        // height, clear of the head, which ends at 0.35.
        p.quadraticTo (x + 0.5f * w, y + 0.2f * h, x + 0.8f * w, y + 0.95f * h);
    }
    g.setColour (ink);
    g.strokePath (p,
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintSection (juce::Graphics& g, R area, const juce::String& title)
{
    perk::paintPanel (g, area, true, -1.0f);
    // The constructor lays the matching DisabledHint over this same spot, so the two positions
    // must move together.
    perk::drawPowerGlyph (g, { area.getX() + 7, area.getY() + 9, 18, 28 }, colour ("--value-arc").getARGB(),
                          1.8f);
    label (g, title, { area.getX() + 27, area.getY() + 11, area.getWidth() - 30, 18 }, 10.8f, J::centredLeft,
           {}, true);
}

// Decides the highlighted row from the solo and the last filter choice. All presets and full choir
// both mean no solo, so filterKind tells them apart. A pack row compares with currentVowel, which
// follows the loaded pack and not the row that was clicked.
bool Editor::Face::isEntrySelected (const SidebarEntry& entry) const
{
    switch (entry.kind)
    {
        case 0:
        case 1:
            return soloedRegister < 0 && filterKind == entry.kind;
        case 2:
            return filterKind == 2 && entry.value == soloedRegister;
        default:
            return filterKind == 3 && entry.value == currentVowel;
    }
}

// Unlike the sidebar this ignores filterKind. With no solo and the "Oo" pack loaded, card 0 and
// the "Oo" card are both shown as selected.
bool Editor::Face::isCardSelected (int card) const
{
    if (card == 0)
        return soloedRegister < 0;
    if (card <= registerCount)
        return soloedRegister == card - 1;
    return processor.loadedPackId() == cardPack (card);
}

void Editor::Face::paint (juce::Graphics& g)
{
    // The timer repaints small areas; whole parts outside the clip are skipped.
    const auto shows = [&g] (R area) { return g.clipRegionIntersects (area.getSmallestIntegerContainer()); };
    // The background is painted on each call, whatever the clip, since the parts are drawn over
    // it.
    perk::paintPanel (g, { 0, 0, (float) designWidth, (float) designHeight }, false, 0.0f);
    // Each rectangle has to enclose what its part draws, or a small repaint would erase some of it
    // and not draw it again. The header's tagline, for example, ends at 84 + 16 = 100.
    if (shows ({ 0, 0, 933, 100 }))
        paintHeader (g);
    if (shows ({ 26, 102, 140, 450 }))
        paintSidebar (g);
    if (shows ({ 177, 102, 729, 265 }))
        paintBannerAndCards (g);
    if (shows ({ 175, 376, 732, 176 }))
        paintSections (g);
    if (shows ({ 30, 570, 80, 80 }))
        paintWheels (g);
}

void Editor::Face::paintHeader (juce::Graphics& g)
{
    shell::paintLogo (g, { 37, 46, 179, 41 });

    const auto text = colour ("--text"), arc = colour ("--value-arc");
    const auto title = kit::pluginTitleFont (41.0f, true).getFont();
    const auto qWidth = title.getStringWidthFloat ("q"), restWidth = title.getStringWidthFloat ("Choir");
    // Centres the two-coloured title between 273 and 660. With widths of 20 and 107 it would start
    // at 273 + (387 - 127) / 2 = 403.
    const auto x0 = 273.0f + (387.0f - qWidth - restWidth) / 2.0f;
    g.setFont (title);
    g.setColour (arc);
    // The 2 extra units keep rounding from cutting the last letter, and don't shift the second
    // word.
    g.drawText ("q", R (x0, 39, qWidth + 2, 45), J::centredLeft, false);
    g.setColour (text);
    g.drawText ("Choir", R (x0 + qWidth, 39, restWidth + 2, 45), J::centredLeft, false);

    const juce::String tagline ("HUMAN VOICES, PHRASES AND EXPRESSIVE LAYERS");
    const auto small = perk::faceFont (10.6f, false);
    const auto width = letterWidth (tagline, small, 1.9f);
    drawLetters (g, tagline, small, 273.0f + (387.0f - width) / 2.0f, 84, 16, 1.9f, text);

    // The heart lies within the bounds of the favourite button, 668 to 692 across, which takes the
    // clicks.
    juce::Path heart;
    heart.startNewSubPath (682, 71);
    heart.cubicTo (673, 64, 678, 58, 682, 63);
    heart.cubicTo (686, 58, 691, 64, 682, 71);
    heart.closeSubPath();
    const bool favoured = currentIsFavourite();
    if (favoured)
    {
        g.setColour (arc);
        g.fillPath (heart);
    }
    g.setColour (favoured ? arc : colour ("--muted"));
    g.strokePath (heart,
                  juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Both arrows are centred on their buttons: 694 + 18 / 2 = 703 for the previous one and 870 +
    // 9 = 879 for the next.
    strokeOpen (g, { { 704.75f, 63 }, { 701.25f, 66.5f }, { 704.75f, 70 } }, 1.3f, text);
    strokeOpen (g, { { 877.25f, 63 }, { 880.75f, 66.5f }, { 877.25f, 70 } }, 1.3f, text);
    g.setColour (text);
    for (const float y : { 61.5f, 66.5f, 71.5f })
        g.fillEllipse (900.5f - 1.1f, y - 1.1f, 2.2f, 2.2f);

    auto name = juce::String (processor.snapshotStatus().displayName);
    // Keeps the part before the first separator, so "Alto - Soft" would show as "Alto".
    if (name.contains (" - "))
        name = name.upToFirstOccurrenceOf (" - ", false, false);
    label (g, name.isEmpty() ? juce::String ("No pack loaded") : name, { 726, 53, 120, 25 }, 11.6f,
           J::centred);
    perk::drawChevron (g, { 856, 66 }, 5, 0, text.getARGB(), 1.3f);
}

void Editor::Face::paintSidebar (juce::Graphics& g)
{
    perk::paintPanel (g, { 26, 102, 140, 450 }, true, -1.0f);
    paintControlWell (g, { 32, 108, 129, 26 }, false);
    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const auto& entry = entries[k];
        // The unrounded form of sidebarY, which places the buttons. The two differ by half a unit
        // at most: row 5 is drawn at 282.5 and clicked at 282.
        const float y = 144.0f + 27.7f * (float) k;
        const bool selected = isEntrySelected (entry);
        if (selected)
        {
            g.setColour (activeWellFill());
            g.fillRoundedRectangle ({ 32, y, 129, 28 }, wellRadius());
        }
        drawSidebarIcon (g, entry.kind, { 37, y + 6, 15, 16 },
                         selected ? selectedInk() : colour ("--value-arc"));
        label (g, entry.label, { 61, y, 98, 28 }, 11.0f, J::centredLeft,
               selected ? selectedInk() : colour ("--text"));
    }
    // The picture stays at 474 until the list pushes it down. Eleven rows end at 450.7 and leave
    // it there, while twelve give 144 + 332.4 + 2 = 478.4.
    const float footerY = std::max (144.0f + 27.7f * (float) entries.size() + 2.0f, 474.0f);
    fillRounded (g, FaceArt::get().footer, { 26, footerY, 140, 41 }, 2.0f);
}

void Editor::Face::paintBannerAndCards (juce::Graphics& g)
{
    const auto& art = FaceArt::get();
    // A repaint that touches just the cards skips the banner and its large picture.
    if (g.clipRegionIntersects ({ 177, 102, 729, 166 }))
    {
        perk::paintPanel (g, { 177, 102, 729, 166 }, true, -1.0f);
        // Ends with this block, so the banner's rounded clip is gone before the cards are drawn.
        juce::Graphics::ScopedSaveState saved (g);
        const R inside (177, 103, 727, 165);
        juce::Path clip;
        clip.addRoundedRectangle (inside, wellRadius());
        g.reduceClipRegion (clip);
        if (art.banner.isValid())
            g.drawImage (art.banner, inside, juce::RectanglePlacement::fillDestination);
        const auto well = colour ("--plugin-display-well");
        // Runs from the solid well colour at the left edge to nothing at 627.74, so the text has a
        // quiet ground and the picture shows on the right. The stop at 0.32, about x = 321, keeps
        // 90 per cent cover behind the start of the text.
        juce::ColourGradient fade (well, 177, 0, well.withAlpha (0.0f), 627.74f, 0, false);
        fade.addColour (0.32, well.withAlpha (0.9f));
        g.setGradientFill (fade);
        g.fillRect (inside);
        auto ink = colour ("--plugin-display-ink");
        drawLetters (g, "FEATURED PRESET", perk::faceFont (10.0f, false), 204, 142, 15, 2.0f,
                     ink.withAlpha (0.85f));
        // A fully transparent ink would leave the title invisible, so the ordinary text colour
        // takes over.
        if (ink.isTransparent())
            ink = colour ("--text");
        label (g, "Celestial Choir", { 204, 163, 300, 42 }, 34.0f, J::centredLeft, ink);
    }

    perk::paintPanel (g, { 177, 276, 729, 91 }, false, -1.0f);
    for (int i = 0; i < cardCount; ++i)
    {
        const auto x = (float) cards[(std::size_t) i].getX();
        const bool selected = isCardSelected (i);
        // refreshPackCards disables the vowel cards whose pack isn't found, and their names are
        // muted here. Selection comes first when both apply.
        const bool enabled = cards[(std::size_t) i].isEnabled();
        const R card (x, 276, 76, 91);
        g.setColour (colour ("--surface"));
        g.fillRoundedRectangle (card, wellRadius());
        fillRounded (g, art.cards[(std::size_t) i], { x + 3, 280, 70, 64 }, 2.0f);
        label (g, cardNames[(std::size_t) i], { x, 346, 76, 20 }, 11.0f, J::centred,
               colour (selected  ? "--value-arc"
                       : enabled ? "--text"
                                 : "--muted"));
        if (selected)
        {
            g.setColour (colour ("--value-arc"));
            // Pulled in by half the line's width, 1.6 / 2 = 0.8, so the outline stays inside the
            // card. The thinner line below uses 0.5 for the same reason.
            g.drawRoundedRectangle (card.reduced (0.8f), wellRadius(), 1.6f);
        }
        else
        {
            g.setColour (colour ("--edge-control"));
            g.drawRoundedRectangle (card.reduced (0.5f), wellRadius(), 1.0f);
        }
    }
}

void Editor::Face::paintSections (juce::Graphics& g)
{
    // The panels come first because the labels and wells are painted over them. Their left edges
    // are repeated in sectionX, which places the hints.
    paintSection (g, { 175, 376, 182, 176 }, "VOCAL BLEND");
    paintSection (g, { 361, 376, 119, 176 }, "ARTICULATIONS");
    paintSection (g, { 482, 376, 143, 176 }, "EXPRESSION");
    paintSection (g, { 628, 376, 193, 176 }, "SPACE");

    // Each label is centred under its slider from levelAt: 199 + 24 and 193 + 30 are both 223. It
    // starts 2 units below the slider, 412 + 48 + 2 = 462.
    constexpr std::array<juce::Point<float>, registerCount> levelLabels {
        { { 193, 462 }, { 280, 462 }, { 193, 532 }, { 280, 532 } }
    };
    for (std::size_t r = 0; r < levelLabels.size(); ++r)
        label (g, registerNames()[r], { levelLabels[r].x, levelLabels[r].y, 60, 14 }, 11.0f, J::centred);

    const auto& names = articulationNames();
    for (std::size_t j = 0; j < articulationButtons.size(); ++j)
    {
        // The unrounded form of articulationY, which places the buttons that take the clicks.
        const float y = 417.0f + 26.5f * (float) j;
        // The timer sets this state from the processor, so the row lights up with the repaint that
        // follows and not at the click itself.
        const bool on = articulationButtons[j].getToggleState();
        paintControlWell (g, { 369, y, 102, 22 }, on);
        label (g, articulationSymbols[j], { 375, y, 14, 22 }, 10.0f, J::centred,
               on ? selectedInk() : colour ("--muted"));
        label (g, names[j], { 393, y, 76, 22 }, 11.0f, J::centredLeft,
               on ? selectedInk() : colour ("--text"));
    }

    for (std::size_t k = 0; k < 4; ++k)
    {
        // Labels follow the knob's bounds: Dynamics is centred at 519.5, 437.5, so its label
        // starts at 489.5, 460.5.
        const auto centre = knobs[k].getBounds().toFloat().getCentre();
        label (g, knobs[k].getTitle(), { centre.x - 30, centre.y + 23, 60, 14 }, 11.0f, J::centred);
    }

    // Holds the icon on the left and the space box on the right, and both end at 813.
    paintControlWell (g, { 637, 417, 176, 43 }, false);
    fillRounded (g, FaceArt::get().spaceIcon, { 645, 423, 37, 30 }, 2.0f);
    // The small knobs end at 488 + 28 = 516, and their labels share one line at 526.
    for (std::size_t k = 4; k < knobs.size(); ++k)
    {
        const auto centre = knobs[k].getBounds().toFloat().getCentre();
        label (g, knobs[k].getTitle(), { centre.x - 24, 526, 48, 14 }, 11.0f, J::centred);
    }

    perk::paintPanel (g, { 825, 376, 82, 176 }, true, -1.0f);
    label (g, "MASTER", { 825, 387, 82, 18 }, 11.6f, J::centred, {}, true);
    const auto output = processor.parameterState().getRawParameterValue ("output")->load();
    // Shown in whole decibels with halves rounded away from zero, so -6.5 reads as -7 dB. The text
    // follows the parameter through the timer's hash check, not through the slider.
    label (g, juce::String ((int) std::lround (output)) + " dB", { 833, 488, 64, 14 }, 11.0f, J::centred);
    label (g, "Volume", { 833, 506, 64, 14 }, 11.0f, J::centred, colour ("--text"));
}

void Editor::Face::paintWheels (juce::Graphics& g)
{
    const auto ridge = lightTheme() ? juce::Colour (0xFF6F7A7Eu) : colour ("--edge");
    for (const auto* wheel : { &pitchWheel, &modWheel })
    {
        // Only x comes from the control. The height and top repeat the bounds set in the
        // constructor, 573 and 54.
        const float x = (float) wheel->getX();
        g.setColour (colour ("--plugin-display-well"));
        g.fillRoundedRectangle ({ x, 573, 18, 54 }, 2.0f);
        g.setColour (ridge);
        // Eleven ridges, from 576 down to 576 + 10 * 4.5 = 621, inside a well that ends at 627.
        for (float y = 576.0f; y < 625.0f; y += 4.5f)
            g.fillRect (R (x + 1.5f, y, 15, 1.5f));
        g.setColour (colour ("--value-arc"));
        // The marker travels 46 units upward: 0 puts it at 623, 0.5 at 600 and 1 at 577. It is
        // drawn after the ridges so that none of them covers it.
        g.fillRect (R (x + 1.5f, 623.0f - 46.0f * wheel->normalisedValue(), 15, 2.5f));
        // The loop goes over pointers, so comparing addresses is enough to tell the wheels apart.
        label (g, wheel == &pitchWheel ? "Pitch" : "Mod", { x - 14, 634, 46, 15 }, 11.0f, J::centred,
               colour ("--text"));
    }
}
} // namespace corvane::choir
