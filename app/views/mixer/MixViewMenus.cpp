/*
 * Builds the mixer's popup menus and carries out the choices, along with renaming and bus
 * deletion. Each show method numbers its items, captures the lists behind those numbers and hands
 * an apply method to showMenu, which guards the delayed result. The apply methods repeat the
 * checks on document and edit permission as needed, because the project can change while a menu is
 * open. Successful edits that change what the strips show end in refresh(), and failures that come
 * with an error text are passed to the status line.
 */
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"

#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"

namespace mirelo
{
void MixView::showMenu (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    // A result acts only while the view lives and the same document is open.
    juce::WeakReference<MixView> view (this);
    const auto generation = controller.getGeneration();
    auto guarded = [view, generation, onResult = std::move (onResult)] (int result)
    {
        // The view is tested first because the generation check reads through it. Result 0 is a
        // menu closed without a choice, so no item may use 0 as its id.
        if (view == nullptr || result == 0 || view->controller.getGeneration() != generation)
            return;
        onResult (result);
    };
    // Kept before the visibility test, so a menu can be inspected and its result applied without
    // being opened on screen.
    lastMenu = ShownMenu { menu, guarded };
    if (isShowing())
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), guarded);
}

void MixView::showAddInsertMenu (const juce::ValueTree& strip)
{
    const auto types = pluginHost != nullptr ? pluginHost->getKnownPlugins().getTypes()
                                             : juce::Array<juce::PluginDescription>();
    auto device = PatternsView::buildDeviceMenu (types, 0);
    // The sorted list is captured by value: an id then still points to the plugin the user saw,
    // even if the list of known plugins changes while the menu is open.
    showMenu (device.menu,
              [this, strip, sorted = device.sorted] (int r) { applyAddInsertResult (strip, sorted, r); });
}

// Ids 1 to 3 are fixed entries, and plugins start at 100, so 103 picks sorted[3]. An id past the
// end of the list does nothing.
void MixView::applyAddInsertResult (const juce::ValueTree& strip,
                                    const juce::Array<juce::PluginDescription>& sorted, int r)
{
    if (r == 1)
        addInsert (strip, "builtin:gain", "Gain (built-in)");
    else if (r == 2)
        addInsert (strip, "builtin:lopass", "Low-pass");
    else if (r == 3)
    {
        if (onScanPlugins != nullptr)
            onScanPlugins();
    }
    else if (r >= 100 && r - 100 < sorted.size())
        addInsert (strip, sorted[r - 100].createIdentifierString(), sorted[r - 100].name);
}

bool MixView::addInsert (const juce::ValueTree& strip, const juce::String& uid, const juce::String& name)
{
    if (!belongsToDocument (strip) || !allowEdit())
        return false;
    int count = 0;
    // Sends are children of the same strip, so only INSERT nodes are counted. With 99 inserts one
    // more fits; with 100 it is refused.
    for (const auto& child : strip)
        count += child.hasType (ids::INSERT) ? 1 : 0;
    if (count >= maxInserts)
    {
        status ("That track already has the most effects it can hold.");
        return false;
    }
    document().getUndoManager().beginNewTransaction ("add insert");
    juce::ValueTree insert (ids::INSERT);
    // The new node is filled without undo because it is not part of the project yet. Only the
    // append is recorded, so one undo removes the insert with all its properties.
    insert.setProperty (ids::id, juce::Uuid().toString(), nullptr);
    insert.setProperty (ids::uid, uid, nullptr);
    if (name.isNotEmpty())
        insert.setProperty (ids::name, name, nullptr);
    juce::ValueTree (strip).appendChild (insert, document().undo());
    // Must stay last: itemDropped passes a reference into the strip records, which the refresh
    // rebuilds, so strip must not be read after it.
    refresh();
    return true;
}

// The ids follow the cases in applyInsertResult and not the order on screen: Remove is 3 although
// it is shown last.
void MixView::showInsertMenu (const juce::ValueTree& insert)
{
    juce::PopupMenu menu;
    const bool bypassed = insert.getProperty (ids::bypassed, false);
    menu.addItem (1, bypassed ? "Un-bypass" : "Bypass");
    menu.addItem (2, juce::String (juce::CharPointer_UTF8 ("Show / hide editor\xe2\x80\xa6")),
                  !insert[ids::uid].toString().startsWith ("builtin:"));
    menu.addSeparator();
    menu.addItem (4, "Move up");
    menu.addItem (5, "Move down");
    menu.addSeparator();
    menu.addItem (3, "Remove");
    showMenu (menu, [this, insert] (int r) { applyInsertResult (insert, r); });
}

void MixView::applyInsertResult (const juce::ValueTree& insert, int r)
{
    // The insert was captured when the menu opened and may have been removed since; a node outside
    // the open document is ignored.
    if (!belongsToDocument (insert))
        return;
    // Handled before allowEdit because showing an editor does not change the project here, so it
    // also works while editing is refused.
    if (r == 2)
    {
        if (onShowInsertEditor != nullptr)
            onShowInsertEditor (insert);
        return;
    }
    if (!allowEdit())
        return;
    // The flag is read again now and not taken from the menu text, so the choice toggles the state
    // at this moment.
    if (r == 1)
    {
        document().getUndoManager().beginNewTransaction ("bypass insert");
        juce::ValueTree (insert).setProperty (
            ids::bypassed, !(bool) insert.getProperty (ids::bypassed, false), document().undo());
        refresh();
    }
    else if (r == 3)
    {
        document().removeInsert (insert);
        refresh();
    }
    else if (r == 4 || r == 5)
        moveInsert (insert, r == 4 ? -1 : 1);
}

// A delta of -1 moves the insert up and 1 moves it down. The view is rebuilt only when the
// document's method returns true.
void MixView::moveInsert (const juce::ValueTree& insert, int delta)
{
    if (document().moveInsert (insert, delta))
        refresh();
}

// The master gets no output menu. Other strips are offered buses and the master, but not
// themselves.
void MixView::showOutputMenu (const juce::ValueTree& strip)
{
    if (!strip.isValid() || strip[ids::role].toString() == "master")
        return;
    const auto sendTo = strip[ids::sendTo].toString();
    juce::StringArray idList;
    juce::PopupMenu menu;
    for (const auto& child : document().getTree().getChildWithName (ids::MIXER))
    {
        const auto role = child[ids::role].toString();
        if (!child.hasType (ids::MIXTRACK) || (role != "bus" && role != "master") || child == strip)
            continue;
        const auto id = child[ids::id].toString();
        idList.add (id);
        // The id is taken after the add, so it is the list position plus 1: the first entry gets 1
        // and is read back as idList[0]. This keeps 0 free for a dismissed menu.
        menu.addItem (idList.size(), child.hasProperty (ids::name) ? child[ids::name].toString() : id, true,
                      id == sendTo);
    }
    showMenu (menu, [this, strip, idList] (int r) { applyOutputResult (strip, idList, r); });
}

void MixView::applyOutputResult (const juce::ValueTree& strip, const juce::StringArray& idList, int r)
{
    if (r < 1 || r > idList.size() || !belongsToDocument (strip) || !allowEdit())
        return;
    juce::String error;
    // The document can refuse a route offered by the menu; its error text is then shown and the
    // view is left as it is.
    if (document().routeStrip (strip, idList[r - 1], error))
    {
        status (juce::String (juce::CharPointer_UTF8 ("Output routed \xe2\x86\x92 ")) +
                stripNameForId (document(), idList[r - 1]) + ".");
        refresh();
    }
    else
    {
        status ("Output unchanged: " + error);
    }
}

void MixView::showSendsMenu (const juce::ValueTree& strip)
{
    if (!strip.isValid())
        return;
    juce::PopupMenu menu;
    juce::StringArray sendTargets;
    for (const auto& child : strip)
        if (child.hasType (ids::SEND))
        {
            // Here the id is taken before the add, so it is 200 plus the index: the second send
            // gets 201 and is read back as sendTargets[1].
            menu.addItem (200 + sendTargets.size(),
                          juce::String (juce::CharPointer_UTF8 ("Remove send \xe2\x86\x92 ")) +
                              stripNameForId (document(), child[ids::target].toString()));
            sendTargets.add (child[ids::target].toString());
        }
    if (!sendTargets.isEmpty())
        menu.addSeparator();

    const auto ownId = strip[ids::id].toString();
    const auto masterId = ProjectDocument::findMasterStripId (document().getTree());
    juce::StringArray candidates;
    juce::PopupMenu addTo;
    for (const auto& child : document().getTree().getChildWithName (ids::MIXER))
    {
        const auto id = child[ids::id].toString();
        // Leaves out the strip itself, the master, strips that are not buses and buses already
        // sent to, so the menu does not offer a second send to the same bus.
        if (!child.hasType (ids::MIXTRACK) || id == ownId || id == masterId ||
            child[ids::role].toString() != "bus" || findSend (strip, id).isValid())
            continue;
        addTo.addItem (300 + candidates.size(),
                       child.hasProperty (ids::name) ? child[ids::name].toString() : id);
        candidates.add (id);
    }
    // Stays visible but disabled when no bus is left to add.
    menu.addSubMenu ("Add send to", addTo, !candidates.isEmpty());
    showMenu (menu, [this, strip, sendTargets, candidates] (int r)
              { applySendsResult (strip, sendTargets, candidates, r); });
}

// Ids from 200 remove a send and ids from 300 add one: 301 adds a send to candidates[1].
void MixView::applySendsResult (const juce::ValueTree& strip, const juce::StringArray& sendTargets,
                                const juce::StringArray& candidates, int r)
{
    if (!belongsToDocument (strip) || !allowEdit())
        return;
    if (r >= 200 && r - 200 < sendTargets.size())
    {
        // The send found again by its target: the menu's index may be stale.
        auto send = findSend (strip, sendTargets[r - 200]);
        if (!send.isValid())
            return;
        document().getUndoManager().beginNewTransaction ("remove send");
        juce::ValueTree (strip).removeChild (send, document().undo());
        refresh();
    }
    else if (r >= 300 && r - 300 < candidates.size())
    {
        juce::String error;
        // A send added from the menu starts at -6 dB, whereas one added by pressing its knob
        // starts at -60 dB.
        if (document().addSend (strip, candidates[r - 300], -6.0, error))
            refresh();
        else
            status ("Send not added: " + error);
    }
}

void MixView::showTrackMenu (const juce::ValueTree& strip, bool viaShortcut)
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::String (juce::CharPointer_UTF8 ("Rename\xe2\x80\xa6")));
    menu.addSeparator();
    // The entry is enabled only for a bus while editing is allowed; deleteBus checks both again
    // when the choice arrives.
    menu.addItem (2, "Delete Bus", strip[ids::role].toString() == "bus" && (canEdit == nullptr || canEdit()));
    showMenu (menu, [this, strip, viaShortcut] (int r) { applyTrackResult (strip, viaShortcut, r); });
}

void MixView::applyTrackResult (const juce::ValueTree& strip, bool viaShortcut, int r)
{
    if (!belongsToDocument (strip))
        return;
    if (r == 1)
        startRename (strip, viaShortcut);
    else if (r == 2)
        deleteBus (strip);
}

// Does nothing when the strip is invalid, its name box has no area or no editor is connected.
// Otherwise it opens the editor, and the name is written later by the function passed along.
void MixView::startRename (const juce::ValueTree& strip, bool viaShortcut)
{
    const auto r = nameEditorBounds (strip, viaShortcut);
    if (!strip.isValid() || r.getWidth() <= 0 || r.getHeight() <= 0 || beginNameEditing == nullptr)
        return;
    renameStrip = strip;
    renameViaShortcut = viaShortcut;
    const auto shownName =
        strip.hasProperty (ids::name) ? strip[ids::name].toString() : juce::String ("Track");
    // The stored text as it was at the start: a strip without a name shows "Track", and an edit
    // left at "Track" must not name it.
    const auto storedName = strip[ids::name].toString();
    juce::WeakReference<MixView> view (this);
    // The box is inset by 3 pixels at the top and bottom: a height of 20 gives an editor of 14,
    // and heights under 6 give 0.
    beginNameEditing ({ r.getX(), r.getY() + 3, r.getWidth(), juce::jmax (r.getHeight() - 6, 0) }, shownName,
                      [view, strip, storedName, shownName] (const juce::String& edited)
                      {
                          if (view == nullptr)
                              return;
                          // The edit is dropped if the strip has left the document, if its name
                          // changed while the editor was open, or if the trimmed text equals the
                          // name shown. The rename state is cleared and the view refreshed in each
                          // case.
                          if (view->belongsToDocument (strip) && strip[ids::name].toString() == storedName &&
                              edited.trim() != shownName)
                              view->document().rename (strip, edited);
                          view->renameStrip = {};
                          view->refresh();
                      });
}

// Deletes a bus and moves the selection to a neighbour. The edit check comes first, so a refusal
// is reported before the strip is looked at.
bool MixView::deleteBus (const juce::ValueTree& strip)
{
    if (canEdit != nullptr && !canEdit())
    {
        if (onEditRefused != nullptr)
            onEditRefused();
        return false;
    }
    const auto mixer = document().getTree().getChildWithName (ids::MIXER);
    const int i = mixer.indexOf (strip);
    // An index below 0 means the strip is not in the open project's mixer; anything but a bus is
    // refused too.
    if (i < 0 || strip[ids::role].toString() != "bus")
        return false;
    // Picked before the deletion, while the strip's index still exists. With A, B and C in the
    // mixer, deleting B selects C and deleting C selects B. With no neighbour the tree is invalid,
    // its id reads as empty and nothing is selected.
    auto neighbour = i + 1 < mixer.getNumChildren() ? mixer.getChild (i + 1)
                                                    : (i > 0 ? mixer.getChild (i - 1) : juce::ValueTree());
    if (!document().deleteMixerBus (strip))
        return false;
    selectedStripId = neighbour[ids::id].toString();
    renameStrip = {};
    refresh();
    return true;
}

// Tests the same conditions as deleteBus but does not call onEditRefused, so asking whether
// deletion is possible shows no message.
bool MixView::canDeleteSelectedBus() const
{
    const auto strip = selectedStrip();
    return strip.isValid() && strip[ids::role].toString() == "bus" && (canEdit == nullptr || canEdit());
}

bool MixView::deleteSelectedBus()
{
    return deleteBus (selectedStrip());
}
} // namespace mirelo
