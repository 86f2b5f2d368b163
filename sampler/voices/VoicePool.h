#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::sampler
{
/** Decides which voice slot a new sound uses: a slot already playing the same key of the same
    region, else a free one, else a stolen one by an order that spares held notes. Holds no audio.
    Audio thread; allocates only in resize. */
class VoicePool
{
public:
    struct Slot
    {
        bool active = false;
        bool held = false;
        std::int32_t note = -1;
        std::int32_t channel = -1;
        std::uint32_t id = 0; ///< region index
        std::uint64_t startTime = 0;
        float level = 0.0f;
    };

    /** max(1, count) free slots; forgets that levels were reported. */
    void resize (std::size_t count);
    /** The slot for the sound, or -1 only when there are no slots. velocity does not matter. */
    int allocate (int note, int channel, int velocity, std::uint64_t time, std::uint32_t id);
    void release (int note, int channel);
    void stop (int slot);
    void setLevel (int slot, float level);
    void clear();
    const Slot& at (int slot) const;
    int chooseVictim (std::uint64_t time) const;

    std::size_t size() const { return slots.size(); }

    std::uint64_t minimumAge = 0; ///< frames; 0 means none

private:
    bool oldEnough (const Slot& slot, std::uint64_t time) const;
    /** The active slot with the earliest start among those that pass, lowest index on ties. */
    template <typename Pass>
    int oldest (Pass&& pass) const;

    std::vector<Slot> slots;
    bool levelsKnown = false;
};
} // namespace corvane::sampler
