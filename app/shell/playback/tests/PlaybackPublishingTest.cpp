/*
 * Runs the publishing step against a real engine, device pool and project document, with test
 * plug-ins and with hooks in place of the user interface. Each test edits the document tree or the
 * engine's fields, publishes directly or through the timer tick, and then reads the engine, the
 * pool or what the hooks recorded. Together they cover lane labels, the release of the audio
 * callback, status reports, the closing of editor windows and when the timer builds.
 */
#include "app/shell/playback/PlaybackPublishing.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/playback/tests/HostedTestPlugins.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** Stands in for an editor window: it only needs the device it shows. */
struct EditorWindow
{
    std::shared_ptr<HostedDevice> device;
    const std::shared_ptr<HostedDevice>& getDevice() const { return device; }
};

class PlaybackPublishingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool needs its plug-in factory before the first publish, so that the uids given to
        // addChannel lead to test plug-ins.
        pool.setHost (&plugins);
        // The duration is appended to the text, so one string comparison checks both.
        publishing.hooks.postStatus = [this] (const juce::String& text, int ms)
        { posted.add (text + " @" + juce::String (ms)); };
        publishing.hooks.setLaneRangeLabels = [this] (const std::vector<LaneRangeLabel>& l) { labels = l; };
    }

    juce::ValueTree tree() { return document.getTree(); }

    // The returned tree shares its node with the document, so a test can later pass it to
    // removeChild.
    juce::ValueTree addChannel (const juce::String& id, const juce::String& uid)
    {
        juce::ValueTree channel (ids::CHANNEL, { { ids::id, id }, { ids::name, id } });
        channel.appendChild (
            juce::ValueTree (ids::INSTRUMENT, { { ids::kind, "plugin" }, { ids::uid, uid } }), nullptr);
        tree().getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
        return channel;
    }

    void addLane (const juce::String& target)
    {
        tree()
            .getChildWithName (ids::AUTOMATION)
            .appendChild (juce::ValueTree (ids::LANE, { { ids::target, target }, { ids::enabled, true } }),
                          nullptr);
    }

    // Calls the step directly, without the timer's decision whether a build is due. The media
    // archive is left empty.
    void publish() { publishing.publishPlaybackSnapshot ({ tree(), identity, {} }, {}); }

    ProjectDocument document { "Publishing" };
    juce::int64 identity = 1;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    testing::TestPluginFactory plugins;
    // Declaration order matters: publishing is constructed from the engine, the pool and the touch
    // controller, so it comes after them and is destroyed before them.
    DevicePool pool;
    AutomationTouchController touch { document };
    PlaybackPublishing publishing { *engine, pool, touch };
    juce::StringArray posted;
    std::vector<LaneRangeLabel> labels;
};

TEST_F (PlaybackPublishingTest, LabelsGainLanesAndHertzParametersFromThePluginsOwnTexts)
{
    addChannel ("ch", "cutoff");
    // Only the first and third targets get a label. Pan and the unitless Level do not, parameter 2
    // is past the plug-in's last index, and the channel "gone" does not exist.
    for (const auto* target : { "mixer/mix-master/gain", "mixer/mix-master/pan", "channel/ch/param/1",
                                "channel/ch/param/0", "channel/ch/param/2", "channel/gone/param/1" })
        addLane (target);
    publish();
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0].target, "mixer/mix-master/gain");
    EXPECT_EQ (labels[0].bottom, "-60 dB");
    EXPECT_EQ (labels[0].top, "6.0 dB");
    EXPECT_EQ (labels[1].target, "channel/ch/param/1");
    EXPECT_EQ (labels[1].bottom, "20 Hz");
    // The plug-in's own text for the top of the range is "20000.0" with the label "Hz"; the lane
    // shows it in kilohertz.
    EXPECT_EQ (labels[1].top, "20.0 kHz");

    // Without lower lanes nothing asks for labels.
    publishing.hooks.setLaneRangeLabels = nullptr;
    // Emptied first, because labels left from the earlier publish would hide whether the hook was
    // called.
    labels.clear();
    publish();
    EXPECT_TRUE (labels.empty());
}

TEST (FrequencyLabels, HertzBelowAThousandAndKilohertzFromThere)
{
    // The unit follows the value before rounding: 999.96 is below 1000, so it stays in hertz and
    // reads "1000 Hz", while 1000.0 reads "1.0 kHz".
    const std::pair<double, const char*> cases[] = {
        { 20.0, "20 Hz" },     { 999.4, "999 Hz" },     { 999.96, "1000 Hz" },
        { 1000.0, "1.0 kHz" }, { 20000.0, "20.0 kHz" }, { 0.0, "0 Hz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (frequencyLabel (hz), text) << hz;
}

TEST_F (PlaybackPublishingTest, APendingFlushIsRequestedOnceAndTheAcceptedGenerationIsSetLast)
{
    const auto flush = engine->beginMidiFlush();
    publishing.pendingMidiFlush = flush;
    // With both generations at 3, the pool counts as prepared for the running device start, so
    // this publish may accept it.
    engine->startGeneration = 3;
    publishing.poolGeneration = 3;
    int checks = 0;
    // Everything the step does before its end still sees the audio callback held.
    publishing.hooks.refreshArrange = [&]
    {
        // The snapshot is already current while the accepted generation is still 0. Accepting it
        // earlier would let the callback run before the step had finished.
        EXPECT_NE (engine->publisher.readCurrent(), nullptr);
        EXPECT_EQ (engine->acceptedGeneration.load(), 0);
        ++checks;
    };
    publish();
    EXPECT_EQ (checks, 1);
    EXPECT_EQ (engine->flushReleased.load(), flush);
    // Zero means that no flush is pending, so a further publish has none to release.
    EXPECT_EQ (publishing.pendingMidiFlush, 0u);
    EXPECT_EQ (engine->acceptedGeneration.load(), 3);

    // A flush begun later is not released by the next publish.
    const auto later = engine->beginMidiFlush();
    publishing.hooks.refreshArrange = nullptr;
    publish();
    // The later flush was not stored in pendingMidiFlush, so the publish leaves it unreleased.
    EXPECT_LT (engine->flushReleased.load(), later);

    // A pool not yet prepared for the running device start keeps the callback held.
    engine->startGeneration = 4;
    // The device start is now 4 but the pool is still at 3, so the accepted generation must not
    // move.
    publish();
    EXPECT_EQ (engine->acceptedGeneration.load(), 3);
}

TEST_F (PlaybackPublishingTest, MirrorsTheMapsAndReportsTheMixerAndSilencedClips)
{
    tree()
        .getChildWithName (ids::TIMEBASE)
        .getChildWithName (ids::TEMPO)
        .setProperty (ids::bpm, 90.0, nullptr);
    // The clip refers to an asset "nowhere" that the project does not hold, so the build omits it
    // and counts one silenced clip.
    juce::ValueTree track (ids::ARRTRACK, { { ids::mixer, "mix-master" } });
    track.appendChild (juce::ValueTree (ids::ITEM, { { ids::itemType, "audio" }, { ids::ref, "nowhere" } }),
                       nullptr);
    tree().getChildWithName (ids::ARRANGEMENT).appendChild (track, nullptr);
    publish();
    EXPECT_DOUBLE_EQ (engine->tempoMap.bpmAtTick (0), 90.0);
    EXPECT_EQ (publishing.mixerStatusText, "");
    EXPECT_EQ (posted, juce::StringArray ("1 audio clip silenced: missing or undecodable assets. @2400"));
    publish();
    // Same document and same count, so the report is not posted a second time.
    EXPECT_EQ (posted.size(), 1);

    // This removes the Master strip along with the rest, which the build reports as an error.
    tree().getChildWithName (ids::MIXER).removeAllChildren (nullptr);
    publish();
    EXPECT_EQ (publishing.mixerStatusText, "Mixer offline: The mixer has no Master strip.");
}

TEST_F (PlaybackPublishingTest, ADeletedInstrumentsEditorWindowClosesAtTheNextPublish)
{
    const auto first = addChannel ("ch-1", "cutoff");
    addChannel ("ch-2", "cutoff");
    publish();
    std::vector<std::unique_ptr<EditorWindow>> windows;
    for (const auto& channel : tree().getChildWithName (ids::CHANNELS))
        windows.push_back (std::make_unique<EditorWindow> (
            EditorWindow { std::dynamic_pointer_cast<HostedDevice> (pool.makeInstrument (channel)) }));
    // The address identifies the window itself, so the check at the end proves that this one
    // survived and was not replaced by an equal one.
    const auto* kept = windows[1].get();
    ASSERT_NE (kept->device, nullptr);
    int repaints = 0;
    publishing.hooks.closeEditorWindowsOutside = [&] (const DevicePool& p)
    { return closeWindowsOutsidePool (windows, p); };
    publishing.hooks.repaintPatterns = [&] { ++repaints; };

    publish();
    // Both channels still exist, so this publish must neither close a window nor repaint.
    EXPECT_EQ (windows.size(), 2u);
    EXPECT_EQ (repaints, 0);

    tree().getChildWithName (ids::CHANNELS).removeChild (first, nullptr);
    publish();
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_EQ (windows[0].get(), kept);
    EXPECT_EQ (repaints, 1);
}

TEST_F (PlaybackPublishingTest, TheTimerPreparesANewDeviceStartAndWaitsForAPendingSwitch)
{
    const PoolDocument open { tree(), identity, {} };
    // These fields stand for a device that has just started; the raised generation tells the tick
    // that the pool must be prepared again.
    engine->deviceSampleRate = 44100.0;
    engine->deviceBlockSize = 128;
    engine->startGeneration = 1;
    publishing.timerTick (open, {}, false);
    EXPECT_EQ (pool.getSampleRate(), 44100.0);
    EXPECT_EQ (pool.getBlockSize(), 128);
    EXPECT_FALSE (publishing.snapshotDirty);
    EXPECT_EQ (engine->acceptedGeneration.load(), 1);
    ASSERT_NE (engine->publisher.readCurrent(), nullptr);
    // An unchanged version on a later tick shows that no newer snapshot was published.
    const auto version = engine->publisher.readCurrent()->version;

    // Nothing changed: nothing is built.
    publishing.timerTick (open, {}, false);
    EXPECT_EQ (engine->publisher.readCurrent()->version, version);

    // While a switch is pending the change waits, but a restarted device is released.
    tree()
        .getChildWithName (ids::TIMEBASE)
        .getChildWithName (ids::TEMPO)
        .setProperty (ids::bpm, 100.0, nullptr);
    publishing.snapshotDirty = true;
    engine->startGeneration = 2;
    // The last argument reports the pending switch. Start 2 is accepted with the old snapshot
    // still current, and the dirty flag stays set, so the next tick without a pending switch
    // builds the tempo change.
    publishing.timerTick (open, {}, true);
    EXPECT_EQ (engine->publisher.readCurrent()->version, version);
    EXPECT_EQ (engine->acceptedGeneration.load(), 2);
    EXPECT_TRUE (publishing.snapshotDirty);

    publishing.timerTick (open, {}, false);
    EXPECT_GT (engine->publisher.readCurrent()->version, version);
    EXPECT_DOUBLE_EQ (engine->tempoMap.bpmAtTick (0), 100.0);
}
} // namespace
} // namespace mirelo
