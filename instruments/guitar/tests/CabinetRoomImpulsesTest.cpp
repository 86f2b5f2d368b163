#include "instruments/guitar/CabinetRoomImpulses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvane::guitar
{
namespace
{
/** A library folder with cabinet files of distinct first samples and two room files. */
struct Library
{
    Library()
    {
        folder.createDirectory();
        write ("a.wav", 48000.0, 10000, 0.5f);
        write ("b.wav", 48000.0, 600, 0.25f);
        write ("hall.wav", 48000.0, 3000, 0.5f);
        write ("plate.wav", 96000.0, 8000, 0.5f);
        folder.getChildFile ("cabs.json")
            .replaceWithText (R"({"cabinets": [{"id": "2x12-boutique", "file": "a.wav"},
                {"id": "1x12-open", "file": "b.wav"}, {"id": "1x12-open", "file": "a.wav"},
                {"id": "4x12-closed", "file": "../a.wav"}]})");
        folder.getChildFile ("rooms.json")
            .replaceWithText (
                R"({"rooms": [{"id": "hall", "file": "hall.wav"}, {"id": "plate", "file": "plate.wav"},
                {"id": "studio", "file": "/etc/passwd"}]})");
    }
    ~Library() { folder.deleteRecursively(); }

    void write (const char* name, double rate, int frames, float first)
    {
        juce::AudioBuffer<float> buffer (1, frames);
        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, i == 0 ? first : first * 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (folder.getChildFile (name)), rate, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    juce::File folder = juce::File::createTempFile ("guitar-impulses");
};

/** The gain the cabinet gives a unit impulse's first sample, after one block on the audio side. */
float firstTap (CabinetRoomImpulses& impulses, int model)
{
    std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
    left[0] = right[0] = 1.0f;
    if (!impulses.fir().process (left.data(), right.data(), 8192, model))
        return 0.0f;
    return left[0] / CabinetFir::outputGain;
}

TEST (CabinetRoomImpulses, CabinetsLoadOnceAndWaitForTheAudioSide)
{
    Library library;
    CabinetRoomImpulses impulses;
    impulses.loadCabLibrary (library.folder);
    impulses.selectImpulses (0, -1);
    EXPECT_EQ (impulses.handledCabinet(), -2); // nothing before prepare

    impulses.prepare (48000.0);
    impulses.selectImpulses (0, -1);
    EXPECT_EQ (impulses.fir().tapCount(), 512);
    EXPECT_NEAR (firstTap (impulses, 0), 0.5f, 1e-4f);
    // The same cabinet again writes nothing.
    impulses.selectImpulses (0, -1);
    EXPECT_FALSE (impulses.fir().isFlipPending());

    // Two selections before the audio side runs: the second waits, the half in use stays.
    impulses.selectImpulses (1, -1);
    impulses.selectImpulses (3, -1);
    EXPECT_FALSE (impulses.isCabinetHandled());
    EXPECT_NEAR (firstTap (impulses, 1), 0.25f, 1e-4f); // the first entry of the id serves
    impulses.selectImpulses (3, -1);
    EXPECT_TRUE (impulses.isCabinetHandled());
    EXPECT_EQ (impulses.handledCabinet(), 3);
    // A model without a file (one outside the folder) leaves the built-in filters to play.
    EXPECT_EQ (firstTap (impulses, 3), 0.0f);
    impulses.selectImpulses (2, -1);
    EXPECT_EQ (firstTap (impulses, 2), 0.0f);

    // After prepare the same cabinet is loaded again.
    impulses.selectImpulses (0, -1);
    firstTap (impulses, 0);
    impulses.prepare (48000.0);
    impulses.selectImpulses (0, -1);
    EXPECT_TRUE (impulses.fir().isFlipPending());
}

TEST (CabinetRoomImpulses, RoomsLoadAtTheEngineRate)
{
    Library library;
    CabinetRoomImpulses impulses;
    impulses.loadRoomLibrary (library.folder);
    impulses.prepare (48000.0);
    struct Case
    {
        int room;
        bool ready;
        int length;
    };
    const Case cases[] {
        { 0, true, 3000 }, { 2, true, 4000 }, { 1, false, 0 }, { 3, false, 0 }, { -1, false, 0 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.room);
        impulses.selectImpulses (-1, c.room);
        EXPECT_EQ (impulses.isRoomReady (c.room), c.ready);
        EXPECT_EQ (impulses.convolver().currentLength(), c.length);
        EXPECT_EQ (impulses.handledRoom(), c.room);
    }
}
} // namespace
} // namespace corvane::guitar
