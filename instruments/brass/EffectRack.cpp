/*
 * Runs five stereo effects in series, in place, and fades each one in and out so that switching
 * does not click. Settings select a fixed row of values per stage, which configure turns into
 * coefficients and sample counts for the current rate. The audio path then skips stages that
 * sleep, keeps a dry copy for each one that runs, and blends the two. Each stage's mix and idle
 * count decide when it may sleep and be cleared. prepare has to come before processing, as it
 * sizes the dry buffers and sets the rate.
 */
#include "instruments/brass/EffectRack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::brass
{
namespace
{
constexpr const char* stageNames[EffectRack::stageCount] = { "EQ", "Compressor", "Chorus", "Delay",
                                                             "Reverb" };
// Only the EQ has four types. The fourth name of the other stages is padding, and their value
// tables have three rows, so these counts keep an index inside them.
constexpr int typeCounts[EffectRack::stageCount] = { 4, 3, 3, 3, 3 };
constexpr const char* typeNames[EffectRack::stageCount][4] = {
    { "Warm", "Bright", "Mellow", "Presence" },
    { "Gentle", "Punch", "Limiter", "" },
    { "Light", "Wide", "Lush", "" },
    { "Slap", "Eighth", "Dotted", "" },
    { "Room", "Plate", "Hall", "" },
};
// Seconds a stage goes on running after it is switched off, the same for each of its types.
// configure converts them to samples: 6.0 at 48000 Hz is 288000.
constexpr double tails[EffectRack::stageCount] = { 0.05, 0.05, 0.2, 6.0, 6.0 };

// The low shelf has only a gain here, as eqDesign fixes its frequency at 200 Hz. A gain of 0 dB
// leaves that section flat.
struct EqType
{
    double lowGain, peakHz, peakGain, peakQ, highHz, highGain;
};
constexpr EqType eqTypes[4] = {
    { 2.0, 1000.0, 0.0, 1.0, 6000.0, -2.0 },
    { 0.0, 2500.0, 1.5, 1.0, 4000.0, 3.0 },
    { 0.0, 3000.0, -2.5, 0.9, 8000.0, -4.0 },
    { -1.0, 2000.0, 3.0, 1.1, 7000.0, 0.0 },
};

// The amount sets threshold, slope and make-up gain together through compressorCurve; 0.85 gives a
// threshold of -26.4 dB and a ratio of 5.25 to 1.
struct CompressorType
{
    double amount, attackSeconds, releaseSeconds;
};
constexpr CompressorType compressorTypes[3] = { { 0.25, 0.02, 0.2 },
                                                { 0.5, 0.01, 0.12 },
                                                { 0.85, 0.001, 0.08 } };

struct ChorusType
{
    double rate, depthMs, delayMs, spread, mix;
    std::int32_t voices;
};
constexpr ChorusType chorusTypes[3] = {
    { 0.5, 2.0, 10.0, 0.6, 0.25, 3 },
    { 0.7, 3.5, 12.0, 1.0, 0.4, 3 },
    { 0.4, 5.0, 14.0, 0.9, 0.5, 4 },
};

struct DelayType
{
    double level, timeSeconds, feedback;
};
// Times are fixed and do not follow a tempo: 0.25 s and 0.375 s are an eighth and a dotted eighth
// at 120 beats per minute.
constexpr DelayType delayTypes[3] = { { 0.25, 0.09, 0.1 }, { 0.3, 0.25, 0.3 }, { 0.3, 0.375, 0.35 } };

struct ReverbType
{
    double decay, size, damping, preDelayMs;
};
constexpr ReverbType reverbTypes[3] = { { 0.6, 0.5, 7000.0, 6.0 },
                                        { 1.6, 0.8, 9000.0, 12.0 },
                                        { 2.6, 1.2, 5000.0, 24.0 } };

// A mix below this, -80 dB, counts as silent. Fading from 1 with the 20 ms constant takes about
// 184 ms to get there.
constexpr double quiet = 1e-4;

// Only the type is clamped; the stage must already be in range, as it indexes the table.
int clampType (int stage, int type)
{
    return std::clamp (type, 0, typeCounts[stage] - 1);
}

// One-pole smoothing step per sample: after the given time about 63% of the distance to the target
// is covered. For 0.02 s at 48000 Hz it is about 0.00104.
double coefficientFor (double seconds, double rate)
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}
} // namespace

const char* EffectRack::stageName (int stage)
{
    return stageNames[clampStage (stage)];
}

int EffectRack::typeCount (int stage)
{
    return typeCounts[clampStage (stage)];
}

const char* EffectRack::typeName (int stage, int type)
{
    const int s = clampStage (stage);
    return typeNames[s][clampType (s, type)];
}

double EffectRack::tailSeconds (int stage)
{
    return tails[clampStage (stage)];
}

EffectRack::Curve EffectRack::compressorCurve (double amount)
{
    const double threshold = -6.0 - 24.0 * amount;
    const double slope = 1.0 - 1.0 / (5.0 * amount + 1.0);
    return { threshold, slope, -threshold * slope * 0.4 };
}

std::array<dsp::BiquadCoefficients, 3> EffectRack::eqDesign (int type, double sampleRate)
{
    const auto& t = eqTypes[clampType (eqStage, type)];
    // Every frequency stays below 0.45 of the rate, the low shelf's too.
    const dsp::FrequencyClamp clamp { 1.0, 0.45, std::numeric_limits<double>::infinity() };
    // At 48000 Hz the limit is 21600 Hz and no table value is touched; at 8000 Hz it is 3600 Hz,
    // which pulls the 4000 Hz shelf down.
    const double limit = 0.45 * sampleRate;
    return {
        dsp::Biquad::section (dsp::BiquadShape::lowShelf, std::min (limit, 200.0), t.lowGain,
                              dsp::Biquad::shelfQ (t.lowGain, 1.0), sampleRate, clamp),
        dsp::Biquad::section (dsp::BiquadShape::peak, std::min (limit, t.peakHz), t.peakGain, t.peakQ,
                              sampleRate, clamp),
        dsp::Biquad::section (dsp::BiquadShape::highShelf, std::min (limit, t.highHz), t.highGain,
                              dsp::Biquad::shelfQ (t.highGain, 1.0), sampleRate, clamp),
    };
}

EffectRack::EffectRack()
{
    echo.setParameters (0.0, 0.375, 0.35);
}

// The order matters: the rate feeds configure, and configure sets the tails that reset copies into
// the idle counts. An unusable rate falls back to 48000.
void EffectRack::prepare (double sampleRate, int maximumBlockSize)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // At least one sample, because processAwake advances by this length and a step of 0 would
    // never end its loop.
    const auto length = (std::size_t) std::max (1, maximumBlockSize);
    dryLeft.assign (length, 0.0f);
    dryRight.assign (length, 0.0f);
    modulator.prepare (rate);
    echo.prepare (rate);
    hall.prepare (rate);
    k20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    for (int s = 0; s < stageCount; ++s)
        configure (s);
    reset();
}

void EffectRack::reset()
{
    for (int s = 0; s < stageCount; ++s)
    {
        clearStage (s);
        // A cleared stage starts asleep: nothing of it is left to ring out.
        stages[(std::size_t) s].mix = 0.0;
        stages[(std::size_t) s].idle = stages[(std::size_t) s].tail;
    }
    asleep = true;
}

// Clears only the running signal state; coefficients and settings stay, so the stage can run again
// without configure.
void EffectRack::clearStage (int stage)
{
    switch (stage)
    {
        case eqStage:
            for (auto& channel : eqFilters)
                for (auto& filter : channel)
                    filter.reset();
            break;
        case compressorStage:
            envelope = 0.0;
            gainDb = 0.0;
            break;
        case chorusStage:
            modulator.reset();
            break;
        case delayStage:
            echo.reset();
            break;
        default:
            hall.reset();
            break;
    }
}

// Applies the stored type at the current rate, so it is needed after either changes. For the EQ
// only the coefficients are replaced; the filters keep their history and the sound carries on.
void EffectRack::configure (int stage)
{
    const int type = clampType (stage, applied.type[(std::size_t) stage]);
    switch (stage)
    {
        case eqStage:
        {
            const auto design = eqDesign (type, rate);
            for (auto& channel : eqFilters)
                for (std::size_t f = 0; f < 3; ++f)
                    channel[f].coefficients = design[f];
            break;
        }
        case compressorStage:
        {
            const auto& t = compressorTypes[type];
            compAmount = t.amount;
            curve = compressorCurve (t.amount);
            attackCoefficient = coefficientFor (t.attackSeconds, rate);
            releaseCoefficient = coefficientFor (t.releaseSeconds, rate);
            break;
        }
        case chorusStage:
        {
            const auto& t = chorusTypes[type];
            dsp::TempoModulator::Settings modulation;
            modulation.rate = t.rate;
            modulation.depth = t.depthMs;
            modulation.delay = t.delayMs;
            modulation.spread = t.spread;
            modulation.mix = t.mix;
            modulation.voices = t.voices;
            modulation.feedback = 0.0;
            modulation.stereoWidth = 1.0;
            modulation.tone = 20000.0;
            modulation.input = modulation.output = 0.0;
            modulation.phase = 90.0;
            modulation.eqLow = modulation.eqMid = modulation.eqHigh = 0.0;
            modulation.colour = 0.0;
            modulation.shape = dsp::TempoModulator::sine;
            modulation.character = dsp::TempoModulator::clean;
            modulation.division = 1;
            modulation.tempoBpm = 120.0;
            modulation.sync = false;
            modulator.setParameters (modulation);
            break;
        }
        case delayStage:
        {
            const auto& t = delayTypes[type];
            echo.setParameters (t.level, t.timeSeconds, t.feedback);
            break;
        }
        default:
        {
            const auto& t = reverbTypes[type];
            dsp::FdnReverb::Settings room;
            room.decay = t.decay;
            room.size = t.size;
            room.damping = t.damping;
            room.preDelayMs = t.preDelayMs;
            // Fully wet, because processAwake adds the dry signal and sets the reverb's level
            // itself.
            room.mix = 1.0;
            room.width = 1.0;
            room.diffusion = 0.9;
            hall.setParameters (room);
            break;
        }
    }
    stages[(std::size_t) stage].tail = (std::int64_t) std::llround (tails[stage] * rate);
}

void EffectRack::setSettings (const RackSettings& next)
{
    for (int s = 0; s < stageCount; ++s)
    {
        // Clamping before the comparison keeps an out-of-range type from reconfiguring on each
        // call: 7 for the reverb becomes 2 and then matches the stored 2.
        const int type = clampType (s, next.type[(std::size_t) s]);
        if (type != applied.type[(std::size_t) s])
        {
            applied.type[(std::size_t) s] = type;
            configure (s);
        }
    }
    applied.power = next.power;
    applied.on = next.on;
    // Worked out again only once the new power and switches are stored.
    anyLive = false;
    for (int s = 0; s < stageCount; ++s)
        anyLive = anyLive || live (s);
}

bool EffectRack::stageAwake (int stage) const
{
    const int s = clampStage (stage);
    const auto& state = stages[(std::size_t) s];
    // A stage that is switched off stays awake until its fade is inaudible and its tail has run
    // out. For the short EQ tail of 0.05 s the fade takes longer; for the delay the 6 s tail
    // decides.
    return live (s) || state.mix >= quiet || state.idle < state.tail;
}

void EffectRack::runCompressor (float* left, float* right, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Both channels share the louder one's peak and get the same gain, so the stereo image
        // does not shift.
        const double peak = std::max (std::abs ((double) left[i]), std::abs ((double) right[i]));
        envelope += (peak - envelope) * (peak > envelope ? attackCoefficient : releaseCoefficient);
        // The floor of 1e-6, or -120 dB, keeps the logarithm finite in silence.
        const double level = 20.0 * std::log10 (std::max (envelope, 1e-6));
        const double target =
            (level > curve.thresholdDb ? -curve.slope * (level - curve.thresholdDb) : 0.0) + curve.makeUpDb;
        // Falling gain means more compression and uses the attack time; rising gain uses the
        // release. Below the threshold the target is the make-up gain, not 0 dB.
        gainDb += (target - gainDb) * (target < gainDb ? attackCoefficient : releaseCoefficient);
        const auto gain = (float) std::pow (10.0, gainDb / 20.0);
        left[i] *= gain;
        right[i] *= gain;
    }
}

void EffectRack::runStage (int stage, float* left, float* right, int count)
{
    switch (stage)
    {
        case eqStage:
            for (int i = 0; i < count; ++i)
            {
                double l = left[i], r = right[i];
                // The three sections run in series, and each channel has its own filters because
                // they carry history.
                for (std::size_t f = 0; f < 3; ++f)
                {
                    l = eqFilters[0][f].processFlushingTiny (l);
                    r = eqFilters[1][f].processFlushingTiny (r);
                }
                left[i] = (float) l;
                right[i] = (float) r;
            }
            break;
        case compressorStage:
            runCompressor (left, right, count);
            break;
        case chorusStage:
            modulator.processStereo (left, right, count);
            break;
        case delayStage:
            echo.process (left, right, count);
            break;
        default:
        {
            float* channels[2] = { left, right };
            hall.process (channels, 2, count);
            break;
        }
    }
}

void EffectRack::processAwake (float* left, float* right, int count)
{
    const int room = (int) dryLeft.size();
    // Blocks longer than the dry buffers are split: 1200 samples with room for 512 run as 512, 512
    // and 176.
    for (int start = 0; start < count; start += room)
    {
        const int n = std::min (room, count - start);
        float* l = left + start;
        float* r = right + start;
        for (int s = 0; s < stageCount; ++s)
        {
            if (!stageAwake (s))
                continue;
            auto& state = stages[(std::size_t) s];
            // runStage overwrites its input, so the blend below needs this copy. It holds the
            // previous stage's output, not the rack's input.
            std::copy (l, l + n, dryLeft.begin());
            std::copy (r, r + n, dryRight.begin());
            runStage (s, l, r, n);
            const double target = live (s) ? 1.0 : 0.0;
            double mix = state.mix;
            if (s == reverbStage)
            {
                for (int i = 0; i < n; ++i)
                {
                    mix += (target - mix) * k20;
                    // The reverb is added on top of the full dry signal, at a quarter of its level
                    // when faded in, whereas the other stages crossfade from dry to processed.
                    const auto wet = (float) (0.25 * mix);
                    l[i] = dryLeft[(std::size_t) i] + l[i] * wet;
                    r[i] = dryRight[(std::size_t) i] + r[i] * wet;
                }
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    mix += (target - mix) * k20;
                    const auto share = (float) mix;
                    l[i] = dryLeft[(std::size_t) i] + (l[i] - dryLeft[(std::size_t) i]) * share;
                    r[i] = dryRight[(std::size_t) i] + (r[i] - dryRight[(std::size_t) i]) * share;
                }
            }
            state.mix = mix;
            if (live (s))
            {
                // idle counts the samples since the stage was last on, so it stays at 0 here.
                state.idle = 0;
                continue;
            }
            state.idle += n;
            // Clearing at the end of the tail keeps old sound from returning when the stage is
            // switched on again.
            if (state.idle >= state.tail && state.mix < quiet)
                clearStage (s);
        }
    }
    // Decided after the whole block, since a stage may have finished its tail in the last piece.
    asleep = true;
    for (int s = 0; s < stageCount; ++s)
        asleep = asleep && !stageAwake (s);
}
} // namespace corvane::brass
