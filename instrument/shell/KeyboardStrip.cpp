/*
 * Draws a piano keyboard and turns mouse presses into notes. Everything rests on keyLayout, which
 * computes the key rectangles afresh from the current bounds, scale and flags; paint draws them
 * and noteAt and velocityAt test against them, so a drawn key and its clickable area agree. A
 * press or drag goes through noteAt, stopHeldNote and holdNote, and the base class keeps the one
 * held note. Paint carves off the wheel and logo bands itself, with widths that have to match
 * those keyLayout reserves.
 */
#include "instrument/shell/KeyboardStrip.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "instrument/shell/ShellDrawing.h"

#include <cmath>

namespace corvane::shell
{
namespace palette = mirelo::palette;

namespace
{
struct KeyColours
{
    juce::Colour border, whiteTop, whiteBottom, blackTop, blackBottom, lip;
};

// The braces fill KeyColours by position, so reordering its members would swap colours without a
// compile error. Themes other than 1 and 2 get the last set.
KeyColours keyColours (int theme)
{
    if (theme == 1)
        return { juce::Colour (58, 69, 77), juce::Colour (237, 244, 250), juce::Colour (200, 207, 214),
                 juce::Colour (30, 42, 51), juce::Colour (17, 28, 39),    juce::Colour (125, 144, 158) };
    if (theme == 2)
        return { juce::Colour (78, 88, 87), juce::Colour (228, 225, 211), juce::Colour (187, 187, 172),
                 juce::Colour (64, 71, 65), juce::Colour (37, 44, 45),    juce::Colour (73, 84, 83) };
    return { juce::Colour (187, 182, 177), juce::Colour (244, 241, 234), juce::Colour (213, 207, 195),
             juce::Colour (68, 68, 64),    juce::Colour (42, 42, 40),    juce::Colour (120, 118, 110) };
}

int roundHalfEven (double value)
{
    return (int) std::nearbyint (value);
}

// The first matching zone wins where ranges overlap; null leaves the key in its plain colours.
const KeyZone* zoneOf (const std::vector<KeyZone>& zones, int note)
{
    for (const auto& zone : zones)
        if (zone.low <= note && note <= zone.high)
            return &zone;
    return nullptr;
}
} // namespace

bool isWhiteKey (int note)
{
    // The C++ remainder keeps the sign, hence the second step: note -1 gives -1, then 11, which is
    // white.
    switch (((note % 12) + 12) % 12)
    {
        case 0:
        case 2:
        case 4:
        case 5:
        case 7:
        case 9:
        case 11:
            return true;
        default:
            return false;
    }
}

KeyboardStrip::KeyboardStrip (bool withLogo, int low, int high)
    : showLogo (withLogo)
{
    if (low >= 0 && high < 128 && high >= low)
    {
        lowKey = low;
        highKey = high;
    }
}

void KeyboardStrip::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

juce::Rectangle<int> KeyboardStrip::innerArea() const
{
    return getLocalBounds().reduced (scaled (14.0f, scale), scaled (10.0f, scale));
}

std::vector<KeyRect> KeyboardStrip::keyLayout() const
{
    auto area = innerArea();
    // At scale 1 this is 10 + 60 + 16 = 86 pixels, the total paint removes for its two wheel
    // columns and their gaps. Changing one side alone would misalign wheels and keys.
    if (showWheels)
        area.removeFromLeft (juce::jmin (area.getWidth(), scaled (10.0f, scale) + 2 * scaled (30.0f, scale) +
                                                              2 * scaled (8.0f, scale)));
    if (showLogo)
        area.removeFromRight (juce::jmin (area.getWidth(), scaled (150.0f, scale)));

    const int minimumWidth = juce::jmax (1, scaled (26.0f, scale));
    // At least one key is allowed however narrow the strip is. With 886 pixels left and a minimum
    // of 26, room is 34 and the higher notes are left out.
    const int room = juce::jmax (area.getWidth() / minimumWidth, 1);
    std::vector<int> whiteNotes;
    for (int note = lowKey; note <= highKey && (int) whiteNotes.size() < room; ++note)
        if (isWhiteKey (note))
            whiteNotes.push_back (note);

    std::vector<KeyRect> keys;
    const int count = (int) whiteNotes.size();
    // A range holding only a black key, such as 61 .. 61, ends here, before the division by count.
    if (count == 0)
        return keys;
    // Few keys stop growing at 1.6 times the minimum: 15 keys in 886 pixels get 41.6 each, not 59,
    // and the rest stays empty on the right.
    const double width = juce::jmin (1.6 * minimumWidth, (double) area.getWidth() / count);
    const int x0 = area.getX();
    for (int j = 0; j < count; ++j)
    {
        // The edges are rounded, not the widths, so neighbours meet without gaps and no error
        // builds up. At 41.6 the edges are 0, 42, 83 and 125, giving keys 42, 41 and 42 wide.
        const int left = roundHalfEven (j * width);
        keys.push_back ({ whiteNotes[(size_t) j], x0 + left, area.getY(),
                          roundHalfEven ((j + 1) * width) - left, area.getHeight(), false });
    }
    const int blackWidth = juce::jmax (roundHalfEven (0.6 * width), 1);
    const int blackHeight = (blackKeyHeight * area.getHeight()) / 1000;
    for (int j = 0; j + 1 < count; ++j)
    {
        const int v = whiteNotes[(size_t) j] + 1;
        // A black key needs a drawn white key on both sides and is centred on their shared edge.
        // After E comes F, which is white, so nothing is added; a black note at either end of the
        // range is not drawn.
        if (v <= highKey && !isWhiteKey (v) && whiteNotes[(size_t) j + 1] == v + 1)
            keys.push_back ({ v, x0 + roundHalfEven ((j + 1) * width) - blackWidth / 2, area.getY(),
                              blackWidth, blackHeight, true });
    }
    return keys;
}

int KeyboardStrip::noteAt (juce::Point<float> point) const
{
    const auto keys = keyLayout();
    for (const bool black : { true, false })
        for (const auto& key : keys)
            if (key.black == black && key.bounds().toFloat().contains (point))
                return key.note;
    return -1;
}

float KeyboardStrip::velocityAt (juce::Point<float> point, int note) const
{
    // Measured against the key's own height: 30 pixels down is 0.3 on a white key 100 tall and 0.5
    // on a black one 60 tall.
    for (const auto& key : keyLayout())
        if (key.note == note)
            return key.height > 0 ? juce::jlimit (0.05f, 1.0f, (point.y - (float) key.y) / (float) key.height)
                                  : 0.8f;
    return 0.8f;
}

void KeyboardStrip::mouseDown (const juce::MouseEvent& event)
{
    const int note = noteAt (event.position);
    if (note < 0)
        return;
    // holdNote overwrites the held note without a noteOff, so the old one has to be let go first.
    stopHeldNote();
    holdNote (note, velocityAt (event.position, note));
}

void KeyboardStrip::mouseDrag (const juce::MouseEvent& event)
{
    const int note = noteAt (event.position);
    // Covers moving within one key, which neither retriggers nor changes velocity, and moving
    // outside the keys with nothing held, where both sides are -1.
    if (note == getHeldNote())
        return;
    stopHeldNote();
    if (note >= 0)
        holdNote (note, velocityAt (event.position, note));
    repaint();
}

void KeyboardStrip::paint (juce::Graphics& g)
{
    const int theme = tokens::currentTheme();
    g.fillAll (darkBackground && theme == 1 ? juce::Colour (13, 24, 35) : palette::surface);

    auto area = innerArea();
    if (showWheels)
    {
        g.setFont (juce::Font (9.0f * scale));
        const auto labelColour = readableFaint();
        for (const char* label : { "Pitch", "Mod" })
        {
            auto column = area.removeFromLeft (juce::jmin (area.getWidth(), scaled (30.0f, scale)));
            const auto labelLine =
                column.removeFromBottom (juce::jmin (column.getHeight(), scaled (16.0f, scale)));
            const auto well = column.toFloat();
            mirelo::soft::drawSoftRectCopy (g, well, (float) scaled (6.0f, scale), { 5.0f, 3.0f },
                                            palette::surface);
            g.setColour (palette::accent);
            g.fillRect (juce::Rectangle<int> (scaled (3.0f, scale), column.getHeight() / 2)
                            .withCentre (column.getCentre()));
            g.setColour (labelColour);
            g.drawText (label, labelLine, juce::Justification::centred, false);
            area.removeFromLeft (juce::jmin (area.getWidth(), scaled (8.0f, scale)));
        }
        area.removeFromLeft (juce::jmin (area.getWidth(), scaled (10.0f, scale)));
    }
    if (showLogo)
    {
        const int width =
            juce::jmax (juce::jmin (area.getWidth(), scaled (150.0f, scale)) - scaled (14.0f, scale), 0);
        drawLogo (g, area.withLeft (area.getRight() - width), scale);
    }

    const auto colours = keyColours (theme);
    const auto sounding = [this] (int note) { return note == getHeldNote() || isKeyLit (note); };
    const auto keys = keyLayout();
    // White keys go first because the black ones overlap them. The border comes after the zone
    // tint and the accent, so neither colours it.
    for (const auto& key : keys)
    {
        if (key.black)
            continue;
        const auto bounds = key.bounds().toFloat();
        g.setGradientFill (juce::ColourGradient::vertical (colours.whiteTop, bounds.getY(),
                                                           colours.whiteBottom, bounds.getBottom()));
        g.fillRect (bounds);
        if (const auto* zone = zoneOf (zones, key.note))
        {
            g.setColour (tokens::paletteColour (zone->colourIndex).withAlpha (0.3f));
            g.fillRect (bounds);
        }
        if (sounding (key.note))
        {
            g.setColour (palette::accent.withAlpha (0.55f));
            g.fillRect (bounds);
        }
        g.setColour (colours.border);
        g.fillRect (key.x + key.width - 1, key.y, 1, key.height);
    }
    for (const auto& key : keys)
    {
        if (!key.black)
            continue;
        const auto bounds = key.bounds().toFloat();
        const bool lit = sounding (key.note);
        if (lit)
        {
            g.setColour (palette::valueText);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient::vertical (colours.blackTop, bounds.getY(),
                                                               colours.blackBottom, bounds.getBottom()));
        }
        g.fillRect (bounds);
        // A lit black key is filled solid and skips the tint, which would change its colour; a lit
        // white key shows both.
        if (const auto* zone = zoneOf (zones, key.note); zone != nullptr && !lit)
        {
            g.setColour (tokens::paletteColour (zone->colourIndex).withAlpha (0.42f));
            g.fillRect (bounds);
        }
        g.setColour (colours.lip);
        g.fillRect (key.x, key.y + key.height - juce::jmin (2, key.height), key.width,
                    juce::jmin (2, key.height));
        if (theme == 1)
        {
            g.setColour (juce::Colour (99, 126, 144));
            g.drawRect (key.bounds(), 1);
        }
    }
}
} // namespace corvane::shell
