/*
 * Turns the held keys into a single line of note-ons and note-offs timed by a step clock. Pressing
 * and releasing keys only edits an unsorted list; each stretch of audio then asks the clock for
 * its step events, ends the sounding note at each one and picks the next from a sorted copy of
 * that list. The sounding note and the pattern position carry over between stretches, so a note
 * may end in a later stretch than it began.
 */
#include "instruments/qkeys/audio/Arpeggiator.h"

#include <algorithm>

namespace corvane::qkeys
{
void Arpeggiator::prepare (double sampleRate)
{
    clock.prepare (sampleRate);
    reset();
}

void Arpeggiator::reset()
{
    clock.reset();
    clockStopped = true;
    sounding = -1;
    held = 0;
    stepCounter = 0;
    wasRunning = false;
    // Reseeding makes the random direction repeat the same draws after each reset.
    randomState = randomSeed;
    atRest = true;
}

void Arpeggiator::hold (int note, int velocity)
{
    velocity = std::clamp (velocity, 0, 127);
    for (int i = 0; i < held; ++i)
        if (heldKeys[(size_t) i].note == note)
        {
            // The key keeps its order number, so pressing it again does not move it in the
            // as-played pattern.
            heldKeys[(size_t) i].velocity = velocity;
            return;
        }

    if (held < maxHeld)
        heldKeys[(size_t) held++] = { note, velocity, ++orderCounter };
}

void Arpeggiator::release (int note)
{
    const auto end = heldKeys.begin() + held;
    // Entries from held onwards are leftovers after this and must not be read.
    const auto kept =
        std::remove_if (heldKeys.begin(), end, [note] (const HeldKey& key) { return key.note == note; });
    held = static_cast<int> (kept - heldKeys.begin());
}

Arpeggiator::Choice Arpeggiator::chooseNext (const Settings& settings)
{
    std::array<HeldKey, maxHeld> sorted {};
    std::copy (heldKeys.begin(), heldKeys.begin() + held, sorted.begin());
    const bool byOrder = settings.direction == asPlayed;
    std::sort (sorted.begin(), sorted.begin() + held,
               [byOrder] (const HeldKey& a, const HeldKey& b)
               { return byOrder ? a.order < b.order : a.note < b.note; });

    std::array<int, 3 * maxHeld> sequence {};
    int n = 0;
    const auto octaves = std::clamp (settings.octaves, 1, 3);
    // Keys 60 and 64 over two octaves give 60, 64, 72, 76. Notes above 127 are dropped, so n can
    // be less than held times octaves.
    for (int octave = 0; octave < octaves; ++octave)
        for (int i = 0; i < held; ++i)
            if (const auto note = sorted[(size_t) i].note + 12 * octave; note <= 127)
                sequence[(size_t) n++] = note;
    if (n == 0)
        return {};

    const auto s = static_cast<std::uint32_t> (stepCounter);
    const auto count = static_cast<std::uint32_t> (n);
    std::uint32_t index = s % count;
    if (settings.direction == down)
        index = count - 1 - s % count;
    else if (settings.direction == upDown)
    {
        // Four notes give a period of 6 and the indices 0, 1, 2, 3, 2, 1, so neither end is played
        // twice running. A single note needs its own case, as the formula would give a period of 0
        // to divide by.
        const auto period = n == 1 ? 1u : 2 * count - 2;
        const auto c = s % period;
        index = c < count ? c : period - c;
    }
    else if (settings.direction == random)
    {
        // These shifts never turn a nonzero state into zero, where the generator would stick, so
        // the seed must be nonzero.
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        index = randomState % count;
    }
    ++stepCounter;

    Choice choice { sequence[index], 100 };
    for (int i = 0; i < held; ++i)
        if (heldKeys[(size_t) i].note == choice.note)
            choice.velocity = heldKeys[(size_t) i].velocity;
    return choice;
}

int Arpeggiator::run (int count, const Settings& settings, const HostPosition& host, Event* events,
                      int capacity)
{
    int written = 0;
    const auto emit = [&] (int note, int velocity, int offset, bool off)
    {
        if (written < capacity)
            events[written++] = { note, velocity, offset, off };
    };
    const auto stopSounding = [&] (int offset)
    {
        if (sounding >= 0)
            emit (sounding, 0, offset, true);
        sounding = -1;
    };

    const auto capacityOfClock = static_cast<int> (clockEvents.size());
    dsp::StepSequencer::Settings clockSettings;
    clockSettings.laneCount = 1;
    clockSettings.tempoBpm = settings.tempoBpm;
    clockSettings.stepsPerBeat = settings.stepsPerBeat;
    clockSettings.swingPercent = settings.swingPercent;
    clockSettings.gate = settings.gate;
    clockSettings.syncToHost = settings.followHost;

    if (!settings.on || held == 0)
    {
        stopSounding (0);
        // A clock stopped already has nothing to clear.
        if (!clockStopped)
        {
            clockSettings.playing = false;
            clock.process (count, clockSettings, host, clockEvents.data(), capacityOfClock);
            clockStopped = true;
        }
        // Letting go of all keys while switched on keeps the pattern position; only switching off
        // returns it to the start.
        if (!settings.on)
            stepCounter = 0;
        wasRunning = settings.on;
        atRest = !settings.on;
        return written;
    }

    clockSettings.playing = true;
    clockStopped = false;
    const auto steps = clock.process (count, clockSettings, host, clockEvents.data(), capacityOfClock);
    // One step can write a note-off and a note-on, so it is taken only with room for both.
    for (int i = 0; i < steps && capacity - written >= 2; ++i)
    {
        const auto& step = clockEvents[(size_t) i];
        // Ending the old note first keeps the line to one voice, even when no clock note-off came
        // between two steps.
        stopSounding (step.offset);
        if (step.noteOff)
            continue;

        if (const auto next = chooseNext (settings); next.note >= 0)
        {
            // Key velocity is squeezed into 64..127 before the step level scales it: velocity 100
            // at level 64 gives 114 * 64 / 127 = 57. The lower limit of 1 keeps a note-on from
            // reaching 0.
            const auto velocity = std::clamp ((next.velocity / 2 + 64) * step.velocity / 127, 1, 127);
            emit (next.note, velocity, step.offset, false);
            sounding = next.note;
        }
    }

    wasRunning = true;
    atRest = false;
    return written;
}
} // namespace corvane::qkeys
