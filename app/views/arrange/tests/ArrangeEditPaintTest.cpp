/*
 * Paints the arrange view in the middle of mouse and file-drag gestures, and a greyed menu entry
 * on its own, then judges the images by counting pixels. Each theme pass starts with an idle
 * image, which is the baseline for the previews that follow. A gesture is painted while it is
 * still held and ended before the next begins, so the order of the mouse calls matters. The images
 * are also written out as PNG files.
 */
#include "app/views/arrange/DisabledMenuTooltipItem.h"
#include "app/views/arrange/tests/ArrangeEditFixture.h"
#include "design/tokens/TokenLookup.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;
using ArrangeEditPaint = ArrangeEditFixture;

juce::Colour accentOf (corvane::tokens::Theme theme)
{
    // The theme must be in force while the token is looked up, so the scope object has to outlive
    // the return expression.
    const corvane::testing::ScopedTheme scoped (theme);
    return corvane::tokens::colour (theme == 1 ? "--teal-light" : "--dorvik-primary", 0);
}

int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += pixelMatches (image, x, y, colour, 24) ? 1 : 0;
    return count;
}

// Compares exactly, without the tolerance of 24 that pixelsLike allows, so even a faint preview
// counts.
int pixelsDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

void keep (const juce::Image& image, const juce::String& name, corvane::tokens::Theme theme)
{
    const auto folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("arrange");
    folder.createDirectory();
    // The theme number keeps one run's images apart, as in edit-loop-1.png.
    corvane::testing::writePng (image, folder.getChildFile (name + "-" + juce::String (theme) + ".png"));
}

TEST_F (ArrangeEditPaint, GesturesInProgressShowTheirPreviewsInEveryTheme)
{
    const auto clipBounds = rowOf (clip).bounds;
    const auto band = view.getRuler().withTop (view.getRuler().getBottom() - 10);
    const juce::Rectangle<int> loopColumns (172 + 200, band.getY(), 200, band.getHeight());
    // Covers 2 to 62 pixels past the clip's right edge, which lies inside the 72 pixels the edge
    // is pulled below.
    const juce::Rectangle<int> grown (clipBounds.getRight() + 2, clipBounds.getY() + 10, 60,
                                      clipBounds.getHeight() - 20);
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (theme);
        const auto idle = paintInTheme (view, theme);
        // From the second theme on, this also shows that the loop released in the previous pass
        // left no accent behind.
        EXPECT_EQ (pixelsLike (idle, loopColumns, accentOf (theme)), 0);

        // A loop being drawn, and a clip's right edge pulled out, both still held.
        const auto loopFrom = at (172 + 200, band.getCentreY());
        corvane::testing::mouseDown (view, loopFrom);
        corvane::testing::mouseDrag (view, loopFrom, at (172 + 400, band.getCentreY()));
        const auto looping = paintInTheme (view, theme);
        corvane::testing::mouseUp (view, loopFrom, at (172 + 400, band.getCentreY()));
        EXPECT_GT (pixelsLike (looping, loopColumns, accentOf (theme)), 100);

        const auto edge = at (clipBounds.getRight() - 2, clipBounds.getCentreY());
        corvane::testing::mouseDown (view, edge);
        corvane::testing::mouseDrag (view, edge, edge.translated (72, 0));
        const auto resizing = paintInTheme (view, theme);
        EXPECT_GT (pixelsDiffering (idle, resizing, grown), 500) << "the preview reaches past the clip";
        // Escape ends the drag instead of a mouse release, so the resize is dropped and the
        // history stays empty.
        view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        // Two files hovering below the tracks show two ghost lanes.
        view.updateDropHover (2, { 600, row (1).lane.getBottom() + 20 });
        const auto hovering = paintInTheme (view, theme);
        // The hover has to end before the next pass, or its idle image would contain the ghost
        // lanes.
        view.fileDragExit ({});
        const juce::Rectangle<int> ghosts (180, row (1).lane.getBottom(), 900, 140);
        EXPECT_GT (pixelsLike (hovering, ghosts, accentOf (theme)), 1000);

        keep (looping, "edit-loop", theme);
        keep (resizing, "edit-clip-edge", theme);
        keep (hovering, "edit-file-hover", theme);
    }
    EXPECT_TRUE (history().isEmpty()) << "nothing was committed";
}

TEST_F (ArrangeEditPaint, TheDisabledEntryIsGreyedWithinItsMargins)
{
    DisabledMenuTooltipItem item ("Open Piano Roll", "Pattern has no instruments");
    item.setSize (190, 24);
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (theme);
        const auto image = paintInTheme (item, theme);
        const auto ink = item.getLookAndFeel().findColour (juce::PopupMenu::textColourId);
        int inked = 0, strong = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 190; ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                inked += alpha > 0 ? 1 : 0;
                // Full ink at 0.45 has an alpha of about 115, below the limit of 127.5, so text
                // drawn without greying is caught here.
                strong += alpha > 0.5f * 255 ? 1 : 0;
                // The 12 pixel margins leave columns 12 to 177 of the 190 for the text.
                if (x < 12 || x >= 178)
                {
                    EXPECT_EQ (alpha, 0) << x << "," << y;
                }
            }
        // A blank image would pass the other checks, so some ink is required.
        EXPECT_GT (inked, 50);
        EXPECT_EQ (strong, 0) << "drawn at 0.45 of " << ink.toDisplayString (true);
        keep (image, "disabled-menu-entry", theme);
    }
}
} // namespace
} // namespace mirelo::testing
