/*
 * Builds small projects, renders them offline and checks which note-ons and note-offs a recording
 * instrument receives, and on which timeline sample. The timing cases are rows of one table: play
 * turns a row into a snapshot, renders it through renderTimeline at a given block size and returns
 * what the recorder kept. Apart from the note-off of a reset, a row expects the same list at each
 * block size, so timing may not depend on where blocks begin. Two further tests overload the
 * scheduler, one with more events than a slot holds and one with a pattern that repeats too often
 * for a block.
 */
#include "app/engine/render/tests/RenderTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

// At 120 bpm, 960 ppq and 48000 Hz a tick lasts 25 samples.

namespace mirelo
{
namespace
{
using testing::NoteEvent;
using testing::ProjectBuilder;

// A pattern repeat at sample 24000 falls exactly on the start of a block of 64, but at offset 448
// in a block of 512 and at offset 24 in one of 333, so both block edges and block interiors are
// covered.
constexpr int blockSizes[] = { 64, 512, 333 };

juce::ValueTree note (ProjectBuilder& b, juce::ValueTree pattern, juce::int64 tick, int duration,
                      int number = 60)
{
    auto node = b.note (pattern, "ch-a", tick, duration);
    node.setProperty ("n", number, nullptr);
    return node;
}

/** Channel "ch-a" on the master, recorded, playing pattern "pat-1" in PAT mode unless the case
    builds an arrangement. */
struct Scenario
{
    const char* label;
    std::function<void (ProjectBuilder&)> setUp;
    bool patternMode = true;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> live;
    std::vector<juce::int64> resets;
    juce::int64 samples = 0;
    // A reset's note-off is left out here, because its sample depends on the block size.
    std::vector<NoteEvent> expected;
};

std::vector<NoteEvent> play (const Scenario& scenario, int blockSize)
{
    // Project, factory, recorder and renderer are built anew on every call, so no sounding note or
    // held key carries over to the next block size.
    ProjectBuilder builder;
    builder.channel ("ch-a", "mix-master");
    scenario.setUp (builder);
    testing::RenderFactory factory;
    auto recorder = std::make_shared<testing::MidiRecorder>();
    factory.instruments["ch-a"] = recorder;
    testing::BuildOptions build;
    build.selectedInstrumentId = "ch-a";
    if (scenario.patternMode)
    {
        build.mode = PlaybackMode::PAT;
        build.selectedPatternId = "pat-1";
    }
    const auto snapshot = testing::buildSnapshot (builder.project, factory, build);
    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.blockSize = blockSize;
    options.live = scenario.live;
    options.resetAtBlockContaining = scenario.resets;
    testing::renderTimeline (renderer, *snapshot, scenario.samples, options);
    return recorder->notes;
}

TEST (NoteScheduling, PatternNotesAndLiveKeysReachTheDeviceOnTheirSamples)
{
    const auto on = [] (juce::int64 sample, int number = 60) { return NoteEvent { sample, true, number }; };
    const auto off = [] (juce::int64 sample, int number = 60) { return NoteEvent { sample, false, number }; };
    const auto liveOn = [] (juce::int64 sample, int number) {
        return std::pair { sample, juce::MidiMessage::noteOn (1, number, (juce::uint8) 100) };
    };
    const auto liveOff = [] (juce::int64 sample, int number) {
        return std::pair { sample, juce::MidiMessage::noteOff (1, number) };
    };

    // Times follow from the length of a tick: 240 ticks are 6000 samples and a 960-tick pattern
    // repeats every 24000. A list stops where the render stops, so the first row ends with an
    // unmatched note-on: its note-off would come at 102000, past the 100000 rendered. In the row
    // with a live key from 3000 to 30000, the pattern's own note-off at 12000 and its repeat at
    // 24000 must stay unheard while the key holds the pitch.
    const Scenario scenarios[] = {
        { "a quarter note every bar of a looping pattern",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 240); },
          true,
          {},
          {},
          100000,
          { on (0), off (6000), on (24000), off (30000), on (48000), off (54000), on (72000), off (78000),
            on (96000) } },
        { "a note as long as its pattern ends before it starts again",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 960); },
          true,
          {},
          {},
          60000,
          { on (0), off (24000), on (24000), off (48000), on (48000) } },
        { "overlapping notes of one pitch end with the last note-off",
          [] (ProjectBuilder& b)
          {
              // The notes span samples 0 to 12000 and 6000 to 18000. Both note-ons are delivered,
              // but the first note's end at 12000 is held back because the second still holds the
              // pitch.
              auto p = b.pattern ("pat-1", 3840);
              note (b, p, 0, 480);
              note (b, p, 240, 480);
          },
          true,
          {},
          {},
          30000,
          { on (0), on (6000), off (18000) } },
        { "a live key over a sounding pattern note takes the pitch over",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 480); },
          true,
          { liveOn (3000, 60), liveOff (30000, 60) },
          {},
          62000,
          { on (0), off (3000), on (3000), off (30000), on (48000), off (60000) } },
        { "a live key on the sample of a pattern note-on takes the pitch without a restart",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 240); },
          true,
          { liveOn (24000, 60), liveOff (26000, 60) },
          {},
          50000,
          { on (0), off (6000), on (24000), off (26000), on (48000) } },
        { "a live note-off of a key this channel never saw is swallowed",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 480); },
          true,
          { liveOff (3000, 60) },
          {},
          13000,
          { on (0), off (12000) } },
        { "a reset ends the pattern's notes and keeps the live key",
          [] (ProjectBuilder& b) { note (b, b.pattern ("pat-1", 960), 0, 480); },
          true,
          { liveOn (1000, 64) },
          { 5000 },
          25000,
          { on (0), on (1000, 64), on (24000) } },
        { "a looping clip that starts inside its pattern",
          [] (ProjectBuilder& b)
          {
              // The clip enters the pattern at tick 480, so the note at 600 sounds 120 ticks in,
              // at sample 3000, and the note at 0 waits for the pattern to restart after 480
              // ticks, at 12000. Both come once more 24000 samples later. The next note would fall
              // on tick 2040, past the clip's 1920, so nothing may follow.
              auto p = b.pattern ("pat-1", 960);
              note (b, p, 0, 120, 60);
              note (b, p, 600, 120, 62);
              auto item = b.item (b.track ("mix-master"), "pattern", "pat-1");
              item.setProperty ("clipStart", 480, nullptr);
              item.setProperty ("length", 1920, nullptr);
              item.setProperty ("loop", true, nullptr);
          },
          false,
          {},
          {},
          60000,
          { on (3000, 62), off (6000, 62), on (12000, 60), off (15000, 60), on (27000, 62), off (30000, 62),
            on (36000, 60), off (39000, 60) } },
        { "a note longer than its clip is cut at the clip's end",
          [] (ProjectBuilder& b)
          {
              note (b, b.pattern ("pat-1", 3840), 0, 3840);
              b.item (b.track ("mix-master"), "pattern", "pat-1").setProperty ("length", 480, nullptr);
          },
          false,
          {},
          {},
          30000,
          { on (0), off (12000) } },
    };

    for (const auto& scenario : scenarios)
        for (const int blockSize : blockSizes)
        {
            auto received = play (scenario, blockSize);
            // A reset's note-off lands on the first sample of the block that asked for it.
            if (!scenario.resets.empty())
            {
                // Integer division rounds down to the block start: sample 5000 gives 4992, 4608 or
                // 4995 for blocks of 64, 512 or 333.
                const auto resetBlock = (scenario.resets[0] / blockSize) * blockSize;
                auto expected = scenario.expected;
                // Index 2 fits every block size, as the note-ons at 0 and 1000 come before the
                // earliest reset block at 4608. The live key 64 gets no note-off.
                expected.insert (expected.begin() + 2, off (resetBlock));
                EXPECT_EQ (received, expected) << scenario.label << " at blocks of " << blockSize;
                continue;
            }
            EXPECT_EQ (received, scenario.expected) << scenario.label << " at blocks of " << blockSize;
        }
}

TEST (NoteScheduling, AFullSlotDropsTheRestAndKeepsItsCapacity)
{
    // 455 three-byte events take 4095 of a slot's 4096 bytes.
    for (const bool live : { false, true })
    {
        ProjectBuilder builder;
        builder.channel ("ch-a", "mix-master");
        auto pattern = builder.pattern ("pat-1", 960);
        // All 500 notes start on sample 0 and their ends at 6000 lie outside the single block, so
        // only note-ons compete for the slot.
        if (!live)
            for (int i = 0; i < 500; ++i)
                note (builder, pattern, 0, 240, i % 128);
        testing::RenderFactory factory;
        auto recorder = std::make_shared<testing::MidiRecorder>();
        // The recorder appends notes inside the counted render call; without this room its vector
        // would grow there and be counted as an allocation.
        recorder->notes.reserve (1000);
        factory.instruments["ch-a"] = recorder;
        testing::BuildOptions build;
        build.mode = PlaybackMode::PAT;
        build.selectedPatternId = "pat-1";
        build.selectedInstrumentId = "ch-a";
        const auto snapshot = testing::buildSnapshot (builder.project, factory, build);

        juce::MidiBuffer liveMidi;
        if (live)
            for (int i = 0; i < 500; ++i)
                liveMidi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i);

        SnapshotRenderer renderer;
        renderer.prepare (48000.0, 512);
        renderer.resetForSnapshot (*snapshot);
        juce::AudioBuffer<float> block (2, 512);
        corvane::testing::Counts counts;
        {
            corvane::testing::CountingScope scope;
            renderer.render (*snapshot, 0, block, nullptr, &liveMidi, true, false);
            counts = scope.counts();
        }
        // A juce::MidiBuffer stores a 4-byte position and a 2-byte length before the bytes of each
        // event, nine in all here, so a 456th event would need 4104.
        EXPECT_EQ (recorder->eventCount, 455) << live;
        EXPECT_EQ (counts.allocations, 0) << live;
    }
}

TEST (NoteScheduling, TheRepetitionLimitEndsEveryNoteAtTheBlocksLastSample)
{
    // A one-tick pattern repeated by hundreds of notes passes the limit inside every block; the
    // long notes of another clip, scheduled before, must not be left hanging.
    ProjectBuilder builder;
    builder.channel ("ch-a", "mix-master");
    builder.channel ("ch-b", "mix-master");
    auto longPattern = builder.pattern ("pat-long", 3840);
    // Both long notes last 96000 samples, far beyond the 2048 rendered, so a note-off for them can
    // come only from the limit.
    builder.note (longPattern, "ch-a", 0, 3840);
    builder.note (longPattern, "ch-a", 0, 3840).setProperty ("n", 64, nullptr);
    auto dense = builder.pattern ("pat-dense", 1);
    // At 25 samples a pass, a block of 512 meets about twenty passes, or some 18000 note-ons.
    for (int i = 0; i < 900; ++i)
        builder.note (dense, "ch-b", 0, 1).setProperty ("n", 40 + i % 40, nullptr);
    auto track = builder.track ("mix-master");
    builder.item (track, "pattern", "pat-long").setProperty ("length", 3840, nullptr);
    auto denseItem = builder.item (track, "pattern", "pat-dense", 1);
    denseItem.setProperty ("length", 100000, nullptr);
    denseItem.setProperty ("loop", true, nullptr);

    testing::RenderFactory factory;
    auto a = std::make_shared<testing::MidiRecorder>();
    auto b = std::make_shared<testing::MidiRecorder>();
    factory.instruments["ch-a"] = a;
    factory.instruments["ch-b"] = b;
    const auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_EQ (snapshot->patternClips.size(), 2u);

    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.blockSize = 512;
    testing::renderTimeline (renderer, *snapshot, 512 * 4, options);

    // Sample 511 is the last of the first block. The three later blocks must add nothing: neither
    // a second note-off nor a restart of the notes.
    const std::vector<NoteEvent> expectedA {
        { 0, true, 60 }, { 0, true, 64 }, { 511, false, 60 }, { 511, false, 64 }
    };
    EXPECT_EQ (a->notes, expectedA);
    // The dense slot's own budget is full; its device still never receives more than fits.
    EXPECT_LE (b->eventCount, 455 * 4);
}
} // namespace
} // namespace mirelo
