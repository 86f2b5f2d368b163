/*
 * Turns a cabinet and a room index into impulses the audio side can play. The load methods read
 * the two libraries, prepare fixes the rate, and selectImpulses, called repeatedly, compares the
 * wanted indices with the last requested ones and reads a file only on a change. All four take the
 * mutex; results reach other threads through the atomics and the cabinet filter's own flip.
 */
#include "instruments/guitar/CabinetRoomImpulses.h"

#include <cmath>

namespace corvane::guitar
{
juce::StringArray CabinetRoomImpulses::cabinetIds()
{
    return { "2x12-boutique", "1x12-open", "4x12-closed", "1x10-small" };
}

juce::StringArray CabinetRoomImpulses::roomIds()
{
    return { "hall", "studio", "plate", "cathedral" };
}

void CabinetRoomImpulses::loadCabLibrary (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (mutex);
    cabLibrary = impulses::readImpulseLibrary (folder, "cabs.json", "cabinets", cabinetIds());
    // -2 is neither an index nor -1 for none, so the next selectImpulses sees a change.
    requestedCab = -2;
}

void CabinetRoomImpulses::loadRoomLibrary (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (mutex);
    roomLibrary = impulses::readImpulseLibrary (folder, "rooms.json", "rooms", roomIds());
    requestedRoom = -2;
    // Until the room is loaded again isRoomReady is false, and the effect chain plays its
    // algorithmic room.
    readyRoom.store (-1);
}

void CabinetRoomImpulses::prepare (double sampleRate)
{
    const std::lock_guard<std::mutex> lock (mutex);
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    cabinet.reset();
    rooms.prepare();
    prepared = true;
    requestedCab = -2;
    requestedRoom = -2;
    readyRoom.store (-1);
}

bool CabinetRoomImpulses::isCabinetHandled() const
{
    return lastHandledCab.load() == requestedCab && !cabWaiting;
}

void CabinetRoomImpulses::selectImpulses (int cab, int room)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (!prepared)
        return;

    if (cab != requestedCab)
    {
        requestedCab = cab;
        // Latched because requestedCab already equals cab on the next call: a load held back by a
        // pending flip is retried, with the newest request.
        cabWaiting = true;
    }
    // The idle half is written only after the audio side took up the last flip.
    if (cabWaiting && !cabinet.isFlipPending())
    {
        cabWaiting = false;
        if (const auto* entry = impulses::findImpulseEntry (cabLibrary, cab))
        {
            double fileRate = 0.0;
            const auto samples = impulses::readImpulseFile (entry->file, fileRate, 513, -50.0f);
            if (samples.getNumSamples() > 0)
                cabinet.write (
                    cabinetTaps (samples.getReadPointer (0), samples.getNumSamples(), fileRate, rate), cab);
        }
        // Handled even without a usable file: the filter keeps its old model mark, and process
        // refuses a model that differs from it.
        lastHandledCab.store (cab);
    }

    if (room != requestedRoom)
    {
        requestedRoom = room;
        const auto* entry = impulses::findImpulseEntry (roomLibrary, room);
        RoomConvolver::ImpulsePtr impulse;
        if (entry != nullptr)
        {
            double fileRate = 0.0;
            const auto samples =
                impulses::readImpulseFile (entry->file, fileRate, RoomConvolver::maxLength, -50.0f, rate);
            if (samples.getNumSamples() > 0)
                impulse =
                    RoomConvolver::makeImpulse (samples.getArrayOfReadPointers(), samples.getNumChannels(),
                                                samples.getNumSamples(), fileRate, rate);
        }
        rooms.setImpulse (impulse);
        // Published after setImpulse, and only if the convolver really holds something.
        readyRoom.store (entry != nullptr && rooms.currentLength() > 0 ? room : -1);
        lastHandledRoom.store (room);
    }
}
} // namespace corvane::guitar
