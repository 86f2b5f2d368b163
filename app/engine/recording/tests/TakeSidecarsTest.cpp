/*
 * Checks the two JSON sidecars kept for a recorded WAV, one for the take and one for its
 * placement, by writing them, reading them back and comparing the error sentences word for word.
 * The tests that touch the disk build their own TakeFolder, so the readers meet a real WAV of 100
 * frames, while takeJson and placementJson supply text in which a case alters one detail. The last
 * two tests need no files: they check which project a placement belongs to and how a take's start
 * sample becomes a tick.
 */
#include "app/engine/recording/TakeSidecars.h"
#include "app/engine/recording/AudioTake.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** A folder with a 2-channel 48 kHz WAV of 100 frames named "take.wav". */
struct TakeFolder
{
    // The members folder and wav are initialised before this body runs, so both paths are ready
    // here. The writer is a local that owns the stream; its destruction at the end of the
    // constructor completes the WAV header and closes the file, which has to happen before a
    // reader compares the frame count.
    TakeFolder()
    {
        folder.createDirectory();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> silence (2, 100);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 100);
    }

    // Stores the text under the path takeSidecarPath derives from the WAV, replacing what an
    // earlier call left there, so one folder can serve several reads in a row.
    juce::File sidecar (const juce::String& json) const
    {
        const auto file = takeSidecarPath (wav);
        file.replaceWithText (json);
        return file;
    }

    juce::File placement (const juce::String& json) const
    {
        const auto file = placementSidecarPath (wav);
        file.replaceWithText (json);
        return file;
    }

    // A random 64-bit name gives each fixture its own folder, so no case sees files of another. It
    // must stay declared above wav, whose initialiser uses it.
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("sidecars-" + juce::String::toHexString (juce::Random().nextInt64()));
    juce::File wav = folder.getChildFile ("take.wav");
};

// Builds a take sidecar that matches the fixture's WAV: 48000 Hz, 2 channels, 100 frames. The
// three latencies differ (1, 2, 3) so that a mix-up would show. The extra text is pasted after the
// last member and therefore has to start with its own comma, as in ,"aborted":true.
juce::String takeJson (const juce::String& file, int version, const juce::String& extra = {})
{
    return "{\"format\":\"corvane-audio-take\",\"version\":" + juce::String (version) + ",\"file\":\"" +
           file +
           "\",\"sampleRate\":48000,\"channels\":2,\"frames\":100,\"transportStartSample\":7,"
           "\"inputLatencySamples\":1,\"outputLatencySamples\":2,\"hardwareOutputLatencySamples\":3,"
           "\"droppedFrames\":0" +
           extra + "}";
}

// The generation is pasted in as raw JSON, so the caller decides its type: 5 gives a number, while
// "5" with its quotes gives text.
juce::String placementJson (const juce::String& file, const juce::String& generation)
{
    return "{\"format\":\"corvane-audio-take-placement\",\"version\":1,\"file\":\"" + file +
           "\",\"projectPath\":\"/songs/"
           "a.krv\",\"projectName\":\"a\",\"targetMixerId\":\"mix-track-0000000a\","
           "\"targetTrackName\":\"Vox\",\"tempo\":120,\"ppq\":960,\"documentGeneration\":" +
           generation + "}";
}
} // namespace

TEST (TakeSidecars, AWrittenSidecarIsOneLineInTheFixedMemberOrder)
{
    TakeFolder f;
    AudioTake take;
    take.file = f.wav;
    take.sampleRate = 48000.0;
    take.channels = 2;
    take.frames = 100;
    take.transportStartSample = 7;
    juce::String error;
    ASSERT_TRUE (writeTakeSidecar (take, error)) << error;
    // Compares the whole file, so member order, spacing, the .0 of the sample rate and the version
    // number are all part of the contract. Fields the take left alone appear with their defaults.
    EXPECT_EQ (takeSidecarPath (f.wav).loadFileAsString(),
               "{\"format\": \"corvane-audio-take\", \"version\": 2, \"file\": \"take.wav\", \"sampleRate\": "
               "48000.0, "
               "\"channels\": 2, \"frames\": 100, \"transportStartSample\": 7, \"inputLatencySamples\": 0, "
               "\"outputLatencySamples\": 0, \"hardwareOutputLatencySamples\": 0, \"droppedFrames\": 0, "
               "\"aborted\": false}");

    // One dropped frame is enough for the writer to refuse a take that it accepted a moment ago.
    take.droppedFrames = 1;
    EXPECT_FALSE (writeTakeSidecar (take, error));
    EXPECT_EQ (error, "Only a completed valid take can be made recoverable.");
}

TEST (TakeSidecars, TakeSidecarReadingRefusesWithItsSentence)
{
    struct Case
    {
        const char* label;
        juce::String json;
        const char* error; // nullptr: read
    };
    // The cases follow the stages of a refusal: text that does not parse, a wrong format or
    // version, a WAV name that is more than a plain file name, metadata that is not valid, and at
    // last a WAV that disagrees with the sidecar. In the backslash case four backslashes in the
    // source become two in the JSON, which stand for one in the name.
    const Case cases[] = {
        { "version 2", takeJson ("take.wav", 2), nullptr },
        { "version 1", takeJson ("take.wav", 1), nullptr },
        { "version 3", takeJson ("take.wav", 3), "The take recovery sidecar format is unsupported." },
        { "other format", "{\"format\":\"x\",\"version\":2}",
          "The take recovery sidecar format is unsupported." },
        { "not an object", "[1,2]", "The take recovery sidecar format is unsupported." },
        { "empty file", "", "The take recovery sidecar is missing or invalid." },
        { "slash", takeJson ("a/take.wav", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "backslash", takeJson ("a\\\\take.wav", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "colon", takeJson ("c:take.wav", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "dot", takeJson (".", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "dot dot", takeJson ("..", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "empty name", takeJson ("", 2), "The take recovery sidecar has an unsafe WAV name." },
        { "missing WAV", takeJson ("other.wav", 2), "The recovered take metadata is invalid." },
        { "dropped frames", takeJson ("take.wav", 2).replace ("\"droppedFrames\":0", "\"droppedFrames\":4"),
          "The recovered take metadata is invalid." },
        { "frames differ", takeJson ("take.wav", 2).replace ("\"frames\":100", "\"frames\":99"),
          "The recovered WAV no longer matches its sidecar." },
        { "aborted", takeJson ("take.wav", 2, ",\"aborted\":true"), nullptr },
    };
    for (const auto& c : cases)
    {
        TakeFolder f;
        // Starts with text in it so that a successful read has to clear the error, not merely
        // leave it alone.
        juce::String error = "stale";
        const auto take = readTakeSidecar (f.sidecar (c.json), error);
        if (c.error == nullptr)
        {
            ASSERT_TRUE (take.has_value()) << c.label << ": " << error;
            EXPECT_TRUE (error.isEmpty()) << c.label;
            EXPECT_EQ (take->file, f.wav) << c.label;
            EXPECT_EQ (take->transportStartSample, 7) << c.label;
        }
        else
        {
            EXPECT_FALSE (take.has_value()) << c.label;
            EXPECT_EQ (error, c.error) << c.label;
        }
    }

    TakeFolder f;
    juce::String error;
    // Both texts hold 3 for this latency, yet version 1 must yield 0: the reader ignores the
    // member in that version and takes it from version 2 on.
    EXPECT_EQ (readTakeSidecar (f.sidecar (takeJson ("take.wav", 1)), error)->hardwareOutputLatencySamples,
               0);
    EXPECT_EQ (readTakeSidecar (f.sidecar (takeJson ("take.wav", 2)), error)->hardwareOutputLatencySamples,
               3);
    // An aborted take can still be read, but it must not count as complete, so callers have to
    // look at more than whether the read succeeded.
    const auto aborted = readTakeSidecar (f.sidecar (takeJson ("take.wav", 2, ",\"aborted\":true")), error);
    EXPECT_TRUE (aborted->aborted);
    EXPECT_FALSE (aborted->isCompleteAndValid());
}

TEST (TakeSidecars, PlacementRoundTripsAndReadsTheGenerationFromNumberOrText)
{
    struct Case
    {
        const char* label;
        juce::String json;
        const char* error;
        std::int64_t generation;
    };
    // A generation of 5 is accepted as number or as text, and -5 is refused in both forms. The
    // version and name cases alter one detail of the text that is otherwise accepted.
    const Case cases[] = {
        { "number", placementJson ("take.wav", "5"), nullptr, 5 },
        { "text", placementJson ("take.wav", "\"5\""), nullptr, 5 },
        { "negative", placementJson ("take.wav", "\"-5\""),
          "The recovered audio take placement metadata is invalid.", 0 },
        { "negative number", placementJson ("take.wav", "-5"),
          "The recovered audio take placement metadata is invalid.", 0 },
        { "version 2", placementJson ("take.wav", "5").replace ("\"version\":1", "\"version\":2"),
          "The audio take placement sidecar format is unsupported.", 0 },
        { "unsafe", placementJson ("../take.wav", "5"),
          "The audio take placement sidecar has an unsafe WAV name.", 0 },
    };
    for (const auto& c : cases)
    {
        TakeFolder f;
        juce::String error;
        const auto context = readTakePlacement (f.placement (c.json), error);
        if (c.error == nullptr)
        {
            ASSERT_TRUE (context.has_value()) << c.label << ": " << error;
            EXPECT_EQ (context->documentGeneration, c.generation) << c.label;
            EXPECT_EQ (context->targetMixerId, "mix-track-0000000a") << c.label;
        }
        else
        {
            EXPECT_FALSE (context.has_value()) << c.label;
            EXPECT_EQ (error, c.error) << c.label;
        }
    }

    TakeFolder f;
    AudioTakePlacementContext context;
    context.wavFile = f.wav;
    context.projectPath = "/songs/b.krv";
    // Two tempo points, one with a fraction, show that the map survives the trip through text
    // unchanged.
    context.tempoMap = { { 0, 100.0 }, { 3840, 150.5 } };
    context.documentGeneration = 42;
    juce::String error;
    ASSERT_TRUE (writeTakePlacement (context, error)) << error;
    const auto reread = readTakePlacement (placementSidecarPath (f.wav), error);
    ASSERT_TRUE (reread.has_value()) << error;
    EXPECT_EQ (reread->tempoMap, context.tempoMap);
    EXPECT_EQ (reread->documentGeneration, 42);
    // The writer stores the generation as quoted text, which is why the reader has to take that
    // form as well as a plain number.
    EXPECT_TRUE (placementSidecarPath (f.wav).loadFileAsString().contains ("\"documentGeneration\": \"42\""));

    // Everything else in the context was just written successfully, so the refusal can only come
    // from the tempo, which is not a number.
    context.tempo = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (writeTakePlacement (context, error));
    EXPECT_EQ (error, "The audio take placement context is invalid.");
}

TEST (TakeSidecars, PlacementMatchesOnlyItsProjectAndAnExistingTrack)
{
    AudioTakePlacementContext context;
    context.projectPath = "/songs/a.krv";
    context.targetMixerId = "mix-track-0000000a";
    // A match needs both the same project path and the target's id in this list. The id comparison
    // respects case: an A in place of the final a fails. An empty project file fails, and so does
    // a relative path stored in the context, even if its text differs by just the leading slash.
    const juce::StringArray ids { "mix-master", "mix-track-0000000a" };
    EXPECT_TRUE (context.matchesProject (juce::File ("/songs/a.krv"), ids));
    EXPECT_FALSE (context.matchesProject (juce::File ("/songs/b.krv"), ids));
    EXPECT_FALSE (context.matchesProject (juce::File(), ids));
    EXPECT_FALSE (context.matchesProject (juce::File ("/songs/a.krv"), { "mix-track-0000000A" }));
    context.projectPath = "songs/a.krv";
    EXPECT_FALSE (context.matchesProject (juce::File ("/songs/a.krv"), ids));
}

TEST (TakeSidecars, TakeStartTickAlignsTheStartAndConvertsWithTheTempo)
{
    struct Case
    {
        const char* label;
        std::int64_t start;
        std::int32_t latency; // each of the three
        std::int64_t offset;
        std::vector<std::pair<std::int64_t, double>> points;
        std::int64_t tick;
    };
    // The expected tick comes from start minus the three latencies plus offset, held at 0 or
    // above. For example 48300 - 3 x 100 = 48000 samples, which is one second, or two beats at
    // 120, or 1920 ticks at 960 per beat. With 200 - 300 the result stays at 0. A single point of
    // 60 is ignored in favour of the tempo member, while two points are followed: one second at 60
    // is one beat, 960 ticks.
    const Case cases[] = {
        { "one second at 120", 48000, 0, 0, {}, 1920 },
        { "one point uses the tempo member", 48000, 0, 0, { { 0, 60.0 } }, 1920 },
        { "latencies taken off", 48300, 100, 0, {}, 1920 },
        { "offset added", 47000, 0, 1000, {}, 1920 },
        { "latencies beyond the start", 200, 100, 0, {}, 0 },
        { "two points use the map", 48000, 0, 0, { { 0, 60.0 }, { 960000, 90.0 } }, 960 },
    };
    for (const auto& c : cases)
    {
        AudioTake take;
        take.sampleRate = 48000.0;
        take.transportStartSample = c.start;
        take.inputLatencySamples = take.outputLatencySamples = take.hardwareOutputLatencySamples = c.latency;
        // Tempo and ticks per beat keep their defaults here, so the expected values rest on 120
        // and 960.
        AudioTakePlacementContext context;
        context.tempoMap = c.points;
        EXPECT_EQ (takeStartTick (take, context, c.offset), c.tick) << c.label;
    }
}
} // namespace mirelo
