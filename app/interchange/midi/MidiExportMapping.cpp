// What both MIDI exports share: channel mapping, percussion and program lookups, muted routes,
// track names, the project's tempo, meter and key, and the Conductor track.

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/PlaybackEntries.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mirelo
{
namespace
{
// Turns project data into what a MIDI file needs around its notes: a channel number, program and
// name for each track, and a first track holding tempo, meter and key. midiChannels walks the
// project's channels once and leans on isPercussionChannel, which consults the plugin description
// first and the channel name last. The tempo and meter lists leave their readers sorted and
// starting at tick 0 with at least one entry, and writeConductorTrack relies on that when it cuts
// them to the exported range.
constexpr int maxRouteSteps = 64;
constexpr int trackNameLimit = 128;

// Whole lower-case words without digits or hyphens, because isPercussionChannel strips those
// before it looks here; a channel called Hi-Hat is found through the entry hihat.
const std::set<juce::String>& percussionWords()
{
    static const std::set<juce::String> words { "kick",       "snare", "hat",    "hats",      "hihat",
                                                "tom",        "toms",  "clap",   "cymbal",    "crash",
                                                "ride",       "drum",  "drums",  "kit",       "perc",
                                                "percussion", "rim",   "shaker", "tambourine" };
    return words;
}

// Signed count of accidentals, sharps positive and flats negative, with the minor flag. Names are
// spelt with sharps throughout, but some entries use the flat key of the same pitch: C# major is
// stored as -5, five flats, rather than seven sharps.
const std::map<juce::String, MidiFileInterop::KeySignature>& keyTable()
{
    static const std::map<juce::String, MidiFileInterop::KeySignature> table {
        { "C", { 0, false } },   { "C#", { -5, false } }, { "D", { 2, false } },   { "D#", { -3, false } },
        { "E", { 4, false } },   { "F", { -1, false } },  { "F#", { 6, false } },  { "G", { 1, false } },
        { "G#", { -4, false } }, { "A", { 3, false } },   { "A#", { -2, false } }, { "B", { 5, false } },
        { "Cm", { -3, true } },  { "C#m", { 4, true } },  { "Dm", { -1, true } },  { "D#m", { 6, true } },
        { "Em", { 1, true } },   { "Fm", { -4, true } },  { "F#m", { 3, true } },  { "Gm", { -2, true } },
        { "G#m", { 5, true } },  { "Am", { 0, true } },   { "A#m", { -5, true } }, { "Bm", { 2, true } },
    };
    return table;
}

// Gives a void var for a channel without a plugin instrument. Indexing a void var yields another
// void var, so callers can read nested entries such as gm without checking first.
juce::var pluginDescription (const juce::ValueTree& channel)
{
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (instrument[ids::kind].toString() != "plugin")
        return {};
    return factoryProductForSound (channel[ids::name].toString(), instrument[ids::uid].toString(),
                                   instrument[ids::state].toString());
}

/** The denominator as the exponent of the smallest power of two not below it. */
int powerOfTwoAtLeast (int denominator)
{
    // 4 gives 2 and 8 gives 3, while 6 is rounded up and also gives 3, since a meter event stores
    // the denominator as an exponent of two. Stopping at 30 keeps the shift inside a signed int.
    int power = 0;
    while ((1 << power) < denominator && power < 30)
        ++power;
    return power;
}

/** The entries that the range keeps, the one in force at its start moved to 0. */
template <typename Change>
std::vector<Change> changesForRange (const std::vector<Change>& changes, juce::int64 rangeStart,
                                     juce::int64 rangeEnd)
{
    std::vector<Change> kept;
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // An entry goes when the next one already holds at the range start, which leaves the last
        // entry at or before it; the list must be sorted for this. With changes at 0, 960, 1920
        // and 3840 and a range of 1000 to 3840, the entry at 960 moves to 0, the one at 1920 moves
        // to 920, and the other two are dropped.
        if (i + 1 < changes.size() && changes[i + 1].tick <= rangeStart)
            continue;
        // The range end itself is outside the range, and an end of 0 or less sets no upper limit.
        if (rangeEnd > 0 && changes[i].tick >= rangeEnd)
            continue;
        auto change = changes[i];
        change.tick = std::max<juce::int64> (0, change.tick - rangeStart);
        kept.push_back (change);
    }
    return kept;
}

// The list must not be empty, since front is read unchecked; both callers add a default entry
// first. A first entry later than 0 is copied to 0 and also stays in place, so 140 bpm at tick 960
// becomes 140 at 0 and 140 at 960.
template <typename Change>
void startAtZero (std::vector<Change>& changes)
{
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    if (changes.front().tick > 0)
        changes.insert (changes.begin(), changes.front());
    changes.front().tick = 0;
}
} // namespace

// An unknown id gives an invalid tree. Its properties read as empty, which lets exportPattern go
// on to a fallback track name.
juce::ValueTree MidiFileInterop::findChannel (const ProjectDocument& document, const juce::String& channelId)
{
    for (const auto& channel : document.getTree().getChildWithName (ids::CHANNELS))
        if (channel.hasType (ids::CHANNEL) && channel[ids::id].toString() == channelId)
            return channel;
    return {};
}

// A recognised plugin product settles the question by its own flag, so a melodic product on a
// channel named Drums stays melodic. Otherwise a hint in the plugin uid is enough, and the words
// of the channel name decide last.
bool MidiFileInterop::isPercussionChannel (const juce::ValueTree& channel)
{
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (instrument[ids::kind].toString() == "plugin")
    {
        const auto description = pluginDescription (channel);
        if (description["product"].toString() != "unknown")
            return static_cast<bool> (description["gm"]["percussion"]);
        const auto uid = instrument[ids::uid].toString().toLowerCase();
        if (uid.contains ("drum") || uid.contains ("perk") || uid.contains ("percussion"))
            return true;
    }
    juce::String letters;
    // Digits and punctuation vanish instead of splitting words: Kick 01 leaves kick, but Drumkit
    // stays one word and matches nothing.
    for (auto c : channel[ids::name].toString().toLowerCase())
        if ((c >= 'a' && c <= 'z') || c == ' ')
            letters += juce::String::charToString (c);
    const auto words = juce::StringArray::fromTokens (letters, " ", {});
    return std::any_of (words.begin(), words.end(),
                        [] (const auto& word) { return percussionWords().count (word) > 0; });
}

// A percussion product gets no program even if its description holds one. Stored programs count
// from 0 and are clamped to the 7 bits a program change can carry.
std::optional<juce::int32> MidiFileInterop::programFor (const juce::ValueTree& channel)
{
    const auto description = pluginDescription (channel);
    const auto gm = description["gm"];
    if (!gm.isObject() || static_cast<bool> (gm["percussion"]) || !gm.hasProperty ("program"))
        return std::nullopt;
    return juce::jlimit (0, 127, static_cast<int> (gm["program"]));
}

std::map<juce::String, juce::int32> MidiFileInterop::midiChannels (const ProjectDocument& document)
{
    std::map<juce::String, juce::int32> channels;
    int melodic = 0;
    for (const auto& channel : document.getTree().getChildWithName (ids::CHANNELS))
    {
        if (!channel.hasType (ids::CHANNEL))
            continue;
        const bool percussion = isPercussionChannel (channel);
        // Melodic channels go round 1 to 9 and 11 to 16; percussion shares 10 and uses up no turn.
        // The tenth melodic channel has k = 9 and gets 11, the fifteenth gets 16, and the
        // sixteenth starts again at 1.
        const int k = melodic % 15;
        // The first channel of an id decides, as the walk would stop there.
        channels.emplace (channel[ids::id].toString(), percussion ? 10 : k + 1 + (k > 8 ? 1 : 0));
        if (!percussion)
            ++melodic;
    }
    return channels;
}

// Builds the whole map on each call, so code that asks for many channels does better to keep one
// midiChannels result, as ChannelLookup does. An unknown id gives channel 1.
juce::int32 MidiFileInterop::midiChannelFor (const ProjectDocument& document, const juce::String& channelId)
{
    const auto channels = midiChannels (document);
    const auto found = channels.find (channelId);
    return found != channels.end() ? found->second : 1;
}

bool MidiFileInterop::isStripRouteMuted (const ProjectDocument& document, const juce::String& stripId)
{
    const auto mixer = document.getTree().getChildWithName (ids::MIXER);
    auto id = stripId;
    // The step limit ends the walk when sends form a loop; without it, two unmuted strips that
    // send to each other would keep it running for ever.
    for (int step = 0; step < maxRouteSteps && id.isNotEmpty(); ++step)
    {
        juce::ValueTree strip;
        for (const auto& child : mixer)
            if (child[ids::id].toString() == id)
            {
                strip = child;
                break;
            }
        // A send to a strip that does not exist ends the route, and nothing muted was met on the
        // way.
        if (!strip.isValid())
            return false;
        if (static_cast<bool> (strip.getProperty (ids::mute, false)))
            return true;
        id = strip[ids::sendTo].toString();
    }
    return false;
}

// Trimming comes before the emptiness test, so a name made of blanks takes the fallback. The
// length limit applies to either name.
juce::String MidiFileInterop::trackNameFor (const juce::String& channelName, const juce::String& fallback)
{
    const auto trimmed = channelName.trim();
    return (trimmed.isEmpty() ? fallback : trimmed).substring (0, trackNameLimit);
}

std::vector<MidiTempoChange> MidiFileInterop::tempoChanges (const ProjectDocument& document)
{
    std::vector<MidiTempoChange> changes;
    for (const auto& point : document.getTree().getChildWithName (ids::TIMEBASE))
        if (point.hasType (ids::TEMPO))
            changes.push_back ({ static_cast<juce::int64> (point.getProperty (ids::tick, 0)),
                                 static_cast<double> (point.getProperty (ids::bpm, 120.0)) });
    // One entry is needed even without tempo points: startAtZero reads the front, and
    // writeConductorTrack may cut the list down to its first entry.
    if (changes.empty())
        changes.push_back ({ 0, document.getBpm() });
    startAtZero (changes);
    return changes;
}

std::vector<MidiMeterChange> MidiFileInterop::timeSignatureChanges (const ProjectDocument& document)
{
    std::vector<MidiMeterChange> changes;
    for (const auto& point : document.getTree().getChildWithName (ids::TIMEBASE))
        if (point.hasType (ids::TIMESIG))
            changes.push_back ({ static_cast<juce::int64> (point.getProperty (ids::tick, 0)),
                                 static_cast<int> (point.getProperty (ids::num, 4)),
                                 static_cast<int> (point.getProperty (ids::den, 4)) });
    if (changes.empty())
        changes.push_back (
            { 0, document.getTimeSignatureNumerator(), document.getTimeSignatureDenominator() });
    startAtZero (changes);
    return changes;
}

// The spelling must match the table exactly. An unknown name gives no value, and the Conductor
// track then carries no key event.
std::optional<MidiFileInterop::KeySignature> MidiFileInterop::keySignatureFor (const juce::String& keyName)
{
    const auto& table = keyTable();
    if (const auto found = table.find (keyName); found != table.end())
        return found->second;
    return std::nullopt;
}

// The track joins the file as the last step, so a failure leaves file as it was and puts the
// reason in error. Both exports call this before they add note tracks, which is what makes the
// Conductor the first track.
bool MidiFileInterop::writeConductorTrack (juce::MidiFile& file, const ProjectDocument& document,
                                           const MidiExportOptions& options, juce::int64 rangeStart,
                                           juce::int64 rangeEnd, juce::int64 endOfTrackTick,
                                           juce::String& error)
{
    if (endOfTrackTick > 2147483647)
    {
        error = "The project timebase cannot be represented as MIDI.";
        return false;
    }
    auto tempi = tempoChanges (document);
    auto meters = timeSignatureChanges (document);
    // Both lists shrink to the project's first entry, at tick 0. A range that starts later gets
    // that entry too, not the one in force at its start.
    if (!options.includeTempoChanges)
    {
        tempi.resize (1);
        meters.resize (1);
    }

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, "Conductor"), 0);
    for (const auto& tempo : changesForRange (tempi, rangeStart, rangeEnd))
    {
        // MIDI stores tempo as microseconds per quarter note: 120 bpm gives 60000000 / 120 =
        // 500000. The check below is written as a negated comparison so that it also rejects NaN,
        // which a test for bpm <= 0 would let through.
        const double micros = tempo.bpm > 0 ? std::round (60000000.0 / tempo.bpm) : 0;
        if (!(tempo.bpm > 0) || !std::isfinite (tempo.bpm) || !std::isfinite (micros) || micros < 1 ||
            micros > 2147483647.0)
        {
            error = "The project tempo cannot be represented as MIDI.";
            return false;
        }
        track.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (micros)), (double) tempo.tick);
    }
    for (const auto& meter : changesForRange (meters, rangeStart, rangeEnd))
    {
        if (meter.numerator <= 0 || meter.denominator <= 0)
        {
            error = "The project time signature cannot be represented as MIDI.";
            return false;
        }
        // Clocks per click and thirty-seconds per quarter are written as 1 and 96.
        const juce::uint8 bytes[] = { 0xff,
                                      0x58,
                                      0x04,
                                      (juce::uint8) meter.numerator,
                                      (juce::uint8) powerOfTwoAtLeast (meter.denominator),
                                      1,
                                      96 };
        track.addEvent (juce::MidiMessage (bytes, 7), (double) meter.tick);
    }
    if (options.includeKeySignature)
        if (const auto key = keySignatureFor (document.getKey()))
            track.addEvent (juce::MidiMessage::keySignatureMetaEvent (key->sharpsOrFlats, key->minor), 0);
    track.addEvent (juce::MidiMessage::endOfTrack(), (double) std::max<juce::int64> (0, endOfTrackTick));
    file.addTrack (track);
    return true;
}

// Multiplies before dividing so that less is lost to integer rounding: 6/8 at 96 ppq is 96 * 6 * 4
// / 8 = 288. Bad input gives 0, which barCount in turn treats as no bars.
juce::int64 MidiFileInterop::ticksPerBar (int ppq, int numerator, int denominator)
{
    if (ppq <= 0 || numerator <= 0 || denominator <= 0)
        return 0;
    return static_cast<juce::int64> (ppq) * numerator * 4 / denominator;
}

// A started bar counts as a whole one: with 3840 ticks per bar, 3840 ticks make 1 bar and 3841
// make 2. The cap is applied before the cast, so a huge length cannot overflow the 32-bit result.
juce::int32 MidiFileInterop::barCount (juce::int64 ticks, juce::int64 perBar)
{
    if (ticks <= 0 || perBar <= 0)
        return 0;
    return static_cast<juce::int32> (std::min<juce::int64> ((ticks + perBar - 1) / perBar, 100000));
}
} // namespace mirelo
