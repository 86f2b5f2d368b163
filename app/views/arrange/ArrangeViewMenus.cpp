/*
 * Builds the arrange view's popup menus and carries out the items chosen from them. The track,
 * clip and lane builders fill a MenuContext with a reference to the project node and the lists
 * that item ids index into, and the matching handler later gets the id with that same context. The
 * project can change while a menu is open, so handlers resolve the reference again before they
 * touch a track, clip or lane, and stop when it yields an invalid tree. showContextMenu joins
 * builder and handler, and showMenu delivers the answer asynchronously. Toolbar actions come in by
 * name and act on the current selection or open a menu.
 */
#include "app/views/arrange/ArrangeView.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/DisabledMenuTooltipItem.h"
#include "design/app/AppHeader.h"

namespace mirelo
{
namespace
{
juce::String withEllipsis (const char* text)
{
    // The ellipsis is made from its code point, which keeps the literals plain ASCII, as
    // juce::String expects of a const char*.
    return juce::String (text) + juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
}
} // namespace

void ArrangeView::showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult)
{
    // The answer arrives later: it acts only while the view lives; the handlers re-resolve.
    juce::Component::SafePointer<ArrangeView> view (this);
    // JUCE reports 0 when a menu is dismissed without a choice, so real item ids have to start at
    // 1. Callers below capture a raw this inside onResult, which relies on the SafePointer test
    // running first.
    auto guarded = [view, onResult = std::move (onResult)] (int result)
    {
        if (view != nullptr && result != 0)
            onResult (result);
    };
    // Recorded before the isShowing test, so the menu and its callback are kept even when nothing
    // pops up.
    lastMenu = ShownMenu { menu, guarded };
    if (isShowing())
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), guarded);
}

//==============================================================================
juce::PopupMenu ArrangeView::buildTrackMenu (const juce::ValueTree& track, MenuContext& context)
{
    juce::PopupMenu menu;
    const auto project = document().getTree();
    const auto generation = controller.getGeneration();
    // Without a reference the returned menu is empty, and showTrackMenu, which tests
    // context.track, shows nothing.
    context.track = TrackRef::make (project, generation, track);
    if (!context.track)
        return menu;
    const bool editable = editableNow();
    menu.addItem (1, withEllipsis ("Rename"));

    // The clip is chosen with the playhead position at the time the menu is built. The reference
    // keeps that choice, so a moving playhead does not change the target while the menu is open.
    const auto clip = pianoRollClipFor (track);
    context.pianoRollClip = PatternClipRef::make (project, generation, clip);
    if (!clip.isValid() || !context.pianoRollClip)
    {
        menu.addItem (2, "Open Piano Roll", false);
    }
    else
    {
        // The list stays in the context because submenu ids are offsets into it. With three
        // instruments the ids run from pianoRollInstrumentBase to pianoRollInstrumentBase + 2, and
        // handleTrackMenu subtracts the base to find the channel.
        context.instruments = instrumentsOfPattern (context.pianoRollClip->patternId);
        const auto current = selectedChannelId != nullptr ? selectedChannelId() : juce::String();
        const auto& instruments = context.instruments;
        if (instruments.empty())
        {
            menu.addCustomItem (2, std::make_unique<DisabledMenuTooltipItem> ("Open Piano Roll",
                                                                              "Pattern has no instruments"));
        }
        else if (instruments.size() == 1)
        {
            // A single instrument needs no submenu: the item keeps id 2 and is ticked when that
            // channel is already the selected one.
            menu.addItem (2, "Open Piano Roll", editable, instruments.front().channelId == current);
        }
        else
        {
            juce::PopupMenu choices;
            for (size_t i = 0; i < instruments.size(); ++i)
                choices.addItem (pianoRollInstrumentBase + static_cast<int> (i), instruments[i].name,
                                 editable, instruments[i].channelId == current);
            menu.addSubMenu ("Open Piano Roll", choices, editable);
        }
    }

    menu.addSubMenu ("Add Automation Lane", automationLaneMenu (track, context), editable);
    menu.addSeparator();
    menu.addItem (3, "Delete Track", editable);
    menu.addSeparator();
    // Export does not change the project, so it depends only on its callback and not on editable.
    menu.addItem (4, withEllipsis ("Export song as MIDI"), onExportSongMidi != nullptr);
    return menu;
}

void ArrangeView::handleTrackMenu (int itemId, const MenuContext& context)
{
    // The sizes bound the two id ranges tested below, so an id past the end of a list matches
    // neither range and never indexes out of it.
    const auto instrumentCount = static_cast<int> (context.instruments.size());
    const auto choiceCount = static_cast<int> (context.choices.size());
    if (itemId == 4)
    {
        if (onExportSongMidi != nullptr)
            onExportSongMidi();
        return;
    }
    // Id 2 acts only with exactly one instrument; with none or several the channel would be
    // undefined or ambiguous.
    if (itemId == 2 && instrumentCount == 1)
    {
        openPianoRoll (context, context.instruments.front().channelId);
        return;
    }
    if (itemId >= pianoRollInstrumentBase && itemId < pianoRollInstrumentBase + instrumentCount)
    {
        openPianoRoll (context,
                       context.instruments[static_cast<size_t> (itemId - pianoRollInstrumentBase)].channelId);
        return;
    }
    if (itemId >= automationChoiceBase && itemId < automationChoiceBase + choiceCount)
    {
        // The id is passed on unreduced, because handleAddAutomationMenu subtracts
        // automationChoiceBase itself.
        handleAddAutomationMenu (itemId, context);
        return;
    }
    if (!context.track)
        return;
    // Only rename and delete use the track resolved here. The piano-roll and automation paths have
    // returned by now and do their own resolving.
    const auto track = context.track->resolve (document().getTree(), controller.getGeneration());
    if (!track.isValid())
        return;
    if (itemId == 1)
        startRename (track, context.nameBox);
    else if (itemId == 3)
        deleteTrack (track);
}

void ArrangeView::openPianoRoll (const MenuContext& context, const juce::String& channelId)
{
    // Checks again what the menu offered: editing is allowed, the clip still resolves, it still
    // refers to the same pattern, and the channel is still among that pattern's instruments. A
    // clip pointed at another pattern while the menu was open therefore opens nothing.
    if (!editAllowed ("Stop recording to change the piano-roll target.") || !context.pianoRollClip)
        return;
    const auto& ref = *context.pianoRollClip;
    const auto clip = ref.resolve (document().getTree(), controller.getGeneration());
    if (!clip.isValid() || clip[ids::ref].toString() != ref.patternId)
        return;
    const auto instruments = instrumentsOfPattern (ref.patternId);
    const bool stillPlays =
        std::any_of (instruments.begin(), instruments.end(),
                     [&channelId] (const ArrangeInstrument& i) { return i.channelId == channelId; });
    if (stillPlays && onOpenPianoRoll != nullptr)
        onOpenPianoRoll (clip, ref.patternId, channelId);
}

juce::ValueTree ArrangeView::pianoRollClipFor (const juce::ValueTree& track) const
{
    return arrangePianoRollClipFor (document().getTree(), track, playheadTick());
}

std::vector<ArrangeInstrument> ArrangeView::instrumentsOfPattern (const juce::String& patternId) const
{
    return arrangeInstrumentsOfPattern (document().getTree(), patternId);
}

//==============================================================================
std::vector<ArrangeView::AutomationChoice>
ArrangeView::automationChoicesFor (const juce::ValueTree& track) const
{
    // Extra choices go behind the strip's own, so they do not shift the menu ids of the strip
    // choices. Only ARRTRACK nodes are asked for extras.
    auto choices = arrangeStripAutomationChoices (document().getTree(), track);
    if (track.hasType (ids::ARRTRACK) && extraAutomationChoices != nullptr)
        for (auto& extra : extraAutomationChoices (track))
            choices.push_back (std::move (extra));
    return choices;
}

juce::PopupMenu ArrangeView::automationLaneMenu (const juce::ValueTree& track, MenuContext& context)
{
    juce::PopupMenu menu;
    // As a submenu of the track menu this finds the reference already made; opened on its own by
    // showAddAutomationMenu it has to make one.
    if (!context.track)
        context.track = TrackRef::make (document().getTree(), controller.getGeneration(), track);
    if (!context.track)
        return menu;
    context.choices = automationChoicesFor (track);
    if (context.choices.empty())
    {
        // The notice gets the id just below the choice range, so if it ever came back its index
        // would be -1 and the handler would ignore it.
        menu.addItem (automationChoiceBase - 1, "No automatable parameters", false);
        return menu;
    }
    const bool editable = editableNow();
    const auto automation = document().getTree().getChildWithName (ids::AUTOMATION);
    for (size_t i = 0; i < context.choices.size(); ++i)
    {
        const auto& choice = context.choices[i];
        // Lanes are looked up by target alone. A parameter that already has a lane is shown ticked
        // and disabled, so the menu does not offer a second lane for it.
        const bool exists = automation.getChildWithProperty (ids::target, choice.target).isValid();
        menu.addItem (automationChoiceBase + static_cast<int> (i), choice.label, editable && !exists, exists);
    }
    return menu;
}

void ArrangeView::handleAddAutomationMenu (int itemId, const MenuContext& context)
{
    const int index = itemId - automationChoiceBase;
    if (context.track && index >= 0 && index < static_cast<int> (context.choices.size()))
        addAutomationLaneFor (*context.track, context.choices[static_cast<size_t> (index)]);
}

bool ArrangeView::addAutomationLaneFor (const TrackRef& ref, const AutomationChoice& choice)
{
    // Returns true only after a lane has been added. Each earlier exit leaves the selection and
    // the expanded tracks as they were.
    if (!editAllowed ("Stop recording before editing automation."))
        return false;
    const auto track = ref.resolve (document().getTree(), controller.getGeneration());
    if (!track.isValid())
        return false;
    // The choice may have gone stale while the menu was open, so it must appear in a freshly built
    // list with the same target, label and strip. The value is left out of the comparison, so a
    // parameter that moved in the meantime still matches.
    const auto current = automationChoicesFor (track);
    const bool offered = std::any_of (current.begin(), current.end(),
                                      [&choice] (const AutomationChoice& c) {
                                          return c.target == choice.target && c.label == choice.label &&
                                                 c.stripId == choice.stripId;
                                      });
    if (!offered)
        return false;
    const auto lane =
        document().addAutomationLane (choice.target, choice.label, choice.value, "Add automation lane");
    if (!lane.isValid())
        return false;
    // expandedTracks is keyed by mixer strip id, the same key the Automation toolbar action
    // toggles. The selection moves to the new lane and its point 0 before refreshFromProject, so
    // the refresh already runs with it.
    expandedTracks.addIfNotAlreadyThere (track[ids::mixer].toString());
    selectedTrack = track;
    selectedClip = {};
    selectedLane = lane;
    selectedPoint = 0;
    refreshFromProject();
    return true;
}

//==============================================================================
juce::PopupMenu ArrangeView::buildClipMenu (const juce::ValueTree& item, juce::int64 tick,
                                            MenuContext& context)
{
    juce::PopupMenu menu;
    context.clip = ClipRef::make (document().getTree(), controller.getGeneration(), item);
    if (!context.clip)
        return menu;
    // The slice position is fixed when the menu opens, so moving the pointer to an item does not
    // shift it. A tick left of the origin, such as -40, becomes 0 before it is snapped.
    context.sliceTick = snapTick (juce::jmax<juce::int64> (0, tick), snapStepTicks(), false);
    const bool editable = editableNow();
    // Ids do not follow display order; handleClipMenu switches on the id, so items may be
    // reordered as long as their ids stay.
    if (context.clip->itemType == "pattern")
    {
        menu.addItem (1, "Slice at Pointer", editable);
        menu.addItem (2, "Duplicate as New Pattern", editable);
        menu.addItem (4, withEllipsis ("Bounce to playlist"), editable && onBounceToPlaylist != nullptr);
        menu.addSeparator();
    }
    menu.addItem (3, "Delete Clip", editable);
    menu.addSeparator();
    menu.addItem (5, withEllipsis ("Export song as MIDI"), onExportSongMidi != nullptr);
    return menu;
}

void ArrangeView::handleClipMenu (int itemId, const MenuContext& context)
{
    if (!context.clip)
        return;
    // Resolved once for the whole switch: when the clip has gone no item acts, export included.
    const auto clip = context.clip->resolve (document().getTree(), controller.getGeneration());
    if (!clip.isValid())
        return;
    switch (itemId)
    {
        case 5:
            if (onExportSongMidi != nullptr)
                onExportSongMidi();
            break;
        case 1:
            sliceClipAt (clip, context.sliceTick);
            break;
        case 2:
            duplicateAsNewPattern (clip);
            break;
        case 4:
            // Pattern id and start are read from the live clip, so a clip moved while the menu was
            // open is bounced at its present position.
            if (onBounceToPlaylist != nullptr)
                onBounceToPlaylist (clip[ids::ref].toString(), static_cast<juce::int64> (clip[ids::start]));
            break;
        case 3:
            deleteClipItem (clip);
            break;
        default:
            break;
    }
}

//==============================================================================
juce::PopupMenu ArrangeView::buildAutomationLaneMenu (const juce::ValueTree& lane, MenuContext& context)
{
    juce::PopupMenu menu;
    const auto automation = document().getTree().getChildWithName (ids::AUTOMATION);
    // The lane must be a direct child of this project's AUTOMATION node. Otherwise context.lane
    // stays empty and the menu is not shown.
    if (!lane.hasType (ids::LANE) || !automation.isValid() || lane.getParent() != automation)
        return menu;
    context.lane = LaneRef { controller.getGeneration(), lane[ids::target].toString() };
    // The state shown in the label is remembered, and the handler sets its opposite rather than
    // toggling the live value. After "Disable Automation" the lane is asked to be disabled even if
    // something else disabled it meanwhile. A missing property counts as enabled.
    context.laneEnabled = lane.getProperty (ids::enabled, true);
    const bool editable = editableNow();
    menu.addItem (1, context.laneEnabled ? "Disable Automation" : "Enable Automation", editable);
    menu.addSeparator();
    menu.addItem (2, "Delete Automation Lane", editable);
    return menu;
}

void ArrangeView::handleAutomationLaneMenu (int itemId, const MenuContext& context)
{
    if (!context.lane)
        return;
    const auto lane = context.lane->resolve (document().getTree(), controller.getGeneration());
    if (!lane.isValid())
        return;
    if (itemId == 1)
    {
        if (document().setLaneEnabled (lane, !context.laneEnabled))
            refreshFromProject();
    }
    else if (itemId == 2 && document().deleteAutomationLane (lane))
    {
        // ValueTree equality compares the underlying node, so the handle still matches
        // selectedLane after the node has left the project. A selectedPoint of -1 stands for no
        // point.
        if (lane == selectedLane)
        {
            selectedLane = {};
            selectedPoint = -1;
        }
        refreshFromProject();
    }
}

//==============================================================================
juce::PopupMenu ArrangeView::buildSnapMenu()
{
    juce::PopupMenu menu;
    // Ids are the enum value plus one because 0 means dismissed: id 3 stands for SnapDivision
    // value 2, and handleSnapMenu subtracts the one again.
    for (int k = 1; k <= 7; ++k)
        menu.addItem (k, snapDivisionName (static_cast<SnapDivision> (k - 1)));
    return menu;
}

void ArrangeView::handleSnapMenu (int itemId)
{
    if (itemId >= 1 && itemId <= 7 && onSnapDivisionChosen != nullptr)
        onSnapDivisionChosen (static_cast<SnapDivision> (itemId - 1));
}

// The context moves into the callback, so its references and choice lists live for as long as the
// answer is pending.
void ArrangeView::showContextMenu (juce::PopupMenu menu, bool madeReference, MenuContext context,
                                   void (ArrangeView::*handler) (int, const MenuContext&))
{
    // A menu whose node cannot be referenced is not shown at all.
    if (madeReference)
        showMenu (std::move (menu), this,
                  [this, handler, context = std::move (context)] (int id)
                  { (this->*handler) (id, context); });
}

void ArrangeView::showTrackMenu (juce::ValueTree track, juce::Rectangle<int> nameBox)
{
    MenuContext context;
    context.nameBox = nameBox;
    auto menu = buildTrackMenu (track, context);
    // Read before the call below moves the context away, so the test never looks at a moved-from
    // object.
    const bool made = context.track.has_value();
    showContextMenu (std::move (menu), made, std::move (context), &ArrangeView::handleTrackMenu);
}

void ArrangeView::showClipMenu (juce::ValueTree item, juce::int64 tick)
{
    MenuContext context;
    auto menu = buildClipMenu (item, tick, context);
    const bool made = context.clip.has_value();
    showContextMenu (std::move (menu), made, std::move (context), &ArrangeView::handleClipMenu);
}

void ArrangeView::showAutomationLaneMenu (juce::ValueTree lane)
{
    MenuContext context;
    auto menu = buildAutomationLaneMenu (lane, context);
    const bool made = context.lane.has_value();
    showContextMenu (std::move (menu), made, std::move (context), &ArrangeView::handleAutomationLaneMenu);
}

void ArrangeView::showAddAutomationMenu (juce::ValueTree track)
{
    MenuContext context;
    auto menu = automationLaneMenu (track, context);
    const bool made = context.track.has_value();
    showContextMenu (std::move (menu), made, std::move (context), &ArrangeView::handleAddAutomationMenu);
}

void ArrangeView::handleToolbarAction (const juce::String& name)
{
    if (name == "Duplicate")
    {
        // Shares its path with item 2 of the clip menu, but works on the selected clip instead of
        // a resolved reference.
        duplicateAsNewPattern (selectedClip);
    }
    else if (name == "Pop out Timeline")
    {
        if (onPopOut != nullptr)
            onPopOut();
    }
    else if (name == "Audio tools")
    {
        if (selectedClip.isValid())
            showClipMenu (selectedClip, playheadTick());
    }
    else if (name == "Automation")
    {
        if (!selectedTrack.isValid())
            return;
        const auto stripId = selectedTrack[ids::mixer].toString();
        // Acts as a toggle: a strip id present in the list means that the track's automation is
        // unfolded.
        if (expandedTracks.contains (stripId))
            expandedTracks.removeString (stripId);
        else
            expandedTracks.add (stripId);
        refreshFromProject();
    }
    else if (name.contains ("Bar") || name == "Arrangement options")
    {
        // Any action name containing "Bar" lands here. The snap menu refers to no project node, so
        // it goes straight to showMenu with the toolbar as its target.
        showMenu (buildSnapMenu(), &getToolbar(), [this] (int id) { handleSnapMenu (id); });
    }
}
} // namespace mirelo
