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
    applyMode (settings.mode);
    setParameters (settings);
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

void RoomStage::setParameters (const Settings& newSettings)
{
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

void RoomStage::processActive (float* left, float* right, int count)
{
    if (left == nullptr || right == nullptr || scratchLeft.empty())
        return;
    const int chunk = (int) scratchLeft.size();
    constexpr unsigned ringMask = ringLength - 1;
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
        for (int i = 0; i < n; ++i)
        {
            reverbGain += (reverbTarget - reverbGain) * glide;
            reflectionsGain += (reflectionsTarget - reflectionsGain) * glide;
            widthFactor += (widthTarget - widthFactor) * glide;
            double l = outLeft[i], r = outRight[i];
            if (reflectionsOn)
            {
                const double m = 0.8 * l + 0.35 * r, o = 0.8 * r + 0.35 * l;
                lowA += (m - lowA) * highPass;
                lowB += (o - lowB) * highPass;
                ringA[writeIndex] = m - lowA;
                ringB[writeIndex] = o - lowB;
                l += ringA[(writeIndex - (unsigned) delay1) & ringMask] * reflectionsGain;
                r += ringB[(writeIndex - (unsigned) delay2) & ringMask] * reflectionsGain;
                writeIndex = (writeIndex + 1) & ringMask;
            }
            if (reverbOn)
            {
                l += scratchLeft[(std::size_t) i] * reverbGain;
                r += scratchRight[(std::size_t) i] * reverbGain;
            }
            if (widthOn)
            {
                const double side = (l - r) * 0.5 * widthFactor, mid = (l + r) * 0.5;
                l = mid + side;
                r = mid - side;
            }
            outLeft[i] = (float) l;
            outRight[i] = (float) r;
        }

        // The high-passes' states decay towards zero in silence; kept off denormals.
        for (auto* low : { &lowA, &lowB })
            if (std::abs (*low) < 1e-30)
                *low = 0.0;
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
