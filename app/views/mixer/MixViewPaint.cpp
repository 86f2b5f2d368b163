/*
 * Draws the mixer: paint lays the background, row guides and labels, then the strips through
 * paintStrip and the insert slots through paintInsertSlot, while paintOverChildren adds the drop
 * highlight on top. Geometry comes ready-made from the Strip and InsertSlot records; values such
 * as gain, pan, mute and bypass are read from each strip's or insert's tree during the paint. One
 * decibel-to-position mapping places both the fader scale and the thumb, so the two agree. Display
 * names and plug-in availability are worked out here too, and they decide which picture an insert
 * shows.
 */
#include "app/views/mixer/EffectGlyphs.h"
#include "app/views/mixer/MixView.h"

#include "app/engine/hosting/PluginHost.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/InstrumentPainters.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace mirelo
{
namespace
{
// Paired tables: entry i of scaleDb sits scaleDistance[i] units below the top of the fader. The
// decibels must stay in falling order and both tables equally long, because faderPositionForDb
// walks neighbouring pairs and divides by their difference. Its limits -60 and 6, its loop bound 7
// and its divisor 193 repeat facts of these tables and must change with them.
constexpr double scaleDb[] = { 6, 0, -6, -12, -18, -24, -36, -60 };
constexpr double scaleDistance[] = { 0, 25, 52, 79, 106, 133, 166, 193 };

juce::Colour token (const char* name)
{
    return corvane::tokens::colour (name, 0);
}

bool darkPalette()
{
    return corvane::tokens::currentTheme() == 1;
}

// Theme 1 takes the light teal; themes 0 and 2 share the other token.
juce::Colour accentColour()
{
    return darkPalette() ? token ("--teal-light") : token ("--dorvik-primary");
}

juce::Colour highlightColour()
{
    return darkPalette() ? token ("--violet-light") : token ("--dorvik-coral");
}

juce::Font uiFont (float height)
{
    return corvane::tokens::font ("app-ui-font", height);
}

juce::Font boldFont (float height)
{
    return corvane::tokens::font ("app-ui-bold-font", height);
}

// Stops widths and heights at zero, so callers can subtract padding from a small area without
// producing a negative size. The position is kept as given.
juce::Rectangle<float> sized (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

// Insets by half a unit so that a stroke one unit wide, centred on the line, stays inside r. A 100
// by 20 box at the origin becomes 0.5, 0.5, 99, 19, and its left edge then covers x from 0 to 1.
juce::Rectangle<float> outlineOf (juce::Rectangle<int> r)
{
    return sized ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) r.getWidth() - 1.0f,
                  (float) r.getHeight() - 1.0f);
}

const juce::StringArray& pluginPrefixes()
{
    static const juce::StringArray prefixes { "VST3-", "VST-", "AU-", "LV2-", "LADSPA-" };
    return prefixes;
}

// Tells hosted plug-ins from other inserts by the start of the uid. The comparison is
// case-sensitive; "builtin:gain" matches no prefix.
bool hasPluginPrefix (const juce::String& uid)
{
    for (const auto& prefix : pluginPrefixes())
        if (uid.startsWith (prefix))
            return true;
    return false;
}

/** The power button's outline around (0, 0), stroked once: every insert slot draws it. */
const juce::Path& powerSymbol()
{
    static const juce::Path symbol = []
    {
        juce::Path arc;
        // Angles run clockwise from twelve o'clock. Starting at 0.62 and ending at 5.663, which is
        // two pi less 0.62, leaves an equal gap on each side of the top for the upright bar.
        arc.addCentredArc (0.0f, 0.5f, 4.3f, 4.3f, 0.0f, 0.62f, 5.6631856f, true);
        juce::Path stroked;
        // The arc is turned into a filled outline here, and the bar below is added as a filled
        // shape too, so paintInsertSlot can draw the whole symbol with a single fillPath.
        juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroked, arc);
        juce::Path line;
        line.addLineSegment ({ 0.0f, -5.0f, 0.0f, -0.5f }, 1.4f);
        stroked.addPath (line);
        return stroked;
    }();
    return symbol;
}

/** A small fader-and-ring mark for a strip whose name picks no instrument icon. */
void drawStripIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink, float stroke)
{
    g.setColour (ink);
    g.drawEllipse (area.reduced (stroke), stroke);
    const auto c = area.getCentre();
    const float r = area.getWidth() * 0.22f;
    for (int i = -1; i <= 1; ++i)
    {
        const float x = c.x + (float) i * r;
        g.drawLine (x, c.y - r * 1.2f, x, c.y + r * 1.2f, stroke);
        const float knob = c.y + (float) ((i * 7 + 3) % 3 - 1) * r * 0.7f;
        g.fillRoundedRectangle (x - 2.0f, knob - 1.5f, 4.0f, 3.0f, 1.0f);
    }
}
} // namespace

// Maps decibels to a fader position from 0 at the bottom to 1 at the top, interpolating linearly
// between neighbouring scale marks. For -3 dB the pair is 0 and -6, t is 0.5, the distance is 25 +
// 0.5 * 27 = 38.5, and the result is 1 - 38.5 / 193, about 0.80. Input beyond the scale is held at
// -60 or 6, which give 0 and 1.
float MixView::faderPositionForDb (double db)
{
    const double x = juce::jlimit (-60.0, 6.0, db);
    for (int i = 0; i < 7; ++i)
        if (scaleDb[i] >= x && x >= scaleDb[i + 1])
        {
            const double t = (scaleDb[i] - x) / (scaleDb[i] - scaleDb[i + 1]);
            const double distance = scaleDistance[i] + t * (scaleDistance[i + 1] - scaleDistance[i]);
            return (float) (1.0 - distance / 193.0);
        }
    // Reached only when no pair matches, as with a NaN, which passes through the limit and fails
    // each comparison.
    return 0.0f;
}

// The threshold is -59.95 rather than -60 so that values which would round to "-60.0" at one
// decimal show as minus infinity instead; -59.9 still prints as a number.
juce::String MixView::readoutText (double db)
{
    return db <= -59.95 ? juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")) : juce::String (db, 1);
}

// Draws a knob whose value runs from 0 to 1 over a 270 degree sweep. The optional arc shows how
// far the value is from the left stop, and an inactive knob is drawn at 45 percent opacity
// throughout.
void MixView::drawMixKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float value,
                           juce::Colour colour, bool showArc, bool active)
{
    const float a = active ? 1.0f : 0.45f;
    const float r = diameter / 2.0f;
    const float cx = centre.x, cy = centre.y;
    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xFF3B404E).withMultipliedAlpha (a), cx - 0.35f * r, cy - 0.45f * r,
        juce::Colour (0xFF0B0D12).withMultipliedAlpha (a), cx + 0.45f * r, cy + 0.65f * r, true));
    g.fillEllipse (cx - r, cy - r, diameter, diameter);
    // Gives the pointer angle in radians, clockwise from straight up: 0 becomes -135 degrees, 0.5
    // points up and 1 becomes +135 degrees. Values outside the range stop at the ends.
    const float t = juce::jlimit (0.0f, 1.0f, value) * 4.712389f - 2.3561945f;
    if (showArc && value > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, r + 2.5f, r + 2.5f, 0.0f, -2.3561945f, t, true);
        g.setColour (colour.withMultipliedAlpha (a));
        g.strokePath (arc, juce::PathStrokeType (2.0f));
    }
    g.setColour (juce::Colour (0xFFF1F5F8).withMultipliedAlpha (a));
    // With the angle measured from the top and y growing downwards, x uses the sine and y the
    // negated cosine. The pointer runs from 12 to 62 percent of the radius.
    g.drawLine (cx + std::sin (t) * 0.12f * r, cy - std::cos (t) * 0.12f * r, cx + std::sin (t) * 0.62f * r,
                cy - std::cos (t) * 0.62f * r, 2.2f);
}

// Returns false, having drawn nothing, when the lower-cased name matches no glyph; the caller then
// falls back to drawEffectCurve. The glyph's samples must not be empty, since the first one starts
// the path.
bool MixView::drawEffectGlyph (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                               juce::Colour colour, bool bypassed)
{
    EffectGlyph glyph {};
    if (!glyphForName (name.toLowerCase(), glyph))
        return false;
    const auto& samples = glyphSamples (glyph);
    juce::Path path;
    path.startNewSubPath (0.0f, samples[0]);
    for (size_t x = 1; x < samples.size(); ++x)
        path.lineTo ((float) x, samples[x]);
    path.applyTransform (juce::AffineTransform::scale (area.getWidth() / 100.0f, area.getHeight() / 30.0f)
                             .translated (area.getX(), area.getY()));
    g.setColour (bypassed ? colour.withAlpha (0.35f) : colour);
    g.strokePath (path,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return true;
}

// Fallback picture for names without a glyph: 49 points of a simple function, chosen by a word in
// the name. "vibrato" is tested before "pitch", so a name holding both gets the wave. Unlike the
// glyph samples, e grows upwards from the baseline.
void MixView::drawEffectCurve (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                               juce::Colour colour, bool bypassed)
{
    g.setColour (bypassed ? colour.withAlpha (0.35f) : colour);
    const auto lower = name.toLowerCase();
    const float x0 = area.getX() + 2.0f;
    const float width = juce::jmax (area.getWidth() - 4.0f, 0.0f);
    const float height = juce::jmax (area.getHeight() - 6.0f, 0.0f);
    const float baseline = area.getY() + 3.0f + height;
    juce::Path path;
    for (int j = 0; j <= 48; ++j)
    {
        const double w = j / 48.0;
        // The default is a nearly flat sine swinging between 0.39 and 0.51 of the height.
        double e = std::sin (juce::MathConstants<double>::twoPi * w) * 0.06 + 0.45;
        if (lower.contains ("vibrato"))
            e = std::sin (juce::MathConstants<double>::twoPi * 2.5 * w) * 0.34 + 0.5;
        else if (lower.contains ("pitch"))
            e = std::floor (5.0 * w) * 0.15 + 0.2;
        const juce::Point<float> p (x0 + width * (float) w,
                                    baseline - height * (float) juce::jlimit (0.0, 1.0, e));
        if (j == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.strokePath (path,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Only uids with a plug-in prefix are looked up in the host's list. Other inserts count as
// available, and so does everything when there is no host, as there is then no list to check
// against.
bool MixView::isInsertAvailable (const juce::ValueTree& insert)
{
    const auto uid = insert[ids::uid].toString();
    if (pluginHost == nullptr || !hasPluginPrefix (uid))
        return true;
    return descriptions.find (pluginHost->getKnownPlugins(), uid).has_value();
}

// Tries the name stored on the insert, then the name in the host's plug-in list, then a name cut
// out of a VST3 uid, and finally returns the raw uid. An insert whose plug-in is not listed can
// therefore still show something readable.
juce::String MixView::insertDisplayName (const juce::ValueTree& insert)
{
    const auto name = insert[ids::name].toString();
    if (name.isNotEmpty())
        return name;
    const auto uid = insert[ids::uid].toString();
    if (pluginHost != nullptr)
        if (const auto& found = descriptions.find (pluginHost->getKnownPlugins(), uid))
            return found->name;
    const int last = uid.lastIndexOfChar ('-');
    // Requires a dash after at least one character of name. For "VST3-Plate-1-2" the last dash is
    // at 12, so the text between is "Plate-1"; cutting that at its own last dash leaves "Plate".
    // With a single trailing part, as in "VST3-Plate-1", the text is already "Plate" and is
    // returned whole.
    if (uid.startsWith ("VST3-") && uid.indexOfChar (6, '-') > 5 && last > 5)
    {
        auto text = uid.substring (5, last);
        const int own = text.lastIndexOfChar ('-');
        return own > 0 ? text.substring (0, own) : text;
    }
    return uid;
}

void MixView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    const auto edge = token ("--edge");
    const auto muted = token ("--muted");

    soft::fillSoftRect (g, addBusButton.toFloat(), 7.0f, { 3.0f, 2.0f }, palette::raised, palette::surface);
    g.setColour (palette::muted);
    g.setFont (uiFont (10.0f));
    g.drawText ("+ Bus", addBusButton, juce::Justification::centred, true);

    // The guides and row labels take their heights from the first strip, so they line up with the
    // others only while the strips share the same rows. Without a strip there is nothing to
    // measure from, and they are left out.
    if (!strips.empty())
    {
        const auto& first = strips.front();
        g.setColour (edge.withAlpha (0.7f));
        for (const int y : { first.header.getBottom(), first.sendArea.getY(), first.panArea.getY(),
                             first.fader.getY() - 8 })
            g.fillRect (0, y, getWidth(), 1);
        g.setColour (muted);
        g.setFont (uiFont (11.0f));
        g.drawText ("Inserts", labelX, first.header.getBottom() + 8, 56, 16, juce::Justification::centredLeft,
                    true);
        g.drawText ("Sends", labelX, first.sendArea.getY() + 24, 56, 16, juce::Justification::centredLeft,
                    true);
        g.drawText ("Pan", labelX, first.panArea.getY() + 12, 56, 16, juce::Justification::centredLeft, true);
        g.drawText ("dB", labelX, first.fader.getY(), 56, 16, juce::Justification::centredLeft, true);
    }

    // Strips are painted after the guides, so their fill goes over the lines, and before the
    // insert slots, which would otherwise be covered by that fill.
    for (size_t i = 0; i < strips.size(); ++i)
        paintStrip (g, strips[i], (int) i);
    for (const auto& slot : insertSlots)
        if (!slot.slotBounds.isEmpty())
            paintInsertSlot (g, slot);
}

// Paints one strip from top to bottom. The position is the strip's index in strips and also
// selects its meter level, so meterLevels must keep the same order.
void MixView::paintStrip (juce::Graphics& g, const Strip& s, int position)
{
    const auto theme = corvane::tokens::currentTheme();
    const auto colour = juce::Colour (s.colour);
    const auto accent = accentColour();

    g.setColour (token ("--surface"));
    g.fillRoundedRectangle (s.bounds.toFloat(), 4.0f);

    // Theme 2 moves the strip colour 45 percent towards white; the other themes use it unchanged.
    // Theme 0 darkens it further down, for the icon and name alone.
    const auto base = theme == 2 ? colour.interpolatedWith (juce::Colours::white, 0.45f) : colour;
    g.setColour (base.withAlpha (theme == 2 ? 0.1f : 0.14f));
    g.fillRect (s.header);
    g.setColour (base);
    g.fillRect (s.bounds.getX(), s.bounds.getY(), s.bounds.getWidth(), 3);

    const auto ink = theme == 0 ? colour.darker (0.45f) : base;
    if (!drawInstrumentIcon (g, s.icon.toFloat(), s.name, ink, 1.6f))
        drawStripIcon (g, s.icon.toFloat(), ink, 1.6f);
    g.setColour (ink);
    g.setFont (boldFont (14.0f));
    g.drawText (theme == 1 ? s.name : s.name.toUpperCase(), s.nameBox, juce::Justification::centred, true);

    if (s.id == selectedStripId)
    {
        g.setColour (accent.withAlpha (0.8f));
        g.drawRoundedRectangle (outlineOf (s.bounds), 4.0f, 1.0f);
    }

    g.setColour (token ("--muted"));
    g.setFont (uiFont (11.0f));
    for (int k = 0; k < 2; ++k)
    {
        const auto& knob = k == 0 ? s.sendKnobA : s.sendKnobB;
        const auto& bus = k == 0 ? s.sendBusA : s.sendBusB;
        // Has to be set on each pass, because drawMixKnob leaves its own colour behind and the
        // letter B would be drawn in it.
        g.setColour (token ("--muted"));
        g.drawText (k == 0 ? "A" : "B", knob.getX(), s.sendArea.getY() + 6, knob.getWidth(), 14,
                    juce::Justification::centred, true);
        const auto send = bus.isNotEmpty() ? findSend (s.tree, bus) : juce::ValueTree();
        // Spreads -60 to 6 dB evenly over the knob, unlike the fader's uneven scale: 0 dB gives 60
        // / 66, about 0.91. A missing gain counts as -60 and gives 0. A slot with no bus also
        // shows 0 but dimmed, while one whose bus has no send yet stays at full strength.
        const float value =
            send.isValid() ? (float) (((double) send.getProperty (ids::gainDb, -60.0) + 60.0) / 66.0) : 0.0f;
        drawMixKnob (g, knob.getCentre().toFloat(), 31.0f, value, colour, true, bus.isNotEmpty());
    }

    const double pan = displayedMixValue (s.tree, "pan", s.tree.getProperty (ids::pan, 0.0));
    // Pan from -1 to 1 becomes 0 to 1, so a centred pan gives 0.5 and the pointer stands upright.
    // The arc is off, since it would grow from the left stop rather than from the centre.
    drawMixKnob (g, s.panArea.getCentre().toFloat(), 31.0f, (float) (pan * 0.5 + 0.5), colour, false, true);

    const double gain = displayedMixValue (s.tree, "gain", s.tree.getProperty (ids::gain, 0.0));
    const auto& fader = s.fader;
    const float bottom = (float) fader.getBottom();
    // The thumb is 26 high, so its centre can travel the fader's height less 26, starting 13 above
    // the bottom. Scale marks, groove and thumb share these figures. With a fader 219 high the
    // travel is 193, and the 0 dB thumb centre lies 25 below the one for 6 dB.
    const float travel = (float) fader.getHeight() - 26.0f;
    g.setColour (token ("--muted"));
    g.setFont (uiFont (11.0f));
    for (const double mark : scaleDb)
    {
        // The final 7 is half the height of the text box, which centres the number on the thumb's
        // position for that mark.
        const float y = bottom - 13.0f - travel * faderPositionForDb (mark) - 7.0f;
        g.drawText (juce::String ((int) mark),
                    juce::Rectangle<float> ((float) s.bounds.getX() + 2.0f, y,
                                            (float) (fader.getX() - s.bounds.getX() - 4), 14.0f),
                    juce::Justification::centredRight, true);
    }
    const float grooveX = (float) (fader.getX() + (fader.getWidth() - 6) / 2);
    g.setColour (token ("--volume-groove"));
    g.fillRoundedRectangle (sized (grooveX, (float) fader.getY() + 13.0f, 6.0f, travel), 3.0f);
    g.setColour (token ("--edge-dark"));
    g.drawRoundedRectangle (sized (grooveX + 0.5f, (float) fader.getY() + 13.5f, 5.0f, travel - 1.0f), 3.0f,
                            1.0f);

    // Takes off 13 twice: once for the lowest thumb centre and once to get from the centre to the
    // thumb's top edge. The same gain feeds the readout below, so thumb and number match.
    const float top = bottom - 13.0f - travel * faderPositionForDb (gain) - 13.0f;
    const float left = (float) fader.getX() + (float) fader.getWidth() / 2.0f - 10.0f;
    const auto topColour = theme == 0 ? juce::Colour (0xFFA4A6A0) : token ("--white");
    const auto bottomColour = theme == 0 ? juce::Colour (0xFF3A403C) : token ("--volume-thumb");
    g.setGradientFill (juce::ColourGradient (topColour, left, top, bottomColour, left, top + 26.0f, false));
    g.fillRoundedRectangle (left, top, 20.0f, 26.0f, 3.0f);
    g.setColour (token ("--black"));
    g.drawRoundedRectangle (left + 0.5f, top + 0.5f, 19.0f, 25.0f, 3.0f, 1.0f);
    g.setColour (theme == 0 ? juce::Colours::white.withAlpha (0.55f) : token ("--faint"));
    g.fillRect (left + 3.0f, top + 11.0f, 14.0f, 1.0f);
    g.fillRect (left + 3.0f, top + 14.0f, 14.0f, 1.0f);

    const auto& meter = s.meter;
    g.setColour (theme == 1 ? juce::Colour (0xFF101C23) : token ("--dorvik-ground"));
    g.fillRoundedRectangle (meter.toFloat(), 3.0f);
    // A strip with no entry in meterLevels shows an empty meter instead of reading past the end.
    const float level = position < (int) meterLevels.size()
                            ? juce::jlimit (0.0f, 1.0f, meterLevels[(size_t) position])
                            : 0.0f;
    if (level > 0.002f)
    {
        const float inner = (float) meter.getHeight() - 4.0f;
        // The bar hangs from its level down to a fixed bottom edge, two units inside the meter.
        // With an inner height of 100 and a level of 0.25 it starts 75 down and is 25 high.
        const float y = (float) meter.getY() + 2.0f + inner * (1.0f - level);
        g.setColour (accent);
        g.fillRoundedRectangle (sized ((float) meter.getX() + 2.0f, y, (float) meter.getWidth() - 4.0f,
                                       (float) meter.getY() + 2.0f + inner - y),
                                2.0f);
    }

    g.setColour (token ("--text"));
    g.setFont (corvane::tokens::font ("app-mono-font", 15.0f).boldened());
    g.drawText (readoutText (gain), s.valueBox, juce::Justification::centred, true);

    // Solo is asked through a callback, while mute is read from the strip's tree. The master, or a
    // view without the callback, shows as not soloed, and the master's S is drawn faint.
    const bool soloed = !s.isMaster && isSoloed != nullptr && isSoloed (s.id);
    const bool muted = (bool) s.tree.getProperty (ids::mute, false);
    const auto drawButton = [&g] (juce::Rectangle<int> r, bool on, juce::Colour onColour,
                                  juce::Colour textColour, const char* text)
    {
        g.setColour (on ? onColour : token ("--raised"));
        g.fillRoundedRectangle (r.toFloat(), 5.0f);
        g.setColour (token ("--edge"));
        g.drawRoundedRectangle (outlineOf (r), 5.0f, 1.0f);
        g.setColour (textColour);
        g.setFont (boldFont (13.0f));
        g.drawText (text, r, juce::Justification::centred, true);
    };
    drawButton (s.soloButton, soloed, accent,
                s.isMaster ? token ("--faint") : (soloed ? token ("--bg") : token ("--text")), "S");
    drawButton (s.muteButton, muted, highlightColour(), muted ? token ("--bg") : token ("--text"), "M");

    const auto plateBase = theme == 0 ? juce::Colour (0xFF1B2A30) : token ("--bg");
    const auto& plate = s.outputPlate;
    // The second argument is the share of the strip colour: 78 percent in theme 0 and 35 percent
    // in the others. The master gets a fixed colour and no coloured top edge.
    g.setColour (s.isMaster ? juce::Colour (0xFF3B4A52)
                            : plateBase.interpolatedWith (colour, theme == 0 ? 0.78f : 0.35f));
    g.fillRect (plate);
    if (!s.isMaster)
    {
        g.setColour (colour);
        g.fillRect (plate.getX(), plate.getY(), plate.getWidth(), 2);
    }
    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.setFont (boldFont (12.0f));
    g.drawText (s.name, plate.getX() + 8, plate.getY(), juce::jmax (0, plate.getWidth() - 16),
                plate.getHeight(), juce::Justification::centred, true);
}

// Paints one slot in up to three forms: a "+" when its insert tree is invalid, name and power
// symbol only when it is low, and an added picture area when it is tall enough.
void MixView::paintInsertSlot (juce::Graphics& g, const InsertSlot& slot)
{
    const auto& r = slot.slotBounds;
    if (!slot.insert.isValid())
    {
        g.setColour (token ("--edge"));
        g.drawRoundedRectangle (outlineOf (r), 4.0f, 1.0f);
        g.setColour (token ("--muted"));
        g.setFont (uiFont (16.0f));
        g.drawText ("+", r, juce::Justification::centred, true);
        return;
    }

    const bool bypassed = (bool) slot.insert.getProperty (ids::bypassed, false);
    g.setColour (token ("--panel"));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    g.setColour (token ("--edge"));
    g.drawRoundedRectangle (outlineOf (r), 4.0f, 1.0f);

    const bool available = isInsertAvailable (slot.insert);
    // A plug-in that cannot be found takes precedence over bypass, so its power symbol stays
    // highlighted even when the insert is bypassed.
    g.setColour (!available ? highlightColour() : (bypassed ? palette::faint : token ("--muted")));
    const auto c = slot.bypassBounds.toFloat().getCentre();
    g.fillPath (powerSymbol(), juce::AffineTransform::translation (c.x, c.y));

    const auto name = insertDisplayName (slot.insert);
    g.setColour (bypassed || !available ? palette::faint : palette::text);
    g.setFont (uiFont (11.0f));
    g.drawText (name, r.getX() + 24, r.getY(), juce::jmax (0, r.getWidth() - 28),
                juce::jmin (r.getHeight(), 22), juce::Justification::centredLeft, true);

    // The picture starts 26 down and leaves 4 at the bottom, so a slot of 44 gives it 14, and the
    // glyph inside 8. Below that height the slot ends with its name.
    if (r.getHeight() < 44)
        return;
    const auto area = sized ((float) r.getX() + 4.0f, (float) r.getY() + 26.0f, (float) r.getWidth() - 8.0f,
                             (float) r.getHeight() - 30.0f);
    g.setColour (token ("--bg"));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (token ("--edge").withAlpha (0.6f));
    g.fillRect (area.getX() + 2.0f, area.getY() + area.getHeight() / 2.0f, area.getWidth() - 4.0f, 1.0f);

    const auto* record = recordFor (slot.strip);
    // The curve takes the strip's colour from its record; when no record is found for the strip,
    // the accent colour stands in.
    const auto ink = record != nullptr ? juce::Colour (record->colour) : accentColour();
    if (!available)
    {
        g.setColour (palette::faint);
        g.setFont (uiFont (10.0f));
        g.drawText ("Unavailable", area.toNearestInt(), juce::Justification::centred, true);
        return;
    }
    // The picture is picked by the displayed name, so a name stored on the insert can change it.
    // The glyph gets an already padded area, whereas drawEffectCurve applies its own padding and
    // receives the full one.
    if (!drawEffectGlyph (
            g,
            sized (area.getX() + 2.0f, area.getY() + 3.0f, area.getWidth() - 4.0f, area.getHeight() - 6.0f),
            name, ink, bypassed))
        drawEffectCurve (g, area, name, ink, bypassed);
}

// Runs after the child components have painted, so the highlight is not hidden by them. An index
// outside strips, including a negative one, means no target and draws nothing.
void MixView::paintOverChildren (juce::Graphics& g)
{
    if (dropTargetIndex < 0 || dropTargetIndex >= (int) strips.size())
        return;
    const auto& b = strips[(size_t) dropTargetIndex].bounds;
    g.setColour (accentColour());
    // An inset of one unit keeps the two-unit stroke inside the strip's bounds.
    g.drawRoundedRectangle (sized ((float) b.getX() + 1.0f, (float) b.getY() + 1.0f,
                                   (float) b.getWidth() - 2.0f, (float) b.getHeight() - 2.0f),
                            4.0f, 2.0f);
}
} // namespace mirelo
