/*
 * Checks the texts of the status area at three levels: the composed status line, the slots of the
 * drawn strip, and the transport position and time. The line and transport tests call plain
 * functions with hand-made input, while the strip tests build a real component from the bundled
 * scene and read back what its nodes say. Tables of cases carry most of the rules, each row
 * stating the full expected text.
 */
#include "app/shell/status/StatusLine.h"
#include "app/shell/status/AppStatus.h"
#include "app/shell/status/TransportReadout.h"
#include "design/app/AppHeader.h"
#include "design/app/BrandImages.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
const juce::String sep = juce::String::fromUTF8 ("  \xc2\xb7  ");
const juce::String dot = juce::String::fromUTF8 ("\xe2\x97\x8f");
// 256 samples at 48000 Hz last 5.33 ms, hence the 5.3. Expectations ending in this tail hold only
// for the rate and block size that running() sets.
const juce::String engineTail = "Engine running" + sep + "48000 Hz" + sep + "256 smp buffer (5.3 ms)" + sep;

// The quiet baseline: a device, a docked view and nothing else, so a case sets only the fields it
// is about.
StatusLineState running()
{
    StatusLineState s;
    s.sampleRate = 48000.0;
    s.blockSize = 256;
    s.dockedViewName = "Arrange";
    return s;
}

TEST (StatusLine, ComposesEachSegmentInOrder)
{
    struct Case
    {
        const char* name;
        // Edits a copy of the baseline in place; the idle row leaves it untouched.
        std::function<void (StatusLineState&)> set;
        juce::String expected;
    };
    // Rows that set several fields pin the precedence: saving beats arming, touching beats
    // reading, and a live message beats typing. The warning row shows the opposite, where both
    // segments stay and only their order matters. In the last row the block size survives a
    // missing rate, but the latency drops to 0.0.
    const Case cases[] = {
        { "idle", [] (StatusLineState&) {}, engineTail + "Arrange view" },
        { "saving wins over arming",
          [] (StatusLineState& s) { s.savingTake = true, s.armed = true, s.recordMode = 1; },
          "SAVING TAKE" + sep + engineTail + "Arrange view" },
        { "audio armed", [] (StatusLineState& s) { s.armed = true, s.recordMode = 1; },
          "AUDIO ARMED" + sep + engineTail + "Arrange view" },
        { "audio recording", [] (StatusLineState& s) { s.armed = true, s.recordMode = 1, s.playing = true; },
          dot + " AUDIO REC" + sep + engineTail + "Arrange view" },
        { "auto armed", [] (StatusLineState& s) { s.armed = true, s.recordMode = 2; },
          "AUTO ARMED" + sep + engineTail + "Arrange view" },
        { "auto read", [] (StatusLineState& s) { s.armed = true, s.recordMode = 2, s.playing = true; },
          "AUTO READ" + sep + engineTail + "Arrange view" },
        { "auto touch",
          [] (StatusLineState& s) { s.armed = true, s.recordMode = 2, s.playing = true, s.touching = true; },
          dot + " AUTO TOUCH" + sep + engineTail + "Arrange view" },
        { "score armed shows only the engine's recording",
          [] (StatusLineState& s) { s.armed = true, s.recordMode = 0; }, engineTail + "Arrange view" },
        { "recording with drops", [] (StatusLineState& s) { s.engineRecording = true, s.droppedEvents = 3; },
          dot + " REC (3 dropped)" + sep + engineTail + "Arrange view" },
        { "typing", [] (StatusLineState& s) { s.typingChannelName = "Kick", s.typingRange = "C3-E4"; },
          juce::String::fromUTF8 ("Typing \xe2\x86\x92 Kick C3-E4") + sep + engineTail + "Arrange view" },
        { "typing while switching",
          [] (StatusLineState& s) { s.typingChannelName = "Kick", s.typingSettled = false; },
          juce::String::fromUTF8 ("Typing \xe2\x86\x92 Kick switching\xe2\x80\xa6") + sep + engineTail +
              "Arrange view" },
        { "a live message replaces typing",
          [] (StatusLineState& s) { s.typingChannelName = "Kick", s.liveMessage = "Snap 1/8"; },
          "Snap 1/8" + sep + engineTail + "Arrange view" },
        { "the mixer warning comes first",
          [] (StatusLineState& s)
          { s.mixerWarning = "Mixer offline: cycle", s.armed = true, s.recordMode = 1; },
          "Mixer offline: cycle" + sep + "AUDIO ARMED" + sep + engineTail + "Arrange view" },
        { "no view docked", [] (StatusLineState& s) { s.dockedViewName = {}; },
          engineTail + "All views floating" },
        { "no device", [] (StatusLineState& s) { s.sampleRate = 0.0; },
          "Engine running" + sep + "0 Hz" + sep + "256 smp buffer (0.0 ms)" + sep + "Arrange view" },
    };
    for (const auto& c : cases)
    {
        // A fresh state for each row keeps the flags of one case out of the next.
        auto state = running();
        c.set (state);
        EXPECT_EQ (composeStatusLine (state), c.expected) << c.name;
    }
}

TEST (StatusLine, IsRedOnlyWhileTheMixerWarns)
{
    auto state = running();
    // The function returns a const char*, so the characters are compared here; EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ (statusLineColourName (state), "faint");
    state.mixerWarning = "Mixer offline: x";
    EXPECT_STREQ (statusLineColourName (state), "red");
}

// Loads the first status scene from the bundled JSON. A missing resource gives a void var instead
// of parsing a null pointer.
juce::var statusScene()
{
    int size = 0;
    const auto* data = findBundledResource ("appshellprofiler1_json", size);
    return data == nullptr ? juce::var()
                           : juce::JSON::parse (juce::String::fromUTF8 (data, size))["statusScenes"][0];
}

TEST (AppStatus, WritesTheReadoutSlots)
{
    const auto scene = statusScene();
    // Stops the test at once when the scene did not load, since the expectations below read its
    // nodes.
    ASSERT_TRUE (scene.isObject());
    AppStatus status (scene, juce::File());
    EXPECT_EQ (status.getComponentID(), "app.status.host");
    status.setBounds (0, 0, 1446, 34);
    // Setting the bounds runs resized(), after which the header must cover the whole strip.
    EXPECT_EQ (status.getHeader().getBounds(), status.getLocalBounds());

    // U+2003, the em space that stands between the CPU label and its figure.
    const auto em = juce::String::charToString ((juce::juce_wchar) 0x2003);
    struct Case
    {
        double rate;
        int block;
        double cpu;
        bool ready;
        juce::String rateText, bufferText, cpuText, stateText;
    };
    // 12.6 must round up to 13 where truncation would give 12, and 0.4 must round down to 0. A
    // whole rate shows no decimals. A rate of 0 replaces the rate text alone, so the buffer and
    // CPU slots are still written.
    const Case cases[] = {
        { 44100.0, 512, 12.6, true, "Sample Rate: 44.1 kHz", "Buffer: 512", "CPU:" + em + "13%", "Ready" },
        { 48000.0, 256, 0.4, false, "Sample Rate: 48 kHz", "Buffer: 256", "CPU:" + em + "0%", "Unsaved" },
        { 0.0, 0, 0.0, true, "No audio output", "Buffer: 0", "CPU:" + em + "0%", "Ready" },
    };
    for (const auto& c : cases)
    {
        // One strip serves all rows, so each row also checks that the texts of the row before are
        // replaced.
        status.setEngineReadout (c.rate, c.block, c.cpu, c.ready);
        // The slots are addressed by node index, so these numbers must follow the node order of
        // the bundled scene.
        EXPECT_EQ (status.nodeText (2), c.rateText);
        EXPECT_EQ (status.nodeText (3), c.bufferText);
        EXPECT_EQ (status.nodeText (4), c.cpuText);
        EXPECT_EQ (status.nodeText (8), c.stateText);
    }
}

TEST (AppStatus, ShowsALiveMessageInTheProjectSlotUntilItIsGone)
{
    AppStatus status (statusScene(), juce::File());
    status.setProjectReadout ("Song", {});
    EXPECT_EQ (status.nodeText (1), "Project: Song");
    status.setProjectReadout ("Song", "Select a pattern before enabling PAT mode.");
    EXPECT_EQ (status.nodeText (1), "Select a pattern before enabling PAT mode.");
    // An empty message must bring the title back, which shows that the slot does not hold on to
    // the last message.
    status.setProjectReadout ("Song", {});
    EXPECT_EQ (status.nodeText (1), "Project: Song");
}

TEST (TransportReadout, WithoutADeviceShowsTheStart)
{
    // The default input has a rate of 0 and no maps, so the ticks stay 0 and the tempo is the 120
    // of the input.
    TransportReadoutInput input;
    const auto readout = computeTransportReadout (input);
    EXPECT_EQ (readout.positionText, "1.1.1");
    EXPECT_EQ (readout.timeText, "00:00:00.000");
    EXPECT_DOUBLE_EQ (readout.tempo, 120.0);
}

TEST (TransportReadout, PatternModeWrapsAOneBarPatternEveryTwoSecondsAt48k)
{
    TransportReadoutInput input;
    input.sampleRate = 48000.0;
    input.patternMode = true;
    // Four beats of 960 ticks. At 120 BPM a beat lasts 0.5 s, so the pattern spans 2 s, or 96000
    // samples.
    input.patternLength = 3840;
    struct Case
    {
        juce::int64 sample;
        const char* position;
        const char* time;
    };
    // 95999 and 96000 lie on either side of the wrap: the last sample still reads beat 4,
    // sixteenth 4, and its 1999.98 ms are cut to 1.999. 96000 + 12000 wraps to 12000 samples,
    // which is 480 ticks and so the third sixteenth. The last row wraps to 72000 after three full
    // rounds, exactly three beats in.
    const Case cases[] = {
        { 0, "1.1.1", "00:00:00.000" },
        { 24000, "1.2.1", "00:00:00.500" },
        { 95999, "1.4.4", "00:00:01.999" },
        { 96000, "1.1.1", "00:00:00.000" },
        { 96000 + 12000, "1.1.3", "00:00:00.250" },
        { 3 * 96000 + 72000, "1.4.1", "00:00:01.500" },
    };
    for (const auto& c : cases)
    {
        input.playheadSample = c.sample;
        const auto readout = computeTransportReadout (input);
        EXPECT_EQ (readout.positionText, c.position) << c.sample;
        EXPECT_EQ (readout.timeText, c.time) << c.sample;
    }

    // The pattern length stays set, so the mode flag alone must turn the wrapping off. 108000
    // samples are then 2.25 s, one whole bar and 480 ticks.
    input.patternMode = false;
    input.playheadSample = 96000 + 12000;
    EXPECT_EQ (computeTransportReadout (input).positionText, "2.1.3");
    EXPECT_EQ (computeTransportReadout (input).timeText, "00:00:02.250");
}
} // namespace
} // namespace mirelo
