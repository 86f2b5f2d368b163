#include "dsp/room/RoomStage.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double inaudible = 1e-6;

struct Room
{
    double decay, size, damping, preDelayMs;
};

constexpr Room rooms[RoomStage::modeCount] = {
    { 0.55, 0.55, 7000.0, 6.0 },
    { 0.9, 0.75, 5500.0, 10.0 },
    { 1.4, 1.0, 4500.0, 14.0 },
    { 2.6, 1.4, 3800.0, 24.0 },
};

double levelOf (double db)
{
    return std::isfinite (db) && db > -59.9 ? std::pow (10.0, db / 20.0) : 0.0;
}

/** Adds the wet pair at a level gliding by k a sample towards its target; returns where it ends. */
template <bool gliding>
double addWet (float* left, float* right, const float* const* wet, int n, double level, double target,
               double k)
{
    const float* const wetLeft = wet[0];
    const float* const wetRight = wet[1];
    for (int i = 0; i < n; ++i)
    {
        if constexpr (gliding)
            level += (target - level) * k;
        left[i] = (float) (left[i] + wetLeft[i] * level);
        right[i] = (float) (right[i] + wetRight[i] * level);
    }
    return level;
}

/** Scales the side by a width gliding by k a sample towards its target; returns where it ends. */
template <bool gliding>
double widen (float* left, float* right, int n, double width, double target, double k)
{
    for (int i = 0; i < n; ++i)
    {
        if constexpr (gliding)
            width += (target - width) * k;
        const double l = left[i], r = right[i];
        const double side = (l - r) * 0.5 * width, mid = (l + r) * 0.5;
        left[i] = (float) (mid + side);
        right[i] = (float) (mid - side);
    }
    return width;
}

int reflectionDelay (double seconds, double rate)
{
    return (int) std::clamp (std::round (seconds * rate), 1.0, (double) (RoomStage::ringLength - 1));
}
} // namespace

FdnReverb::Settings RoomStage::modeSettings (int mode)
{
    const auto& room = rooms[std::clamp (mode, 0, modeCount - 1)];
    FdnReverb::Settings reverbSettings;
    reverbSettings.decay = room.decay;
    reverbSettings.size = room.size;
    reverbSettings.damping = room.damping;
    reverbSettings.preDelayMs = room.preDelayMs;
    reverbSettings.mix = 1.0;
    reverbSettings.width = 1.0;
    reverbSettings.diffusion = 0.9;
    return reverbSettings;
}

void RoomStage::prepare (double sampleRate, int maximumBlockSize)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    network.prepare (rate);
    const auto length = (std::size_t) std::max (1, maximumBlockSize);
    scratchLeft.assign (length, 0.0f);
    scratchRight.assign (length, 0.0f);
    glide = 1.0 - std::exp (-1.0 / (0.02 * rate));
    highPass = 1.0 - std::exp (-2.0 * pi * 250.0 / rate);
    delay1 = reflectionDelay (0.0007, rate);
    delay2 = reflectionDelay (0.0012, rate);
    highPassKeep = 1.0 - highPass;
    applyMode (settings.mode);
    apply (settings);
    reset();
}

void RoomStage::applyMode (int mode)
{
    currentMode = std::clamp (mode, 0, modeCount - 1);
    network.setParameters (modeSettings (currentMode));
}

void RoomStage::clearReflections()
{
    ringA.fill (0.0);
    ringB.fill (0.0);
    lowA = lowB = 0.0;
    writeIndex = 0;
}

void RoomStage::apply (const Settings& newSettings)
{
    requested = newSettings;
    settings = newSettings;
    settings.widthPercent = dynamics::sanitised (newSettings.widthPercent, 100.0, { 0.0, 200.0 });
    reverbTarget = levelOf (settings.reverbDb);
    reflectionsTarget = levelOf (settings.reflectionsDb);
    widthTarget = settings.widthPercent / 100.0;
    if (std::clamp (settings.mode, 0, modeCount - 1) != currentMode)
        applyMode (settings.mode);

    // A part coming on starts from silence rather than from what it held when it went off.
    if (!reverbOn && reverbTarget > inaudible)
    {
        network.reset();
        reverbGain = 0.0;
        reverbOn = true;
    }
    if (!reflectionsOn && reflectionsTarget > inaudible)
    {
        clearReflections();
        reflectionsGain = 0.0;
        reflectionsOn = true;
    }
    widthOn = widthOn || std::abs (widthTarget - 1.0) > inaudible;
}

void RoomStage::reset()
{
    network.reset();
    clearReflections();
    reverbGain = reverbTarget;
    reflectionsGain = reflectionsTarget;
    widthFactor = widthTarget;
    reverbOn = reverbTarget > inaudible;
    reflectionsOn = reflectionsTarget > inaudible;
    widthOn = std::abs (widthTarget - 1.0) > inaudible;
}

template <bool gliding>
void RoomStage::addReflections (float* left, float* right, int n)
{
    // Everything the loop reads or carries is a local: the ring's stores could otherwise alias any
    // member, which would then be reloaded every sample.
    constexpr unsigned ringMask = ringLength - 1;
    const double k = glide, c = highPass, keep = highPassKeep, target = reflectionsTarget;
    const unsigned back1 = (unsigned) delay1, back2 = (unsigned) delay2;
    double level = reflectionsGain, lpA = lowA, lpB = lowB;
    unsigned index = writeIndex;
    double* const a = ringA.data();
    double* const b = ringB.data();
    for (int i = 0; i < n; ++i)
    {
        if constexpr (gliding)
            level += (target - level) * k;
        const double l = left[i], r = right[i];
        const double m = 0.8 * l + 0.35 * r, o = 0.8 * r + 0.35 * l;
        // The one-pole low-pass of each, lp += (x - lp) c, with one multiply on its chain.
        lpA = lpA * keep + m * c;
        lpB = lpB * keep + o * c;
        a[index] = m - lpA;
        b[index] = o - lpB;
        left[i] = (float) (l + a[(index - back1) & ringMask] * level);
        right[i] = (float) (r + b[(index - back2) & ringMask] * level);
        index = (index + 1) & ringMask;
    }
    reflectionsGain = level;
    // The high-passes' states decay towards zero in silence; kept off denormals.
    lowA = std::abs (lpA) < 1e-30 ? 0.0 : lpA;
    lowB = std::abs (lpB) < 1e-30 ? 0.0 : lpB;
    writeIndex = index;
}

void RoomStage::processActive (float* left, float* right, int count)
{
    if (left == nullptr || right == nullptr || scratchLeft.empty())
        return;
    // Each part is its own pass over the piece, in the order reflections, reverb, width, as each
    // part's level glides on its own. A level the glide no longer moves takes the loop without it,
    // which vectorises where the part has no state.
    const auto settled = [this] (double level, double target)
    { return level + (target - level) * glide == level; };
    const int chunk = (int) scratchLeft.size();
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        float* const outLeft = left + done;
        float* const outRight = right + done;
        if (reverbOn)
        {
            std::copy (outLeft, outLeft + n, scratchLeft.data());
            std::copy (outRight, outRight + n, scratchRight.data());
            float* wet[] = { scratchLeft.data(), scratchRight.data() };
            network.process (wet, 2, n);
        }
        if (reflectionsOn)
        {
            if (settled (reflectionsGain, reflectionsTarget))
                addReflections<false> (outLeft, outRight, n);
            else
                addReflections<true> (outLeft, outRight, n);
        }
        if (reverbOn)
        {
            const float* const wet[] = { scratchLeft.data(), scratchRight.data() };
            reverbGain = settled (reverbGain, reverbTarget)
                             ? addWet<false> (outLeft, outRight, wet, n, reverbGain, reverbTarget, glide)
                             : addWet<true> (outLeft, outRight, wet, n, reverbGain, reverbTarget, glide);
        }
        if (widthOn)
            widthFactor = settled (widthFactor, widthTarget)
                              ? widen<false> (outLeft, outRight, n, widthFactor, widthTarget, glide)
                              : widen<true> (outLeft, outRight, n, widthFactor, widthTarget, glide);

        if (reverbTarget <= inaudible && reverbGain <= inaudible)
            reverbOn = false;
        if (reflectionsTarget <= inaudible && reflectionsGain <= inaudible)
            reflectionsOn = false;
        if (std::abs (widthTarget - 1.0) <= inaudible && std::abs (widthFactor - 1.0) <= inaudible)
            widthOn = false;
        if (!reverbOn && !reflectionsOn && !widthOn)
            return;
    }
}
} // namespace corvane::dsp
