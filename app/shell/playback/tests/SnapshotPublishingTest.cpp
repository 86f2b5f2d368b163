/*
 * Drives the snapshot step with small built projects and records each snapshot it hands on. The
 * tests check that only a change in what plays leads to a publish, that delay lines run on between
 * snapshots of equal layout, that loop ticks become samples, and that errors and silenced clips
 * are reported at the right moments. Snapshots are often compared by address, because it matters
 * whether the same object is kept or shared.
 */
#include "app/shell/playback/SnapshotPublishing.h"
#include "app/engine/playback/tests/SnapshotTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;

// The step's callback captures this object's address, so an instance must stay where it was
// created and not be copied or moved.
struct Publishing
{
    std::vector<std::shared_ptr<PlaybackSnapshot>> published;
    SnapshotPublishing step { [this] (std::shared_ptr<PlaybackSnapshot> s)
                              { published.push_back (std::move (s)); } };
    testing::TestFactory factory;
    PlaybackPublishRequest request;

    PlaybackPublishOutcome tick (const juce::ValueTree& project)
    {
        return step.publishPlaybackSnapshot (project, factory, request);
    }
};

/** A track with a 100-sample insert beside a plain one, both into the master. */
ProjectBuilder compensatedMixer()
{
    // The master strip comes first, so "late" is child 1 and "plain" child 2 of the mixer; the
    // tests index the strips by this order. The insert delays "late" by 100 samples, so "plain"
    // gets an output delay of 100 to stay in step.
    ProjectBuilder builder;
    builder.insert (builder.strip ("late", "track", "mix-master"), "latency:100", "ins-late");
    builder.strip ("plain", "track", "mix-master");
    builder.channel ("ch-1", "plain");
    builder.note (builder.pattern ("pat-1", 3840), "ch-1", 0);
    return builder;
}

TEST (SnapshotPublishing, PublishesOnlyWhenWhatPlaysChanged)
{
    auto builder = compensatedMixer();
    Publishing publishing;
    // Thirty ticks over an unchanged project: only tick 0 publishes, as there is nothing to
    // compare it with.
    for (int tick = 0; tick < 30; ++tick)
        EXPECT_EQ (publishing.tick (builder.project).published, tick == 0) << tick;
    ASSERT_EQ (publishing.published.size(), 1u);
    EXPECT_EQ (publishing.step.lastPublished(), publishing.published[0]);

    struct Change
    {
        const char* label;
        std::function<void (ProjectBuilder&, PlaybackPublishRequest&)> apply;
    };
    // The changes pile up on one project and one request, so each entry is compared with the state
    // left by all those before it.
    const Change changes[] = {
        { "strip gain", [] (ProjectBuilder& b, PlaybackPublishRequest&)
          { b.child ("MIXER").getChild (2).setProperty ("gain", -3.0, nullptr); } },
        { "note",
          [] (ProjectBuilder& b, PlaybackPublishRequest&)
          {
              // Four levels down from the first pattern's parent lies the note, which moves to
              // tick 480.
              b.child ("PATTERNS")
                  .getChild (0)
                  .getChild (0)
                  .getChild (0)
                  .getChild (0)
                  .setProperty ("t", 480, nullptr);
          } },
        { "tempo", [] (ProjectBuilder& b, PlaybackPublishRequest&)
          { b.child ("TIMEBASE").getChild (0).setProperty ("bpm", 100.0, nullptr); } },
        { "solo", [] (ProjectBuilder&, PlaybackPublishRequest& r) { r.soloedStripIds = { "plain" }; } },
        { "mode",
          [] (ProjectBuilder&, PlaybackPublishRequest& r)
          {
              r.playbackMode = PlaybackMode::PAT;
              r.selectedPatternId = "pat-1";
          } },
        { "loop",
          [] (ProjectBuilder&, PlaybackPublishRequest& r) {
              r.loopRangeTicks = PlaybackPublishRequest::TickRange { 0, 960 };
          } },
        { "live channel",
          [] (ProjectBuilder&, PlaybackPublishRequest& r) { r.selectedInstrumentId = "ch-1"; } },
        { "rate", [] (ProjectBuilder&, PlaybackPublishRequest& r) { r.deviceSampleRate = 44100.0; } },
    };
    for (const auto& change : changes)
    {
        change.apply (builder, publishing.request);
        // The first tick must notice the change; the second must find it settled, or the step
        // would publish on every tick.
        EXPECT_TRUE (publishing.tick (builder.project).published) << change.label;
        EXPECT_FALSE (publishing.tick (builder.project).published) << change.label;
    }
}

TEST (SnapshotPublishing, AnEqualDelayLayoutContinuesTheSameDelayState)
{
    auto builder = compensatedMixer();
    Publishing publishing;
    publishing.tick (builder.project);
    const auto first = publishing.published.back();
    // The reference points into the first snapshot, which the shared pointer above keeps alive to
    // the end of the test.
    auto& line = first->strips[2].outputDelay;
    ASSERT_EQ (line.length, 100);
    // What the audio thread left in the line while rendering the first snapshot.
    line.samples()[7] = 0.25f;
    // An unusual position and one non-zero sample make it visible whether the state was carried on
    // or started afresh.
    line.storage->position = 42;

    // A gain change makes the snapshot play differently but leaves every delay length as it was.
    builder.child ("MIXER").getChild (2).setProperty ("gain", -3.0, nullptr);
    publishing.tick (builder.project);
    const auto second = publishing.published.back();
    ASSERT_NE (second, first);
    // Equal storage pointers mean that the line is shared, not copied, so samples written through
    // the old snapshot also reach the new one.
    EXPECT_EQ (second->strips[2].outputDelay.storage, line.storage);
    EXPECT_EQ (second->strips[2].outputDelay.position(), 42);
    EXPECT_EQ (second->strips[2].outputDelay.samples()[7], 0.25f);
    EXPECT_EQ (second->strips[0].inputDelay.storage, first->strips[0].inputDelay.storage);

    // Another latency: the layout changed, so the lines start from silence.
    builder.child ("MIXER").getChild (1).getChild (0).setProperty ("uid", "latency:200", nullptr);
    publishing.tick (builder.project);
    const auto third = publishing.published.back();
    const auto& changed = third->strips[2].outputDelay;
    ASSERT_EQ (changed.length, 200);
    EXPECT_NE (changed.storage, line.storage);
    EXPECT_EQ (changed.position(), 0);
    // The buffer holds 400 floats for a length of 200, two for each delayed sample, all zero.
    EXPECT_EQ (changed.storage->buffer, std::vector<float> (400, 0.0f));
}

TEST (SnapshotPublishing, SetsTheLoopFromTicksThroughTheTempoMap)
{
    ProjectBuilder builder;
    struct Case
    {
        std::optional<PlaybackPublishRequest::TickRange> range;
        std::int64_t start;
        std::int64_t end;
        bool enabled;
    };
    // At the builder's tempo and 48000 Hz one tick is 25 samples, so 960 ticks give 24000 and 1
    // tick gives 25. The empty, the negative and the absent range are passed over and leave the
    // loop at 0, 0 and off.
    const Case cases[] = {
        { PlaybackPublishRequest::TickRange { 960, 1920 }, 24000, 48000, true },
        { PlaybackPublishRequest::TickRange { 0, 1 }, 0, 25, true },
        { PlaybackPublishRequest::TickRange { 960, 960 }, 0, 0, false },
        { PlaybackPublishRequest::TickRange { -960, 960 }, 0, 0, false },
        { std::nullopt, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        // A new step for each case has no earlier snapshot, so its first tick publishes and back()
        // is valid.
        Publishing publishing;
        publishing.request.loopRangeTicks = c.range;
        publishing.tick (builder.project);
        const auto& snapshot = *publishing.published.back();
        EXPECT_EQ (snapshot.loopStartSample, c.start);
        EXPECT_EQ (snapshot.loopEndSample, c.end);
        EXPECT_EQ (snapshot.loopEnabled, c.enabled);
    }
}

TEST (SnapshotPublishing, ReportsAnOfflineMixerAndSilencedClips)
{
    ProjectBuilder builder;
    auto track = builder.track ("ghost");
    // The project holds neither asset, so both clips are silenced.
    builder.item (track, "audio", "asset-1");
    builder.item (track, "audio", "asset-2");
    Publishing publishing;

    auto outcome = publishing.tick (builder.project);
    EXPECT_EQ (outcome.statusText, "");
    EXPECT_EQ (outcome.silencedClipsReport, "2 audio clips silenced: missing or undecodable assets.");
    EXPECT_EQ (publishing.tick (builder.project).silencedClipsReport, "");

    // A falling count is also news: going from 2 to 1 gives a new report.
    track.removeChild (1, nullptr);
    EXPECT_EQ (publishing.tick (builder.project).silencedClipsReport,
               "1 audio clip silenced: missing or undecodable assets.");

    // Another project with the same count is told again.
    publishing.request.documentIdentity = 2;
    EXPECT_EQ (publishing.tick (builder.project).silencedClipsReport,
               "1 audio clip silenced: missing or undecodable assets.");

    // Mended, then missing again: a new report.
    track.removeAllChildren (nullptr);
    // Nothing is silenced, so there is no text, but the 0 is remembered and makes the next missing
    // clip new again.
    EXPECT_EQ (publishing.tick (builder.project).silencedClipsReport, "");
    builder.item (track, "audio", "asset-1");
    EXPECT_EQ (publishing.tick (builder.project).silencedClipsReport,
               "1 audio clip silenced: missing or undecodable assets.");

    builder.child ("MIXER").removeAllChildren (nullptr);
    outcome = publishing.tick (builder.project);
    EXPECT_EQ (outcome.statusText, "Mixer offline: The mixer has no Master strip.");
    // A failed build is still handed on, because it plays differently from the mixer before it.
    EXPECT_TRUE (outcome.published);
}
} // namespace
} // namespace mirelo
