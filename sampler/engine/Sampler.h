#pragma once

#include "sampler/packs/Instrument.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane::sampler
{
/** One output pair; either side may be null. */
struct StereoBus
{
    float* left = nullptr;
    float* right = nullptr;
};

/** Plays a validated instrument: note events become voices that read samples or run generators,
    mixed into up to 64 stereo pairs. prepare runs on the pack-loader thread; everything else
    runs on the audio thread, allocates nothing and ignores out-of-range arguments. */
class Sampler
{
public:
    Sampler();
    ~Sampler();
    Sampler (Sampler&&) noexcept;
    Sampler& operator= (Sampler&&) noexcept;

    /** Consumes the instrument. Throws std::invalid_argument "Invalid sampler preparation limits",
        "Generator factory returned null" or a validation sentence; the old engine then stays. */
    void prepare (Instrument instrument, double sampleRate, int voices, int maxBlock, bool allowWorker);
    bool isPrepared() const { return impl != nullptr; }

    /** velocity in (0, 1], amount a linear gain in [0, 1]. */
    void noteOn (const std::uint64_t* candidates, std::size_t candidateCount, int note, int channel,
                 float velocity, float amount);
    /** releaseVelocity 0..127; 0 uses the note-on velocity. */
    void noteOff (int note, int channel, int releaseVelocity);
    void allNotesOff();
    void reset();
    /** Clears every bus for frames samples, then mixes the voices into them. */
    void render (const StereoBus* buses, std::size_t busCount, int frames);

    RegionTable regions() const;
    /** Overrides for the next noteOn only; a negative or non-finite value means none. */
    void setNextNoteEnvelope (double attackSeconds, double decaySeconds, double sustain);
    /** Replaces the pack's attack and release times (seconds; negative or not finite keeps the
        pack's) of sounding voices at once and of later ones when they start. Unchanged values do
        nothing. */
    void setEnvelopeOverride (double attackSeconds, double releaseSeconds);
    /** Replaces the pack's decay time (seconds) and sustain level (limited to 1) of voices that
        start later; a negative or non-finite value keeps the pack's. Sounding voices keep theirs
        until the attack or release override changes. */
    void setDecaySustain (double decaySeconds, double sustainLevel);
    /** On (as created), a sample set with several takes plays them by the pack's round-robin
        rule; off, always its first take. Notes started later follow it. */
    void setRoundRobin (bool on);
    bool roundRobin() const;
    /** The source slot's transpose in semitones, taken by voices that start later; ignored for a
        slot outside 0..15. */
    void setSlotTranspose (int slot, double semitones);
    void glidePitch (int channel, double semitones, double glideSeconds);
    /** 14-bit bend, ±2 semitones. */
    void pitchBend (int channel, int value);

    /** Voices now sounding. */
    int activeVoices() const;

    /** For tests and benchmarks: on, sample voices play every frame the plain way, one after
        another, the form the faster runs across frames must match bit for bit. Kept across
        prepare. */
    void renderFrameByFrame (bool on);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    bool frameByFrame = false;
};
} // namespace corvane::sampler
