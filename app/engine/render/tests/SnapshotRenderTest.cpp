/*
 * Renders snapshots of small projects and compares the output with sample values worked out by
 * hand, covering gains, pan, sends, latency compensation, audio clips, mute, meters, a stopped
 * transport and automation. OneStrip supplies the usual project; a test changes it and calls
 * build, and renderTimeline plays the resulting snapshot block by block into one buffer that
 * expectSamples can check. Some tests edit the built snapshot or call render directly, to set
 * exact positions or to mix good and broken calls. The last two tests need no renderer and check
 * strip gains and meter cells on their own.
 */
#include "app/engine/render/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;
using testing::RenderFactory;
using testing::SignalInstrument;

// The value fills every sample of both channels, so whatever differs in the output comes from the
// mixer.
std::shared_ptr<Device> constant (float value)
{
    return std::make_shared<SignalInstrument> ([value] (juce::int64) { return value; });
}

/** A project with one strip "mix-track-a" into the master and channel "ch-a" playing into it. */
struct OneStrip
{
    // Must be declared before strip, whose initializer already adds to it.
    ProjectBuilder builder;
    RenderFactory factory;
    juce::ValueTree strip = builder.strip ("mix-track-a", "track", "mix-master");

    // The instrument is entered in the factory under the channel's id, where build finds it; a
    // test may replace the entry or add inserts until it calls build.
    OneStrip (std::shared_ptr<Device> instrument)
    {
        builder.channel ("ch-a", "mix-track-a");
        factory.instruments["ch-a"] = std::move (instrument);
    }

    std::shared_ptr<PlaybackSnapshot> build (const testing::BuildOptions& options = {})
    {
        // Reads the project as it is now, so a test can change properties and build again for a
        // second snapshot.
        auto snapshot = testing::buildSnapshot (builder.project, factory, options);
        // An EXPECT, because gtest's ASSERT macros can only return from void functions.
        EXPECT_TRUE (snapshot->error.isEmpty()) << snapshot->error;
        return snapshot;
    }
};

void expectSamples (const juce::AudioBuffer<float>& out, const std::function<float (int, int)>& expected,
                    const char* label)
{
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (c, i) - expected (c, i)) > 1.0e-5f)
            {
                ADD_FAILURE() << label << ": channel " << c << " sample " << i << " is "
                              << out.getSample (c, i) << ", expected " << expected (c, i);
                // One report is enough: a wrong gain would otherwise fail on hundreds of samples.
                return;
            }
}

juce::AudioBuffer<float> renderWithMeters (const PlaybackSnapshot& snapshot, juce::int64 total, int blockSize,
                                           StripMeters& meters)
{
    // The renderer is new for each call, while the meters belong to the caller and hold the
    // highest peak of all blocks until taken.
    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.blockSize = blockSize;
    options.meters = &meters;
    return testing::renderTimeline (renderer, snapshot, total, options);
}

TEST (SnapshotRender, GainPanAndOutputsPerSample)
{
    const float minus6 = dbToGain (-6.0);
    struct Case
    {
        const char* label;
        std::function<void (OneStrip&)> setUp;
        int outputChannels;
        int samples;
        int blockSize;
        std::function<float (int channel, int sample)> expected;
    };
    // A pan lowers only the side it moves away from, by the square root of what is left: pan 0.5
    // gives the left sqrt (0.5) = 0.7071 and leaves the right at unity. The gain minus6 is about
    // 0.5012.
    const Case cases[] = {
        { "a constant instrument at unity", [] (OneStrip&) {}, 2, 1000, 256, [] (int, int) { return 0.5f; } },
        { "pan 1 silences the left", [] (OneStrip& s) { s.strip.setProperty ("pan", 1.0, nullptr); }, 2, 600,
          256, [] (int c, int) { return c == 0 ? 0.0f : 0.5f; } },
        { "pan 0.5 lowers the left by 3 dB", [] (OneStrip& s) { s.strip.setProperty ("pan", 0.5, nullptr); },
          2, 600, 256, [] (int c, int) { return c == 0 ? 0.5f * 0.70710678f : 0.5f; } },
        { "pan -0.5 lowers the right", [] (OneStrip& s) { s.strip.setProperty ("pan", -0.5, nullptr); }, 2,
          600, 256, [] (int c, int) { return c == 0 ? 0.5f : 0.5f * 0.70710678f; } },
        { "a gain lane from -6 dB to 0 dB ramps over the block",
          [] (OneStrip& s) {
              // Twenty ticks are 500 samples, exactly one block. The gain runs in a straight line
              // between its values at the block's two ends, not along the decibels: sample 250 has
              // gain 0.7506, where -3 dB would be 0.7079.
              s.builder.lane ("mixer/mix-track-a/gain", { { 0, -6.0 }, { 20, 0.0 } });
          },
          2, 500, 500,
          [minus6] (int, int i) { return 0.5f * (minus6 + (float) i * (1.0f - minus6) / 500.0f); } },
        { "every output past the first carries the right side",
          [] (OneStrip& s) { s.builder.master().setProperty ("pan", 0.5, nullptr); }, 3, 600, 256,
          [] (int c, int) { return c == 0 ? 0.5f * 0.70710678f : 0.5f; } },
        { "a muted strip routes silence", [] (OneStrip& s) { s.strip.setProperty ("mute", true, nullptr); },
          2, 600, 256, [] (int, int) { return 0.0f; } },
        { "a fader at -6 dB", [] (OneStrip& s) { s.strip.setProperty ("gain", -6.0, nullptr); }, 2, 600, 256,
          [minus6] (int, int) { return 0.5f * minus6; } },
        { "a send adds to a bus at its level",
          [] (OneStrip& s)
          {
              // The strip keeps its own route to the master, so the send adds to it: 0.5 + 0.2506
              // = 0.7506.
              s.builder.strip ("mix-track-fx", "bus", "mix-master");
              s.builder.send (s.strip, "mix-track-fx", -6.0);
          },
          2, 600, 256, [minus6] (int, int) { return 0.5f + 0.5f * minus6; } },
        { "a send takes the post-fader signal",
          [] (OneStrip& s)
          {
              // The sent part is lowered by the fader and again by the send level: 0.2506 direct
              // plus 0.2506 * 0.5012 = 0.1256 through the bus. A pre-fader send would bring 0.2506
              // instead.
              s.strip.setProperty ("gain", -6.0, nullptr);
              s.builder.strip ("mix-track-fx", "bus", "mix-master");
              s.builder.send (s.strip, "mix-track-fx", -6.0);
          },
          2, 600, 256, [minus6] (int, int) { return 0.5f * minus6 + 0.5f * minus6 * minus6; } },
        { "a strip routed through a bus",
          [] (OneStrip& s)
          {
              s.builder.strip ("mix-track-bus", "bus", "mix-master").setProperty ("gain", -6.0, nullptr);
              // Replaces the route to the master. If the direct route stayed as well, the output
              // would be 0.7506 rather than 0.2506.
              s.strip.setProperty ("sendTo", "mix-track-bus", nullptr);
          },
          2, 600, 256, [minus6] (int, int) { return 0.5f * minus6; } },
    };
    for (const auto& c : cases)
    {
        OneStrip setup (constant (0.5f));
        c.setUp (setup);
        const auto snapshot = setup.build();
        SnapshotRenderer renderer;
        testing::TimelineOptions options;
        options.outputChannels = c.outputChannels;
        options.blockSize = c.blockSize;
        expectSamples (testing::renderTimeline (renderer, *snapshot, c.samples, options), c.expected,
                       c.label);
    }
}

TEST (SnapshotRender, DirectInputIsDelayedToMeetACompensatedRoute)
{
    // The late strip makes the master's direct input wait 100 samples.
    ProjectBuilder builder;
    // Nothing plays into this strip; only the 100 samples its insert reports matter.
    builder.insert (builder.strip ("mix-track-late", "track", "mix-master"), "latency:100");
    builder.channel ("ch-imp", "mix-master");
    RenderFactory factory;
    factory.instruments["ch-imp"] =
        std::make_shared<SignalInstrument> ([] (juce::int64 sample) { return sample == 0 ? 1.0f : 0.0f; });
    const auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_EQ (snapshot->strips[0].inputDelay.length, 100);

    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    // The delay is longer than three blocks of 32, so the impulse has to survive in the delay
    // state across calls and comes out at offset 4 of the fourth block.
    options.blockSize = 32;
    const auto out = testing::renderTimeline (renderer, *snapshot, 300, options);
    expectSamples (
        out, [] (int, int i) { return i == 100 ? 1.0f : 0.0f; }, "impulse");
}

TEST (SnapshotRender, AudioClipFadesAndInterpolates)
{
    struct Case
    {
        const char* label;
        int assetChannels;
        double rateRatio;
    };
    const Case cases[] = { { "mono into both channels", 1, 1.0 },
                           { "stereo", 2, 1.0 },
                           { "half speed", 1, 0.5 } };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        builder.strip ("mix-track-a", "track", "mix-master");
        builder.asset ("asset-ramp");
        builder.item (builder.track ("mix-track-a"), "audio", "asset-ramp")
            .setProperty ("clipLength", 1000, nullptr);
        RenderFactory factory;
        auto ramp = std::make_shared<DecodedSample>();
        ramp->audio.setSize (c.assetChannels, 2000);
        // Frame i holds 1 + i / 1000, so a value tells which frame was read. It starts at 1 rather
        // than 0 to give the fade-in something to lower.
        for (int m = 0; m < c.assetChannels; ++m)
            for (int i = 0; i < 2000; ++i)
                ramp->audio.setSample (m, i, 1.0f + (float) i / 1000.0f);
        ramp->sampleRate = 48000.0;
        ramp->numChannels = c.assetChannels;
        ramp->numFrames = 2000;
        factory.assets["asset-ramp"] = ramp;
        auto snapshot = testing::buildSnapshot (builder.project, factory);
        ASSERT_EQ (snapshot->audioClips.size(), 1u) << c.label;
        // The clip is set by hand on the built snapshot: 1000 samples long, it starts inside the
        // first block of 128 and ends inside the ninth, so both fades meet block edges off their
        // own ends.
        auto& clip = snapshot->audioClips[0];
        clip.startSample = 37;
        clip.endSample = 1037;
        clip.fadeSamples = 100;
        clip.rateRatio = c.rateRatio;

        SnapshotRenderer renderer;
        testing::TimelineOptions options;
        options.blockSize = 128;
        const auto out = testing::renderTimeline (renderer, *snapshot, 1200, options);
        const auto weight = [] (int u)
        {
            // Distance to the nearer end of the clip, 0 on both the first and the last sample, so
            // one curve serves fade-in and fade-out.
            const int e = std::min (u, 1000 - u - 1);
            if (e >= 100)
                return 1.0f;
            const float x = (float) e / 100.0f;
            // A smooth S-curve with flat ends: a quarter of the way in, x = 0.25 gives 0.15625.
            return (3.0f - 2.0f * x) * x * x;
        };
        expectSamples (
            out,
            [&] (int, int i)
            {
                const int u = i - 37;
                if (u < 0 || u >= 1000)
                    return 0.0f;
                // At half speed u = 101 reads position 50.5, which lies between two frames and
                // must give 1.0505.
                return weight (u) * (1.0f + (float) (u * c.rateRatio) / 1000.0f);
            },
            c.label);
        // These pin the reference curve itself; the comparison above only shows that the render
        // agrees with it.
        EXPECT_FLOAT_EQ (weight (0), 0.0f);
        EXPECT_FLOAT_EQ (weight (50), 0.5f);
        EXPECT_FLOAT_EQ (weight (100), 1.0f);
        EXPECT_FLOAT_EQ (weight (899), 1.0f);
        EXPECT_FLOAT_EQ (weight (999), 0.0f);
    }
}

TEST (SnapshotRender, ABlockReachingTheEndOfTheSampleRangeStillPlaysItsClip)
{
    ProjectBuilder builder;
    builder.strip ("mix-track-a", "track", "mix-master");
    builder.asset ("asset-a");
    builder.item (builder.track ("mix-track-a"), "audio", "asset-a");
    RenderFactory factory;
    factory.addConstantAsset ("asset-a", 200000, 1, 0.5f);
    auto snapshot = testing::buildSnapshot (builder.project, factory);
    ASSERT_EQ (snapshot->audioClips.size(), 1u);
    constexpr auto last = std::numeric_limits<juce::int64>::max();
    auto& clip = snapshot->audioClips[0];
    // The block rendered below starts 99700 frames into the clip, well inside the asset's 200000.
    clip.startSample = last - 100000;
    clip.endSample = last; // as a saturated clip end arrives from the build
    clip.fadeSamples = 0;

    SnapshotRenderer renderer;
    // The renderer is driven directly, as renderTimeline starts at 0. From last - 300, the end of
    // a block of 512 lies 212 samples beyond what an int64 can hold, so a plain sum of position
    // and length would overflow.
    renderer.prepare (48000.0, 512);
    renderer.resetForSnapshot (*snapshot);
    juce::AudioBuffer<float> out (2, 512);
    // The block runs past the range: only its first 300 samples exist on the timeline.
    renderer.render (*snapshot, last - 300, out, nullptr, nullptr, true, false);
    expectSamples (
        out, [] (int, int i) { return i < 300 ? 0.5f : 0.0f; }, "end of range");
}

TEST (SnapshotRender, MutedStripRunsItsInsertsButRaisesNoMeter)
{
    for (const bool muted : { false, true })
    {
        OneStrip setup (constant (0.5f));
        setup.builder.insert (setup.strip, "counting");
        auto insert = std::make_shared<testing::CountingInsert>();
        setup.factory.inserts["counting"] = insert;
        setup.strip.setProperty ("mute", muted, nullptr);
        const auto snapshot = setup.build();

        StripMeters meters;
        renderWithMeters (*snapshot, 1000, 100, meters);
        // 1000 samples in blocks of 100: the insert must run in all ten, muted or not.
        EXPECT_EQ (insert->blocks, 10) << muted;
        EXPECT_FLOAT_EQ (meters.take (1), muted ? 0.0f : 0.5f) << muted;
        EXPECT_FLOAT_EQ (meters.take (0), muted ? 0.0f : 0.5f) << muted; // the master
        EXPECT_EQ (meters.take (1), 0.0f) << "taking leaves 0";
    }
}

TEST (SnapshotRender, StripMeterIsThePeakAfterFaderAndPan)
{
    struct Case
    {
        const char* label;
        double gainDb;
        float pan;
        bool withSend; // a send needs the post-fader signal on its own
    };
    const Case cases[] = { { "unity", 0.0, 0.0f, false },
                           { "-6 dB, pan 0.5", -6.0, 0.5f, false },
                           { "-6 dB, hard left", -6.0, -1.0f, false },
                           { "-6 dB, pan 0.5, with a send", -6.0, 0.5f, true } };
    for (const auto& c : cases)
    {
        // The constant is negative, so the meter must take absolute values to show 0.5.
        OneStrip setup (constant (-0.5f));
        setup.strip.setProperty ("gain", c.gainDb, nullptr);
        setup.strip.setProperty ("pan", c.pan, nullptr);
        if (c.withSend)
        {
            setup.builder.strip ("mix-track-fx", "track", "mix-master");
            setup.builder.send (setup.strip, "mix-track-fx");
        }
        const auto snapshot = setup.build();
        StripMeters meters;
        const auto out = renderWithMeters (*snapshot, 256, 64, meters);
        const float g = dbToGain (c.gainDb);
        // With -6 dB and pan 0.5 the left gets 0.5012 * 0.7071 = 0.3544 and the right 0.5012. The
        // meter follows the louder side: 0.2506 for an input of 0.5.
        const float left = g * (c.pan > 0.0f ? std::sqrt (1.0f - c.pan) : 1.0f);
        const float right = g * (c.pan < 0.0f ? std::sqrt (1.0f + c.pan) : 1.0f);
        EXPECT_FLOAT_EQ (meters.take (1), 0.5f * std::max (left, right)) << c.label;
        // With a send the master also carries the second strip's signal, so the output no longer
        // shows this strip alone.
        if (!c.withSend)
        {
            EXPECT_FLOAT_EQ (out.getSample (0, 100), -0.5f * left) << c.label;
            EXPECT_FLOAT_EQ (out.getSample (1, 100), -0.5f * right) << c.label;
        }
    }
}

TEST (SnapshotRender, StoppedTransportRunsInstrumentsOnly)
{
    OneStrip setup (constant (0.25f));
    setup.builder.channel ("ch-rec", "mix-track-a");
    auto recorder = std::make_shared<testing::MidiRecorder>();
    setup.factory.instruments["ch-rec"] = recorder;
    // The note lasts 6000 samples, past the 2000 rendered, so a playing transport gives one
    // note-on and no note-off.
    setup.builder.note (setup.builder.pattern ("pat-1", 960), "ch-rec", 0, 240);
    auto item = setup.builder.item (setup.builder.track ("mix-track-a"), "pattern", "pat-1");
    item.setProperty ("length", 3840, nullptr);
    setup.builder.asset ("asset-one");
    setup.builder.item (setup.builder.track ("mix-track-a"), "audio", "asset-one");
    setup.factory.addConstantAsset ("asset-one", 4000, 1, 1.0f);
    const auto snapshot = setup.build();
    ASSERT_EQ (snapshot->audioClips.size(), 1u);
    ASSERT_EQ (snapshot->patternClips.size(), 1u);

    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.playing = false;
    expectSamples (
        testing::renderTimeline (renderer, *snapshot, 2000, options), [] (int, int) { return 0.25f; },
        "instrument alone");
    // Checked before the second run, as the recorder keeps its list.
    EXPECT_TRUE (recorder->notes.empty());

    // The renderer can be reused because renderTimeline prepares and resets it again. Now the
    // clip's 1.0 joins the instrument's 0.25.
    options.playing = true;
    const auto playing = testing::renderTimeline (renderer, *snapshot, 2000, options);
    EXPECT_GT (playing.getSample (0, 1000), 1.0f);
    EXPECT_EQ (recorder->notes.size(), 1u);
}

TEST (SnapshotRender, EmptyBlockOrBrokenSnapshotChangesNothing)
{
    OneStrip setup (nullptr);
    auto recorder = std::make_shared<testing::MidiRecorder>();
    setup.factory.instruments["ch-a"] = recorder;
    auto pattern = setup.builder.pattern ("pat-1", 960);
    setup.builder.note (pattern, "ch-a", 0, 480);
    testing::BuildOptions build;
    build.mode = PlaybackMode::PAT;
    build.selectedPatternId = "pat-1";
    const auto snapshot = setup.build (build);
    // A copy that differs from the working snapshot only in its error.
    auto broken = std::make_shared<PlaybackSnapshot> (*snapshot);
    broken->setError ("The mixer has no Master strip.");

    SnapshotRenderer renderer;
    renderer.prepare (48000.0, 512);
    renderer.resetForSnapshot (*snapshot);
    juce::AudioBuffer<float> block (2, 512);
    renderer.render (*snapshot, 0, block, nullptr, nullptr, true, false);
    ASSERT_EQ (recorder->notes.size(), 1u); // the pattern note sounds

    // Neither may end the note, run the device or leave anything in the output.
    juce::AudioBuffer<float> empty (2, 0);
    const auto live = testing::midiOf ({ { 0, testing::noteOn (1, 60, 100) } });
    // This call and the one with the broken snapshot both bring a live key and ask for a reset, so
    // acting on either would show in the recorder. Neither moves the timeline on: the loop below
    // continues at 512.
    renderer.render (*snapshot, 512, empty, nullptr, &live, true, true);
    // A leftover value in the buffer, which the render of the broken snapshot must clear.
    block.setSample (0, 5, 3.0f);
    renderer.render (*broken, 512, block, nullptr, &live, true, true);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (recorder->eventCount, 1);

    // The note still ends at its own time: its count survived.
    for (juce::int64 start = 512; start < 13000; start += 512)
        renderer.render (*snapshot, start, block, nullptr, nullptr, true, false);
    // 480 ticks are 12000 samples. A reset that got through would have ended the note before its
    // time.
    const std::vector<testing::NoteEvent> expected { { 0, true, 60 }, { 12000, false, 60 } };
    EXPECT_EQ (recorder->notes, expected);
}

TEST (SnapshotRender, ChannelGainsRampFromThePreviousBlock)
{
    // A hosted device leaves level and pan to the renderer; the first block ramps from unity.
    OneStrip setup (std::make_shared<SignalInstrument> ([] (juce::int64) { return 1.0f; }, true));
    auto instrument = setup.builder.child ("CHANNELS").getChild (0).getChildWithName ("INSTRUMENT");
    instrument.setProperty ("params", "{\"level\": 0.5, \"pan\": 0.5}", nullptr);
    const auto first = setup.build();
    // The channel's pan works differently from a strip's: the left is 0.5 * (1 - 0.5) = 0.25,
    // without a square root.
    ASSERT_FLOAT_EQ (first->channels[0].leftGain, 0.25f);
    instrument.setProperty ("params", "{\"level\": 1.0, \"pan\": 0}", nullptr);
    const auto second = setup.build();

    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.blockSize = 100;
    // The switch falls on a block start, so the third block ramps from the gains the first
    // snapshot left behind to those of the second.
    options.snapshotFor = [&] (juce::int64 start) { return start < 200 ? first.get() : second.get(); };
    const auto out = testing::renderTimeline (renderer, *first, 300, options);
    const auto ramp = [] (float from, float to, int i) { return from + (float) i * (to - from) / 100.0f; };
    expectSamples (
        out,
        [&] (int c, int i)
        {
            const float settled = c == 0 ? 0.25f : 0.5f;
            // On the left, sample 50 has 1 + 50 * (0.25 - 1) / 100 = 0.625.
            if (i < 100)
                return ramp (1.0f, settled, i);
            return i < 200 ? settled : ramp (settled, 1.0f, i - 200);
        },
        "channel gains");
}

TEST (SnapshotRender, InsertLanesReachTheirDeviceEveryBlock)
{
    OneStrip setup (constant (0.5f));
    setup.builder.insert (setup.strip, "counting");
    auto insert = std::make_shared<testing::CountingInsert>();
    setup.factory.inserts["counting"] = insert;
    setup.builder.lane ("mixer/mix-track-a/insert/0/param/2", { { 0, 0.25 }, { 20, 0.75 } });
    const auto snapshot = setup.build();

    SnapshotRenderer renderer;
    testing::TimelineOptions options;
    options.blockSize = 250; // ten ticks
    testing::renderTimeline (renderer, *snapshot, 1000, options);
    // The blocks start at ticks 0, 10, 20 and 30. The last value is held past the lane's end and
    // sent again, though it has not changed.
    const std::vector<std::pair<int, float>> expected {
        { 2, 0.25f }, { 2, 0.5f }, { 2, 0.75f }, { 2, 0.75f }
    };
    EXPECT_EQ (insert->automation, expected);
}

TEST (StripGains, TouchWinsOverAutomationAndPanIsClamped)
{
    // Declared before the strip, which keeps pointers to them, so they outlive it.
    AutomationTouchOverlay gainTouch, panTouch;
    PlaybackSnapshot::Strip strip;
    strip.gainPoints = { { 0, -6.0 }, { 100, 0.0 } };
    strip.panOverlay = &panTouch;
    strip.gainOverlay = &gainTouch;
    struct Case
    {
        const char* label;
        std::function<void()> set;
        double tick;
        float left, right;
    };
    const float minus6 = dbToGain (-6.0);
    // The cases run in order on one strip, and what a set call changes stays for the next: the
    // fourth case has to switch the gain touch off, and the fifth still has the pan touch at hard
    // right.
    const Case cases[] = {
        { "the curve at its start", [] {}, 0.0, minus6, minus6 },
        { "the curve held past its end", [] {}, 500.0, 1.0f, 1.0f },
        { "an active touch replaces the curve",
          [&]
          {
              gainTouch.setValue (-12.0);
              gainTouch.setActive (true);
          },
          0.0, dbToGain (-12.0), dbToGain (-12.0) },
        { "a touched pan beyond hard right is hard right",
          [&]
          {
              // Otherwise the gain would stay at -12 dB instead of returning to the curve's 0 dB.
              gainTouch.setActive (false);
              panTouch.setValue (3.5);
              panTouch.setActive (true);
          },
          500.0, 0.0f, 1.0f },
        { "an inactive strip is silent", [&] { strip.active = false; }, 500.0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        c.set();
        const auto [left, right] = strip.gainsAt (c.tick);
        EXPECT_FLOAT_EQ (left, c.left) << c.label;
        EXPECT_FLOAT_EQ (right, c.right) << c.label;
    }
}

TEST (StripMeters, TakingLeavesZeroAndCellsBeyondTheLastReadZero)
{
    StripMeters meters;
    meters.raise (3, 0.5f);
    // A lower value leaves the cell as it is, so it keeps the maximum.
    meters.raise (3, 0.25f);
    meters.raise (63, 0.75f);
    // The cells end at 63. Raising one past them is ignored, and taking outside the range, below 0
    // as well, reads 0.
    meters.raise (64, 1.0f);
    EXPECT_EQ (meters.take (3), 0.5f);
    EXPECT_EQ (meters.take (3), 0.0f);
    EXPECT_EQ (meters.take (63), 0.75f);
    EXPECT_EQ (meters.take (64), 0.0f);
    EXPECT_EQ (meters.take (-1), 0.0f);
}
} // namespace
} // namespace mirelo
