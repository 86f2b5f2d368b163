/*
 * Turns the project tree into the rectangles and row data of the pattern rack, and answers which
 * pattern, instrument and step position are current. layoutRack drives the work: it clears the
 * tab, row and cell lists, places the fixed areas, then calls layoutRows, which adds one row per
 * part and has layoutStepCells add the cells of that row. The hit tests and selectedInstrumentName
 * read these lists, so they reflect the last layout and not later edits. drawingShell chooses
 * between two arrangements: one with a pattern column and bar strip, and one where the rows take
 * the full width without them.
 */
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/PatternColour.h"
#include "app/views/common/SnapDivision.h"
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/PatternsView.h"

#include <cmath>

namespace mirelo
{
namespace
{
// Negative sizes become zero here, so callers can subtract margins freely: in a space too small
// for its margins an item ends up empty instead of inside out.
juce::Rectangle<int> box (int x, int y, int w, int h)
{
    return { x, y, std::max (0, w), std::max (0, h) };
}

// An unknown id gives an invalid tree. Callers read properties from it without a check, since an
// invalid tree answers with the default passed in.
juce::ValueTree channelWithId (const juce::ValueTree& root, const juce::String& id)
{
    juce::ValueTree found;
    for (const auto& c : root.getChildWithName (ids::CHANNELS))
        if (c.hasType (ids::CHANNEL) && c[ids::id].toString() == id)
            found = c; // the last one wins when ids repeat
    return found;
}

// Instrument parameters are stored as JSON text in one property. The fallback is returned as it is
// when the instrument, the property, a JSON object or the key is missing; the limits apply just to
// a value that was found.
double instrumentParam (const juce::ValueTree& channel, const char* key, double fallback, double low,
                        double high)
{
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (!instrument.isValid() || !instrument.hasProperty (ids::params))
        return fallback;
    const auto parsed = juce::JSON::parse (instrument[ids::params].toString());
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || !object->hasProperty (key))
        return fallback;
    return juce::jlimit (low, high, (double) object->getProperty (key));
}
} // namespace

juce::ValueTree PatternsView::patternsNode() const
{
    return controller.getDocument().getTree().getChildWithName (ids::PATTERNS);
}

// The double modulo keeps negative indexes in range: -1 gives (-1 + 7) % 7 = 6, the last colour,
// and 7 wraps to 0.
juce::Colour PatternsView::cycleColour (int index) const
{
    static constexpr const char* cycle[] = { "--red",           "--blue-light",  "--teal-light",
                                             "--violet-light",  "--green-light", "--fx",
                                             "--track-solo-ink" };
    return tokenColour (cycle[((index % 7) + 7) % 7]);
}

// The pattern to show: the selected one or, when nothing is selected or the id no longer matches,
// the first child. It is invalid when there are no patterns, so callers test isValid.
// selectedPattern is the strict variant without this fallback.
juce::ValueTree PatternsView::currentPattern() const
{
    const auto patterns = patternsNode();
    const auto chosen = patterns.getChildWithProperty (ids::id, selectedPatternId);
    if (chosen.isValid() && selectedPatternId.isNotEmpty())
        return chosen;
    return patterns.getChild (0);
}

juce::ValueTree PatternsView::selectedPattern() const
{
    if (selectedPatternId.isEmpty())
        return {};
    return patternsNode().getChildWithProperty (ids::id, selectedPatternId);
}

// Uses the strict selection, so a pattern shown merely as the fallback yields no instrument. The
// result is the PART inside the pattern, not the channel it points to.
juce::ValueTree PatternsView::getSelectedInstrument() const
{
    const auto pattern = selectedPattern();
    if (!pattern.isValid() || selectedChannelId.isEmpty())
        return {};
    for (const auto& part : pattern)
        if (part.hasType (ids::PART) && part[ids::channel].toString() == selectedChannelId)
            return part;
    return {};
}

juce::String PatternsView::selectedInstrumentName() const
{
    for (const auto& row : rows)
        if (row.channelId == selectedChannelId)
            return row.displayName;
    return {};
}

// A bar is numerator * ppq * 4 / denominator ticks: with 960 ticks per quarter, 4/4 gives 3840 and
// 6/8 gives 2880. The result is at least 1 because barCount divides by it.
juce::int64 PatternsView::barLengthTicks() const
{
    const auto& doc = controller.getDocument();
    const auto denominator = doc.getTimeSignatureDenominator();
    const juce::int64 d = denominator < 2 ? 1 : denominator;
    const auto bar = (juce::int64) doc.getTimeSignatureNumerator() * doc.getPpq() * 4 / d;
    return bar < 2 ? 1 : bar;
}

int PatternsView::barCount() const
{
    const auto pattern = currentPattern();
    if (!pattern.isValid())
        return 1;
    const auto length = (juce::int64) pattern.getProperty (ids::length, 3840);
    const auto bar = barLengthTicks();
    // Rounds up, so a started bar counts as a whole one: with bars of 3840 ticks, a length of 3841
    // gives 2. The lower limit of 1 also keeps the page range in stepTick valid.
    return (int) juce::jlimit<juce::int64> (1, 64, (length + bar - 1) / bar);
}

juce::int64 PatternsView::stepTick (int step) const
{
    const auto& doc = controller.getDocument();
    const auto sixteenth =
        snapDivisionTicks (SnapDivision::Sixteenth, doc.getPpq(), doc.getTimeSignatureNumerator(),
                           doc.getTimeSignatureDenominator());
    // The page is limited when it is read, so a barPage left over from a longer pattern lands on
    // the last existing page. A page spans 16 sixteenths: step 3 on page 1 is sixteenth 19.
    const auto page = juce::jlimit (0, barCount() - 1, barPage);
    return sixteenth * (step + 16 * (juce::int64) page);
}

juce::StringArray PatternsView::instrumentIdsOf (const juce::ValueTree& pattern)
{
    juce::StringArray result;
    for (const auto& part : pattern)
        if (part.hasType (ids::PART))
            result.addIfNotAlreadyThere (part[ids::channel].toString());
    return result;
}

double PatternsView::instrumentLevel (const juce::ValueTree& channel)
{
    return instrumentParam (channel, "level", 1.0, 0.0, 1.0);
}

double PatternsView::instrumentPan (const juce::ValueTree& channel)
{
    return instrumentParam (channel, "pan", 0.0, -1.0, 1.0);
}

// The control character between the two ids keeps the pairs apart: without it, "a" with "bc" and
// "ab" with "c" would share one key.
juce::String PatternsView::velocityKey (const juce::ValueTree& part)
{
    return part.getParent()[ids::id].toString() + juce::String::charToString ((juce::juce_wchar) 0x1f) +
           part[ids::channel].toString();
}

int PatternsView::rememberedVelocity (const juce::ValueTree& part) const
{
    const auto found = lastStepVelocity.find (velocityKey (part));
    return found == lastStepVelocity.end() ? 100 : found->second;
}

// A height stored for the channel wins over the defaults. A channel without a rack view counts as
// "step", the same default that layoutRows uses, so height and contents agree.
int PatternsView::rowHeight (const juce::String& channelId) const
{
    if (const auto found = rowHeights.find (channelId); found != rowHeights.end())
        return found->second;
    if (!drawingShell)
        return 66;
    const auto channel = channelWithId (controller.getDocument().getTree(), channelId);
    return channel.getProperty (ids::corvaneRackView, "step").toString() == "step" ? 56 : 68;
}

int PatternsView::rowAt (juce::Point<int> point) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].header.contains (point))
            return (int) i;
    return -1;
}

// The grab zone reaches 5 pixels above and below the bottom edge of a row. Where the zones of two
// rows overlap, the upper row wins because the search runs from the top.
int PatternsView::rowResizeHandleAt (juce::Point<int> point) const
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& h = rows[i].header;
        if (point.x >= h.getX() && point.x <= h.getRight() && std::abs (h.getBottom() - point.y) < 6)
            return (int) i;
    }
    return -1;
}

// Rebuilds everything from the tree, so row and cell indexes held from before the call no longer
// count. The order matters: the areas are derived from one another, and the focus and rename steps
// at the end look at the new rows.
void PatternsView::layoutRack()
{
    patternTabs.clear();
    rows.clear();
    stepCells.clear();
    barTabs.clear();

    const auto b = getLocalBounds();
    const auto patterns = patternsNode();
    const auto current = currentPattern();

    patternColumn = drawingShell ? juce::Rectangle<int>() : b.withWidth (std::min (b.getWidth(), 210));
    mainArea = drawingShell ? b : b.withTrimmedLeft (patternColumn.getWidth());

    // In the drawing shell the column is empty, so s and t are 0 and box turns the -12 sizes into
    // a button without area.
    const auto s = std::min (patternColumn.getWidth(), 28), t = std::min (patternColumn.getHeight(), 28);
    addPatternButton = box (patternColumn.getRight() - s + 6, patternColumn.getY() + 6, s - 12, t - 12);

    int y = patternColumn.getY() + t, h = patternColumn.getHeight() - t;
    for (const auto& p : patterns)
    {
        if (!p.hasType (ids::PATTERN))
            continue;
        PatternTab tab;
        tab.tree = p;
        tab.id = p[ids::id].toString();
        tab.name = p.getProperty (ids::name, "Pattern").toString();
        const auto colourText = p[ids::color].toString();
        // The fallback colour follows the position among the tabs built so far, so children of
        // other types do not shift the cycle.
        tab.colour =
            colourText.isEmpty() ? cycleColour ((int) patternTabs.size()) : parsePatternColour (colourText);
        tab.instrumentCount = p.getNumChildren();
        if (!drawingShell)
        {
            // Once the column is full, h reaches 0 and the remaining tabs get no height. They stay
            // in the list, which keeps it complete for lookups by tree or id.
            const auto tabHeight = std::min (h, 30);
            tab.bounds = box (patternColumn.getX(), y, patternColumn.getWidth(), tabHeight);
            tab.nameBounds =
                box (tab.bounds.getX() + 30, y, std::max (0, tab.bounds.getWidth() - 30) - 45, tabHeight);
            y += tabHeight;
            h -= tabHeight;
        }
        patternTabs.push_back (tab);
    }

    const int L = mainArea.getX(), T = mainArea.getY(), W = mainArea.getWidth(), H = mainArea.getHeight();
    const auto sw = std::min (W, 172);
    swingBounds = box (L + W - sw + 6, T + 10, sw - 12, 26);
    const auto hh = std::min (H, 46);
    patternTitle =
        drawingShell ? box (L + 14, T, 180, 46) : box (L + 37, T, std::max (0, W - sw - 37) - 8, 46);

    int ph = 0;
    if (drawingShell)
    {
        const auto y0 = T + (getHeight() >= 678 ? 436 : 346);
        pianoRollArea = box (L, y0, W, T + H - y0);
    }
    else
    {
        // The piano roll takes up to 214 pixels from the bottom, but never cuts into the title
        // strip; the rows get what is left between them.
        ph = std::min (H - hh, 214);
        pianoRollArea = box (L, T + H - ph, W, ph);
    }

    const auto bars = barCount();
    // Height left for the bar strip and the rows. With H = 600 and one bar, r = 600 - 46 - 214 =
    // 340 and sh = 26, so the rows get 340 - 26 - 20 = 294 pixels, with 10 free above and below.
    const auto r = H - hh - ph;
    const auto sh = std::min (r, bars == 1 ? 26 : 30);
    barStripHeight = sh;
    const auto u = std::max (0, W - 28), x = L + 14;
    if (drawingShell)
    {
        addBarButton = {};
    }
    else
    {
        int ax = x, rest = u;
        const auto tabY = T + hh + 3, tabH = std::max (0, sh - 6);
        if (bars >= 2)
        {
            const auto v = std::min (bars * 34, u);
            // A tab is added only while its full 30 pixels fit. With 4 bars and u = 100, left runs
            // 100, 66, 32, -2, which makes three tabs.
            for (int left = v, tx = x; left >= 30 && (int) barTabs.size() < bars; left -= 34, tx += 34)
                barTabs.push_back (box (tx, tabY, 30, tabH));
            ax = x + v;
            rest = u - v;
        }
        // When less than 74 pixels remain, the button moves left by half the shortfall and so
        // stays centred on the remaining space: rest = 40 shifts it by 17.
        addBarButton = box (ax + std::min (0, rest - 74) / 2, tabY + (tabH - 20) / 2, 74, 20);
    }

    {
        // Marks the slider change as coming from the layout and restores the flag at the end of
        // the block. The finite test is needed because limiting alone would let a NaN through.
        const juce::ScopedValueSetter<bool> updating (swingUpdating, true);
        const auto swing = (double) current.getProperty (ids::swing, 50.0);
        swingSlider.setValue (std::isfinite (swing) ? juce::jlimit (50.0, 75.0, swing) : 50.0,
                              juce::dontSendNotification);
    }
    swingSlider.setBounds (swingBounds);
    swingSlider.setVisible (!drawingShell && current.isValid());

    if (drawingShell)
        layoutRows (L, T + 46, W, std::max (0, H - 46));
    else
        layoutRows (x, T + hh + sh + 10, u, std::max (0, r - sh - 20));

    // Focus survives a rebuild if its item is still the current pattern or the channel of a row.
    // This has to run after layoutRows, as the rows were emptied at the start.
    const bool focusKept = focusedItem.isValid() &&
                           (focusedItem == current ||
                            std::any_of (rows.begin(), rows.end(),
                                         [this] (const auto& row) { return row.channel == focusedItem; }));
    if (!focusKept)
    {
        focusedItem = current;
        focusedSurface = 1;
    }

    // An open name editor follows its item to the new place, with the same 3 pixel inset as in
    // startRename. The host test leaves the editor alone while another component uses it, and an
    // empty area leaves it where it was.
    if (nameEditor != nullptr && nameEditor->isEditing() && nameEditor->getHost() == this)
    {
        const auto over = renameBounds (renamingSurface, renamingItem);
        if (over.getWidth() > 0 && over.getHeight() > 0)
            nameEditor->setBounds (over.getX(), over.getY() + 3, over.getWidth(),
                                   std::max (0, over.getHeight() - 6));
    }
    syncEmbeddedEditors();
}

// Shares out the available height from the top. With 150 pixels and rows of 66, the first two take
// 66 each plus a gap of 6, the third gets the last 6, and later ones have no height. Those rows
// are still added, so row indexes match the order of the parts.
void PatternsView::layoutRows (int x, int top, int width, int available)
{
    const auto current = currentPattern();
    const auto root = controller.getDocument().getTree();
    int y = top;
    for (const auto& part : current)
    {
        if (!part.hasType (ids::PART))
            continue;
        InstrumentRow row;
        const auto n = (int) rows.size();
        row.part = part;
        row.channelId = part[ids::channel].toString();
        row.channel = channelWithId (root, row.channelId);
        row.displayName =
            row.channel.isValid() ? row.channel.getProperty (ids::name, "Inst").toString() : row.channelId;
        // A channel without a mixer property shows the inherit text. One that names a strip which
        // does not exist gets an empty label, so the two cases stay distinct.
        if (row.channel.hasProperty (ids::mixer))
        {
            const auto mixerId = row.channel[ids::mixer].toString();
            const auto strip = root.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, mixerId);
            row.routeLabel =
                strip.isValid() ? strip.getProperty (ids::name, mixerId).toString() : juce::String();
        }
        else
        {
            row.routeLabel = "Inherit (Arrange)";
        }
        row.rackView = row.channel.getProperty (ids::corvaneRackView, "step").toString();
        const auto token = row.channel[ids::corvaneRackColourToken].toString();
        const auto colourText = row.channel[ids::color].toString();
        // Order of precedence: the rack colour token, then the channel's own colour, then the
        // cycle by row position.
        row.colour = token.isNotEmpty()        ? tokenColour (("--" + token).toStdString())
                     : colourText.isNotEmpty() ? parsePatternColour (colourText)
                                               : cycleColour (n);
        if (row.channel.hasProperty (ids::corvaneRackRootNote))
            row.stepNote = (int) row.channel[ids::corvaneRackRootNote];
        else
            row.stepNote =
                (int) row.channel.getChildWithName (ids::INSTRUMENT).getProperty (ids::rootNote, 60);

        const auto height = std::min (rowHeight (row.channelId), available);
        available -= height;
        if (drawingShell)
        {
            // Two lines of 18 pixel controls sit around the centre c. In a row of 56 pixels, c is
            // 28 below the top, so they cover 8 to 26 and 32 to 50.
            const int X = x + 1, Y = y + 1, w = std::max (0, width - 2), hgt = height, c = Y + hgt / 2;
            row.header = box (X, Y, w, hgt);
            row.grip = box (X + 6, c - 20, 18, 18);
            row.icon = box (X + 28, c - 20, 18, 18);
            row.nameLabel = box (X + 50, c - 20, 114, 18);
            row.menuButton = box (X + 168, c - 20, 18, 18);
            row.pianoRollButton = box (X + 6, c + 4, 18, 18);
            row.muteButton = box (X + 28, c + 4, 18, 18);
            row.soloButton = box (X + 50, c + 4, 18, 18);
            row.deleteButton = box (X + 72, c + 4, 18, 18);
            row.levelControl = box (X + 110, c + 4, 76, 18);
            row.routeChip = box (X + w - 94, row.rackView == "step" ? c - 22 : c - 12, 88, 24);
            y += height;
        }
        else
        {
            const int X = x, Y = y, w = width, hgt = height;
            row.header = box (X, Y, w, hgt);
            row.nameLabel = box (X + 28, Y, 125, hgt / 2);
            row.icon = box (X + 12, Y + (std::max (0, hgt) - 20) / 2, 8, 20);
            row.muteButton = box (X + 256, Y + (hgt - 46) / 2, 28, 21);
            row.soloButton = box (X + 256, Y + (hgt - 46) / 2 + 25, 28, 21);
            row.levelControl = box (X + 161, Y + (hgt - 52) / 2, 40, 40);
            row.panKnob = box (X + 207, Y + (hgt - 52) / 2, 40, 40);
            const auto gap = std::min (6, available);
            available -= gap;
            y += height + gap;
        }
        // The row must be in the list before its cells are laid out, because layoutStepCells reads
        // it back by index.
        rows.push_back (row);
        layoutStepCells (n);
    }
    rowsRemainder = box (x, y, width, available);
    addInstrumentButton = box (x, y, 220, std::min (available, 48));
}

void PatternsView::layoutStepCells (int rowIndex)
{
    const auto& row = rows[(size_t) rowIndex];
    if (drawingShell && row.rackView != "step")
        return;
    const int X = row.header.getX(), Y = row.header.getY(), w = row.header.getWidth(),
              h = row.header.getHeight();
    int sx = X + 312, reserve = 14;
    if (drawingShell)
    {
        const bool narrow = getWidth() < 1000;
        sx = X + (narrow ? 192 : 198);
        reserve = narrow ? 100 : 106;
    }
    const auto a = X + w - reserve - sx;
    // The 111 pixels are the gaps: 15 of 5 between cells and 3 extra of 12 between groups of four.
    // For a = 600 a cell is 489 / 16 = 30 wide, and the whole run takes 591.
    const auto cs = juce::jlimit (12, 46, std::max (a - 111, 192) / 16);
    const auto ch = std::min (h - 24, cs);
    // The added 4 stands for the gap after the last cell, which is not drawn, so that cell ends
    // right at a. Rounding both edges from the fractional pitch keeps errors from adding up across
    // the row.
    const auto pitch = std::max (a + 4, 16) / 16.0;
    const auto length = (juce::int64) row.part.getParent().getProperty (ids::length, 3840);
    const auto& doc = controller.getDocument();
    const auto sixteenth =
        snapDivisionTicks (SnapDivision::Sixteenth, doc.getPpq(), doc.getTimeSignatureNumerator(),
                           doc.getTimeSignatureDenominator());
    const auto first = stepTick (0);

    // One pass over the part's notes for all sixteen cells: a rack of long parts stays cheap.
    int highest[16] = {};
    for (const auto& note : row.part.getChildWithName (ids::NOTES))
    {
        // A missing time reads as -1 and is dropped even on the first page. With 240 ticks per
        // sixteenth and first = 0, a note at 720 lands in cell 3, while one at 730 is off the grid
        // and shows in no cell. The range tests also protect the index into highest.
        const auto offset = (juce::int64) note.getProperty (ids::t, -1) - first;
        if (offset < 0 || offset % sixteenth != 0 || offset / sixteenth >= 16 || !note.hasType (ids::NOTE) ||
            (int) note.getProperty (ids::n, -1) != row.stepNote)
            continue;
        auto& best = highest[offset / sixteenth];
        // Stacked notes show the loudest velocity. The lower limit of 1 matters because 0 in
        // highest means that the cell has no note.
        best = std::max (best, juce::jlimit (1, 127, (int) note.getProperty (ids::v, 100)));
    }

    for (int i = 0; i < 16; ++i)
    {
        StepCell cell;
        cell.row = rowIndex;
        cell.step = i;
        if (drawingShell)
        {
            const auto x0 = (int) std::nearbyint (i * pitch), x1 = (int) std::nearbyint ((i + 1) * pitch);
            cell.bounds = box (sx + x0, Y + 18, std::max (1, x1 - x0 - 4), 30);
        }
        else
        {
            cell.bounds = box (sx + i * (cs + 5) + (i / 4) * 12, Y + h / 2 - ch / 2, cs, ch);
        }
        // Cells that start at or after the pattern's end stay off, even if notes are still stored
        // there.
        cell.beyondEnd = first + sixteenth * i >= length;
        cell.on = !cell.beyondEnd && highest[i] > 0;
        cell.velocity = cell.on ? highest[i] : 100;
        stepCells.push_back (cell);
    }
}
} // namespace mirelo
