#pragma once

#include "dsp/sequencer/StepSequencer.h"
#include "instruments/guitar/EngineSettings.h"
#include "instruments/guitar/Random.h"
#include "instruments/guitar/Strummer.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::guitar
{
/** Chord notes for the chord buttons: chord 0..5 (C, Am, F, G, Em, Dm), inversion 0..2, voicing
    0..2 (Open, Close, Drop 2), each clamped; writes at most 8 notes ascending, returns how many. */
int buildChord (int chord, int inversion, int voicing, int* out);

/** The keys' side of the guitar: which keys are held, what articulation a note gets, the strummer
    that plays them and the pattern engine that plays the held chord on the step clock. Audio
    thread only, except the read-only key tables. */
class Player
{
public:
    /** Pattern hits remember their notes until the step's release; each may add its octave. */
    static constexpr int patternCapacity = 32;
    static constexpr int clockEventCapacity = 32;

    void prepare (double sampleRate);
    /** Strummer, step clock, held keys and pattern state back to their start. */
    void reset();

    void handleNote (const EngineSettings& settings, bool isNoteOn, int note, int velocity, int position);
    int chooseArticulation (const EngineSettings& settings, int note, int velocity, double repeatMs,
                            bool legato);
    /** Host all-notes-off or all-sound-off: every key up, the strummer emptied. */
    void stopAll();
    /** Pattern play switched: the step clock and strummer restart; turned off, the keys are let go. */
    void patternToggled (bool nowOn);
    /** One pattern step for a block of n samples (only with pattern play on and n > 0). */
    void runPattern (const EngineSettings& settings, int n, const dsp::StepSequencer::HostPosition& host);
    /** Advances the key clock by a block. */
    void advance (int n) { now += n; }

    Strummer& strummer() { return strums; }
    dsp::StepSequencer& stepClock() { return clock; }
    /** The held-key tables; editors read them on the message thread. */
    bool isHeld (int key) const { return key >= 0 && key < 128 && held[(std::size_t) key].load (relaxed); }
    bool isPatternHeld (int key) const
    {
        return key >= 0 && key < 128 && patternHeld[(std::size_t) key].load (relaxed);
    }
    void clearHeld();
    int patternNoteCount() const { return patternCount; }

private:
    void remember (int note);
    void playPatternNote (const EngineSettings& settings, int note, int velocity, int offset, bool down);

    double sampleRate = 48000.0;
    std::int64_t now = 0;
    Strummer strums;
    dsp::StepSequencer clock;
    std::array<dsp::StepSequencer::Event, clockEventCapacity> clockEvents {};
    static constexpr auto relaxed = std::memory_order_relaxed;

    std::array<std::atomic<bool>, 128> held {};
    std::array<std::atomic<bool>, 128> patternHeld {};
    std::array<std::int64_t, 128> lastNoteOn {};
    static constexpr std::uint32_t seed = 88172645u;
    Xorshift random { seed };
    std::array<int, patternCapacity> patternNotes {};
    int patternCount = 0;
    std::int64_t stepCounter = 0;
    std::int64_t ghostCounter = 0;
};
} // namespace corvane::guitar
