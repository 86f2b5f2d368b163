/*
 * Tests writing a rendered snapshot straight to WAV, FLAC and Ogg files, without a job or the
 * thread pool. Most tests render a SignalSong of quietTone, pass it through exportTo into
 * FormatSink::open and look at both the returned result and the file on disk. Because the signal
 * is known sample by sample, length, dither and silence can be checked exactly or within narrow
 * limits. The failure tests swap the output stream for one that misbehaves and expect the old
 * destination to survive.
 */
#include "app/interchange/audio/FormatSink.h"
#include "app/interchange/audio/tests/ExportTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using namespace testing;

constexpr juce::int64 oneSecondTicks = 1920;
constexpr juce::int64 songFrames = 48000 + 24000; // a dry second and its silent tail

// A tone of about 380 Hz at 48 kHz: 0.05 radians per sample times 48000, divided by two pi. From
// sample 48000 on it is exactly zero, so anything heard in the tail was added while writing.
float quietTone (juce::int64 t)
{
    return t < 48000 ? 0.25f * (float) std::sin ((double) t * 0.05) : 0.0f;
}

// Checks nothing itself, so the tests can also build combinations that the sink has to refuse.
AudioExportSettings settingsFor (int format, int bits, bool floatingPoint = false)
{
    AudioExportSettings settings;
    settings.format = format;
    settings.bitsPerSample = bits;
    settings.floatingPoint = floatingPoint;
    return settings;
}

// Starts from a fresh result on every call, so nothing carries over from one case to the next. The
// wrap function can put another stream in place of the one the sink writes to.
AudioFileExportResult exportTo (const PlaybackSnapshot& snapshot, const juce::File& destination,
                                const AudioExportSettings& settings,
                                const std::atomic<bool>* cancel = nullptr,
                                const FormatSink::StreamWrapper& wrap = {})
{
    AudioFileExportResult result;
    return FormatSink::open (result, snapshot, destination, settings, cancel, {}, 512, {}, wrap);
}

juce::String soxi (const char* flag, const juce::File& file)
{
    // sox warns about the framework's float WAV header on standard error but reads it.
    return runTool ({ "soxi", flag, file.getFullPathName() }, false).output;
}

TEST (FormatSink, WritesFilesTheAudioToolsAccept)
{
    struct Case
    {
        const char* name;
        AudioExportSettings settings;
        const char* type;
        const char* bits;
        const char* encoding;
    };
    // Vorbis stores no fixed sample size, which is why soxi is expected to report 0 bits for it
    // although the settings say 16.
    const Case cases[] = {
        { "WAV 16-bit", settingsFor (0, 16), "wav", "16", "Signed Integer PCM" },
        { "WAV 24-bit", settingsFor (0, 24), "wav", "24", "Signed Integer PCM" },
        { "WAV 32-bit float", settingsFor (0, 32, true), "wav", "32", "Floating Point PCM" },
        { "FLAC 24-bit", settingsFor (1, 24), "flac", "24", "FLAC" },
        { "Ogg Vorbis", settingsFor (2, 16), "vorbis", "0", "Vorbis" },
    };
    SignalSong song (quietTone, oneSecondTicks);
    for (const auto& c : cases)
    {
        const auto file =
            exportFolder().getChildFile (juce::String ("tone") + exportFormatExtension (c.settings.format));
        const auto result = exportTo (*song.snapshot, file, c.settings);
        ASSERT_TRUE (result.ok) << c.name << result.message;
        EXPECT_EQ (result.framesWritten, songFrames) << c.name;
        EXPECT_EQ (result.destination, file) << c.name;
        EXPECT_EQ (soxi ("-t", file), c.type) << c.name;
        EXPECT_EQ (soxi ("-s", file), juce::String (songFrames)) << c.name;
        EXPECT_EQ (soxi ("-r", file), "48000") << c.name;
        EXPECT_EQ (soxi ("-c", file), "2") << c.name;
        EXPECT_EQ (soxi ("-b", file), c.bits) << c.name;
        // Compares only the start, so the tool may add details after the name of the encoding.
        EXPECT_TRUE (soxi ("-e", file).startsWith (c.encoding)) << c.name << soxi ("-e", file);
        // Decoding the whole file proves the data behind the header.
        const auto decoded = runTool ({ "sox", file.getFullPathName(), "-n", "stat" });
        // ToolRun starts with exit code 1, so a tool that could not be started fails here as well.
        EXPECT_EQ (decoded.exitCode, 0u) << c.name << decoded.output;
        // sox prints its stat report on standard error, so this run has to capture that stream
        // too.
        EXPECT_TRUE (decoded.output.contains ("Maximum amplitude:")) << c.name;
        file.deleteFile();
    }
}

TEST (FormatSink, SixteenBitWavIsDitheredTheSameWayEveryTime)
{
    SignalSong song (quietTone, oneSecondTicks);
    const auto first = exportFolder().getChildFile ("first.wav");
    const auto second = exportFolder().getChildFile ("second.wav");
    ASSERT_TRUE (exportTo (*song.snapshot, first, settingsFor (0, 16)).ok);
    ASSERT_TRUE (exportTo (*song.snapshot, second, settingsFor (0, 16)).ok);
    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    // Compares whole files, headers included. The dither noise must therefore start from the same
    // state on each export, and nothing that depends on the time may be written.
    EXPECT_TRUE (a == b);

    // The silent tail carries dither noise of about one step in 16-bit WAV only.
    struct Case
    {
        const char* name;
        AudioExportSettings settings;
        // Limits for the loudest sample in the tail. One 16-bit step is 1/32768, so the dithered
        // WAV may peak between half a step and two steps. Limits of 0 and 0 demand complete
        // silence, which 16-bit FLAC must keep as well despite having the same sample size.
        float lowest;
        float highest;
    };
    const Case cases[] = {
        { "WAV 16-bit", settingsFor (0, 16), 0.5f / 32768.0f, 2.0f / 32768.0f },
        { "WAV 24-bit", settingsFor (0, 24), 0.0f, 0.0f },
        { "FLAC 16-bit", settingsFor (1, 16), 0.0f, 0.0f },
    };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& c : cases)
    {
        const auto file =
            exportFolder().getChildFile (juce::String ("tail") + exportFormatExtension (c.settings.format));
        ASSERT_TRUE (exportTo (*song.snapshot, file, c.settings).ok) << c.name;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << c.name;
        juce::AudioBuffer<float> tail (2, 24000);
        // Reads 24000 frames starting at frame 48000, the part where quietTone has already fallen
        // silent.
        reader->read (&tail, 0, 24000, 48000, true, true);
        EXPECT_GE (tail.getMagnitude (0, 0, 24000), c.lowest) << c.name;
        EXPECT_LE (tail.getMagnitude (0, 0, 24000), c.highest) << c.name;
    }
}

// Every case has to fail with its exact message and without creating out.wav. Most share one
// message; a missing parent folder and an unknown format number have their own.
TEST (FormatSink, RefusesSettingsItCannotWrite)
{
    struct Case
    {
        const char* name;
        AudioExportSettings settings;
        juce::File destination;
        const char* message;
    };
    const auto folder = exportFolder();
    const auto file = folder.getChildFile ("out.wav");
    auto withTail = [] (double seconds)
    {
        auto s = settingsFor (0, 24);
        s.tailCapSeconds = seconds;
        return s;
    };
    // The quality cases use -1 and 11, just outside either end of the scale. The floating-point
    // case takes a quality of 6, so that the sample type is what gets refused.
    auto ogg = [] (int quality, bool floatingPoint)
    {
        auto s = settingsFor (2, 16, floatingPoint);
        s.oggQualityIndex = quality;
        return s;
    };
    const Case cases[] = {
        { "FLAC floating point", settingsFor (1, 32, true), file, "The export file settings are invalid." },
        { "8-bit WAV", settingsFor (0, 8), file, "The export file settings are invalid." },
        { "32-bit integer WAV", settingsFor (0, 32), file, "The export file settings are invalid." },
        { "24-bit float", settingsFor (0, 24, true), file, "The export file settings are invalid." },
        { "Ogg quality 11", ogg (11, false), file, "The export file settings are invalid." },
        { "Ogg quality -1", ogg (-1, false), file, "The export file settings are invalid." },
        { "Ogg floating point", ogg (6, true), file, "The export file settings are invalid." },
        { "MP3 through the writer", settingsFor (3, 24), file, "The export file settings are invalid." },
        { "no tail", withTail (0.0), file, "The export file settings are invalid." },
        { "endless tail", withTail (std::numeric_limits<double>::quiet_NaN()), file,
          "The export file settings are invalid." },
        { "empty destination", settingsFor (0, 24), juce::File(), "The export file settings are invalid." },
        { "a folder", settingsFor (0, 24), folder, "The export file settings are invalid." },
        { "missing folder", settingsFor (0, 24), folder.getChildFile ("absent/out.wav"),
          "The export folder does not exist." },
        { "unknown format", settingsFor (7, 24), file, "The requested export format is unavailable." },
    };
    SignalSong song (quietTone, oneSecondTicks);
    for (const auto& c : cases)
    {
        const auto result = exportTo (*song.snapshot, c.destination, c.settings);
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        // The requested format comes back even on refusal, including the unknown number 7.
        EXPECT_EQ (result.format, c.settings.format) << c.name;
        EXPECT_FALSE (file.exists()) << c.name;
    }
}

TEST (FormatSink, ExtensionsFollowTheFormat)
{
    struct Case
    {
        const char* file;
        int format;
        const char* expected;
    };
    // An extension that already fits is kept as typed, whatever its case, so Mix.WAV stays as it
    // is. A different one is replaced, a missing one is added, and an unknown format such as 9
    // falls back to .wav.
    const Case cases[] = {
        { "/songs/Mix.WAV", 0, "/songs/Mix.WAV" }, { "/songs/mix.wav", 1, "/songs/mix.flac" },
        { "/songs/mix", 2, "/songs/mix.ogg" },     { "/songs/mix.Mp3", 3, "/songs/mix.Mp3" },
        { "/songs/mix.ogg", 9, "/songs/mix.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withExportExtension (juce::File (c.file), c.format).getFullPathName(), c.expected)
            << c.file;
    EXPECT_EQ (exportFormatExtension (-1), ".wav");
}

/** Takes every byte and reports success, but keeps only the first limit bytes: a disk that fills
    up while the writer's buffered data is still on its way. */
class FillingDisk final : public juce::OutputStream
{
public:
    // Takes over the real stream; bytes is the position in the file from which data is lost, not a
    // count per write.
    FillingDisk (std::unique_ptr<juce::OutputStream> file, juce::int64 bytes)
        : inner (std::move (file))
        , limit (bytes)
    {
    }
    void flush() override { inner->flush(); }
    bool setPosition (juce::int64 position) override { return inner->setPosition (position); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    // With a limit of 100000, a write of 4096 bytes at position 99000 stores 1000 bytes and moves
    // on to 103096. Past the limit the room would be negative and is clamped to zero. A writer
    // that seeks back to the start to complete its header lands below the limit, so that write is
    // kept.
    bool write (const void* data, size_t size) override
    {
        const auto position = inner->getPosition();
        const auto room = (size_t) juce::jlimit<juce::int64> (0, (juce::int64) size, limit - position);
        if (room > 0)
            inner->write (data, room);
        // Moves on as if everything had been stored, so the writer's own idea of its position
        // still agrees with the stream.
        if (room < size)
            inner->setPosition (position + (juce::int64) size);
        // Reporting success means the loss cannot be noticed from the return value of any write.
        return true;
    }

private:
    std::unique_ptr<juce::OutputStream> inner;
    juce::int64 limit;
};

/** Refuses every write. */
class BrokenDisk final : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    // Unlike FillingDisk, this one lets the writer see the failure at its very first write.
    bool write (const void*, size_t) override { return false; }
};

// Covers a cancel, an open failure and a silent loss of data. Each must leave the old file's
// contents alone and no other file beside it, hidden ones included.
TEST (FormatSink, FailuresLeaveTheOldDestinationAndNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        AudioExportSettings settings;
        bool cancel;
        FormatSink::StreamWrapper wrap;
        const char* message;
    };
    // The whole 24-bit stereo WAV needs 72000 * 6 = 432000 bytes of audio, so a limit of 100000
    // cuts it off before a quarter is stored. FLAC compresses this quiet tone, so its limit is set
    // much lower.
    const Case cases[] = {
        { "cancelled", settingsFor (0, 24), true, {}, "" },
        { "writer fails", settingsFor (0, 24), false,
          [] (std::unique_ptr<juce::OutputStream>) { return std::make_unique<BrokenDisk>(); },
          "The export destination could not be written." },
        { "disk fills up", settingsFor (0, 24), false,
          [] (std::unique_ptr<juce::OutputStream> file)
          { return std::make_unique<FillingDisk> (std::move (file), 100000); },
          "The export destination could not be written." },
        { "disk fills up under FLAC", settingsFor (1, 16), false,
          [] (std::unique_ptr<juce::OutputStream> file)
          { return std::make_unique<FillingDisk> (std::move (file), 2000); },
          "The export destination could not be written." },
    };
    SignalSong song (quietTone, oneSecondTicks);
    for (const auto& c : cases)
    {
        const auto destination =
            previousExportIn ("failures", "old" + exportFormatExtension (c.settings.format));
        const auto folder = destination.getParentDirectory();
        // In the cancelled case the flag is already set when the export begins, so the outcome
        // does not depend on timing.
        std::atomic<bool> cancel { c.cancel };
        const auto result = exportTo (*song.snapshot, destination, c.settings, &cancel, c.wrap);
        EXPECT_FALSE (result.ok) << c.name;
        // Only the cancelled case may set this flag; a disk error has to come back as a failure
        // with a message.
        EXPECT_EQ (result.cancelled, c.cancel) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        EXPECT_EQ (destination.loadFileAsString(), previousExport) << c.name;
        EXPECT_EQ (fileNames (folder), juce::StringArray (destination.getFileName())) << c.name;
    }
}
} // namespace
} // namespace mirelo
