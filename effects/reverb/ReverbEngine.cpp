/*
 * Wraps a feedback delay reverb core with early reflections, tone filters, ducking, chorus and
 * output gain. setParameters turns settings into targets, and smoothers move towards them sample
 * by sample while audio runs. process hands the core two callbacks: one modulates the feedback
 * values through short all-pass lines, the other shapes the wet signal of each output frame. Each
 * section has a mix that fades it in and out, and a dirty flag telling whether its buffers hold
 * old sound. Until prepare has sized the buffers, process passes the audio to the core alone.
 */
#include "effects/reverb/ReverbEngine.h"
#include "dsp/delay/RingRead.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::reverb
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// A one-pole smoother creeps towards its target, so values this close to an end are set to it. The
// exact comparisons with 0 and 1 elsewhere rely on that.
constexpr double snapBelow = 1e-7;
constexpr double snapAbove = 0.9999999;
constexpr double butterworthQ = 0.70710678118654752;
// Applies to the output in dB and the duck amount in percent: anything closer to zero counts as
// zero, so the stage can be skipped.
constexpr double neutralTolerance = 0.0005;

/** The fractional part of a value that is not negative; a cast rather than floor, which the
    baseline instruction set has no instruction for. */
double fractionOf (double nonNegative)
{
    return nonNegative - (double) (std::int64_t) nonNegative;
}

/** A mix that fades between 0 and 1 settles exactly on its ends. */
void snapMix (double& value)
{
    if (value < snapBelow)
        value = 0.0;
    else if (value > snapAbove)
        value = 1.0;
}

/** The sample `delay` behind `write` (1 is the newest), linearly interpolated; the position is
    kept within 1 .. size - 2 so both neighbours exist. */
double readBehind (const std::vector<double>& buffer, std::size_t write, double delay)
{
    // The upper bound must not fall below the lower one, so the buffer needs at least three
    // samples.
    const auto size = buffer.size();
    return dsp::readTap (buffer.data(),
                         dsp::tapBackFrom (write, std::clamp (delay, 1.0, (double) size - 2.0), size));
}
} // namespace

// setParameters and the measurement worker detect changes through this exact comparison, so a
// setting left out of it could change without either noticing.
bool Settings::operator== (const Settings& o) const noexcept
{
    return output == o.output && outputPre == o.outputPre && toneOn == o.toneOn &&
           brightness == o.brightness && hpf == o.hpf && lpf == o.lpf && air == o.air &&
           earlyOn == o.earlyOn && earlyLevel == o.earlyLevel && earlySize == o.earlySize &&
           earlySpread == o.earlySpread && earlyRoom == o.earlyRoom && modOn == o.modOn &&
           modDepth == o.modDepth && modRate == o.modRate && modStereo == o.modStereo &&
           modMode == o.modMode && duck == o.duck && duckAttack == o.duckAttack &&
           duckRelease == o.duckRelease;
}

const std::array<std::array<Engine::Tap, Engine::tapCount>, Engine::roomCount>& Engine::rooms()
{
    static const std::array<std::array<Tap, tapCount>, roomCount> table { {
        // "Studio Hall A"
        { { { 7, 0.9, -0.6 },
            { 11, 0.8, 0.5 },
            { 17, 0.7, -0.3 },
            { 23, 0.6, 0.7 },
            { 31, 0.5, -0.8 },
            { 41, 0.42, 0.2 },
            { 53, 0.35, 0.6 },
            { 67, 0.28, -0.4 } } },
        // "Small Room"
        { { { 3.1, 1.0, -0.5 },
            { 4.7, 0.9, 0.5 },
            { 6.9, 0.8, -0.7 },
            { 9.3, 0.7, 0.7 },
            { 12.1, 0.6, -0.3 },
            { 15.7, 0.5, 0.3 },
            { 19.9, 0.4, -0.9 },
            { 24.3, 0.3, 0.9 } } },
        // "Wide Hall"
        { { { 13, 0.8, -0.8 },
            { 19, 0.78, 0.8 },
            { 29, 0.7, -0.5 },
            { 41, 0.62, 0.5 },
            { 57, 0.54, -0.9 },
            { 73, 0.46, 0.9 },
            { 91, 0.38, -0.3 },
            { 113, 0.3, 0.3 } } },
        // "Tight Plate"
        { { { 1.7, 1.0, -0.4 },
            { 2.9, 0.95, 0.4 },
            { 4.3, 0.88, -0.6 },
            { 6.1, 0.8, 0.6 },
            { 8.3, 0.7, -0.2 },
            { 11.3, 0.6, 0.2 },
            { 14.9, 0.5, -0.8 },
            { 19.3, 0.4, 0.8 } } },
    } };
    return table;
}

// Buffers and smoothing coefficients follow the rate, so they come first. setParameters then
// recomputes the targets for that rate, and reset comes last because it snaps the smoothers to
// those targets.
void Engine::prepare (double sampleRate)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    early.assign ((std::size_t) std::ceil (rate * 0.25), 0.0);
    for (auto& line : lines)
        line.buffer.assign ((std::size_t) std::ceil (rate * 0.02), 0.0);
    k20 = 1.0 - std::exp (-1.0 / (rate * 0.02));
    // A 30 ms time constant, stepped once every 16 samples.
    kTone = 1.0 - std::exp (-1.0 / (rate * 0.0625 * 0.03));
    k50 = 1.0 - std::exp (-1.0 / (rate * 0.05));
    prepared = true;
    setParameters (current);
    reset();
}

void Engine::reset()
{
    for (auto& channel : tone)
        for (auto& filter : channel)
            filter.reset();
    std::fill (early.begin(), early.end(), 0.0);
    earlyWrite = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        auto& line = lines[i];
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0);
        line.write = 0;
        line.phase = line.previous = line.currentRandom = 0.0;
        // The odd multiplier gives each line its own seed, so their random movements differ, while
        // the same seeds after each reset make a render repeatable.
        line.generator = (std::uint32_t) i * 747796405u + 2463534242u;
    }
    // Has to follow the loop above, since the sines are derived from the phases just set to zero.
    startSines();
    // Every smoother starts on its target, so what follows a prepare depends on the settings alone.
    for (auto* smoothed : { &preGain, &postGain, &toneMix, &earlyMix, &duckAmount, &modMix, &highPassHz,
                            &lowPassHz, &brightnessDb, &airDb, &earlyGain, &sizeFactor, &depthSamples })
        smoothed->snap();
    envelope = 0.0;
    toneCounter = 0;
    toneDirty = earlyDirty = linesDirty = false;
}

// Values are limited before they are compared with the current ones, so an out-of-range setting
// that stays the same does not look like a change in each block.
void Engine::setParameters (const Settings& settings)
{
    const Settings defaults;
    Settings s = settings;
    s.output = dsp::dynamics::sanitised (s.output, defaults.output, { -24.0, 24.0 });
    if (std::abs (s.output) < neutralTolerance)
        s.output = 0.0;
    s.brightness = dsp::dynamics::sanitised (s.brightness, defaults.brightness, { 0.0, 100.0 });
    s.hpf = dsp::dynamics::sanitised (s.hpf, defaults.hpf, { 20.0, 2000.0 });
    s.lpf = dsp::dynamics::sanitised (s.lpf, defaults.lpf, { 1000.0, 20000.0 });
    s.air = dsp::dynamics::sanitised (s.air, defaults.air, { 0.0, 100.0 });
    s.earlyLevel = dsp::dynamics::sanitised (s.earlyLevel, defaults.earlyLevel, { -60.0, 12.0 });
    s.earlySize = dsp::dynamics::sanitised (s.earlySize, defaults.earlySize, { 0.0, 100.0 });
    s.earlySpread = dsp::dynamics::sanitised (s.earlySpread, defaults.earlySpread, { 0.0, 200.0 });
    s.earlyRoom = std::clamp (s.earlyRoom, 0, roomCount - 1);
    s.modDepth = dsp::dynamics::sanitised (s.modDepth, defaults.modDepth, { 0.0, 100.0 });
    s.modRate = dsp::dynamics::sanitised (s.modRate, defaults.modRate, { 0.0, 10.0 });
    s.modStereo = dsp::dynamics::sanitised (s.modStereo, defaults.modStereo, { 0.0, 200.0 });
    s.duck = dsp::dynamics::sanitised (s.duck, defaults.duck, { 0.0, 100.0 });
    if (s.duck < neutralTolerance)
        s.duck = 0.0;
    s.duckAttack = dsp::dynamics::sanitised (s.duckAttack, defaults.duckAttack, { 0.0, 1000.0 });
    s.duckRelease = dsp::dynamics::sanitised (s.duckRelease, defaults.duckRelease, { 0.0, 8.0 });
    // Called every block: unchanged settings at an unchanged rate leave every target as it is (a
    // section switched on was cleared when the change came in).
    if (s == current && targetsRate == rate)
        return;
    current = s;
    targetsRate = rate;

    const double gain = dsp::dynamics::dbToGain (s.output, dsp::dynamics::DbForm::pow);
    // The gain goes to one stage and the other heads for 1. The pre stage scales just the wet
    // signal in shape(), the post stage the core's finished output in process(). Switching between
    // them makes both glide.
    preGain.target = s.outputPre ? gain : 1.0;
    postGain.target = s.outputPre ? 1.0 : gain;

    // A section switched on again starts from silence.
    if (s.toneOn && toneMix.value == 0.0 && toneDirty)
        clearTone();
    if (s.earlyOn && earlyMix.value == 0.0 && earlyDirty)
        clearEarly();
    // The chorus lines rely on this check, because modulate() does not clear them when its fade
    // ends as shape() does for the other two sections.
    if (s.modOn && modMix.value == 0.0 && linesDirty)
        clearLines();

    toneMix.target = s.toneOn ? 1.0 : 0.0;
    highPassHz.target = s.hpf;
    lowPassHz.target = s.lpf;
    // 0 % is -9 dB, 18 % flat and 100 % +9 dB.
    brightnessDb.target =
        s.brightness >= 18.0 ? (s.brightness - 18.0) / 82.0 * 9.0 : (s.brightness - 18.0) / 18.0 * 9.0;
    airDb.target = s.air / 100.0 * 12.0;

    earlyMix.target = s.earlyOn ? 1.0 : 0.0;
    // The bottom of the range means off, a true zero instead of the 0.001 that -60 dB would give.
    earlyGain.target =
        s.earlyLevel <= -60.0 ? 0.0 : dsp::dynamics::dbToGain (s.earlyLevel, dsp::dynamics::DbForm::pow);
    // Maps 0 to 100 % onto 0.4 to 1.3; 50 % gives 0.85.
    sizeFactor.target = s.earlySize * 0.9 / 100.0 + 0.4;
    if (s.earlySpread / 100.0 != spreadFactor || s.earlyRoom != room)
    {
        spreadFactor = s.earlySpread / 100.0;
        room = s.earlyRoom;
        placeTaps();
    }

    duckAmount.target = s.duck / 100.0;
    // Attack is in milliseconds and release in seconds. A time of 0 gives a coefficient of 1, so
    // the envelope reaches the level in one sample; 10 ms at 48 kHz gives about 0.0021.
    attack = s.duckAttack == 0.0 ? 1.0 : 1.0 - std::exp (-1.0 / (rate * s.duckAttack / 1000.0));
    release = s.duckRelease == 0.0 ? 1.0 : 1.0 - std::exp (-1.0 / (s.duckRelease * rate));

    modMix.target = s.modOn ? 1.0 : 0.0;
    // Full depth is 2.5 ms either way, 120 samples at 48 kHz.
    depthSamples.target = rate * 0.0025 * s.modDepth / 100.0;
    if (s.modRate != modRate || s.modStereo / 100.0 != stereoFactor || stepRate != rate)
    {
        stepRate = rate;
        modRate = s.modRate;
        stereoFactor = s.modStereo / 100.0;
        // Sine and cosine of the phase advance for one sample, with which modulate() turns each
        // line's pair. They depend on the rate as well, hence the stepRate check.
        stepSine = std::sin (2.0 * pi * modRate / rate);
        stepCosine = std::cos (2.0 * pi * modRate / rate);
        startSines();
    }
    // 1 selects the random movement; any other value gives the sine.
    randomMode = s.modMode == 1;
}

// Works out the left and right gain of each tap with an equal-power pan, so that the sum of their
// squares does not depend on position. The first tap of the first room at 100 % spread has pan
// -0.6 and share 0.9 / 4.55, which gives about 0.188 left and 0.061 right.
void Engine::placeTaps()
{
    const auto& taps = rooms()[(std::size_t) room];
    double gainSum = 0.0;
    for (const auto& tap : taps)
        gainSum += tap.gain;
    for (std::size_t k = 0; k < taps.size(); ++k)
    {
        // Spread can double the table's positions, so -0.6 at 200 % becomes -1.2 and is held at
        // -1, fully left.
        const double pan = std::clamp (spreadFactor * taps[k].pan, -1.0, 1.0);
        const double angle = (pan + 1.0) * pi / 4.0;
        tapLeft[k] = std::cos (angle) * taps[k].gain / gainSum;
        tapRight[k] = std::sin (angle) * taps[k].gain / gainSum;
    }
}

// The chorus offsets are sines of each line's phase; rather than one sine a line a sample, each
// is turned on by the phase step and taken afresh whenever the phase wraps or the rate changes.
void Engine::startSines()
{
    for (std::size_t f = 0; f < lines.size(); ++f)
    {
        auto& line = lines[f];
        // Neighbouring lines lie an eighth of a cycle apart at 100 % stereo and a quarter at 200
        // %; at 0 % all share their own phase unshifted. The running phase is kept, so a new rate
        // carries on from the present position.
        double m = (double) f * stereoFactor * 0.125 + line.phase;
        m -= std::floor (m);
        line.sine = std::sin (2.0 * pi * m);
        line.cosine = std::cos (2.0 * pi * m);
    }
}

void Engine::clearTone()
{
    for (auto& channel : tone)
        for (auto& filter : channel)
            filter.reset();
    // Zero makes the next filterTone() call design the coefficients before it filters anything.
    toneCounter = 0;
    toneDirty = false;
}

void Engine::clearEarly()
{
    std::fill (early.begin(), early.end(), 0.0);
    earlyWrite = 0;
    earlyDirty = false;
}

// Clears the sound alone; phases and random state run on.
void Engine::clearLines()
{
    for (auto& line : lines)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0);
        line.write = 0;
    }
    linesDirty = false;
}

void Engine::process (dsp::FdnReverb& core, float* const* channels, int channelCount, int count)
{
    if (!prepared)
    {
        core.process (channels, channelCount, count);
        return;
    }
    // Both target and value are tested: the target starts a fade-in, and the value keeps the hook
    // in place until a fade-out has reached its end. With everything neutral the core runs without
    // the hook.
    const bool shaping = toneMix.target > 0.0 || toneMix.value > 0.0 || earlyMix.target > 0.0 ||
                         earlyMix.value > 0.0 || duckAmount.target > 0.0 || duckAmount.value > 0.0 ||
                         preGain.target != 1.0 || preGain.value != 1.0;
    const bool modulating = modMix.target > 0.0 || modMix.value > 0.0;
    core.setOutputHook (shaping ? &Engine::outputHook : nullptr, this);
    core.process (channels, channelCount, count, modulating ? &Engine::feedbackHook : nullptr, this);

    if (postGain.value == 1.0 && postGain.target == 1.0)
        return;
    if (channels == nullptr || count <= 0 || channelCount < 1 || channelCount > 2)
        return;
    for (int n = 0; n < count; ++n)
    {
        // Stepped once per frame, not per channel, so both channels get the same gain.
        postGain.step (k20);
        if (std::abs (postGain.target - postGain.value) < snapBelow)
            postGain.snap();
        const auto g = (float) postGain.value;
        for (int c = 0; c < channelCount; ++c)
            if (channels[c] != nullptr)
                channels[c][n] *= g;
    }
}

void Engine::feedbackHook (void* context, std::array<double, dsp::FdnReverb::lineCount>& values)
{
    // The context is the engine that process() passed as this.
    static_cast<Engine*> (context)->modulate (values);
}

void Engine::outputHook (void* context, dsp::FdnReverb::OutputFrame& frame)
{
    static_cast<Engine*> (context)->shape (frame);
}

// One call stands for one sample: smoothers, phases and buffers all advance by a single step. The
// write position is shared by nothing else, so calling this at another pace would change both
// chorus rate and delay times.
void Engine::modulate (std::array<double, dsp::FdnReverb::lineCount>& values)
{
    modMix.step (k20);
    if (modMix.target == 0.0 && modMix.value < snapBelow)
        modMix.value = 0.0;
    else if (modMix.value > snapAbove)
        modMix.value = 1.0;
    depthSamples.step (k20);

    const double phaseStep = modRate / rate;
    const double samplesPerMs = rate / 1000.0;
    for (std::size_t f = 0; f < lines.size(); ++f)
    {
        auto& line = lines[f];
        line.phase += phaseStep;
        double m = 0.0;
        if (line.phase >= 1.0)
        {
            line.phase = fractionOf (line.phase);
            // A finished cycle makes the current random value the starting point and draws a new
            // one with a xorshift generator, whose state must not be zero or it would stay there.
            line.previous = line.currentRandom;
            auto& state = line.generator;
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Maps the 32-bit state onto -1 to 1; a state of 3221225472 gives 0.5.
            line.currentRandom = (double) state * (1.0 / 2147483648.0) - 1.0;
            m = fractionOf ((double) f * stereoFactor * 0.125 + line.phase);
            line.sine = std::sin (2.0 * pi * m);
            line.cosine = std::cos (2.0 * pi * m);
        }
        else
        {
            // Rotates the pair by the angle-sum formulas. The new sine waits in a local because
            // the cosine still needs the old one. Rounding errors build up only until the phase
            // wraps, when both are computed afresh.
            const double sine = line.sine * stepCosine + line.cosine * stepSine;
            line.cosine = line.cosine * stepCosine - line.sine * stepSine;
            line.sine = sine;
            if (randomMode)
                m = fractionOf ((double) f * stereoFactor * 0.125 + line.phase);
        }
        // The random curve is a cubic with zero slope at both ends: at m = 0.25 it has covered
        // 0.15625 of the way from the previous value to the current one.
        const double offset =
            randomMode ? (3.0 - 2.0 * m) * m * m * (line.currentRandom - line.previous) + line.previous
                       : line.sine;

        const double delay = (7.0 + 0.9 * (double) f) * samplesPerMs + offset * depthSamples.value;
        const double t = readBehind (line.buffer, line.write, delay);
        // A modulated all-pass of coefficient 0.5, crossfaded in by the mix.
        const double u = values[f] + 0.5 * t;
        // Written after the read, so the tap sees earlier samples only. A lone 1 into an empty
        // line comes out at once as -0.5, and as 0.75 when it returns from the delay,
        // interpolation aside.
        line.buffer[line.write] = u;
        line.write = line.write + 1 == line.buffer.size() ? 0 : line.write + 1;
        values[f] += (t - 0.5 * u - values[f]) * modMix.value;
    }
    linesDirty = true;
}

// The order decides what affects what: early reflections join the wet signal first, so they are
// filtered, ducked and scaled along with the tail. The dry signal is only read.
void Engine::shape (dsp::FdnReverb::OutputFrame& frame)
{
    preGain.step (k20);
    if (std::abs (preGain.target - preGain.value) < snapBelow)
        preGain.snap();
    toneMix.step (k20);
    snapMix (toneMix.value);
    earlyMix.step (k20);
    snapMix (earlyMix.value);
    duckAmount.step (k20);
    if (duckAmount.target == 0.0 && duckAmount.value < snapBelow)
        duckAmount.value = 0.0;
    else if (duckAmount.value > snapAbove)
        duckAmount.value = 1.0;

    if (earlyMix.target > 0.0 || earlyMix.value > 0.0)
        addEarlyReflections (frame);
    else if (earlyDirty)
        clearEarly();

    if (toneMix.target > 0.0 || toneMix.value > 0.0)
        filterTone (frame);
    else if (toneDirty)
        clearTone();

    if (duckAmount.target > 0.0 || duckAmount.value > 0.0)
    {
        const double level = std::max (std::abs (frame.dryLeft), std::abs (frame.dryRight));
        // Follows the louder dry channel, quickly or slowly depending on whether the level is
        // above the envelope. An envelope of 0.25 already ducks by the full amount; 0.1 at 50 %
        // leaves a factor of 0.8.
        envelope += (level - envelope) * (level > envelope ? attack : release);
        const double keep = 1.0 - std::min (4.0 * envelope, 1.0) * duckAmount.value;
        frame.wetLeft *= keep;
        frame.wetRight *= keep;
    }
    else
    {
        // Ducking switched on later then starts from rest instead of an old level.
        envelope = 0.0;
    }

    if (preGain.value != 1.0)
    {
        frame.wetLeft *= preGain.value;
        frame.wetRight *= preGain.value;
    }
}

void Engine::addEarlyReflections (dsp::FdnReverb::OutputFrame& frame)
{
    early[earlyWrite] = (frame.dryLeft + frame.dryRight) / 2.0;
    // Advancing before the taps are read makes a delay of 1 mean the sample just stored.
    earlyWrite = earlyWrite + 1 == early.size() ? 0 : earlyWrite + 1;
    sizeFactor.step (k50);
    earlyGain.step (k20);

    const auto& taps = rooms()[(std::size_t) room];
    // Gliding the size moves the taps gradually instead of making them jump. A 31 ms tap at factor
    // 0.85 and 48 kHz lies 1264.8 samples back.
    const double samplesPerMs = 0.001 * rate * sizeFactor.value;
    double left = 0.0, right = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k)
    {
        const double value = readBehind (early, earlyWrite, std::max (1.0, taps[k].timeMs * samplesPerMs));
        left += tapLeft[k] * value;
        right += tapRight[k] * value;
    }
    // The root of two offsets the 0.707 that the pan law gives each side in the centre, so a
    // centred tap has its normalised gain on both.
    const double scale = earlyGain.value * earlyMix.value * std::sqrt (2.0);
    frame.wetLeft += left * scale;
    frame.wetRight += right * scale;
    earlyDirty = true;
}

void Engine::filterTone (dsp::FdnReverb::OutputFrame& frame)
{
    if (toneCounter == 0)
        updateTone();
    // kTone assumes an update every 16 samples, so another interval would also change how long the
    // tone controls take to glide.
    toneCounter = (toneCounter + 1) % toneUpdateInterval;
    toneDirty = true;

    double* wet[2] = { &frame.wetLeft, &frame.wetRight };
    for (std::size_t c = 0; c < 2; ++c)
    {
        double filtered = *wet[c];
        // The four filters run in series on the full wet signal, and the mix then fades between
        // the unfiltered and filtered versions.
        for (auto& filter : tone[c])
            filtered = filter.process (filtered);
        *wet[c] += (filtered - *wet[c]) * toneMix.value;
    }
}

void Engine::updateTone()
{
    for (auto* smoothed : { &highPassHz, &lowPassHz, &brightnessDb, &airDb })
        smoothed->step (kTone);
    // Keeps the corner frequencies below half the rate: at 44.1 kHz the limit is 19845 Hz, so a
    // low-pass set to 20000 Hz is held there.
    const double nyquistGuard = 0.45 * rate;
    using dsp::BiquadShape;
    const auto design = [this] (BiquadShape shape, double frequency, double gainDb) {
        return dsp::Biquad::coefficients ({ (std::int32_t) shape, frequency, gainDb, butterworthQ }, rate);
    };
    const dsp::BiquadCoefficients designs[4] = {
        design (BiquadShape::highPass, std::min (nyquistGuard, highPassHz.value), 0.0),
        design (BiquadShape::lowPass, std::min (nyquistGuard, lowPassHz.value), 0.0),
        design (BiquadShape::highShelf, std::min (nyquistGuard, 3000.0), brightnessDb.value),
        design (BiquadShape::highShelf, std::min (nyquistGuard, 10000.0), airDb.value),
    };
    for (auto& channel : tone)
        for (std::size_t k = 0; k < channel.size(); ++k)
            channel[k].coefficients = designs[k];
}
} // namespace corvane::reverb
