#pragma once

#include "instruments/qsynth/SynthSettings.h"
#include "sampler/voices/Envelope.h"
#include "sampler/voices/VoicePool.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::synth
{
/** One voice's running state: its envelope, oscillator phases, filter integrators and the pitch,
    frequency, table level and phase step each oscillator last worked out. */
struct Voice
{
    sampler::Envelope envelope;
    double phase1 = 0.0, phase2 = 0.0;
    std::array<double, 2> filterState {};
    double pitch1 = 0.0, pitch2 = 0.0; ///< semitones from A4; NaN forces a recomputation
    double frequency1 = 0.0, frequency2 = 0.0;
    double increment1 = 0.0, increment2 = 0.0;
    std::int32_t level1 = 0, level2 = 0;
};

/** The 16-voice subtractive synthesizer: two band-limited oscillators, a state-variable filter
    moved by one shared LFO and the mod wheel, an amplitude envelope that may bend the pitch, and
    a soft clip at the output. Renders one mono channel. Audio thread; allocates only in prepare. */
class Engine
{
public:
    static constexpr int voiceCount = 16;
    static constexpr int tableLevels = 8;
    static constexpr int tableSize = 2048;

    void setSettings (const VoiceSettings& settings);
    /** Rates that are not finite or not above 0 run as 48000. Builds the tables and the pool. */
    void prepare (double sampleRate);
    void reset();

    /** Notes 0..127, channels 1..16; a velocity that is not finite is ignored, others clamp to 0..1. */
    void noteOn (int note, int channel, float velocity);
    void noteOff (int note, int channel);
    /** Channel 0 reaches every channel; hard frees the voices at once, soft releases them. */
    void allNotesOff (int channel, bool hard);
    void pitchWheel (int channel, int value);
    void modWheel (int channel, int value);

    void render (float* out, int count);

    bool isNoteHeld (int note) const;
    int activeVoiceCount() const;
    int stealCount() const { return steals; }

    const Voice& voice (int index) const { return voices[(std::size_t) index]; }
    const sampler::VoicePool& voicePool() const { return pool; }
    double sampleRate() const { return rate; }
    /** Table t (0 saw, 1 square) at level l, 2049 points. */
    const float* table (int t, int l) const { return tables[(std::size_t) t][(std::size_t) l].data(); }

private:
    using Table = std::array<float, tableSize + 1>;

    void clearVoices();
    void applyEnvelopes();
    void renderChunk (float* out, int count);
    void renderChannel (int channel, int count, double damping);

    static constexpr int chunkSize = 128;

    VoiceSettings settings;
    std::array<Voice, voiceCount> voices {};
    sampler::VoicePool pool;
    std::array<float, voiceCount> velocities {};
    std::array<std::array<Table, tableLevels>, 2> tables {};
    /** At one level and point, both tables' values, each followed by its slope to the next. */
    struct alignas (32) PointPair
    {
        double sawPoint, sawSlope, squarePoint, squareSlope;
    };
    /** Levels in order, points 0..2047 in order: read whole, one load gives both values a lane
        interpolates between. */
    std::vector<PointPair> points;
    /** Levels in order, points 0..2048 in order, each point the saw's value and the square's: a
        point and the next, both tables', lie in one load. */
    std::vector<float> pointPairs;
    std::array<float, 16> bend {};
    std::array<float, 16> wheel {};
    double rate = 48000.0;
    double lfoPhase = 0.0;
    float smoothedGain = 0.5f;
    float smoothedCutoff = 2500.0f;
    std::uint64_t clock = 0;
    std::int32_t steals = 0;
    bool prepared = false;

    // Per chunk: the glides, the LFO, one channel's filter coefficients and the voices' sum.
    std::array<float, chunkSize> gains {}, cutoffs {};
    std::array<double, chunkSize> lfoOctaves {}, filterG {}, filterScale {}, outputs {};
    /** Per sample, what each of four lanes has summed, and per group of four voices their envelopes. */
    std::array<std::array<double, 4>, chunkSize> laneSums {};
    std::array<std::array<std::array<double, 4>, chunkSize>, voiceCount / 4> laneEnvelopes {};
    /** Per sample and group of four voices, their oscillators' sum before the filters. */
    std::array<std::array<std::array<double, 4>, chunkSize>, voiceCount / 4> laneWaves {};
    /** Per sample, a group's sine oscillators' values, one row per oscillator. */
    std::array<std::array<std::array<double, 4>, chunkSize>, 2> sineRows {};
    /** Per sample, with the envelope on the pitch, one voice's two pitches and their ratios to A4. */
    std::array<std::array<double, chunkSize>, 2> bendPitches {}, bendRatios {};
    double lastFrequency = -1.0, lastG = 0.0;
};
} // namespace corvane::synth
