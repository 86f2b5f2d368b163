/*
 * Audio of any length is cut into pieces that end at hop boundaries: each piece is added to a mono
 * ring for the tracker and re-pitched channel by channel, and each full hop starts one analysis
 * that sets the pitch the shifters use for the samples after it. The pieces and the analysis share
 * the ring positions, masks and shifter list that prepare lays out. Until a prepare has succeeded
 * the shifter list is empty, and process writes silence.
 */
#include "effects/pitch/PitchCorrector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::pitch
{
namespace
{
// Ring lengths are powers of two so that an index wraps with a mask instead of a division. 9000
// becomes 16384, an exact power stays as it is, and 0 gives 1.
std::size_t powerOfTwoAtLeast (std::size_t value)
{
    std::size_t size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

dsp::PsolaShifter::Settings shifterSettings (const PitchCorrector::Settings& settings)
{
    return { settings.sampleRate, settings.rangeLowHz, settings.maxHz, 8.0 };
}

double clampShare (double value)
{
    // A NaN fails the comparison and becomes 0, as a negative value does; 1.7 becomes 1.
    return value > 0.0 ? std::min (value, 1.0) : 0.0;
}
} // namespace

void PitchCorrector::prepare (const Settings& settings)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(settings.sampleRate > 0.0))
        throw std::invalid_argument ("PitchCorrector::prepare: sample rate must be positive");
    if (settings.hopSize == 0)
        throw std::invalid_argument ("PitchCorrector::prepare: hop size must be positive");
    if (settings.blockSize == 0)
        throw std::invalid_argument ("PitchCorrector::prepare: block size must be positive");

    dsp::PitchTracker::Settings trackerSettings;
    trackerSettings.sampleRate = settings.sampleRate;
    // The tracker may listen below the shifters' range: with a range from 95 Hz and a detector
    // floor of 55 Hz, a 70 Hz note can still be tracked, and analyse then marks it as below range.
    trackerSettings.minHz = std::min (settings.rangeLowHz, settings.detectorMinHz);
    trackerSettings.maxHz = settings.maxHz;
    trackerSettings.windowSize = settings.windowSize;
    trackerSettings.binCents = 10.0;
    trackerSettings.maxStep = 12;
    trackerSettings.lookBack = settings.lookBack;
    trackerSettings.stickiness = 0.99;
    trackerSettings.gateDb = -60.0;
    trackerSettings.thresholdCount = 100;
    // The analysis frames slide along the ring one hop at a time.
    trackerSettings.hopSize = settings.hopSize;
    pitchTracker.prepare (trackerSettings);

    // The new shifters are prepared aside and moved in afterwards, so a throw in this loop leaves
    // the shifter list as it was.
    std::vector<dsp::PsolaShifter> made (std::max<std::size_t> (1, settings.channels));
    for (auto& shifter : made)
        shifter.prepare (shifterSettings (settings));

    retune.prepare ({ settings.sampleRate, settings.hopSize, current.retuneMs, current.amount });

    stored = settings;
    shifters = std::move (made);
    const auto frameLength = pitchTracker.detector().frameLength();
    analysisRing.assign (powerOfTwoAtLeast (settings.blockSize + settings.hopSize + frameLength), 0.0f);
    analysisMask = analysisRing.size() - 1;
    frame.assign (frameLength, 0.0f);
    // Must follow the move of the shifters, because latency() asks the first one. A whole piece is
    // written to the dry ring before it is read back, so the ring has to hold a full piece plus
    // the delay: a block of 512 and a latency of 1000 ask for 1513 and get 2048.
    dryLength = powerOfTwoAtLeast (settings.blockSize + latency() + 1);
    dryMask = dryLength - 1;
    dryRings.assign (dryLength * shifters.size(), 0.0f);
    wetRows.assign (settings.blockSize * shifters.size(), 0.0f);
    setParameters (current);
    reset();
}

// Goes through the same shifterSettings as prepare, so both arrive at the same latency; the
// tracker adds nothing to it.
std::size_t PitchCorrector::latencyFor (const Settings& settings)
{
    dsp::PsolaShifter shifter;
    shifter.prepare (shifterSettings (settings));
    return shifter.latency();
}

void PitchCorrector::setParameters (const Parameters& parameters)
{
    current = parameters;
    current.amount = clampShare (parameters.amount);
    current.mix = clampShare (parameters.mix);
    current.retuneMs = parameters.retuneMs > 0.0 ? parameters.retuneMs : 0.0;

    dsp::ScaleQuantizer::Config config;
    config.mode = current.mode;
    config.key = current.key;
    config.scale = current.scale;
    config.customMask = current.customMask;
    config.note = current.note;
    config.referenceHz = current.referenceHz;
    config.hysteresisCents = current.hysteresisCents;
    try
    {
        quantizer.configure (config);
    }
    catch (const std::invalid_argument&)
    {
        // A refused configuration keeps the last good one; the audio thread must not unwind.
    }
    // Also reached after a refused configuration, so speed and amount still change while the
    // quantizer keeps its old rules.
    retune.setRetuneMs (current.retuneMs);
    retune.setAmount (current.amount);
}

void PitchCorrector::reset()
{
    pitchTracker.reset();
    quantizer.reset();
    retune.reset();
    for (auto& shifter : shifters)
        shifter.reset();
    std::fill (analysisRing.begin(), analysisRing.end(), 0.0f);
    std::fill (dryRings.begin(), dryRings.end(), 0.0f);
    analysisWrite = dryWrite = sinceAnalysis = 0;
    voiced = belowRange = false;
    voicedProbability = detectedHz = targetHz = correctionCents = 0.0;
    targetNote = -1;
}

void PitchCorrector::process (const float* const* in, float* const* out, std::size_t channels,
                              std::size_t samples)
{
    if (channels == 0)
        return;
    if (channels > shifters.size())
    {
        for (std::size_t channel = 0; channel < channels; ++channel)
            std::fill (out[channel], out[channel] + samples, 0.0f);
        return;
    }
    std::size_t done = 0;
    while (done < samples)
    {
        // Ending at the hop boundary puts each analysis at the same sample however the host splits
        // its blocks. With a hop of 128, 100 samples already counted and 300 to do, the pieces are
        // 28, 128, 128 and 16. The count is at least 1, since sinceAnalysis stays below the hop
        // here.
        const auto count = std::min ({ samples - done, stored.hopSize - sinceAnalysis, stored.blockSize });
        processPiece (in, out, channels, done, count);
        done += count;
        sinceAnalysis += count;
        if (sinceAnalysis >= stored.hopSize)
        {
            sinceAnalysis -= stored.hopSize;
            analyse();
        }
    }
}

void PitchCorrector::processPiece (const float* const* in, float* const* out, std::size_t channels,
                                   std::size_t offset, std::size_t count)
{
    // Every channel is read into its wet row before anything is written, so in place works; a
    // non-finite sample would stay in the rings and the tracker, so it enters as silence.
    for (std::size_t channel = 0; channel < channels; ++channel)
    {
        const float* source = in[channel] + offset;
        float* wet = wetRows.data() + channel * stored.blockSize;
        for (std::size_t i = 0; i < count; ++i)
            wet[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
    }

    // The mean, not the sum, so that two equal channels reach the tracker at the level of one.
    const float share = 1.0f / (float) channels;
    for (std::size_t i = 0; i < count; ++i)
    {
        float sum = 0.0f;
        for (std::size_t channel = 0; channel < channels; ++channel)
            sum += wetRows[channel * stored.blockSize + i];
        analysisRing[(analysisWrite + i) & analysisMask] = sum * share;
    }
    analysisWrite = (analysisWrite + count) & analysisMask;

    const auto delay = latency();
    const auto mix = (float) current.mix;
    for (std::size_t channel = 0; channel < channels; ++channel)
    {
        float* wet = wetRows.data() + channel * stored.blockSize;
        float* ring = dryRings.data() + channel * dryLength;
        for (std::size_t i = 0; i < count; ++i)
            ring[(dryWrite + i) & dryMask] = wet[i];
        // Overwrites the wet row in place, so the dry ring must have taken its copy first.
        shifters[channel].process (wet, wet, count);

        float* target = out[channel] + offset;
        for (std::size_t i = 0; i < count; ++i)
        {
            // Adding dryLength keeps the index from dropping below zero: position 10, delay 1000
            // and length 2048 read slot 1058.
            const float dry = ring[(dryWrite + i + dryLength - delay) & dryMask];
            // Mix 0 is the delayed input exactly, whatever the wet row holds.
            target[i] = mix > 0.0f ? dry * (1.0f - mix) + wet[i] * mix : dry;
        }
    }
    // Advanced only after the last channel, as they all write and read from the same position.
    dryWrite = (dryWrite + count) & dryMask;
}

void PitchCorrector::analyse()
{
    // The newest frame of the ring, in at most two straight runs.
    const auto length = frame.size();
    // With a ring of 16384, a write position of 100 and a frame of 1024, the frame starts at
    // 15460: 924 samples come from the end of the ring and 100 from its beginning.
    const auto start = (analysisWrite + analysisRing.size() - length) & analysisMask;
    const auto first = std::min (length, analysisRing.size() - start);
    std::copy_n (analysisRing.begin() + (std::ptrdiff_t) start, first, frame.begin());
    std::copy_n (analysisRing.begin(), length - first, frame.begin() + (std::ptrdiff_t) first);
    const auto estimate = pitchTracker.process (frame.data());

    voicedProbability = estimate.voicedProbability;
    voiced = estimate.voiced;
    belowRange = estimate.voiced && estimate.frequencyHz < stored.rangeLowHz;
    // The last test also catches a zero or NaN frequency, which would spoil the division and
    // logarithm below.
    if (!estimate.voiced || belowRange || !(estimate.frequencyHz > 0.0))
    {
        // The correction is handed to the smoother's decay instead of being set to zero here. A
        // voice below the range still reports its detected pitch, but no target.
        correctionCents = retune.decay();
        for (auto& shifter : shifters)
            shifter.setPitch (0.0, 0.0);
        detectedHz = estimate.voiced ? estimate.frequencyHz : 0.0;
        targetHz = 0.0;
        targetNote = -1;
        return;
    }
    const double f = estimate.frequencyHz;
    const double target = quantizer.quantize (f);
    const double corrected = retune.process (f, target);
    for (auto& shifter : shifters)
        shifter.setPitch (f, corrected);
    detectedHz = f;
    targetHz = target;
    targetNote = quantizer.previousNote();
    // Measured from the pitch given to the shifters, not from the target, so it shows the glide
    // and the amount: 430 Hz moved to 440 Hz is about 39.8 cents.
    correctionCents = 1200.0 * std::log2 (corrected / f);
}
} // namespace corvane::pitch
