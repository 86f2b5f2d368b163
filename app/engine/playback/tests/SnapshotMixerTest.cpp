/*
 * Compiles mixer trees and checks what the snapshot makes of them: processing order, active
 * strips, latency compensation, sends, gain limits and build errors. Each test shapes a
 * ProjectBuilder, and build compiles it at 48 kHz unless the options give another rate. Strip
 * indices follow the mixer's tree order, and the builder starts with the master, so added strips
 * count from 1 unless a test rebuilds the mixer. A strip's latency comes from inserts named
 * latency:n, where n is in samples.
 */
#include "app/engine/playback/tests/SnapshotTestSupport.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;

// Uses a new TestFactory without assets for each build, which is enough here because the mixer
// tests need no audio clips.
std::shared_ptr<PlaybackSnapshot> build (ProjectBuilder& builder, const testing::BuildOptions& options = {})
{
    testing::TestFactory factory;
    return testing::buildSnapshot (builder.project, factory, options);
}

TEST (SnapshotMixer, RecordsTheFirstBuildErrorInItsOwnWords)
{
    struct Case
    {
        const char* label;
        // Turns the default project, with the master as its one strip, into the faulty mixer.
        std::function<void (ProjectBuilder&)> make;
        juce::String error;
    };
    const Case cases[] = {
        { "empty mixer", [] (ProjectBuilder& b) { b.child ("MIXER").removeAllChildren (nullptr); },
          "The mixer has no Master strip." },
        { "output to nowhere", [] (ProjectBuilder& b) { b.strip ("a", "track", "nowhere"); },
          "A mixer strip has an invalid serial output." },
        { "output to itself", [] (ProjectBuilder& b) { b.strip ("a", "bus", "a"); },
          "A mixer strip has an invalid serial output." },
        { "output to a track",
          [] (ProjectBuilder& b)
          {
              // The target exists, yet a track cannot take another strip's output. A bus or the
              // master can.
              b.strip ("a", "track", "mix-master");
              b.strip ("b", "track", "a");
          },
          "A mixer strip has an invalid serial output." },
        { "65 strips",
          [] (ProjectBuilder& b)
          {
              // These 64 strips and the master make 65, so the master counts towards the limit.
              for (int i = 0; i < 64; ++i)
                  b.strip ("s" + juce::String (i), "track", "mix-master");
          },
          "The mixer exceeds the 64-strip realtime safety limit." },
        { "send back into the sender",
          [] (ProjectBuilder& b)
          {
              // b plays into a and a sends back to b. Neither output is wrong by itself; the loop
              // closes through the send, so sends count as connections too.
              auto a = b.strip ("a", "bus", "mix-master");
              b.strip ("b", "bus", "a");
              b.send (a, "b");
          },
          "The mixer routing graph contains a cycle." },
        { "master lags beyond two seconds",
          [] (ProjectBuilder& b) { b.insert (b.master(), "latency:96001"); },
          "Mixer compensation exceeds the two-second safety limit." },
        { "seventeen routes of two seconds",
          [] (ProjectBuilder& b)
          {
              // A delay of 96000 samples is exactly two seconds and allowed for one route. Here
              // the 16 undelayed strips and the master's own input each need one, and the
              // seventeen together are too much.
              b.insert (b.strip ("late", "track", "mix-master"), "latency:96000");
              for (int i = 0; i < 16; ++i)
                  b.strip ("s" + juce::String (i), "track", "mix-master");
          },
          "Mixer compensation graph exceeds the memory safety limit." },
        { "no master and a bad output: the first one stays",
          [] (ProjectBuilder& b)
          {
              b.child ("MIXER").removeAllChildren (nullptr);
              b.strip ("a", "track", "nowhere");
          },
          "The mixer has no Master strip." },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        c.make (builder);
        const auto snapshot = build (builder);
        EXPECT_EQ (snapshot->error, c.error) << c.label;
    }
}

TEST (SnapshotMixer, ProcessesSourcesBeforeTheMasterWhereverTheyStandInTheTree)
{
    for (const bool stripFirst : { false, true })
    {
        ProjectBuilder builder;
        // Takes the builder's master out, so that it can be added again behind strip a.
        if (stripFirst)
            builder.child ("MIXER").removeAllChildren (nullptr);
        builder.insert (builder.strip ("a", "track", "mix-master"), "latency:30");
        if (stripFirst)
            builder.child ("MIXER").appendChild (
                juce::ValueTree ("MIXTRACK", { { "id", "mix-master" }, { "role", "master" } }), nullptr);
        // Looked up by id because the master's place in the tree differs between the two runs.
        builder.insert (builder.child ("MIXER").getChildWithProperty ("id", "mix-master"), "latency:12");

        const auto snapshot = build (builder);
        ASSERT_TRUE (snapshot->error.isEmpty()) << snapshot->error;
        // The order holds strip indices, with a strip behind those that feed it. Strip a must come
        // first, whether its index is 0 or 1.
        const std::vector<std::int32_t> expected =
            stripFirst ? std::vector<std::int32_t> { 0, 1 } : std::vector<std::int32_t> { 1, 0 };
        EXPECT_EQ (snapshot->order, expected) << stripFirst;
        EXPECT_EQ (snapshot->masterIndex, stripFirst ? 1 : 0);
        // Latencies add up along the path: 30 in the strip and 12 in the master.
        EXPECT_EQ (snapshot->outputLatency, 30 + 12) << stripFirst;
    }
}

TEST (SnapshotMixer, SoloAndMuteDecideWhichStripsAreActive)
{
    // a and b (muted) feed the bus, d sends into it, the bus and c feed the master.
    struct Case
    {
        juce::StringArray soloed;
        bool muteBus;
        // Strips are listed by id because an index says little when the test fails.
        juce::String active; // strip ids in tree order
    };
    // A solo keeps the strips that feed the soloed one and those it plays into. Soloing the bus
    // keeps a and d but drops c; soloing d keeps the bus because of its send. Repeated or unknown
    // ids change nothing. Mute wins: a soloed behind a muted bus stays active alone, without even
    // the master, and soloing the muted b leaves nothing active. Soloing the master acts like no
    // solo.
    const Case cases[] = {
        { {}, false, "mix-master bus a c d" },
        { { "bus" }, false, "mix-master bus a d" },
        { { "a" }, false, "mix-master bus a" },
        { { "d" }, false, "mix-master bus d" },
        { { "c", "c", "unknown" }, false, "mix-master c" },
        { { "a" }, true, "a" },
        { { "b" }, false, "" },
        { { "mix-master" }, false, "mix-master bus a c d" },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        auto bus = builder.strip ("bus", "bus", "mix-master");
        bus.setProperty ("mute", c.muteBus, nullptr);
        builder.strip ("a", "track", "bus");
        builder.strip ("b", "track", "bus").setProperty ("mute", true, nullptr);
        builder.strip ("c", "track", "mix-master");
        builder.send (builder.strip ("d", "track", "mix-master"), "bus");

        testing::BuildOptions options;
        options.soloedStripIds = c.soloed;
        const auto snapshot = build (builder, options);
        ASSERT_TRUE (snapshot->error.isEmpty());
        juce::StringArray active;
        const auto mixer = builder.child ("MIXER");
        // Strip k is compiled from child k of the mixer, which is how an index leads back to an
        // id.
        for (int k = 0; k < (int) snapshot->strips.size(); ++k)
            if (snapshot->strips[(size_t) k].active)
                active.add (mixer.getChild (k)["id"].toString());
        EXPECT_EQ (active.joinIntoString (" "), c.active)
            << c.soloed.joinIntoString (",") << " bus muted " << c.muteBus;
    }
}

TEST (SnapshotMixer, DelaysEveryInputToMeetTheLatestOne)
{
    ProjectBuilder builder;
    builder.strip ("bus", "bus", "mix-master");
    auto late = builder.strip ("late", "track", "bus");
    builder.insert (late, "latency:100");
    // A bypassed insert adds no latency, and neither does the next one, whose device cannot be
    // made. The strip's total stays at 100.
    builder.insert (late, "latency:50").setProperty ("bypassed", true, nullptr);
    builder.insert (late, "none:missing");
    builder.strip ("other", "track", "bus");

    const auto snapshot = build (builder);
    ASSERT_TRUE (snapshot->error.isEmpty()) << snapshot->error;
    const auto& strips = snapshot->strips;
    EXPECT_EQ (strips[2].insertLatency, 100);
    // The latest strip sets the time and waits for nothing, while its neighbour is held back by
    // 100 samples to meet it at the bus.
    EXPECT_EQ (strips[2].outputDelay.length, 0);
    EXPECT_EQ (strips[3].outputDelay.length, 100);
    // A strip's input delay equals the lag of the latest signal reaching it. It is passed on
    // downstream, so the master has 100 as well.
    EXPECT_EQ (strips[1].inputDelay.length, 100);
    EXPECT_EQ (strips[1].outputDelay.length, 0);
    EXPECT_EQ (strips[0].inputDelay.length, 100);
    EXPECT_EQ (snapshot->outputLatency, 100);
    ASSERT_NE (strips[3].outputDelay.storage, nullptr);
    // Two floats for each delayed sample, all zero, so that a new delay starts with silence.
    EXPECT_EQ (strips[3].outputDelay.storage->buffer, std::vector<float> (200, 0.0f));
    EXPECT_EQ (strips[3].outputDelay.position(), 0);
}

TEST (SnapshotMixer, CapsAStripsLatencyAtTwoSecondsAndOneSample)
{
    ProjectBuilder builder;
    auto strip = builder.strip ("a", "track", "mix-master");
    builder.insert (strip, "latency:60000");
    builder.insert (strip, "latency:60000");
    // A single insert is cut to 96001, and so is the strip's sum, which would otherwise be far
    // larger. The cap lies one sample above the two-second limit, so a capped strip still fails
    // the check and the error is reported.
    builder.insert (strip, "latency:999999");

    const auto snapshot = build (builder);
    EXPECT_EQ (snapshot->strips[1].inserts[2].latency, 96001);
    EXPECT_EQ (snapshot->strips[1].insertLatency, 96001);
    EXPECT_EQ (snapshot->error, "Mixer compensation exceeds the two-second safety limit.");
    // After the error no delay is laid out, although the strip reports its latency.
    EXPECT_EQ (snapshot->strips[0].inputDelay.length, 0);

    testing::BuildOptions atOtherRate;
    atOtherRate.sampleRate = 44100.0;
    builder.child ("MIXER").getChild (1).removeAllChildren (nullptr);
    // The limit follows the build rate and includes its end: 88200 samples are exactly two seconds
    // at 44.1 kHz and pass.
    builder.insert (builder.child ("MIXER").getChild (1), "latency:88200");
    EXPECT_TRUE (build (builder, atOtherRate)->error.isEmpty());
}

TEST (SnapshotMixer, DropsSendsThatCannotBeRoutedAndSaysSo)
{
    ProjectBuilder builder;
    builder.strip ("bus", "bus", "mix-master");
    auto strip = builder.strip ("a", "track", "mix-master");
    // A send cannot go to the master, back to its own strip or to a strip that does not exist.
    for (const auto* target : { "mix-master", "a", "ghost" })
        builder.send (strip, target);
    builder.send (strip, "bus", -6.0);

    // Drops the lines of earlier tests, since the capture is shared and each message below must be
    // counted once.
    corvane::testing::LogCapture::instance().clear();
    const auto snapshot = build (builder);
    // A bad send is dropped and logged, and the project still builds. A bad output, in contrast,
    // is a build error.
    EXPECT_TRUE (snapshot->error.isEmpty());
    ASSERT_EQ (snapshot->strips[2].sends.size(), 1u);
    // The valid send moves up to index 0, and its target is the bus's strip index.
    EXPECT_EQ (snapshot->strips[2].sends[0].target, 1);
    EXPECT_FLOAT_EQ (snapshot->strips[2].sends[0].level, dbToGain (-6.0));
    for (const auto* target : { "mix-master", "a", "ghost" })
        EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith (
                       "invalid aux send to '" + juce::String (target) + "' dropped"),
                   1)
            << target;
}

TEST (SnapshotMixer, ClampsFileGainsToWhatTheMixerCanPlay)
{
    struct Case
    {
        juce::var stripGain;
        juce::var sendGain;
        double stripDb;
        double sendDb;
    };
    // Strip and send gains are held to -60 to 6 dB. NaN and infinity become 0 dB and not the
    // nearest limit, so a broken value plays at unity.
    const Case cases[] = {
        { 500.0, 500.0, 6.0, 6.0 },
        { -500.0, -90.0, -60.0, -60.0 },
        { std::nan (""), std::numeric_limits<double>::infinity(), 0.0, 0.0 },
        { -3.0, 2.0, -3.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        builder.strip ("bus", "bus", "mix-master");
        auto strip = builder.strip ("a", "track", "mix-master");
        strip.setProperty ("gain", c.stripGain, nullptr);
        builder.send (strip, "bus").setProperty ("gainDb", c.sendGain, nullptr);

        const auto snapshot = build (builder);
        const auto& compiled = snapshot->strips[2];
        EXPECT_EQ (compiled.gainDb, c.stripDb) << c.stripGain.toString();
        // The linear gain must match gainDb, because gainsAt uses it without converting whenever
        // the level equals gainDb.
        EXPECT_FLOAT_EQ (compiled.gainLinear, dbToGain (c.stripDb));
        ASSERT_EQ (compiled.sends.size(), 1u);
        EXPECT_FLOAT_EQ (compiled.sends[0].level, dbToGain (c.sendDb)) << c.sendGain.toString();
    }
    EXPECT_FLOAT_EQ (dbToGain (6.0), 1.9952623f);
    // The lowest level is 10^(-60 / 20) = 0.001, quiet but not silent.
    EXPECT_FLOAT_EQ (dbToGain (-60.0), 0.001f);
}

TEST (SnapshotMixer, ABypassedMasterKeepsOnlyItsPlaceInTheGraph)
{
    ProjectBuilder builder;
    auto master = builder.master();
    // The master gets a value other than the default for each setting that the bypass has to undo.
    master.setProperty ("gain", -12.0, nullptr);
    master.setProperty ("pan", 0.5, nullptr);
    master.setProperty ("mute", true, nullptr);
    builder.insert (master, "latency:40");
    builder.strip ("bus", "bus", "mix-master");
    // The bus plays into the master, so this send would close a loop if it were kept. The empty
    // error below shows that a bypassed master's sends play no part in the routing.
    builder.send (master, "bus");
    builder.lane ("mixer/mix-master/gain", { { 0, -6.0 } });

    testing::BuildOptions options;
    options.bypassMaster = true;
    const auto snapshot = build (builder, options);
    ASSERT_TRUE (snapshot->error.isEmpty()) << snapshot->error;
    const auto& compiled = snapshot->strips[0];
    EXPECT_EQ (compiled.gainDb, 0.0);
    EXPECT_EQ (compiled.pan, 0.0f);
    EXPECT_TRUE (compiled.inserts.empty());
    EXPECT_TRUE (compiled.sends.empty());
    // Active in spite of its mute; otherwise the bypass would silence the whole mix.
    EXPECT_TRUE (compiled.active);
    // The lane has to go as well, or automation would bring a level back over the neutral gain.
    EXPECT_TRUE (compiled.gainPoints.empty());
    EXPECT_EQ (snapshot->outputLatency, 0);
}

TEST (SnapshotMixer, CarriesDelayStateOnlyAcrossTheSameDelayLayout)
{
    // Strip 3 is late and strip 4 is plain, which therefore gets an output delay as long as the
    // latency of late. An extra strip comes last and leaves these indices alone.
    const auto makeMixer = [] (const juce::String& lateUid, const juce::String& sendTarget, bool extraStrip)
    {
        ProjectBuilder builder;
        builder.strip ("bus-1", "bus", "mix-master");
        builder.strip ("bus-2", "bus", "mix-master");
        builder.insert (builder.strip ("late", "track", "mix-master"), lateUid, "ins-late");
        builder.send (builder.strip ("plain", "track", "mix-master"), sendTarget);
        if (extraStrip)
            builder.strip ("extra", "track", "mix-master");
        return builder;
    };
    struct Case
    {
        const char* label;
        juce::String lateUid;
        juce::String sendTarget;
        bool extraStrip;
        bool carried;
    };
    // Each case after the first changes one thing. Equal delay lengths are not enough: another
    // send target or one more strip also makes it a new layout.
    const Case cases[] = {
        { "same layout", "latency:64", "bus-1", false, true },
        { "other latency", "latency:65", "bus-1", false, false },
        { "send to another bus", "latency:64", "bus-2", false, false },
        { "one strip more", "latency:64", "bus-1", true, false },
    };
    auto first = makeMixer ("latency:64", "bus-1", false);
    const auto previous = build (first);
    ASSERT_TRUE (previous->error.isEmpty());
    ASSERT_EQ (previous->strips[4].outputDelay.length, 64);
    for (const auto& c : cases)
    {
        auto next = makeMixer (c.lateUid, c.sendTarget, c.extraStrip);
        // Built anew for each case, since continuing the delay state changes the snapshot.
        const auto snapshot = build (next);
        EXPECT_EQ (snapshot->hasSameDelayLayoutAs (*previous), c.carried) << c.label;
        EXPECT_EQ (snapshot->continueDelayStateFrom (*previous), c.carried) << c.label;
        // Carried state means shared storage, not a copy: both snapshots then point to the same
        // buffer. After a refusal the new snapshot keeps its own.
        EXPECT_EQ (snapshot->strips[4].outputDelay.storage == previous->strips[4].outputDelay.storage,
                   c.carried)
            << c.label;
        EXPECT_EQ (snapshot->strips[0].inputDelay.storage == previous->strips[0].inputDelay.storage,
                   c.carried)
            << c.label;
    }
}

TEST (SnapshotMixer, ATreeThatIsNoProjectGivesAnEmptySnapshot)
{
    testing::TestFactory factory;
    // An invalid tree and a valid one of the wrong type are treated alike.
    for (const auto& tree : { juce::ValueTree(), juce::ValueTree ("MIXER") })
    {
        const auto snapshot = testing::buildSnapshot (tree, factory);
        EXPECT_TRUE (snapshot->strips.empty());
        // No error text is set here, so an empty error does not prove that there is something to
        // play. The missing master index and the invalid time base tell the difference.
        EXPECT_TRUE (snapshot->error.isEmpty());
        EXPECT_FALSE (snapshot->timeBaseValid);
        EXPECT_EQ (snapshot->masterIndex, -1);
    }
}

TEST (SnapshotMixer, RoundsTheBuildRateAndSetsUpTheTimeBase)
{
    ProjectBuilder builder;
    // The first child of TIMEBASE holds the tempo at the start of the song.
    builder.child ("TIMEBASE").getChild (0).setProperty ("bpm", 90.0, nullptr);
    struct Case
    {
        double rate;
        std::int32_t stored;
    };
    // The rate is stored as a whole number, with halves going to the even neighbour: 44100.5
    // becomes 44100 and 44101.5 becomes 44102. Zero and negative rates fall back to 48000.
    for (const auto& c :
         { Case { 44100.5, 44100 }, Case { 44101.5, 44102 }, Case { 0.0, 48000 }, Case { -1.0, 48000 } })
    {
        testing::BuildOptions options;
        options.sampleRate = c.rate;
        const auto snapshot = build (builder, options);
        EXPECT_EQ (snapshot->sampleRate, c.stored) << c.rate;
        EXPECT_TRUE (snapshot->timeBaseValid);
        EXPECT_EQ (snapshot->initialBpm, 90.0);
        EXPECT_EQ (snapshot->ppq, 960);
    }
}
} // namespace
} // namespace mirelo
