/*
 * Drives TouchAutomationWriting tick by tick with test plug-ins, a real touch controller and a
 * clock set by hand. Parameter calls on a plug-in queue events, the next tick turns them into
 * touch operations, and the tests then compare the controller's state, the recorded values and
 * messages, and the document. Playhead and clock move together in the fixture, so times in the
 * tests also fix the ticks. The last two tests need no fixture and check the tick conversion and
 * the target paths by table.
 */
#include "app/shell/automation/TouchAutomationWriting.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/playback/PlaybackPublishing.h"
#include "app/shell/playback/tests/HostedTestPlugins.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** The main component's touch operations over the real controller, armed in AUTO and playing
    at 120 bpm. */
struct AutoTouchOperations final : TouchAutomationOperations
{
    explicit AutoTouchOperations (AutomationTouchController& controller)
        : touch (controller)
    {
    }

    // Returns 1 or 2 but never 0: every refusal by the controller is reported with a message, and
    // the message tells a busy controller from a control that cannot be automated.
    int beginTouchAutomation (const juce::String& target, const juce::String& label, double value) override
    {
        const auto result = touch.beginTouch (target, label, value, tick, nowMs);
        if (result.status != TouchStartResult::started)
        {
            messages.add (result.status == TouchStartResult::otherTarget
                              ? "Finish the current automation gesture first."
                              : "This control cannot be automated.");
            return 2;
        }
        messages.add ("Touch writing " + label + ".");
        return 1;
    }

    void writeTouchAutomationValue (const juce::String& target, double value) override
    {
        // Kept apart from the controller, so tests can count the exact writes. Values passed only
        // to a begin or end call do not appear here.
        values.push_back (value);
        touch.recordTouchValue (target, value, tick, nowMs);
    }

    void endTouchAutomation (const juce::String& target, double value) override
    {
        // The message depends on the controller having written something, so its absence shows
        // that nothing was closed as a written touch.
        if (touch.finishTouch (target, value, tick, 1.92).written)
            messages.add ("Touch automation written.");
    }

    AutomationTouchController& touch;
    juce::int64 tick = 0;
    double nowMs = 0.0;
    juce::StringArray messages;
    std::vector<double> values;
};

class TouchAutomationWritingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pool.setHost (&plugins);
        pool.prepare (48000.0, 256);
        juce::ValueTree strip (ids::MIXTRACK, { { ids::id, "a b" }, { ids::name, "Lead" } });
        // This first insert takes position 0, which puts "gain" at position 1 and gives the
        // "insert/1" in the expected target.
        strip.appendChild (juce::ValueTree (ids::INSERT, { { ids::uid, "builtin:gain" } }), nullptr);
        strip.appendChild (juce::ValueTree (ids::INSERT, { { ids::uid, "gain" }, { ids::name, "Gain" } }),
                           nullptr);
        document.getTree().getChildWithName (ids::MIXER).appendChild (strip, nullptr);
        writing.postStatus = [this] (const juce::String& text, int ms)
        {
            operations.messages.add (text);
            EXPECT_EQ (ms, 2400);
        };
        // The first tick synchronises the pool with the new strip and collects the plug-ins, so
        // events from the plug-in fetched next are heard by later ticks.
        tick();
        auto hosted = std::dynamic_pointer_cast<HostedDevice> (pool.makeInsert (gainInsert()));
        ASSERT_NE (hosted, nullptr);
        gain = hosted;
    }

    juce::ValueTree gainInsert()
    {
        // Strip 1 is the one added in SetUp, which relies on a new document's mixer already
        // holding one child.
        return document.getTree().getChildWithName (ids::MIXER).getChild (1).getChild (1);
    }

    /** One main-timer tick at the given clock time; the playhead moves with the clock. */
    void tick (double atMs = -1.0)
    {
        // Without a time, the clock and the playhead stay where they are. At 120 bpm and 960 ticks
        // a quarter note a millisecond is 1.92 ticks, so 100 ms puts the playhead at tick 192.
        if (atMs >= 0.0)
        {
            operations.nowMs = atMs;
            operations.tick = (juce::int64) (atMs * 1.92);
        }
        writing.writeTouchAutomation ({ document.getTree(), 1, {} }, pool);
    }

    juce::AudioProcessorParameter& parameter (int index) { return *gain->getPlugin().getParameters()[index]; }

    juce::String parameterName (int index) const
    {
        for (const auto& p : gain->parameters())
            if (p.index == index)
                return p.name;
        return {};
    }

    juce::ValueTree laneFor (const juce::String& path)
    {
        for (const auto& lane : document.getTree().getChildWithName (ids::AUTOMATION))
            if (lane[ids::target].toString() == path)
                return lane;
        return {};
    }

    // The order of these members matters: the controller is built on the document, the operations
    // on the controller, and the writer on all of them, and they are destroyed in reverse.
    ProjectDocument document { "Touch" };
    AutomationTouchController touch { document };
    testing::TestPluginFactory plugins;
    DevicePool pool;
    AutoTouchOperations operations { touch };
    PoolSync poolSync;
    TouchAutomationWriting writing { touch, operations, poolSync, [this] { return operations.nowMs; } };
    // This shared pointer keeps the plug-in alive after its insert is removed, so an expired weak
    // pointer cannot be what ends the touch in the removal test.
    std::shared_ptr<HostedDevice> gain;
    const juce::String target = "mixer/a%20b/insert/1/param/7";
};

TEST_F (TouchAutomationWritingTest, AGestureIsOneTouchClosedByItsEnd)
{
    // Both events wait for the same tick: the begin opens the touch and the change gives its first
    // write.
    parameter (7).beginChangeGesture();
    parameter (7).setValueNotifyingHost (0.25f);
    tick (100.0);
    ASSERT_TRUE (writing.currentTouch().has_value());
    EXPECT_EQ (writing.currentTouch()->target, target);
    EXPECT_TRUE (writing.currentTouch()->startedByGesture);
    EXPECT_EQ (operations.messages, juce::StringArray ("Touch writing Gain - " + parameterName (7) + "."));

    // Held without moving for longer than the release time: still open.
    parameter (7).setValueNotifyingHost (0.75f);
    tick (200.0);
    tick (1500.0);
    EXPECT_TRUE (touch.isTouchingTarget (target));

    // The end of another parameter is not this touch's end.
    parameter (0).endChangeGesture();
    tick (1600.0);
    EXPECT_TRUE (touch.isTouchingTarget (target));

    parameter (7).endChangeGesture();
    tick (1700.0);
    EXPECT_FALSE (writing.currentTouch().has_value());
    EXPECT_FALSE (touch.isTouchingTarget (target));
    EXPECT_EQ (operations.messages.size(), 2);
    EXPECT_EQ (operations.messages[1], "Touch automation written.");
    // The begin adds no value. The second 0.75 comes from the end event, which writes once more
    // before closing.
    EXPECT_EQ (operations.values, (std::vector<double> { 0.25, 0.75, 0.75 }));
    const auto lane = laneFor (target);
    ASSERT_TRUE (lane.isValid());
    EXPECT_GT (lane.getNumChildren(), 1);
    EXPECT_EQ (document.getUndoManager().getUndoDescription(), "Touch automation");
}

TEST_F (TouchAutomationWritingTest, BareChangesCloseHalfASecondAfterTheLastOne)
{
    // No gesture is begun, so the change itself has to open the touch.
    parameter (7).setValueNotifyingHost (0.5f);
    tick (1000.0);
    ASSERT_TRUE (writing.currentTouch().has_value());
    EXPECT_FALSE (writing.currentTouch()->startedByGesture);

    parameter (7).setValueNotifyingHost (0.6f);
    tick (1300.0);
    struct Step
    {
        double atMs;
        bool open;
    };
    // The wait counts from the change at 1300, not from the start at 1000: 1799 is 499 ms later
    // and still open, 1800 is exactly 500 and closes.
    for (const auto& step : { Step { 1799.0, true }, Step { 1800.0, false } })
    {
        tick (step.atMs);
        EXPECT_EQ (touch.isTouchingTarget (target), step.open) << step.atMs;
        EXPECT_EQ (writing.currentTouch().has_value(), step.open) << step.atMs;
    }
    EXPECT_EQ (operations.messages[operations.messages.size() - 1], "Touch automation written.");
    // Closing by time adds no write, so there are two values and not three. The cast matters
    // because 0.6f widened to double is not equal to 0.6, whereas 0.5 is exact in both.
    EXPECT_EQ (operations.values, (std::vector<double> { 0.5, (double) 0.6f }));
}

TEST_F (TouchAutomationWritingTest, RemovingThePluginAbortsTheTouchWithoutWritingMore)
{
    parameter (7).beginChangeGesture();
    parameter (7).setValueNotifyingHost (0.25f);
    tick (100.0);
    ASSERT_TRUE (touch.isTouchingTarget (target));
    const auto undoBefore = document.getUndoManager().getNumActionsInCurrentTransaction();

    gainInsert().getParent().removeChild (gainInsert(), nullptr);
    // This change is already waiting when the tick finds the insert gone. It must not reach the
    // operations, so 0.25 stays the only value.
    parameter (7).setValueNotifyingHost (0.9f);
    tick (200.0);
    EXPECT_FALSE (touch.isTouchingTarget (target));
    EXPECT_FALSE (writing.currentTouch().has_value());
    EXPECT_EQ (operations.messages[operations.messages.size() - 1],
               "Automation Touch aborted because the plugin target changed.");
    EXPECT_EQ (operations.values, (std::vector<double> { 0.25 }));
    EXPECT_FALSE (operations.messages.contains ("Touch automation written."));
    // Cancelling may take actions back but must not add any to the undo transaction.
    EXPECT_LE (document.getUndoManager().getNumActionsInCurrentTransaction(), undoBefore);
}

TEST_F (TouchAutomationWritingTest, APluginThePoolMakesLaterWithoutADocumentChangeIsHeard)
{
    // A plug-in that could not load at first, made by a later publish (after a rescan).
    Engine engine;
    PlaybackPublishing publishing { engine, pool, touch };
    // The writer shares the publisher's PoolSync, so a publish that changes the pool moves the
    // round the writer compares with its own.
    TouchAutomationWriting later { touch, operations, publishing.getPoolSync(),
                                   [this] { return operations.nowMs; } };
    juce::ValueTree channel (ids::CHANNEL, { { ids::id, "ch" }, { ids::name, "Keys" } });
    channel.appendChild (
        juce::ValueTree (ids::INSTRUMENT, { { ids::kind, "plugin" }, { ids::uid, "cutoff" } }), nullptr);
    plugins.refuseAll = true;
    document.getTree().getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
    const PoolDocument open { document.getTree(), 1, {} };
    publishing.publishPlaybackSnapshot (open, {});
    // Collects the plug-in list while the instrument is refused, so the list lacks it until a
    // later round.
    later.writeTouchAutomation (open, pool);
    EXPECT_EQ (pool.makeInstrument (channel), nullptr);

    plugins.refuseAll = false;
    pool.dropFailedPlugins();
    // The same document value is published again, so only the pool's round can tell the writer to
    // look up its plug-ins anew.
    publishing.publishPlaybackSnapshot (open, {});
    auto instrument = std::dynamic_pointer_cast<HostedDevice> (pool.makeInstrument (channel));
    ASSERT_NE (instrument, nullptr);
    instrument->getPlugin().getParameters()[0]->beginChangeGesture();
    later.writeTouchAutomation (open, pool);
    // A begin without any value change is enough to open a touch.
    ASSERT_TRUE (later.currentTouch().has_value());
    EXPECT_EQ (later.currentTouch()->target, "channel/ch/param/0");
}

TEST (TouchAutomationPlayhead, SamplesBecomeRoundedTicksAtTheDeviceRate)
{
    Engine engine;
    struct Case
    {
        double rate;
        std::int64_t sample;
        juce::int64 tick;
    };
    // 120 bpm at 960 ppq: 1920 ticks a second.
    const Case cases[] = {
        { 48000.0, 24000, 960 }, { 44100.0, 44100, 1920 }, { 0.0, 48000, 1920 },
        { -1.0, 12, 0 },         { 48000.0, 13, 1 },       { 48000.0, -4800, 0 },
    };
    // Rates of 0 and -1 fall back to 48000, so 48000 samples are one second, or 1920 ticks. Around
    // the rounding point, 12 samples come to 0.48 and give 0, while 13 come to 0.52 and give 1.
    for (const auto& c : cases)
    {
        engine.deviceSampleRate = c.rate;
        engine.playheadSample = c.sample;
        EXPECT_EQ (enginePlayheadTick (engine), c.tick) << c.rate << " " << c.sample;
    }
}

TEST (TouchAutomationTargets, IdsArePercentEncodedAndInsertsCountedFromZero)
{
    struct Case
    {
        juce::String path, expected;
    };
    // A slash inside an id becomes %2F, so it cannot be taken for a path separator, and a percent
    // sign becomes %25, so it cannot be read as the start of an escape.
    const Case cases[] = {
        { insertParameterPrefix ("a b", 1) + "7", "mixer/a%20b/insert/1/param/7" },
        { insertParameterPrefix ("Bus 1/2", 0) + "0", "mixer/Bus%201%2F2/insert/0/param/0" },
        { channelParameterPrefix ("ch-1") + "3", "channel/ch-1/param/3" },
        { channelParameterPrefix ("50%") + "12", "channel/50%25/param/12" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.path, c.expected);
}
} // namespace
} // namespace mirelo
