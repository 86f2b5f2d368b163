#pragma once

#include "dsp/biquad/Biquad.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::dsp
{
/** A chorus and ensemble block: up to eight modulated delay voices with feedback, a free or
    tempo-locked LFO of four shapes, a tone low-pass, three saturation characters, stereo width, a
    dry/wet mix, a three-band output equaliser and input and output gains. Double precision on float
    buffers, in place. Every stage fades in and out through a smoothed activity and costs nothing once
    faded out. Not thread-safe: the owner calls setParameters and process on the audio thread;
    allocates only in prepare. */
class TempoModulator
{
public:
    static constexpr int maxVoices = 8;
    static constexpr int divisionCount = 5;
    /** Beats per LFO cycle of each sync division, and the division's name. */
    static constexpr double divisionBeats[divisionCount] = { 0.5, 1.0, 2.0, 4.0, 8.0 };
    static constexpr const char* divisionNames[divisionCount] = { "1/8", "1/4", "1/2", "1/1", "2/1" };

    enum Shape : std::int32_t
    {
        sine = 0,
        triangle = 1,
        square = 2,
        random = 3,
    };

    enum Character : std::int32_t
    {
        clean = 0,
        warm = 1,
        vintage = 2,
        shimmer = 3,
    };

    /** Sanitised by setParameters: a field that is not finite takes its default, then every field is
        clamped to its range. */
    struct Settings
    {
        double rate = 0.6;              ///< free LFO rate, Hz, 0.05..8
        double depth = 3.0;             ///< ms, 0..10
        double delay = 12.0;            ///< centre delay, ms, 1..30
        double spread = 0.75;           ///< spread of the voices' LFO phases, cycles, 0..1
        double mix = 0.5;               ///< wet share, 0..1
        std::int32_t voices = 3;        ///< 1..8
        double feedback = 0.0;          ///< averaged wet into the lines, -0.95..0.95
        double stereoWidth = 1.0;       ///< 0..2, 1 leaves the wet image alone
        double tone = 20000.0;          ///< wet low-pass, Hz, 500..20000; 19999 and above is off
        double input = 0.0;             ///< dB, -24..24
        double output = 0.0;            ///< dB, -24..24
        double phase = 90.0;            ///< right channel's LFO offset, degrees, 0..360
        double eqLow = 0.0;             ///< low shelf, dB, -12..12
        double eqMid = 0.0;             ///< peak, dB, -12..12
        double eqHigh = 0.0;            ///< high shelf, dB, -12..12
        double colour = 0.0;            ///< character amount, 0..1
        std::int32_t shape = sine;      ///< 0..3
        std::int32_t character = clean; ///< 0..3
        std::int32_t division = 1;      ///< index into divisionBeats, 0..4
        double tempoBpm = 120.0;        ///< 30..300, used with sync
        bool sync = false;              ///< the LFO rate follows tempoBpm and division
    };

    /** Rates that are not finite run as 48000, others are clamped to 8000..384000. Sizes the lines
        and resets. */
    void prepare (double sampleRate);
    /** Snaps every smoothed value to its target and clears lines, filters and LFO. */
    void reset();
    /** Sanitises the record in place and takes it as the new target; takes effect through
        smoothing at the next process. */
    void setParameters (Settings& settings);
    /** Audio thread. In place; right may be null (mono: the left input feeds both lines and the
        average of both outputs goes to the left). hostPhases, when given, holds one LFO phase in
        cycles per sample and replaces the internal phase. Does nothing before prepare. */
    void process (float* left, float* right, int count, const double* hostPhases = nullptr);
    void processStereo (float* left, float* right, int count) { process (left, right, count); }
    /** Designs the six equaliser filters from the target band gains. */
    void updateEq();
    /** Sends every frame through the general path, never the steady runs; the same output. A seam
        for tests and benchmarks that compare the two. */
    void runFrameByFrame (bool yes) { frameByFrame = yes; }

    const Settings& settings() const { return target; }
    double sampleRate() const { return rate; }
    int lineLength() const { return (int) lines[0].size(); }
    double voiceWeight (int voice) const { return weights[(std::size_t) voice]; }
    /** The value a Random LFO holds for the voice and channel, -1..1. */
    double heldRandom (int voice, int channel) const { return voiceStates[slot (voice, channel)].held; }
    const BiquadCoefficients& eqCoefficients (int band) const
    {
        return eq[0][(std::size_t) band].coefficients;
    }

private:
    // The smoothed values, in one array so that a settled block skips them all.
    enum Smoothed : int
    {
        lfoRate,
        depthMs,
        delayMs,
        spreadCycles,
        mixShare,
        feedbackGain,
        widthAmount,
        toneHz,
        phaseDegrees,
        colourAmount,
        inputGain,
        outputGain,
        widthActive,
        toneActive,
        characterActive,
        shapeActive,
        eqActive,
        smoothedCount
    };
    using Values = std::array<double, smoothedCount>;
    static constexpr int steadyRun = 128;

    struct VoiceState
    {
        std::uint32_t random = 0;
        double held = 0.0;
        double previousFraction = 2.0; // above any fraction: the first sample draws
        double shapeValue = 0.0;
    };

    /** A voice and channel's LFO phase offset in cycles, with its sine and cosine. */
    struct Offset
    {
        double cycles = 0.0, sine = 0.0, cosine = 1.0;
    };

    static std::size_t slot (int voice, int channel) { return (std::size_t) (voice * 2 + channel); }
    Values targetValues() const;
    bool smoothTowards (const Values& goal);
    bool moveWeights();
    double shapeValue (VoiceState& state, double p, int shape);
    void takeOffsets (double spread, double degrees);
    /** Up to steadyRun frames from start once every value has settled, the shape is the sine and the
        phase is internal; the taps of a run are read before its frames are written. Returns the
        frames done. */
    int processSteadyRun (float* left, float* right, int start, int count);
    /** Frame n's input, sanitised and scaled by the input gain, into dry and (with the feedback)
        into the lines at the write position. */
    void takeFrame (const float* left, const float* right, int n, double* dry);
    /** The averaged wet of a frame through feedback, tone, character and width, mixed with the dry. */
    void finishWet (double* wet, const double* dry, double* out);
    /** A frame's wet through the tone low-pass and the character, as they are active. */
    void colourWet (double* wet);
    /** A steady run's frames from start on, their averaged wet sums given: what takeFrame, finishWet
        and finishFrame do frame by frame, a stage at a time over the run. Leaves phase and write. */
    void finishRun (float* left, float* right, int start, int frames,
                    std::array<std::array<double, steadyRun>, 2>& wet);
    /** finishRun's body, and its plain and AVX2 forms. */
    void finishStages (float* left, float* right, int start, int frames,
                       std::array<std::array<double, steadyRun>, 2>& wet);
    void finishRunPlain (float* left, float* right, int start, int frames,
                         std::array<std::array<double, steadyRun>, 2>& wet);
    void finishRunWide (float* left, float* right, int start, int frames,
                        std::array<std::array<double, steadyRun>, 2>& wet);
    /** process while the wet is faded out and feeds nothing back. */
    void processDryOnly (float* left, float* right, int count);
    /** A frame's output through the equaliser and the output gain into the buffers at n (the left
        alone holds the average when right is null); then the phase and write position move on. */
    void finishFrame (double* out, float* left, float* right, int n);

    double rate = 48000.0;
    double k20 = 0.0, k4 = 0.0;
    Settings target;
    Values smoothed {};
    Values lastGoal {};
    bool settled = false, weightsSettled = false;
    std::array<double, maxVoices> weights {};
    double inverseWeightSum = 1.0;
    int audibleVoices = 1; // past these every weight is below 1e-30
    std::array<std::vector<double>, 2> lines;
    std::size_t write = 0;
    double phase = 0.0;
    double rotationSin = 0.0, rotationCos = 1.0, stepSin = 0.0, stepCos = 1.0;
    int rotationLeft = 0;
    std::int32_t lastShape = sine, lastCharacter = clean;
    std::array<VoiceState, 2 * maxVoices> voiceStates {};
    std::array<Offset, 2 * maxVoices> offsets {};
    double offsetsSpread = -1.0, offsetsPhase = -1.0;
    std::array<double, 2> feedbackSamples {}, toneStates {}, vintageStates {}, shimmerStates {};
    double toneCoefficientFor = -1.0, toneCoefficient = 0.0;
    std::array<std::array<BiquadState, 3>, 2> eq {};
    std::array<double, 3> eqGains {};
    bool eqKnown = false;
    bool frameByFrame = false;
};
} // namespace corvane::dsp
