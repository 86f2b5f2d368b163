/*
 * Puts plugins into the project: effects as mixer inserts, packs into an instrument's saved state,
 * and default instruments on channels a MIDI import created. The methods that can refuse return a
 * message for the user, and an empty string means there is nothing to report. Edits go to the
 * document tree, while sync brings the device pool in line with it and has to run before a live
 * plugin's state is read. assignImportedInstruments relies on assignDroppedPack for its packs, and
 * capturePluginStates collects state from the running devices.
 */
#include "app/shell/flows/PluginActions.h"

#include "app/shell/flows/FlowHost.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/KnownPluginLookup.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/library/catalogue/Catalogue.h"
#include "app/library/catalogue/CatalogueNames.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/project/document/MixerInserts.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/library/PluginStatePackPath.h"

namespace mirelo
{
juce::String pluginIdForProduct (const juce::Array<juce::PluginDescription>& known,
                                 const juce::String& product)
{
    // The name must match exactly and effects are passed over. If a product is listed in several
    // plugin formats, the first entry wins.
    for (const auto& description : known)
        if (description.isInstrument && description.name == product)
            return description.createIdentifierString();
    return {};
}

PluginActions::PluginActions (ProjectController& controllerToUse, DevicePool& devicesToUse)
    : controller (controllerToUse)
    , devices (devicesToUse)
{
}

juce::Array<juce::PluginDescription> PluginActions::known() const
{
    return knownPlugins ? knownPlugins() : juce::Array<juce::PluginDescription>();
}

// A callback set by the owner replaces the direct sync, so all methods here go through this one
// place.
void PluginActions::sync()
{
    if (syncDevices)
        syncDevices();
    else
        syncDevicesWithProject (devices, controller);
}

juce::String PluginActions::addInsertEffect (const juce::String& effectId, const juce::String& stripId)
{
    if (isRecording && isRecording())
        return "Stop recording before adding an effect.";
    // The list is a copy and effect points into it, so it must stay in a local until the insert
    // has been named.
    const auto list = known();
    const juce::PluginDescription* effect = nullptr;
    for (const auto& description : list)
        if (!description.isInstrument && description.createIdentifierString() == effectId)
        {
            effect = &description;
            break;
        }
    if (effect == nullptr)
        return "That effect is not in the plugin list. Rescan plugins and try again.";

    auto& document = controller.getDocument();
    juce::ValueTree strip;
    for (const auto& child : document.getTree().getChildWithName (ids::MIXER))
        if (child.hasType (ids::MIXTRACK) && child[ids::id].toString() == stripId)
        {
            strip = child;
            break;
        }
    if (!strip.isValid())
        return "That track is not in the mixer.";
    // All refusals come before the transaction opens, so a rejected effect leaves no undo step
    // behind.
    if (countInserts (strip) >= maxInsertsPerStrip)
        return "That track already has the most effects it can hold.";

    auto& undo = document.getUndoManager();
    undo.beginNewTransaction ("add insert");
    juce::ValueTree insert (ids::INSERT);
    // The insert is filled without the undo manager because it isn't in the document yet.
    // Appending it is the single undoable action.
    insert.setProperty (ids::id, newInsertId (document.getTree()), nullptr);
    insert.setProperty (ids::uid, effectId, nullptr);
    insert.setProperty (ids::name, effect->name, nullptr);
    strip.appendChild (insert, &undo);

    if (onMixerChanged)
        onMixerChanged();
    if (library != nullptr)
    {
        library->addRecent (effectId);
        if (onRecentChanged)
            onRecentChanged();
    }
    return {};
}

// Loads a pack by editing the plugin's state and storing the result on the channel's instrument.
// With inTransaction set, the change joins the undo step the caller has open. Every refusal
// returns before the document is written.
juce::String PluginActions::assignDroppedPack (const juce::ValueTree& channel, const juce::File& packFolder,
                                               bool inTransaction)
{
    auto& document = controller.getDocument();
    // A channel removed from the project can still be a valid tree, but its root is then no longer
    // the document.
    if (!channel.isValid() || channel.getRoot() != document.getTree())
        return "That track is no longer in the project.";
    const auto player = instrumentForPack (packFolder);
    if (player.isEmpty())
        return "Nothing plays this pack yet.";
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (instrument[ids::kind].toString() != "plugin")
        return "This track does not play packs. Drop the pack on a " + player +
               " track, or on an empty part of the rack.";
    const auto found = findKnownPlugin (known(), instrument[ids::uid].toString());
    const auto current = found ? found->name : juce::String();
    // Products are compared by name rather than by identifier, so the same player in another
    // plugin format is accepted.
    if (current != player)
        return "This pack is played by " + player + "; this track uses " +
               (current.isEmpty() ? juce::String ("a plugin that is not available") : current) + ".";

    // The pool may not yet know an instrument that was only just set on the channel, as happens
    // during a MIDI import.
    sync();
    auto* hosted = dynamic_cast<HostedDevice*> (devices.makeInstrument (channel).get());
    if (hosted == nullptr)
        return player + " could not be loaded.";
    juce::MemoryBlock state;
    // Editing starts from the plugin's current state, so that settings other than the pack can be
    // carried over.
    hosted->getPlugin().getStateInformation (state);

    juce::MemoryBlock edited;
    bool ok = false;
    if (player == "qKeys")
    {
        KeysBankSound sound;
        if (!findKeysBankSound (factoryLibrary, packFolder.getFileName(), sound))
            return "qKeys has no bank entry for this pack.";
        // qKeys refers to a sound by its bank id in one layer, not by folder: a slot of "A" sets
        // "layerA.soundId".
        ok = setPluginStateProperty (state, "layer" + sound.slot + ".soundId", sound.id, edited);
    }
    else
    {
        ok = setPluginStateFolder (state, packPropertyForProduct (player), packFolder, edited);
    }
    if (!ok)
        return player + " could not take the pack.";

    auto& undo = document.getUndoManager();
    if (!inTransaction)
        undo.beginNewTransaction ("Load pack");
    instrument.setProperty (ids::state, edited.toBase64Encoding(), &undo);
    return {};
}

// Gives default instruments to streams that were sent to no existing channel. Returns one sentence
// naming those left without, or an empty string when none are.
juce::String PluginActions::assignImportedInstruments (const std::vector<PreparedMidiStream>& streams,
                                                       const juce::StringArray& destinations,
                                                       const juce::StringArray& previousChannelIds)
{
    auto& document = controller.getDocument();
    const auto channels = document.getTree().getChildWithName (ids::CHANNELS);
    juce::StringArray newChannelIds;
    for (const auto& channel : channels)
        if (channel.hasType (ids::CHANNEL) && !previousChannelIds.contains (channel[ids::id].toString()))
            newChannelIds.add (channel[ids::id].toString());

    const auto kinds = MidiFileInterop::defaultInstrumentKinds (streams, destinations, 4);

    auto folders = factoryLibrary.findChildFiles (juce::File::findDirectories, false);
    // The order of a directory search isn't guaranteed, so sorting makes the default pack the same
    // on each run.
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    std::vector<MidiSoundPack> packs;
    for (const auto& folder : folders)
        packs.push_back ({ folder.getFileName(), instrumentForPack (folder) });

    juce::StringArray missing;
    juce::String reason;
    // Keeps only the first reason, so the closing sentence gives one explanation however many
    // streams are missing.
    const auto noteReason = [&reason] (const juce::String& text)
    {
        if (reason.isEmpty())
            reason = text;
    };
    int handled = 0;
    for (size_t i = 0; i < streams.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        // A stream with a chosen destination keeps that channel's instrument and uses up no new
        // channel.
        if (index < destinations.size() && destinations[index].isNotEmpty())
            continue;
        // New channels are matched to the remaining streams in order. With destinations "", "c1",
        // "" and new channels x and y, stream 0 gets x and stream 2 gets y.
        const auto channelId = handled < newChannelIds.size() ? newChannelIds[handled] : juce::String();
        // Counted before the kind is looked at, because a stream that gets no instrument still
        // takes up its new channel.
        ++handled;
        const auto& stream = streams[i];
        const auto kind = kinds[i];
        if (kind == 0)
        {
            missing.add (stream.name);
            continue;
        }
        const auto [player, folderName] = MidiFileInterop::defaultInstrumentFor (packs, kind);
        const auto plugin = player.isNotEmpty() ? pluginIdForProduct (known(), player) : juce::String();
        const auto channel =
            channelId.isEmpty() ? juce::ValueTree() : channels.getChildWithProperty (ids::id, channelId);
        if (folderName.isEmpty() || plugin.isEmpty() || !channel.isValid())
        {
            missing.add (stream.name);
            noteReason (folderName.isNotEmpty() ? player + " is not available"
                        : kind == 2             ? juce::String ("no drum kit is installed")
                                                : juce::String ("no Keys pack is installed"));
            continue;
        }
        // The plugin must be set first, since assignDroppedPack refuses a channel whose instrument
        // doesn't match the pack.
        if (!document.setInstrumentPlugin (channel, plugin))
        {
            missing.add (stream.name);
            continue;
        }
        const auto refusal = assignDroppedPack (channel, factoryLibrary.getChildFile (folderName), true);
        if (refusal.isNotEmpty())
        {
            // The plugin stays on the channel even when its pack was refused; the stream is still
            // listed as missing.
            missing.add (stream.name);
            noteReason (refusal);
        }
    }
    if (missing.isEmpty())
        return {};
    // The limit of four tracks and one drum track is given as the cause only when no other reason
    // was noted.
    return "No instrument yet for " + missing.joinIntoString (", ") +
           (reason.isNotEmpty() ? " (" + reason + ")"
                                : juce::String (" (only the first four tracks and one drum track get one)")) +
           ".";
}

void PluginActions::capturePluginStates (const juce::String& reason)
{
    if (devices.anyStateChanged())
        controller.markChanged();
    // States are captured after the sync, so they come from devices that match the current
    // project.
    sync();
    const auto result = devices.captureStates();
    // A failed capture also marks the project as changed, and the log entry records why it failed.
    if (result.failures > 0 || result.applied > 0)
        controller.markChanged();
    if (result.failures > 0)
        juce::Logger::writeToLog (reason + " capture failed: " + result.message);
}
} // namespace mirelo
