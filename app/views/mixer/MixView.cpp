/*
 * Turns the document's mixer tree into strip rectangles and answers lookups about strips, sends
 * and displayed values. rebuildStrips() is the central pass: it orders the strip nodes, divides
 * the view among them and refills strips, insertSlots, the selected rectangles and, when the count
 * changes, meterLevels. Hit tests and name boxes read that stored layout, so it must be rebuilt
 * after the tree, the size or the selection changes. Selection, send and automation lookups read
 * the document directly instead.
 */
#include "app/views/mixer/MixView.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "design/tokens/Theme.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
// The row is the current theme's integer value held to 0..2, the column the strip's position
// modulo 8, so the ninth strip repeats the first colour.
constexpr juce::uint32 stripPalettes[3][8] = {
    { 0xFF2D626A, 0xFF327D6A, 0xFF7A4F90, 0xFF496936, 0xFF9C721E, 0xFF2D626A, 0xFF766B90, 0xFF7A4F90 },
    { 0xFF10C1E3, 0xFF16D0B0, 0xFFB36FFF, 0xFF55CA88, 0xFFFFC14C, 0xFF63C1FF, 0xFF7480FF, 0xFFA574FF },
    { 0xFF60968C, 0xFF77A178, 0xFFB073AE, 0xFF88A44A, 0xFFE0A12A, 0xFF60968C, 0xFF997CA8, 0xFFB073AE },
};

int roundInt (double value)
{
    return (int) std::lround (value);
}

// A size that works out negative becomes 0 while the position is kept.
juce::Rectangle<int> clampedRect (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

// Counts MIXTRACK children in document order, which can differ from the display order. Other child
// types take no slot, and a strip outside this mixer gives -1.
int meterSlotOf (const juce::ValueTree& mixer, const juce::ValueTree& strip)
{
    int slot = 0;
    for (const auto& child : mixer)
    {
        if (!child.hasType (ids::MIXTRACK))
            continue;
        if (child == strip)
            return slot;
        ++slot;
    }
    return -1;
}
} // namespace

MixView::MixView (ProjectController& projectController, Engine& audioEngine)
    : controller (projectController)
    , engine (audioEngine)
{
    // Whatever the settings hold is kept within 84..260, so a stored 400 becomes 260.
    stripHeightSetting = juce::jlimit (84, 260, readIntSetting ("mixStripHeight", 96));
    setWantsKeyboardFocus (true);
}

MixView::~MixView() = default;

ProjectDocument& MixView::document() const
{
    return controller.getDocument();
}

// A handle to a removed node remains valid but no longer shares the document's root, so comparing
// roots rejects stale handles as well as nodes of another document.
bool MixView::belongsToDocument (const juce::ValueTree& node) const
{
    return node.isValid() && node.getRoot() == document().getTree();
}

void MixView::status (const juce::String& text)
{
    if (onStatus != nullptr)
        onStatus (text);
}

// Without a canEdit callback edits are allowed. A false result has already been reported through
// status(), and tells the caller to leave the document alone.
bool MixView::allowEdit()
{
    if (canEdit == nullptr || canEdit())
        return true;
    status ("Stop recording before changing the mixer.");
    return false;
}

void MixView::refresh()
{
    descriptions.clear();
    rebuildStrips();
    repaint();
}

// An explicit colour wins; without one the master gets a fixed grey and other strips a palette
// entry chosen by position, so their colour changes when they move.
juce::uint32 MixView::stripColour (const juce::ValueTree& strip, int position)
{
    const auto text = strip[ids::color].toString();
    if (text.isEmpty())
    {
        if (strip[ids::role].toString() == "master")
            return 0xFF8FA0AD;
        const auto theme = juce::jlimit (0, 2, (int) corvane::tokens::currentTheme());
        return stripPalettes[theme][position & 7];
    }
    auto digits = text.trim();
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);
    // Six hex digits carry no alpha and would parse as fully transparent, so opaque alpha is
    // added: "#2D626A" becomes 0xFF2D626A. Other text is left to JUCE's ARGB parser.
    if (digits.length() == 6 && digits.containsOnly ("0123456789abcdefABCDEF"))
        return 0xFF000000u + (juce::uint32) digits.getHexValue32();
    return juce::Colour::fromString (text).getARGB();
}

void MixView::rebuildStrips()
{
    strips.clear();
    insertSlots.clear();
    const int W = getWidth();
    const int H = getHeight();
    addBusButton = { 6, 16, 55, 24 };
    labelX = 8;

    const auto project = document().getTree();
    const auto mixer = project.getChildWithName (ids::MIXER);
    std::vector<juce::ValueTree> nodes;
    // Skips invalid nodes and repeats, so the first request for a strip fixes its position.
    const auto take = [&nodes] (const juce::ValueTree& node)
    {
        if (node.isValid() && node.hasType (ids::MIXTRACK) &&
            std::find (nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back (node);
    };
    // Strips follow the arrangement's track order first, and tracks that share a strip show it
    // once. The role pass below then adds unreferenced track strips, buses and finally the master.
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        take (mixer.getChildWithProperty (ids::id, track[ids::mixer]));
    for (const auto* role : { "track", "bus", "master" })
        for (const auto& child : mixer)
            if (child[ids::role].toString() == role)
                take (child);

    // The rack and the fader share the height beyond the fixed parts, each down to a least size,
    // so a strip fits the view down to a 464 px high one and its output plate stays in sight.
    const int extra = juce::jmax (0, H - 332);
    // At H = 900 extra is 568: the rack stops at 240 and the fader zone takes the other 328. The
    // output plate then ends at d + c + 312, 20 px above the bottom.
    const int d = juce::jlimit (leastRackZone, 240, extra / 2);
    const int c = juce::jmax (leastFaderZone, extra - d);

    const int n = (int) nodes.size();
    const bool hasMaster = n > 0 && nodes.back()[ids::role].toString() == "master";
    // The master counts as 1.66 strips: 1.3 for its width and 0.36 for the wider gap before it.
    // With W = 900 and 8 strips including the master, 801 / 8.66 rounds to w = 92 and a master of
    // 120. The limit to 72..114 comes last, so many strips make the row wider than the view rather
    // than thinner strips.
    int w = hasMaster ? roundInt ((W - 75 - 4 * juce::jmax (n - 2, 0)) / (juce::jmax (n - 1, 1) + 1.66))
                      : (W - 75 - 4 * juce::jmax (n - 1, 0)) / juce::jmax (n, 1);
    w = juce::jlimit (72, 114, w);
    const int masterW = roundInt (1.3 * w);

    // The first two buses in display order become the targets of send knobs A and B.
    juce::StringArray buses;
    for (const auto& node : nodes)
        if (node[ids::role].toString() == "bus" && buses.size() < 2)
            buses.add (node[ids::id].toString());

    int x = 67;
    for (int i = 0; i < n; ++i)
    {
        Strip s;
        s.tree = nodes[(size_t) i];
        s.isMaster = s.tree[ids::role].toString() == "master";
        // x already includes the usual 4 px gap, so subtracting 4 makes the whole gap 0.36 of a
        // strip width.
        if (s.isMaster)
            x += roundInt (0.36 * w) - 4;
        const int F = s.isMaster ? masterW : w;
        const int v = d + c;
        s.bounds = clampedRect (x, 6, F, v + 306);
        s.header = clampedRect (x, 6, F, 92);
        s.icon = { x + F / 2 - 14, 20, 28, 28 };
        s.nameBox = clampedRect (x + 4, 58, F - 8, 24);
        s.insertArea = clampedRect (x + 5, 101, F - 10, d - 6);
        s.sendArea = clampedRect (x, d + 98, F, 66);
        s.sendKnobA = { x + roundInt (0.3 * F) - 15, d + 125, 30, 30 };
        s.sendKnobB = { x + roundInt (0.7 * F) - 15, d + 125, 30, 30 };
        s.panArea = clampedRect (x, d + 164, F, 40);
        s.fader = clampedRect (x + roundInt (0.48 * F) - 15, d + 212, 30, c - 16);
        s.meter = clampedRect (x + roundInt (0.66 * F), d + 212, juce::jmin (roundInt (0.2 * F), 22), c - 16);
        s.valueBox = clampedRect (x, v + 204, F, 26);
        s.soloButton = { x + (F - 73) / 2, v + 236, 32, 26 };
        s.muteButton = { s.soloButton.getX() + 41, v + 236, 32, 26 };
        s.outputPlate = clampedRect (x, v + 268, F, 44);
        x += F + 4;

        s.id = s.tree[ids::id].toString();
        s.name = s.tree.hasProperty (ids::name) ? s.tree[ids::name].toString() : juce::String ("Track");
        s.colour = stripColour (s.tree, i);
        // Looked up in the mixer tree rather than taken from i, because display order and document
        // order can differ.
        s.meterSlot = meterSlotOf (mixer, s.tree);
        if (!s.isMaster)
        {
            // A bus gets no send to itself, so the first bus has only send B and the second only
            // send A.
            if (buses.size() > 0 && buses[0] != s.id)
                s.sendBusA = buses[0];
            if (buses.size() > 1 && buses[1] != s.id)
                s.sendBusB = buses[1];
        }
        strips.push_back (s);
        // Passes a reference into strips, so layoutInsertSlots() must not add to that vector.
        // Calling it here also keeps insertSlots grouped in strip order.
        layoutInsertSlots (strips.back());
    }

    const auto shown = [this] (const juce::String& id)
    { return std::any_of (strips.begin(), strips.end(), [&id] (const Strip& s) { return s.id == id; }); };
    // When the selected strip has disappeared, selection falls back to the master, then to the
    // first strip.
    if (!shown (selectedStripId))
    {
        selectedStripId = ProjectDocument::findMasterStripId (project);
        if (selectedStripId.isEmpty() && !strips.empty())
            selectedStripId = strips.front().id;
    }

    // Cleared first so no rectangle of an earlier selection survives when no strip matches. The
    // master's output plate stays empty even when it is selected.
    selectedNameBox = selectedFader = selectedPanArea = selectedMeter = selectedSendArea =
        selectedMuteButton = selectedSoloButton = selectedOutputPlate = {};
    for (const auto& s : strips)
    {
        if (s.id != selectedStripId)
            continue;
        selectedNameBox = s.nameBox;
        selectedFader = s.fader;
        selectedPanArea = s.panArea;
        selectedMeter = s.meter;
        selectedSendArea = s.sendArea;
        selectedMuteButton = s.muteButton;
        selectedSoloButton = s.soloButton;
        if (!s.isMaster)
            selectedOutputPlate = s.outputPlate;
        break;
    }

    // Indexed like strips. An unchanged count keeps the levels, so resizing the view does not drop
    // the meters to zero.
    if (meterLevels.size() != strips.size())
        meterLevels.assign (strips.size(), 0.0f);
}

// Gives 0 for a strip with no stored scroll. The value is not checked against the insert count
// here; layoutInsertSlots() limits it.
int MixView::getRackScroll (const juce::String& stripId) const
{
    for (const auto& [id, first] : rackScroll)
        if (id == stripId)
            return first;
    return 0;
}

// Appends one slot per insert, in tree order, plus an add slot with an invalid insert tree where
// one fits. Slots either share the rack's height or, when it is too short, form a scrolled run.
void MixView::layoutInsertSlots (const Strip& strip)
{
    const auto area = strip.insertArea;
    std::vector<juce::ValueTree> inserts;
    for (const auto& child : strip.tree)
        if (child.hasType (ids::INSERT))
            inserts.push_back (child);
    const int k = (int) inserts.size();

    int P = 22;
    if (k > 0)
    {
        // Sets 34 px aside for the add slot and its gap, then splits the rest. A height of 200
        // with 3 inserts gives q = 55 and P = 51; P stays within 22..62.
        const int q = (area.getHeight() - 34) / k;
        P = q >= 26 ? juce::jmin (q - 4, 62) : 22;
    }

    // When the rack cannot hold every insert at full height and the add slot, it shows a run of
    // whole slots that the wheel scrolls, so none shrinks out of reach.
    const int items = k + (k < maxInserts ? 1 : 0);
    const int needed = k * (P + 4) + (k < maxInserts ? 18 : 0);
    // The 4 px allowance is there because the last item needs no gap after it.
    if (needed > area.getHeight() + 4 && k > 0)
    {
        const int visible = juce::jmax (1, (area.getHeight() + 4) / (minSlotHeight + 4));
        // Limits a stored scroll that has become too large, for instance after inserts were
        // removed: with 9 items and 5 visible, 7 becomes 4.
        const int first = juce::jlimit (0, juce::jmax (0, items - visible), getRackScroll (strip.id));
        int y = area.getY();
        for (int i = 0; i < items; ++i)
        {
            // Items outside the visible run are still recorded, with empty bounds, so their
            // indices hold while no click can hit them.
            InsertSlot slot { strip.tree, i < k ? inserts[(size_t) i] : juce::ValueTree(), i, {}, {} };
            if (i >= first && i < first + visible)
            {
                const int h = juce::jmin (minSlotHeight, area.getHeight());
                slot.slotBounds = { area.getX(), y, area.getWidth(), h };
                slot.bypassBounds = { area.getX() + 6, y + 5, 12, 12 };
                y += h + 4;
            }
            insertSlots.push_back (slot);
        }
        return;
    }

    int y = area.getY();
    int room = area.getHeight();
    for (int i = 0; i < k; ++i)
    {
        // Height and gap are both cut to the remaining room, so no slot extends past the rack's
        // bottom.
        const int h = juce::jmin (room, P);
        insertSlots.push_back ({ strip.tree,
                                 inserts[(size_t) i],
                                 i,
                                 { area.getX(), y, area.getWidth(), h },
                                 { area.getX() + 6, y + 5, 12, 12 } });
        const int gap = juce::jmin (room - h, 4);
        y += h + gap;
        room -= h + gap;
    }
    // The add slot needs at least 18 px and grows to 30 at most. In a rack without inserts it sits
    // at the top.
    if (room > 17 && k < maxInserts)
        insertSlots.push_back (
            { strip.tree, {}, k, { area.getX(), y, area.getWidth(), juce::jmin (room, 30) }, {} });
}

// Reads the document, not strips, so it also works before a layout. An unknown or empty id falls
// back to the mixer's first child, and an empty mixer gives an invalid tree.
juce::ValueTree MixView::selectedStrip() const
{
    const auto mixer = document().getTree().getChildWithName (ids::MIXER);
    const auto found = mixer.getChildWithProperty (ids::id, selectedStripId);
    if (found.isValid() && selectedStripId.isNotEmpty())
        return found;
    return mixer.getNumChildren() > 0 ? mixer.getChild (0) : juce::ValueTree();
}

// Gaps between strips give -1. The index refers to the latest layout and should not be kept across
// a rebuild.
int MixView::stripIndexAt (juce::Point<int> point) const
{
    for (size_t i = 0; i < strips.size(); ++i)
        if (strips[i].bounds.contains (point))
            return (int) i;
    return -1;
}

// Matches the node itself, not equal contents. The pointer leads into strips, so the next
// rebuildStrips() invalidates it; null means the strip is not laid out.
const MixView::Strip* MixView::recordFor (const juce::ValueTree& tree) const
{
    for (const auto& s : strips)
        if (s.tree == tree)
            return &s;
    return nullptr;
}

// The shortcut route serves only the selected strip. An empty rectangle means there is no place
// for the editor.
juce::Rectangle<int> MixView::nameEditorBounds (const juce::ValueTree& strip, bool viaShortcut) const
{
    if (viaShortcut)
        return strip == selectedStrip() ? selectedNameBox : juce::Rectangle<int>();
    const auto* record = recordFor (strip);
    return record != nullptr ? record->nameBox : juce::Rectangle<int>();
}

// Returns the first send to that bus, or an invalid tree when the strip has none.
juce::ValueTree MixView::findSend (const juce::ValueTree& strip, const juce::String& busId)
{
    for (const auto& child : strip)
        if (child.hasType (ids::SEND) && child[ids::target].toString() == busId)
            return child;
    return {};
}

// A missing strip and one without a name property both yield the id; a name that is present but
// empty is returned as it is.
juce::String MixView::stripNameForId (ProjectDocument& doc, const juce::String& id)
{
    const auto found = doc.getTree().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, id);
    if (!found.isValid())
        return id;
    return found.hasProperty (ids::name) ? found[ids::name].toString() : id;
}

// The id is encoded as a single path segment before joining, since slashes separate the parts of
// the target. Nodes other than strips give an empty target, which displayedMixValue() answers with
// the stored value.
juce::String MixView::automationTargetFor (const juce::ValueTree& strip, const juce::String& param)
{
    if (!strip.hasType (ids::MIXTRACK))
        return {};
    const auto encoded = percentEncodePathSegment (strip[ids::id].toString().toStdString());
    return "mixer/" + juce::String (encoded) + "/" + param;
}

double MixView::displayedMixValue (const juce::ValueTree& strip, const juce::String& param,
                                   double stored) const
{
    const auto target = automationTargetFor (strip, param);
    if (target.isEmpty())
        return stored;
    // Sources are tried in order of precedence: the live callback, a touch in progress on this
    // same target, the automation lane, then the stored value. An empty optional passes on to the
    // next.
    if (liveAutomationValue != nullptr)
        if (const auto live = liveAutomationValue (target))
            return *live;
    if (touchState == 1 && touchTarget == target)
        return liveValue;

    const auto lane =
        document().getTree().getChildWithName (ids::AUTOMATION).getChildWithProperty (ids::target, target);
    // A missing lane fails the type test too. A lane without an enabled property counts as
    // enabled.
    if (!lane.hasType (ids::LANE) || !(bool) lane.getProperty (ids::enabled, true))
        return stored;
    std::vector<automation_curve::Point> points;
    for (const auto& point : lane)
        if (point.hasType (ids::POINT))
            points.push_back ({ (juce::int64) point.getProperty (ids::tick, 0),
                                (double) point.getProperty (ids::value, 0.0) });
    // Children may stand in any order in the tree, so points are sorted by tick; points on the
    // same tick keep their tree order.
    std::stable_sort (points.begin(), points.end(),
                      [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    // Stands in while the engine reports no device rate, so the playhead can still be converted to
    // ticks.
    const double rate = engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
    // The playhead is read once, rounded to a whole tick like the stored points, and never taken
    // below 0.
    const auto tick =
        juce::jmax (0.0, std::round (engine.tempoMap.samplesToTicks (engine.playheadSample.load(), rate)));
    return AutomationCurve::valueAt (points, tick, stored);
}
} // namespace mirelo
