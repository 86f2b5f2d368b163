// Reading and exporting half a million notes, each beside the framework's MIDI file object reading or
// writing the same events alone: the import's pairing and streams, and the export's document
// walk and temporary file, should stay within twice that baseline.

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int noteCount = 500000;

/** Just under 500,000 notes in 16 tracks at 960 ppq, so that with the end-of-track events the
    file stays within the 1,000,000-event limit. */
juce::MidiFile makeFile()
{
    // Each track has 500000 / 16 - 1 = 31249 notes, so 16 tracks hold 499,984 notes or 999,968
    // note events. The 16 end-of-track events bring that to 999,984.
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    for (int t = 0; t < 16; ++t)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < noteCount / 16 - 1; ++i)
        {
            // Since 7 and 60 share no factor, a key comes back only after 60 notes, or 7200 ticks.
            // Notes last 240 ticks and start every 120, so neighbours overlap but never on the
            // same key, and each note-off has one possible note-on.
            const int key = 36 + (i * 7 + t) % 60;
            track.addEvent (juce::MidiMessage::noteOn (t % 16 + 1, key, (juce::uint8) 100), i * 120.0);
            track.addEvent (juce::MidiMessage::noteOff (t % 16 + 1, key), i * 120.0 + 240);
        }
        file.addTrack (track);
    }
    return file;
}

const juce::MemoryBlock& fileBytes()
{
    // Built once and kept until exit, so both read benchmarks parse the same bytes.
    static const juce::MemoryBlock bytes = []
    {
        juce::MemoryOutputStream out;
        makeFile().writeTo (out, 1);
        return out.getMemoryBlock();
    }();
    return bytes;
}

void BM_JuceMidiFileRead (benchmark::State& state)
{
    for (auto _ : state)
    {
        // With false the stream refers to the static block instead of copying it, so no copy of
        // the file is counted in the reading.
        juce::MemoryInputStream in (fileBytes(), false);
        juce::MidiFile file;
        // The false argument turns off the framework's own matching of note-offs, so this baseline
        // covers decoding of the events only.
        benchmark::DoNotOptimize (file.readFrom (in, false));
    }
}
BENCHMARK (BM_JuceMidiFileRead)->Unit (benchmark::kMillisecond);

void BM_MidiImportParse (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::MemoryInputStream in (fileBytes(), false);
        mirelo::PreparedMidiImport import;
        juce::String error;
        if (!mirelo::MidiFileInterop::parse (in, 960, "bench.mid", import, error))
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (import.noteCount);
    }
}
BENCHMARK (BM_MidiImportParse)->Unit (benchmark::kMillisecond);

// Both write benchmarks use this one path, and each deletes the file when its loop is done.
juce::File target()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-midi-bench.mid");
}

/** The notes of the song below as plain events in time order, note-offs first at one tick. */
const std::vector<std::pair<double, juce::MidiMessage>>& songEvents()
{
    // Note i ends at the tick where note i + 2 starts, and its note-off went into the list
    // earlier. The stable sort keeps that order: at tick 240 the end of note 0 comes before the
    // start of note 2. An unstable sort could swap them.
    static const auto events = []
    {
        std::vector<std::pair<double, juce::MidiMessage>> list;
        for (int i = 0; i < noteCount; ++i)
        {
            const int key = 36 + (i * 7) % 60;
            list.emplace_back (i * 120.0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100));
            list.emplace_back (i * 120.0 + 240, juce::MidiMessage::noteOff (1, key));
        }
        std::stable_sort (list.begin(), list.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });
        return list;
    }();
    return events;
}

// The baseline of the export: the framework's file object made from the same events and written,
// without reading any document.
void BM_JuceMidiFileWrite (benchmark::State& state)
{
    // Fetched before the loop, so generating and sorting the events is not timed. Filling the
    // sequences from them is.
    const auto& events = songEvents();
    for (auto _ : state)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        juce::MidiMessageSequence conductor, track;
        // 500000 microseconds per quarter note is 120 beats per minute.
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        file.addTrack (conductor);
        for (const auto& [tick, message] : events)
            track.addEvent (message, tick);
        file.addTrack (track);
        // The stream opens an existing file at its end. Without going back to 0 and truncating,
        // each iteration would append another MIDI file to the last one.
        juce::FileOutputStream out (target(), 32768);
        out.setPosition (0);
        out.truncate();
        benchmark::DoNotOptimize (file.writeTo (out, 1));
    }
    target().deleteFile();
}
BENCHMARK (BM_JuceMidiFileWrite)->Unit (benchmark::kMillisecond);

/** One channel, one pattern of 500,000 notes and one item playing it once. */
mirelo::ProjectDocument& song()
{
    static mirelo::ProjectDocument document = []
    {
        using namespace mirelo;
        ProjectDocument d ("Bench");
        auto& tree = d.getTree();
        juce::ValueTree channel (ids::CHANNEL);
        channel.setProperty (ids::id, "ch-1", nullptr);
        channel.setProperty (ids::name, "Keys", nullptr);
        tree.getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
        juce::ValueTree pattern (ids::PATTERN);
        pattern.setProperty (ids::id, "pat-1", nullptr);
        // The length is 60,000,240 ticks. The last note starts at 59,999,880 and ends at
        // 60,000,120, so the pattern cuts no note short.
        pattern.setProperty (ids::length, (juce::int64) noteCount * 120 + 240, nullptr);
        juce::ValueTree part (ids::PART);
        part.setProperty (ids::channel, "ch-1", nullptr);
        juce::ValueTree notes (ids::NOTES);
        for (int i = 0; i < noteCount; ++i)
        {
            juce::ValueTree note (ids::NOTE);
            // Start, length, key and velocity follow the same formulas as songEvents, so the
            // export and its baseline write the same notes.
            note.setProperty (ids::t, (juce::int64) i * 120, nullptr);
            note.setProperty (ids::d, 240, nullptr);
            note.setProperty (ids::n, 36 + (i * 7) % 60, nullptr);
            note.setProperty (ids::v, 100, nullptr);
            notes.appendChild (note, nullptr);
        }
        part.appendChild (notes, nullptr);
        pattern.appendChild (part, nullptr);
        tree.getChildWithName (ids::PATTERNS).appendChild (pattern, nullptr);
        juce::ValueTree track (ids::ARRTRACK);
        juce::ValueTree item (ids::ITEM);
        item.setProperty (ids::itemType, "pattern", nullptr);
        item.setProperty (ids::ref, "pat-1", nullptr);
        // The item is exactly as long as the pattern and does not loop, so every note is played
        // once.
        item.setProperty (ids::length, pattern[ids::length], nullptr);
        item.setProperty (ids::loop, false, nullptr);
        track.appendChild (item, nullptr);
        tree.getChildWithName (ids::ARRANGEMENT).appendChild (track, nullptr);
        return ProjectDocument (tree.createCopy());
    }();
    return document;
}

void BM_MidiExportSong (benchmark::State& state)
{
    // The first call builds the half million note nodes. Making it before the loop keeps that work
    // out of the measured time.
    auto& document = song();
    for (auto _ : state)
    {
        const auto result = mirelo::MidiFileInterop::exportSong (document, target(), {});
        if (!result.ok)
            state.SkipWithError (result.message.toRawUTF8());
    }
    target().deleteFile();
}
BENCHMARK (BM_MidiExportSong)->Unit (benchmark::kMillisecond);
} // namespace
