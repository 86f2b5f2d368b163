/*
 * Handles mouse, wheel, keyboard and drop input for the mixer and polls its meters. A press picks
 * the strip, then tests its controls in a fixed order, and the first hit takes the event. Fader
 * and pan presses open a gesture that decides where values go; drag steps then write through
 * writeGestureValue, and the release closes the gesture and clears its state. Send knobs follow
 * the same press, drag and release path but write straight to the send's node. Handlers that
 * refresh the view must stop using references into the strips and slots afterwards, since these
 * are rebuilt.
 */
#include "app/views/mixer/MeterLevels.h"
#include "app/views/mixer/MixView.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo
{
namespace
{
// The fader scale as matching points: each level lies at the distance with the same index,
// measured from the top of the travel. Both arrays need the same length, and the distances must
// rise. The last distance, 193, is repeated in dragFaderTo and must change together with it.
constexpr double scaleDb[] = { 6, 0, -6, -12, -18, -24, -36, -60 };
constexpr double scaleDistance[] = { 0, 25, 52, 79, 106, 133, 166, 193 };
// The text after this prefix must equal a known plugin's identifier string for the drop to find
// it.
const juce::String effectPrefix ("library:effect:");

// Keeps stored levels at one decimal: -15.889 becomes -158.89, then -159, then -15.9.
double roundToTenth (double value)
{
    return std::nearbyint (value * 10.0) / 10.0;
}

// Widens the knob by 4 pixels on each side: one that covers x 10 to 29 answers from 6 to 33. A
// knob without a bus never answers.
bool nearKnob (const juce::Rectangle<int>& knob, const juce::String& bus, juce::Point<int> p)
{
    return bus.isNotEmpty() && knob.expanded (4).contains (p);
}
} // namespace

// Starts a volume or pan gesture and reports success only through the drag flags, so callers test
// the flag before the first write.
void MixView::beginValueGesture (const juce::ValueTree& strip, const juce::String& param,
                                 const juce::String& label, const juce::String& transaction)
{
    touchTarget = automationTargetFor (strip, param);
    // Starts from the value on display, which the automation may be driving, and not blindly from
    // the stored one. A missing property counts as 0.
    liveValue = displayedMixValue (strip, param, strip.getProperty (param, 0.0));
    touchState =
        beginAutomationGesture != nullptr ? beginAutomationGesture (touchTarget, label, liveValue) : 0;
    // On refusal neither drag flag is set, so mouse moves and the release that follow do nothing.
    if (touchState == 2)
    {
        touchTarget = {};
        touchState = 0;
        return;
    }
    // One transaction opened here collects the writes of the whole drag, so a single undo takes
    // them all back. Opening one per write would split the drag into many steps.
    if (touchState == 0)
        document().getUndoManager().beginNewTransaction (transaction);
    if (param == "gain")
        faderDragging = true;
    else
        panDragging = true;
}

// The single exit for fader and pan values. It records the value for the end of the gesture, then
// sends it either to the automation or to the project, never to both.
void MixView::writeGestureValue (const juce::ValueTree& strip, const juce::String& param, double value)
{
    liveValue = value;
    if (touchState == 1)
    {
        if (automationGestureValue != nullptr)
            automationGestureValue (touchTarget, value);
    }
    else
    {
        // The temporary handle shares the strip's node; it is there because setProperty cannot be
        // called through a const reference.
        juce::ValueTree (strip).setProperty (param, value, document().undo());
    }
    repaint();
}

void MixView::dragFaderTo (int y)
{
    const auto strip = selectedStrip();
    if (!strip.isValid())
        return;
    // The usable travel stops 13 pixels short of each end. t is 1 at the top and 0 at the bottom,
    // and the clamp holds it there when the pointer leaves the fader. The least divisor of 1
    // avoids a division by zero on a fader of 26 pixels or less.
    const double t = juce::jlimit (0.0, 1.0,
                                   (double) (selectedFader.getBottom() - 13 - y) /
                                       (double) juce::jmax (selectedFader.getHeight() - 26, 1));
    // Turns the position into a distance from the top and interpolates within its segment. With a
    // height of 226 the travel is 200; 100 pixels down gives t = 0.5 and e = 96.5, which lies
    // between 79 (-12 dB) and 106 (-18 dB). The result is -12 - 6 * 17.5 / 27 = -15.89, stored as
    // -15.9.
    const double e = (1.0 - t) * 193.0;
    double db = -60.0;
    for (int i = 0; i < 7; ++i)
        if (scaleDistance[i] <= e && e <= scaleDistance[i + 1])
        {
            db = scaleDb[i] + (e - scaleDistance[i]) / (scaleDistance[i + 1] - scaleDistance[i]) *
                                  (scaleDb[i + 1] - scaleDb[i]);
            break;
        }
    writeGestureValue (strip, "gain", roundToTenth (db));
}

// Pan moves relative to the press, unlike the fader, which follows the pointer's absolute
// position.
void MixView::dragPanTo (int y)
{
    const auto strip = selectedStrip();
    if (!strip.isValid())
        return;
    // 80 pixels are worth 1.0, and upward is positive: from 0.0, 20 pixels up gives 0.25. From
    // 0.2, 100 pixels down gives -1.05, held at -1.0.
    const double value = juce::jlimit (-1.0, 1.0, (panDragStartY - y) / 80.0 + panDragStartValue);
    writeGestureValue (strip, "pan", std::round (value * 100.0) / 100.0);
}

void MixView::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const bool right = event.mods.isRightButtonDown();

    if (addBusButton.contains (p))
    {
        if (!allowEdit())
            return;
        const auto bus = document().addMixerBus();
        if (bus.isValid())
        {
            // Selected before the refresh below, so that the new layout is built with the new bus
            // as the selected strip.
            selectedStripId = bus[ids::id].toString();
            status ("Added " + bus[ids::name].toString() + ".");
        }
        refresh();
        return;
    }

    const int index = stripIndexAt (p);
    if (index < 0)
        return;
    // The refresh moves the selected strip's rectangles to this strip; without it the tests below
    // would check the controls of the strip selected before.
    if (strips[(size_t) index].id != selectedStripId)
    {
        selectedStripId = strips[(size_t) index].id;
        refresh();
    }
    grabKeyboardFocus();
    // Bound only now, because the refresh above rebuilds the records.
    const auto& hit = strips[(size_t) index];
    // The header takes the press either way: a left click only selects, a right click also opens
    // the track menu.
    if (hit.header.contains (p))
    {
        if (right)
            showTrackMenu (hit.tree, false);
        return;
    }

    auto strip = selectedStrip();
    if (selectedMuteButton.contains (p))
    {
        if (allowEdit())
            document().setStripMute (strip, !(bool) strip.getProperty (ids::mute, false));
        repaint();
        return;
    }
    if (selectedSoloButton.contains (p))
    {
        // Solo is passed to the callback and not written to the document here, so allowEdit is not
        // asked.
        if (strip[ids::role].toString() != "master" && onToggleSolo != nullptr)
            onToggleSolo (strip[ids::id].toString(), event.mods.isCtrlDown());
        return;
    }
    if (selectedOutputPlate.contains (p))
    {
        showOutputMenu (strip);
        return;
    }
    // The order of the tests matters: an empty slot opens the add menu with either button, and a
    // right click wins over the bypass box. Built-in inserts open their menu in place of an
    // editor.
    for (const auto& slot : insertSlots)
    {
        if (!slot.slotBounds.contains (p))
            continue;
        if (!slot.insert.isValid())
            showAddInsertMenu (slot.strip);
        else if (right)
            showInsertMenu (slot.insert);
        else if (slot.bypassBounds.contains (p))
        {
            if (allowEdit())
            {
                document().getUndoManager().beginNewTransaction ("bypass insert");
                juce::ValueTree (slot.insert)
                    .setProperty (ids::bypassed, !(bool) slot.insert.getProperty (ids::bypassed, false),
                                  document().undo());
            }
            // Rebuilds the slots being looped over, so slot must not be read after this; the
            // return below ends the loop.
            refresh();
        }
        else if (!slot.insert[ids::uid].toString().startsWith ("builtin:") && onShowInsertEditor != nullptr)
            onShowInsertEditor (slot.insert);
        else
            showInsertMenu (slot.insert);
        return;
    }
    if (selectedFader.contains (p))
    {
        beginValueGesture (strip, "gain", "Volume", "Set track volume");
        // Applies the press position at once, so a click without a move already sets the level.
        if (faderDragging)
            dragFaderTo (p.y);
        return;
    }
    if (selectedPanArea.contains (p))
    {
        beginValueGesture (strip, "pan", "Pan", "Set track pan");
        if (panDragging)
        {
            // The anchor must be set before dragPanTo, which measures from it. This first call has
            // no travel and writes the starting value, rounded to hundredths.
            panDragStartY = p.y;
            panDragStartValue = liveValue;
            dragPanTo (p.y);
        }
        return;
    }
    if (selectedSendArea.contains (p))
    {
        const auto* record = recordFor (strip);
        // Only a left press on a knob starts a drag. A right press, or a left press beside the
        // knobs, falls through to the sends menu.
        if (!right && record != nullptr)
            for (int k = 0; k < 2; ++k)
            {
                const auto& bus = k == 0 ? record->sendBusA : record->sendBusB;
                if (!nearKnob (k == 0 ? record->sendKnobA : record->sendKnobB, bus, p))
                    continue;
                if (!allowEdit())
                    return;
                document().getUndoManager().beginNewTransaction ("Set send level");
                auto send = findSend (strip, bus);
                // A knob can stand for a bus this strip does not send to yet. The send is then
                // added at the bottom of the range, -60 dB, so that the drag raises it from there.
                if (!send.isValid())
                {
                    juce::String error;
                    if (!document().addSend (strip, bus, -60.0, error))
                    {
                        status ("Send not added: " + error);
                        return;
                    }
                    // addSend reports only success, so the new node has to be looked up.
                    send = findSend (strip, bus);
                }
                sendDragKnob = k;
                sendDragBus = bus;
                sendDragStartY = p.y;
                sendDragStartDb = send.getProperty (ids::gainDb, -60.0);
                repaint();
                return;
            }
        showSendsMenu (strip);
    }
}

void MixView::mouseDrag (const juce::MouseEvent& event)
{
    const int y = event.getPosition().y;
    if (sendDragKnob >= 0)
    {
        auto send = findSend (selectedStrip(), sendDragBus);
        if (send.isValid())
        {
            // 120 pixels cover the full 66 dB from -60 to 6, or 0.55 dB a pixel: from -60, 60
            // pixels up gives -27.
            const double db = sendDragStartDb + (sendDragStartY - y) * 66.0 / 120.0;
            send.setProperty (ids::gainDb, roundToTenth (juce::jlimit (-60.0, 6.0, db)), document().undo());
        }
        repaint();
    }
    else if (faderDragging)
        dragFaderTo (y);
    else if (panDragging)
        dragPanTo (y);
}

void MixView::mouseUp (const juce::MouseEvent&)
{
    // The automation must get its end call before touchState and touchTarget are cleared, since
    // both decide that call.
    if (faderDragging || panDragging)
    {
        if (touchState == 1 && endAutomationGesture != nullptr)
            endAutomationGesture (touchTarget, liveValue);
        faderDragging = panDragging = false;
        touchState = 0;
        touchTarget = {};
        repaint();
    }
    else if (sendDragKnob >= 0)
    {
        sendDragKnob = -1;
        sendDragBus = {};
        repaint();
    }
}

// JUCE calls this after the second click's press and release, so the strip is already selected and
// its drag has ended. Knobs remove their send, the fader returns to 0 dB, and a name box starts a
// rename.
void MixView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const auto strip = selectedStrip();
    if (const auto* record = recordFor (strip))
        for (int k = 0; k < 2; ++k)
        {
            const auto& bus = k == 0 ? record->sendBusA : record->sendBusB;
            if (!nearKnob (k == 0 ? record->sendKnobA : record->sendKnobB, bus, p))
                continue;
            auto send = findSend (strip, bus);
            if (send.isValid() && allowEdit())
            {
                document().getUndoManager().beginNewTransaction ("Remove send");
                send.getParent().removeChild (send, document().undo());
                refresh();
            }
            return;
        }

    if (selectedFader.contains (p) && strip.hasType (ids::MIXTRACK))
    {
        const auto target = automationTargetFor (strip, "gain");
        // The reset is a complete gesture of its own: begin, one value and end for automation, or
        // one undo step when the view edits the project. A refusal changes nothing.
        const int r =
            beginAutomationGesture != nullptr
                ? beginAutomationGesture (
                      target, "Volume", displayedMixValue (strip, "gain", strip.getProperty (ids::gain, 0.0)))
                : 0;
        if (r == 1)
        {
            if (automationGestureValue != nullptr)
                automationGestureValue (target, 0.0);
            if (endAutomationGesture != nullptr)
                endAutomationGesture (target, 0.0);
        }
        else if (r == 0)
        {
            document().getUndoManager().beginNewTransaction ("Reset track volume");
            juce::ValueTree (strip).setProperty (ids::gain, 0.0, document().undo());
        }
        repaint();
        return;
    }

    for (const auto& s : strips)
        if (s.nameBox.contains (p))
        {
            // Copied because the refresh replaces the records that s refers to.
            const auto tree = s.tree;
            selectedStripId = s.id;
            refresh();
            startRename (tree, false);
            return;
        }
}

void MixView::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    auto shape = juce::MouseCursor::NormalCursor;
    if (addBusButton.contains (p))
        shape = juce::MouseCursor::PointingHandCursor;
    else
    {
        bool found = false;
        for (const auto& s : strips)
        {
            // Knobs are tested before the send area, so a point in both shows the drag cursor.
            // Insert slots are tried only when no strip control was hit.
            if (s.fader.contains (p) || s.panArea.contains (p) || nearKnob (s.sendKnobA, s.sendBusA, p) ||
                nearKnob (s.sendKnobB, s.sendBusB, p))
                shape = juce::MouseCursor::UpDownResizeCursor;
            else if (s.muteButton.contains (p) || s.soloButton.contains (p) ||
                     (!s.isMaster && s.outputPlate.contains (p)) || s.sendArea.contains (p))
                shape = juce::MouseCursor::PointingHandCursor;
            else
                continue;
            found = true;
            break;
        }
        if (!found)
            for (const auto& slot : insertSlots)
                if (slot.slotBounds.contains (p))
                {
                    shape = juce::MouseCursor::PointingHandCursor;
                    break;
                }
    }
    setMouseCursor (shape);
}

// Limits only the lower end; the upper end depends on the layout, and mouseWheelMove corrects it
// afterwards.
void MixView::setRackScroll (const juce::String& stripId, int first)
{
    for (auto& entry : rackScroll)
        if (entry.first == stripId)
        {
            entry.second = juce::jmax (0, first);
            return;
        }
    rackScroll.emplace_back (stripId, juce::jmax (0, first));
}

void MixView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto p = event.getPosition();
    for (const auto& s : strips)
    {
        if (!s.insertArea.contains (p))
            continue;
        if (wheel.deltaY == 0.0f)
            return;
        // Both are copied before rebuildStrips(), which replaces the record s points to.
        const auto id = s.id;
        const auto tree = s.tree;
        // One slot for each event, whatever the size of the wheel movement.
        setRackScroll (id, getRackScroll (id) + (wheel.deltaY < 0.0f ? 1 : -1));
        rebuildStrips();
        // Store the first slot the rack could show, so scrolling back answers at once.
        for (const auto& slot : insertSlots)
            if (slot.strip == tree && !slot.slotBounds.isEmpty())
            {
                // If slot 7 was asked for but the rack starts at slot 6, 6 is kept, and the next
                // turn back shows 5 instead of seeming to do nothing.
                setRackScroll (id, slot.index);
                break;
            }
        repaint();
        return;
    }
    juce::Component::mouseWheelMove (event, wheel);
}

bool MixView::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::F2Key)
        return false;
    // Without a selected strip the key is reported as unused, so JUCE can offer it to other
    // components.
    const auto strip = selectedStrip();
    if (!strip.isValid())
        return false;
    startRename (strip, true);
    return true;
}

bool MixView::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (effectPrefix);
}

void MixView::itemDragMove (const SourceDetails& details)
{
    const int index = stripIndexAt (details.localPosition);
    if (index != dropTargetIndex)
    {
        dropTargetIndex = index;
        repaint();
    }
}

void MixView::itemDragExit (const SourceDetails&)
{
    dropTargetIndex = -1;
    repaint();
}

void MixView::itemDropped (const SourceDetails& details)
{
    const int index = stripIndexAt (details.localPosition);
    dropTargetIndex = -1;
    repaint();
    if (index < 0 || pluginHost == nullptr)
        return;
    const auto effectId = details.description.toString().fromFirstOccurrenceOf (effectPrefix, false, false);
    // Instruments are skipped, and the match is by full identifier, not by name, which two plugins
    // may share.
    for (const auto& type : pluginHost->getKnownPlugins().getTypes())
        if (!type.isInstrument && type.createIdentifierString() == effectId)
        {
            // The use is reported only if the insert was really added.
            if (addInsert (strips[(size_t) index].tree, effectId, type.name) && onLibraryItemUsed != nullptr)
                onLibraryItemUsed (effectId);
            return;
        }
    status ("That effect is not in the plugin list. Rescan plugins and try again.");
}

void MixView::updateMeters()
{
    // Levels pair with strips by index, so a changed strip count starts them all again at 0.
    if (meterLevels.size() != strips.size())
        meterLevels.assign (strips.size(), 0.0f);
    bool changed = false;
    for (size_t i = 0; i < strips.size(); ++i)
    {
        // The previous level goes in with the slot, and the result becomes the next call's
        // previous level. A repaint is asked for only when at least one level changed.
        const auto level = takeMeterLevel (engine.meters, strips[i].meterSlot, meterLevels[i]);
        changed = changed || level != meterLevels[i];
        meterLevels[i] = level;
    }
    if (changed)
        repaint();
}
} // namespace mirelo
