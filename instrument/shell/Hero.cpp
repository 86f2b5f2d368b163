/*
 * Paints the featured band and the row of source cards, two independent components that share the
 * helpers for covering pictures and for taking text lines off an area. Each setter stores its
 * value and asks for a repaint, and paint works the layout out again from size and scale. In
 * SourceCardRow the images, levels and sources are parallel vectors sized by setSources, which
 * therefore has to come before the setters that take a card index. Clicks are tested against the
 * same card geometry that paint uses.
 */
#include "instrument/shell/Hero.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

#include <cmath>

namespace corvane::shell
{
namespace palette = mirelo::palette;

juce::Rectangle<int> shownArea (const juce::Image& image, juce::Rectangle<int> area)
{
    // An area without a size stands for the whole image. One that has a size but misses the image
    // gives an empty result, which callers treat as no picture.
    if (area.getWidth() > 0 && area.getHeight() > 0)
        return area.getIntersection (image.getBounds());
    return image.getBounds();
}

namespace
{
/** The image's area drawn to cover target, centred, the excess cut off, inside a rounded clip. */
void drawCovering (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                   juce::Rectangle<float> target, float corner)
{
    // The saved state is restored on return, so the rounded clip does not affect what the caller
    // draws next.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (target, corner);
    g.reduceClipRegion (clip);
    const auto part = image.getClippedImage (source);
    // fillDestination scales until both sides are covered and keeps the proportions. A 100 x 50
    // source in a 100 x 100 target is drawn at 200 x 100, and the clip cuts 50 pixels off each
    // side.
    g.drawImage (part, target, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
}

/** Takes a line of at most height off the top of area. */
juce::Rectangle<int> takeLine (juce::Rectangle<int>& area, int height)
{
    // The caller's area shrinks by the line taken, so successive calls stack lines downwards. Once
    // the area is used up, further lines are empty.
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

Hero::Hero (juce::String titleText, juce::String subtitleText, std::vector<juce::String> tagList)
    : title (std::move (titleText))
    , subtitle (std::move (subtitleText))
    , tags (std::move (tagList))
{
}

void Hero::setImage (const juce::Image& newImage, juce::Rectangle<int> area)
{
    image = newImage;
    // The area is resolved here, once. If it comes out empty, showsImage is false and the band
    // falls back to its tags even though the image itself is valid.
    imageArea = image.isValid() ? shownArea (image, area) : juce::Rectangle<int>();
    repaint();
}

void Hero::setFeaturedPreset (const juce::String& name, const juce::String& description)
{
    featuredName = name;
    featuredDescription = description;
    repaint();
}

void Hero::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

void Hero::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    mirelo::soft::fillSoftRect (g, bounds.toFloat(), (float) scaled (10.0f, scale), { 10.0f, 8.0f },
                                palette::raised, palette::surface);
    auto column = bounds;
    if (showsImage())
    {
        // The picture fills the right half with a 4 pixel margin that does not follow the scale,
        // and the text column is narrowed to the left half so that the two do not overlap.
        const juce::Rectangle<int> picture (bounds.getX() + bounds.getWidth() / 2 + 4, bounds.getY() + 4,
                                            bounds.getWidth() / 2 - 8, bounds.getHeight() - 8);
        if (!picture.isEmpty())
            drawCovering (g, image, imageArea, picture.toFloat(), (float) scaled (10.0f, scale));
        column = bounds.withWidth (bounds.getWidth() / 2);
    }
    const int pad = scaled (28.0f, scale);
    // The jmax calls keep the text area from going negative when the band is smaller than its
    // padding.
    auto text = juce::Rectangle<int> (column.getX() + pad, column.getY() + pad,
                                      juce::jmax (0, column.getWidth() - 2 * pad),
                                      juce::jmax (0, column.getHeight() - 2 * pad));
    // The name alone decides. With a name set, the description replaces the subtitle even when the
    // description is empty.
    const bool featured = featuredName.isNotEmpty();
    const auto faint = readableFaint();

    g.setColour (faint);
    g.setFont (juce::Font (9.0f * scale));
    drawTracked (g, featured ? "FEATURED PRESET" : "INSTRUMENT", takeLine (text, scaled (16.0f, scale)),
                 1.4f * scale);

    g.setColour (palette::text);
    g.setFont (featured ? juce::Font (34.0f * scale, juce::Font::bold) : titleFont (34.0f * scale));
    g.drawText (featured ? featuredName : title, takeLine (text, scaled (46.0f, scale)),
                juce::Justification::centredLeft, false);

    g.setColour (palette::muted);
    g.setFont (juce::Font (13.0f * scale));
    g.drawText (featured ? featuredDescription : subtitle, takeLine (text, scaled (22.0f, scale)),
                juce::Justification::centredLeft, false);

    // The tags use the right side, which the picture has already taken.
    if (showsImage())
        return;
    // The inner jmin can go below zero in a narrow band, for example 40 - 56 = -16, and the outer
    // jmax turns that into an empty column.
    const int tagWidth = juce::jmax (0, juce::jmin (scaled (130.0f, scale), bounds.getWidth() - 2 * pad));
    auto tagColumn = juce::Rectangle<int> (bounds.getRight() - pad - tagWidth, bounds.getY() + pad, tagWidth,
                                           juce::jmax (0, bounds.getHeight() - 2 * pad));
    g.setColour (faint);
    g.setFont (juce::Font (9.0f * scale));
    for (const auto& tag : tags)
        drawTracked (g, tag.toUpperCase(), takeLine (tagColumn, scaled (19.0f, scale)), 1.4f * scale);
}

void SourceCardRow::setSources (std::vector<SourceCard> list)
{
    sources = std::move (list);
    // Both vectors follow the length of sources, which lets paint index all three with one number.
    // What survives is matched by index, not by name: a reordered list leaves pictures and levels
    // at their old places. New cards start without a picture and at level 0.
    cardImages.resize (sources.size());
    levels.resize (sources.size(), 0.0f);
    // The selection goes back to the first card without a call to onSelect, so an owner that
    // tracks it has to reset its own state.
    selected = 0;
    repaint();
}

void SourceCardRow::setCardImage (int index, const juce::Image& image, juce::Rectangle<int> area)
{
    if (index < 0 || index >= (int) sources.size())
        return;
    // An invalid image is stored with an empty area, which clears the card's picture.
    cardImages[(size_t) index] = { image,
                                   image.isValid() ? shownArea (image, area) : juce::Rectangle<int>() };
    repaint();
}

void SourceCardRow::setCardActive (int index, bool active)
{
    // This is the owner's way in and does not call onActiveChanged, which only a click does, so an
    // owner can mirror its state here without an echo.
    if (index < 0 || index >= (int) sources.size() || sources[(size_t) index].active == active)
        return;
    sources[(size_t) index].active = active;
    repaint();
}

void SourceCardRow::setLevel (int index, float level)
{
    if (index < 0 || index >= (int) levels.size())
        return;
    const auto clamped = juce::jlimit (0.0f, 1.0f, level);
    // The comparison is with the stored level, not the last one received, so slow drift still gets
    // through: from 0.5, a value of 0.5006 is ignored but 0.5012 is stored. It also spares a
    // repaint for changes too small to see.
    if (std::abs (clamped - levels[(size_t) index]) < 0.001f)
        return;
    levels[(size_t) index] = clamped;
    repaint();
}

float SourceCardRow::getLevel (int index) const
{
    return index >= 0 && index < (int) levels.size() ? levels[(size_t) index] : 0.0f;
}

void SourceCardRow::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

juce::Rectangle<int> SourceCardRow::cardBounds (int index) const
{
    const int width = scaled (168.0f, scale);
    // The first card starts after the 26 pixels kept for the left arrow. At scale 1 cards are 180
    // apart, so card 2 begins at 26 + 2 * 180 = 386. The index is not checked, and cards may lie
    // beyond the row's right edge.
    return { scaled (26.0f, scale) + index * (width + scaled (12.0f, scale)), 0, width, getHeight() };
}

juce::Rectangle<int> SourceCardRow::dotBounds (int index) const
{
    const auto card = cardBounds (index);
    const int p = scaled (10.0f, scale);
    const int innerHeight = juce::jmax (0, card.getHeight() - 2 * p);
    const int side = juce::jmin (innerHeight, scaled (18.0f, scale));
    // This is the lower left corner inside the card's padding: in a row 150 high at scale 1, y is
    // 10 + 130 - 18 = 122. paint derives its dot box separately, so both must change together or
    // clicks will miss the drawn dot.
    return { card.getX() + p, p + innerHeight - side,
             juce::jmin (juce::jmax (0, card.getWidth() - 2 * p), scaled (18.0f, scale)), side };
}

void SourceCardRow::paint (juce::Graphics& g)
{
    const int height = getHeight();
    const int p = scaled (10.0f, scale);
    const bool real = !sources.empty();
    // Without sources, four blank cards are drawn as placeholders. They have no entries in the
    // vectors, so each lookup below depends on real.
    const int count = real ? (int) sources.size() : 4;
    const auto faint = readableFaint();
    for (int i = 0; i < count; ++i)
    {
        const auto card = cardBounds (i);
        if (!card.intersects (getLocalBounds()))
            continue;
        const auto x = (float) card.getX();
        const auto cw = (float) card.getWidth();
        const auto corner = (float) scaled (8.0f, scale);
        mirelo::soft::fillSoftRect (g, { x + 1.0f, 1.0f, cw - 2.0f, (float) height - 2.0f }, corner,
                                    { 7.0f, 5.0f }, palette::raised, palette::surface);
        if (real && i == selected)
        {
            g.setColour (palette::accent);
            g.drawRoundedRectangle ({ x + 1.5f, 1.5f, cw - 3.0f, (float) height - 3.0f }, corner,
                                    1.5f * scale);
        }

        auto inner = juce::Rectangle<int> (card.getX() + p, p, juce::jmax (0, card.getWidth() - 2 * p),
                                           juce::jmax (0, height - 2 * p));
        // The 38 pixels kept below the thumbnail hold the name line and the status line, 18 each,
        // with 2 to spare.
        const auto thumbnail =
            inner.withTrimmedBottom (juce::jmin (inner.getHeight(), scaled (38.0f, scale)));
        const auto thumbCorner = (float) scaled (6.0f, scale);
        mirelo::soft::drawSoftRectCopy (g, thumbnail.toFloat(), thumbCorner, { 5.0f, 3.0f },
                                        palette::surface);
        if (real && cardImages[(size_t) i].image.isValid() && !cardImages[(size_t) i].area.isEmpty() &&
            !thumbnail.isEmpty())
            drawCovering (g, cardImages[(size_t) i].image, cardImages[(size_t) i].area, thumbnail.toFloat(),
                          thumbCorner);

        auto rest = inner.withTop (thumbnail.getBottom());
        g.setColour (real ? palette::text : palette::faint);
        g.setFont (juce::Font (12.0f * scale, juce::Font::bold));
        g.drawText (real ? sources[(size_t) i].name : juce::String(), takeLine (rest, scaled (18.0f, scale)),
                    juce::Justification::centredLeft, false);
        if (!real)
            continue;

        auto status =
            inner.withTop (inner.getBottom() - juce::jmin (inner.getHeight(), scaled (18.0f, scale)));
        const auto dotBox = status.removeFromLeft (juce::jmin (inner.getWidth(), scaled (18.0f, scale)));
        const auto dot = (float) scaled (9.0f, scale);
        g.setColour (sources[(size_t) i].active ? palette::accent : palette::faint);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (dotBox.toFloat().getCentre()));

        const int r = status.getWidth();
        // Subtracting the rounded-down half gives the detail text the extra pixel when the width
        // is odd; the bar gets the rest.
        const auto detail = status.removeFromLeft (r - r / 2);
        const auto bar = status;
        g.setColour (faint);
        g.setFont (juce::Font (8.0f * scale));
        drawTracked (g, sources[(size_t) i].detail.toUpperCase(), detail, 1.0f * scale);

        // The bar is about half as long as its part of the line. At scale 1 the status line has
        // 148 - 18 = 130 pixels left, so the bar's part is 65, the bar is 32 long, and a level of
        // 0.5 fills 16 from its left end.
        const int length = (r - r / 2) / 2;
        const auto well = juce::Rectangle<int> (length, scaled (4.0f, scale)).withCentre (bar.getCentre());
        mirelo::soft::drawSoftRectCopy (g, well.toFloat(), (float) scaled (2.0f, scale), { 3.0f, 2.0f },
                                        palette::surface);
        const auto level = levels[(size_t) i];
        if (level > 0.0f)
        {
            g.setColour (palette::accent);
            g.fillRect (well.withWidth ((int) std::lround (level * (float) length)));
        }
    }

    g.setColour (faint);
    g.setFont (juce::Font (16.0f * scale));
    const int arrow = scaled (26.0f, scale);
    g.drawText ("<", juce::Rectangle<int> (0, 0, arrow, height), juce::Justification::centred, false);
    g.drawText (">", juce::Rectangle<int> (getWidth() - arrow, 0, arrow, height),
                juce::Justification::centred, false);
}

void SourceCardRow::mouseDown (const juce::MouseEvent& event)
{
    if (sources.empty())
        return;
    for (int i = 0; i < (int) sources.size(); ++i)
    {
        // The dot lies inside the card, so it has to be tested first, or each click on it would
        // count as a selection.
        if (dotBounds (i).toFloat().contains (event.position))
        {
            auto& source = sources[(size_t) i];
            source.active = !source.active;
            // The new state is stored before the callback runs, so an owner that reads getSources
            // there sees it. The source reference is not used afterwards, which matters if the
            // callback replaces the list.
            if (onActiveChanged)
                onActiveChanged (i, source.active);
            repaint();
            return;
        }
        if (cardBounds (i).toFloat().contains (event.position))
        {
            // A click on the card already selected reports it again.
            selected = i;
            if (onSelect)
                onSelect (i);
            repaint();
            return;
        }
    }
}
} // namespace corvane::shell
