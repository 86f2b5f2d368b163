/*
 * Tests audio export from report text and proposed names up to whole renders, with results checked
 * by command line tools such as soxi, flac, ogginfo and lame. The flow tests build a host with
 * faked dialogs, and most place a sox tone on a new track before starting an export. The render
 * then runs while the test pumps messages, and its outcome is read from dialog boxes, status texts
 * and the files written. Files go to one shared temp folder that outlives a test, so a test
 * deletes a file first where its mere presence is the proof.
 */
#include "app/shell/flows/AudioExportFlow.h"

#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/AudioExportText.h"
#include "app/shell/flows/tests/FlowTestSupport.h"
#include "app/views/clip/SoloExportNotice.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Runs a tool and returns its trimmed output. If the tool cannot start, exitCode is left
// untouched, so callers preset it to -1 and a missing tool then fails their check for 0.
juce::String run (const juce::StringArray& arguments, int* exitCode = nullptr)
{
    juce::ChildProcess child;
    if (!child.start (arguments))
        return "could not start " + arguments[0];
    // Reading comes before waiting: a child that fills its output pipe would block, and the wait
    // would run to its 60 second limit.
    auto output = child.readAllProcessOutput().trim();
    child.waitForProcessToFinish (60000);
    if (exitCode != nullptr)
        *exitCode = static_cast<int> (child.getExitCode());
    return output;
}

juce::File folder()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("flows-export");
    f.createDirectory();
    return f;
}

/** A one-second stereo sine made by sox at the given level. */
juce::File tone (const juce::String& name, double level)
{
    const auto file = folder().getChildFile (name + ".wav");
    // Float samples keep the level exact: vol 0.5 gives a peak of 0.5, which the tests later
    // expect as -6.0 dBFS.
    run ({ "sox", "-n", "-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32", file.getFullPathName(),
           "synth", "1", "sine", "440", "vol", juce::String (level) });
    return file;
}

// Adds an export flow to the shared fake host. The host callbacks read solos and lame when they
// are called, so a test may change either after construction and the next export sees it.
struct Fixture : testing::FlowFixture
{
    AudioExportFlow flow { host };
    juce::StringArray solos;
    LameLocation lame;

    Fixture()
    {
        host.soloedStripIds = [this] { return solos; };
        host.clearSessionSolos = [this] { solos.clear(); };
        lame.executable = juce::File ("/usr/bin/lame");
        lame.source = 3;
        host.findLame = [this] { return lame; };
    }

    /** The song: the tone as an audio clip at the start of a new track. */
    void placeClip (const juce::File& wav, double gainDb = 0.0)
    {
        auto& doc = document();
        juce::String master;
        // The new track is routed to the strip whose role is master, found by searching the mixer
        // because its id is not fixed.
        for (const auto& strip : doc.getTree().getChildWithName (ids::MIXER))
            if (strip[ids::role].toString() == "master")
                master = strip[ids::id].toString();
        // Rate, channel count and length must match what tone() wrote: one second at 48000 Hz is
        // 48000 frames. A failed ASSERT here leaves only this helper, and the calling test runs
        // on.
        ASSERT_TRUE (doc.makeAudioAsset ("tone", wav, "audio/tone.wav", 48000, 2, 48000, "f32").isValid());
        auto track = doc.appendArrangeTrack ("Tone", master);
        ASSERT_TRUE (doc.addAudioClip (track, "tone", 0, 0, 48000, gainDb).isValid());
    }

    void waitForExport()
    {
        // Messages must be pumped while waiting, since the test itself occupies the message
        // thread. The extra delivery afterwards lets change notifications queued by the finish
        // arrive before the test looks at results.
        ASSERT_TRUE (testing::runMessagesUntil ([this] { return !flow.isExporting(); }));
        testing::deliverChanges();
    }

    AudioFileExportResult exportTo (const juce::File& destination, int format)
    {
        AudioExportSettings settings;
        settings.format = format;
        settings.tailCapSeconds = 1.0;
        AudioFileExportResult seen;
        flow.onBounceFinished = [&seen] (const AudioFileExportResult& r) { seen = r; };
        flow.startAudioExport (destination, settings, PlaybackMode::SONG, {}, "Song", false, std::nullopt);
        EXPECT_TRUE (flow.isExporting());
        EXPECT_NE (flow.getProgressWindow(), nullptr);
        waitForExport();
        return seen;
    }
};

TEST (AudioExportText, ReportsPeakClippingAndTailCap)
{
    struct Case
    {
        float peak;
        int format;
        bool tailCap;
        const char* text;
        const char* status;
        bool attention;
    };
    // The dB figures are 20 * log10 (peak): 1.5 gives 3.52, shown as 3.5, and 2.0 gives 6.02. A
    // peak of exactly 1.0 is 0.0 dBFS and does not count as clipping, and a peak of 0 prints as
    // -inf. Format 0 is told of hard clipping, format 2 of an overdriven codec input. Attention is
    // set by clipping or by the tail cap.
    const Case cases[] = {
        { 1.5f, 0, false,
          "Exported /x/a.wav\n\nPeak: 3.5 dBFS\nClipped: +3.5 dB — 16/24-bit output was hard-clipped; lower "
          "the "
          "master fader.",
          "Audio exported with clipping.", true },
        { 2.0f, 2, false,
          "Exported /x/a.wav\n\nPeak: 6.0 dBFS\nClipped: +6.0 dB — the codec input exceeded 0 dBFS; lower "
          "the master "
          "fader.",
          "Audio exported with clipping.", true },
        { 1.0f, 0, false, "Exported /x/a.wav\n\nPeak: 0.0 dBFS", "Audio export complete.", false },
        { 0.0f, 1, true,
          "Exported /x/a.wav\n\nPeak: -inf dBFS\n\nWarning: the signal was still audible at the selected "
          "tail cap.",
          "Audio exported; tail cap reached.", true },
    };
    for (const auto& c : cases)
    {
        AudioFileExportResult result;
        result.ok = true;
        result.peak = c.peak;
        result.format = c.format;
        result.tailCapReached = c.tailCap;
        result.destination = juce::File ("/x/a.wav");
        const auto report = describeExport (result);
        // The expected texts hold a long dash, which is not ASCII, so they must be decoded as
        // UTF-8 before the comparison.
        EXPECT_EQ (report.text, juce::String::fromUTF8 (c.text)) << c.peak;
        EXPECT_EQ (report.status, c.status);
        EXPECT_EQ (report.attention, c.attention);
    }
}

TEST (AudioExportText, ProposedNamesFallBackPerMode)
{
    const juce::File f ("/tmp/out");
    // The last argument is the format and picks the extension: 0 wav, 1 flac, 2 ogg, 3 mp3. A
    // blank title, even one made of spaces, falls back to a fixed name that depends on the
    // playback mode. The slash in "a/b" is dropped, so a title cannot point into a subfolder.
    EXPECT_EQ (proposedExportFile (f, "My Song", PlaybackMode::SONG, 1).getFileName(), "My Song.flac");
    EXPECT_EQ (proposedExportFile (f, "  ", PlaybackMode::SONG, 0).getFileName(), "Corvane Export.wav");
    EXPECT_EQ (proposedExportFile (f, "", PlaybackMode::PAT, 3).getFileName(), "Pattern.mp3");
    EXPECT_EQ (proposedExportFile (f, "a/b", PlaybackMode::SONG, 2).getFileName(), "ab.ogg");
}

TEST (AudioExportFlow, EveryFormatPassesItsOwnToolAndReportsThePeak)
{
    Fixture f;
    f.placeClip (tone ("tone", 0.5));
    f.flow.onBounceFinished = nullptr;
    struct Case
    {
        int format;
        const char* name;
        juce::StringArray check;
    };
    const auto out = folder().getChildFile ("formats");
    // Files of an earlier run would let the tool checks pass without a new export, so the folder
    // starts empty.
    out.deleteRecursively();
    out.createDirectory();
    const auto path = [&out] (const char* name) { return out.getChildFile (name).getFullPathName(); };
    // The tools act as independent readers of the result. soxi prints the bit depth, flac and
    // ogginfo verify the stream, and lame has to decode the MP3 into decoded.wav, whose existence
    // is checked after the loop.
    const Case cases[] = {
        { 0, "song.wav", { "soxi", "-b", path ("song.wav") } },
        { 1, "song.flac", { "flac", "-t", "-s", path ("song.flac") } },
        { 2, "song.ogg", { "ogginfo", "-q", path ("song.ogg") } },
        { 3, "song.mp3", { "lame", "--quiet", "--decode", path ("song.mp3"), path ("decoded.wav") } },
    };
    for (const auto& c : cases)
    {
        AudioExportSettings settings;
        settings.format = c.format;
        settings.tailCapSeconds = 1.0;
        f.flow.startAudioExport (out.getChildFile (c.name), settings, PlaybackMode::SONG, {}, "Song", false,
                                 std::nullopt);
        f.waitForExport();
        ASSERT_FALSE (f.dialogs().boxes.empty()) << c.name;
        EXPECT_EQ (f.dialogs().boxes.back().title, "Export complete") << f.dialogs().boxes.back().text;
        // The tone peaks at 0.5 and the clip has no gain, so 20 * log10 (0.5) = -6.02 is expected
        // whatever the format.
        EXPECT_TRUE (f.dialogs().boxes.back().text.contains ("Peak: -6.0 dBFS"))
            << f.dialogs().boxes.back().text;
        // Answering the box closes it, so that back() in the next round is the box of that round's
        // export.
        f.dialogs().answer (0);
        int exitCode = -1;
        const auto output = run (c.check, &exitCode);
        EXPECT_EQ (exitCode, 0) << c.name << ": " << output;
        // Only soxi's output carries a value to compare. The settings leave the bit depth at its
        // default, which this pins to 24.
        if (c.format == 0)
        {
            EXPECT_EQ (output, "24");
        }
    }
    EXPECT_TRUE (out.getChildFile ("decoded.wav").existsAsFile());
    EXPECT_EQ (f.statuses[0], "Audio export complete.");
}

TEST (AudioExportFlow, PeakAboveFullScaleAndSilenceAreReported)
{
    struct Case
    {
        double level;
        double clipGainDb; // sox clips at full scale, so louder peaks come from the clip's gain
        const char* peakLine;
        const char* status;
    };
    // The first row has a gain of 20 * log10 (3) = 9.54 dB, which lifts the 0.5 tone to 1.5, or
    // 3.5 dBFS. The second row is pure silence, which must export as a normal success and not as
    // an error.
    const Case cases[] = { { 0.5, 20.0 * std::log10 (3.0), "Peak: 3.5 dBFS\nClipped: +3.5 dB",
                             "Audio exported with clipping." },
                           { 0.0, 0.0, "Peak: -inf dBFS", "Audio export complete." } };
    for (const auto& c : cases)
    {
        // A new fixture per row starts with no boxes and no statuses, which the exact counts below
        // rely on.
        Fixture f;
        f.placeClip (tone ("level" + juce::String (c.level), c.level), c.clipGainDb);
        AudioExportSettings settings;
        settings.tailCapSeconds = 1.0;
        // Both rows write the same level.wav. startAudioExport puts no replace question, so the
        // one box expected below is the result.
        f.flow.startAudioExport (folder().getChildFile ("level.wav"), settings, PlaybackMode::SONG, {},
                                 "Song", false, std::nullopt);
        f.waitForExport();
        ASSERT_EQ (f.dialogs().boxes.size(), 1u);
        EXPECT_TRUE (f.dialogs().boxes[0].text.contains (c.peakLine)) << f.dialogs().boxes[0].text;
        EXPECT_EQ (f.statuses.joinIntoString ("|"), c.status);
    }
}

TEST (AudioExportFlow, OptionsDialogChoosesFormatAndTheChosenNameTakesItsExtension)
{
    Fixture f;
    f.placeClip (tone ("tone", 0.5));
    // Without a lame executable the MP3 entry must be disabled. The solo set on the next line
    // makes the notice appear beside the options.
    f.lame = {};
    f.solos = { "s1" };
    f.flow.showExportOptions ({});
    auto* window = f.flow.getOptionsWindow();
    ASSERT_NE (window, nullptr);
    auto* format = window->getComboBoxComponent ("format");
    // Combo ids are the format number plus one, because JUCE reserves id 0 for no selection. Id 4
    // is therefore format 3, MP3, and id 2 selected below is format 1, FLAC.
    EXPECT_FALSE (format->isItemEnabled (4));
    EXPECT_EQ (window->getComboBoxComponent ("scope")->getNumItems(), 1);
    EXPECT_EQ (window->getComboBoxComponent ("quality")->getText(), "192 kbps");
    EXPECT_EQ (window->getComboBoxComponent ("tail")->getText(), "30 seconds");
    EXPECT_FALSE (window->getComboBoxComponent ("quality")->isEnabled());

    ASSERT_NE (f.flow.getSoloNotice(), nullptr);
    // triggerClick only posts the click, so the solos are not cleared until the messages have been
    // delivered.
    f.flow.getSoloNotice()->getButton().triggerClick();
    testing::deliverChanges();
    EXPECT_TRUE (f.solos.isEmpty());
    EXPECT_TRUE (f.flow.getSoloNotice()->areSolosCleared());
    EXPECT_EQ (f.statuses.joinIntoString ("|"), "Session solos cleared for export.");

    format->setSelectedId (2);
    EXPECT_TRUE (window->getComboBoxComponent ("depth")->isEnabled());
    // The modal result is also handled asynchronously, hence the wait for a file chooser. By then
    // the options window and the notice must both be gone.
    window->exitModalState (1);
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return !f.dialogs().choosers.empty(); }));
    EXPECT_EQ (f.flow.getOptionsWindow(), nullptr);
    EXPECT_EQ (f.flow.getSoloNotice(), nullptr);

    const auto take = folder().getChildFile ("take.flac");
    take.deleteFile();
    // The user types an mp3 name although FLAC was selected. The format wins: take.flac is written
    // and take.mp3 must not appear.
    f.dialogs().choose (folder().getChildFile ("take.mp3"));
    f.waitForExport();
    EXPECT_TRUE (take.existsAsFile());
    EXPECT_FALSE (folder().getChildFile ("take.mp3").existsAsFile());
    int exitCode = -1;
    run ({ "flac", "-t", "-s", take.getFullPathName() }, &exitCode);
    EXPECT_EQ (exitCode, 0);
}

TEST (AudioExportFlow, TheChooserOffersTheSavedProjectsName)
{
    Fixture f;
    ASSERT_TRUE (f.saveProjectAs (folder().getChildFile ("demo-song.krv")));

    f.flow.showExportOptions ({});
    ASSERT_NE (f.flow.getOptionsWindow(), nullptr);
    f.flow.getOptionsWindow()->exitModalState (1);
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return !f.dialogs().choosers.empty(); }));
    // The name comes from the saved project file, with its extension replaced by that of the
    // format the dialog opens with.
    EXPECT_EQ (f.dialogs().requests.back().start.getFileName(), "demo-song.wav");
    // An empty file stands for a cancelled chooser and ends the flow that is still waiting for an
    // answer.
    f.dialogs().choose ({});
}

TEST (AudioExportFlow, AnExistingFileSurvivesCancelAndAFailedRender)
{
    Fixture f;
    f.placeClip (tone ("tone", 0.5));
    const auto existing = folder().getChildFile ("kept.mp3");
    existing.replaceWithText ("old");

    AudioExportSettings settings;
    // MP3 is used because its encoder is an external program, which the second half can swap for
    // one that fails.
    settings.format = 3;
    f.flow.chooseExportDestination (settings, PlaybackMode::SONG, {}, "kept", std::nullopt);
    f.dialogs().choose (existing);
    ASSERT_EQ (f.dialogs().boxes.size(), 1u);
    // Answer 1 is Cancel and 0 is OK. After Cancel no render may start and the file stays as it
    // was.
    EXPECT_EQ (f.dialogs().answer (1), "Replace audio file?");
    EXPECT_FALSE (f.flow.isExporting());

    // An encoder that fails: the render fails after the replace question was answered OK.
    const auto broken = folder().getChildFile ("broken-lame");
    broken.replaceWithText ("#!/bin/sh\nexit 3\n");
    broken.setExecutePermission (true);
    // findLame returns the fixture's current lame, so the next export picks up the failing script.
    f.lame.executable = broken;
    f.flow.chooseExportDestination (settings, PlaybackMode::SONG, {}, "kept", std::nullopt);
    f.dialogs().choose (existing);
    EXPECT_EQ (f.dialogs().answer (0), "Replace audio file?");
    f.waitForExport();
    ASSERT_EQ (f.dialogs().boxes.size(), 1u);
    EXPECT_EQ (f.dialogs().boxes[0].title, "Export failed");
    EXPECT_TRUE (f.dialogs().boxes[0].text.endsWith ("\n\nThe destination was not changed."));
    // The old content proves that the failed render never wrote into the chosen file, even though
    // replacing it had been agreed to.
    EXPECT_EQ (existing.loadFileAsString(), "old");
}

TEST (AudioExportFlow, BusyAndUnpreparableExportsStartNothing)
{
    Fixture f;
    // A running file job and a running recording are tried one at a time, so either alone has to
    // keep the options window from opening.
    f.host.fileJobRunning = true;
    f.flow.showExportOptions ({});
    EXPECT_EQ (f.flow.getOptionsWindow(), nullptr);
    f.host.fileJobRunning = false;

    bool recording = true;
    f.host.engineRecording = [&recording] { return recording; };
    f.flow.showExportOptions ({});
    EXPECT_EQ (f.flow.getOptionsWindow(), nullptr);
    recording = false;

    // Nothing on the timeline: the job cannot be prepared.
    f.flow.startAudioExport (folder().getChildFile ("none.wav"), {}, PlaybackMode::SONG, {}, "Song", false,
                             std::nullopt);
    // Preparation fails inside the call itself, so the box is there at once and no messages need
    // pumping.
    EXPECT_FALSE (f.flow.isExporting());
    ASSERT_EQ (f.dialogs().boxes.size(), 1u);
    EXPECT_EQ (f.dialogs().boxes[0].title, "Export failed");
    EXPECT_EQ (f.dialogs().boxes[0].text, "There is no timeline audio to export.");
}
} // namespace
} // namespace mirelo
