/*
 * Groups notes into chords and turns each chord into note events spread over time. addPending
 * gathers notes, flushChord groups them and calls strum, strum queues events through append, and
 * popDue hands out those due in a block and moves the clock on. Positions count samples from the
 * clock's present value, so a block's notes go in before its popDue. The strike delay of a note is
 * kept so that its release can be shifted equally.
 */
#include "instruments/guitar/Strummer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane::guitar
{
void Strummer::copySettings (const EngineSettings& settings)
{
    playMode = settings.playMode;
    dynamics = settings.dynamics;
    accent = settings.accent;
    humanize = settings.humanize;
    timing = settings.timing;
    feel = settings.feel;
    realistic = settings.realistic;
}

void Strummer::addPending (int note, int velocity, int position, int articulation)
{
    if (pendingCount < pendingCapacity)
        pending[(std::size_t) pendingCount++] = Pending { note, velocity, position, articulation };
}

bool Strummer::isPending (int note) const
{
    for (int i = 0; i < pendingCount; ++i)
        if (pending[(std::size_t) i].note == note)
            return true;
    return false;
}

// A group is measured from its first listed note, not from neighbour to neighbour: at 48000 Hz the
// window is 96 samples, so positions 0, 90 and 180 make two strums, one of the first two notes and
// one of the last.
void Strummer::flushChord()
{
    const int window = (int) (sampleRate * 0.002);
    std::array<bool, pendingCapacity> taken {};
    for (int i = 0; i < pendingCount; ++i)
    {
        if (taken[(std::size_t) i])
            continue;
        const auto& first = pending[(std::size_t) i];
        std::array<int, pendingCapacity> notes {};
        int count = 0;
        int velocity = 0;
        for (int j = i; j < pendingCount; ++j)
        {
            const auto& entry = pending[(std::size_t) j];
            if (taken[(std::size_t) j] || std::abs (entry.position - first.position) > window)
                continue;
            taken[(std::size_t) j] = true;
            notes[(std::size_t) count++] = entry.note;
            velocity = std::max (velocity, entry.velocity);
        }
        std::sort (notes.begin(), notes.begin() + count);
        // The pending list goes along as overrides, so the notes' velocities come from there; the
        // group's maximum only shapes the spread.
        strum (notes.data(), count, velocity, first.position, down, first.articulation, pending.data(),
               pendingCount);
        // Only strums of two or more notes flip the direction; single notes leave it.
        if (count > 1)
            down = !down;
    }
    pendingCount = 0;
}

void Strummer::strum (const int* notes, int count, int velocity, int position, bool downStrum,
                      int articulation, const Pending* overrides, int overrideCount)
{
    const double h = std::clamp (humanize, 0.0, 100.0) / 100.0;
    const double t = std::clamp (timing, 0.0, 100.0);
    double spread = playMode == 0 ? 14.0 : playMode == 1 ? 5.0 : playMode == 2 ? 38.0 : 0.0;
    if (feel == 2)
        spread *= 0.6;
    // Harder strums run faster: velocity 127 scales the spread by 0.55, velocity 1 by about 1.34.
    if (realistic)
        spread *= 1.35 - velocity * 0.8 / 127.0;
    if (!downStrum && realistic)
        spread *= 0.8;
    const double extra = feel == 1 ? 12.0 : 0.0;
    const double accentGain = (std::clamp (accent, 0.0, 100.0) - 50.0) / 50.0 * 20.0;

    for (int i = 0; i < count; ++i)
    {
        const int note = notes[i];
        int v = velocity;
        int art = articulation;
        for (int o = 0; o < overrideCount; ++o)
            if (overrides[o].note == note)
            {
                v = overrides[o].velocity;
                art = overrides[o].articulation;
                break;
            }
        // k is the place in the stroke: of three ascending notes a down strum strikes index 0
        // first, an up strum index 2.
        const int k = downStrum ? i : count - 1 - i;
        if (k == 0 && count > 1)
        {
            v += roundHalfAway (accentGain);
            if (!downStrum && realistic)
                v -= 10;
            if (feel == 2)
                v += 6;
        }
        v += roundHalfAway (random.bipolar() * h * 15.0);
        v = std::clamp (v, 1, 127);
        // Dynamics scales the distance from 100: at 50 a velocity of 80 stays 80, at 100 it
        // becomes 60, and at 0 every note gets 100.
        v = std::clamp (roundHalfAway (std::clamp (dynamics, 0.0, 100.0) / 50.0 * (v - 100) + 100.0), 1, 127);
        const double r1 = random.bipolar();
        const double r2 = random.bipolar();
        const double delayMs = std::abs (r1) * t / 100.0 * 12.0 + k * spread + extra + 2.0 * r2 * h;
        // The last random term can pull the delay below zero, hence the floor. A delay of 14 ms at
        // 48000 Hz becomes 672 samples.
        const int d = std::max (0, roundHalfAway (delayMs * 0.001 * sampleRate));
        if (note >= 0 && note < 128)
            strumOffset[(std::size_t) note] = d;
        append (Event { now + d + position, note, v, art, true });
    }
}

void Strummer::strumSorted (const int* notes, int count, int velocity, int position, bool downStrum,
                            int articulation)
{
    std::array<int, 16> sorted {};
    const int n = std::clamp (count, 0, 16);
    std::copy (notes, notes + n, sorted.begin());
    std::sort (sorted.begin(), sorted.begin() + n);
    strum (sorted.data(), n, velocity, position, downStrum, articulation, nullptr, 0);
}

void Strummer::noteOff (int note, int position)
{
    // The flush has to come first: it queues the note's strike and sets the offset read below, so
    // the release lags by the same delay.
    if (isPending (note))
        flushChord();
    const int offset = note >= 0 && note < 128 ? strumOffset[(std::size_t) note] : 0;
    append (Event { now + offset + position, note, 0, 0, false });
}

void Strummer::append (const Event& event)
{
    if (eventCount < eventCapacity)
        events[(std::size_t) eventCount++] = event;
    else
        overflowed = true;
}

bool Strummer::takeOverflow()
{
    if (!overflowed)
        return false;
    overflowed = false;
    eventCount = 0;
    return true;
}

int Strummer::popDue (int n, Due* out, int capacity)
{
    const int room = std::min (capacity, dueCapacity);
    const std::int64_t end = now + n;
    int taken = 0;
    int kept = 0;
    for (int i = 0; i < eventCount; ++i)
    {
        const auto& event = events[(std::size_t) i];
        // An event that finds no room stays queued and comes out in a later call, its overdue time
        // raised to offset 0.
        if (event.time < end && taken < room)
        {
            const auto offset = (std::int32_t) std::max<std::int64_t> (0, event.time - now);
            // Insertion keeps equal times in list order.
            int at = taken++;
            while (at > 0 && out[at - 1].offset > offset)
            {
                out[at] = out[at - 1];
                --at;
            }
            out[at] = Due { offset, event.note, event.velocity, event.articulation, event.noteOn };
        }
        else
        {
            // kept never passes i, so the list closes up in place without overwriting an unread
            // event.
            events[(std::size_t) kept++] = event;
        }
    }
    eventCount = kept;
    now = end;
    return taken;
}

void Strummer::reset()
{
    pendingCount = 0;
    eventCount = 0;
    overflowed = false;
    strumOffset.fill (0);
    now = 0;
    down = true;
    random = Xorshift { randomSeed };
}
} // namespace corvane::guitar
