/*
 * Takes a first list in the constructor as the baseline and compares it on each timer tick, so
 * only later changes are reported.
 */
#include "platform/MidiDeviceListConnection.h"

namespace corvane::platform
{
MidiDeviceListConnection::MidiDeviceListConnection (ListIdentifiers listIdentifiers,
                                                    std::function<void()> onChange)
    : list (std::move (listIdentifiers))
    , changed (std::move (onChange))
    , last (list())
{
    startTimer (pollIntervalMs);
}

MidiDeviceListConnection::~MidiDeviceListConnection()
{
    stopTimer();
}

void MidiDeviceListConnection::timerCallback()
{
    auto now = list();
    if (now == last)
        return;
    // Stored before the callback, so last is already current while it runs.
    last = std::move (now);
    if (changed)
        changed();
}
} // namespace corvane::platform
