#include "effects/exciter/ExciterEngine.h"

#include <algorithm>
#include <cmath>

namespace corvane::exciter
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double k = 1.41421356237309504880; // the state-variable filters' damping

double onePole (double sampleRate, double seconds)
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

double oversampledPole (double sampleRate, double hertz)
{
    return 1.0 - std::exp (-2.0 * pi * hertz / (4.0 * sampleRate));
}

double sanitised (double value, double fallback, double minimum, double maximum)
{
    return std::clamp (std::isfinite (value) ? value : fallback, minimum, maximum);
}

void glide (double& value, double goal, double coefficient)
{
    value += (goal - value) * coefficient;
}

template <size_t n>
void glide (std::array<double, n>& values, const std::array<double, n>& goals, double coefficient)
{
    for (size_t i = 0; i < n; ++i)
        glide (values[i], goals[i], coefficient);
}

template <size_t n>
std::array<double, n> selection (int selected)
{
    std::array<double, n> weights {};
    weights[(size_t) selected] = 1.0;
    return weights;
}

/** Σ a[i] b[i] in four running sums, which the compiler keeps in vector registers. */
template <int n>
double dot (const double* a, const double* b)
{
    double sums[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j)
            sums[j] += a[i + j] * b[i + j];
    for (; i < n; ++i)
        sums[0] += a[i] * b[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

double finiteOrZero (float x)
{
    return std::isfinite (x) ? (double) x : 0.0;
}
} // namespace

Engine::Engine()
{
    // Coefficients at the default rate, but the kernel stays zero until prepare.
    const auto kept = h;
    prepare (48000.0);
    h = kept;
    phases = {};
}

double Engine::airLimit() const
{
    return std::min (0.35 * rate, 16000.0);
}

void Engine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    smoothing = onePole (rate, 0.020);
    fast10 = onePole (rate, 0.010);
    slow60 = onePole (rate, 0.060);
    level60 = onePole (rate, 0.060);
    follower250 = onePole (rate, 0.250);
    dcCoefficient = oversampledPole (rate, 20.0);
    smoothCoefficient = oversampledPole (rate, std::min (0.3 * rate, 12000.0));
    designKernel();
    auto stored = target;
    setSettings (stored);
    reset();
}

void Engine::designKernel()
{
    // One half, mirrored, so the two halves agree to the last bit.
    for (int n = 0; n <= 64; ++n)
    {
        const double m = n - 64;
        const double w =
            0.42 - 0.5 * std::cos (2.0 * pi * n / 128.0) + 0.08 * std::cos (4.0 * pi * n / 128.0);
        h[(size_t) n] = m == 0.0 ? 0.225 * w : w * std::sin (0.225 * pi * m) / (pi * m);
        h[(size_t) (kernelSize - 1 - n)] = h[(size_t) n];
    }
    double sum = 0.0;
    for (const double tap : h)
        sum += tap;
    for (auto& tap : h)
        tap /= sum;
    for (int ph = 0; ph < 4; ++ph)
        for (int t = 0; t < 33; ++t)
        {
            const int j = 4 * t + ph;
            phases[(size_t) ph][(size_t) (32 - t)] = j < kernelSize ? 4.0 * h[(size_t) j] : 0.0;
        }
}

void Engine::setSettings (Settings& s)
{
    const Settings defaults;
    s.mode = std::clamp (s.mode, 0, modeCount - 1);
    s.target = std::clamp (s.target, 0, targetCount - 1);
    s.character = std::clamp (s.character, 0, characterCount - 1);
    s.bodyHz = sanitised (s.bodyHz, defaults.bodyHz, 40.0, 1000.0);
    s.airHz = sanitised (s.airHz, std::min (0.35 * rate, 8000.0), 1000.0, airLimit());
    s.low = sanitised (s.low, defaults.low, 0.0, 1.0);
    s.high = sanitised (s.high, defaults.high, 0.0, 1.0);
    s.excitement = sanitised (s.excitement, defaults.excitement, 0.0, 1.0);
    s.harmonics = sanitised (s.harmonics, defaults.harmonics, 0.0, 1.0);
    s.mix = sanitised (s.mix, defaults.mix, 0.0, 1.0);
    target = s;
    computeFilterTargets();
}

void Engine::computeFilterTargets()
{
    goal.low = target.low;
    goal.high = target.high;
    goal.excitement = target.excitement;
    goal.harmonics = target.harmonics;
    goal.mix = target.mix;
    goal.bodyGain = std::tan (pi * target.bodyHz / (4.0 * rate));
    goal.airGain = std::tan (pi * target.airHz / (4.0 * rate));
    goal.airCoefficient = oversampledPole (rate, target.airHz);
    goal.autoGain = target.autoGain ? 1.0 : 0.0;
    goal.modes = selection<modeCount> (target.mode);
    goal.characters = selection<characterCount> (target.character);
    goal.targets = selection<targetCount> (target.target);
}

void Engine::Channel::clear()
{
    *this = Channel();
}

void Engine::reset()
{
    for (auto& channel : channels)
        channel.clear();
    now = goal;
    fastEnvelope = slowEnvelope = inLevel = outLevel = 0.0;
    gain = gainTarget = 1.0;
}

double Engine::Shaper::shape (double a) const
{
    a = std::clamp (a, -1.5, 1.5);
    const double poly = odd * a * a * a + even * a * a;
    const double tapeCurve = tapeActive ? std::tanh (drive * a) / drive - a : 0.0;
    const double tubeCurve = tubeActive ? std::tanh ((a + 0.3) * drive) / drive - tubeBias / drive -
                                              (1.0 - tubeBias * tubeBias) * a
                                        : 0.0;
    return modes[harmonic] * poly + modes[tape] * 0.25 * tapeCurve + modes[tube] * tubeCurve +
           modes[transients] * transient * poly + modes[air] * poly;
}

double Engine::processOversampled (Channel& c, double v, const Shaper& shaper, double lowWeight,
                                   double highWeight) const
{
    v = std::clamp (v, -16.0, 16.0);
    const double gB = now.bodyGain;
    const double bp = (c.ic1 + gB * (v - c.ic2)) / (1.0 + gB * (gB + k));
    const double lp = c.ic2 + gB * bp;
    c.ic1 = 2.0 * bp - c.ic1;
    c.ic2 = 2.0 * lp - c.ic2;

    const double gA = now.airGain;
    const double bpA = (c.airIc1 + gA * (v - c.airIc2)) / (1.0 + gA * (gA + k));
    const double lpA = c.airIc2 + gA * bpA;
    c.airIc1 = 2.0 * bpA - c.airIc1;
    c.airIc2 = 2.0 * lpA - c.airIc2;
    const double hp = v - k * bpA - lpA;

    const double airWeight = now.modes[air];
    const double highPart = shaper.shape (hp) * highWeight * now.high;
    const double lowPart = shaper.shape (k * bp) * lowWeight * now.low * (1.0 - airWeight);

    double e = lowPart + highPart;
    c.dc += (e - c.dc) * dcCoefficient;
    e -= c.dc;
    c.airLowPass += (e - c.airLowPass) * now.airCoefficient;
    e -= airWeight * c.airLowPass;
    c.smoothLowPass += (e - c.smoothLowPass) * smoothCoefficient;
    return e + (c.smoothLowPass - e) * now.characters[smooth];
}

std::pair<double, double> Engine::process (Channel& c, double x, const Shaper& shaper, double lowWeight,
                                           double highWeight)
{
    if (!std::isfinite (x))
        x = 0.0;
    c.inputIndex = (c.inputIndex + 1) & (inputRing - 1);
    c.input[(size_t) c.inputIndex] = x;
    c.input[(size_t) (c.inputIndex + inputRing)] = x;
    // The last 33 inputs, oldest first; the phase kernels are stored reversed to match.
    const double* recent = c.input.data() + c.inputIndex + inputRing - 32;
    const double dry = recent[0];

    double wet = 0.0;
    for (size_t ph = 0; ph < 4; ++ph)
    {
        const double y = dot<33> (phases[ph].data(), recent);
        const double z = processOversampled (c, y, shaper, lowWeight, highWeight);
        c.outputIndex = (c.outputIndex + 1) & (outputRing - 1);
        c.output[(size_t) c.outputIndex] = z;
        c.output[(size_t) (c.outputIndex + outputRing)] = z;
        // The kernel is symmetric, so it runs forward over the window, oldest first.
        if (ph == 0)
            wet = dot<kernelSize> (h.data(), c.output.data() + c.outputIndex + outputRing - (kernelSize - 1));
    }
    return { dry, wet };
}

Engine::Frame Engine::processSample (float left, float right, bool bypassed)
{
    const double s = smoothing;
    glide (now.low, goal.low, s);
    glide (now.high, goal.high, s);
    glide (now.excitement, goal.excitement, s);
    glide (now.harmonics, goal.harmonics, s);
    glide (now.mix, goal.mix, s);
    glide (now.bodyGain, goal.bodyGain, s);
    glide (now.airGain, goal.airGain, s);
    glide (now.airCoefficient, goal.airCoefficient, s);
    glide (now.autoGain, goal.autoGain, s);
    glide (now.modes, goal.modes, s);
    glide (now.characters, goal.characters, s);
    glide (now.targets, goal.targets, s);

    const double l = finiteOrZero (left);
    const double r = finiteOrZero (right);

    const double p = std::min (std::max (std::abs (l), std::abs (r)), 16.0);
    fastEnvelope += (p * p - fastEnvelope) * fast10;
    slowEnvelope += (p * p - slowEnvelope) * slow60;
    const double fastRoot = std::sqrt (fastEnvelope);

    const auto& t = now.targets;
    const double lowWeight = t[0] + 1.2 * t[1] + 0.7 * t[2] + 1.2 * t[3] + 1.0 * t[4] + 1.0 * t[5];
    const double highWeight = t[0] + 0.7 * t[1] + 1.2 * t[2] + 0.9 * t[3] + 1.1 * t[4] + 1.0 * t[5];

    const auto& c = now.characters;
    Shaper shaper;
    shaper.transient = std::clamp (4.0 * (fastRoot - std::sqrt (slowEnvelope)) / (fastRoot + 0.01), 0.0, 1.0);
    shaper.even = 0.35 + 0.55 * c[warm] - 0.2 * c[bright];
    shaper.odd = std::max (0.05, 0.15 + 0.3 * now.harmonics - 0.25 * c[warm] + 0.5 * c[bright]);
    shaper.drive = 1.0 + 3.0 * now.harmonics + c[bright] - 0.4 * c[warm];
    shaper.modes = now.modes;
    shaper.tapeActive = now.modes[tape] != 0.0;
    shaper.tubeActive = now.modes[tube] != 0.0;
    shaper.tubeBias = shaper.tubeActive ? std::tanh (0.3 * shaper.drive) : 0.0;

    const auto [dryL, wetL] = process (channels[0], l, shaper, lowWeight, highWeight);
    const auto [dryR, wetR] = process (channels[1], r, shaper, lowWeight, highWeight);

    const double amount = 4.0 * now.excitement * now.harmonics;
    const double sumL = dryL + amount * wetL;
    const double sumR = dryR + amount * wetR;

    inLevel += (std::max (dryL * dryL, dryR * dryR) - inLevel) * level60;
    outLevel += (std::max (sumL * sumL, sumR * sumR) - outLevel) * level60;
    gainTarget =
        inLevel < 1e-16 || outLevel < 1e-16 ? 1.0 : std::clamp (std::sqrt (inLevel / outLevel), 0.25, 4.0);
    gain += (gainTarget - gain) * follower250;
    const double g = 1.0 + (gain - 1.0) * now.autoGain;

    Frame frame;
    frame.dryLeft = (float) dryL;
    frame.dryRight = (float) dryR;
    const bool passes = bypassed || now.mix < 1e-6 || now.excitement < 1e-6 || now.harmonics < 1e-6;
    frame.outputLeft = passes ? frame.dryLeft : (float) (dryL + (sumL * g - dryL) * now.mix);
    frame.outputRight = passes ? frame.dryRight : (float) (dryR + (sumR * g - dryR) * now.mix);
    frame.addedLeft = frame.outputLeft - frame.dryLeft;
    frame.addedRight = frame.outputRight - frame.dryRight;
    return frame;
}
} // namespace corvane::exciter
