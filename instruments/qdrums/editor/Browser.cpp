/*
 * Paints the kit browser at the left of the editor and turns mouse input there into category
 * choices, favourites, kit changes and scrolling. Painting and hit-testing repeat the same literal
 * coordinates, and the mouse handlers divide by scale() to reach them, so a row that moves must
 * move in both. A category press sets category, resets firstRow and calls listKits; paintBrowser
 * then shows up to nine entries of visibleRows from firstRow on. Those entries are item indexes of
 * kitSelector, which holds the actual selection.
 */
#include "instrument/faces/FacePrimitives.h"
#include "instruments/qdrums/editor/Editor.h"

#include <cmath>

namespace corvane::drums
{
namespace
{
using R = juce::Rectangle<float>;
using J = juce::Justification;

// The position is the category number, and it is also the type that drawCategoryIcon switches on.
// Reordering the names means reordering the icons, and a ninth name also needs the loop in
// paintBrowser and the clamp in mouseDown changed.
constexpr std::array<const char*, 8> categoryNames { "All Kits",          "Acoustic", "Studio",
                                                     "Vintage",           "Modern",   "Percussion",
                                                     "Electronic Hybrid", "User Kits" };

void label (juce::Graphics& g, const juce::String& text, R area, float size, juce::Colour colour)
{
    perk::drawLabel (g, text, area, size, J::centredLeft, false, colour.getARGB());
}

juce::Path star (float cx, float cy)
{
    // Ten vertices, 36 degrees apart, alternate between radius 2.0 and 4.6 and so form five tips.
    // The path is closed because the caller fills it as well as stroking it.
    juce::Path p;
    for (int k = 0; k < 10; ++k)
    {
        const float r = k % 2 == 0 ? 2.0f : 4.6f;
        const float degrees = -90.0f + 36.0f * (float) k;
        const auto point = juce::Point<float> (cx + r * std::cos (juce::degreesToRadians (degrees)),
                                               cy + r * std::sin (juce::degreesToRadians (degrees)));
        if (k == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}
} // namespace

// Builds one path from fractions of r and strokes it once at the end, so the shapes stretch with r
// while the 1.3 stroke and the 1.5 corners keep their size.
void drawCategoryIcon (juce::Graphics& g, int type, R r, juce::Colour colour)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight(), cx = x + 0.5f * w;
    juce::Path p;
    const auto line = [&p] (float x1, float y1, float x2, float y2)
    {
        // A new sub-path for each line keeps it from being joined to the shape before it.
        p.startNewSubPath (x1, y1);
        p.lineTo (x2, y2);
    };
    switch (type)
    {
        case 0:
        case 1:
            p.addEllipse (x + 0.1f * w, y + 0.15f * h, 0.8f * w, 0.3f * h);
            line (x + 0.1f * w, y + 0.3f * h, x + 0.1f * w, y + 0.8f * h);
            line (x + 0.9f * w, y + 0.3f * h, x + 0.9f * w, y + 0.8f * h);
            p.startNewSubPath (x + 0.1f * w, y + 0.8f * h);
            // The control point lies below r, but a quadratic curve goes only halfway to it: the
            // lowest point is at 0.95 * h, inside the icon.
            p.quadraticTo (cx, y + 1.1f * h, x + 0.9f * w, y + 0.8f * h);
            break;
        case 2:
            // Four upright lines at 0.1, 0.37, 0.64 and 0.91 of the width.
            for (int i = 0; i < 4; ++i)
                line (x + (0.1f + 0.27f * (float) i) * w, y + 0.15f * h, x + (0.1f + 0.27f * (float) i) * w,
                      y + 0.9f * h);
            break;
        case 3:
            p.addEllipse (x + 0.1f * w, y + 0.1f * h, 0.8f * w, 0.8f * h);
            line (x + 0.2f * w, y + 0.8f * h, x + 0.8f * w, y + 0.2f * h);
            break;
        case 4:
            // Alternates outer tips near the edges with inner corners at 0.38 and 0.62, giving a
            // four-pointed star.
            p.startNewSubPath (cx, y + 0.05f * h);
            p.lineTo (x + 0.62f * w, y + 0.38f * h);
            p.lineTo (x + 0.95f * w, y + 0.5f * h);
            p.lineTo (x + 0.62f * w, y + 0.62f * h);
            p.lineTo (cx, y + 0.95f * h);
            p.lineTo (x + 0.38f * w, y + 0.62f * h);
            p.lineTo (x + 0.05f * w, y + 0.5f * h);
            p.lineTo (x + 0.38f * w, y + 0.38f * h);
            p.closeSubPath();
            break;
        case 5:
            p.addRoundedRectangle (x + 0.2f * w, y + 0.3f * h, 0.6f * w, 0.65f * h, 1.5f);
            line (x + 0.1f * w, y + 0.2f * h, x + 0.9f * w, y + 0.2f * h);
            break;
        case 6:
            p.addRoundedRectangle (x + 0.1f * w, y + 0.1f * h, 0.8f * w, 0.8f * h, 1.5f);
            line (x + 0.1f * w, y + 0.5f * h, x + 0.9f * w, y + 0.5f * h);
            line (cx, y + 0.1f * h, cx, y + 0.9f * h);
            break;
        // Category 7 lands here, as does any number without a case: a circle above an arch whose
        // top is at 0.65 * h.
        default:
            p.addEllipse (x + 0.3f * w, y + 0.05f * h, 0.4f * w, 0.4f * h);
            p.startNewSubPath (x + 0.15f * w, y + 0.95f * h);
            p.quadraticTo (cx, y + 0.35f * h, x + 0.85f * w, y + 0.95f * h);
            break;
    }
    g.setColour (colour);
    g.strokePath (p,
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Item 0 has no entry in favouriteKeys, so the list is shifted by one: item 3 uses
// favouriteKeys[2]. Item 0 and any index out of range share the key "builtin".
juce::String Editor::rowKey (int item) const
{
    return item >= 1 && item - 1 < favouriteKeys.size() ? favouriteKeys[item - 1] : juce::String ("builtin");
}

void Editor::paintBrowser (juce::Graphics& g)
{
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    const float corner = 0.68f * tokenMetric ("--r-sm");
    for (int j = 0; j < 8; ++j)
    {
        // Rows are 27.4 apart and filled 27 high, which leaves a thin gap. Eight rows end at
        // 383.2, the limit that mouseDown tests.
        const float y = 164.0f + 27.4f * (float) j;
        const bool chosen = j == category;
        if (chosen)
        {
            g.setColour (oliveSurface());
            g.fillRoundedRectangle ({ 13, y, 168, 27 }, corner);
        }
        drawCategoryIcon (g, j, { 22, y + 5.5f, 15, 16 },
                          chosen ? oliveInk() : muted.interpolatedWith (text, 0.5f));
        label (g, categoryNames[(size_t) j], { 44, y, 130, 27 }, 12.3f, chosen ? oliveInk() : text);
    }
    g.setColour (tokenColour ("--edge-panel"));
    g.fillRect (R (13, 391, 168, 1));
    label (g, "FACTORY KITS", { 13, 394, 168, 20 }, 10.3f, muted);

    const int n = (int) visibleRows.size();
    // A search, or the list of all kits, can only fail to match; a category without search text is
    // reported as empty instead.
    if (n == 0)
        label (g,
               searchField.getText().isNotEmpty() || category == 0 ? "No kits match"
                                                                   : "No kits in this category yet",
               { 45, 422, 130, 19 }, 11.6f, muted);

    auto& favourites = processor.kitFavourites();
    const auto gold = tokenColour ("--value-arc-gold");
    // Nine rows of 19 fill the 171 units from 422 to 593.
    for (int k = firstRow; k < n && k < firstRow + 9; ++k)
    {
        const int item = visibleRows[(size_t) k];
        const float y = 422.0f + 19.0f * (float) (k - firstRow);
        const bool selected = item == kitSelector.getSelectedItemIndex();
        if (selected)
        {
            g.setColour (oliveSurface());
            g.fillRoundedRectangle ({ 13, y, 168, 19 }, 0.5f * tokenMetric ("--r-sm"));
        }
        const auto shape = star (26, y + 9.5f);
        const bool favourite = favourites.contains (rowKey (item));
        if (favourite)
        {
            g.setColour (selected ? oliveInk() : gold);
            g.fillPath (shape);
        }
        // Selection wins over favourite, so the star stays readable on the olive fill. Kits that
        // are not favourites get only the outline.
        g.setColour (selected ? oliveInk() : favourite ? gold : muted);
        g.strokePath (shape, juce::PathStrokeType (0.9f));
        label (g, kitSelector.getItemText (item), { 45, y, 130, 19 }, 11.6f, selected ? oliveInk() : text);
    }

    if (n > 9)
    {
        // The thumb takes the visible share of the 171-unit track, 171 * 9 / n = 1539 / n. With 18
        // kits it is 85.5 high; above 128 kits the minimum of 12 takes over so it can still be
        // grabbed.
        const float t = std::max (12.0f, 1539.0f / (float) n);
        g.setColour (muted.withMultipliedAlpha (0.18f));
        g.fillRoundedRectangle ({ 185, 422, 6, 171 }, 3);
        g.setColour (muted);
        g.fillRoundedRectangle ({ 185, thumbTop(), 6, t }, 3);
    }
}

// Repeats the thumb height of paintBrowser, and the two must agree for the thumb to end flush with
// the track. With 18 kits and firstRow 9 the top is 507.5, and 85.5 more reaches 593. The max
// calls prevent division by zero on short lists.
float Editor::thumbTop() const
{
    const int n = (int) visibleRows.size();
    const float t = std::max (12.0f, 1539.0f / (float) std::max (n, 1));
    return 422.0f + (float) firstRow * (171.0f - t) / (float) std::max (1, n - 9);
}

void Editor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position / scale();
    const int n = (int) visibleRows.size();
    // Tested before the column check below, which would reject this x range. The grab area is a
    // little wider than the drawn bar and exists only while the bar is drawn.
    if (n > 9 && p.x >= 182 && p.x <= 192 && p.y >= 422 && p.y < 593)
    {
        draggingScroll = true;
        scrollKitListTo (p.y);
        return;
    }
    if (p.x < 13 || p.x > 181)
        return;
    if (p.y >= 422 && p.y < 593)
    {
        // A press at y 450 is 28 units down, so it hits the second visible row. The check that
        // follows drops presses below the end of a short list and entries that are negative.
        const int row = firstRow + (int) ((p.y - 422.0f) / 19.0f);
        if (row < 0 || row >= n || visibleRows[(size_t) row] < 0)
            return;
        const int item = visibleRows[(size_t) row];
        // Left of 38 is the star, which toggles the favourite without selecting the kit. Further
        // right the press selects the item in kitSelector, whose onChange runs kitChosen.
        if (p.x < 38)
        {
            processor.kitFavourites().toggle (rowKey (item));
            repaint();
        }
        else
            kitSelector.setSelectedItemIndex (item, juce::sendNotificationAsync);
    }
    else if (p.y >= 164 && p.y < 383.2f)
    {
        category = std::clamp ((int) ((p.y - 164.0f) / 27.4f), 0, 7);
        // The old scroll position may lie beyond the end of the new category's list.
        firstRow = 0;
        listKits();
    }
}

void Editor::mouseDrag (const juce::MouseEvent& e)
{
    // Tests the flag and not the position, so a drag goes on when the pointer slips off the narrow
    // bar, until mouseUp clears it.
    if (draggingScroll)
        scrollKitListTo (e.position.y / scale());
}

void Editor::mouseUp (const juce::MouseEvent&)
{
    draggingScroll = false;
}

void Editor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.position / scale();
    const int n = (int) visibleRows.size();
    if (n - 9 > 0 && p.x >= 13 && p.x <= 181 && p.y >= 422 && p.y < 593 && wheel.deltaY != 0.0f)
    {
        // One row per wheel event, whatever the size of deltaY. The upper limit n - 9 keeps the
        // last page full; events the list cannot use go on to the base class.
        firstRow = std::clamp (firstRow + (wheel.deltaY < 0.0f ? 1 : -1), 0, n - 9);
        repaint();
        return;
    }
    juce::AudioProcessorEditor::mouseWheelMove (e, wheel);
}
} // namespace corvane::drums
