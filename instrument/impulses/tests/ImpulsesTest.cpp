/*
 * Checks the impulse readers against real files: generated WAV files for the decoding and
 * hand-written JSON libraries for the listing. Each test takes a folder below one shared temporary
 * root, fills it and calls the reader on it. The expected frame counts follow from the reader's
 * tail margin, its frame limit and the resampler margin, so a change to one of those has to be
 * carried over here. The library tests use placeholder text as audio files, because listing a file
 * needs only its existence.
 */
#include "instrument/impulses/Impulses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace corvane::impulses
{
namespace
{
// The root is chosen once per process, so all folders are siblings; the library test's
// "../outside/x.wav" depends on that. Asking for a name again gives the same folder with the files
// already in it.
juce::File scratchFolder (const juce::String& name)
{
    static const auto root = juce::File::createTempFile ("impulses");
    auto folder = root.getChildFile (name);
    folder.createDirectory();
    return folder;
}

/** A 24-bit WAV file whose samples come from the function. */
void writeWav (const juce::File& file, double rate, int channels, int frames,
               std::function<float (int, int)> sample)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, sample (c, i));
    // A FileOutputStream continues at the end of an existing file, so without the delete a
    // rewritten file such as trim.wav would keep its old start.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream. Both go when this function returns, which completes the file
    // before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 24, {}, 0));
    // A fatal assertion leaves only this helper, so the calling test still goes on to its own
    // checks after a failure here.
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, frames));
}

TEST (ImpulseFile, TrimsAtTheThresholdAndFadesOut)
{
    const auto folder = scratchFolder ("files");
    struct Case
    {
        const char* name;
        int frames;
        int loudUntil; // the last frame at the peak; the rest is 60 dB down
        int maxFrames;
        int expected;
    };
    // The limit of 513 ends the first case, where every frame is loud. In the second, frame 10000
    // plus a margin of 500 gives 10501 frames. The third would want as many but has only 10200. In
    // the fourth a twentieth of 100 is just 5, so the minimum of 480 applies and gives 581.
    const Case cases[] {
        { "cabinet cut to what survives", 10000, 9999, 513, 513 },
        { "last loud frame 10000", 20000, 10000, 0, 10501 },
        { "tail shorter than the margin", 10200, 10000, 0, 10200 },
        { "early end keeps 480 more", 5000, 100, 0, 581 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("trim.wav");
        // The quiet part is 0.0005 against a threshold of about 0.0016, so the last loud frame
        // alone decides where the tail begins.
        writeWav (file, 48000.0, 1, c.frames, [&] (int, int i) { return i <= c.loudUntil ? 0.5f : 0.0005f; });
        double rate = 0.0;
        const auto impulse = readImpulseFile (file, rate, c.maxFrames, -50.0f);
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (impulse.getNumSamples(), c.expected);
        EXPECT_EQ (impulse.getNumChannels(), 1);
        // The fade's final gain is zero, so this comparison can be exact. The first frame lies
        // ahead of the fade in every case and differs from 0.5 by no more than the 24-bit
        // rounding.
        EXPECT_EQ (impulse.getSample (0, c.expected - 1), 0.0f);
        EXPECT_NEAR (impulse.getSample (0, 0), 0.5f, 1e-5f);
    }
}

TEST (ImpulseFile, KeepsTwoChannelsOfMore)
{
    const auto file = scratchFolder ("files").getChildFile ("four.wav");
    // Each channel has its own level, 0.1 to 0.4, so reading 0.2 from the second shows that it was
    // kept as it is and not mixed with the others. Frame 10 is well before the fade, which covers
    // the last 400 of 2000 frames.
    writeWav (file, 44100.0, 4, 2000, [] (int c, int) { return 0.1f * (float) (c + 1); });
    double rate = 0.0;
    const auto impulse = readImpulseFile (file, rate, 0, -50.0f);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (impulse.getNumChannels(), 2);
    EXPECT_NEAR (impulse.getSample (1, 10), 0.2f, 1e-5f);
}

TEST (ImpulseFile, RefusedFilesGiveNothing)
{
    const auto folder = scratchFolder ("refused");
    // 15 frames is one below the shortest length the reader takes.
    writeWav (folder.getChildFile ("short.wav"), 48000.0, 1, 15, [] (int, int) { return 0.5f; });
    writeWav (folder.getChildFile ("silent.wav"), 48000.0, 1, 4000, [] (int, int) { return 0.0f; });
    folder.getChildFile ("text.wav").replaceWithText ("RIFF not really a wave file");
    juce::MemoryBlock header;
    {
        // A header claiming two gigabytes of samples that are not there.
        const auto good = folder.getChildFile ("good.wav");
        writeWav (good, 48000.0, 1, 64, [] (int, int) { return 0.5f; });
        good.loadFileAsData (header);
        auto* bytes = static_cast<unsigned char*> (header.getData());
        // A chunk's size follows its four-letter name. Filling it with 0x7f claims 2139062143
        // bytes, and the loop bound keeps both name and size inside the block.
        for (size_t i = 0; i + 8 <= header.getSize(); ++i)
            if (std::memcmp (bytes + i, "data", 4) == 0)
                std::memset (bytes + i + 4, 0x7f, 4);
        folder.getChildFile ("lying.wav").replaceWithData (header.getData(), header.getSize());

        // A rate of four gigahertz, which would multiply the frame limit.
        good.loadFileAsData (header);
        // Loading can reallocate the block, so the pointer has to be taken again.
        bytes = static_cast<unsigned char*> (header.getData());
        // In a format chunk the rate comes 12 bytes after the start of the name: four for the
        // name, four for the size, two for the format and two for the channel count.
        for (size_t i = 0; i + 16 <= header.getSize(); ++i)
            if (std::memcmp (bytes + i, "fmt ", 4) == 0)
                std::memset (bytes + i + 12, 0xff, 4);
        folder.getChildFile ("fast.wav").replaceWithData (header.getData(), header.getSize());
    }
    // The files fail at different points: missing.wav is never written, short.wav and fast.wav
    // fail the header checks, and silent.wav is refused only after its samples have been read.
    for (const auto* name : { "short.wav", "silent.wav", "text.wav", "missing.wav", "fast.wav" })
    {
        SCOPED_TRACE (name);
        double rate = 0.0;
        EXPECT_EQ (readImpulseFile (folder.getChildFile (name), rate, 0, -50.0f).getNumSamples(), 0);
    }
    double rate = 0.0;
    // Only the upper bound is checked, since a reader may answer the false size with no frames or
    // with a few. The claimed length must not lead to more than the limit of 200712 frames.
    EXPECT_LE (
        readImpulseFile (folder.getChildFile ("lying.wav"), rate, 200704, -50.0f, 48000.0).getNumSamples(),
        200704 + resamplerMarginFrames);
}

TEST (ImpulseFile, ALongRoomIsReadOnlyAsFarAsSurvives)
{
    // 60 s at 96 kHz on a 48 kHz engine: 200704 engine frames need twice as many file frames.
    const auto file = scratchFolder ("long").getChildFile ("room.wav");
    // The sign alternates but the magnitude stays the same, so the last frame read still reaches
    // the threshold and nothing is trimmed. The count then shows the read limit alone, 401416 of
    // the file's 5760000 frames.
    writeWav (file, 96000.0, 1, 60 * 96000, [] (int, int i) { return i % 2 == 0 ? 0.3f : -0.3f; });
    double rate = 0.0;
    const auto impulse = readImpulseFile (file, rate, 200704, -50.0f, 48000.0);
    EXPECT_EQ (rate, 96000.0);
    EXPECT_EQ (impulse.getNumSamples(), 2 * 200704 + resamplerMarginFrames);
}

TEST (ImpulseLibrary, KeepsKnownIdsWithFilesInsideTheFolder)
{
    const auto folder = scratchFolder ("library");
    const auto outside = scratchFolder ("outside").getChildFile ("x.wav");
    // The file outside really exists, so the entries pointing to it are refused for their path and
    // not for a missing file.
    for (const auto& file : { folder.getChildFile ("a.wav"), folder.getChildFile ("sub/b.wav"),
                              folder.getChildFile ("c.wav"), outside })
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("present");
    }
    // Of the twelve items only the first three and the last survive. The absolute path has its
    // backslashes doubled, because a Windows path would otherwise be read as JSON escapes.
    const auto text = R"({"cabinets": [
        {"id": "open", "file": "a.wav", "name": "Open", "mic": "ribbon"},
        {"id": "closed", "file": "sub/b.wav"},
        {"id": "open", "file": "c.wav"},
        {"id": "unknown", "file": "a.wav"},
        {"id": "small", "file": "gone.wav"},
        {"id": "small", "file": "../outside/x.wav"},
        {"id": "small", "file": "sub/../../outside/x.wav"},
        {"id": "small", "file": ")" +
                      outside.getFullPathName().replace ("\\", "\\\\") +
                      R"("},
        {"id": "small"},
        {"id": 3, "file": "a.wav"},
        "small",
        {"id": "closed", "file": "a.wav"}
    ]})";
    folder.getChildFile ("cabs.json").replaceWithText (text);

    const auto entries = readImpulseLibrary (folder, "cabs.json", "cabinets", { "closed", "open", "small" });
    ASSERT_EQ (entries.size(), 4u);
    // The index is the id's place in the list passed in, where "open" is second, and not its place
    // in the file, where it is first.
    EXPECT_EQ (entries[0].index, 1);
    EXPECT_EQ (entries[0].file, folder.getChildFile ("a.wav"));
    EXPECT_EQ (entries[0].name, "Open");
    EXPECT_EQ (entries[0].mic, "ribbon");
    EXPECT_EQ (entries[1].index, 0);
    EXPECT_EQ (entries[1].file, folder.getChildFile ("sub/b.wav"));
    EXPECT_TRUE (entries[1].name.isEmpty());
    EXPECT_EQ (entries[2].file, folder.getChildFile ("c.wav"));
    EXPECT_EQ (entries[3].file, folder.getChildFile ("a.wav"));

    // The first entry of an id serves it.
    ASSERT_NE (findImpulseEntry (entries, 1), nullptr);
    EXPECT_EQ (findImpulseEntry (entries, 1)->file, folder.getChildFile ("a.wav"));
    EXPECT_EQ (findImpulseEntry (entries, 0)->file, folder.getChildFile ("sub/b.wav"));
    // Index 2 is "small", a known id whose items were all refused, so nothing serves it.
    EXPECT_EQ (findImpulseEntry (entries, 2), nullptr);
}

TEST (ImpulseLibrary, WithoutAnIdListEveryIdCountsInFileOrder)
{
    const auto folder = scratchFolder ("any-id");
    for (const char* name : { "a.wav", "b.wav" })
        folder.getChildFile (name).replaceWithText ("present");
    folder.getChildFile ("cabs.json")
        .replaceWithText (R"({"cabinets": [{"id": "8x10", "file": "b.wav", "name": "Big"},
            {"id": "gone", "file": "none.wav"}, {"id": 7, "file": "a.wav"}, {"id": "1x15", "file": "../a.wav"},
            {"id": "1x15", "file": "a.wav"}]})");
    // Three of the five items are refused: a missing file, a numeric id and a path leaving the
    // folder. The fifth item therefore gets index 1 and not 4.
    const auto entries = readImpulseLibrary (folder, "cabs.json", "cabinets", {});
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, "8x10");
    EXPECT_EQ (entries[0].index, 0);
    EXPECT_EQ (entries[0].name, "Big");
    EXPECT_EQ (entries[1].id, "1x15");
    EXPECT_EQ (entries[1].index, 1);
    EXPECT_EQ (entries[1].file, folder.getChildFile ("a.wav"));
}

TEST (ImpulseLibrary, MalformedLibrariesGiveNothing)
{
    const auto folder = scratchFolder ("malformed");
    folder.getChildFile ("a.wav").replaceWithText ("present");
    // In order: a syntax error, an array at the top level, an object where the list belongs, a
    // list under another name, and an empty file.
    const char* texts[] {
        R"({"rooms": [{"id": "hall", "file": "a.wav"},,]})",
        R"([{"id": "hall", "file": "a.wav"}])",
        R"({"rooms": {"id": "hall", "file": "a.wav"}})",
        R"({"cabinets": [{"id": "hall", "file": "a.wav"}]})",
        "",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        folder.getChildFile ("rooms.json").replaceWithText (text);
        EXPECT_TRUE (readImpulseLibrary (folder, "rooms.json", "rooms", { "hall" }).empty());
    }
    // About 100 kB of open brackets stays below the library's limit of one megabyte, so the size
    // check does not stop it and the parsing itself has to fail.
    folder.getChildFile ("rooms.json")
        .replaceWithText ("{\"rooms\": " + juce::String::repeatedString ("[", 100000));
    EXPECT_TRUE (readImpulseLibrary (folder, "rooms.json", "rooms", { "hall" }).empty());
    // A folder that does not exist and an empty one are both turned away before a library file is
    // looked for.
    EXPECT_TRUE (
        readImpulseLibrary (folder.getChildFile ("none"), "rooms.json", "rooms", { "hall" }).empty());
    EXPECT_TRUE (readImpulseLibrary ({}, "rooms.json", "rooms", { "hall" }).empty());
}

TEST (ImpulseLibrary, TheFirstRootHoldingTheFileServes)
{
    const auto first = scratchFolder ("root-first");
    const auto second = scratchFolder ("root-second");
    const auto third = scratchFolder ("root-third");
    // This root has the folder but no library file, so finding the second root shows that the file
    // decides and not the folder.
    first.getChildFile ("corvane.factory.guitar.cabs").createDirectory();
    for (const auto& root : { second, third })
    {
        root.getChildFile ("corvane.factory.guitar.cabs").createDirectory();
        root.getChildFile ("corvane.factory.guitar.cabs/cabs.json").replaceWithText ("{}");
    }
    EXPECT_EQ (findImpulseLibraryFolder ({ juce::File(), first, second, third },
                                         "corvane.factory.guitar.cabs", "cabs.json"),
               second.getChildFile ("corvane.factory.guitar.cabs"));
    EXPECT_EQ (findImpulseLibraryFolder ({ first }, "corvane.factory.guitar.cabs", "cabs.json"),
               juce::File());

    // The user's factory library comes first; the installed one, when it is another, after it.
    const auto roots = factoryLibraryRoots();
    ASSERT_FALSE (roots.isEmpty());
    EXPECT_EQ (roots.getFirst().getFileName(), "factory-library");
    EXPECT_EQ (roots.getFirst().getParentDirectory().getFileName(), "Corvane");
    // Whether a separate installed library exists depends on the machine, so the second root is
    // checked only when there is one.
    if (roots.size() > 1)
    {
        EXPECT_NE (roots[1], roots[0]);
    }
}
} // namespace
} // namespace corvane::impulses
