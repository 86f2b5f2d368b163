#include "instruments/guitar/CabinetRoomImpulses.h"
#include "instruments/guitar/tests/CabinetLibraryFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::guitar
{
namespace
{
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
