#include "effects/doubler/DoublerEngine.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::doubler
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr double sqrtHalf = 0.7071067811865476;

double onePole (double seconds, double rate)
{
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}

double cutCoefficient (double hz, double rate)
{
    return 1.0 - std::exp (-twoPi * hz / rate);
}

double sanitisedSample (float x)
{
    return std::isfinite (x) ? std::clamp ((double) x, -1e12, 1e12) : 0.0;
}

void glide (double& value, double to, double coefficient)
{
    value += (to - value) * coefficient;
}

bool isActive (const Settings& settings, std::size_t k)
{
    return (int) k < settings.voiceCount && settings.voices[k].enabled;
}
} // namespace

double Engine::DbGain::operator() (double value) noexcept
{
    if (!valid || value != db)
    {
        db = value;
        gain = std::pow (10.0, value / 20.0);
        valid = true;
    }
    return gain;
}

double Engine::CutCoefficient::operator() (double cutHz, double sampleRate) noexcept
{
    if (cutHz != hz || sampleRate != rate)
    {
        hz = cutHz;
        rate = sampleRate;
        coefficient = cutCoefficient (cutHz, sampleRate);
    }
    return coefficient;
}

double Engine::highCutFor (double hz) const noexcept
{
    return std::min (hz, 0.45 * sampleRate);
}

void Engine::prepare (double rate)
{
    sampleRate = dsp::dynamics::sanitiseSampleRate (rate);
    smoothing = onePole (0.02, sampleRate);
    powerCoefficient = onePole (0.06, sampleRate);
    gainCoefficient = onePole (0.25, sampleRate);
    line.assign ((std::size_t) std::ceil (0.051 * sampleRate) + 4, 0.0f);
    for (auto& shifter : shifters)
        shifter.prepare (sampleRate);
    setSettings (Settings (target));
    reset();
}

void Engine::setSettings (const Settings& settings)
{
    using dsp::dynamics::sanitise;
    Settings s = settings;
    s.voiceCount = std::clamp (s.voiceCount, 1, maxVoices);
    for (auto& voice : s.voices)
    {
        voice.delayMs = sanitise (voice.delayMs, 1.0, 50.0, 8.0);
        voice.pan = sanitise (voice.pan, -1.0, 1.0, 0.0);
        voice.levelDb = sanitise (voice.levelDb, -24.0, 0.0, -3.0);
    }
    s.width = sanitise (s.width, 0.0, 2.0, 1.35);
    s.mix = sanitise (s.mix, 0.0, 1.0, 0.75);
    s.detuneCents = sanitise (s.detuneCents, 0.0, 25.0, 12.0);
    s.lowCutHz = sanitise (s.lowCutHz, 20.0, 1000.0, 80.0);
    s.highCutHz = sanitise (s.highCutHz, 2000.0, 20000.0, 12000.0);
    s.outputDb = sanitise (s.outputDb, -18.0, 6.0, 0.0);
    for (std::size_t k = 0; k < shifters.size(); ++k)
        shifters[k].setShift (voiceDefaults[k].detuneFactor * s.detuneCents / 100.0);
    target = s;
}

void Engine::reset()
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    current = target;
    lowState.fill (0.0);
    toneState.fill (0.0);
    inputPower = outputPower = 0.0;
    autoGainValue = 1.0;
    toneAmount = target.tone ? 1.0 : 0.0;
    autoGainAmount = target.autoGain ? 1.0 : 0.0;
    lowCoefficient = lowTarget (target.lowCutHz, sampleRate);
    highCoefficient = highTarget (highCutFor (target.highCutHz), sampleRate);
    for (std::size_t k = 0; k < shifters.size(); ++k)
    {
        shifters[k].clear();
        voiceOn[k] = isActive (target, k) ? 1.0 : 0.0;
    }
}

Engine::Frame Engine::processSample (float leftIn, float rightIn, bool bypass) noexcept
{
    const double left = sanitisedSample (leftIn), right = sanitisedSample (rightIn);
    Frame frame;
    frame.inputMid = (float) ((left + right) / 2.0);
    if (line.empty())
    {
        frame.outLeft = (float) left;
        frame.outRight = (float) right;
        return frame;
    }

    const double mid = (left + right) / 2.0, side = (left - right) / 2.0;
    glide (current.width, target.width, smoothing);
    glide (current.mix, target.mix, smoothing);
    glide (current.outputDb, target.outputDb, smoothing);
    glide (toneAmount, target.tone ? 1.0 : 0.0, smoothing);
    glide (autoGainAmount, target.autoGain ? 1.0 : 0.0, smoothing);
    glide (lowCoefficient, lowTarget (target.lowCutHz, sampleRate), smoothing);
    glide (highCoefficient, highTarget (highCutFor (target.highCutHz), sampleRate), smoothing);

    const auto length = line.size();
    line[(std::size_t) writeIndex] = (float) mid;
    double sum = 0.0, total = 0.0, panned = 0.0;
    for (std::size_t k = 0; k < shifters.size(); ++k)
    {
        auto& voice = current.voices[k];
        const auto& to = target.voices[k];
        glide (voice.delayMs, to.delayMs, smoothing);
        glide (voice.pan, to.pan, smoothing);
        glide (voice.levelDb, to.levelDb, smoothing);
        glide (voiceOn[k], isActive (target, k) ? 1.0 : 0.0, smoothing);

        double p = (double) writeIndex - sampleRate * voice.delayMs * 0.001;
        if (p < 0.0)
            p += (double) length;
        const auto i = (std::size_t) p;
        const double f = p - (double) i;
        const double delayed = line[i] * (1.0 - f) + line[i + 1 == length ? 0 : i + 1] * f;
        const double x = shifters[k].processSample ((float) delayed);

        lowState[k] += (x - lowState[k]) * lowCoefficient;
        toneState[k] += ((x - lowState[k]) - toneState[k]) * highCoefficient;
        const double n = x + (toneState[k] - x) * toneAmount;

        const double w = voiceOn[k] * levelGains[k](voice.levelDb);
        frame.voice[k] = (float) (w * n);
        sum += w * n;
        total += w;
        panned += w * n * voice.pan;
    }
    if (++writeIndex == length)
        writeIndex = 0;

    // The voices reach the centre at a tenth of their average, so a mono sum stays near the dry mid.
    const double norm = std::max (total, 1.0);
    const double centre = mid + current.mix * (0.1 * sum / norm - 0.1 * std::min (total, 1.0) * mid) / 1.1;
    const double addedSide = current.width * 0.7 * current.mix * panned / norm;
    const double wetLeft = centre + side - addedSide;
    const double wetRight = centre - side + addedSide;

    glide (inputPower, (left * left + right * right) / 2.0, powerCoefficient);
    glide (outputPower, (wetLeft * wetLeft + wetRight * wetRight) / 2.0, powerCoefficient);
    const double gainTarget = inputPower < 1e-16 || outputPower < 1e-16
                                  ? 1.0
                                  : std::clamp (std::sqrt (inputPower / outputPower), sqrtHalf, 1.0);
    glide (autoGainValue, gainTarget, gainCoefficient);

    if (bypass)
    {
        frame.outLeft = (float) left;
        frame.outRight = (float) right;
        return frame;
    }
    const double g = outputGain (current.outputDb);
    double outLeft, outRight;
    if (target.mix == 0.0)
    {
        outLeft = g * left;
        outRight = g * right;
    }
    else
    {
        const double compensation = 1.0 + (autoGainValue - 1.0) * autoGainAmount;
        outLeft = g * compensation * wetLeft;
        outRight = g * compensation * wetRight;
    }
    if (target.monoCheck)
        outLeft = outRight = (outLeft + outRight) / 2.0;
    frame.outLeft = (float) outLeft;
    frame.outRight = (float) outRight;
    return frame;
}
} // namespace corvane::doubler
