#include "effects/space/RoomEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::space
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double speedOfSound = 343.0;

struct NumericField
{
    double RoomSettings::*field;
    double minimum, maximum;
};

// The fields that glide, with their ranges; the defaults come from RoomSettings itself.
constexpr NumericField numericFields[] = {
    { &RoomSettings::size, 0.0, 1.0 },       { &RoomSettings::predelay, 0.0, 250.0 },
    { &RoomSettings::width, 0.0, 2.0 },      { &RoomSettings::damping, 1000.0, 20000.0 },
    { &RoomSettings::brightness, 0.0, 1.0 }, { &RoomSettings::diffusion, 0.0, 1.0 },
    { &RoomSettings::early, -60.0, 6.0 },    { &RoomSettings::late, -60.0, 6.0 },
    { &RoomSettings::mix, 0.0, 1.0 },        { &RoomSettings::output, -18.0, 6.0 },
    { &RoomSettings::lowHz, 20.0, 1000.0 },  { &RoomSettings::highHz, 1000.0, 20000.0 },
    { &RoomSettings::listenerX, 0.0, 1.0 },  { &RoomSettings::listenerY, 0.0, 1.0 },
};

struct AlgorithmShape
{
    double decaySeconds, scale;
};

constexpr AlgorithmShape algorithms[] = {
    { 4.0, 1.0 }, { 1.2, 0.65 }, { 2.5, 0.85 }, { 2.0, 0.8 }, { 4.0, 1.0 },
};

constexpr int infinite = 4;

/** NaN and the infinities carry an exponent of all ones. */
float finiteOrZero (float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

double onePole (double hz, double rate) noexcept
{
    return 1.0 - std::exp (-2.0 * pi * hz / rate);
}

} // namespace

double RoomEngine::CachedGain::of (double db) noexcept
{
    if (db != decibels)
    {
        decibels = db;
        gain = std::pow (10.0, db / 20.0);
    }
    return gain;
}

std::pair<double, double> RoomEngine::roomDimensions (double size) noexcept
{
    return { size * 18.0 + 6.0, size * 22.0 + 8.0 };
}

void RoomEngine::setSettings (const RoomSettings& s)
{
    const RoomSettings defaults;
    RoomSettings clean = s;
    for (const auto& f : numericFields)
    {
        double& v = clean.*f.field;
        if (!std::isfinite (v))
            v = defaults.*f.field;
        v = std::clamp (v, f.minimum, f.maximum);
    }
    clean.algorithm = std::clamp (clean.algorithm, 0, infinite);
    for (const auto& f : numericFields)
        if (clean.*f.field != target.*f.field)
            settled = false;
    if (clean.lowCut != target.lowCut || clean.highCut != target.highCut)
        settled = false;
    target = clean;
}

bool RoomEngine::glideHasArrived() const noexcept
{
    // Within a billionth the glide no longer moves anything that can be heard or seen.
    const auto near = [] (double a, double b) { return std::abs (a - b) <= 1e-9 * (1.0 + std::abs (b)); };
    for (const auto& f : numericFields)
        if (!near (current.*f.field, target.*f.field))
            return false;
    for (int k = 0; k < reflectionCount; ++k)
        if (!near (tapDelay[(std::size_t) k], tapTarget[(std::size_t) k]))
            return false;
    return near (lowCutAmount, target.lowCut ? 1.0 : 0.0) && near (highCutAmount, target.highCut ? 1.0 : 0.0);
}

void RoomEngine::prepare (double rateToUse)
{
    sampleRate = std::isfinite (rateToUse) ? std::clamp (rateToUse, 8000.0, 384000.0) : 48000.0;
    glideCoef = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    const auto length = (std::size_t) std::ceil (0.7 * sampleRate) + 4;
    lineL.assign (length, 0.0f);
    lineR.assign (length, 0.0f);
    tail.prepare (sampleRate);
    prepared = true;
    reset();
}

void RoomEngine::reset()
{
    current = target;
    filters = {};
    earlyPower = latePower = 0.0;
    writeIndex = 0;
    frameCounter = 0;
    lowCutAmount = target.lowCut ? 1.0 : 0.0;
    highCutAmount = target.highCut ? 1.0 : 0.0;
    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    computeReflections();
    tail.setParameters (tailRecord);
    tail.reset();
    tapDelay = tapTarget;
    settled = true;
}

void RoomEngine::computeReflections() noexcept
{
    const auto [w, l] = roomDimensions (current.size);
    const double lx = (0.8 * current.listenerX + 0.1) * w;
    const double ly = (0.8 * current.listenerY + 0.1) * l;
    for (int source = 0; source < 2; ++source)
    {
        const double m = (source == 0 ? 0.25 : 0.75) * w;
        const double images[6][2] = {
            { -m, 0.2 * l }, { 2.0 * w - m, 0.2 * l }, { m, -0.2 * l },
            { m, 1.8 * l },  { -m, -0.2 * l },         { 2.0 * w - m, 1.8 * l },
        };
        double gainSum = 0.0;
        for (int i = 0; i < 6; ++i)
        {
            auto& r = reflections[(std::size_t) (source * 6 + i)];
            const double dx = images[i][0] - lx, dy = images[i][1] - ly;
            const double d = std::sqrt (dx * dx + dy * dy);
            r.delay = d * 1000.0 / speedOfSound + current.predelay;
            r.gain = 1.0 / (0.2 * d + 1.0);
            r.pan = 0.5 + 0.5 * dx / d;
            r.dirX = dx / d;
            r.dirY = dy / d;
            gainSum += r.gain;
        }
        for (int i = 0; i < 6; ++i)
        {
            const auto k = (std::size_t) (source * 6 + i);
            auto& r = reflections[k];
            r.gain /= gainSum;
            tapTarget[k] = sampleRate * r.delay * 0.001;
            tapGainL[k] = (1.0 - r.pan) * r.gain;
            tapGainR[k] = r.pan * r.gain;
        }
    }

    const auto& shape = algorithms[target.algorithm];
    dsp::FdnReverb::Settings record;
    record.decay = shape.decaySeconds;
    record.size = std::clamp ((current.size * 1.5 + 0.5) * shape.scale, 0.5, 2.0);
    record.damping = current.damping;
    record.preDelayMs = current.predelay;
    record.mix = 1.0;
    record.width = 1.0;
    record.diffusion = current.diffusion;
    record.freeze = false;
    record.longDecay = target.algorithm == infinite;
    record.dryOnly = false;
    // Retuning costs a pow per line; an unchanged record would retune to the same values.
    if (record != tailRecord)
    {
        tailRecord = record;
        tail.setParameters (tailRecord);
    }

    const double fMax = 0.45 * sampleRate;
    shelfCoef = onePole (std::min (fMax, 2000.0), sampleRate);
    lowCoef = onePole (std::min (fMax, current.lowHz), sampleRate);
    highCoef = onePole (std::min (fMax, current.highHz), sampleRate);
}

std::pair<float, float> RoomEngine::process (float inL, float inR, bool bypassed) noexcept
{
    if (!prepared)
        return { inL, inR };
    const float dryL = finiteOrZero (inL), dryR = finiteOrZero (inR);

    if (!settled)
    {
        for (const auto& f : numericFields)
            current.*f.field += (target.*f.field - current.*f.field) * glideCoef;
        lowCutAmount += ((target.lowCut ? 1.0 : 0.0) - lowCutAmount) * glideCoef;
        highCutAmount += ((target.highCut ? 1.0 : 0.0) - highCutAmount) * glideCoef;
    }

    if (frameCounter % recomputeInterval == 0)
    {
        computeReflections();
        if (!settled && glideHasArrived())
        {
            for (const auto& f : numericFields)
                current.*f.field = target.*f.field;
            lowCutAmount = target.lowCut ? 1.0 : 0.0;
            highCutAmount = target.highCut ? 1.0 : 0.0;
            tapDelay = tapTarget;
            settled = true;
        }
    }
    ++frameCounter;

    const auto n = lineL.size();
    const auto write = (std::size_t) writeIndex;
    lineL[write] = std::clamp (dryL, -2.0f, 2.0f);
    lineR[write] = std::clamp (dryR, -2.0f, 2.0f);

    // Each source's six taps into sums of their own, kept in registers.
    const double lineEnd = (double) n - 2.0;
    const auto sourceTaps = [&] (const float* line, std::size_t first, double& sumL, double& sumR)
    {
        for (std::size_t k = first; k < first + 6; ++k)
        {
            double& tap = tapDelay[k];
            if (!settled)
                tap += (tapTarget[k] - tap) * glideCoef;
            const double d = std::clamp (tap, 1.0, lineEnd);
            double position = (double) write - d;
            if (position < 0.0)
                position += (double) n;
            const auto i = (std::size_t) (std::int64_t) position;
            const double f = position - (double) i;
            const double x = line[i] * (1.0 - f) + line[i + 1 < n ? i + 1 : 0] * f;
            sumL += tapGainL[k] * x;
            sumR += tapGainR[k] * x;
        }
    };
    double leftL = 0.0, leftR = 0.0, rightL = 0.0, rightR = 0.0;
    sourceTaps (lineL.data(), 0, leftL, leftR);
    sourceTaps (lineR.data(), 6, rightL, rightR);
    const double earlyL = leftL + rightL, earlyR = leftR + rightR;

    float tailL = lineL[write], tailR = lineR[write];
    float* frame[] = { &tailL, &tailR };
    tail.process (frame, 2, 1);
    writeIndex = write + 1 < n ? write + 1 : 0;

    // A settled glide stops moving, so the gains are recomputed only while it runs.
    const double gE = gains.early.of (current.early), gT = gains.late.of (current.late);
    const double gB = gains.brightness.of (current.brightness * 12.0 - 6.0),
                 gO = gains.output.of (current.output);
    earlyPower = (earlyL * earlyL + earlyR * earlyR) * 0.5 * gE * gE;
    latePower = ((double) tailL * tailL + (double) tailR * tailR) * 0.5 * gT * gT;

    const double early[] = { earlyL, earlyR };
    const double late[] = { tailL, tailR };
    double wet[2];
    for (int c = 0; c < 2; ++c)
    {
        auto& state = filters[(std::size_t) c];
        double s = early[c] * gE + late[c] * gT;
        state.split += (s - state.split) * shelfCoef;
        s = state.split + (s - state.split) * gB;
        state.low += (s - state.low) * lowCoef;
        s -= state.low * lowCutAmount;
        state.high += (s - state.high) * highCoef;
        wet[c] = s + (state.high - s) * highCutAmount;
    }

    if (bypassed)
        return { dryL, dryR };
    const double mid = (wet[0] + wet[1]) * 0.5, side = (wet[0] - wet[1]) * 0.5 * current.width;
    const double mix = current.mix;
    return { (float) (((1.0 - mix) * dryL + mix * (mid + side)) * gO),
             (float) (((1.0 - mix) * dryR + mix * (mid - side)) * gO) };
}
} // namespace corvane::space
