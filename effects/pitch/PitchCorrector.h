#pragma once

#include "dsp/pitch/PitchTracker.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/pitch/ScaleQuantizer.h"
#include "effects/pitch/RetuneSmoother.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::pitch
{
/** Automatic pitch correction: the mono sum is tracked once per hop, the target note comes from the
    key and scale (or one fixed note), the correction glides toward it at the retune speed, and every
    channel is re-pitched by its own shifter. Output is late by latency() samples, dry and wet alike.
    Allocates only in prepare. */
class PitchCorrector
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double rangeLowHz = 80.0;    ///< shifters' lowest pitch; a lower tracked pitch counts as unvoiced
        double detectorMinHz = 55.0; ///< the tracker reaches down to the smaller of this and rangeLowHz
        double maxHz = 1200.0;
        std::size_t windowSize = 1024;
        std::size_t hopSize = 128;
        std::size_t lookBack = 4;     ///< tracker decision delay in hops
        std::size_t blockSize = 8192; ///< longest piece processed at once
        std::size_t channels = 2;     ///< shifters made, at least one
    };

    struct Parameters
    {
        int mode = 0; ///< 0 scale, 1 fixed note
        int key = 0;
        int scale = 0;
        std::uint16_t customMask = 0x0FFF;
        int note = 60;
        double referenceHz = 440.0;
        double amount = 1.0; ///< share of the correction applied, 0 ... 1
        double retuneMs = 20.0;
        double hysteresisCents = 25.0;
        double mix = 1.0; ///< share of the corrected signal, 0 ... 1
    };

    /** Throws std::invalid_argument, naming the first refused setting; then resets. */
    void prepare (const Settings& settings);
    /** The latency prepare would give these settings; throws as prepare does. Allocates. */
    static std::size_t latencyFor (const Settings& settings);
    /** Audio thread. Keeps the note memory and the glide. */
    void setParameters (const Parameters& parameters);
    /** Audio thread. In place or out of place; non-finite input is heard as silence. A call with more
        channels than shifters writes silence, so out-of-place outputs hold nothing stale. */
    void process (const float* const* in, float* const* out, std::size_t channels, std::size_t samples);
    void reset();

    std::size_t latency() const { return shifters.empty() ? 0 : shifters.front().latency(); }
    bool isPrepared() const { return !shifters.empty(); }
    const Settings& settings() const { return stored; }
    const Parameters& parameters() const { return current; }
    const dsp::PitchTracker& tracker() const { return pitchTracker; }
    const dsp::PsolaShifter& shifter (std::size_t index) const { return shifters[index]; }
    std::size_t shifterCount() const { return shifters.size(); }
    const RetuneSmoother& smoother() const { return retune; }

    /** Results of the last analysis. */
    bool voiced = false, belowRange = false;
    double voicedProbability = 0.0, detectedHz = 0.0, targetHz = 0.0, correctionCents = 0.0;
    int targetNote = -1;

private:
    void processPiece (const float* const* in, float* const* out, std::size_t channels, std::size_t offset,
                       std::size_t count);
    void analyse();

    Settings stored;
    Parameters current;
    dsp::PitchTracker pitchTracker;
    dsp::ScaleQuantizer quantizer;
    RetuneSmoother retune;
    std::vector<dsp::PsolaShifter> shifters;

    std::vector<float> analysisRing, frame;
    std::size_t analysisMask = 0, analysisWrite = 0;
    std::vector<float> dryRings, wetRows;
    std::size_t dryLength = 0, dryMask = 0, dryWrite = 0;
    std::size_t sinceAnalysis = 0;
};
} // namespace corvane::pitch
