#pragma once

#include "dsp/sequencer/StepSequencer.h"

#include <array>
#include <cstdint>

namespace corvane::qkeys
{
/** Plays the held keys one per step of a 16-step pattern (row 0 of the step clock): each step's
    level 0..127 scales the velocity, 0 rests. The step counter moves only on notes chosen, so rests
    do not shift the direction pattern. Audio thread, except prepare; allocates nothing. */
class Arpeggiator
{
public:
    static constexpr int maxHeld = 16;
    static constexpr int maxEvents = 32;
    static constexpr std::uint32_t randomSeed = 0x2545F491u;

    enum Direction : std::int32_t
    {
        up = 0,
        down = 1,
        upDown = 2,
        random = 3,
        asPlayed = 4,
    };

    /** Gathered from the parameters for each stretch. */
    struct Settings
    {
        // The defaults are the parameters' defaults.
        bool on = false;
        std::int32_t stepsPerBeat = 2; // 1, 2, 4 or 8
        double swingPercent = 0.0;
        double tempoBpm = 120.0;
        bool followHost = true;
        std::int32_t direction = up;
        std::int32_t octaves = 1; // used clamped to 1..3
        double gate = 0.8;        // fraction of a step
    };

    using HostPosition = dsp::StepSequencer::HostPosition;

    struct Event
    {
        std::int32_t note = 0;
        std::int32_t velocity = 0;
        std::int32_t offset = 0; // samples into the stretch
        bool off = false;
    };

    /** Not on the audio thread: prepares the step clock, then resets. */
    void prepare (double sampleRate);

    /** Forgets the held keys and the sounding note and restarts the pattern. */
    void reset();

    /** A pressed key; a key held already takes the new velocity, a 17th key is ignored. */
    void hold (int note, int velocity);
    void release (int note);

    /** The note events of one stretch of count samples, at most capacity, in time order. */
    int process (int count, const Settings& settings, const HostPosition& host, Event* events, int capacity)
    {
        // Switched off and at rest already: nothing to do and nothing to write, where a store into the
        // arpeggiator could stand in the way of the caller's own loads and stores.
        if (!settings.on & atRest)
            return 0;
        return run (count, settings, host, events, capacity);
    }

    /** Level 0..127 of a step of the clock (row and step 0..15). Any thread. */
    void setStep (int row, int step, int level) { clock.setStep (row, step, level); }
    int stepLevel (int step) const { return clock.velocityAt (0, step); }
    /** The clock's step for display, -1 while stopped. Any thread. */
    int currentStep() const { return clock.currentStep(); }

    int heldCount() const { return held; }
    bool isHeld (int note) const
    {
        for (int i = 0; i < held; ++i)
            if (heldKeys[(std::size_t) i].note == note)
                return true;
        return false;
    }
    int soundingNote() const { return sounding; }
    bool running() const { return wasRunning; }

private:
    struct HeldKey
    {
        std::int32_t note = 0;
        std::int32_t velocity = 0;
        std::int32_t order = 0;
    };

    struct Choice
    {
        int note = -1;
        int velocity = 0;
    };

    int run (int count, const Settings& settings, const HostPosition& host, Event* events, int capacity);
    Choice chooseNext (const Settings& settings);

    dsp::StepSequencer clock;
    std::array<HeldKey, maxHeld> heldKeys {};
    int held = 0;
    std::int32_t orderCounter = 0;
    std::uint32_t randomState = randomSeed;
    std::int32_t stepCounter = 0;
    int sounding = -1;
    bool wasRunning = false;
    bool clockStopped = true;
    // Nothing sounding, the clock stopped, the pattern at step 0 and not running, as of the last run.
    bool atRest = true;
    std::array<dsp::StepSequencer::Event, 64> clockEvents {};
};
} // namespace corvane::qkeys
