/*
 * Builds the project and metadata XML documents and, within the first, the transport and the tree
 * of tracks and mixer channels. assignIds must run first: it gives buses and tracks their XML ids
 * and fills the maps that the writers use to resolve sends and destinations. writeStructure then
 * nests each track under the bus it sends to, with writtenBuses and writtenTracks making sure that
 * none appears twice. writeChannel records the volume and pan parameter ids by strip, and
 * buildDocuments writes the structure before the arrangement. Instruments and inserts are not
 * written as devices but counted and named in the report.
 */
#include "app/interchange/dawproject/Exporter.h"

#include "app/interchange/dawproject/ExportValues.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo::dawproject
{
namespace
{
// The fallback applies only when the property is absent; one that is present but empty comes back
// empty.
juce::String propertyOr (const juce::ValueTree& node, const juce::Identifier& name,
                         const juce::String& fallback)
{
    return node.hasProperty (name) ? node[name].toString() : fallback;
}

// Unlike propertyOr, this also replaces text that is present but empty.
juce::String textOr (const juce::String& text, const juce::String& fallback)
{
    return text.isEmpty() ? fallback : text;
}

bool hasItemOfType (const juce::ValueTree& arrangeTrack, const juce::String& type)
{
    for (const auto& item : arrangeTrack)
        if (item.hasType (ids::ITEM) && item[ids::itemType].toString() == type)
            return true;
    return false;
}

/** The import names a nested track by its parent's path, " / " and its own name, so a name that
    already starts with that path is written without it; otherwise every round trip adds it again. */
juce::String ownName (const juce::String& name, const juce::String& parentPath)
{
    const auto prefix = parentPath + " / ";
    // Under the parent "Drums", "Drums / Kick" becomes "Kick". "Drums / " stays whole, because
    // cutting it would leave no name.
    if (parentPath.isEmpty() || !name.startsWith (prefix) ||
        name.substring (prefix.length()).trim().isEmpty())
        return name;
    return name.substring (prefix.length());
}

/** The path the import builds for a track written under that name. */
juce::String pathOf (const juce::String& parentPath, const juce::String& writtenName)
{
    return parentPath.isEmpty() ? writtenName.trim() : parentPath + " / " + writtenName.trim();
}

// Each device raises the count, but its name is listed once, so the two numbers can differ.
void addDevice (ExportReport& report, const juce::String& name)
{
    ++report.deviceCount;
    report.deviceNames.addIfNotAlreadyThere (name);
}
} // namespace

// Gives each bus and arrangement track a numbered id pair and checks the links between tracks and
// strips. Channels are all mapped before any XML is written, so a strip may send to one that comes
// later in the mixer.
bool Exporter::assignIds()
{
    masterStripId = ProjectDocument::findMasterStripId (project);
    if (masterStripId.isEmpty())
        return fail ("The project has no Master mixer strip.");
    // Entered like any other strip, so a send to the Master resolves through the same map.
    channelMap[masterStripId] = masterChannelId;

    const auto mixer = project.getChildWithName (ids::MIXER);
    int busNumber = 0;
    for (const auto& strip : mixer)
    {
        if (!strip.hasType (ids::MIXTRACK) || strip[ids::role].toString() != "bus")
            continue;
        const auto id = strip[ids::id].toString();
        // The id is the key in busMap, so a repeated one would replace the earlier bus and an
        // empty one could not be addressed.
        if (id.isEmpty() || busMap.count (id) != 0)
            return fail ("The project has an invalid or duplicate mixer bus.");
        const auto number = juce::String (++busNumber);
        busMap[id] = { strip, "track-bus-" + number, "channel-bus-" + number };
        channelMap[id] = "channel-bus-" + number;
    }

    int trackNumber = 0;
    for (const auto& arrangeTrack : project.getChildWithName (ids::ARRANGEMENT))
    {
        if (!arrangeTrack.hasType (ids::ARRTRACK))
            continue;
        const auto stripId = arrangeTrack[ids::mixer].toString();
        const auto strip = mixer.getChildWithProperty (ids::id, stripId);
        // The strip must have the role "track"; an arrangement track tied directly to a bus or the
        // Master is refused.
        if (!strip.hasType (ids::MIXTRACK) || strip[ids::role].toString() != "track")
            return fail ("An arrangement track has no valid mixer strip.");
        const auto number = juce::String (++trackNumber);
        trackEntries.push_back ({ arrangeTrack, strip, "track-" + number, "channel-" + number,
                                  hasItemOfType (arrangeTrack, "pattern"),
                                  hasItemOfType (arrangeTrack, "audio") });
        // Each strip becomes one channel, so a second track on the same strip would overwrite the
        // first one's mapping.
        if (channelMap.count (stripId) != 0)
            return fail ("Arrangement tracks share a mixer strip unexpectedly.");
        channelMap[stripId] = "channel-" + number;
    }
    // Runs parallel to trackEntries by index, so it is sized only once the list is complete.
    writtenTracks.assign (trackEntries.size(), false);
    result.report.trackCount = static_cast<int> (trackEntries.size());
    result.report.groupBusCount = static_cast<int> (busMap.size());
    return true;
}

// Fills both documents in order and stops at the first arrangement failure, before the metadata
// exists. It expects the ids and maps from assignIds.
bool Exporter::buildDocuments()
{
    projectDocument = std::make_unique<juce::XmlElement> ("Project");
    projectDocument->setAttribute ("version", "1.0");
    auto* application = projectDocument->createNewChildElement ("Application");
    application->setAttribute ("name", "Corvane");
    // An empty application version is replaced too, which propertyOr would not do.
    application->setAttribute ("version", textOr (applicationVersion, "0.1.0"));
    writeTransport (*projectDocument);
    writeStructure (*projectDocument->createNewChildElement ("Structure"));
    if (!writeArrangement (*projectDocument))
        return false;
    projectDocument->createNewChildElement ("Scenes");

    const auto meta = project.getChildWithName (ids::META);
    metadataDocument = std::make_unique<juce::XmlElement> ("MetaData");
    // "Untitled" stands in only for a missing title; an empty one is written as it is.
    metadataDocument->createNewChildElement ("Title")->addTextElement (
        meta.hasProperty (ids::title) ? meta[ids::title].toString() : juce::String ("Untitled"));
    const std::pair<juce::Identifier, const char*> optional[] = { { ids::artist, "Artist" },
                                                                  { ids::license, "Copyright" } };
    // Artist and licence are left out when they are missing or blank.
    for (const auto& [property, tag] : optional)
    {
        const auto text = meta[property].toString().trim();
        if (text.isNotEmpty())
            metadataDocument->createNewChildElement (tag)->addTextElement (text);
    }
    // Comes after the structure, so the names of mixer inserts precede those of instruments in the
    // report.
    countInstruments();
    return true;
}

void Exporter::countInstruments()
{
    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
    {
        if (!channel.hasType (ids::CHANNEL))
            continue;
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        // A channel without an instrument gives an invalid tree, which reads as "none" and is
        // skipped.
        const auto kind = propertyOr (instrument, ids::kind, "none");
        if (kind == "none")
            continue;
        const auto name = instrument[ids::name].toString().trim();
        // The label is the trimmed name if there is one, then "Sampler" for that kind, then the
        // uid, and "Instrument" when no uid is stored.
        addDevice (result.report, name.isNotEmpty()   ? name
                                  : kind == "sampler" ? juce::String ("Sampler")
                                                      : propertyOr (instrument, ids::uid, "Instrument"));
    }
}

// Writes only the first tempo and the first time signature. Both maps must hold at least one
// change, since front on an empty list is undefined.
void Exporter::writeTransport (juce::XmlElement& parent)
{
    auto* transport = parent.createNewChildElement ("Transport");
    auto* tempo = transport->createNewChildElement ("Tempo");
    tempo->setAttribute ("id", "transport-tempo");
    tempo->setAttribute ("unit", "bpm");
    tempo->setAttribute ("min", "20");
    tempo->setAttribute ("max", "999");
    tempo->setAttribute ("value", numberText (tempoMap.changes().front().bpm));
    const auto signature = meterMap.changes().front();
    auto* timeSignature = transport->createNewChildElement ("TimeSignature");
    timeSignature->setAttribute ("id", "transport-signature");
    timeSignature->setAttribute ("numerator", signature.num);
    timeSignature->setAttribute ("denominator", signature.den);
}

juce::String Exporter::sendToOf (const juce::ValueTree& strip) const
{
    return strip[ids::sendTo].toString();
}

// Writes the track tree from the Master down: buses that send to it, each with its nested content,
// then tracks that send to it. The last two passes place at the top level whatever could not be
// reached that way, and the Master track closes the list.
void Exporter::writeStructure (juce::XmlElement& structure)
{
    for (const auto& [id, bus] : busMap)
        if (sendToOf (bus.strip) == masterStripId)
            writeBusTrack (structure, id, {});
    for (size_t i = 0; i < trackEntries.size(); ++i)
        if (!writtenTracks[i] && sendToOf (trackEntries[i].strip) == masterStripId)
            writeTrack (structure, i, {});
    // Catches buses with an unknown target or a circular route. If A sends to B and B to A, this
    // pass starts at A, nests B in it and stops when B leads back to A. Buses written earlier are
    // skipped by writeBusTrack itself.
    for (const auto& [id, bus] : busMap)
        writeBusTrack (structure, id, {});
    for (size_t i = 0; i < trackEntries.size(); ++i)
        if (!writtenTracks[i])
            writeTrack (structure, i, {});

    const auto master = project.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, masterStripId);
    auto* track = structure.createNewChildElement ("Track");
    track->setAttribute ("id", "track-master");
    track->setAttribute ("name", propertyOr (master, ids::name, "Master"));
    track->setAttribute ("contentType", "audio notes");
    track->setAttribute ("loaded", "1");
    writeChannel (*track, master, masterChannelId, "master", false);
}

// Writes one arrangement track with its channel. Callers check writtenTracks first, since this
// method sets the flag but does not test it.
void Exporter::writeTrack (juce::XmlElement& parent, size_t entryIndex, const juce::String& parentPath)
{
    writtenTracks[entryIndex] = true;
    const auto& entry = trackEntries[entryIndex];
    auto* track = parent.createNewChildElement ("Track");
    track->setAttribute ("id", entry.trackId);
    track->setAttribute ("name", ownName (propertyOr (entry.arrangeTrack, ids::name, "Track"), parentPath));
    const auto colour = entry.arrangeTrack[ids::color].toString();
    if (colour.isNotEmpty())
        track->setAttribute ("color", colour);
    juce::StringArray content;
    if (entry.hasAudioItems)
        content.add ("audio");
    if (entry.hasPatternItems)
        content.add ("notes");
    // A track without clips is declared open to both kinds of content.
    track->setAttribute ("contentType",
                         content.isEmpty() ? juce::String ("audio notes") : content.joinIntoString (" "));
    track->setAttribute ("loaded", "1");
    // The channel has a single Mute, so a mute on the arrangement track is merged with the strip's
    // own.
    writeChannel (*track, entry.strip, entry.channelId, "regular",
                  static_cast<bool> (entry.arrangeTrack[ids::mute]));
}

// Writes a bus as a track of tracks and calls itself for the buses that send to it, then adds the
// tracks that do.
void Exporter::writeBusTrack (juce::XmlElement& parent, const juce::String& stripId,
                              const juce::String& parentPath)
{
    const auto found = busMap.find (stripId);
    // The bus is marked before the recursion below, which is what ends a circular route. An
    // unknown or already written bus adds nothing.
    if (found == busMap.end() || !writtenBuses.insert (stripId).second)
        return;
    const auto& bus = found->second;
    auto* track = parent.createNewChildElement ("Track");
    track->setAttribute ("id", bus.trackId);
    const auto name = ownName (propertyOr (bus.strip, ids::name, "Bus"), parentPath);
    track->setAttribute ("name", name);
    track->setAttribute ("contentType", "tracks");
    track->setAttribute ("loaded", "1");
    writeChannel (*track, bus.strip, bus.channelId, "submix", false);
    // Built from the name just written: a bus "Drums" inside "Band" passes on "Band / Drums", the
    // prefix ownName then removes from its children.
    const auto path = pathOf (parentPath, name);
    for (const auto& [id, inner] : busMap)
        if (sendToOf (inner.strip) == stripId)
            writeBusTrack (*track, id, path);
    for (size_t i = 0; i < trackEntries.size(); ++i)
        if (!writtenTracks[i] && sendToOf (trackEntries[i].strip) == stripId)
            writeTrack (*track, i, path);
}

// Writes the mixer side of a track: destination, mute, pan, sends and volume. It also stores the
// parameter ids for the strip, so those maps are complete only once the whole structure has been
// written.
void Exporter::writeChannel (juce::XmlElement& track, const juce::ValueTree& strip,
                             const juce::String& channelId, const juce::String& role, bool forcedMute)
{
    auto* channel = track.createNewChildElement ("Channel");
    channel->setAttribute ("id", channelId);
    channel->setAttribute ("audioChannels", "2");
    channel->setAttribute ("role", role);
    if (role != "master")
    {
        const auto destination = channelMap.find (sendToOf (strip));
        // A strip whose target is missing or unknown is routed to the Master.
        channel->setAttribute ("destination",
                               destination != channelMap.end() ? destination->second : masterChannelId);
    }

    const auto stripId = strip[ids::id].toString();
    const auto safe = fileSafeName (stripId);
    auto base = safe;
    // Different strip ids can turn into the same file-safe text, so later ones get "-2", "-3" and
    // so on to keep the parameter ids unique.
    for (int n = 2; parameterBaseSet.count (base) != 0; ++n)
        base = safe + "-" + juce::String (n);
    parameterBaseSet.insert (base);
    volumeParameterMap[stripId] = "param-volume-" + base;
    panParameterMap[stripId] = "param-pan-" + base;

    // The "or" binds tighter than the conditional, so either mute gives "1".
    channel->createNewChildElement ("Mute")->setAttribute (
        "value", forcedMute || static_cast<bool> (strip[ids::mute]) ? "1" : "0");

    const auto panValue = static_cast<double> (strip.getProperty (ids::pan, 0.0));
    auto* pan = channel->createNewChildElement ("Pan");
    pan->setAttribute ("id", "param-pan-" + base);
    pan->setAttribute ("unit", "normalized");
    // Moves pan from -1..1 to 0..1: -0.5 becomes 0.25 and the centre 0.5. A value that is not
    // finite counts as centre, since clamping cannot repair a NaN.
    pan->setAttribute (
        "value",
        numberText ((juce::jlimit (-1.0, 1.0, std::isfinite (panValue) ? panValue : 0.0) + 1.0) * 0.5));

    // Built apart from the channel and attached only if it holds a send, so no empty Sends element
    // is written. release hands ownership to the channel.
    auto sends = std::make_unique<juce::XmlElement> ("Sends");
    int written = 0;
    for (const auto& send : strip)
    {
        if (!send.hasType (ids::SEND))
            continue;
        const auto target = channelMap.find (send[ids::target].toString());
        // A send to an unknown strip is dropped and counted as an adjustment.
        if (target == channelMap.end())
        {
            ++result.report.adjustmentCount;
            continue;
        }
        auto* element = sends->createNewChildElement ("Send");
        // The number rises only for sends that are kept, so a dropped one leaves no gap in the
        // ids.
        element->setAttribute ("id", "send-" + base + "-" + juce::String (++written));
        element->setAttribute ("destination", target->second);
        element->setAttribute ("type", "post");
        auto* volume = element->createNewChildElement ("Volume");
        volume->setAttribute ("unit", "linear");
        volume->setAttribute ("value", numberText (decibelsToGain (send.getProperty (ids::gainDb, 0.0))));
    }
    if (sends->getNumChildElements() > 0)
        channel->addChildElement (sends.release());

    auto* volume = channel->createNewChildElement ("Volume");
    volume->setAttribute ("id", "param-volume-" + base);
    volume->setAttribute ("unit", "linear");
    volume->setAttribute ("value", numberText (decibelsToGain (strip.getProperty (ids::gain, 0.0))));

    // Inserts go into the report only; nothing about them is added to the channel.
    for (const auto& insert : strip)
        if (insert.hasType (ids::INSERT))
        {
            const auto name = insert[ids::name].toString().trim();
            addDevice (result.report,
                       name.isNotEmpty() ? name : propertyOr (insert, ids::uid, "Mixer insert"));
        }
}
} // namespace mirelo::dawproject
