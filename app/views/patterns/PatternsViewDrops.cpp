/*
 * Turns a dragged sample, plugin instrument or pack into an edit of the pattern rack. The text of
 * the drag description carries everything: its prefix picks the handler, and the rest is a file
 * path, a plugin identifier or a folder. Hover state only drives the highlight; a handler works
 * out the target again from the drop position, either a row or the free space the rows leave. A
 * drop that succeeds is reported through onLibraryItemUsed, if set, and the view is refreshed from
 * the project.
 */
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/patterns/PatternsView.h"

namespace mirelo
{
namespace
{
// The sample prefix must not begin with "library:", because itemDropped tells the two kinds of
// drop apart by that text alone.
const juce::String samplePrefix ("sample:"), packPrefix ("library:pack:"),
    instrumentPrefix ("library:instrument:");

juce::String payloadAfter (const juce::String& description, const juce::String& prefix)
{
    // Matching is case-sensitive and the prefix itself is left out: "sample:/a/b.wav" gives
    // "/a/b.wav". Without the prefix the result is empty.
    return description.fromFirstOccurrenceOf (prefix, false, false);
}
} // namespace

juce::ValueTree PatternsView::addPluginInstrument (const juce::ValueTree& pattern,
                                                   const juce::PluginDescription& description)
{
    // Refusal and failure both come back as an invalid tree, so callers test isValid() before
    // going on.
    if (!editAllowed() || !description.isInstrument)
        return {};
    auto channel = controller.getDocument().addPluginInstrument (
        pattern, description.createIdentifierString(), description.name);
    if (!channel.isValid())
        return {};
    setSelectedChannel (channel[ids::id].toString());
    focusedItem = channel;
    focusedSurface = 2;
    refreshFromProject();
    return channel;
}

bool PatternsView::isInterestedInDragSource (const SourceDetails& details)
{
    const auto text = details.description.toString();
    return text.startsWith (samplePrefix) || text.startsWith (instrumentPrefix) ||
           text.startsWith (packPrefix);
}

void PatternsView::itemDragMove (const SourceDetails& details)
{
    const auto row = rowAt (details.localPosition);
    // Free space counts as a target only while there is a pattern to put a new instrument in.
    const bool empty =
        row < 0 && currentPattern().isValid() && rowsRemainder.contains (details.localPosition);
    // Move events come in a stream, so a repaint is asked for only when the target changes.
    if (row == dropRow && empty == dropOnEmpty)
        return;
    dropRow = row;
    dropOnEmpty = empty;
    repaint();
}

void PatternsView::clearDropHover()
{
    dropRow = -1;
    dropOnEmpty = false;
    repaint();
}

void PatternsView::itemDragExit (const SourceDetails&)
{
    clearDropHover();
}

void PatternsView::warn (const juce::String& title, const juce::String& text)
{
    controller.getDialogs().showMessageBox (this, ProjectDialogs::Icon::warning, title, text, { "OK" },
                                            nullptr);
}

void PatternsView::itemDropped (const SourceDetails& details)
{
    const auto text = details.description.toString();
    if (text.startsWith ("library:"))
        handleLibraryDrop (text, details.localPosition);
    else
        handleSampleDrop (payloadAfter (text, samplePrefix), details.localPosition);
}

void PatternsView::handleSampleDrop (const juce::String& path, juce::Point<int> at)
{
    const auto row = rowAt (at);
    SampleAssignResult result;
    if (row >= 0)
    {
        // Replacing a row's sample changes the project like any other edit.
        if (!editAllowed())
        {
            clearDropHover();
            return;
        }
        result = controller.assignSampleToInstrument (rows[(size_t) row].channel, juce::File (path));
        if (result.ok)
        {
            focusedItem = rows[(size_t) row].channel;
            focusedSurface = 2;
        }
    }
    else if (rowsRemainder.contains (at))
    {
        if (!editAllowed())
        {
            clearDropHover();
            return;
        }
        result = controller.addSampledInstrument (currentPattern(), juce::File (path));
        if (result.ok)
        {
            selectInstrument (result.channel[ids::id].toString());
            focusedItem = result.channel;
            focusedSurface = 2;
        }
    }
    else
    {
        clearDropHover();
        return;
    }
    clearDropHover();
    if (!result.ok)
    {
        // A failure without an error text ends quietly, with no message, usage report or refresh.
        if (result.error.isNotEmpty())
            warn ("Sample drop failed", result.error);
        return;
    }
    if (onLibraryItemUsed)
        onLibraryItemUsed (path);
    refreshFromProject();
}

void PatternsView::handleLibraryDrop (const juce::String& description, juce::Point<int> at)
{
    const auto row = rowAt (at);
    const bool onEmpty = row < 0 && currentPattern().isValid() && rowsRemainder.contains (at);
    // Cleared before the checks below, so that an early return cannot leave the highlight on.
    clearDropHover();

    // Gives nothing both for a missing plugin host and for an unknown identifier.
    const auto knownInstrument = [this] (const juce::String& id) -> std::optional<juce::PluginDescription>
    {
        if (pluginHost == nullptr)
            return std::nullopt;
        for (const auto& type : pluginHost->getKnownPlugins().getTypes())
            if (type.isInstrument && type.createIdentifierString() == id)
                return type;
        return std::nullopt;
    };

    if (description.startsWith (instrumentPrefix))
    {
        const auto id = payloadAfter (description, instrumentPrefix);
        // An instrument dropped on a row is added as a new one and does not replace that row; the
        // row only makes the spot a valid target. The host is tested here so that the warning
        // below means a plugin that is really not in the list.
        if ((row < 0 && !onEmpty) || pluginHost == nullptr || !currentPattern().isValid())
            return;
        if (const auto type = knownInstrument (id))
        {
            if (addPluginInstrument (currentPattern(), *type).isValid() && onLibraryItemUsed)
                onLibraryItemUsed (id);
        }
        else
        {
            warn ("Drop failed", "That instrument is not in the plugin list. Rescan plugins and try again.");
        }
        return;
    }

    const auto payload = payloadAfter (description, packPrefix);
    const juce::File folder (payload);
    if (row >= 0)
    {
        if (!onApplyPack || !editAllowed())
            return;
        // onApplyPack answers with an error text; an empty string means the pack was applied.
        const auto answer = onApplyPack (rows[(size_t) row].channel, folder);
        if (answer.isNotEmpty())
            return warn ("Drop failed", answer);
        if (onLibraryItemUsed)
            onLibraryItemUsed (payload);
        refreshFromProject();
        return;
    }
    if (!onEmpty || !editAllowed())
        return;
    const auto pluginId = findPackPlugin ? findPackPlugin (folder) : juce::String();
    if (pluginId.isEmpty())
        return warn ("Drop failed", "The plugin that plays this pack is not in the plugin list.");
    const auto type = knownInstrument (pluginId);
    if (!type)
        return;
    auto& undo = controller.getDocument().getUndoManager();
    const auto channel = addPluginInstrument (currentPattern(), *type);
    if (!channel.isValid())
        return;
    // The pack goes to the instrument just made, and a pack that cannot load takes it away again.
    const auto answer = onApplyPack ? onApplyPack (channel, folder) : juce::String ("No loader.");
    if (answer.isNotEmpty())
    {
        // addPluginInstrument has already refreshed the view with the new row, so the view must be
        // refreshed again after the undo.
        undo.undo();
        refreshFromProject();
        return warn ("Drop failed", answer);
    }
    if (onLibraryItemUsed)
        onLibraryItemUsed (payload);
    refreshFromProject();
}
} // namespace mirelo
