// Tree to project.json. Every section is written from the first child of PROJECT of its type;
// children of types a section does not name are skipped.

#include "app/project/json/ProjectJson.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/JsonNumbers.h"
#include "app/project/json/PlaybackExtension.h"
#include "app/project/json/ProjectJsonKeys.h"
#include "app/project/json/ProjectJsonRules.h"

#include <functional>
#include <set>

namespace mirelo
{
namespace
{
namespace keys = json_keys;

// The var shares ownership of the object by reference count, and copies of the var refer to the
// same object. That is why the helpers below can add keys through a const var.
juce::var newObject()
{
    return juce::var (new juce::DynamicObject());
}

// A property the tree lacks leaves its key out of the file, so the reader leaves it unset again.
void copyIfPresent (const juce::var& object, const juce::Identifier& key, const juce::ValueTree& node,
                    const juce::Identifier& property)
{
    if (node.hasProperty (property))
        object.getDynamicObject()->setProperty (key, node[property]);
}

void copyIfPresent (const juce::var& object, const juce::ValueTree& node, const juce::Identifier& property)
{
    copyIfPresent (object, property, node, property);
}

// Writes true or false even when the tree holds the flag as a number.
void boolIfPresent (const juce::var& object, const juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasProperty (property))
        object.getDynamicObject()->setProperty (property, static_cast<bool> (node[property]));
}

void int64IfPresent (const juce::var& object, const juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasProperty (property))
        object.getDynamicObject()->setProperty (property, readInteger64 (node[property]));
}

// The value must hold an object, from newObject or checked with isJsonObject, since the pointer is
// used without a test.
void set (const juce::var& object, const juce::Identifier& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var metaToJson (const juce::ValueTree& meta)
{
    auto object = newObject();
    for (const auto* property : { &ids::title, &ids::artist, &ids::license, &ids::created, &ids::modified })
        copyIfPresent (object, meta, *property);
    return object;
}

juce::var timebaseToJson (const juce::ValueTree& timebase)
{
    auto object = newObject();
    // A tree without ppq is written with 960, the same default readPpq uses for a missing key.
    set (object, ids::ppq, readInteger32 (timebase[ids::ppq], 960));
    set (object, ids::key, normaliseKey (timebase[ids::key].toString()));

    juce::Array<juce::var> tempos, signatures;
    // Tempo and meter points are mixed among the children. One pass sorts them into two lists and
    // keeps the order within each; both lists are written even when empty.
    for (const auto& point : timebase)
    {
        if (point.hasType (ids::TEMPO))
        {
            auto tempo = newObject();
            set (tempo, ids::tick, readInteger64 (point[ids::tick]));
            // The same rule as in the reader, so a tree value of 10 bpm is written as 20.
            set (tempo, ids::bpm, json_rules::tempoBpm (point[ids::bpm]));
            tempos.add (tempo);
        }
        else if (point.hasType (ids::TIMESIG))
        {
            auto signature = newObject();
            set (signature, ids::tick, readInteger64 (point[ids::tick]));
            set (signature, ids::num, json_rules::meterNumerator (point[ids::num]));
            set (signature, ids::den, json_rules::meterDenominator (point[ids::den]));
            signatures.add (signature);
        }
    }
    set (object, keys::tempoMap, tempos);
    set (object, keys::timeSignatures, signatures);
    return object;
}

// Must list the same views as the reader's function of this name.
bool isRackView (const juce::String& view)
{
    return view == "step" || view == "melodic" || view == "audio";
}

juce::var channelToJson (const juce::ValueTree& channel)
{
    auto object = newObject();
    copyIfPresent (object, channel, ids::name);
    copyIfPresent (object, channel, ids::color);
    copyIfPresent (object, channel, ids::corvaneRackRootNote);
    copyIfPresent (object, channel, ids::corvaneRackColourToken);
    const auto view = channel[ids::corvaneRackView].toString();
    // An unknown view is omitted, and the audio asset goes out only with the "audio" view, so a
    // leftover asset on a step channel is not saved.
    if (channel.hasProperty (ids::corvaneRackView) && isRackView (view))
    {
        set (object, ids::corvaneRackView, view);
        if (view == "audio")
            copyIfPresent (object, channel, ids::corvaneRackAudioAsset);
    }
    copyIfPresent (object, channel, ids::mixer);
    // Only the first INSTRUMENT child is written.
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (instrument.isValid())
        set (object, keys::instrument, instrumentToJson (instrument));
    return object;
}

juce::var noteToJson (const juce::ValueTree& note)
{
    auto object = newObject();
    set (object, ids::t, readInteger64 (note[ids::t]));
    set (object, ids::d, readInteger32 (note[ids::d]));
    // An absent pitch or velocity means 60 and 100 in the tree; writing 0 would change the note.
    set (object, ids::n, readInteger32 (note[ids::n], 60));
    set (object, ids::v, readInteger32 (note[ids::v], 100));
    // Written only when the note has a channel number, so that absence survives a save and load.
    if (note.hasProperty (ids::ch))
        set (object, ids::ch, readInteger32 (note[ids::ch]));
    return object;
}

juce::var controllerToJson (const juce::ValueTree& cc)
{
    auto object = newObject();
    set (object, ids::t, readInteger64 (cc[ids::t]));
    set (object, ids::num, readInteger32 (cc[ids::num]));
    set (object, ids::val, readInteger32 (cc[ids::val]));
    if (cc.hasProperty (ids::ch))
        set (object, ids::ch, readInteger32 (cc[ids::ch]));
    return object;
}

juce::var patternToJson (const juce::ValueTree& pattern)
{
    auto object = newObject();
    copyIfPresent (object, pattern, ids::name);
    set (object, ids::length, readInteger64 (pattern[ids::length]));
    copyIfPresent (object, pattern, ids::color);
    // Swing is clamped to 50..75 when present and omitted otherwise.
    if (pattern.hasProperty (ids::swing))
        set (object, ids::swing, json_rules::swingPercent (pattern[ids::swing]));

    juce::Array<juce::var> parts;
    for (const auto& part : pattern)
        if (part.hasType (ids::PART))
            parts.add (patternPartToJson (part));
    set (object, keys::parts, parts);
    return object;
}

// Sets all five keys; a property the marker lacks is written as null. The checks on start, length
// and name happen in readMarker.
juce::var markerToJson (const juce::ValueTree& marker)
{
    auto object = newObject();
    for (const auto* property : { &ids::id, &ids::name, &ids::start, &ids::length, &ids::color })
        set (object, *property, marker[*property]);
    return object;
}

juce::var arrangementToJson (const juce::ValueTree& arrangement)
{
    juce::Array<juce::var> tracks;
    for (const auto& track : arrangement)
    {
        // A skipped child takes no place in the list, so track positions count ARRTRACK children
        // only.
        if (!track.hasType (ids::ARRTRACK))
            continue;
        auto object = newObject();
        copyIfPresent (object, track, ids::name);
        boolIfPresent (object, track, ids::mute);
        copyIfPresent (object, track, ids::color);
        copyIfPresent (object, track, ids::mixer);
        juce::Array<juce::var> items;
        for (const auto& item : track)
            if (item.hasType (ids::ITEM))
                items.add (arrangementItemToJson (item));
        set (object, keys::items, items);
        tracks.add (object);
    }
    auto object = newObject();
    set (object, keys::tracks, tracks);
    return object;
}

juce::var mixerToJson (const juce::ValueTree& mixer)
{
    juce::Array<juce::var> strips;
    for (const auto& strip : mixer)
        if (strip.hasType (ids::MIXTRACK))
            strips.add (mixerStripToJson (strip));
    auto object = newObject();
    set (object, keys::tracks, strips);
    return object;
}

// Starts from the extensions text kept in the tree so that entries of other applications pass
// through a save. Only two keys in this application's entry are replaced. The text is parsed anew
// on each call, so editing the result does not touch the project.
juce::var extensionsToJson (const juce::ValueTree& project)
{
    juce::var extensions;
    if (project.hasProperty (ids::extensions))
        extensions = parseBoundedJson (project[ids::extensions].toString());
    const auto playback = playbackExtensionToJson (project);

    // Missing text, or text that does not parse to an object, is replaced by an empty object,
    // because the steps below need one to write into.
    if (!isJsonObject (extensions))
        extensions = newObject();
    auto app = extensions[keys::appExtension];
    if (!isJsonObject (app))
        app = newObject();

    // Removes an entry left from an earlier save; otherwise the file would keep playback data that
    // the project no longer yields.
    if (playback.isVoid())
        app.getDynamicObject()->removeProperty (keys::playback);
    else
        set (app, keys::playback, playback);
    set (app, keys::hostedRowGain, 1);
    // Needed when the entry was created just now. An existing one is shared with the extensions
    // object and already shows the changes.
    set (extensions, keys::appExtension, app);
    return extensions;
}

// Channels and patterns are keyed by id in the file, so two nodes sharing an id would fold into
// one entry and lose the other, and a node without an id would be written under the empty key,
// which no JSON reader takes back. The writer repairs a copy first, as the repair pass of adopted
// trees does: a later duplicate gets a fresh id and references keep naming the first.
bool needsDistinctIds (const juce::ValueTree& container, const juce::Identifier& type)
{
    std::set<juce::String> seen;
    for (const auto& node : container)
    {
        if (!node.hasType (type))
            continue;
        const auto id = node[ids::id].toString();
        // Insertion fails for an id already in the set, so ids "a", "b", "a" give true at the
        // third node. The first empty id ends the search as well. An invalid container has no
        // children and gives false.
        if (id.isEmpty() || !seen.insert (id).second)
            return true;
    }
    return false;
}

// Joins the prefix with the first eight characters of a random UUID and tries again while a child
// of the container has that id.
juce::String unusedId (const juce::ValueTree& container, const juce::String& prefix)
{
    for (;;)
    {
        const auto id = prefix + juce::Uuid().toString().substring (0, 8);
        if (!container.getChildWithProperty (ids::id, id).isValid())
            return id;
    }
}

// Every node without an id takes one fresh id (the duplicate pass then separates them), and
// references to the empty id follow the first of them.
void giveEmptyIdsOneFreshId (juce::ValueTree container, const juce::Identifier& type,
                             const juce::String& prefix,
                             const std::function<void (const juce::String&)>& repointReferences)
{
    juce::String fresh;
    // A ValueTree is a handle to shared data, so setting the property on this loop copy changes
    // the node in the container.
    for (auto node : container)
    {
        if (!node.hasType (type) || node[ids::id].toString().isNotEmpty())
            continue;
        // Created at the first node that needs it and then reused, so two nodes without an id end
        // up with equal ids for the moment.
        if (fresh.isEmpty())
            fresh = unusedId (container, prefix);
        node.setProperty (ids::id, fresh, nullptr);
    }
    if (fresh.isNotEmpty())
        repointReferences (fresh);
}

// A property that is absent stays absent; only one that is present with empty text counts as a
// reference to the empty id.
void repointEmpty (juce::ValueTree node, const juce::Identifier& property, const juce::String& fresh)
{
    if (node.hasProperty (property) && node[property].toString().isEmpty())
        node.setProperty (property, fresh, nullptr);
}

// In the common case the given tree is returned as it is, without the cost of a copy. Otherwise
// all repairs go into a deep copy, so the caller's project keeps its ids and saving does not alter
// it.
juce::ValueTree withDistinctKeyedIds (const juce::ValueTree& project)
{
    if (!needsDistinctIds (project.getChildWithName (ids::CHANNELS), ids::CHANNEL) &&
        !needsDistinctIds (project.getChildWithName (ids::PATTERNS), ids::PATTERN))
        return project;

    auto copy = project.createCopy();
    auto patterns = copy.getChildWithName (ids::PATTERNS);
    // Pattern parts refer to channels by id, so those with an empty channel follow the new id. The
    // captured patterns handle belongs to the copy, which is where the edits land.
    giveEmptyIdsOneFreshId (copy.getChildWithName (ids::CHANNELS), ids::CHANNEL, "ch-",
                            [&patterns] (const juce::String& fresh)
                            {
                                for (const auto& pattern : patterns)
                                    for (auto part : pattern)
                                        if (part.hasType (ids::PART))
                                            repointEmpty (part, ids::channel, fresh);
                            });
    giveEmptyIdsOneFreshId (patterns, ids::PATTERN, "pat-",
                            [&copy] (const juce::String& fresh)
                            {
                                for (const auto& track : copy.getChildWithName (ids::ARRANGEMENT))
                                    for (auto item : track)
                                    {
                                        // Only pattern items refer to pattern ids. An item with no
                                        // type counts as one, in line with the default in
                                        // arrangementItemToJson; an audio item's empty reference
                                        // is left alone.
                                        const auto type = item[ids::itemType].toString();
                                        if (item.hasType (ids::ITEM) && (type.isEmpty() || type == "pattern"))
                                            repointEmpty (item, ids::ref, fresh);
                                    }
                            });
    // Must come last, because the two calls above may give one id to several nodes. With channel
    // ids "", "" and "a", the first two share a fresh id until this step gives the second its own.
    giveDuplicateIdsFreshOnes (copy);
    return copy;
}

// Relies on ids being distinct and not empty, which withDistinctKeyedIds arranges: a repeated id
// would replace the entry set before it.
juce::var keyedById (const juce::ValueTree& container, const juce::Identifier& type,
                     juce::var (*toJson) (const juce::ValueTree&))
{
    auto object = newObject();
    for (const auto& node : container)
        if (node.hasType (type))
            set (object, node[ids::id].toString(), toJson (node));
    return object;
}
} // namespace

// Writes only the fields that belong to the kind, so a sampler that still carries a plug-in uid
// loses it in the file. A missing kind is written as "none", and an unknown kind is written with
// no further fields.
juce::var instrumentToJson (const juce::ValueTree& instrument)
{
    auto object = newObject();
    const auto kind =
        instrument.hasProperty (ids::kind) ? instrument[ids::kind].toString() : juce::String ("none");
    set (object, ids::kind, kind);
    if (kind == "sampler")
    {
        copyIfPresent (object, instrument, ids::asset);
        copyIfPresent (object, instrument, ids::rootNote);
        copyIfPresent (object, instrument, ids::stretchMode);
    }
    else if (kind == "plugin")
    {
        copyIfPresent (object, instrument, ids::uid);
        copyIfPresent (object, instrument, ids::state);
        // The reverse of the text form made by instrumentFromJson, so the file holds real JSON and
        // not a quoted string.
        if (instrument.hasProperty (ids::params))
            set (object, ids::params, parseBoundedJson (instrument[ids::params].toString()));
    }
    else if (kind == "external")
    {
        copyIfPresent (object, instrument, ids::uid);
    }
    return object;
}

juce::var patternPartToJson (const juce::ValueTree& part)
{
    auto object = newObject();
    set (object, ids::channel, part[ids::channel]);

    auto source = newObject();
    const auto kind =
        part.hasProperty (ids::sourceKind) ? part[ids::sourceKind].toString() : juce::String ("inline");
    set (source, ids::kind, kind);
    // A part of this kind is written with its path alone; notes that the node may hold are not
    // saved.
    if (kind == "smf")
    {
        copyIfPresent (source, part, ids::rel);
    }
    else
    {
        juce::Array<juce::var> notes, controllers;
        // Several NOTES or CONTROLS children are merged into one list each, in child order, and
        // come back as a single node.
        for (const auto& child : part)
        {
            if (child.hasType (ids::NOTES))
            {
                for (const auto& note : child)
                    if (note.hasType (ids::NOTE))
                        notes.add (noteToJson (note));
            }
            else if (child.hasType (ids::CONTROLS))
            {
                for (const auto& cc : child)
                    if (cc.hasType (ids::CC))
                        controllers.add (controllerToJson (cc));
            }
        }
        set (source, keys::notes, notes);
        // An empty controller list is omitted, while "notes" is written even when empty.
        if (!controllers.isEmpty())
            set (source, keys::cc, controllers);
    }
    set (object, keys::source, source);
    return object;
}

// A missing type is written out as "pattern", so the file states it. The reference is written even
// when the item has none, as null; the optional fields are left out instead.
juce::var arrangementItemToJson (const juce::ValueTree& item)
{
    auto object = newObject();
    const auto type =
        item.hasProperty (ids::itemType) ? item[ids::itemType].toString() : juce::String ("pattern");
    set (object, keys::type, type);
    set (object, ids::ref, item[ids::ref]);
    set (object, ids::start, readInteger64 (item[ids::start]));
    int64IfPresent (object, item, ids::length);
    boolIfPresent (object, item, ids::loop);
    int64IfPresent (object, item, ids::clipStart);
    boolIfPresent (object, item, ids::mute);
    copyIfPresent (object, item, ids::color);
    // The same test as in readItem, which would ignore these fields on other types.
    if (type == "audio")
        for (const auto* property : { &ids::clipLength, &ids::gain, &ids::fadeIn, &ids::fadeOut })
            copyIfPresent (object, item, *property);
    return object;
}

juce::var mixerStripToJson (const juce::ValueTree& strip)
{
    auto object = newObject();
    set (object, ids::id, strip[ids::id]);
    for (const auto* property : { &ids::name, &ids::role, &ids::gain, &ids::pan })
        copyIfPresent (object, strip, *property);
    boolIfPresent (object, strip, ids::mute);
    copyIfPresent (object, strip, ids::sendTo);

    juce::Array<juce::var> inserts, sends;
    // Inserts and sends may be interleaved among the children. Each list keeps its own order, but
    // the mix between them is not recorded, so after loading all inserts precede all sends.
    for (const auto& child : strip)
    {
        if (child.hasType (ids::INSERT))
        {
            auto insert = newObject();
            set (insert, ids::uid, child[ids::uid]);
            copyIfPresent (insert, child, ids::state);
            boolIfPresent (insert, child, ids::bypassed);
            copyIfPresent (insert, child, ids::wet);
            // The insert id keys its plug-in instance; without it a reopened project would
            // rebuild plug-ins by position.
            copyIfPresent (insert, child, ids::id);
            inserts.add (insert);
        }
        else if (child.hasType (ids::SEND))
        {
            auto send = newObject();
            set (send, ids::target, child[ids::target]);
            set (send, ids::gainDb, child[ids::gainDb]);
            sends.add (send);
        }
    }
    if (!inserts.isEmpty())
        set (object, keys::inserts, inserts);
    if (!sends.isEmpty())
        set (object, keys::sends, sends);
    return object;
}

// A section goes into the document only when the tree has its node, and the reader supplies a
// default node for most missing ones. Asset nodes are not written here.
juce::var projectToJson (const juce::ValueTree& projectToWrite)
{
    // Comes before any section is written, since both the keyed objects and the references to them
    // must use the repaired ids.
    const auto project = withDistinctKeyedIds (projectToWrite);
    auto root = newObject();
    set (root, keys::format, "krv");
    // The project's own version is written back unchanged; only a tree without one gets the
    // current version.
    set (root, ids::formatVersion,
         project.hasProperty (ids::formatVersion) ? project[ids::formatVersion]
                                                  : juce::var (json_rules::currentFormatVersion));

    if (const auto meta = project.getChildWithName (ids::META); meta.isValid())
        set (root, keys::meta, metaToJson (meta));
    if (const auto timebase = project.getChildWithName (ids::TIMEBASE); timebase.isValid())
        set (root, keys::timebase, timebaseToJson (timebase));
    if (const auto channels = project.getChildWithName (ids::CHANNELS); channels.isValid())
        set (root, ids::channels, keyedById (channels, ids::CHANNEL, channelToJson));
    if (const auto patterns = project.getChildWithName (ids::PATTERNS); patterns.isValid())
        set (root, keys::patterns, keyedById (patterns, ids::PATTERN, patternToJson));
    // An existing but empty MARKERS node is written as an empty list, which the reader turns back
    // into an empty node.
    if (const auto markers = project.getChildWithName (ids::MARKERS); markers.isValid())
    {
        juce::Array<juce::var> list;
        for (const auto& marker : markers)
            list.add (markerToJson (marker));
        set (root, keys::sectionMarkers, list);
    }
    if (const auto arrangement = project.getChildWithName (ids::ARRANGEMENT); arrangement.isValid())
        set (root, keys::arrangement, arrangementToJson (arrangement));
    if (const auto mixer = project.getChildWithName (ids::MIXER); mixer.isValid())
        set (root, ids::mixer, mixerToJson (mixer));
    // Only a reference to the lanes file is written, and only when there are lanes. An invalid
    // tree has no children, so a project without the node takes the same path as one with no
    // lanes.
    if (const auto automation = project.getChildWithName (ids::AUTOMATION); automation.getNumChildren() > 0)
    {
        auto reference = newObject();
        set (reference, ids::rel, "automation/lanes.json");
        set (root, keys::automation, reference);
    }
    // Written for each project, even one without stored extensions, because the application's
    // entry has at least one key.
    set (root, ids::extensions, extensionsToJson (project));
    return root;
}
} // namespace mirelo
