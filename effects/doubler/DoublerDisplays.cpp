/*
 * Paints the live displays of the doubler's editor from a copied block of scope points, a few
 * settings and two peak levels that the editor assigns before it repaints them. Parts that change
 * seldom go through an image cache whose key must name what the painter reads; bars, dots and
 * markers are drawn afresh on top at each paint. Drawing is in design units, multiplied by the
 * scale the editor sets. The scope copy turns the processor's ring into lanes that start at the
 * oldest point, so the painters can index from zero.
 */
#include "effects/doubler/DoublerDisplays.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "effects/doubler/DoublerLook.h"
#include "effects/doubler/DoublerProcessor.h"
#include "plugin/drawing/FacePainters.h"

#include <cmath>

namespace corvane::doubler
{
namespace
{
using perk::faceColour;

juce::String themeKey (float scale)
{
    return juce::String (tokens::currentTheme()) + "|" + juce::String (scale, 4);
}

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
              juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    perk::drawLabel (g, text, area, height, justification, false, colour.getARGB());
}

// The vertical centre of a row in design units: 29.5 for the input, then 58 further down per
// voice, up to 261.5 for row 4. The editor's level labels are placed to the same pitch.
constexpr float rowY (int row)
{
    return 29.5f + 58.0f * (float) row;
}
} // namespace

juce::String laneDelayText (float ms)
{
    // With one decimal, ".0" can occur just at the end, so 10.0 becomes "+10 ms" while 10.5 keeps
    // its digit.
    return "+" + juce::String (ms, 1).replace (".0", "") + " ms";
}

ScopeSnapshot ScopeSnapshot::copyFrom (const Processor& processor)
{
    ScopeSnapshot snapshot;
    // Read once, so that all lanes are unrolled from the same end point even if the audio thread
    // moves on meanwhile.
    const auto written = processor.scopePointsWritten();
    const auto n = std::min<std::uint64_t> (written, points);
    for (int lane = 0; lane < lanes; ++lane)
    {
        const auto& source = processor.scopeLane (lane);
        // The oldest kept point sits at written - n. After 1500 points n is 1024 and the copy
        // starts at slot 476; after 300 it starts at slot 0 and the rest of the snapshot stays
        // zero.
        for (std::uint64_t j = 0; j < n; ++j)
            snapshot.samples[(size_t) lane][(size_t) j] =
                source[(size_t) ((j + written - n) % points)].load (std::memory_order_relaxed);
    }
    snapshot.count = (std::int64_t) n;
    snapshot.windowSeconds = processor.scopeWindow();
    return snapshot;
}

void paintCached (CachedImage& cache, juce::Graphics& g, const juce::String& key, juce::Rectangle<int> area,
                  const std::function<void (juce::Graphics&)>& painter)
{
    // The floor keeps 1 / p finite below and the image from shrinking to nothing.
    const float p = std::max (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto fullKey = key + "|" + juce::String (p, 3) + "|" + juce::String (area.getX()) + " " +
                         juce::String (area.getY()) + " " + juce::String (area.getWidth()) + " " +
                         juce::String (area.getHeight());
    if (fullKey != cache.key || !cache.image.isValid())
    {
        cache.image =
            juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) area.getWidth() * p)),
                         std::max (1, juce::roundToInt ((float) area.getHeight() * p)), true);
        juce::Graphics image (cache.image);
        // Moves the area's corner to the origin first and then scales, so the painter can use the
        // component's own coordinates.
        image.addTransform (
            juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (p));
        painter (image);
        cache.key = fullKey;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Scaling by 1 / p undoes the display scale, so image pixels land about one to one on the
    // screen and cheap resampling is enough.
    g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / p).translated (
                                             (float) area.getX(), (float) area.getY()));
}

void Waves::paint (juce::Graphics& g)
{
    // The key has to hold each value paintBackdrop reads; one left out would leave an old label or
    // dimming on screen.
    auto key = themeKey (scale) + "|" + juce::String (bank) + "|" + juce::String (voiceCount);
    for (int v = 0; v < maxVoices; ++v)
        key << "|" << (enabled[(size_t) v] ? "1" : "0") << juce::String (delayMs[(size_t) v], 1);
    paintCached (cache, g, key, getLocalBounds(), [this] (juce::Graphics& image) { paintBackdrop (image); });

    const auto n = snapshot != nullptr ? (int) snapshot->count : 0;
    if (n <= 0)
        return;
    // Added after paintCached, which works in unscaled component coordinates and whose painter
    // adds this same scale itself.
    g.addTransform (juce::AffineTransform::scale (scale));
    // Lane 0 is the input; bank 0 shows lanes 1 to 4 and bank 1 lanes 5 to 8.
    const auto laneOf = [this] (int row) { return row == 0 ? 0 : 4 * bank + row; };
    // The floor avoids a division by zero and keeps near silence small: a peak of 0.01 is divided
    // by 0.05 and gets a half height of 5, not 25.
    float gain = 0.05f;
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < n; ++i)
            gain = std::max (gain, std::abs (snapshot->samples[(size_t) laneOf (row)][(size_t) i]));

    for (int row = 0; row < 5; ++row)
    {
        // A zero-based voice that means nothing for row 0, where it can be -1, so each use tests
        // the row first.
        const int v = 4 * bank + row - 1;
        const bool active = row == 0 || (v < voiceCount && enabled[(size_t) v]);
        const auto colour =
            (row == 0 ? faceColour ("--plugin-band-low") : voiceColour (v)).withAlpha (active ? 1.0f : 0.4f);
        const auto& lane = snapshot->samples[(size_t) laneOf (row)];
        juce::RectangleList<float> bars;
        for (int column = 0; column < 89; ++column)
        {
            // The extra point makes neighbouring columns overlap by one and leaves none empty.
            // With 1024 points column 0 covers 0 to 11 and column 1 starts at 11; with 10 points
            // column 0 still gets point 0.
            const int from = column * n / 89, to = std::min ((column + 1) * n / 89 + 1, n);
            float peak = 0.0f;
            for (int i = from; i < to; ++i)
                peak = std::max (peak, std::abs (lane[(size_t) i]));
            // The loudest point of the shown lanes reaches a half height of 25, and silence keeps
            // a line of 1.
            const float half = juce::jlimit (1.0f, 27.0f, peak * 25.0f / gain);
            bars.addWithoutMerging (
                { 57.0f + 3.0f * (float) column - 1.1f, rowY (row) - half, 2.2f, 2.0f * half });
        }
        g.setColour (colour);
        g.fillRectList (bars);
    }
}

void Waves::paintBackdrop (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    for (int row = 0; row < 5; ++row)
    {
        const int v = 4 * bank + row - 1;
        const float y = rowY (row);
        const bool active = row == 0 || (v < voiceCount && enabled[(size_t) v]);
        const float d = active ? 1.0f : 0.4f;
        const auto colour = row == 0 ? faceColour ("--plugin-band-low") : voiceColour (v);
        const auto text = faceColour ("--text").withMultipliedAlpha (d);
        caption (g, row == 0 ? juce::String ("Input") : "Voice " + juce::String (v + 1),
                 { 0.0f, y - 7.5f, 55.0f, 15.0f }, 11.0f, text);
        if (row > 0)
            caption (g, laneDelayText (delayMs[(size_t) v]), { 332.0f, y - 7.5f, 55.0f, 15.0f }, 11.0f, text);
        g.setColour (colour.withMultipliedAlpha (0.35f * d));
        // Gives 89 dots, one under the centre of each bar in paint().
        for (int m = 57; m <= 321; m += 3)
            g.fillRect ((float) m - 0.5f, y - 0.5f, 1.0f, 1.0f);
    }
}

// Draws each colour at 16 sub-pixel offsets in advance, so that paint() can stamp a dot at a whole
// pixel and still place it to a quarter pixel. The entry is k * 16 + r * 4 + c, with the high
// colour first.
void Field::makeSprites (juce::Colour high, juce::Colour low)
{
    spriteScale = scale;
    spriteHigh = high;
    spriteLow = low;
    // paint() repeats this formula to find the sprite's middle, so both must change together. At
    // scale 1 the side is 14 and the half 7, which leaves room for the 10-wide halo at each
    // offset.
    const int d = std::max (juce::roundToInt (10.0f * scale) + 4, 6), half = d / 2;
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                juce::Image sprite (juce::Image::ARGB, d, d, true);
                juce::Graphics g (sprite);
                const auto colour = k == 0 ? high : low;
                const juce::Point<float> centre (((float) c + 0.5f) * 0.25f + (float) half,
                                                 ((float) r + 0.5f) * 0.25f + (float) half);
                // The faint halo builds up where many dots overlap, while the small core keeps a
                // single dot visible.
                g.setColour (colour.withAlpha (0.05f));
                g.fillEllipse (juce::Rectangle<float> (10.0f * scale, 10.0f * scale).withCentre (centre));
                g.setColour (colour.withAlpha (0.7f));
                g.fillEllipse (juce::Rectangle<float> (1.8f * scale, 1.8f * scale).withCentre (centre));
                sprites[(size_t) (k * 16 + r * 4 + c)] = sprite;
            }
}

void Field::paint (juce::Graphics& g)
{
    paintCached (cache, g, themeKey (scale), getLocalBounds(),
                 [this] (juce::Graphics& image) { paintBackdrop (image); });
    const auto high = faceColour ("--plugin-band-high"), low = faceColour ("--plugin-band-low");
    const int d = std::max (juce::roundToInt (10.0f * scale) + 4, 6), half = d / 2;
    // Scale and colours are baked into the sprites, so a change in one of them calls for a new
    // set.
    if (!sprites[0].isValid() || spriteScale != scale || spriteHigh != high || spriteLow != low)
        makeSprites (high, low);

    const int width = std::max (1, getWidth()), height = std::max (1, getHeight());
    // Reuses the image while the size holds; clearing it removes the dots of the last paint.
    if (accumulation.getWidth() == width && accumulation.getHeight() == height)
        accumulation.clear (accumulation.getBounds());
    else
        accumulation = juce::Image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics dots (accumulation);
        const auto n = snapshot != nullptr ? (int) snapshot->count : 0;
        for (int k = 0; k < n; ++k)
        {
            const float l = snapshot->samples[9][(size_t) k], r = snapshot->samples[10][(size_t) k];
            // Left 1 and right 0 give side -0.5 and mid 0.5, so at scale 1 the dot lands at x 61,
            // y 51, left of the axis and above the centre line.
            const float side = (r - l) / 2.0f, mid = (r + l) / 2.0f;
            const float x = (juce::jlimit (-1.0f, 1.0f, side) * 112.0f + 117.0f) * scale;
            const float y = (83.0f - juce::jlimit (-1.0f, 1.0f, mid) * 64.0f) * scale;
            // Picks the quarter of a pixel the dot falls in: a fraction of 0.3 gives column 1,
            // whose sprite is centred at 0.375.
            const int column = juce::jlimit (0, 3, (int) std::floor ((x - std::floor (x)) * 4.0f));
            const int row = juce::jlimit (0, 3, (int) std::floor ((y - std::floor (y)) * 4.0f));
            dots.drawImageAt (sprites[(size_t) ((side < 0.0f ? 0 : 16) + row * 4 + column)],
                              (int) std::floor (x) - half, (int) std::floor (y) - half);
        }
    }
    g.drawImageAt (accumulation, 0, 0);

    // The dots were already placed in scaled pixels, so the scale is added just for the markers.
    g.addTransform (juce::AffineTransform::scale (scale));
    for (int v = 0; v < settings.voiceCount && v < maxVoices; ++v)
    {
        if (!settings.voices[(size_t) v].enabled)
            continue;
        // Centre pan lies on the axis at 117 and a pan of 0.5 at 157.
        const float x = (float) settings.voices[(size_t) v].pan * 80.0f + 117.0f;
        g.setColour (faceColour ("--panel"));
        g.fillEllipse (x - 6.5f, 76.5f, 13.0f, 13.0f);
        g.setColour (voiceColour (v));
        g.fillEllipse (x - 5.0f, 78.0f, 10.0f, 10.0f);
        g.setColour (faceColour ("--text"));
        g.drawEllipse (x - 5.0f, 78.0f, 10.0f, 10.0f, 1.6f);
    }
}

void Field::paintBackdrop (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto axis = faceColour ("--muted").withMultipliedAlpha (0.8f);
    g.setColour (axis);
    g.drawLine (117.0f, 19.0f, 117.0f, 146.0f, 0.8f);
    for (int x = 10; x <= 222; x += 4)
        g.fillRect ((float) x, 83.0f, 2.0f, 0.8f);
    caption (g, "L", { 0.0f, 75.0f, 12.0f, 16.0f }, 11.0f, faceColour ("--text"));
    caption (g, "R", { 217.0f, 75.0f, 12.0f, 16.0f }, 11.0f, faceColour ("--text"));
}

double Meters::decibels (float level)
{
    // The test keeps log10 away from zero and also sends NaN to -90. An infinite level stays
    // infinite, so callers that round the result must check for it.
    return level > 0.0f ? std::max (-90.0, 20.0 * std::log10 ((double) level)) : -90.0;
}

void Meters::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    for (int c = 0; c < 2; ++c)
    {
        const float x = 24.0f * (float) c;
        g.setColour (faceColour ("--plugin-display-well"));
        g.fillRect (x, 0.0f, 12.0f, 70.0f);
        const double db = decibels (levels[(size_t) c]);
        // Maps -60 dB to an empty bar and +6 dB to a full one; 0 dB fills 60/66, about 64 of the
        // 70 units.
        const float f = (float) juce::jlimit (0.0, 1.0, (db + 60.0) / 66.0);
        g.setColour (faceColour (db > 0.0 ? "--value-arc-coral" : "--plugin-band-low"));
        g.fillRect (x, 70.0f - 70.0f * f, 12.0f, 70.0f * f);
        caption (g, c == 0 ? "L" : "R", { x - 2.0f, 75.0f, 16.0f, 15.0f }, 11.0f, faceColour ("--text"),
                 juce::Justification::centred);
    }
}
} // namespace corvane::doubler
