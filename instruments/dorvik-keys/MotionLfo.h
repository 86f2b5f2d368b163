#pragma once

#include <cstdint>

namespace corvane::keys
{
/** The one LFO that sweeps the chorus and drives the tremolo, so the two move together. Audio
    thread; allocates nothing. */
class MotionLfo
{
public:
    enum Shape : std::int32_t
    {
        sine = 0,
        triangle = 1,
        risingSaw = 2,
        fallingSaw = 3,
        square = 4,
        randomHold = 5,
    };

    struct Settings
    {
        std::int32_t shape = sine; ///< any other number holds 0
        bool tempoSync = false;
        double rateHz = 1.0;        ///< at least 0
        double beatsPerCycle = 1.0; ///< at least 0.000001, with tempo sync
        double phaseOffset = 0.0;   ///< cycles, wrapped into 0..1
        bool retrigger = false;     ///< carried for the settings' owners; the keys never set it
    };

    /** A rate that is not above 0 runs as 44100 Hz; the phase and held value start at 0. */
    void prepare (double sampleRate);
    /** Phase 0 and a fresh random value. */
    void reset();
    void setSettings (const Settings& settings);
    void setTempo (double bpm);

    /** One sample on; the value at the new phase. A wrap of the offset phase draws a new random value. */
    float advance();
    /** advance without computing the value, for a caller that reads only the phase. */
    void step();
    /** n steps of step, the offset phase after each in phases. */
    void run (double* phases, int n);
    /** The offset phase, 0..1. */
    double phase() const;
    float valueAt (double q) const;

private:
    void draw();
    void updateIncrement();

    Settings settings;
    double rate = 44100.0;
    double position = 0.0;
    double tempo = 120.0;
    double increment = 1.0 / 44100.0; ///< cycles per sample
    double randomValue = 0.0;
    std::uint32_t randomState = 2654435769u;
};
} // namespace corvane::keys
