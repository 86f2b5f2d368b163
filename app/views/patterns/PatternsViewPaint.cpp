/*
 * Paints the pattern view from rectangles and state already held in its members, so the layout has
 * to be current before a repaint. paint runs the other painters back to front, and drawingShell
 * picks between two looks: the shell rows with a piano header, or the classic rows with a pattern
 * column and a note preview. Repeated shell pieces go through the shared sprites cache, whose keys
 * have to name whatever varies in the picture. Drag, playhead and bar page fields are read by
 * several painters, which must interpret them alike. The piano header is the one painter that
 * writes back, storing the button areas it has just drawn.
 */
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/peaks/AudioPeakPyramid.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/InstrumentPainters.h"
#include "app/views/common/PatternColour.h"
#include "app/views/common/SnapDivision.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/TargetSelector.h"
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
juce::Colour token (const char* name)
{
    return corvane::tokens::colour (name, 0);
}

juce::Font font (const char* role, float height)
{
    return corvane::tokens::font (role, height);
}

bool darkTheme()
{
    return corvane::tokens::currentTheme() == 1;
}

// Negative sizes become zero, so callers can subtract margins from a small rectangle without
// checking first. A width of 6 less a margin of 8 gives 0, not -2.
juce::Rectangle<float> sized (float x, float y, float w, float h)
{
    return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
}

// A one pixel outline is centred on its path, so moving the path in by half a pixel makes the
// stroke cover whole pixels inside r instead of blurring over two.
juce::Rectangle<float> insetHalf (juce::Rectangle<int> r)
{
    return sized ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) r.getWidth() - 1.0f,
                  (float) r.getHeight() - 1.0f);
}

juce::ColourGradient raisedGradient (juce::Rectangle<float> r)
{
    return { palette::raised, r.getX(), r.getY(), palette::surface, r.getX(), r.getBottom(), false };
}

void softPanel (juce::Graphics& g, juce::Rectangle<int> r, float corner, soft::ShadowSpec shadow)
{
    if (!r.isEmpty())
        soft::fillSoftRect (g, r.toFloat(), corner, shadow, palette::raised, palette::surface);
}

void softChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool on,
               juce::Colour onColour)
{
    soft::drawSoftPill (g, r.toFloat(), label, on, onColour, true);
}

/** The rack's own flat chip: filled in the on-colour when on, raised otherwise. */
void toggleChip (juce::Graphics& g, RackSprites& sprites, juce::Rectangle<int> r, const juce::String& label,
                 bool on, juce::Colour onColour)
{
    // The key holds size, fill, text colour and label, the inputs that differ from chip to chip.
    // Anything new that changes a chip's look has to join it, or two different chips would share
    // one image. An off chip is keyed by the raised colour although it is filled with a gradient
    // that starts from it.
    const RackSprites::Key key { 1,
                                 r.getWidth(),
                                 r.getHeight(),
                                 on ? onColour.getARGB() : palette::raised.getARGB(),
                                 palette::text.getARGB(),
                                 label };
    // The painter works in the rectangle b it is handed and never reads r's position, so equal
    // chips in different places can use the same picture.
    sprites.draw (g, key, r.getPosition(),
                  [&] (juce::Graphics& sg, juce::Rectangle<int> b)
                  {
                      const auto area = b.toFloat();
                      if (on)
                          sg.setColour (onColour);
                      else
                          sg.setGradientFill (raisedGradient (area));
                      sg.fillRoundedRectangle (area, 4.0f);
                      sg.setColour (token ("--edge"));
                      sg.drawRoundedRectangle (insetHalf (b), 4.0f, 1.0f);
                      sg.setColour (palette::text);
                      sg.setFont (font ("app-ui-font", 11.0f));
                      sg.drawText (label, b, juce::Justification::centred, true);
                  });
}

/** A rounded box with an edge outline: the background of a row's note or wave band. */
void bandBox (juce::Graphics& g, juce::Rectangle<int> band)
{
    g.setColour (token ("--surface"));
    g.fillRoundedRectangle (band.toFloat(), 3.0f);
    g.setColour (token ("--edge"));
    g.drawRoundedRectangle (insetHalf (band), 3.0f, 1.0f);
}

// The path data is laid out in a 20 by 20 box and stretched to area. With a 17 pixel area the
// scale is 0.85, so the point 10,10 lands 8.5 pixels in from the corner. The path is transformed
// before it is stroked, which keeps stroke in real pixels whatever the glyph size.
void strokeGlyph (juce::Graphics& g, const char* pathData, juce::Rectangle<float> area, float stroke)
{
    auto path = juce::Drawable::parseSVGPath (pathData);
    path.applyTransform (juce::AffineTransform::scale (area.getWidth() / 20.0f, area.getHeight() / 20.0f)
                             .translated (area.getX(), area.getY()));
    g.strokePath (path,
                  juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A pattern with no colour text, which includes an invalid tree, gets the fallback instead of
// going to the parser.
juce::Colour patternColour (const juce::ValueTree& pattern, juce::Colour fallback)
{
    const auto text = pattern[ids::color].toString();
    return text.isEmpty() ? fallback : parsePatternColour (text);
}

constexpr const char* keyboardGlyph =
    "M3 4.5h14v11H3z M3 10.5h14 M7 6.5v2.5 M13 6.5v2.5 M6.5 10.5v5 M10 10.5v5 M13.5 10.5v5";
constexpr const char* levelGlyph = "M3 5h2M8 5h2M13 5h4M3 10h2M8 10h2M13 10h4M3 15h2M8 15h2M13 15h4";
} // namespace

// A lower case m marks a minor key and must be the last character, since that is the one dropped:
// "F#m" becomes "F# Minor" and "C" becomes "C Major".
juce::String PatternsView::scaleText (const juce::String& key)
{
    return key.containsChar ('m') ? key.dropLastCharacters (1) + " Minor" : key + " Major";
}

// The test for centre is made on the rounded value, so a pan of 0.004 reads "PAN" and never "R0".
// A pan of -0.25 reads "L25".
juce::String PatternsView::panCaption (double pan)
{
    const auto v = (int) std::lround (std::abs (pan) * 100.0);
    return v == 0 ? juce::String ("PAN") : (pan < 0 ? "L" : "R") + juce::String (v);
}

juce::String PatternsView::percentText (double level)
{
    return juce::String ((int) std::lround (level * 100.0)) + "%";
}

// The order of calls is the stacking order. Step cells come after the rows because the rows fill
// their own background, and overlays come after the cells so that the velocity bubble and drop
// markers stay visible.
void PatternsView::paint (juce::Graphics& g)
{
    {
        // The embedded piano roll and clip panel fill their own bounds.
        juce::Graphics::ScopedSaveState beneath (g);
        // Visible children are cut out of the background fill only. The saved state ends with this
        // block, so the later painters get the full clip back.
        for (const juce::Component* child :
             { (const juce::Component*) pianoRoll.get(), (const juce::Component*) clipPanel.get() })
            if (child->isVisible())
                g.excludeClipRegion (child->getBounds());
        g.fillAll (palette::background);
    }
    // This has to come before the clip is narrowed below, because the header sits in
    // pianoRollArea, which the shell clip leaves out.
    if (drawingShell)
        paintPianoHeader (g);

    juce::Graphics::ScopedSaveState saved (g);
    // The shell clip stops 6 pixels above the piano roll, so rows that run past that point are cut
    // off instead of painting over it. With mainArea at y 0 and the roll at y 400, the clip is 394
    // high. It stays in force until paint returns.
    if (drawingShell)
        g.reduceClipRegion (mainArea.getX(), mainArea.getY(), mainArea.getWidth(),
                            std::max (0, pianoRollArea.getY() - mainArea.getY() - 6));
    else
        paintPatternColumn (g);
    paintHeader (g);
    // Rows below the piano section or outside the repainted area cost nothing.
    const auto clip = g.getClipBounds();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The header rectangle stands for the whole row here. Step cells are not covered by this
        // test and are checked one by one in paintStepCells.
        if (!rows[i].header.intersects (clip))
            continue;
        if (drawingShell)
            paintShellRow (g, rows[i]);
        else
            paintClassicRow (g, rows[i], (int) i);
    }
    paintStepCells (g);
    paintOverlays (g);
    if (!drawingShell)
        paintNotePreview (g);
}

// Not const like the other painters, because the target selector works out its button areas while
// drawing and they are kept in members here.
void PatternsView::paintPianoHeader (juce::Graphics& g)
{
    const auto P = pianoRollArea;
    const juce::Rectangle<int> header (P.getX() + 1, P.getY() + 1, std::max (0, P.getWidth() - 2), 36);
    g.setColour (palette::panel);
    g.fillRect (header);

    const auto pattern = currentPattern();
    // An empty selection gives an invalid tree directly instead of searching for a channel whose
    // id is empty. The label below then falls back to "No clip".
    const auto channel = selectedChannelId.isEmpty() ? juce::ValueTree()
                                                     : controller.getDocument()
                                                           .getTree()
                                                           .getChildWithName (ids::CHANNELS)
                                                           .getChildWithProperty (ids::id, selectedChannelId);
    const auto label = channel.isValid()
                           ? channel[ids::name].toString() + " - " + pattern[ids::name].toString()
                           : juce::String ("No clip");
    // The last argument tells the selector whether the pattern has more than one instrument to
    // choose from.
    const auto areas = drawTargetSelector (g, header, label, patternColour (pattern, palette::accent),
                                           instrumentIdsOf (pattern).size() > 1);
    // Storing the areas that were just drawn keeps these members in step with the picture, so a
    // change to the selector's layout needs no matching change here.
    previousButton = areas.previous;
    nextButton = areas.next;
    listButton = areas.list;
    closeButton = areas.close;
}

void PatternsView::paintPatternColumn (juce::Graphics& g) const
{
    const auto C = patternColumn;
    g.setColour (palette::panel);
    g.fillRect (C);
    g.setColour (palette::edgeDark.withAlpha (0.5f));
    g.fillRect (C.getRight() - 1, C.getY(), 1, C.getHeight());
    g.setColour (palette::muted);
    g.setFont (font ("app-ui-bold-font", 11.5f));
    g.drawText ("PATTERNS",
                juce::Rectangle<int> (C.getX() + 12, C.getY(), std::max (0, C.getWidth() - 24), 28),
                juce::Justification::centredLeft, true);

    softPanel (g, addPatternButton, 7.0f, { 3.0f, 2.0f });
    g.setColour (palette::valueText);
    g.setFont (font ("app-ui-font", 16.0f));
    g.drawText ("+", addPatternButton, juce::Justification::centred, true);

    for (const auto& tab : patternTabs)
    {
        const auto T = tab.bounds;
        const auto card = sized ((float) T.getX() + 8, (float) T.getY() + 3, (float) T.getWidth() - 16,
                                 (float) T.getHeight() - 6);
        // This one flag drives the card style, the text colour and the font weight, so the
        // selected tab differs in all three.
        const bool selected = tab.id == selectedPatternId;
        if (!card.isEmpty())
        {
            if (selected)
                soft::drawSoftRect (g, card, 10.0f, { 3.0f, 2.0f }, palette::surface, false);
            else
                soft::fillSoftRect (g, card, 10.0f, { 3.0f, 2.0f }, palette::raised, palette::surface);
        }
        // What is left of the tab after 20 pixels of padding on each side. The dot, the gap and
        // the name are then taken from it in that order, so a narrow tab loses its name first.
        const auto a = std::max (0, T.getWidth() - 40);
        g.setColour (tab.colour);
        // The min term is zero while the 10 pixel dot fits. In less space it moves the dot left by
        // half the shortfall to keep it centred: with 4 pixels available the shift is -3.
        g.fillEllipse ((float) (T.getX() + 20 + std::min (0, a - 10) / 2),
                       (float) (T.getY() + (std::max (0, T.getHeight()) - 10) / 2), 10.0f, 10.0f);
        const auto dot = std::min (a, 10), gap = std::min (a - dot, 8);
        // For a tab 180 wide, a is 140, the dot takes 10 and the gap 8, so the name starts 38
        // pixels in and is 122 wide. The instrument count is drawn right-aligned in the same
        // rectangle, so a long name can run into it.
        const juce::Rectangle<int> name (T.getX() + 20 + dot + gap, T.getY(), std::max (0, a - dot - gap),
                                         std::max (0, T.getHeight()));
        g.setColour (selected ? palette::accentAlt : palette::muted);
        g.setFont (font (selected ? "app-ui-bold-font" : "app-ui-font", 13.0f));
        g.drawText (tab.name, name, juce::Justification::centredLeft, true);
        g.setColour (palette::faint);
        g.setFont (font ("app-mono-font", 9.0f));
        g.drawText (juce::String (tab.instrumentCount) + " inst", name, juce::Justification::centredRight,
                    true);
    }

    // The value 1 of dragKind stands for a drag of pattern tabs; paintOverlays handles 2, a drag
    // of rows. insertIndex is a gap and not a tab: an index equal to the number of tabs means
    // after the last one, hence the use of its bottom edge.
    if (reorderActive && dragKind == 1 && insertIndex >= 0 && !patternTabs.empty())
    {
        const auto y = insertIndex < (int) patternTabs.size()
                           ? patternTabs[(size_t) insertIndex].bounds.getY()
                           : patternTabs.back().bounds.getBottom();
        g.setColour (palette::accent);
        g.fillRect (C.getX() + 8, y - 1, C.getWidth() - 16, 2);
    }
}

void PatternsView::paintHeader (juce::Graphics& g) const
{
    const auto M = mainArea;
    g.setColour (palette::surface);
    g.fillRect (M.getX(), M.getY(), M.getWidth(), 46);
    g.setColour (palette::edgeDark.withAlpha (0.5f));
    g.fillRect (M.getX(), M.getY() + 45, M.getWidth(), 1);

    // The title gives up to 172 pixels to whatever stands at the right end. A main area 800 wide
    // has 772 of room and 600 for the title, while one 150 wide has 122 of room and nothing left
    // for the title.
    const auto room = std::max (0, M.getWidth() - 28);
    const auto t = room - std::min (room, 172);
    const auto pattern = currentPattern();
    // Without a pattern there are no bars to show, so the hint replaces the title and the method
    // ends before the bar tabs and the add button are drawn.
    if (!pattern.isValid())
    {
        g.setColour (palette::faint);
        g.setFont (font ("app-ui-font", 13.0f));
        g.drawText ("No pattern: click + to create one",
                    juce::Rectangle<int> (M.getX() + 14, M.getY(), t, 46), juce::Justification::centredLeft,
                    true);
        return;
    }

    int x = M.getX() + 14, width = t;
    if (!drawingShell)
    {
        // The same centring as for the tab dots: the 13 pixel square moves left only when t is
        // smaller than it. The text then starts 23 pixels on, which is the square plus a gap of
        // 10.
        const auto squareX = M.getX() + 14 + std::min (0, t - 13) / 2;
        g.setColour (patternColour (pattern, palette::accent));
        g.fillRoundedRectangle ((float) squareX, (float) M.getY() + 16, 13.0f, 13.0f, 4.0f);
        x = squareX + 23;
        width = std::max (0, t - 23);
    }
    g.setColour (palette::text);
    g.setFont (font (drawingShell && !darkTheme() ? "app-title-font" : "app-ui-bold-font", 14.0f));
    g.drawText (pattern.getProperty (ids::name, "Pattern").toString(),
                juce::Rectangle<int> (x, M.getY(), width, 46), juce::Justification::centredLeft, true);

    const auto bars = barCount();
    if (drawingShell)
    {
        // The bar count and key sit in a 200 pixel box at the right edge, or in the full width
        // when the area is no wider than that.
        const auto x0 = M.getWidth() >= 201 ? M.getRight() - 200 : M.getX();
        g.setColour (palette::muted);
        g.setFont (font ("app-ui-font", 11.0f));
        g.drawText (juce::String (bars) + " bars " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) +
                        " " + scaleText (controller.getDocument().getKey()),
                    juce::Rectangle<int> (x0 + 12, M.getY(), std::max (0, M.getRight() - x0 - 24), 46),
                    juce::Justification::centredRight, true);
        return;
    }

    // barPage may lie past the end of the current pattern, so it is clamped for drawing and left
    // unchanged. paintStepCells makes the same clamp; the two must agree, or the lit tab would not
    // match the cells shown.
    const auto page = juce::jlimit (0, bars - 1, barPage);
    for (size_t i = 0; i < barTabs.size(); ++i)
        softChip (g, barTabs[i], juce::String ((int) i + 1), (int) i == page, palette::accentAlt);
    softPanel (g, addBarButton, 8.0f, { 5.0f, 3.0f });
    g.setColour (palette::muted);
    g.setFont (font ("app-ui-font", 10.0f));
    g.drawText (bars == 1 ? juce::String ("+ Add bar") : juce::String (bars) + " bars  +", addBarButton,
                juce::Justification::centred, true);
}

void PatternsView::paintShellRow (juce::Graphics& g, const InstrumentRow& row) const
{
    const auto H = row.header;
    const bool selected = row.channelId == selectedChannelId;
    // The state callbacks are optional, and one that is not set counts as false.
    const bool muted = isMuted && isMuted (row.channelId);
    const bool soloed = isSoloed && isSoloed (row.channelId);
    g.setColour (selected ? palette::selected : palette::panel);
    g.fillRect (H);
    g.setColour (palette::grid);
    g.fillRect (H.getX(), H.getBottom() - 1, H.getWidth(), 1);

    const auto theme = corvane::tokens::currentTheme();
    // Theme 1 tints the frame and glyph with the row's own colour. The other themes use fixed
    // greys, so there the row colour does not show in the icon.
    const auto frame = theme == 1   ? row.colour.withAlpha (0.9f)
                       : theme == 0 ? juce::Colour (79, 98, 104)
                                    : juce::Colour (194, 208, 211);
    const auto ink = theme == 1 ? row.colour : frame;
    const auto icon = row.icon;
    // Rows repeat the same pieces at the same sizes: each is stamped from a cached image.
    sprites.stamp (g, { 10, 0, 0, row.colour.getARGB(), 0, row.displayName + "|" + row.rackView }, icon,
                   [&] (juce::Graphics& sg)
                   {
                       sg.setColour (frame);
                       sg.drawRoundedRectangle (insetHalf (icon), 4.0f, 1.0f);
                       const auto glyphArea =
                           sized ((float) icon.getX() + 2, (float) icon.getY() + 2,
                                  (float) icon.getWidth() - 4, (float) icon.getHeight() - 4);
                       // This is a substring test made before the general icon lookup, so it wins
                       // over it: a row called "Drum Pad" gets the keyboard because it contains
                       // "pad".
                       const auto lower = row.displayName.toLowerCase();
                       if (lower.contains ("pad") || lower.contains ("synth") || lower.contains ("keys") ||
                           lower.contains ("piano"))
                       {
                           sg.setColour (ink);
                           strokeGlyph (sg, keyboardGlyph, glyphArea, 1.1f);
                       }
                       else if (!drawInstrumentIcon (sg, glyphArea, row.displayName, ink, 1.3f))
                       {
                           drawInstrumentIcon (sg, glyphArea,
                                               row.rackView == "audio"     ? "FX"
                                               : row.rackView == "melodic" ? "Synth Pad"
                                                                           : "Drums",
                                               ink, 1.3f);
                       }
                   });

    // Nothing in this key depends on the row, so rows share one picture of the grip. The same
    // holds for the menu, piano roll and level glyph stamps below; adding row state to one of them
    // means adding it to its key.
    sprites.stamp (g, { 11, 0, 0, 0, 0, {} }, row.grip,
                   [&] (juce::Graphics& sg)
                   {
                       sg.setColour (palette::muted);
                       for (int i = 0; i < 2; ++i)
                           for (int j = 0; j < 3; ++j)
                               sg.fillEllipse ((float) row.grip.getCentreX() - 3.0f + 5.0f * (float) i - 1.0f,
                                               (float) row.grip.getCentreY() - 5.0f + 5.0f * (float) j - 1.0f,
                                               2.0f, 2.0f);
                   });

    sprites.stamp (g, { 18, 0, 0, 0, 0, row.displayName }, row.nameLabel,
                   [&] (juce::Graphics& sg)
                   {
                       sg.setColour (palette::text);
                       sg.setFont (font ("app-ui-medium-font", 12.0f));
                       sg.drawText (row.displayName, row.nameLabel, juce::Justification::centredLeft, true);
                   });

    toggleChip (g, sprites, row.muteButton, "M", muted, palette::accentAlt);
    toggleChip (g, sprites, row.soloButton, "S", soloed, palette::accent);
    sprites.stamp (g, { 12, 0, 0, 0, 0, {} }, row.menuButton,
                   [&] (juce::Graphics& sg)
                   {
                       // An off chip with an empty label is a bare plate, and its on-colour is
                       // never read. The call is made inside a stamp painter, so the sprites cache
                       // is entered again while this stamp is still being made and has to allow
                       // that.
                       toggleChip (sg, sprites, row.menuButton, {}, false, {});
                       sg.setColour (palette::text);
                       const auto c = row.menuButton.getCentre().toFloat();
                       for (int i = -1; i <= 1; ++i)
                           sg.fillEllipse (c.x - 1.2f, c.y + 4.0f * (float) i - 1.2f, 2.4f, 2.4f);
                   });
    sprites.stamp (g, { 13, 0, 0, 0, 0, {} }, row.pianoRollButton,
                   [&] (juce::Graphics& sg)
                   {
                       toggleChip (sg, sprites, row.pianoRollButton, {}, false, {});
                       const auto b = row.pianoRollButton;
                       const auto keys = sized ((float) b.getX() + 4, (float) b.getY() + 4,
                                                (float) b.getWidth() - 8, (float) b.getHeight() - 8);
                       sg.setColour (palette::text);
                       sg.drawRoundedRectangle (keys, 1.5f, 1.0f);
                       // The lines divide the keyboard into four equal keys: at a width of 20 they
                       // stand 5, 10 and 15 pixels in.
                       for (int q = 1; q <= 3; ++q)
                           sg.fillRect (juce::Rectangle<float> (
                               keys.getX() + keys.getWidth() * (float) q / 4.0f, keys.getY() + 1, 1.0f,
                               std::max (0.0f, keys.getHeight() - 2)));
                   });
    toggleChip (g, sprites, row.deleteButton, juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), false, {});

    // Audio rows never show the recording dot. It is painted directly and not as part of the icon
    // stamp, so recording can start or stop without a second version of the icon. It sticks out 2
    // pixels above the icon and 3 to its right.
    if (row.rackView != "audio" && isRecordingInto && isRecordingInto (row.channelId))
    {
        g.setColour (palette::accentAlt);
        g.fillEllipse ((float) (icon.getRight() - 4), (float) (icon.getY() - 2), 7.0f, 7.0f);
    }

    const auto L = row.levelControl;
    const juce::Rectangle<int> glyph (L.getX() - 20, L.getY() + L.getHeight() / 2 - 8, 18, 18);
    sprites.stamp (
        g, { 14, 0, 0, 0, 0, {} }, glyph,
        [&] (juce::Graphics& sg)
        {
            sg.setColour (palette::muted);
            strokeGlyph (sg, levelGlyph, { (float) glyph.getX(), (float) glyph.getY(), 17.0f, 17.0f }, 1.2f);
        });
    // The slider and the percent box further down share this clamped value, so they cannot
    // disagree when the stored level is out of range.
    const auto level = juce::jlimit (0.0, 1.0, instrumentLevel (row.channel));
    // Four decimals in the key limit how many slider pictures can exist. Levels of 0.50001 and
    // 0.50004 both give "0.5000" and share one.
    sprites.stamp (g, { 15, 0, 0, 0, 0, juce::String (level, 4) }, L,
                   [&] (juce::Graphics& sg) { drawLevelSlider (sg, L, (float) level); });

    const auto R = row.routeChip;
    sprites.stamp (g, { 16, 0, 0, 0, 0, row.routeLabel }, R,
                   [&] (juce::Graphics& sg)
                   {
                       sg.setColour (palette::raised);
                       sg.fillRoundedRectangle (R.toFloat(), 4.0f);
                       sg.setColour (palette::edge);
                       sg.drawRoundedRectangle (insetHalf (R), 4.0f, 1.0f);
                       sg.setColour (palette::text);
                       const auto cy = (float) (R.getY() + R.getHeight() / 2);
                       const auto ax = (float) R.getX();
                       sg.drawLine (ax + 5, cy, ax + 14, cy, 1.0f);
                       sg.drawLine (ax + 10, cy - 3, ax + 14, cy, 1.0f);
                       sg.drawLine (ax + 10, cy + 3, ax + 14, cy, 1.0f);
                       sg.setFont (font ("app-ui-font", 11.0f));
                       sg.drawText (row.routeLabel,
                                    juce::Rectangle<int> (R.getX() + 18, R.getY(),
                                                          std::max (0, R.getWidth() - 21), R.getHeight()),
                                    juce::Justification::centred, true);
                   });

    // Rows with neither a note band nor a wave band show two small boxes under the route chip
    // instead, for the step count and the level.
    if (row.rackView != "melodic" && row.rackView != "audio")
    {
        // The first box takes up to 42 pixels, the gap up to 4 and the second box the rest. A chip
        // 86 wide gives 42, 4 and 40; one 30 wide gives 30, 0 and 0.
        const auto m = std::min (R.getWidth(), 42);
        const auto gap = std::min (R.getWidth() - m, 4);
        const juce::Rectangle<int> boxes[] = { { R.getX(), R.getY() + 28, m, 18 },
                                               { R.getX() + m + gap, R.getY() + 28,
                                                 std::max (0, R.getWidth() - m - gap), 18 } };
        const juce::String texts[] = { juce::String (row.stepCount), percentText (level) };
        // Both boxes use the same key number and differ by text alone. The percent sign keeps them
        // apart when the digits match, as with 16 steps and a level of 16%.
        for (int i = 0; i < 2; ++i)
            sprites.stamp (g, { 17, 0, 0, 0, 0, texts[i] }, boxes[i],
                           [&] (juce::Graphics& sg)
                           {
                               const auto b = boxes[i].toFloat();
                               sg.setGradientFill (juce::ColourGradient (token ("--raised"), b.getX(),
                                                                         b.getY(), token ("--surface"),
                                                                         b.getX(), b.getBottom(), false));
                               sg.fillRoundedRectangle (b, 4.0f);
                               sg.setColour (token ("--edge"));
                               sg.drawRoundedRectangle (insetHalf (boxes[i]), 4.0f, 1.0f);
                               sg.setColour (palette::text);
                               sg.setFont (font ("app-ui-font", 11.0f));
                               sg.drawText (texts[i], boxes[i], juce::Justification::centred, true);
                           });
    }
    // Called for each row: step rows return from it at once, so the test for the kind of band
    // stays in one place.
    paintRowBand (g, row);
}

void PatternsView::paintRowBand (juce::Graphics& g, const InstrumentRow& row) const
{
    if (row.rackView != "melodic" && row.rackView != "audio")
        return;
    const auto H = row.header;
    // The band leaves 198 pixels on the left for the controls and 106 on the right for the
    // buttons. A row 800 wide gets a band of 496; at 304 or less the width is zero.
    const juce::Rectangle<int> band (H.getX() + 198, H.getY() + (H.getHeight() - 30) / 2,
                                     H.getWidth() >= 199 ? std::max (0, H.getWidth() - 304) : 0, 30);
    const auto theme = corvane::tokens::currentTheme();
    // In the themes other than 1, the notes are blended 87 or 88 percent of the way to a grey,
    // which leaves just a hint of the row colour.
    const auto noteColour = theme == 1
                                ? juce::Colour (row.colour.getHue(), 0.3f,
                                                std::min (0.9f * row.colour.getBrightness(), 1.0f), 1.0f)
                            : theme == 0 ? row.colour.interpolatedWith (juce::Colour (84, 100, 102), 0.87f)
                                         : row.colour.interpolatedWith (juce::Colour (211, 206, 205), 0.88f);
    const auto waveColour = theme == 1 ? row.colour : row.colour.withAlpha (0.5f);
    bandBox (g, band);

    if (row.rackView == "melodic")
    {
        const auto notes = row.part.getChildWithName (ids::NOTES);
        // The extremes start the wrong way round so that the first note sets both. With no notes
        // they stay crossed, span below becomes 1 and the drawing loop has nothing to do.
        int lo = 127, hi = 0;
        for (const auto& note : notes)
        {
            const int n = note.getProperty (ids::n, 60);
            lo = std::min (lo, n);
            hi = std::max (hi, n);
        }
        // A missing or zero length becomes 1, which keeps the divisions by L valid.
        const auto length = std::max<juce::int64> ((juce::int64) currentPattern()[ids::length], 1);
        const auto L = (double) (length < 2 ? 1 : length);
        // The note range is stretched to fill 18 pixels of the band, and a single pitch uses a
        // span of 1 to avoid dividing by zero. For notes 60 to 72 the span is 12.
        const auto span = hi - lo < 2 ? 1 : std::max (1, hi - lo);
        g.setColour (noteColour);
        for (const auto& note : notes)
        {
            const auto x = band.getX() + (double) note[ids::t] / L * band.getWidth();
            const auto w = std::max (2.0, (double) note[ids::d] / L * band.getWidth());
            // The lowest note sits 24 pixels down and the highest 6. In a range of 60 to 72, note
            // 66 is drawn at 24 - 6 * 18 / 12, which is 15, the middle of the band.
            const auto cy = band.getY() + 24.0 - ((int) note.getProperty (ids::n, 60) - lo) * 18.0 / span;
            g.fillRoundedRectangle ((float) x, (float) cy - 2.0f, (float) w, 4.0f, 2.0f);
        }
        return;
    }

    const auto peaks = getAudioPeaks ? getAudioPeaks (row.channel) : nullptr;
    // The width test also protects the division that follows, because a narrow row has a band of
    // zero width.
    if (peaks == nullptr || band.getWidth() <= 0)
        return;
    // Frames per pixel column, kept fractional so that rounding does not build up along the band.
    // For 480000 frames over 480 pixels it is 1000, and column 3 covers frames 3000 to 4000.
    const auto s = (double) peaks->frames / band.getWidth();
    const auto cy = (float) band.getY() + 15.0f;
    g.setColour (waveColour);
    for (int c = 0; c < band.getWidth(); ++c)
    {
        const auto range = peaks->peakRange ((int64_t) (c * s), (int64_t) ((c + 1) * s), s);
        // Screen y grows downwards, so the second value of the range gives the top of the line and
        // the first the bottom. A value of 1 reaches 13.5 of the 15 pixels above the centre, which
        // keeps the wave off the outline.
        g.drawVerticalLine (band.getX() + c, cy - range.second * 13.5f, cy - range.first * 13.5f);
    }
}

void PatternsView::paintClassicRow (juce::Graphics& g, const InstrumentRow& row, int index) const
{
    const auto H = row.header;
    const bool selected = row.channelId == selectedChannelId;
    const bool muted = isMuted && isMuted (row.channelId);
    const bool soloed = isSoloed && isSoloed (row.channelId);
    softPanel (g, H, 10.0f, { 5.0f, 3.0f });
    const auto outline = sized ((float) H.getX() + 1, (float) H.getY() + 1, (float) H.getWidth() - 2,
                                (float) H.getHeight() - 2);
    if (selected)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (outline, 10.0f, 1.8f);
    }
    // Independent of the selection, so a selected row that is also the drop target shows both
    // outlines.
    if (index == dropRow)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (outline, 5.0f, 2.0f);
    }
    g.setColour (row.colour);
    g.fillRoundedRectangle (row.icon.toFloat(), 2.0f);
    // The ring round the colour square marks a plugin whose editor window is open. The kind is
    // tested first, so other instruments never reach the callback.
    if (row.channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() == "plugin" &&
        isInstrumentEditorShown && isInstrumentEditorShown (row.channel))
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (row.icon.expanded (2).toFloat(), 3.0f, 1.5f);
    }

    // The text starts 28 pixels in and stops 20 short of the level knob, hence 48. With the knob
    // 200 pixels from the row's left edge, the text is 152 wide and ends at 180.
    const auto textWidth = std::max (0, row.levelControl.getX() - H.getX() - 48);
    g.setColour (muted ? palette::faint : palette::text);
    g.setFont (font ("app-ui-font", 13.0f));
    g.drawText (row.displayName, juce::Rectangle<int> (H.getX() + 28, H.getY(), textWidth, H.getHeight() / 2),
                juce::Justification::bottomLeft, true);
    g.setColour (muted ? palette::faint : palette::valueText);
    g.setFont (font ("app-ui-font", 10.0f));
    // The lower line takes the height left after the halving above, so an odd pixel is not lost:
    // 57 splits into 28 and 29.
    g.drawText ("to " + row.routeLabel,
                juce::Rectangle<int> (H.getX() + 28, H.getY() + H.getHeight() / 2, textWidth,
                                      H.getHeight() - H.getHeight() / 2),
                juce::Justification::topLeft, true);

    softChip (g, row.muteButton, "M", muted, palette::accentAlt);
    softChip (g, row.soloButton, "S", soloed, palette::accent);

    const auto level = instrumentLevel (row.channel), pan = instrumentPan (row.channel);
    // levelPanKind is 1 while a level is being changed and 2 for a pan. The row id is compared as
    // well, so just the knob in use lights up.
    const bool levelActive = levelPanKind == 1 && levelPanRowId == row.channelId;
    const bool panActive = levelPanKind == 2 && levelPanRowId == row.channelId;
    soft::drawSoftKnob (g, row.levelControl.toFloat(), (float) level, levelActive, !muted, false,
                        palette::accent, 0);
    // Pan runs from -1 to 1 but the knob expects 0 to 1, so centre becomes 0.5 and hard left 0.
    soft::drawSoftKnob (g, row.panKnob.toFloat(), (float) (pan * 0.5 + 0.5), panActive, !muted, true,
                        palette::accent, 0);
    g.setColour (palette::faint);
    g.setFont (font ("app-ui-bold-font", 8.0f));
    for (const auto& [knob, caption] :
         { std::pair (row.levelControl, percentText (level)), std::pair (row.panKnob, panCaption (pan)) })
        g.drawText (caption, juce::Rectangle<int> (knob.getX(), knob.getBottom() + 1, knob.getWidth(), 11),
                    juce::Justification::centred, true);

    // A dark line with a light one right beside it reads as a groove between the row's controls
    // and its steps.
    g.setColour (palette::edgeDark.withAlpha (0.5f));
    g.fillRect (H.getX() + 306, H.getY() + 8, 1, std::max (0, H.getHeight() - 16));
    g.setColour (palette::raised.withAlpha (0.8f));
    g.fillRect (H.getX() + 307, H.getY() + 8, 1, std::max (0, H.getHeight() - 16));
}

void PatternsView::paintStepCells (juce::Graphics& g) const
{
    const auto& doc = controller.getDocument();
    const auto stepLength =
        snapDivisionTicks (SnapDivision::Sixteenth, doc.getPpq(), doc.getTimeSignatureNumerator(),
                           doc.getTimeSignatureDenominator());
    // A negative tick means no playhead and is handled separately, because integer division rounds
    // towards zero: -1 divided by the step length would give 0 and light the first step.
    const auto playheadStep = playheadTick < 0 ? (juce::int64) -1 : playheadTick / stepLength;
    const auto page = juce::jlimit (0, barCount() - 1, barPage);
    const auto stepOn = token ("--step-on"), stepBeat = token ("--step-beat"), stepOff = token ("--step-off"),
               onOutline = token ("--teal-light");

    const auto clip = g.getClipBounds();
    for (const auto& cell : stepCells)
    {
        // The classic look paints outside the cell: its playhead ring is 1.5 pixels out and 2
        // thick, so it reaches 2.5. The margin of 3 makes sure such a cell is repainted when only
        // its rim is in the clip.
        if (!cell.bounds.expanded (3).intersects (clip))
            continue;
        const auto b = cell.bounds.toFloat();
        const bool beat = cell.step % 4 == 0;
        // cell.step counts within the visible page of 16, while playheadStep counts from the start
        // of the pattern. If a step is 240 ticks, tick 4100 is step 17, which lights cell 1 on
        // page 1.
        const bool underPlayhead = cell.step + 16 * (juce::int64) page == playheadStep;
        if (drawingShell)
        {
            const auto fill = cell.on ? stepOn : beat ? stepBeat : stepOff;
            // The playhead outline takes priority over the on outline, so the moving step is
            // visible on filled and empty cells alike.
            const auto outline = underPlayhead ? palette::text : cell.on ? onOutline : palette::edge;
            sprites.draw (
                g,
                { 2, cell.bounds.getWidth(), cell.bounds.getHeight(), fill.getARGB(), outline.getARGB(), {} },
                cell.bounds.getPosition(),
                [&] (juce::Graphics& sg, juce::Rectangle<int> area)
                {
                    sg.setColour (fill);
                    sg.fillRoundedRectangle (area.toFloat(), 3.0f);
                    sg.setColour (outline);
                    sg.drawRoundedRectangle (insetHalf (area), 3.0f, 1.0f);
                });
            continue;
        }

        const auto w = b.getWidth(), h = b.getHeight();
        // The dot scales with the cell but never falls below 5 pixels, and the corner radius stops
        // at 11. A cell 40 wide gets a 14.4 pixel dot and, as 11.2 is over the limit, a radius of
        // 11.
        const auto d = std::max (w * 0.36f, 5.0f), r = std::min (w * 0.28f, 11.0f);
        const juce::Rectangle<float> pad (b.getX() + w / 2 - d / 2, b.getY() + h / 2 - d / 2, d, d);
        if (cell.on)
        {
            soft::drawSoftRect (g, b, r, { 3.0f, 2.0f }, palette::surface, false);
            // During a velocity drag the cell shows the value being dragged instead of its stored
            // one. cell.row is used directly as an index, so stepCells and rows have to be rebuilt
            // together.
            const bool dragged = velocityPart.isValid() && rows[(size_t) cell.row].part == velocityPart &&
                                 cell.step == velocityStep;
            const auto v = dragged ? velocityLast : cell.velocity;
            const auto dotColour = beat ? palette::accentAlt : palette::accent;
            // Velocity changes the size of the dot from 55 percent of d at 0 to the full d at 127,
            // so the quietest step can still be seen. Velocity 64 gives about 78 percent.
            const auto s = (juce::jlimit (0.0f, 1.0f, (float) v / 127.0f) * 0.45f + 0.55f) * d;
            const juce::Rectangle<float> dot (pad.getX() + (d - s) / 2, pad.getY() + (d - s) / 2, s, s);
            g.setColour (dotColour.withAlpha (0.4f));
            g.fillEllipse (dot.expanded (2.5f));
            g.setColour (dotColour);
            g.fillEllipse (dot);
        }
        else
        {
            soft::fillSoftRect (g, b, r, { 3.0f, 2.0f }, palette::raised, palette::surface);
            soft::drawSoftCircle (g, pad, { 3.0f, 2.0f }, palette::surface, false);
        }
        if (underPlayhead)
        {
            g.setColour (palette::accent.withAlpha (0.7f));
            g.drawRoundedRectangle (b.expanded (1.5f), r + 1.5f, 2.0f);
        }
    }
}

void PatternsView::paintOverlays (juce::Graphics& g) const
{
    // The cell is found by part and step, with the same test that paintStepCells uses, so the
    // bubble belongs to the cell whose dot is changing. The search stops at the first match.
    if (velocityPart.isValid())
        for (const auto& cell : stepCells)
            if (rows[(size_t) cell.row].part == velocityPart && cell.step == velocityStep)
            {
                const auto c = cell.bounds;
                // The bubble is centred on the cell and then raised by 25 pixels. Over a cell 30
                // high it runs from 19 pixels above the top edge to 1 above, so it leaves the dot
                // uncovered.
                const juce::Rectangle<int> bubble (c.getX() + (c.getWidth() - 42) / 2,
                                                   c.getY() + (c.getHeight() - 18) / 2 - 25, 42, 18);
                softPanel (g, bubble, 6.0f, { 3.0f, 2.0f });
                g.setColour (palette::text);
                g.setFont (font ("app-mono-font", 9.0f));
                g.drawText (juce::String (velocityLast), bubble, juce::Justification::centred, true);
                break;
            }

    softPanel (g, addInstrumentButton, 10.0f, { 5.0f, 3.0f });
    g.setColour (palette::muted);
    g.setFont (font ("app-ui-font", 12.0f));
    g.drawText ("+  Add instrument", addInstrumentButton, juce::Justification::centred, true);

    // The highlight fills rowsRemainder and not a row, which sets this drop apart from one onto an
    // existing row, outlined through dropRow in the classic look.
    if (dropOnEmpty)
    {
        g.setColour (palette::accent.withAlpha (0.08f));
        g.fillRoundedRectangle (rowsRemainder.toFloat(), 5.0f);
        g.setColour (palette::accent);
        g.drawRoundedRectangle (rowsRemainder.toFloat().reduced (1.0f), 5.0f, 2.0f);
    }

    // Works like the marker for pattern tabs, with insertIndex as a gap between rows. Past the
    // last row the line is placed 6 pixels below it, clear of the row's edge.
    if (reorderActive && dragKind == 2 && insertIndex >= 0 && !rows.empty())
    {
        const auto& first = rows.front().header;
        const auto y = insertIndex < (int) rows.size() ? rows[(size_t) insertIndex].header.getY()
                                                       : rows.back().header.getBottom() + 6;
        g.setColour (palette::accent);
        g.fillRect (first.getX(), y - 1, first.getWidth(), 2);
    }
}

void PatternsView::paintNotePreview (juce::Graphics& g) const
{
    const auto P = pianoRollArea;
    g.setColour (palette::surface);
    g.fillRect (P);
    g.setColour (palette::edgeDark.withAlpha (0.5f));
    g.fillRect (P.getX(), P.getY(), P.getWidth(), 1);
    // The caption shrinks with the panel, so the height left for notes, k, cannot go negative.
    const auto caption = std::min (P.getHeight(), 28);
    g.setColour (palette::muted);
    g.setFont (font ("app-ui-bold-font", 11.0f));
    g.drawText ("PIANO ROLL",
                juce::Rectangle<int> (P.getX() + 14, P.getY(), std::max (0, P.getWidth() - 28), caption),
                juce::Justification::centredLeft, true);

    const auto pattern = currentPattern();
    if (!pattern.isValid())
        return;
    // The notes keep 8 pixels free above and below. With k at 200, v is 184 and the baseline y0
    // lies 192 below the caption, so the top pitch sits 8 below it.
    const auto b = P.getY() + caption, k = P.getHeight() - caption;
    const auto u = (double) std::max (0, P.getWidth() - 28);
    const auto v = (double) std::max (0, k - 16);
    const auto y0 = (double) b + (k > 16 ? k - 8 : 8);
    // A pattern that has no length property is drawn as 3840 ticks long, and a stored zero becomes
    // 1 so that the divisions by L hold.
    const auto length = (juce::int64) pattern.getProperty (ids::length, 3840);
    const auto L = (double) (length < 2 ? 1 : length);
    int c = 0;
    for (const auto& part : pattern)
    {
        if (!part.hasType (ids::PART))
            continue;
        // The counter moves on for parts only, even those without notes, so a part's colour
        // depends on its place among the parts and not on other children of the pattern.
        g.setColour (cycleColour (c++).withAlpha (0.85f));
        for (const auto& note : part.getChildWithName (ids::NOTES))
        {
            const auto t = (double) note.getProperty (ids::t, 0);
            // Short notes are drawn as if they lasted at least 60 ticks, and the width has a floor
            // of 2 pixels as well, so they stay visible in long patterns.
            const auto d = std::max ((double) note.getProperty (ids::d, 120), 60.0);
            // The vertical scale is fixed at pitches 36 to 84, unlike the row band, which fits its
            // own notes. Pitches outside are drawn at the nearest edge: 20 appears at 36.
            const auto n = juce::jlimit (36, 84, (int) note.getProperty (ids::n, 60));
            // Pitch 60 is halfway up the 48 semitone range, so with v at 184 it sits 92 above the
            // baseline. The extra 3 centres the bar, roughly, on that height.
            g.fillRoundedRectangle ((float) (P.getX() + 14 + t / L * u),
                                    (float) (y0 - (n - 36) / 48.0 * v - 3), (float) std::max (2.0, d / L * u),
                                    5.0f, 2.0f);
        }
    }
    // The line is left out once the playhead reaches the pattern's length, so it never runs past
    // the last tick. It uses the same horizontal scale as the notes and therefore lines up with
    // them.
    if (playheadTick >= 0 && (double) playheadTick < L)
    {
        g.setColour (palette::accent);
        g.fillRect (P.getX() + 14 + (int) std::lround (u * (double) playheadTick / L), b + 8, 1, (int) v);
    }
}
} // namespace mirelo
