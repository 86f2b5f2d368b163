/*
 * Drives the whole import and builds the tracks, group buses and mixer strips the other reading
 * steps rely on. importProject checks the header, reads transport and structure, then walks the
 * arrangement and hands over a copy of the finished project. Reading the structure first records
 * each track in the tracks map and its volume and pan ids in parameters, then creates the buses.
 * Arrange tracks are made later, when a clip or lane asks for one, or at the end for audio and
 * note tracks still without one. The ensure methods store what they create in the ImportedTrack,
 * so repeated calls return the same object.
 */
#include "app/interchange/dawproject/Importer.h"

#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo::dawproject
{
namespace
{
// Compared with the records in the tracks map, before each Structure track is read: with 127
// present the next one fails.
constexpr int maxTracks = 127;
constexpr int maxStrips = 64;
const juce::String noParent = "A nested Structure track has no parent.";
} // namespace

// The archive is held by reference and must outlive the importer; the other arguments are moved or
// copied in. progress may be null, which reportAudioProgress tests for.
Importer::Importer (CheckedZipFile& zip, MemberMap memberMap, juce::File staging, const juce::String& title,
                    int total, FileJobProgress onProgress)
    : archive (zip)
    , members (std::move (memberMap))
    , stagingFolder (std::move (staging))
    , document (title)
    , progressTotal (total)
    , progress (std::move (onProgress))
{
}

bool Importer::importProject (const juce::XmlElement& root, PreparedDawProjectImportBatch& batch,
                              juce::String& error)
{
    const auto version = root.getStringAttribute ("version").trim();
    if (!isNamed (root, "Project") || (version != "1.0" && version != "0.1"))
    {
        error = "Only DAWproject 1.0/0.1 Project XML is supported.";
        return false;
    }
    const auto* application = findChild (root, "Application");
    if (application == nullptr || application->getStringAttribute ("name").trim().isEmpty())
    {
        error = "The DAWproject has no valid Application declaration.";
        return false;
    }
    report.formatVersion = version;
    report.applicationName = application->getStringAttribute ("name").trim();
    report.applicationVersion = application->getStringAttribute ("version").trim();

    // The structure must be read before the arrangement, because findTrack and readPoints look up
    // the tracks and parameter ids it registers.
    if (!readTransport (root, error) || !readStructure (root, error) || !readTimelineAutomation (root, error))
        return false;

    // A project without an Arrangement or without Lanes is accepted and yields its tracks and
    // mixer alone.
    if (const auto* arrangement = findChild (root, "Arrangement"))
        if (const auto* lanes = findChild (*arrangement, "Lanes"))
            if (!readTimeline (*lanes, TimelineScope {}, error))
                return false;

    // Gives loaded audio and note tracks without content their arrange track. Tracks already made
    // for a clip or lane are returned as they are, so none is doubled. An unloaded track gets one
    // solely if the arrangement used it.
    for (const auto& id : trackOrder)
    {
        auto& track = tracks[id];
        if (!track.isMaster && track.loaded &&
            (track.contentType.contains ("audio") || track.contentType.contains ("notes")) &&
            !ensureArrangeTrack (track, error).isValid())
            return false;
    }

    if (const auto* scenes = findChild (root, "Scenes"))
        for (const auto* scene : scenes->getChildIterator())
            if (!scene->isTextElement())
                ++report.otherUnsupportedCount;

    // ValueTree copies share their data, so createCopy is needed to hand over a project detached
    // from this importer's document. The batch is filled in after the last step that can fail.
    batch.project = document.getTree().createCopy();
    batch.report = report;
    return true;
}

// The map sorts by id, so trackOrder keeps the order of the file for the passes that create
// things. The id is copied first because the record is moved from.
void Importer::registerTrack (ImportedTrack track)
{
    trackOrder.add (track.id);
    const auto id = track.id;
    tracks.emplace (id, std::move (track));
}

// Works in three passes: record the tracks and channels, apply a master given as a Track, then
// create the buses. The buses wait until the records are complete, since each may need its
// parent's.
bool Importer::readStructure (const juce::XmlElement& project, juce::String& error)
{
    const auto* structure = findChild (project, "Structure");
    if (structure == nullptr)
        return true;

    for (const auto* child : structure->getChildIterator())
    {
        if (child->isTextElement())
            continue;
        if (isNamed (*child, "Track"))
        {
            if (!readTrack (*child, {}, {}, error))
                return false;
        }
        else if (isNamed (*child, "Channel"))
        {
            ImportedTrack record;
            record.id = child->getStringAttribute ("id").trim();
            record.displayPath = trimmedOrFallback (child->getStringAttribute ("name"), "Master");
            if (!readChannel (*this, child, record, error))
                return false;
            // The master goes straight to the document's own master strip and is not registered as
            // a track. It needs no id either: its automation is found through the isMaster flag
            // stored with the parameter.
            if (record.isMaster)
            {
                auto master = document.getTree()
                                  .getChildWithName (ids::MIXER)
                                  .getChildWithProperty (
                                      ids::id, ProjectDocument::findMasterStripId (document.getTree()));
                master.setProperty (ids::name, record.displayPath, nullptr);
                applyStripSettings (record, master);
                continue;
            }
            if (record.id.isEmpty() || tracks.count (record.id) != 0)
            {
                error = "A top-level mixer Channel has no unique id.";
                return false;
            }
            // Marking the channel as a folder makes the last pass turn it into a group bus under
            // the master.
            record.isFolder = true;
            record.contentType = "tracks";
            registerTrack (std::move (record));
        }
        else
            ++report.otherUnsupportedCount;
    }

    // Running after the loop, this overrides the name a top-level master Channel has set. Gain and
    // pan replace earlier ones unless they are zero, which applyStripSettings skips. The first
    // master in file order is the one applied.
    for (const auto& id : trackOrder)
    {
        const auto& track = tracks[id];
        if (!track.isMaster)
            continue;
        auto master =
            document.getTree()
                .getChildWithName (ids::MIXER)
                .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (document.getTree()));
        master.setProperty (ids::name, track.displayPath, nullptr);
        applyStripSettings (track, master);
        break;
    }

    for (const auto& id : trackOrder)
    {
        auto& track = tracks[id];
        if (track.isFolder && !track.isMaster && ensureGroupBus (track, error).isEmpty())
            return false;
    }
    return true;
}

// Walks the Track elements depth first and registers a parent before its children, so a parentId
// refers to a known record and the parent links cannot form a loop.
bool Importer::readTrack (const juce::XmlElement& element, const juce::String& parentPath,
                          const juce::String& parentId, juce::String& error)
{
    if (static_cast<int> (tracks.size()) >= maxTracks)
    {
        error = "The DAWproject exceeds the track safety limit.";
        return false;
    }
    ImportedTrack record;
    record.id = element.getStringAttribute ("id").trim();
    if (record.id.isEmpty() || tracks.count (record.id) != 0)
    {
        error = "Every DAWproject Structure track must have a unique id.";
        return false;
    }
    // With two tracks registered, a nameless third becomes "Track 3". The full path then serves as
    // the name in the document, which tells equal names in different folders apart.
    const auto name = trimmedOrFallback (element.getStringAttribute ("name"),
                                         "Track " + juce::String (static_cast<int> (tracks.size()) + 1));
    record.displayPath = parentPath.isEmpty() ? name : parentPath + " / " + name;
    record.parentId = parentId;
    record.colour = element.getStringAttribute ("color").trim();
    record.contentType = keyword (element, "contentType");
    // A track holding nested tracks counts as a folder even when its content type does not say so.
    record.isFolder = record.contentType.contains ("tracks") || findChild (element, "Track") != nullptr;
    if (!readBoolAttribute (element, "loaded", true, record.loaded, error) ||
        !readChannel (*this, findChild (element, "Channel"), record, error))
        return false;

    // The record is moved into the map on registration, so the values the children need are copied
    // out beforehand.
    const auto id = record.id;
    const auto path = record.displayPath;
    registerTrack (std::move (record));

    for (const auto* child : element.getChildIterator())
        if (isNamed (*child, "Track") && !readTrack (*child, path, id, error))
            return false;
    return true;
}

// The caller must have set track.id, because the parameter records made here copy it together with
// the master flag. For the same reason the role is read first.
bool readChannel (Importer& importer, const juce::XmlElement* channel, ImportedTrack& track,
                  juce::String& error)
{
    if (channel == nullptr)
        return true;
    track.isMaster = keyword (*channel, "role") == "master";

    const auto* volume = findChild (*channel, "Volume");
    const auto* pan = findChild (*channel, "Pan");
    if (!readVolume (volume, track.gain, error) || !readPan (pan, track.pan, error))
        return false;

    const std::pair<const juce::XmlElement*, MixerParameterKind> automatable[] = {
        { volume, MixerParameterKind::volume },
        { pan, MixerParameterKind::pan },
    };
    // Ids share one map across the project, so a duplicate in another channel fails too. An
    // element without an id attribute is accepted but cannot be automated; an empty id is an
    // error.
    for (const auto& [element, kind] : automatable)
    {
        if (element == nullptr || !element->hasAttribute ("id"))
            continue;
        const auto id = element->getStringAttribute ("id").trim();
        if (id.isEmpty() || importer.parameters.count (id) != 0)
        {
            error = "DAWproject mixer parameters must have unique ids.";
            return false;
        }
        // The track is stored by id rather than by pointer, as its record is still a local of the
        // caller and moves into the map later.
        importer.parameters[id] = { track.id, kind, track.isMaster };
    }

    if (const auto* mute = findChild (*channel, "Mute"))
        if (!readBoolAttribute (*mute, "value", false, track.muted, error))
            return false;

    if (const auto* devices = findChild (*channel, "Devices"))
        for (const auto* device : devices->getChildIterator())
        {
            if (device->isTextElement())
                continue;
            // The count covers each device, while the list holds a name once: three instances of
            // one plug-in count as 3 under one name.
            ++importer.report.deviceCount;
            importer.report.deviceNames.addIfNotAlreadyThere (
                trimmedOrFallback (device->getStringAttribute ("deviceName"), device->getTagName()));
        }
    if (const auto* sends = findChild (*channel, "Sends"))
        for (const auto* send : sends->getChildIterator())
            if (!send->isTextElement())
                ++importer.report.otherUnsupportedCount;
    return true;
}

// Linear and normalized values are gains, percent is a gain times 100, and decibels are taken as
// they are: 0.5 and 50 percent both give about -6 dB, and +18 dB is held at +12. A value whose
// unit is not one of these fails the import.
bool readVolume (const juce::XmlElement* volume, double& gainDb, juce::String& error)
{
    if (volume == nullptr || !volume->hasAttribute ("value"))
        return true;
    double value = 0.0;
    if (!readRequiredDouble (*volume, "value", value, error))
        return false;
    const auto unit = keyword (*volume, "unit");
    double db = 0.0;
    if (unit == "linear" || unit == "normalized" || unit == "percent")
    {
        if (value < 0.0)
        {
            error = unit == "percent" ? "A channel volume has a negative percent value."
                                      : "A channel volume has a negative linear value.";
            return false;
        }
        db = linearToDecibelsClamped (unit == "percent" ? value / 100.0 : value, -60.0, 12.0);
    }
    else if (unit == "decibel")
        db = value;
    else
    {
        error = "A channel volume uses an unsupported unit.";
        return false;
    }
    gainDb = juce::jlimit (-60.0, 12.0, db);
    return true;
}

// Unlike volume, pan is not clamped: 101 percent fails the import.
bool readPan (const juce::XmlElement* pan, double& value, juce::String& error)
{
    if (pan == nullptr || !pan->hasAttribute ("value"))
        return true;
    double raw = 0.0;
    if (!readRequiredDouble (*pan, "value", raw, error))
        return false;
    const auto unit = keyword (*pan, "unit");
    if (unit != "normalized" && unit != "linear" && unit != "percent")
    {
        error = "A channel pan uses an unsupported unit.";
        return false;
    }
    const auto converted = panFromUnit (unit, raw);
    if (!converted.has_value())
    {
        // The bytes are the UTF-8 form of an en dash, so the text must go through fromUTF8. The
        // literal is split because a hex escape would otherwise take the following digits as part
        // of itself.
        error = juce::String::fromUTF8 (unit == "percent" ? "A channel pan value is outside 0\xe2\x80\x93"
                                                            "100%."
                                                          : "A channel pan value is outside 0\xe2\x80\x93"
                                                            "1.");
        return false;
    }
    value = *converted;
    return true;
}

// The strip is passed by value, but a ValueTree refers to shared data, so the changes reach the
// document. Defaults are not written: a gain or pan of zero, no mute or an unusable colour leaves
// the strip's present property alone.
void Importer::applyStripSettings (const ImportedTrack& track, juce::ValueTree strip)
{
    if (std::abs (track.gain) > 1e-9)
        strip.setProperty (ids::gain, track.gain, nullptr);
    if (std::abs (track.pan) > 1e-9)
        strip.setProperty (ids::pan, track.pan, nullptr);
    if (track.muted)
        strip.setProperty (ids::mute, true, nullptr);
    if (isHexColour (track.colour))
        strip.setProperty (ids::color, track.colour, nullptr);
}

// Counted from the document each time, so strips made by ProjectDocument itself are included.
int Importer::stripCount() const
{
    int count = 0;
    for (const auto& strip : document.getTree().getChildWithName (ids::MIXER))
        count += strip.hasType (ids::MIXTRACK) ? 1 : 0;
    return count;
}

// Must be asked before a strip is created: with 63 present one more is allowed, with 64 the error
// is set.
bool Importer::stripLimitReached (juce::String& error) const
{
    if (stripCount() < maxStrips)
        return false;
    error = "The DAWproject exceeds Corvane's 64-strip mixer safety limit.";
    return true;
}

// The slot is the record's field for the new track and is set once everything has succeeded.
// sendTargetFor finds the output first, so a missing parent fails before anything is appended.
juce::ValueTree Importer::createArrangeTrack (ImportedTrack& track, const juce::String& name,
                                              juce::ValueTree& slot, juce::String& error)
{
    if (stripLimitReached (error))
        return {};
    const auto target = sendTargetFor (track, error);
    if (target.isEmpty())
        return {};
    auto arrangeTrack = document.appendArrangeTrack (name, target);
    if (!arrangeTrack.isValid())
    {
        error = "An imported arrangement track could not be created.";
        return {};
    }
    if (isHexColour (track.colour))
        arrangeTrack.setProperty (ids::color, track.colour, nullptr);
    // The arrange track names its mixer strip in ids::mixer; the channel's settings go there, not
    // on the track itself.
    applyStripSettings (track, document.getTree()
                                   .getChildWithName (ids::MIXER)
                                   .getChildWithProperty (ids::id, arrangeTrack[ids::mixer]));
    ++report.trackCount;
    slot = arrangeTrack;
    return arrangeTrack;
}

juce::ValueTree Importer::ensureArrangeTrack (ImportedTrack& track, juce::String& error)
{
    if (track.arrangeTrack.isValid())
        return track.arrangeTrack;
    if (track.isMaster)
    {
        error = "A DAWproject arrangement lane incorrectly targets the master track.";
        return {};
    }
    return createArrangeTrack (track, track.displayPath, track.arrangeTrack, error);
}

// Returns the id of the track's bus, creating it on the first call. Parent folders come first,
// since a bus needs its output to exist: for Toms inside Drums, with no bus made yet, Drums
// becomes mix-daw-group-1 and Toms mix-daw-group-2, feeding it.
juce::String Importer::ensureGroupBus (ImportedTrack& track, juce::String& error)
{
    if (track.groupBusId.isNotEmpty())
        return track.groupBusId;

    auto target = ProjectDocument::findMasterStripId (document.getTree());
    if (track.parentId.isNotEmpty())
    {
        auto* parent = tracks.count (track.parentId) != 0 ? &tracks[track.parentId] : nullptr;
        if (parent == nullptr)
        {
            error = noParent;
            return {};
        }
        if (parent->isFolder)
        {
            target = ensureGroupBus (*parent, error);
            if (target.isEmpty())
                return {};
        }
    }
    // Checked after the recursion, as creating the parent buses may have used up the last strips.
    if (stripLimitReached (error))
        return {};

    const auto id = "mix-daw-group-" + juce::String (++groupBusCounter);
    auto bus = document.makeMixerStrip (id, track.displayPath, "bus", target);
    if (!bus.isValid())
    {
        error = "An imported group bus could not be created.";
        return {};
    }
    // Stored after the bus is known to be valid, so a set groupBusId stands for an existing strip.
    track.groupBusId = id;
    applyStripSettings (track, bus);
    ++report.groupBusCount;
    return id;
}

// Finds where a track's output goes: the master for a top-level track, otherwise the bus of the
// nearest enclosing folder. An empty result means failure, with the sentence in error.
juce::String Importer::sendTargetFor (ImportedTrack& track, juce::String& error)
{
    if (track.parentId.isEmpty())
        return ProjectDocument::findMasterStripId (document.getTree());
    if (tracks.count (track.parentId) == 0)
    {
        error = noParent;
        return {};
    }
    auto& parent = tracks[track.parentId];
    return parent.isFolder ? ensureGroupBus (parent, error) : sendTargetFor (parent, error);
}

// The pointer leads into the tracks map. A std::map does not move its elements on insertion, so it
// stays valid while further tracks or buses are created.
ImportedTrack* Importer::findTrack (const juce::String& id, juce::String& error)
{
    const auto found = tracks.find (id);
    if (found != tracks.end())
        return &found->second;
    error = "An Arrangement lane references unknown Structure track " + id + ".";
    return nullptr;
}
} // namespace mirelo::dawproject
