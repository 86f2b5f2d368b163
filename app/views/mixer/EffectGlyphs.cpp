/*
 * Maps effect names to glyph kinds and supplies the curve drawn for each kind as 101 samples.
 * Curves come from three generators: a spline through anchors, seeded noise and a damped wave.
 * They are computed once into a static table indexed by the enum's integer value, so the table's
 * rows and the enum's order must change together.
 */
#include "app/views/mixer/EffectGlyphs.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace mirelo
{
namespace
{
struct Anchor
{
    float x, y;
};

/** A smooth curve through the anchors (Catmull-Rom), sampled at x = 0..100. */
std::array<float, 101> throughAnchors (std::initializer_list<Anchor> list)
{
    // Needs at least two anchors with strictly rising x, since segments are read in pairs and
    // divided by their widths.
    const std::vector<Anchor> a (list);
    std::array<float, 101> out {};
    size_t seg = 0;
    for (int x = 0; x <= 100; ++x)
    {
        // seg only moves forward, and an x exactly on an anchor still belongs to the segment
        // ending there. For the eq curve x = 25 gives t = 1 and y = 14.21; x = 26 enters the next
        // segment with t = 1/20.
        while (seg + 2 < a.size() && (float) x > a[seg + 1].x)
            ++seg;
        const auto& p1 = a[seg];
        const auto& p2 = a[seg + 1];
        // The end segments have no outer neighbour, so the end point itself stands in and the
        // tangent there becomes the plain slope of the segment.
        const auto& p0 = seg > 0 ? a[seg - 1] : p1;
        const auto& p3 = seg + 2 < a.size() ? a[seg + 2] : p2;
        const float t = (float) (x - p1.x) / (p2.x - p1.x);
        const float m1 = (p2.y - p0.y) / (p2.x - p0.x) * (p2.x - p1.x);
        const float m2 = (p3.y - p1.y) / (p3.x - p1.x) * (p2.x - p1.x);
        const float t2 = t * t, t3 = t2 * t;
        const float y = (2 * t3 - 3 * t2 + 1) * p1.y + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.y +
                        (t3 - t2) * m2;
        // The spline can overshoot its anchors, so samples are held to the 0..30 range.
        out[(size_t) x] = juce::jlimit (0.0f, 30.0f, y);
    }
    return out;
}

std::array<float, 101> transientSamples()
{
    std::array<float, 101> out {};
    const float start[] = { 15.00f, 23.94f, 7.68f, 12.34f, 24.26f };
    // A fixed seed makes the noise identical on every run, so the glyph never changes shape.
    juce::uint32 seed = 0x2545F491u;
    for (size_t x = 0; x < out.size(); ++x)
    {
        // Unsigned arithmetic wraps by design. Bits 8 to 23 become a spread of 0..1, which puts
        // each later sample between 7.31 and 24.26.
        seed = seed * 1664525u + 1013904223u;
        const float spread = (float) ((seed >> 8) & 0xFFFF) / 65535.0f;
        out[x] = x < 5 ? start[x] : 7.31f + spread * (24.26f - 7.31f);
    }
    return out;
}

std::array<float, 101> delaySamples()
{
    std::array<float, 101> out {};
    const float start[] = { 15.00f, 21.95f, 24.39f, 21.15f, 14.48f, 8.53f };
    for (size_t x = 0; x < out.size(); ++x)
    {
        const auto t = (float) x;
        // A cosine of period 9 around y = 15 that fades by a factor of e every 17 steps. At x = 14
        // the cosine is 1 and the result is about 10.83, above the middle since y grows downwards.
        out[x] = x < 6 ? start[x]
                       : 15.0f - 9.5f * std::exp (-t / 17.0f) * std::cos (6.2831853f * (t - 5.0f) / 9.0f);
    }
    // Overrides the formula, which would give about 15.02 here.
    out[100] = 14.56f;
    return out;
}

const std::array<std::array<float, 101>, 8>& table()
{
    // Rows follow EffectGlyph. The empty last row is the flanger's, which glyphSamples() never
    // reads because it redirects to the chorus row.
    static const std::array<std::array<float, 101>, 8> glyphs {
        throughAnchors ({ { 0, 18.90f }, { 25, 14.21f }, { 45, 9.20f }, { 65, 14.21f }, { 100, 19.15f } }),
        transientSamples(),
        throughAnchors ({ { 0, 26.00f }, { 5, 20.81f }, { 25, 15.28f }, { 50, 11.36f }, { 100, 6.00f } }),
        throughAnchors ({ { 0, 15.00f },
                          { 5, 21.64f },
                          { 12, 15.0f },
                          { 20, 8.29f },
                          { 30, 21.57f },
                          { 40, 8.4f },
                          { 50, 21.5f },
                          { 60, 8.5f },
                          { 70, 21.4f },
                          { 80, 8.6f },
                          { 90, 21.3f },
                          { 100, 14.07f } }),
        throughAnchors ({ { 0, 3.00f }, { 25, 16.01f }, { 50, 21.97f }, { 100, 25.95f } }),
        throughAnchors ({ { 0, 25.00f }, { 25, 13.46f }, { 50, 7.69f }, { 100, 5.21f } }),
        delaySamples(),
        {},
    };
    return glyphs;
}
} // namespace

bool glyphForName (const juce::String& lowerName, EffectGlyph& glyph)
{
    struct Group
    {
        std::initializer_list<const char*> keywords;
        EffectGlyph glyph;
    };
    // Group order decides between several matches: "tape delay" yields drive, because that group
    // comes before delay. Matching is by substring and case-sensitive, and glyph stays untouched
    // when nothing matches.
    static const Group groups[] = {
        { { "transient" }, EffectGlyph::transient },
        { { "eq", "filter", "multiband" }, EffectGlyph::eq },
        { { "comp", "limit", "gate", "bus" }, EffectGlyph::compressor },
        { { "deess" }, EffectGlyph::compressor },
        { { "chorus" }, EffectGlyph::chorus },
        { { "flanger", "phaser", "tremolo" }, EffectGlyph::flanger },
        { { "reverb", "space", "shimmer" }, EffectGlyph::reverb },
        { { "drive", "saturat", "tape", "exciter", "distort" }, EffectGlyph::drive },
        { { "delay", "echo" }, EffectGlyph::delay },
    };
    for (const auto& group : groups)
        for (const auto* keyword : group.keywords)
            if (lowerName.contains (keyword))
            {
                glyph = group.glyph;
                return true;
            }
    return false;
}

const std::array<float, 101>& glyphSamples (EffectGlyph glyph)
{
    // The flanger draws the chorus's points.
    const auto index = glyph == EffectGlyph::flanger ? (size_t) EffectGlyph::chorus : (size_t) glyph;
    return table()[index];
}
} // namespace mirelo
