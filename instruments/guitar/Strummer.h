#pragma once

#include "instruments/guitar/EngineSettings.h"
#include "instruments/guitar/Random.h"

#include <array>
#include <cstdint>

namespace corvane::guitar
{
/** Turns notes that arrive together into strings struck one after another with humanised timing
    and velocity, and releases each string with the delay it was struck. Audio thread only; all
    lists are fixed arrays. */
class Strummer
{
public:
    static constexpr int pendingCapacity = 32;
    static constexpr int eventCapacity = 128;
    static constexpr int dueCapacity = 192;

    struct Pending
    {
        std::int32_t note = 0, velocity = 0, position = 0, articulation = 0;
    };
    struct Event
    {
        std::int64_t time = 0; ///< strummer clock
        std::int32_t note = 0, velocity = 0, articulation = 0;
        bool noteOn = false;
    };
    /** An event due in the current block. */
    struct Due
    {
        std::int32_t offset = 0, note = 0, velocity = 0, articulation = 0;
        bool noteOn = false;
    };

    void setSampleRate (double rate) { sampleRate = rate; }
    void copySettings (const EngineSettings& settings);

    void addPending (int note, int velocity, int position, int articulation);
    void flushChord();
    void strum (const int* notes, int count, int velocity, int position, bool down, int articulation,
                const Pending* overrides, int overrideCount);
    /** Sorts at most 16 notes ascending and strums them without overrides. */
    void strumSorted (const int* notes, int count, int velocity, int position, bool down, int articulation);
    void noteOff (int note, int position);
    /** The events due in a block of n samples, sorted by time; then the clock advances by n. */
    int popDue (int n, Due* out, int capacity);
    void reset();
    /** Back to the fixed seed, so a freshly prepared processor plays as a new one does. */
    void reseed() { random = Xorshift { seed }; }

    bool isPending (int note) const;
    bool strumsDown() const { return down; }
    std::int64_t clock() const { return now; }
    /** Whether an event found the list full since the last call: the caller then ends every string,
        as a lost release would leave a note hanging. The list is emptied with it. */
    bool takeOverflow();

private:
    void append (const Event& event);

    std::int32_t playMode = 0;
    double dynamics = 50.0, accent = 50.0, humanize = 25.0, timing = 50.0;
    std::int32_t feel = 0;
    bool realistic = true;

    double sampleRate = 48000.0;
    std::int64_t now = 0;
    std::array<Pending, pendingCapacity> pending {};
    int pendingCount = 0;
    std::array<Event, eventCapacity> events {};
    int eventCount = 0;
    bool overflowed = false;
    std::array<std::int32_t, 128> strumOffset {};
    bool down = true;
    static constexpr std::uint32_t seed = 2463534242u;
    Xorshift random { seed };
};
} // namespace corvane::guitar
