/*
 * Feeds small DAWproject archives with embedded WAVs to the importer and checks where clips land,
 * which media are staged and what is reported. The fixture makes a sox tone and a byte copy of it;
 * the tests wrap Audio timelines in project.xml text, pack them with the members they need and
 * read the outcome. Only the last test calls prepareImport itself, because it has to hold the
 * staging lease; the others go through importProject. Expected starts are ticks at 960 per beat,
 * while offsets and lengths are frames of the media.
 */
#include "app/interchange/dawproject/tests/ExportTestSupport.h"
#include "app/project/media/AudioImportStagingLease.h"

namespace mirelo
{
namespace
{
using testing::importProject;
using testing::Member;
using testing::projectXml;
using testing::track;

// The duration is fixed at 4 seconds to match the fixture's tone. Rate and channels are only what
// the XML claims, so a test can make them disagree with the WAV. The path goes in as raw text, so
// odd paths reach the importer unchanged.
juce::String audio (const juce::String& path, int rate = 48000, int channels = 1)
{
    return "<Audio timeUnit=\"seconds\" channels=\"" + juce::String (channels) + "\" sampleRate=\"" +
           juce::String (rate) + "\" duration=\"4\"><File path=\"" + path + "\"/></Audio>";
}

// Members initialise in declaration order: tone needs folder, and copy needs both, so the order
// must stay. GoogleTest builds a new fixture for each test, which gives each its own folder and
// files.
class DawProjectAudio : public ::testing::Test
{
protected:
    juce::File folder = testing::scratchFolder ("wavs");
    juce::File tone = testing::writeSoxWav (folder.getChildFile ("tone.wav"), 4.0);
    // Same bytes under a second name, so the names give no hint that the media are identical.
    juce::File copy = [this]
    {
        const auto f = folder.getChildFile ("copy.wav");
        tone.copyFileTo (f);
        return f;
    }();
};

TEST_F (DawProjectAudio, AClipInASecondsLaneCutsItsMedia)
{
    // The XML claims 44100 Hz for a 48000 Hz file. An offset worked out from the claim would be 1
    // s × 44100 instead of the 48000 frames expected below.
    const auto run = importProject (
        projectXml (
            track ("v", "Vox", "audio"),
            "<Lanes timeUnit=\"seconds\" track=\"v\"><Clip time=\"2\" duration=\"2\" playStart=\"1\">" +
                audio ("audio/tone.wav", 44100) + "</Clip></Lanes>"),
        { { "audio/tone.wav", {}, tone } });
    ASSERT_TRUE (run.ok) << run.error;

    const auto item = run.arrangement().getChild (0).getChildWithName (ids::ITEM);
    EXPECT_EQ (item[ids::itemType].toString(), "audio");
    EXPECT_EQ (item[ids::ref].toString(), "asset-daw-1");
    // No Tempo is given and 120 bpm applies: 2 s are 4 beats, and 4 × 960 = 3840 ticks. Offset and
    // length count frames of the real file, 1 s × 48000 and 2 s × 48000.
    EXPECT_EQ (static_cast<juce::int64> (item[ids::start]), 3840);
    EXPECT_EQ (static_cast<juce::int64> (item[ids::clipStart]), 48000);
    EXPECT_EQ (static_cast<juce::int64> (item[ids::clipLength]), 96000);
    EXPECT_EQ (run.batch.report.correctedMediaCount, 1) << "declared 44100 Hz, the WAV says 48000";
    EXPECT_EQ (run.batch.report.audioClipCount, 1);

    const auto asset = run.project().getChildWithName (ids::ASSETS).getChild (0);
    EXPECT_DOUBLE_EQ (static_cast<double> (asset[ids::sampleRate]), 48000.0);
    // The staged name is a running number instead of the archive's file name, while progress still
    // shows tone.wav.
    const juce::File staged (asset.getChild (0)[ids::localPath].toString());
    EXPECT_EQ (staged, run.staging.getChildFile ("dawproject-1.wav"));
    EXPECT_TRUE (staged.existsAsFile());
    EXPECT_EQ (run.progress, juce::StringArray ({ "1/1 tone.wav" }));
}

TEST_F (DawProjectAudio, ALoopAroundTheWholeClipIsNoLoop)
{
    // Some exporters write every audio clip this way: a loop range over the clip, identity warps at
    // the project tempo, 96 bpm, so 8.00003433227539 beats last 5.000021457672119 seconds.
    const auto wav = testing::writeSoxWav (folder.getChildFile ("take.wav"), 5.000021457672119);
    // Media and warps stay the same in all cases; only play start, duration and loop attributes
    // vary. At 96 bpm a beat lasts 0.625 s, and 8.00003433227539 × 0.625 is the content time of
    // the second warp, so the warps change nothing.
    const auto clip = [] (const char* playStart, const char* duration, const char* loop)
    {
        return juce::String ("<Clip time=\"4.0\" duration=\"") + duration + "\" playStart=\"" + playStart +
               "\" " + loop +
               "><Warps timeUnit=\"beats\" contentTimeUnit=\"seconds\"><Audio timeUnit=\"seconds\" "
               "channels=\"1\" sampleRate=\"48000\" duration=\"5.000021457672119\"><File "
               "path=\"audio/take.wav\"/></Audio><Warp time=\"0.0\" contentTime=\"0.0\"/><Warp "
               "time=\"8.00003433227539\" contentTime=\"5.000021457672119\"/></Warps></Clip>";
    };
    struct Case
    {
        const char* label;
        juce::String clip;
        bool imported;
        // Read only for imported cases; the others leave the loop body early.
        juce::int64 startFrame;
    };
    // A loop can be ignored when it starts no later than the play start and ends no earlier than
    // the clip, because the clip then never wraps. A play start of 2 beats skips 2 × 0.625 s ×
    // 48000 = 60000 frames. The half-length loop would really repeat, and a loopEnd without
    // loopStart also counts as a loop, so those clips are left out and counted.
    const Case cases[] = {
        { "loop equals the clip",
          clip ("0.0", "8.00003433227539", "loopStart=\"0.0\" loopEnd=\"8.00003433227539\""), true, 0 },
        { "loop beyond the clip", clip ("0.0", "8.00003433227539", "loopStart=\"-1\" loopEnd=\"16\""), true,
          0 },
        { "loop from a later play start",
          clip ("2", "6.00003433227539", "loopStart=\"2\" loopEnd=\"8.00003433227539\""), true, 60000 },
        { "half-length loop",
          clip ("0.0", "8.00003433227539", "loopStart=\"0.0\" loopEnd=\"4.000017166137695\""), false, 0 },
        { "loop starts after the play start",
          clip ("0.0", "8.00003433227539", "loopStart=\"1\" loopEnd=\"8.00003433227539\""), false, 0 },
        { "loop end alone", clip ("0.0", "8.00003433227539", "loopEnd=\"8.00003433227539\""), false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto run =
            importProject (projectXml (track ("a", "Take", "audio"),
                                       "<Lanes timeUnit=\"beats\"><Lanes track=\"a\"><Clips>" + c.clip +
                                           "</Clips></Lanes></Lanes>",
                                       "<Transport><Tempo unit=\"bpm\" value=\"96\"/></Transport>"),
                           { { "audio/take.wav", {}, wav } });
        ASSERT_TRUE (run.ok) << run.error;
        const auto& report = run.batch.report;
        const auto item = run.arrangement().getChild (0).getChildWithName (ids::ITEM);
        // A refused loop costs only the clip: the import itself has succeeded, and the track is
        // there without an item.
        if (!c.imported)
        {
            EXPECT_FALSE (item.isValid());
            EXPECT_EQ (report.loopedClipCount, 1);
            EXPECT_TRUE (report.describeNotRepresented().contains ("1 looped clip"));
            continue;
        }
        EXPECT_EQ (report.loopedClipCount, 0);
        EXPECT_FALSE (report.describeNotRepresented().contains ("looped"));
        EXPECT_EQ (report.audioClipCount, 1);
        EXPECT_EQ (report.warpedTimelineCount, 0);
        ASSERT_TRUE (item.isValid());
        // The length is read from the asset because 5.000021457672119 s × 48000 is about 240001.03
        // frames, which sox has to round. The clip must then end exactly on the media's last
        // frame.
        const auto frames =
            static_cast<juce::int64> (run.project().getChildWithName (ids::ASSETS).getChild (0)[ids::frames]);
        EXPECT_NEAR (static_cast<double> (frames), 240001.0, 1.0) << "sox's length of the take";
        EXPECT_EQ (static_cast<juce::int64> (item[ids::start]), 3840);
        EXPECT_EQ (static_cast<juce::int64> (item[ids::clipStart]), c.startFrame);
        EXPECT_EQ (static_cast<juce::int64> (item[ids::clipLength]), frames - c.startFrame);

        // The odd length must also survive the way out, so the imported project is exported again
        // and validated.
        const auto exported = testing::exportProject (run.project());
        ASSERT_TRUE (exported.result.ok) << exported.result.message;
        testing::expectSchemaValid (exported);
        EXPECT_EQ (exported.result.report.audioClipCount, 1);
    }
}

TEST_F (DawProjectAudio, AClipBeyondTheLongestTickIsNotPlaced)
{
    // Far enough out that the media still spans whole ticks, beyond any int64 tick.
    const auto run = importProject (
        projectXml (track ("v", "Vox", "audio"), "<Lanes timeUnit=\"seconds\" track=\"v\"><Clip "
                                                 "time=\"5.2e15\" duration=\"4\">" +
                                                     audio ("audio/tone.wav") + "</Clip></Lanes>"),
        { { "audio/tone.wav", {}, tone } });
    EXPECT_EQ (run.error, "An imported audio clip could not be placed.");
}

TEST_F (DawProjectAudio, IdenticalMediaAreStagedOnce)
{
    // The Audio stands directly in the lane, without a Clip around it, and still counts as an
    // audio clip.
    const auto lane = [] (const juce::String& path)
    { return "<Lanes timeUnit=\"seconds\" track=\"v\">" + audio (path) + "</Lanes>"; };
    const auto run = importProject (
        projectXml (track ("v", "Vox", "audio"), "<Lanes>" + lane ("audio/a.wav") + lane ("audio/a.wav") +
                                                     lane ("audio/b.wav") + "</Lanes>"),
        { { "audio/a.wav", {}, tone }, { "audio/b.wav", {}, copy } });
    ASSERT_TRUE (run.ok) << run.error;
    // Three clips share one asset: a.wav is used twice and b.wav has the same bytes. Progress
    // counts distinct paths, so it runs to 2, not 3 or 1.
    EXPECT_EQ (run.project().getChildWithName (ids::ASSETS).getNumChildren(), 1);
    EXPECT_EQ (run.batch.report.audioClipCount, 3);
    EXPECT_EQ (run.progress, juce::StringArray ({ "1/2 a.wav", "2/2 b.wav" }));
    EXPECT_TRUE (run.staging.getChildFile ("dawproject-1.wav").existsAsFile());
    EXPECT_FALSE (run.staging.getChildFile ("dawproject-2.wav").exists()) << "the duplicate copy is deleted";
}

TEST_F (DawProjectAudio, HybridTracksGetOneAudioTrack)
{
    const auto lane = "<Lanes timeUnit=\"seconds\" track=\"h\">" + audio ("audio/a.wav") + "</Lanes>";
    // The replace turns the third Audio's timeUnit into beats, and that is the one counted as
    // unsupported.
    const auto run = importProject (
        projectXml (track ("h", "Keys", "notes audio"),
                    "<Lanes>" + lane + lane + "<Lanes timeUnit=\"beats\" track=\"h\">" +
                        audio ("audio/a.wav").replace ("seconds", "beats") + "</Lanes></Lanes>"),
        { { "audio/a.wav", {}, tone } });
    ASSERT_TRUE (run.ok) << run.error;
    // One declared track comes back as two. The second takes both clips from the seconds lanes, so
    // repeated lanes do not add further audio tracks.
    ASSERT_EQ (run.arrangement().getNumChildren(), 2);
    EXPECT_EQ (run.arrangement().getChild (1)[ids::name].toString(), "Keys (audio)");
    EXPECT_EQ (run.arrangement().getChild (1).getNumChildren(), 2);
    EXPECT_EQ (run.batch.report.hybridTrackCount, 1);
    EXPECT_EQ (run.batch.report.otherUnsupportedCount, 1) << "audio measured in beats";
}

TEST_F (DawProjectAudio, BrokenMediaEndTheImport)
{
    // Has the right name and a small size, so it fails only once its content is read as a WAV.
    const auto notWav = folder.getChildFile ("noise.wav");
    notWav.replaceWithText ("RIFF but not really");
    const auto lane = [] (const juce::String& body)
    { return "<Lanes timeUnit=\"seconds\" track=\"v\">" + body + "</Lanes>"; };
    struct Case
    {
        const char* label;
        juce::String lanes;
        std::vector<Member> members;
        juce::String error;
    };
    // Each case breaks one thing, so the error shows which check caught it. Where no members are
    // given, the reference must be rejected before the archive is searched, or the error would be
    // about missing audio. The understated size claims 1000 bytes for a tone with about 384000
    // bytes of samples. Member names match by exact case, so Audio/a.wav does not find
    // audio/a.wav.
    const std::vector<Case> cases {
        { "unsafe path",
          lane (audio ("audio/../a.wav")),
          {},
          "An embedded audio path is unsafe: audio/../a.wav" },
        { "backslash", lane (audio ("audio\\a.wav")), {}, "An embedded audio path is unsafe: audio\\a.wav" },
        { "other case",
          lane (audio ("Audio/a.wav")),
          { { "audio/a.wav", {}, tone } },
          "Embedded audio is missing from the DAWproject: Audio/a.wav" },
        { "not a wav name",
          lane (audio ("audio/a.flac")),
          { { "audio/a.flac", "x" } },
          "Embedded media must be a WAV no larger than 256 MB: audio/a.flac" },
        { "understated size",
          lane (audio ("audio/a.wav")),
          { { "audio/a.wav", {}, tone, {}, 1000 } },
          "Embedded audio could not be written to staging." },
        { "not a WAV",
          lane (audio ("audio/a.wav")),
          { { "audio/a.wav", {}, notWav } },
          "audio/a.wav: The file must be a valid mono or stereo WAV." },
        { "external",
          lane ("<Audio timeUnit=\"seconds\" channels=\"1\" sampleRate=\"1\" duration=\"1\"><File "
                "external=\"true\" path=\"a.wav\"/></Audio>"),
          {},
          "External DAWproject audio is not portable; embed the media in the source DAW and export again." },
        { "bad metadata",
          lane (audio ("audio/a.wav", 48000, 3)),
          {},
          "An Audio timeline has invalid media metadata." },
        { "no file",
          lane ("<Audio timeUnit=\"seconds\" channels=\"1\" sampleRate=\"1\" duration=\"1\"/>"),
          {},
          "An Audio timeline has no File reference." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto run = importProject (projectXml (track ("v", "Vox", "audio"), c.lanes), c.members);
        EXPECT_EQ (run.error, c.error);
        EXPECT_EQ (run.staging.getNumberOfChildFiles (juce::File::findFiles), 0)
            << "failed copies are deleted";
    }
}

TEST_F (DawProjectAudio, AFailedImportsStagedFilesGoWithItsBatch)
{
    // The Audio comes before the Notes lane with the unknown track, and the checks below find
    // a.wav staged, so this failure strikes after media have been written.
    const auto source = testing::writeArchive (
        folder.getChildFile ("late-failure.dawproject"),
        { { "project.xml", projectXml (track ("v", "Vox", "audio"),
                                       "<Lanes timeUnit=\"seconds\" track=\"v\">" + audio ("audio/a.wav") +
                                           "<Notes track=\"missing\"/></Lanes>") },
          { "audio/a.wav", {}, tone } });

    // The batch is set up by hand because importProject attaches no lease. The folder is copied
    // into session so that it can still be checked once the lease is gone.
    PreparedDawProjectImportBatch batch;
    batch.lease = makeAudioImportStagingLease();
    ASSERT_NE (batch.lease, nullptr);
    const auto session = batch.lease->folder;
    // The error is written into the batch itself and has to stay there, although the project is
    // left invalid and the report zeroed.
    EXPECT_FALSE (dawproject::prepareImport (source, session, batch, batch.error, nullptr));
    EXPECT_EQ (batch.error, "An Arrangement lane references unknown Structure track missing.");
    EXPECT_FALSE (batch.project.isValid());
    EXPECT_EQ (batch.report.audioClipCount, 0) << "a failed import reports nothing";
    EXPECT_TRUE (session.getChildFile ("dawproject-1.wav").existsAsFile());

    // Replacing the batch drops its lease, and the session folder goes with it. Until then the
    // staged file stays on disk, so a failed batch must not be kept longer than needed.
    batch = {};
    EXPECT_FALSE (session.exists());
}
} // namespace
} // namespace mirelo
