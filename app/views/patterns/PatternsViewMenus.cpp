/*
 * Builds the pop-up menus of the patterns view and carries out what the user picks. A build method
 * numbers the entries, a show method collects the target in a MenuContext, and showMenu later
 * passes the chosen number and that context to the matching handle method. The numbers tie build
 * and handle together, so a change on one side needs the same change on the other. Because the
 * answer comes after the show call has returned, the handlers that act on a tree item first check
 * that it still belongs to the open project. Renaming in place and choosing a sample also finish
 * in callbacks and repeat such checks.
 */
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/InlineNameEditor.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/patterns/StepNotes.h"

#include <algorithm>

namespace mirelo
{
namespace
{
// The suffix is written as escaped UTF-8 bytes, so it has to pass through CharPointer_UTF8; the
// plain String constructor is meant for ASCII text.
juce::String ellipsis (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text)) +
           juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}
} // namespace

// Mode 1 lists instruments, any other value effects. Ids below 100 are fixed entries; from 100 up,
// the id minus 100 is an index into result.sorted, so the caller must keep that list together with
// the menu.
PatternsView::DeviceMenu
PatternsView::buildDeviceMenu (const juce::Array<juce::PluginDescription>& descriptions, int mode)
{
    DeviceMenu result;
    const bool instruments = mode == 1;
    auto& menu = result.menu;
    menu.addSectionHeader ("Built-in");
    if (instruments)
        menu.addItem (1, "Sampler");
    else
    {
        menu.addItem (1, "Gain (built-in)");
        menu.addItem (2, "Low-pass filter");
    }
    for (const auto& d : descriptions)
        if (d.isInstrument == instruments)
            result.sorted.add (d);
    // Sorting has to be finished before the loop below hands out ids. Names are compared without
    // case first; the further fields break ties, so plugins of the same name keep a stable order
    // between openings.
    std::sort (result.sorted.begin(), result.sorted.end(),
               [] (const auto& a, const auto& b)
               {
                   const auto key = [] (const juce::PluginDescription& d)
                   {
                       return std::make_tuple (d.name.toLowerCase(), d.name, d.pluginFormatName,
                                               d.createIdentifierString(), d.fileOrIdentifier);
                   };
                   return key (a) < key (b);
               });

    juce::PopupMenu others;
    bool ownHeader = false;
    // The index i counts through the whole sorted list for both the main menu and the submenu, so
    // an id is unique whichever of them shows it.
    for (int i = 0; i < result.sorted.size(); ++i)
    {
        const auto& d = result.sorted.getReference (i);
        if (d.manufacturerName.trim().equalsIgnoreCase ("Corvane"))
        {
            if (!ownHeader)
            {
                menu.addSeparator();
                menu.addSectionHeader ("Corvane");
                ownHeader = true;
            }
            menu.addItem (100 + i, d.name);
        }
        else
        {
            others.addItem (100 + i, d.name);
        }
    }
    menu.addSeparator();
    if (others.getNumItems() > 0)
        menu.addSubMenu ("Third-party plugins", others);
    // For instruments the wording depends on the filtered list: if just effects are known, it
    // still offers a first scan. For effects, any known plugin is enough for the rescan text.
    const bool nothingFound = instruments ? result.sorted.isEmpty() : descriptions.isEmpty();
    menu.addItem (3, ellipsis (nothingFound ? "Scan for plugins" : "Rescan for plugins"));
    return result;
}

PatternsView::MenuContext PatternsView::menuContextFor (const juce::ValueTree& item) const
{
    MenuContext context;
    context.item = item;
    // Comes from the strict selection and is empty when no pattern is selected.
    // handleInstrumentMenu relies on this to refuse opening the piano roll.
    context.patternId = selectedPattern()[ids::id].toString();
    context.generation = controller.getGeneration();
    return context;
}

// The generation recorded when the menu opened must still be the controller's, and the item must
// still be owned by this view's project.
bool PatternsView::contextHolds (const MenuContext& context) const
{
    return context.generation == controller.getGeneration() && ownsTree (context.item);
}

juce::PopupMenu PatternsView::buildPatternMenu (const juce::ValueTree&)
{
    // An unset canBounce or canEdit counts as permission. The playlist entry needs both bounce
    // callbacks, because bounce already includes the one for files.
    const bool bounce = onBounceToFile != nullptr && (!canBounce || canBounce());
    juce::PopupMenu menu;
    menu.addItem (1, "Add to Arrange");
    menu.addItem (2, ellipsis ("Rename"));
    menu.addItem (4, ellipsis ("Bounce to file"), bounce);
    menu.addItem (5, ellipsis ("Bounce to playlist"), bounce && onBounceToPlaylist != nullptr);
    menu.addSeparator();
    menu.addItem (3, "Delete Pattern", !canEdit || canEdit());
    return menu;
}

void PatternsView::handlePatternMenu (int itemId, const MenuContext& context)
{
    // A late answer must not act on a pattern of another document or one that has gone.
    if (!contextHolds (context))
        return;
    const auto id = context.item[ids::id].toString();
    switch (itemId)
    {
        case 1:
            addPatternToArrange (id);
            break;
        case 2:
            // The same pattern can be renamed on its tab or in the title; the surface stored by
            // showPatternMenu decides where the editor opens.
            startRename (context.item, context.surface);
            break;
        case 3:
            deleteItem (context.item);
            break;
        case 4:
            // The callbacks are tested again here, although the entry was disabled without them,
            // since they are read anew when the answer arrives.
            if (onBounceToFile)
                onBounceToFile (id);
            break;
        case 5:
            if (onBounceToPlaylist)
                onBounceToPlaylist (id);
            break;
        default:
            break;
    }
}

// The kind of instrument decides which entries exist: "plugin" adds the editor and "sampler" the
// sample chooser. Recording and pan appear in the drawing shell alone.
juce::PopupMenu PatternsView::buildInstrumentMenu (const juce::ValueTree& channel)
{
    const auto kind = channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString();
    const auto id = channel[ids::id].toString();
    juce::PopupMenu menu;
    menu.addItem (1, ellipsis ("Rename"));
    menu.addItem (2, "Open Piano Roll", selectedPattern().isValid() && id.isNotEmpty());
    if (kind == "plugin")
        menu.addItem (3, ellipsis ("Open editor"));
    if (kind == "sampler")
        menu.addItem (4, ellipsis ("Set sample"));
    menu.addSeparator();
    if (drawingShell)
    {
        // The entry is enabled only for channels whose rack view is not "audio" and when a record
        // callback is set. The tick shows whether this channel is being recorded into right now.
        menu.addItem (6, "Arm for recording",
                      channel[ids::corvaneRackView].toString() != "audio" && onRecordInstrument != nullptr,
                      isRecordingInto && isRecordingInto (id));
        menu.addItem (7, "Pan left");
        menu.addItem (8, "Pan centre");
        menu.addItem (9, "Pan right");
        menu.addSeparator();
    }
    menu.addItem (5, "Delete Instrument", !canEdit || canEdit());
    return menu;
}

void PatternsView::handleInstrumentMenu (int itemId, const MenuContext& context)
{
    if (!contextHolds (context))
        return;
    const auto id = context.item[ids::id].toString();
    // Surface 2 makes renameBounds look for the name label of a row.
    if (itemId == 1)
        startRename (context.item, 2);
    else if (itemId == 2 && onOpenPianoRoll && context.patternId.isNotEmpty())
        onOpenPianoRoll (context.patternId, id);
    else if (itemId == 3 && onOpenInstrumentEditor)
        onOpenInstrumentEditor (context.item);
    else if (itemId == 4)
        setSample (context.item);
    else if (itemId == 6 && onRecordInstrument)
        onRecordInstrument (id);
    else if (itemId >= 7 && itemId <= 9 && editAllowed())
    {
        controller.getDocument().getUndoManager().beginNewTransaction ("Set instrument pan");
        // Subtracting 8.0 turns the three ids into pan positions: 7 gives -1, 8 gives 0 and 9
        // gives 1. The transaction opened before it makes the change an undo step of its own.
        setInstrumentPan (context.item, itemId - 8.0, controller.getDocument().undo());
        repaint();
    }
    else if (itemId == 5)
        deleteItem (context.item);
}

// Without a plugin host the list is empty, and the menu still offers the sampler and the scan
// entry.
PatternsView::DeviceMenu PatternsView::buildAddInstrumentMenu() const
{
    return buildDeviceMenu (pluginHost != nullptr ? pluginHost->getKnownPlugins().getTypes()
                                                  : juce::Array<juce::PluginDescription>(),
                            1);
}

void PatternsView::handleAddInstrumentMenu (int itemId, const MenuContext& context)
{
    if (!contextHolds (context) || !context.item.hasType (ids::PATTERN))
        return;
    if (itemId == 1)
        addSamplerInstrument (context.item);
    else if (itemId == 3 && onScanPlugins)
        onScanPlugins();
    else if (itemId >= 100 && itemId - 100 < context.sorted.size() &&
             context.sorted.getReference (itemId - 100).isInstrument)
        addPluginInstrument (context.item, context.sorted.getReference (itemId - 100));
}

// Returns at once; the handler runs when the menu closes. The safe pointer covers a view deleted
// in the meantime, and a result of 0 means that nothing was picked, which is why entry ids start
// at 1.
void PatternsView::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                             void (PatternsView::*handler) (int, const MenuContext&), MenuContext context)
{
    juce::Component::SafePointer<PatternsView> safe (this);
    menu.showMenuAsync (options,
                        [safe, handler, context = std::move (context)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                (safe.getComponent()->*handler) (result, context);
                        });
}

void PatternsView::showPatternMenu (const juce::ValueTree& pattern, int surface)
{
    auto context = menuContextFor (pattern);
    context.surface = surface;
    showMenu (buildPatternMenu (pattern),
              juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
              &PatternsView::handlePatternMenu, std::move (context));
}

void PatternsView::showInstrumentMenu (const juce::ValueTree& channel)
{
    showMenu (buildInstrumentMenu (channel),
              juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
              &PatternsView::handleInstrumentMenu, menuContextFor (channel));
}

void PatternsView::showAddInstrumentMenu()
{
    // Takes the shown pattern, including the fallback to the first one, so an instrument can be
    // added without an explicit selection.
    const auto pattern = currentPattern();
    if (!pattern.isValid())
        return;
    auto device = buildAddInstrumentMenu();
    auto context = menuContextFor (pattern);
    // Must be the list that belongs to this very menu, as handleAddInstrumentMenu resolves the ids
    // from 100 up against it.
    context.sorted = device.sorted;
    showMenu (device.menu,
              juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                  localAreaToGlobal (addInstrumentButton)),
              &PatternsView::handleAddInstrumentMenu, std::move (context));
}

// Fills stripIds in step with the menu: entry id n belongs to stripIds[n - 1]. Strips of another
// type are left out of both, so the numbering has no holes.
juce::PopupMenu PatternsView::buildRouteMenu (const juce::ValueTree& channel,
                                              juce::StringArray& stripIds) const
{
    juce::PopupMenu menu;
    stripIds.clear();
    const auto route = channel[ids::mixer].toString();
    for (const auto& strip : controller.getDocument().getTree().getChildWithName (ids::MIXER))
    {
        if (!strip.hasType (ids::MIXTRACK))
            continue;
        const auto id = strip[ids::id].toString();
        stripIds.add (id);
        // The hasProperty test keeps a channel without a route from ticking a strip whose id is
        // empty, as both would read as empty text.
        menu.addItem (stripIds.size(), strip.getProperty (ids::name, id).toString(), true,
                      channel.hasProperty (ids::mixer) && route == id);
    }
    return menu;
}

void PatternsView::handleRouteMenu (int itemId, const MenuContext& context)
{
    if (!contextHolds (context) || itemId < 1 || itemId > context.ids.size() || (canEdit && !canEdit()))
        return;
    const auto id = context.ids[itemId - 1];
    // The strip is looked up afresh because it may have been removed while the menu was open;
    // writing its id then would leave the channel with a dead route.
    const auto strip =
        controller.getDocument().getTree().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, id);
    if (!strip.hasType (ids::MIXTRACK))
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("Set instrument route");
    // A ValueTree is a handle to shared data, so this temporary copy gets round the const context
    // and still writes to the real channel.
    juce::ValueTree (context.item).setProperty (ids::mixer, id, doc.undo());
    refreshFromProject();
}

void PatternsView::showRouteMenu (const juce::ValueTree& channel)
{
    // A refused route change is dropped silently: the chip is only a shortcut to the mixer.
    if (!ownsTree (channel) || (canEdit && !canEdit()))
        return;
    auto context = menuContextFor (channel);
    const auto menu = buildRouteMenu (channel, context.ids);
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this), &PatternsView::handleRouteMenu,
              std::move (context));
}

// Numbers the instruments from 1 in the order of instrumentIdsOf, which lists a channel once even
// if several parts use it. handleClipTabList depends on the same order.
juce::PopupMenu PatternsView::buildClipTabList() const
{
    juce::PopupMenu menu;
    const auto channels = controller.getDocument().getTree().getChildWithName (ids::CHANNELS);
    int k = 0;
    for (const auto& id : instrumentIdsOf (currentPattern()))
        menu.addItem (++k, channels.getChildWithProperty (ids::id, id)[ids::name].toString(), true,
                      id == selectedChannelId);
    return menu;
}

// Builds the list again from the current pattern and checks the id against it. The context plays
// no part, so showClipTabList passes an empty one.
void PatternsView::handleClipTabList (int itemId, const MenuContext& context)
{
    juce::ignoreUnused (context);
    const auto list = instrumentIdsOf (currentPattern());
    if (itemId < 1 || itemId > list.size() || !editAllowed())
        return;
    setSelectedChannel (list[itemId - 1]);
}

void PatternsView::showClipTabList()
{
    showMenu (buildClipTabList(),
              juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (listButton)),
              &PatternsView::handleClipTabList, {});
}

// Does nothing for a channel that is not a sampler of this project. The file arrives later through
// a callback, which keeps the generation from the time of asking to notice a project change.
void PatternsView::setSample (const juce::ValueTree& channel)
{
    if (!ownsTree (channel) || !channel.hasType (ids::CHANNEL) ||
        channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() != "sampler")
        return;
    FileChooserRequest request;
    request.title = "Set sampler sound";
    request.start = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    request.patterns = "*.wav";
    juce::Component::SafePointer<PatternsView> safe (this);
    const auto generation = controller.getGeneration();
    controller.getDialogs().chooseFile (
        request,
        [safe, channel, generation] (juce::File file)
        {
            // An empty path means that no file was chosen. editAllowed comes last, so it is not
            // asked when there is nothing to assign.
            if (safe == nullptr || safe->controller.getGeneration() != generation ||
                !safe->ownsTree (channel) || file.getFullPathName().isEmpty() || !safe->editAllowed())
                return;
            const auto result = safe->controller.assignSampleToInstrument (channel, file);
            // A failed assignment shows the error and leaves before the refresh.
            if (!result.ok)
                return safe->warn ("Set sample failed", result.error);
            safe->refreshFromProject();
        });
}

// Maps a surface to the place of the name: 0 is a pattern tab, 1 the title and 2 a row label. It
// reads the last layout, and an item not shown there gives an empty rectangle, which both callers
// treat as no place for an editor.
juce::Rectangle<int> PatternsView::renameBounds (int surface, const juce::ValueTree& item) const
{
    if (surface == 0)
        for (const auto& tab : patternTabs)
            if (tab.tree == item)
                return tab.nameBounds;
    if (surface == 1 && item.isValid() && item == currentPattern())
        return patternTitle;
    if (surface == 2)
        for (const auto& row : rows)
            if (row.channel == item)
                return row.nameLabel;
    return {};
}

void PatternsView::startRename (const juce::ValueTree& item, int surface)
{
    if (nameEditor == nullptr)
        return;
    // An edit still in progress is committed first; if it stays open after that, it is dropped
    // without a result, so the shared editor is free for the new item.
    if (nameEditor->isEditing() && !nameEditor->commitIfEditing() && nameEditor->isEditing())
        nameEditor->finishEditing (false, {});
    // Read after the old edit has ended, because the callback of an edit refreshes the view and
    // the names may have moved.
    const auto box = renameBounds (surface, item);
    if (!item.isValid() || box.isEmpty())
        return;
    // layoutRack uses these two to move the open editor along when the view is laid out again.
    renamingItem = item;
    renamingSurface = surface;
    // The shown text falls back to "Instrument"; the check at commit compares the stored value.
    const auto stored = item[ids::name].toString();
    const auto shown = item.hasProperty (ids::name) ? stored : juce::String ("Instrument");
    juce::Component::SafePointer<PatternsView> safe (this);
    nameEditor->beginEditing (*this, shown,
                              box.withTrimmedTop (3).withHeight (std::max (0, box.getHeight() - 6)),
                              [safe, item, stored] (const juce::String& text)
                              {
                                  if (safe == nullptr)
                                      return;
                                  // If the stored name changed while the editor was open, the
                                  // typed text is discarded and the newer name stays. The refresh
                                  // runs in both cases.
                                  if (safe->ownsTree (item) && item[ids::name].toString() == stored)
                                      safe->controller.getDocument().rename (item, text);
                                  safe->refreshFromProject();
                              });
}
} // namespace mirelo
