/*
 * Checks the steps between parsing a MIDI file and adding it to a project: turning bars into
 * ticks, cutting streams to a range, choosing streams, picking default instruments and formatting
 * texts. Two helpers build prepared imports directly, so no MIDI bytes are involved. Most of the
 * checks are tables of cases run through one loop, with a label or input value streamed into the
 * failure message.
 */
#include "app/interchange/midi/MidiFileInterop.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Notes are given with start tick, duration and key first. The bounds are updated last because
// they are worked out from the notes already stored in the stream.
PreparedMidiStream streamOf (std::vector<PreparedMidiNote> notes, bool percussion = false)
{
    PreparedMidiStream stream;
    stream.name = "Lead";
    stream.notes = std::move (notes);
    stream.percussion = percussion;
    stream.channel = percussion ? 9 : 0;
    MidiFileInterop::updateStreamBounds (stream);
    return stream;
}

/** Ten bars of 4/4 at 960 ppq. */
PreparedMidiImport tenBars (std::vector<PreparedMidiStream> streams)
{
    PreparedMidiImport import;
    import.name = "Song";
    import.lengthTicks = 38400;
    // Indexes and the note count are filled in before the vector is moved away. The index records
    // a stream's place in the whole file, which has to survive filtering.
    for (size_t i = 0; i < streams.size(); ++i)
    {
        streams[i].index = static_cast<juce::int32> (i);
        import.noteCount += static_cast<juce::int64> (streams[i].notes.size());
    }
    import.streams = std::move (streams);
    return import;
}

TEST (MidiImportChoices, BarsBecomeTickRanges)
{
    // With no meter changes in the file the 4/4 passed in applies, so a bar is 4 * 960 = 3840
    // ticks. A started bar counts as a whole one: 38400 ticks span 10 bars, and one tick more
    // spans 11.
    const auto map = MidiFileInterop::importMeterMap ({}, 960, 4, 4);
    EXPECT_EQ (MidiFileInterop::barsSpanned (38400, map), 10);
    EXPECT_EQ (MidiFileInterop::barsSpanned (38401, map), 11);
    EXPECT_EQ (MidiFileInterop::barsSpanned (0, map), 0);

    struct Case
    {
        int fromBar, toBar;
        juce::int64 start, end;
    };
    // Bars count from 1 and the last one is included: bars 3 to 5 run from 2 * 3840 = 7680 to 5 *
    // 3840 = 19200. A last bar before the first is raised to it, so 4 to 2 gives bar 4 alone, and
    // bar 0 is taken as bar 1. An end tick of 0 means no upper limit.
    const Case cases[] = {
        { 3, 5, 7680, 19200 },
        { 1, 10, 0, 0 }, // reaches the end of the file: left open
        { 4, 2, 11520, 15360 },
        { 0, 1, 0, 3840 },
    };
    for (const auto& c : cases)
    {
        const auto range = MidiFileInterop::clipImportRange ({}, c.fromBar, c.toBar, map, 38400);
        EXPECT_EQ (range.startTick, c.start) << c.fromBar;
        EXPECT_EQ (range.endTick, c.end) << c.fromBar;
        EXPECT_EQ (range.lengthStep, 3840);
    }

    // The file's own signature wins over the project's.
    const auto threeFour = MidiFileInterop::importMeterMap ({ { 0, 3, 4 } }, 960, 4, 4);
    // In 3/4 a bar is 3 * 960 = 2880 ticks, so bar 2 starts there and not at 3840.
    EXPECT_EQ (MidiFileInterop::clipImportRange ({}, 2, 2, threeFour, 38400).startTick, 2880);
}

TEST (MidiImportChoices, NotesAndControllersAreCutToTheRange)
{
    // The first note still sounds at 7680, since it ends at 9000, but a note is kept by its start.
    // The third ends at 21000, past the range end of 19200.
    auto stream =
        streamOf ({ { 3000, 6000, 60, 100, 0 }, { 8000, 100, 62, 100, 0 }, { 18000, 3000, 64, 100, 0 } });
    stream.controllers = {
        { 100, 64, 127 }, { 500, 7, 20 }, { 600, 7, 40 }, { 7680, 7, 50 }, { 9000, 64, 0 }
    };
    const auto prepared = tenBars ({ stream });

    MidiImportRange range;
    range.startTick = 7680;
    range.endTick = 19200;
    range.lengthStep = 3840;
    PreparedMidiImport out;
    juce::String error;
    ASSERT_TRUE (MidiFileInterop::applyImportChoices (prepared, range, out, error)) << error;
    ASSERT_EQ (out.streams.size(), 1u);
    const auto& notes = out.streams[0].notes;
    ASSERT_EQ (notes.size(), 2u); // the note from 3,000 began before the range
    // Kept notes are shifted by the range start: 8000 - 7680 = 320 and 18000 - 7680 = 10320. The
    // last one is shortened to 19200 - 18000 = 1200 ticks.
    EXPECT_EQ (notes[0].tick, 320);
    EXPECT_EQ (notes[1].tick, 10320);
    EXPECT_EQ (notes[1].duration, 1200);
    EXPECT_EQ (out.noteCount, 2);
    EXPECT_EQ (out.lengthTicks, 11520);
    // The bounds are those of the cut stream: key 60 went with the dropped note, and the end is
    // 10320 + 1200 = 11520.
    EXPECT_EQ (out.streams[0].lowestKey, 62);
    EXPECT_EQ (out.streams[0].endTick, 11520);

    // The pedal held before the range comes first at 0, then its release; controller 7 is set
    // at the range start already, so it is not chased.
    const std::vector<std::array<int, 3>> expected { { 0, 64, 127 }, { 0, 7, 50 }, { 1320, 64, 0 } };
    const auto& controllers = out.streams[0].controllers;
    ASSERT_EQ (controllers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (controllers[i].tick, expected[i][0]) << i;
        EXPECT_EQ (controllers[i].controller, expected[i][1]) << i;
        EXPECT_EQ (controllers[i].value, expected[i][2]) << i;
    }

    // The length is rounded up to a multiple of lengthStep: 5000 ticks need two steps of 3840,
    // giving 7680. The range above was already three whole steps, so it could not show this.
    range = {};
    range.endTick = 5000;
    range.lengthStep = 3840;
    ASSERT_TRUE (MidiFileInterop::applyImportChoices (prepared, range, out, error)) << error;
    EXPECT_EQ (out.lengthTicks, 7680);
}

// A tempo or meter set before the range still governs its first tick, so the latest one at or
// before the start has to be moved to 0 instead of being dropped with the earlier events.
TEST (MidiImportChoices, TempoInForceAtTheRangeStartSurvives)
{
    auto prepared = tenBars ({ streamOf ({ { 9000, 100, 60, 100, 0 } }) });
    prepared.tempoChanges = { { 0, 100 }, { 7000, 140 }, { 30000, 90 } };
    prepared.meterChanges = { { 0, 4, 4 }, { 7680, 3, 4 } };

    struct Case
    {
        juce::int64 start;
        std::vector<std::pair<juce::int64, double>> tempi;
        size_t meters;
    };
    // Starting at 7680, the 140 set at 7000 is in force and moves to 0, while the 3/4 at 7680
    // replaces the 4/4. Starting at 7000, the 140 lies exactly on the start and replaces the 100;
    // the 4/4 is carried to 0 and the 3/4 follows, making two meters. The tempo at 30000 is past
    // the end in each case.
    const Case cases[] = {
        { 7680, { { 0, 140 } }, 1 },
        { 7000, { { 0, 140 } }, 2 },
        { 0, { { 0, 100 }, { 7000, 140 } }, 2 },
    };
    for (const auto& c : cases)
    {
        MidiImportRange range;
        range.startTick = c.start;
        range.endTick = 19200;
        PreparedMidiImport out;
        juce::String error;
        ASSERT_TRUE (MidiFileInterop::applyImportChoices (prepared, range, out, error)) << error;
        ASSERT_EQ (out.tempoChanges.size(), c.tempi.size()) << c.start;
        for (size_t i = 0; i < c.tempi.size(); ++i)
        {
            EXPECT_EQ (out.tempoChanges[i].tick, c.tempi[i].first) << c.start;
            EXPECT_DOUBLE_EQ (out.tempoChanges[i].bpm, c.tempi[i].second) << c.start;
        }
        EXPECT_EQ (out.meterChanges.size(), c.meters) << c.start;
    }
}

TEST (MidiImportChoices, RefusalsAndStreamSelection)
{
    const auto prepared =
        tenBars ({ streamOf ({ { 0, 100, 60, 100, 0 } }), streamOf ({ { 20000, 100, 62, 100, 0 } }) });
    struct Case
    {
        const char* what;
        std::vector<bool> included;
        juce::int64 start, end;
        const char* error;
        size_t streams;
    };
    // An inclusion list with no entries takes all streams, but a list that is merely too short
    // leaves out those beyond it. Start and end both 0 select the whole file, whereas 5000 to 5000
    // is refused as empty. In the last case the first stream's only note, at tick 0, lies before
    // the range.
    const Case cases[] = {
        { "empty list takes every stream", {}, 0, 0, "", 2 },
        { "all off", { false, false }, 0, 0, "Choose at least one track to import.", 0 },
        { "beyond the list is left out", { false }, 0, 0, "Choose at least one track to import.", 0 },
        { "second only", { false, true }, 0, 0, "", 1 },
        { "empty range", {}, 5000, 5000, "The range to import is empty.", 0 },
        { "no notes in range",
          { true, false },
          3840,
          7680,
          "The chosen tracks have no notes in the range.",
          0 },
    };
    for (const auto& c : cases)
    {
        MidiImportRange range;
        range.includedStreams = c.included;
        range.startTick = c.start;
        range.endTick = c.end;
        PreparedMidiImport out;
        juce::String error;
        // A case with no error text is one that must succeed, so the return value and the message
        // are checked against the same field.
        EXPECT_EQ (MidiFileInterop::applyImportChoices (prepared, range, out, error), *c.error == 0)
            << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        if (*c.error == 0)
        {
            EXPECT_EQ (out.streams.size(), c.streams) << c.what;
        }
    }

    // A kept stream keeps its place in the whole file, which finds its destination.
    MidiImportRange second;
    second.includedStreams = { false, true };
    PreparedMidiImport out;
    juce::String error;
    ASSERT_TRUE (MidiFileInterop::applyImportChoices (prepared, second, out, error));
    // The kept stream is now first in the output, yet its index is still 1.
    EXPECT_EQ (out.streams[0].index, 1);
}

TEST (MidiImportChoices, DefaultInstruments)
{
    std::vector<PreparedMidiStream> streams;
    for (int i = 0; i < 3; ++i)
        streams.push_back (streamOf ({ { 0, 1, 36, 100, 9 } }, true));
    for (int i = 0; i < 6; ++i)
        streams.push_back (streamOf ({ { 0, 1, 60, 100, 0 } }));
    // Only the first percussion stream gets kind 2. Kind 1 goes to the first four melodic streams,
    // and the drum stream does not use up any of that limit of 4.
    EXPECT_EQ (MidiFileInterop::defaultInstrumentKinds (streams, {}, 4),
               (std::vector<juce::int32> { 2, 0, 0, 1, 1, 1, 1, 0, 0 }));
    // Streams going to existing channels get none and take no share.
    EXPECT_EQ (MidiFileInterop::defaultInstrumentKinds (streams, { "ch-1", "", "", "ch-2" }, 4),
               (std::vector<juce::int32> { 0, 2, 0, 0, 1, 1, 1, 1, 0 }));

    const std::vector<MidiSoundPack> packs { { "corvane.factory.drums", "qDrums" },
                                             { "corvane.factory.keys.upright", "Dorvik Keys" },
                                             { "corvane.factory.keys.grand", "Dorvik Keys" } };
    using Pair = std::pair<juce::String, juce::String>;
    // The result pair is name then id, the reverse of the pack's own order. The grand is preferred
    // although the upright is listed first; the last check shows the upright serving when it is
    // the only one.
    EXPECT_EQ (MidiFileInterop::defaultInstrumentFor (packs, 1),
               (Pair { "Dorvik Keys", "corvane.factory.keys.grand" }));
    EXPECT_EQ (MidiFileInterop::defaultInstrumentFor (packs, 2),
               (Pair { "qDrums", "corvane.factory.drums" }));
    EXPECT_EQ (MidiFileInterop::defaultInstrumentFor (packs, 0), Pair());
    EXPECT_EQ (MidiFileInterop::defaultInstrumentFor ({ { "x", "qdrums" } }, 2), Pair());
    EXPECT_EQ (
        MidiFileInterop::defaultInstrumentFor ({ { "corvane.factory.keys.upright", "Dorvik Keys" } }, 1),
        (Pair { "Dorvik Keys", "corvane.factory.keys.upright" }));
}

TEST (MidiImportChoices, DisplayTexts)
{
    // Values are rounded to one decimal and a zero decimal is dropped, so 119.96 becomes 120.0 and
    // prints as 120. 87.25 is exact in binary, so that row fixes a true tie as rounding up.
    const std::pair<double, const char*> tempi[] = { { 120, "120 bpm" },
                                                     { 98.46, "98.5 bpm" },
                                                     { 119.96, "120 bpm" },
                                                     { 100.04, "100 bpm" },
                                                     { 87.25, "87.3 bpm" } };
    for (auto [bpm, text] : tempi)
        EXPECT_EQ (MidiFileInterop::formatBpm (bpm), text) << bpm;

    // The octave is key / 12 - 1, so key 60 gives 4 and key 0 gives -1. Keys outside 0 to 127
    // yield an empty text.
    const std::pair<int, const char*> keys[] = { { 60, "C4" },  { 0, "C-1" }, { 66, "F#4" },
                                                 { 127, "G9" }, { -1, "" },   { 128, "" } };
    for (auto [key, text] : keys)
        EXPECT_EQ (MidiFileInterop::noteName (key), text) << key;

    // Program numbers count from 0 as in the MIDI message, so Violin is 40 here although General
    // MIDI charts that count from 1 list it as 41.
    const std::pair<int, const char*> programs[] = {
        { 0, "Acoustic Grand Piano" }, { 127, "Gunshot" }, { 40, "Violin" }, { -1, "" }, { 128, "" }
    };
    for (auto [program, text] : programs)
        EXPECT_EQ (MidiFileInterop::gmProgramName (program), text) << program;
}
} // namespace
} // namespace mirelo
