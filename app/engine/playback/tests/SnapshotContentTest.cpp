/*
 * Compiles small projects into a PlaybackSnapshot and checks the notes, channels, automation lanes
 * and clips that come out. Each test fills a ProjectBuilder, hands its tree and a device factory
 * to buildSnapshot and reads the result; audio assets must be in both the project and the factory
 * to play. Strip 0 is the master that the builder brings along, so the first strip a test adds is
 * strip 1. At the default tempo 960 ticks are 24000 samples, or 25 samples a tick.
 */
#include "app/engine/playback/ClipFades.h"
#include "app/engine/playback/tests/SnapshotTestSupport.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;

/** An instrument that leaves level and pan to the channel, as a hosted plug-in does. */
class ExternalInstrument final : public Device
{
public:
    void prepare (double, int) override {}
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    int latencySamples() const override { return 0; }
    void setParameter (int, float) override {}
    void setParameterFromAutomation (int, float) override {}
    // The deciding answer: for such a device the build turns the level and pan parameters into the
    // channel's leftGain and rightGain.
    bool isBuiltIn() const override { return false; }
    void setPlayHeadInfo (const PlayHeadInfo&) override {}
    std::vector<DeviceParameter> parameters() const override { return {}; }
};

// Gives one and the same instrument to whichever channel asks, and neither inserts nor samples.
class ExternalFactory final : public DeviceFactory
{
public:
    std::shared_ptr<Device> makeInstrument (const juce::ValueTree&) override { return device; }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree&) override { return {}; }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree&) override { return {}; }
    std::shared_ptr<Device> device = std::make_shared<ExternalInstrument>();
};

// Reads the first channel part of the first pattern. at() throws if the build made no such part,
// so the test fails there instead of reading past the end.
std::vector<std::int64_t> noteTicks (const PlaybackSnapshot& snapshot)
{
    std::vector<std::int64_t> ticks;
    for (const auto& note : snapshot.patterns.at (0).parts.at (0).notes)
        ticks.push_back (note.tick);
    return ticks;
}

TEST (SnapshotPatterns, SwingMovesOnlyOffbeatSixteenthsAndStaysInsideThePattern)
{
    struct Case
    {
        int ppq;
        juce::int64 length;
        // Percent of an eighth note at which its second sixteenth falls: 50 is straight, and 75 is
        // the most that plays.
        double swing;
        std::vector<juce::int64> ticks;
        std::vector<std::int64_t> expected;
    };
    // With ppq 960 an eighth is 480 ticks, so at 75 percent the offbeat at 240 moves to 360 and
    // the one at 720 to 480 + 360 = 840. Tick 250 is off the grid and stays. In a pattern of 3700
    // ticks, 3600 would move to 3720 and is held at the last tick, 3699. A swing of 90 plays as
    // 75, and NaN plays straight. With ppq 2 or 1 a sixteenth is shorter than a tick; odd ticks
    // then count as offbeats and move by one.
    const Case cases[] = {
        { 960, 3840, 75.0, { 0, 240, 250, 480, 720, 3600 }, { 0, 360, 250, 480, 840, 3720 } },
        { 960, 3700, 75.0, { 3600 }, { 3699 } },
        { 960, 3840, 50.0, { 240, 720 }, { 240, 720 } },
        { 960, 3840, 90.0, { 240 }, { 360 } },
        { 960, 3840, std::numeric_limits<double>::quiet_NaN(), { 240 }, { 240 } },
        { 960, 0, 75.0, { 240 }, { 240 } },
        { 2, 8, 75.0, { 1, 2, 3 }, { 2, 2, 4 } },
        { 1, 8, 75.0, { 1, 2 }, { 2, 2 } },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        builder.child ("TIMEBASE").setProperty ("ppq", c.ppq, nullptr);
        builder.channel ("ch-1", "mix-master");
        auto pattern = builder.pattern ("pat-1", c.length);
        pattern.setProperty ("swing", c.swing, nullptr);
        for (const auto tick : c.ticks)
            builder.note (pattern, "ch-1", tick);

        testing::TestFactory factory;
        EXPECT_EQ (noteTicks (*testing::buildSnapshot (builder.project, factory)), c.expected)
            << "ppq " << c.ppq << " length " << c.length << " swing " << c.swing;
    }
}

TEST (SnapshotPatterns, ReadsNotesWithTheirDefaultsAndChannelMuteAndSolo)
{
    ProjectBuilder builder;
    for (const auto* id : { "ch-a", "ch-b", "ch-c" })
        builder.channel (id, "mix-master");
    auto pattern = builder.pattern ("pat-1", 3840);
    // Durations of 0 and -5 both become one tick.
    builder.note (pattern, "ch-a", 0, 0);
    builder.note (pattern, "ch-a", 10, -5).removeProperty ("n", nullptr);
    builder.note (pattern, "ch-b", 20);
    builder.note (pattern, "ch-c", 30);
    // No channel has this id, so the note must vanish without leaving a part behind.
    builder.note (pattern, "ch-gone", 40);
    // Without its three properties the note plays one tick long, at note number 60 and velocity
    // 100 of 127.
    auto bare = builder.note (pattern, "ch-a", 50);
    for (const auto* property : { "d", "n", "v" })
        bare.removeProperty (property, nullptr);

    testing::TestFactory factory;
    const auto all = testing::buildSnapshot (builder.project, factory);
    const auto& parts = all->patterns.at (0).parts;
    // One part for each channel that has notes. The three notes of ch-a share a part although
    // notes of other channels stand between them.
    ASSERT_EQ (parts.size(), 3u);
    EXPECT_EQ (parts[0].channel, 0);
    ASSERT_EQ (parts[0].notes.size(), 3u);
    EXPECT_EQ (parts[0].notes[0].durationTicks, 1);
    EXPECT_EQ (parts[0].notes[1].durationTicks, 1);
    EXPECT_EQ (parts[0].notes[1].noteNumber, 60);
    EXPECT_EQ (parts[0].notes[2].durationTicks, 1);
    EXPECT_FLOAT_EQ (parts[0].notes[2].velocity, 100.0f / 127.0f);

    struct Case
    {
        juce::StringArray muted;
        juce::StringArray soloed;
        // Indices into the project's channels. They do not close up when a channel falls out: with
        // ch-b muted, ch-c is still 2.
        std::vector<std::int32_t> channels;
    };
    // Solo silences the channels that are not soloed, and mute wins over solo: ch-b with both
    // plays nothing, and neither do the others.
    for (const auto& c : { Case { { "ch-b" }, {}, { 0, 2 } }, Case { {}, { "ch-b", "ch-c" }, { 1, 2 } },
                           Case { { "ch-b" }, { "ch-b" }, {} } })
    {
        testing::BuildOptions options;
        options.mutedChannelIds = c.muted;
        options.soloedChannelIds = c.soloed;
        std::vector<std::int32_t> channels;
        const auto snapshot = testing::buildSnapshot (builder.project, factory, options);
        for (const auto& part : snapshot->patterns.at (0).parts)
            channels.push_back (part.channel);
        EXPECT_EQ (channels, c.channels)
            << c.muted.joinIntoString (",") << " / " << c.soloed.joinIntoString (",");
    }
}

TEST (SnapshotChannels, ResolveStripsLiveInputAndLevelsOnce)
{
    ProjectBuilder builder;
    builder.strip ("bus", "bus", "mix-master");
    builder.channel ("ch-a", "bus");
    // A channel whose strip does not exist plays into the master, strip 0.
    builder.channel ("ch-b", "gone");
    auto external = builder.channel ("ch-c", "bus");
    external.getChild (0).setProperty ("params", R"({"level": 0.5, "pan": 0.5})", nullptr);
    // A device that cannot be made leaves the channel in place with a null device, so the indices
    // of later channels would not shift.
    builder.channel ("ch-d", "bus", "absent");

    testing::BuildOptions options;
    // The selected instrument is given by id, and the snapshot stores its channel index as
    // liveChannel.
    options.selectedInstrumentId = "ch-b";
    testing::TestFactory factory;
    const auto snapshot = testing::buildSnapshot (builder.project, factory, options);
    ASSERT_EQ (snapshot->channels.size(), 4u);
    EXPECT_EQ (snapshot->channels[0].strip, 1);
    EXPECT_EQ (snapshot->channels[1].strip, 0);
    EXPECT_EQ (snapshot->liveChannel, 1);
    EXPECT_EQ (snapshot->channels[3].device, nullptr);
    EXPECT_EQ (snapshot->devices.size(), 3u);
    // Built-in devices apply level and pan themselves.
    EXPECT_EQ (snapshot->channels[2].leftGain, 1.0f);

    ExternalFactory externalFactory;
    const auto hosted = testing::buildSnapshot (builder.project, externalFactory);
    // Level 0.5 is the right gain, and pan 0.5 takes half of it from the left: 0.5 * (1 - 0.5) =
    // 0.25. This pan is linear, while a strip's gainsAt uses a square root.
    EXPECT_FLOAT_EQ (hosted->channels[2].leftGain, 0.25f);
    EXPECT_FLOAT_EQ (hosted->channels[2].rightGain, 0.5f);
    EXPECT_FLOAT_EQ (hosted->channels[0].leftGain, 1.0f);
}

TEST (SnapshotAutomation, ClampsLanePointsToWhatTheirTargetPlays)
{
    struct Case
    {
        const char* target;
        double value;
        double played;
    };
    // Pan lanes are held to -1 to 1, insert and channel parameters to 0 to 1, and gain lanes to
    // -60 to 12 dB. The lane's top is above the 6 dB that a strip's own gain setting may reach.
    const Case cases[] = {
        { "mixer/a/pan", 3.5, 1.0 },
        { "mixer/a/pan", -2.0, -1.0 },
        { "mixer/a/insert/0/param/1", -0.2, 0.0 },
        { "channel/ch-1/param/0", 1.5, 1.0 },
        { "mixer/a/gain", -70.0, -60.0 },
        { "mixer/a/gain", 20.0, 12.0 },
        { "mixer/a/gain", -6.0, -6.0 },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        // The insert and the channel have to exist, or the lanes aimed at their parameters would
        // have no target.
        builder.insert (builder.strip ("a", "track", "mix-master"), "builtin:gain");
        builder.channel ("ch-1", "a");
        auto lane = builder.lane (c.target, { { 0, c.value } });
        // Three points that must be dropped: one before tick 0, one without a tick and one whose
        // value is NaN. Clamping applies to finite values, so a NaN is not turned into a limit.
        lane.appendChild (juce::ValueTree ("POINT", { { "tick", -5 }, { "value", 0.5 } }), nullptr);
        lane.appendChild (juce::ValueTree ("POINT", { { "value", 0.5 } }), nullptr);
        lane.appendChild (juce::ValueTree ("POINT", { { "tick", 9 }, { "value", std::nan ("") } }), nullptr);

        testing::TestFactory factory;
        const auto snapshot = testing::buildSnapshot (builder.project, factory);
        const auto& strip = snapshot->strips[1];
        const auto target = juce::String (c.target);
        // Finds the points where the build put them. Gain and pan have lists of their own in the
        // strip, while parameter lanes belong to the channel or the insert.
        const auto& points = target.endsWith ("/gain")        ? strip.gainPoints
                             : target.endsWith ("/pan")       ? strip.panPoints
                             : target.startsWith ("channel/") ? snapshot->channels[0].paramLanes.at (0).points
                                                              : strip.inserts[0].paramLanes.at (0).points;
        ASSERT_EQ (points.size(), 1u) << c.target;
        EXPECT_EQ (points[0].value, c.played) << c.target << " " << c.value;
    }
}

TEST (SnapshotAutomation, TheFirstEnabledLaneWithPointsWinsItsTarget)
{
    struct Case
    {
        bool firstEnabled;
        bool firstHasPoints;
        double expected;
    };
    // The first lane wins although a second one has the same target. If it is disabled or has no
    // points, the search goes on to the next and -9 is played.
    for (const auto& c :
         { Case { true, true, -3.0 }, Case { false, true, -9.0 }, Case { true, false, -9.0 } })
    {
        ProjectBuilder builder;
        builder.strip ("a", "track", "mix-master");
        auto first = builder.lane ("mixer/a/gain", { { 0, -3.0 } }, c.firstEnabled);
        if (!c.firstHasPoints)
            first.removeAllChildren (nullptr);
        builder.lane ("mixer/a/gain", { { 0, -9.0 } });
        // Lanes for an unknown strip or with an unreadable target are passed over and must not
        // disturb the valid ones.
        builder.lane ("mixer/ghost/gain", { { 0, -1.0 } });
        builder.lane ("not a target", { { 0, -1.0 } });

        testing::TestFactory factory;
        const auto snapshot = testing::buildSnapshot (builder.project, factory);
        ASSERT_EQ (snapshot->strips[1].gainPoints.size(), 1u);
        EXPECT_EQ (snapshot->strips[1].gainPoints[0].value, c.expected);
    }
}

TEST (SnapshotClips, AudioClipsPlayAtTheBuildRateWithFadesAndClampedGain)
{
    ProjectBuilder builder;
    builder.strip ("a", "track", "mix-master");
    builder.asset ("asset-44k");
    builder.asset ("asset-short");
    auto track = builder.track ("a");
    // Starts at tick 960, and its gain of 40 dB is held to 12.
    auto slow = builder.item (track, "audio", "asset-44k", 960);
    slow.setProperty ("gain", 40.0, nullptr);
    auto trimmed = builder.item (track, "audio", "asset-44k", 0);
    // Skips 100 source frames and asks for more than the asset has left, so 44100 - 100 = 44000
    // frames remain.
    trimmed.setProperty ("clipStart", 100, nullptr);
    trimmed.setProperty ("clipLength", 1000000, nullptr);
    builder.item (track, "audio", "asset-short", 0);

    testing::TestFactory factory;
    factory.addAsset ("asset-44k", 44100.0, 44100);
    factory.addAsset ("asset-short", 48000.0, 100);
    const auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_EQ (snapshot->audioClips.size(), 3u);
    // Two clips use the same asset, which is stored once and shared by index.
    ASSERT_EQ (snapshot->audioAssets.size(), 2u);
    EXPECT_EQ (snapshot->omittedAudioClips, 0);

    const auto& whole = snapshot->audioClips[2]; // sorted by start: it starts one beat in
    // Source frames per output sample: 44100 / 48000. The asset's 44100 frames therefore last
    // 44100 / 0.91875 = 48000 samples.
    EXPECT_DOUBLE_EQ (whole.rateRatio, 0.91875);
    EXPECT_EQ (whole.startSample, 24000);
    EXPECT_EQ (whole.endSample - whole.startSample, 48000);
    EXPECT_EQ (whole.fadeSamples, 192);
    EXPECT_FLOAT_EQ (whole.gain, dbToGain (12.0));
    EXPECT_EQ (whole.assetIndex, 0);
    // The end of the last clip: 24000 + 48000.
    EXPECT_EQ (snapshot->songEndSample, 72000);

    // Two clips start at 0 and keep the order they have in the track, so the trimmed one comes
    // first.
    const auto& cut = snapshot->audioClips[0];
    EXPECT_EQ (cut.sourceOffset, 100);
    EXPECT_EQ (cut.sourceFrames, 44000);
    EXPECT_EQ (cut.assetIndex, 0);
    // Four milliseconds would be 192 samples, but half of this 100-sample clip is 50.
    EXPECT_EQ (snapshot->audioClips[1].fadeSamples, 50);
    EXPECT_EQ (snapshot->audioClips[1].assetIndex, 1);
}

TEST (SnapshotClips, FadesLastFourMillisecondsAndAtMostHalfTheClip)
{
    struct Case
    {
        std::int32_t rate;
        std::int64_t length;
        std::int64_t fade;
    };
    // At 48 kHz four milliseconds are 192 samples, and at 44.1 kHz 176.4 is cut to 176. A result
    // below one is raised to one, as for a single-sample clip or a rate of 100. With a length or
    // rate of zero there is no fade.
    for (const auto& c : { Case { 48000, 384, 192 }, Case { 48000, 1000000, 192 }, Case { 48000, 100, 50 },
                           Case { 48000, 1, 1 }, Case { 48000, 0, 0 }, Case { 0, 100, 0 },
                           Case { 44100, 10000, 176 }, Case { 100, 10, 1 } })
        EXPECT_EQ (clipFadeLength (c.rate, c.length), c.fade) << c.rate << " " << c.length;
}

TEST (SnapshotClips, CountsAndLogsEveryAudioClipItCannotPlay)
{
    ProjectBuilder builder;
    builder.strip ("a", "track", "mix-master");
    builder.asset ("asset-1");
    builder.asset ("asset-undecodable");
    // The track plays into a strip that does not exist, so its clip has nowhere to go.
    builder.item (builder.track ("ghost"), "audio", "asset-1");
    auto track = builder.track ("a");
    builder.item (track, "audio", "asset-none");
    // The asset has 10 frames, so starting at frame 10 leaves nothing to play.
    builder.item (track, "audio", "asset-1").setProperty ("clipStart", 10, nullptr);
    builder.item (track, "audio", "asset-undecodable");
    // A muted clip is silent by choice and is not counted, which keeps the total at four.
    builder.item (track, "audio", "asset-1").setProperty ("mute", true, nullptr);

    testing::TestFactory factory;
    factory.addAsset ("asset-1", 48000.0, 10);
    // The capture is shared between tests, so older lines must go before this build is counted.
    corvane::testing::LogCapture::instance().clear();
    const auto snapshot = testing::buildSnapshot (builder.project, factory);
    EXPECT_EQ (snapshot->omittedAudioClips, 4);
    EXPECT_TRUE (snapshot->audioClips.empty());
    EXPECT_TRUE (snapshot->error.isEmpty());
    // One line sums up the build; there is no line per clip. The omitted clips are no build error
    // either.
    EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith (
                   "4 audio clips omitted during snapshot build"),
               1);
}

TEST (SnapshotClips, PatternItemsBecomeClipsAndAMutedTrackPlaysNothing)
{
    ProjectBuilder builder;
    builder.strip ("a", "track", "mix-master");
    builder.pattern ("pat-1", 960);
    builder.asset ("asset-1");
    auto track = builder.track ("a");
    auto late = builder.item (track, "pattern", "pat-1", 3840);
    late.setProperty ("length", 1920, nullptr);
    // Past the end of the 960-tick pattern. The offset is held at the last tick, 959, and does not
    // wrap round.
    late.setProperty ("clipStart", 5000, nullptr);
    auto early = builder.item (track, "pattern", "pat-1", 0);
    // A negative length becomes 0, and the clip is still kept.
    early.setProperty ("length", -5, nullptr);
    early.setProperty ("loop", false, nullptr);
    builder.item (track, "pattern", "pat-none");
    auto muted = builder.track ("a");
    muted.setProperty ("mute", true, nullptr);
    // Long enough to move the end of the song if the muted track were counted.
    builder.item (muted, "pattern", "pat-1").setProperty ("length", 99999, nullptr);
    builder.item (muted, "audio", "asset-1");

    testing::TestFactory factory;
    factory.addAsset ("asset-1", 48000.0, 10);
    const auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_EQ (snapshot->patternClips.size(), 2u);
    EXPECT_EQ (snapshot->patternClips[0].startTick, 0);
    EXPECT_EQ (snapshot->patternClips[0].lengthTicks, 0);
    EXPECT_FALSE (snapshot->patternClips[0].loop);
    EXPECT_EQ (snapshot->patternClips[1].offsetTick, 959);
    EXPECT_TRUE (snapshot->patternClips[1].loop);
    // The later clip ends at tick 3840 + 1920 = 5760, and 5760 * 25 = 144000.
    EXPECT_EQ (snapshot->songEndSample, 144000);
    EXPECT_TRUE (snapshot->audioClips.empty());
    EXPECT_EQ (snapshot->omittedAudioClips, 0);

    // Changes the snapshot in place: looping is turned off and the clip's 1920 ticks shrink to the
    // 960 of one pass.
    snapshot->playPatternClipsOnce();
    EXPECT_FALSE (snapshot->patternClips[1].loop);
    EXPECT_EQ (snapshot->patternClips[1].lengthTicks, 960);
}

TEST (SnapshotClips, PatternModePlaysOnlyTheSelectedPatternInALoop)
{
    ProjectBuilder builder;
    // Added first, so that pat-1 has index 1 and an index left at 0 would be noticed.
    builder.pattern ("pat-empty", 0);
    builder.pattern ("pat-1", 3840);
    // Pattern mode must ignore this arranged item: with no pattern selected there are no clips at
    // all.
    builder.item (builder.track ("mix-master"), "pattern", "pat-1");

    struct Case
    {
        juce::String selected;
        std::size_t clips;
        std::int64_t songEnd;
    };
    // The song end is one pass of the pattern, 3840 * 25 = 96000, although the clip itself has no
    // end. An empty pattern yields no clip, so nothing loops over zero ticks.
    for (const auto& c : { Case { "pat-1", 1, 96000 }, Case { "", 0, 0 }, Case { "pat-empty", 0, 0 } })
    {
        testing::BuildOptions options;
        options.mode = PlaybackMode::PAT;
        options.selectedPatternId = c.selected;
        testing::TestFactory factory;
        const auto snapshot = testing::buildSnapshot (builder.project, factory, options);
        ASSERT_EQ (snapshot->patternClips.size(), c.clips) << c.selected;
        EXPECT_EQ (snapshot->songEndSample, c.songEnd) << c.selected;
        if (c.clips == 1)
        {
            const auto& clip = snapshot->patternClips[0];
            EXPECT_EQ (clip.patternIndex, 1);
            EXPECT_EQ (clip.startTick, 0);
            EXPECT_EQ (clip.offsetTick, 0);
            // The largest value means that the clip never ends. Added to its start of 0 it still
            // fits into 64 bits.
            EXPECT_EQ (clip.lengthTicks, std::numeric_limits<std::int64_t>::max());
            EXPECT_TRUE (clip.loop);
        }
    }
}
} // namespace
} // namespace mirelo
