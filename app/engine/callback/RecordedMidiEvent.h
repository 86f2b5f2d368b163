#pragma once

#include <cstdint>

namespace mirelo
{
/** A live MIDI event captured while recording, for the owner to drain. */
struct RecordedMidiEvent
{
    std::int64_t sample = 0; ///< absolute transport sample
    std::int32_t note = 0;
    std::int32_t velocity = 0;
    std::int32_t channel = 1; ///< 1 to 16, 0 for system messages
    bool noteOn = false;
    bool allOff = false; ///< All Notes Off or All Sound Off
};
} // namespace mirelo
