/*
 * Draws one stereo peak meter as a cached scale with live bars on top. The editor's timer calls
 * follow, which compares the processor's peaks with the last pair it kept and asks for a repaint
 * when they differ. Painting then fits a fixed view box into the component, and paintBars reads
 * the peaks again and places them with levelY. The drawn marks and levelY share one row spacing
 * and have to change together.
 */
#include "effects/gain/editor/MeterDisplay.h"

#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/StereoFace.h"
#include "effects/gain/editor/GainFace.h"

#include <cmath>

namespace corvane::gain
{
namespace
{
// barBottom equals the y of the last row in levelY, so a bar at the bottom of the scale has no
// height.
constexpr float barBottom = 274.0f, capHeight = 32.0f;

float channelX (int channel)
{
    return 48.0f + 28.0f * (float) channel;
}

juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (gainScene().root, name);
}
} // namespace

MeterDisplay::MeterDisplay (const juce::var& sceneNode, const GainProcessor& processorToRead, bool input)
    : node (sceneNode)
    , sceneBounds (drawing::readRect (sceneNode["bounds"]))
    , fontSize (sceneNode.hasProperty ("fontSize") ? drawing::readFloat (sceneNode["fontSize"]) : 18.0f)
    , inputSide (input)
    , processor (processorToRead)
{
    // Lets clicks pass through the meter to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

float MeterDisplay::levelY (float decibels)
{
    // Rows run from loud to quiet and sit 43 units apart down to -60, although their dB steps
    // differ. The search relies on this falling order.
    static constexpr std::pair<float, float> rows[] = { { 6.0f, 11.0f },    { 0.0f, 54.0f },
                                                        { -6.0f, 97.0f },   { -12.0f, 140.0f },
                                                        { -24.0f, 183.0f }, { -36.0f, 226.0f },
                                                        { -60.0f, 269.0f }, { -120.0f, 274.0f } };
    const float db = juce::jlimit (-120.0f, 6.0f, decibels);
    for (size_t i = 1; i < std::size (rows); ++i)
        if (db >= rows[i].first)
        {
            const auto [upperDb, upperY] = rows[i - 1];
            const auto [lowerDb, lowerY] = rows[i];
            // Interpolates up from the lower row: -18 lies halfway between -24 at 183 and -12 at
            // 140, which gives 161.5.
            return lowerY + (db - lowerDb) / (upperDb - lowerDb) * (upperY - lowerY);
        }
    // The clamp means every ordinary number finds a row, so only a NaN, which fails each
    // comparison, ends up here.
    return barBottom;
}

std::pair<float, float> MeterDisplay::readings() const
{
    const auto& m = processor.meters();
    const auto& left = inputSide ? m.inputPeakLeft : m.outputPeakLeft;
    const auto& right = inputSide ? m.inputPeakRight : m.outputPeakRight;
    return { left.load (std::memory_order_relaxed), right.load (std::memory_order_relaxed) };
}

bool MeterDisplay::follow()
{
    const auto [left, right] = readings();
    // An exact comparison is intended: an unchanged pair costs no repaint. The stored values start
    // at -1, which no peak level equals, so the first call reports a change.
    if (left == lastLeft && right == lastRight)
        return false;
    lastLeft = left;
    lastRight = right;
    repaint();
    return true;
}

juce::AffineTransform MeterDisplay::viewTransform() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The smaller ratio keeps the whole box visible without distortion. A 240 x 350 component
    // gives a scale of 1 and a shift of 60 to the right.
    const float s = juce::jmin (h / viewHeight, w / viewWidth);
    return juce::AffineTransform::scale (s).translated ((w - viewWidth * s) / 2.0f,
                                                        (h - viewHeight * s) / 2.0f);
}

void MeterDisplay::paint (juce::Graphics& g)
{
    const auto view = viewTransform();
    // The scale is cached under the theme's name, so a level change redraws only the bars.
    imager::paintFaceLayer (scale, g, *this, juce::String (tokens::themeId (tokens::currentTheme())),
                            getLocalBounds().toFloat(),
                            [this, view] (juce::Graphics& layer)
                            {
                                layer.addTransform (view);
                                paintScale (layer);
                            },
                            {});
    // Added only after the scale layer, whose callback applies the same transform for itself.
    g.addTransform (view);
    paintBars (g);
}

void MeterDisplay::paintScale (juce::Graphics& g) const
{
    const auto font = tokens::font ("app-ui-font", fontSize);
    for (int c = 0; c < 2; ++c)
    {
        const float x = channelX (c);
        g.setColour (role ("--knob-dark-high"));
        g.fillRoundedRectangle ({ x, 8.0f, 17.0f, 270.0f }, 3.0f);
        g.setColour (role ("--text"));
        drawing::drawAlignedText (g, c == 0 ? "L" : "R", x + 8.0f, 305.0f, font,
                                  drawing::TextAlignment::centre);
    }
    g.setColour (role ("--text"));
    const int marks[] = { 6, 0, -6, -12, -24, -36, -60 };
    // The 43-unit step matches the rows in levelY, with each label 5 units lower to sit beside its
    // level: 0 dB is at 54 and its text at 59.
    for (int j = 0; j < (int) std::size (marks); ++j)
        drawing::drawAlignedText (g, juce::String (marks[j]), 11.0f, 16.0f + 43.0f * (float) j, font,
                                  drawing::TextAlignment::left);
}

void MeterDisplay::paintBars (juce::Graphics& g) const
{
    const auto [left, right] = readings();
    const float peaks[] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        const float peak = peaks[c];
        // Written as a negated test so that NaN is skipped along with zero, before the logarithm.
        if (!(peak > 0.0f))
            continue;
        const float level = juce::jmax (20.0f * std::log10 (peak), -120.0f);
        // Levels at or below the last printed mark draw no bar, even though levelY goes on to
        // -120.
        if (!(level > -60.0f))
            continue;
        // The 3-unit inset centres the 11-unit bar in its 17-unit track.
        const float y = levelY (level), x = channelX (c) + 3.0f;
        g.setColour (role ("--knob-dark-pointer"));
        g.fillRect (juce::Rectangle<float> (x, y, 11.0f, barBottom - y));
        g.setColour (role ("--value-arc-gold"));
        // The gold cap covers the top 32 units of the bar, or all of a shorter one. A peak of 0.5
        // is about -6 dB, so the bar is some 177 units tall with 32 in gold; at -57 dB it is about
        // 10 units and all gold.
        g.fillRect (juce::Rectangle<float> (x, y, 11.0f, juce::jmin (barBottom - y, capHeight)));
    }
}
} // namespace corvane::gain
