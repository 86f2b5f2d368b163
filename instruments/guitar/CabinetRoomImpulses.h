#pragma once

#include "instrument/impulses/Impulses.h"
#include "instruments/guitar/CabinetFir.h"
#include "instruments/guitar/RoomConvolver.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace corvane::guitar
{
/** The guitar's cabinet and room impulses: the two libraries, the selection that loads a model's
    or preset's file on the message thread, and the cabinet FIR and room convolver that play them on
    the audio thread. */
class CabinetRoomImpulses
{
public:
    static constexpr const char* cabinetFolder = "corvane.factory.guitar.cabs";
    static constexpr const char* roomFolder = "corvane.factory.guitar.rooms";

    /** The cabinet models' and room presets' ids, in index order. */
    static juce::StringArray cabinetIds();
    static juce::StringArray roomIds();

    /** Read "cabs.json" / "rooms.json" from the folder; the next selection loads afresh. */
    void loadCabLibrary (const juce::File& folder);
    void loadRoomLibrary (const juce::File& folder);

    /** Sizes the convolver and forgets both selections, so the next one reloads them. Not on the
        audio thread. */
    void prepare (double sampleRate);

    /** Loads the cabinet model's (-1: none) and the room preset's impulses when they changed.
        A cabinet is written only once the audio side has taken up the previous one; until then
        it stays requested and a later call writes it. Message thread; nothing before prepare. */
    void selectImpulses (int cab, int room);

    /** True when the last requested cabinet is handled (written, or found to have no file). */
    bool isCabinetHandled() const;
    /** The last cabinet and room handled, -2 before any. */
    int handledCabinet() const { return lastHandledCab.load(); }
    int handledRoom() const { return lastHandledRoom.load(); }

    /** True when a room impulse is loaded for the preset. Any thread. */
    bool isRoomReady (int room) const { return readyRoom.load() == room && room >= 0; }

    CabinetFir& fir() { return cabinet; }
    RoomConvolver& convolver() { return rooms; }

private:
    std::vector<impulses::ImpulseEntry> cabLibrary, roomLibrary;
    CabinetFir cabinet;
    RoomConvolver rooms;
    double rate = 48000.0;
    bool prepared = false;
    int requestedCab = -2, requestedRoom = -2;
    bool cabWaiting = false;
    std::atomic<int> lastHandledCab { -2 }, lastHandledRoom { -2 }, readyRoom { -1 };
    std::mutex mutex;
};
} // namespace corvane::guitar
