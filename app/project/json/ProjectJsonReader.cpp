// project.json to tree. Lenient by fixed rules: only a non-object, a foreign format and a newer
// version are refused; everything else is converted, clamped or skipped.

#include "app/project/json/ProjectJson.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/JsonNumbers.h"
#include "app/project/json/ProjectJsonKeys.h"
#include "app/project/json/ProjectJsonRules.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
namespace keys = json_keys;

// Separates an absent key from one that is present with a null value, which counts as present. A
// value that is not an object has no keys, so callers may pass anything.
bool has (const juce::var& object, const juce::Identifier& key)
{
    auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty (key);
}

// Property and key are separate because some names differ between tree and file, such as an item's
// "type", which the tree keeps as itemType. The value keeps the type it had in the file. An absent
// key leaves the property unset, so later code can still tell it from a default.
void copyIfPresent (juce::ValueTree& node, const juce::Identifier& property, const juce::var& object,
                    const juce::Identifier& key)
{
    if (has (object, key))
        node.setProperty (property, object[key], nullptr);
}

void copyIfPresent (juce::ValueTree& node, const juce::var& object, const juce::Identifier& key)
{
    copyIfPresent (node, key, object, key);
}

// Stores a real bool whatever the file held, so a 1 becomes true.
void boolIfPresent (juce::ValueTree& node, const juce::var& object, const juce::Identifier& key)
{
    if (has (object, key))
        node.setProperty (key, static_cast<bool> (object[key]), nullptr);
}

void int64IfPresent (juce::ValueTree& node, const juce::var& object, const juce::Identifier& key)
{
    if (has (object, key))
        node.setProperty (key, readInteger64 (object[key]), nullptr);
}

// Null for anything but an array, which callers treat as an empty list. The array still belongs to
// the document, so the pointer is only good while the document lives.
const juce::Array<juce::var>* arrayOf (const juce::var& value)
{
    return value.getArray();
}

// Only the first two parts count: "1.3.7" gives major 1 and minor 3 and passes, "1.4.0" and "2.0"
// are refused. A major below 1 passes with any minor.
bool isAcceptedVersion (const juce::String& version)
{
    const auto rest = version.fromFirstOccurrenceOf (".", false, false);
    const auto major = leadingWholeNumber (version.upToFirstOccurrenceOf (".", false, false));
    const auto minor = leadingWholeNumber (rest.upToFirstOccurrenceOf (".", false, false));
    return major < 1 || (major == 1 && minor <= 3);
}

juce::ValueTree readMeta (const juce::var& meta)
{
    juce::ValueTree node (ids::META);
    if (isJsonObject (meta))
        for (const auto* key : { &ids::title, &ids::artist, &ids::license, &ids::created, &ids::modified })
            copyIfPresent (node, meta, *key);
    return node;
}

// A missing key means 960, but a key that is present with an unusable value gives 0. The range is
// tested on the wide number before the cast: 3000000000 exceeds the int maximum of 2147483647 and
// yields 0 instead of a wrapped value.
int readPpq (const juce::var& timebase)
{
    if (!has (timebase, ids::ppq))
        return 960;
    const auto ppq = readWholeNumber (timebase[ids::ppq], 0);
    const bool fits = ppq >= std::numeric_limits<int>::min() && ppq <= std::numeric_limits<int>::max();
    return fits ? static_cast<int> (ppq) : 0;
}

// Returns an invalid tree for a point to be skipped, which readTimebase tests before appending.
// The refusal comes before the clamp, so 0 or -10 bpm drops the point, while 5 bpm is kept and
// raised to 20. A missing bpm counts as 120.
juce::ValueTree readTempo (const juce::var& entry)
{
    const auto bpm = entry[ids::bpm];
    const double value = bpm.isVoid() ? 120.0 : static_cast<double> (bpm);
    if (!std::isfinite (value) || value <= 0.0)
        return {};
    // A missing tick is accepted; only one that is present and negative drops the point.
    const auto tick = entry[ids::tick];
    if (!tick.isVoid() && readInteger64 (tick) < 0)
        return {};

    juce::ValueTree node (ids::TEMPO);
    node.setProperty (ids::tick, readInteger64 (tick), nullptr);
    node.setProperty (ids::bpm, json_rules::tempoBpm (bpm), nullptr);
    return node;
}

// Unlike a tempo point, an entry here is not dropped. Unusable numbers are replaced one by one, so
// 7 over 3 becomes 7 over 4.
juce::ValueTree readTimeSignature (const juce::var& entry)
{
    juce::ValueTree node (ids::TIMESIG);
    node.setProperty (ids::tick, readInteger64 (entry[ids::tick]), nullptr);
    node.setProperty (ids::num, json_rules::meterNumerator (entry[ids::num]), nullptr);
    node.setProperty (ids::den, json_rules::meterDenominator (entry[ids::den]), nullptr);
    return node;
}

juce::ValueTree readTimebase (const juce::var& timebase)
{
    juce::ValueTree node (ids::TIMEBASE);
    if (isJsonObject (timebase))
    {
        node.setProperty (ids::ppq, readPpq (timebase), nullptr);
        node.setProperty (ids::key, normaliseKey (timebase[ids::key].toString()), nullptr);
        // Points are appended in file order; nothing here sorts them by tick.
        if (auto* tempos = arrayOf (timebase[keys::tempoMap]))
            for (const auto& entry : *tempos)
                if (auto tempo = readTempo (entry); tempo.isValid())
                    node.appendChild (tempo, nullptr);
        if (auto* signatures = arrayOf (timebase[keys::timeSignatures]))
            for (const auto& entry : *signatures)
                node.appendChild (readTimeSignature (entry), nullptr);
    }
    // Only reached without a key when the timebase was not an object, since the branch above sets
    // one. In that case the node has no ppq either.
    if (!node.hasProperty (ids::key))
        node.setProperty (ids::key, "C", nullptr);
    return node;
}

// The writer has the same list. A new view must be added to both, or it is lost on saving or on
// loading.
bool isRackView (const juce::String& view)
{
    return view == "step" || view == "melodic" || view == "audio";
}

// The id is the member name in the "channels" object, not a field of the channel. A value that is
// not an object still gives a channel with its id, so pattern parts that refer to it keep their
// target.
juce::ValueTree readChannel (const juce::String& id, const juce::var& channel)
{
    juce::ValueTree node (ids::CHANNEL);
    node.setProperty (ids::id, id, nullptr);
    if (!isJsonObject (channel))
        return node;

    copyIfPresent (node, channel, ids::name);
    copyIfPresent (node, channel, ids::color);
    // Only an integer from 0 to 127 is taken. The text "60", the fraction 60.5 and the number 128
    // all leave the property unset.
    const auto rootNote = channel[ids::corvaneRackRootNote];
    if (rootNote.isInt() && static_cast<int> (rootNote) >= 0 && static_cast<int> (rootNote) <= 127)
        node.setProperty (ids::corvaneRackRootNote, rootNote, nullptr);
    copyIfPresent (node, channel, ids::corvaneRackColourToken);
    const auto view = channel[ids::corvaneRackView].toString();
    // An unknown view is left out together with its asset; the asset is read for the "audio" view
    // alone.
    if (has (channel, ids::corvaneRackView) && isRackView (view))
    {
        node.setProperty (ids::corvaneRackView, view, nullptr);
        if (view == "audio")
            copyIfPresent (node, channel, ids::corvaneRackAudioAsset);
    }
    copyIfPresent (node, channel, ids::mixer);
    // A key that is present but holds something other than an object still adds an empty
    // INSTRUMENT node, while an absent key adds none.
    if (has (channel, keys::instrument))
        node.appendChild (instrumentFromJson (channel[keys::instrument]), nullptr);
    return node;
}

juce::ValueTree readNote (const juce::var& note)
{
    juce::ValueTree node (ids::NOTE);
    node.setProperty (ids::t, readInteger64 (note[ids::t]), nullptr);
    node.setProperty (ids::d, readInteger32 (note[ids::d]), nullptr);
    node.setProperty (ids::n, readInteger32 (note[ids::n]), nullptr);
    // A missing velocity means 100, the same default the writer uses. The channel number below
    // stays unset when absent.
    node.setProperty (ids::v, has (note, ids::v) ? readInteger32 (note[ids::v]) : 100, nullptr);
    if (has (note, ids::ch))
        node.setProperty (ids::ch, readInteger32 (note[ids::ch]), nullptr);
    return node;
}

juce::ValueTree readController (const juce::var& cc)
{
    juce::ValueTree node (ids::CC);
    node.setProperty (ids::t, readInteger64 (cc[ids::t]), nullptr);
    node.setProperty (ids::num, readInteger32 (cc[ids::num]), nullptr);
    node.setProperty (ids::val, readInteger32 (cc[ids::val]), nullptr);
    if (has (cc, ids::ch))
        node.setProperty (ids::ch, readInteger32 (cc[ids::ch]), nullptr);
    return node;
}

// A missing source or kind means "inline". Any other kind except "smf" is read like inline notes
// with its kind text kept.
juce::ValueTree readPart (const juce::var& part)
{
    juce::ValueTree node (ids::PART);
    copyIfPresent (node, part, ids::channel);

    const auto source = part[keys::source];
    const auto kind = has (source, ids::kind) ? source[ids::kind].toString() : juce::String ("inline");
    node.setProperty (ids::sourceKind, kind, nullptr);
    // A part of this kind keeps only its relative path and gets no NOTES child.
    if (kind == "smf")
    {
        copyIfPresent (node, source, ids::rel);
        return node;
    }

    // The NOTES node is added even when the list is missing or empty. CONTROLS is added only for a
    // non-empty list, matching the writer, which omits an empty "cc".
    juce::ValueTree notes (ids::NOTES);
    if (auto* list = arrayOf (source[keys::notes]))
        for (const auto& note : *list)
            notes.appendChild (readNote (note), nullptr);
    node.appendChild (notes, nullptr);

    if (auto* list = arrayOf (source[keys::cc]); list != nullptr && !list->isEmpty())
    {
        juce::ValueTree controls (ids::CONTROLS);
        for (const auto& cc : *list)
            controls.appendChild (readController (cc), nullptr);
        node.appendChild (controls, nullptr);
    }
    return node;
}

// Length is set even when the file has none; swing is set only when present, since its absence is
// kept apart from a written 50.
juce::ValueTree readPattern (const juce::String& id, const juce::var& pattern)
{
    juce::ValueTree node (ids::PATTERN);
    node.setProperty (ids::id, id, nullptr);
    if (!isJsonObject (pattern))
        return node;

    copyIfPresent (node, pattern, ids::name);
    node.setProperty (ids::length, readInteger64 (pattern[ids::length]), nullptr);
    copyIfPresent (node, pattern, ids::color);
    if (has (pattern, ids::swing))
        node.setProperty (ids::swing, json_rules::swingPercent (pattern[ids::swing]), nullptr);
    if (auto* parts = arrayOf (pattern[keys::parts]))
        for (const auto& part : *parts)
            node.appendChild (readPart (part), nullptr);
    return node;
}

// Turns an object keyed by id into a list of child nodes. The reading function receives the member
// name as id, and children follow the order of the object's members. A section that is missing or
// not an object gives an empty container, so CHANNELS and PATTERNS exist in each tree that is
// returned.
template <typename ReadEntry>
juce::ValueTree readKeyed (const juce::Identifier& type, const juce::var& section, ReadEntry readEntry)
{
    juce::ValueTree node (type);
    if (auto* object = section.getDynamicObject(); object != nullptr)
        for (const auto& member : object->getProperties())
            node.appendChild (readEntry (member.name.toString(), member.value), nullptr);
    return node;
}

juce::ValueTree readMarker (const juce::var& marker)
{
    // The fallback of -1 makes a marker without a usable start fail the check below, whereas a
    // start of 0 is valid.
    const auto start = readInteger64 (marker[ids::start], -1);
    const auto length = readInteger64 (marker[ids::length], 0);
    // Testing length against the maximum minus start avoids computing start plus length, which
    // could overflow. With a start 10 below the maximum, a length of 20 is refused. The
    // subtraction itself cannot overflow because a negative start has already ended the test.
    if (start < 0 || length < 1 || length > std::numeric_limits<juce::int64>::max() - start)
        return {};
    // Trimming is for the test only; the name is stored with its spaces.
    if (marker[ids::name].toString().trim().isEmpty())
        return {};

    juce::ValueTree node (ids::MARKER);
    node.setProperty (ids::id, marker[ids::id], nullptr);
    node.setProperty (ids::name, marker[ids::name], nullptr);
    node.setProperty (ids::color, marker[ids::color], nullptr);
    node.setProperty (ids::start, start, nullptr);
    node.setProperty (ids::length, length, nullptr);
    return node;
}

// Start is set in all cases, while the other fields stay unset when the file lacks them. Entries
// of unknown type are kept, not skipped.
juce::ValueTree readItem (const juce::var& item)
{
    juce::ValueTree node (ids::ITEM);
    copyIfPresent (node, ids::itemType, item, keys::type);
    copyIfPresent (node, item, ids::ref);
    node.setProperty (ids::start, readInteger64 (item[ids::start]), nullptr);
    int64IfPresent (node, item, ids::length);
    boolIfPresent (node, item, ids::loop);
    copyIfPresent (node, item, ids::clipStart);
    boolIfPresent (node, item, ids::mute);
    copyIfPresent (node, item, ids::color);
    // Clip length, gain and fades are read for audio items only and ignored on others. A gain of
    // 12 dB is lowered to 6, and one that is not finite becomes 0.
    if (has (item, keys::type) && item[keys::type].toString() == "audio")
    {
        copyIfPresent (node, item, ids::clipLength);
        if (has (item, ids::gain))
            node.setProperty (ids::gain,
                              json_rules::levelDb (item[ids::gain], json_rules::stripGainLowestDb,
                                                   json_rules::stripGainHighestDb, 0.0),
                              nullptr);
        copyIfPresent (node, item, ids::fadeIn);
        copyIfPresent (node, item, ids::fadeOut);
    }
    return node;
}

juce::ValueTree readArrangement (const juce::var& arrangement)
{
    juce::ValueTree node (ids::ARRANGEMENT);
    auto* tracks = isJsonObject (arrangement) ? arrayOf (arrangement[keys::tracks]) : nullptr;
    if (tracks == nullptr)
        return node;

    for (const auto& track : *tracks)
    {
        // A track that is not an object still gives an empty ARRTRACK, so the tracks after it keep
        // their positions.
        juce::ValueTree trackNode (ids::ARRTRACK);
        if (isJsonObject (track))
        {
            copyIfPresent (trackNode, track, ids::name);
            boolIfPresent (trackNode, track, ids::mute);
            copyIfPresent (trackNode, track, ids::color);
            copyIfPresent (trackNode, track, ids::mixer);
            if (auto* items = arrayOf (track[keys::items]))
                for (const auto& item : *items)
                    trackNode.appendChild (readItem (item), nullptr);
        }
        node.appendChild (trackNode, nullptr);
    }
    return node;
}

juce::ValueTree readInsert (const juce::var& insert)
{
    juce::ValueTree node (ids::INSERT);
    copyIfPresent (node, insert, ids::uid);
    copyIfPresent (node, insert, ids::state);
    boolIfPresent (node, insert, ids::bypassed);
    copyIfPresent (node, insert, ids::wet);
    copyIfPresent (node, insert, ids::id);
    return node;
}

juce::ValueTree readSend (const juce::var& send)
{
    juce::ValueTree node (ids::SEND);
    copyIfPresent (node, send, ids::target);
    // A level that is not finite falls to the lowest send level, -60 dB, and not to 0 dB as a
    // strip gain does, so a broken number cannot open the send.
    if (has (send, ids::gainDb))
        node.setProperty (ids::gainDb,
                          json_rules::levelDb (send[ids::gainDb], json_rules::sendLowestDb,
                                               json_rules::sendHighestDb, json_rules::sendLowestDb),
                          nullptr);
    return node;
}

juce::ValueTree readStrip (const juce::var& strip)
{
    juce::ValueTree node (ids::MIXTRACK);
    copyIfPresent (node, strip, ids::id);
    copyIfPresent (node, strip, ids::name);
    copyIfPresent (node, strip, ids::role);
    if (has (strip, ids::gain))
        node.setProperty (ids::gain,
                          json_rules::levelDb (strip[ids::gain], json_rules::stripGainLowestDb,
                                               json_rules::stripGainHighestDb, 0.0),
                          nullptr);
    // Pan is not in dB, but levelDb serves as a plain clamp here: -3 becomes -1, and a value that
    // is not finite becomes 0, the middle of the range.
    if (has (strip, ids::pan))
        node.setProperty (
            ids::pan, json_rules::levelDb (strip[ids::pan], json_rules::panLeft, json_rules::panRight, 0.0),
            nullptr);
    boolIfPresent (node, strip, ids::mute);
    copyIfPresent (node, strip, ids::sendTo);
    // Inserts are appended before sends, each list in file order.
    if (auto* inserts = arrayOf (strip[keys::inserts]))
        for (const auto& insert : *inserts)
            node.appendChild (readInsert (insert), nullptr);
    if (auto* sends = arrayOf (strip[keys::sends]))
        for (const auto& send : *sends)
            node.appendChild (readSend (send), nullptr);
    return node;
}

juce::ValueTree readMixer (const juce::var& mixer)
{
    juce::ValueTree node (ids::MIXER);
    if (auto* strips = isJsonObject (mixer) ? arrayOf (mixer[keys::tracks]) : nullptr)
        for (const auto& strip : *strips)
            node.appendChild (readStrip (strip), nullptr);
    return node;
}
} // namespace

// Copies the known fields whatever the kind is; instrumentToJson later writes only those that
// belong to the kind.
juce::ValueTree instrumentFromJson (const juce::var& instrument)
{
    juce::ValueTree node (ids::INSTRUMENT);
    if (!isJsonObject (instrument))
        return node;
    for (const auto* key :
         { &ids::kind, &ids::uid, &ids::state, &ids::asset, &ids::rootNote, &ids::stretchMode })
        copyIfPresent (node, instrument, *key);
    // The tree holds the parameters as one line of JSON text, which instrumentToJson parses back
    // into a value.
    if (has (instrument, ids::params))
        node.setProperty (ids::params, toOneLineJson (instrument[ids::params]), nullptr);
    return node;
}

// The checks run before any node is built, so a refused document leaves nothing half made. After
// that no section can make the load fail: a missing one arrives as void and its reader returns a
// default node.
juce::ValueTree projectFromJson (const juce::var& document)
{
    if (!isJsonObject (document))
        return {};
    if (document[keys::format].toString() != "krv")
        return {};
    const auto version = document[ids::formatVersion];
    if (!isAcceptedVersion (version.toString()))
        return {};

    juce::ValueTree project (ids::PROJECT);
    // The document's own version is kept, so a 1.1 file does not turn into a 1.3 project by being
    // loaded. The current version fills in only where the version text is empty.
    project.setProperty (
        ids::formatVersion,
        version.toString().isNotEmpty() ? version : juce::var (json_rules::currentFormatVersion), nullptr);

    project.appendChild (readMeta (document[keys::meta]), nullptr);
    project.appendChild (readTimebase (document[keys::timebase]), nullptr);
    project.appendChild (readKeyed (ids::CHANNELS, document[ids::channels], readChannel), nullptr);
    project.appendChild (readKeyed (ids::PATTERNS, document[keys::patterns], readPattern), nullptr);
    // MARKERS is the one optional container: it exists only if the file has a marker array, even
    // an empty one.
    if (auto* markers = arrayOf (document[keys::sectionMarkers]))
    {
        juce::ValueTree markersNode (ids::MARKERS);
        for (const auto& marker : *markers)
            if (auto node = readMarker (marker); node.isValid())
                markersNode.appendChild (node, nullptr);
        project.appendChild (markersNode, nullptr);
    }
    project.appendChild (readArrangement (document[keys::arrangement]), nullptr);
    project.appendChild (readMixer (document[ids::mixer]), nullptr);
    project.appendChild (juce::ValueTree (ids::AUTOMATION), nullptr);

    // Stored as text so that entries of other applications can be written out again by
    // extensionsToJson.
    if (has (document, ids::extensions))
        project.setProperty (ids::extensions, toOneLineJson (document[ids::extensions]), nullptr);
    return project;
}
} // namespace mirelo
