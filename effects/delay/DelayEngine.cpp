/*
 * Runs a stereo delay frame by frame or in short runs. setSettings sanitises a record and turns it
 * into targets; step glides the working values toward them, reads the taps, shapes the repeats,
 * writes them back with the dry input and mixes the output. Once the glides have ended and
 * canSettle agrees, processBlock hands stretches to steadyRun, which has to leave the same state
 * behind as step. Both paths share the lines, write index, filter states and random generator, so
 * a change to one needs its counterpart in the other. Until prepare sizes the lines, audio passes
 * through unchanged.
 */
#include "effects/delay/DelayEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "effects/delay/DelayRunKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::delay
{
using namespace framemath;

namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr double pi = twoPi / 2.0;
// A glide nears its target exponentially and can take far longer to land on it exactly, so step
// treats a stage as off once its amount is within this distance of neutral.
constexpr double settled = 1e-9;

/** Gains and the damping amount snap to exactly 0 near it, so the stages they switch settle. */
double snapToZero (double value)
{
    return std::abs (value) < 0.0005 ? 0.0 : value;
}

// The share of the remaining distance a one-pole low-pass covers per sample. 1000 Hz at 48000
// gives 1 - exp(-0.1309), about 0.123; a cutoff of 0 gives 0, a filter that never moves.
double onePoleCoefficient (double cutoffHz, double sampleRate)
{
    return 1.0 - std::exp (-twoPi * cutoffHz / sampleRate);
}

/** One step of a glide. A value too close to its target to move any further lands on it, so
    that an engine whose glides have all ended can skip them. 1 while the value moves, else 0: the
    callers combine many with | so that every glide steps. */
int glide (double& value, double target, double k)
{
    const double next = value + (target - value) * k;
    // Equality here means that the step was lost in rounding, not that the target was reached,
    // hence the assignment that closes the last gap.
    if (next == value)
    {
        value = target;
        return 0;
    }
    value = next;
    return 1;
}

// Comparing bits lets a NaN equal an identical NaN, so a record that holds one is still recognised
// when it is given again. With == it would be sanitised anew at every block.
bool sameBits (double a, double b)
{
    std::uint64_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

// Every field of the record, by kind.
constexpr double Settings::*doubleFields[] = {
    &Settings::time,          &Settings::feedback,   &Settings::mix,         &Settings::lowCut,
    &Settings::highCut,       &Settings::offset,     &Settings::modDepth,    &Settings::modRate,
    &Settings::tempo,         &Settings::shift,      &Settings::tap1,        &Settings::tap2,
    &Settings::tap3,          &Settings::tap4,       &Settings::masterGain,  &Settings::outputGain,
    &Settings::damping,       &Settings::modWidth,   &Settings::modAmount,   &Settings::width,
    &Settings::duckThreshold, &Settings::duckAmount, &Settings::duckRelease, &Settings::tone,
    &Settings::drive,         &Settings::age,        &Settings::flutter,
};
constexpr std::int32_t Settings::*indexFields[] = {
    &Settings::division, &Settings::feel,      &Settings::tapCount,  &Settings::outputMode,
    &Settings::modShape, &Settings::modTarget, &Settings::character,
};
constexpr bool Settings::*switchFields[] = {
    &Settings::sync,  &Settings::pingPong, &Settings::pattern, &Settings::feedbackOn, &Settings::filterOn,
    &Settings::modOn, &Settings::widthOn,  &Settings::duckOn,  &Settings::satOn,
};
// The record's size as these fields lay it out: a field added without its place above would be
// missed by sameRecord, and nearly any field changes the size.
static_assert (sizeof (Settings) == 296, "every field of Settings belongs in one of the tables above");

/** Every field the same, doubles bit for bit. */
bool sameRecord (const Settings& a, const Settings& b)
{
    for (const auto field : doubleFields)
        if (!sameBits (a.*field, b.*field))
            return false;
    for (const auto field : indexFields)
        if (a.*field != b.*field)
            return false;
    for (const auto field : switchFields)
        if (a.*field != b.*field)
            return false;
    return true;
}

// Eases from one value to the other for t in 0..1: a quarter of the way in time covers 0.15625 of
// the distance. The slope is 0 at both ends, so consecutive random segments join without a corner.
double smoothstep (double from, double to, double t)
{
    return from + (to - from) * t * t * (3.0 - 2.0 * t);
}
} // namespace

// The one list that pairs a smoothed value with its target. smoothTowardTargets moves the values
// through it and setSettings looks through it for any that are off target, so a value added here
// is both glided and able to wake the engine. Switches become targets of 0 or 1, which fades their
// stages instead of cutting them.
template <typename Visit>
inline void Engine::forEachGlide (Visit&& visit)
{
    const auto& s = current;
    visit (mix, s.mix);
    visit (feedback, s.feedbackOn ? s.feedback : 0.0);
    visit (pingPong, s.pingPong ? 1.0 : 0.0);
    // The depth falls to 0 when the LFO is off or aimed elsewhere; lfoStep relies on an exact 0
    // here to tell that the delay time is not being moved.
    visit (modDepth, s.modOn && s.modTarget == modulatesTime ? s.modDepth : 0.0);
    visit (modRate, s.modRate);
    visit (lowCoefficient, lowTarget);
    visit (highCoefficient, highTarget);
    visit (masterGain, masterTarget);
    visit (outputGain, outputTarget);
    // 1 is the neutral width, so switching the stage off glides back to it and step then skips the
    // widening.
    visit (width, s.widthOn ? s.width : 1.0);
    visit (damping, s.damping);
    visit (modWidth, s.modWidth);
    visit (modAmount, s.modAmount);
    visit (drive, s.drive);
    visit (tone, s.tone);
    visit (age, s.age);
    visit (flutter, s.flutter);
    visit (saturationOn, s.satOn ? 1.0 : 0.0);
    visit (duckOn, s.duckOn ? 1.0 : 0.0);
}

template <typename Visit>
inline void Engine::forEachTapGlide (double base, Visit&& visit)
{
    const auto& s = current;
    const double baseSamples = base * samplesPerMs;
    const double offsetSamples = s.offset * samplesPerMs;
    // Without a pattern only the first tap sounds, at the full base delay. The other three still
    // glide to that same position, at a gain of 0.
    const int sounding = s.pattern ? s.tapCount : 1;
    const double positions[] = { s.tap1, s.tap2, s.tap3, s.tap4 };
    for (int i = 0; i < 4; ++i)
    {
        auto& tap = taps[(std::size_t) i];
        const double m = s.pattern ? positions[i] : 1.0;
        visit (tap.left, m * baseSamples);
        // A negative offset can pull the right tap ahead of the write position, so it stops at one
        // sample. At 48000, a 50 ms delay with an offset of -100 ms would be -2400 samples and
        // becomes 1.
        visit (tap.right, std::max (offsetSamples + m * baseSamples, 1.0));
        // The gains of the sounding taps add up to 1: with three of them the targets are 1/3, 1/3,
        // 1/3 and 0.
        visit (tap.gain, sounding >= i + 1 ? 1.0 / sounding : 0.0);
    }
}

// k is the share of the remaining distance covered per call: the 20 ms smoothing factor while
// running, 1 from reset to jump to the targets.
inline bool Engine::smoothTowardTargets (double k)
{
    int moving = 0; // every glide steps, whatever the others answer
    forEachGlide ([&] (double& value, double target) { moving |= glide (value, target, k); });
    return moving != 0;
}

inline bool Engine::glideTaps (double k, double base)
{
    int moving = 0;
    forEachTapGlide (base, [&] (double& value, double target) { moving |= glide (value, target, k); });
    return moving != 0;
}

Engine::Engine()
{
    // Fills current and the targets from sanitised defaults at the initial rate, so the getters
    // and a later prepare have a valid record to work from.
    setSettings (Settings {});
}

void Engine::prepare (double sampleRate, int)
{
    // The rate comes first because everything below is derived from it, including the limits
    // setSettings clamps the cutoffs to.
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    for (auto& line : lines)
        line.assign ((std::size_t) std::ceil (8.0 * rate) + 4, 0.0f);
    lengthAsDouble = (double) lines[0].size();
    samplesPerMs = rate / 1000.0;
    secondsPerSample = 1.0 / rate;
    lfoStepPerHz = twoPi * secondsPerSample;
    // A time constant of 20 ms: 63 % of a change is covered in that time, about 0.00104 of the
    // rest per sample at 48000. The duck attack below uses 5 ms in the same form.
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    duckAttackCoefficient = 1.0 - std::exp (-1.0 / (0.005 * rate));
    splitCoefficient = onePoleCoefficient (1000.0, rate);
    // Empties the cache by setting its inputs back to NaN, which equals nothing. Kept outputs
    // would belong to the old rate, and an unchanged cutoff would go on returning them.
    derived = {};
    lastGivenValid = false; // the ranges and coefficients depend on the rate
    // Handing current to itself clamps it again for the new rate. It has to precede reset, which
    // jumps the glides to the targets derived here.
    setSettings (current);
    shifter.prepare (rate);
    reset();
}

void Engine::setSettings (const Settings& settings)
{
    // The processor hands its record over every block, nearly always the one it gave last time.
    if (lastGivenValid && sameRecord (settings, lastGiven))
        return;
    lastGiven = settings;
    lastGivenValid = true;
    auto& s = current;
    s = settings;
    // The highest cutoff allowed, a little below half the rate: 21600 Hz at 48000.
    const double nyquistEdge = 0.45 * rate;
    s.time = dsp::dynamics::sanitised (s.time, 375.0, { 1.0, 8000.0 });
    s.feedback = dsp::dynamics::sanitised (s.feedback, 0.35, { 0.0, 0.95 });
    s.mix = dsp::dynamics::sanitised (s.mix, 0.3, { 0.0, 1.0 });
    s.lowCut = dsp::dynamics::sanitised (s.lowCut, 20.0, { 0.0, nyquistEdge });
    s.highCut = dsp::dynamics::sanitised (s.highCut, 12000.0, { 20.0, nyquistEdge });
    s.offset = dsp::dynamics::sanitised (s.offset, 0.0, { -100.0, 100.0 });
    s.modDepth = dsp::dynamics::sanitised (s.modDepth, 0.0, { 0.0, 20.0 });
    s.modRate = dsp::dynamics::sanitised (s.modRate, 0.4, { 0.05, 10.0 });
    s.tempo = dsp::dynamics::sanitised (s.tempo, 120.0, { 30.0, 300.0 });
    s.shift = dsp::dynamics::sanitised (s.shift, 0.0, { -12.0, 12.0 });
    // At least 1, because forEachTapGlide divides by this count.
    s.tapCount = std::clamp (s.tapCount, 1, 4);
    s.masterGain = snapToZero (dsp::dynamics::sanitised (s.masterGain, 0.0, { -24.0, 24.0 }));
    s.outputGain = snapToZero (dsp::dynamics::sanitised (s.outputGain, 0.0, { -24.0, 24.0 }));
    s.outputMode = std::clamp (s.outputMode, 0, 2);
    s.damping = snapToZero (dsp::dynamics::sanitised (s.damping, 0.0, { 0.0, 1.0 }));
    s.modShape = std::clamp (s.modShape, 0, 3);
    s.modWidth = dsp::dynamics::sanitised (s.modWidth, 1.0, { 0.0, 2.0 });
    // Lands a width almost at 1 on exactly 1, where the right channel's modulation mirrors the
    // left's.
    if (std::abs (s.modWidth - 1.0) < 0.0005)
        s.modWidth = 1.0;
    s.modTarget = std::clamp (s.modTarget, 0, 2);
    s.modAmount = dsp::dynamics::sanitised (s.modAmount, 0.42, { 0.0, 1.0 });
    s.width = dsp::dynamics::sanitised (s.width, 1.2, { 0.0, 2.0 });
    s.duckThreshold = dsp::dynamics::sanitised (s.duckThreshold, -24.0, { -60.0, 0.0 });
    s.duckAmount = dsp::dynamics::sanitised (s.duckAmount, 0.7, { 0.0, 1.0 });
    s.duckRelease = dsp::dynamics::sanitised (s.duckRelease, 250.0, { 5.0, 1000.0 });
    s.character = std::clamp (s.character, 0, 2);
    s.tone = dsp::dynamics::sanitised (s.tone, -6.2, { -12.0, 12.0 });
    s.drive = dsp::dynamics::sanitised (s.drive, 0.32, { 0.0, 1.0 });
    s.age = dsp::dynamics::sanitised (s.age, 0.48, { 0.0, 1.0 });
    s.flutter = dsp::dynamics::sanitised (s.flutter, 0.18, { 0.0, 1.0 });
    for (double* tap : { &s.tap1, &s.tap2, &s.tap3, &s.tap4 })
        *tap = dsp::dynamics::sanitised (*tap, 1.0, { 0.001, 1.0 });
    shifter.setShift (s.shift);

    // Block after block these are the same, and each is an exponential.
    const auto onePole = [this] (double cutoff) { return onePoleCoefficient (cutoff, rate); };
    const auto gainOf = [] (double db) { return dsp::dynamics::dbToGain (db, dsp::dynamics::DbForm::pow); };
    // Unlike the other coefficients this is the share kept per sample, not the share covered: 250
    // ms at 48000 gives exp(-1/12000), about 0.99992. The release branch in step is written for
    // that form.
    duckReleaseCoefficient = derived.duckRelease.of (s.duckRelease, [this] (double ms)
                                                     { return std::exp (-1.0 / (rate * ms * 0.001)); });
    lowTarget = derived.lowCut.of (s.lowCut, onePole);
    highTarget = derived.highCut.of (s.highCut, onePole);
    masterTarget = derived.masterGain.of (s.masterGain, gainOf);
    outputTarget = derived.outputGain.of (s.outputGain, gainOf);

    // A host sends the same settings block after block: a glide already on its target would not
    // move, so the engine stays steady.
    const auto differs = [this] (double& value, double target) { gliding = gliding || value != target; };
    // This comes after all the targets are set, since the comparison uses them. It moves nothing
    // and can only raise gliding; clearing it is left to step, once a whole pass finds no value
    // moving.
    forEachGlide (differs);
    forEachTapGlide (baseDelayMs(), differs);
}

// With sync the length is the quarter note times the division times the feel. At 120 BPM a quarter
// is 500 ms, so division 2 (0.5) with feel 1 (1.5) gives 375 ms. The cap matters at slow tempos:
// 30 BPM with division 5 and feel 1 would be 12000 ms and becomes 8000.
double Engine::baseDelayMs() const
{
    if (!current.sync)
        return current.time;
    static constexpr double quarters[] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0 };
    const double tempo = dsp::dynamics::sanitised (current.tempo, 120.0, { 30.0, 300.0 });
    // setSettings leaves division unclamped, so the index is bounded here before it reaches the
    // table.
    const double length = quarters[std::clamp (current.division, 0, 5)];
    const double feel = current.feel == 1 ? 1.5 : current.feel == 2 ? 2.0 / 3.0 : 1.0;
    return std::min (60000.0 / tempo * length * feel, 8000.0);
}

void Engine::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    shifter.reset();
    lfoPhase = 0.0;
    channels = {};
    duckEnvelope = 0.0;
    duckGain = 1.0;
    randomPrevious = randomNext = 0.0;
    flutterPrevious = flutterNext = flutterPhase = 0.0;
    // A factor of 1 takes the values to their targets at once, so playback does not open with a
    // sweep from old positions.
    smoothTowardTargets (1.0);
    glideTaps (1.0, baseDelayMs());
    // Rounding can leave a jumped value a hair off its target, so the next step has to confirm
    // that nothing moves before a steady run is allowed.
    gliding = true;
}

float Engine::lastWritten (int channel) const noexcept
{
    const auto& line = lines[(std::size_t) (channel == 0 ? 0 : 1)];
    if (line.empty())
        return 0.0f;
    // writeIndex is the next slot to fill, so the last one lies just before it. Adding the size
    // first keeps the unsigned subtraction from wrapping: at index 0 the result is the final slot.
    return line[(std::size_t) ((writeIndex + line.size() - 1) % line.size())];
}

// Inline: a library built position-independent calls each helper otherwise.
inline double Engine::readLine (const std::vector<float>& line, double delay, std::int64_t at) const
{
    return readRing (line.data(), (std::int64_t) line.size(), lengthAsDouble, delay, at);
}

inline double Engine::filterFeedback (ChannelState& state, double x) const
{
    if (!current.filterOn)
        return x;
    // Subtracting the low-passed signal leaves what lies above the low cut.
    const double h = x - onePole (state.low, x, lowCoefficient);
    double c = highCoefficient;
    // The LFO scales the coefficient itself, which spares an exponential per sample. At full
    // amount the factor runs from 0.2 to 1.8; a high cut near the top of its range, with a
    // coefficient around 0.94, would pass 1 without the upper clamp.
    if (current.modOn && current.modTarget == modulatesFilter)
        c = std::clamp ((modAmount * 0.8 * lfoValue + 1.0) * highCoefficient, 0.0, 0.999);
    return onePole (state.high, h, c);
}

Engine::Saturation Engine::saturationStage() const
{
    // The same for both channels within a sample, so worked out once for the pair.
    const double cutoff = std::min (0.45 * rate, 18000.0 * std::exp (-2.2 * age));
    // Drive 0..1 becomes a gain of 1..10, and tone is split evenly as a tilt: 6 dB raises the
    // highs by 3 and lowers the lows by 3. The age cutoff above falls from 18000 Hz at 0 to about
    // 1995 Hz at 1, or 0.45 of the rate if that is lower.
    return { drive * 9.0 + 1.0, dsp::dynamics::dbToGain (tone / 2.0, dsp::dynamics::DbForm::pow),
             dsp::dynamics::dbToGain (-tone / 2.0, dsp::dynamics::DbForm::pow),
             onePoleCoefficient (cutoff, rate), std::tanh (0.3) };
}

// Each curve is divided by the gain that drives it, so quiet signals pass at unity and more drive
// lowers the ceiling instead of raising the level. With hard clipping at a gain of 5.5, an input
// of 0.5 becomes 2.75, clips to 1 and leaves as about 0.18.
inline double Engine::saturate (ChannelState& state, double x, const Saturation& stage) const
{
    const double g = stage.gain;
    const double u = g * x;
    double y;
    switch (current.character)
    {
        case 1:
            // The shift of 0.3 makes the curve asymmetric. Subtracting its tanh brings silence
            // back to 0, and 1 - bias squared is the slope at that point, so dividing by it
            // restores unity for small signals.
            y = (std::tanh (u + 0.3) - stage.bias) / ((1.0 - stage.bias * stage.bias) * g);
            break;
        case 2:
            y = std::clamp (u, -1.0, 1.0) / g;
            break;
        default:
            y = std::tanh (u) / g;
            break;
    }
    state.split = flush (state.split + splitCoefficient * (y - state.split));
    // split holds the lows and y - split the rest, so with tone at 0 both tilts are 1 and the sum
    // is y again.
    const double tilted = stage.highTilt * (y - state.split) + stage.lowTilt * state.split;
    state.age = flush (state.age + (tilted - state.age) * stage.ageCoefficient);
    return state.age;
}

// A xorshift generator: from a non-zero state it never reaches 0, so the result stays strictly
// between -1 and 1. The LFO and the flutter draw from the same state, so an extra or missing draw
// in one changes the values the other gets.
inline double Engine::nextRandom()
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return (double) randomState * (1.0 / 2147483648.0) - 1.0;
}

inline double Engine::lfoStep()
{
    const double p = lfoPhase;
    double v = 0.0;
    // Nothing reads the LFO while it moves neither the time (depth at 0) nor the filter or level.
    const bool heard = modDepth != 0.0 || (current.modOn && current.modTarget != modulatesTime);
    // An unheard LFO takes the default branch and gives 0, but its phase and random values below
    // move on, so it resumes where it would have been.
    switch (heard ? current.modShape : -1)
    {
        case 1:
            // Rises from -1 at phase 0 to 1 at pi, then falls back to -1 at two pi.
            v = p < pi ? 2.0 * p / pi - 1.0 : 3.0 - 2.0 * p / pi;
            break;
        case 2:
            v = std::tanh (6.0 * std::sin (p));
            break;
        case 3:
            v = smoothstep (randomPrevious, randomNext, p / twoPi);
            break;
        case 0:
            v = std::sin (p);
            break;
        default:
            break;
    }
    lfoPhase += lfoStepPerHz * modRate;
    // One subtraction is enough: at 10 Hz and a rate of 8000 a step is under 0.008 radians. The
    // random pair advances for every shape, so switching to the random one finds it current.
    if (lfoPhase >= twoPi)
    {
        lfoPhase -= twoPi;
        randomPrevious = randomNext;
        randomNext = nextRandom();
    }
    return v;
}

// Draws eight random targets a second and eases between them, giving at most half a millisecond
// either way, 24 samples at 48000. Scaling by saturationOn fades the wobble in and out with the
// saturation.
inline double Engine::flutterStep()
{
    if (saturationOn <= settled)
        return 0.0;
    flutterPhase += 8.0 * secondsPerSample;
    if (flutterPhase >= 1.0)
    {
        flutterPhase -= 1.0;
        flutterPrevious = flutterNext;
        flutterNext = nextRandom();
    }
    return smoothstep (flutterPrevious, flutterNext, flutterPhase) * flutter * 0.5 * saturationOn *
           samplesPerMs;
}

// Modulation lengthens the left delay while it shortens the right, scaled by modWidth: 0 holds the
// right still, 1 mirrors the left. Flutter moves both the same way. Taps that have faded out are
// skipped to save the reads.
inline void Engine::readTaps (double modulation, double flutterOffset, double& wetL, double& wetR) const
{
    for (const auto& tap : taps)
        if (tap.gain > 1e-12)
        {
            const auto at = (std::int64_t) writeIndex;
            wetL += readLine (lines[0], tap.left + modulation + flutterOffset, at) * tap.gain;
            wetR += readLine (lines[1], tap.right - modulation * modWidth + flutterOffset, at) * tap.gain;
        }
}

Engine::Frame Engine::processSample (float inLeft, float inRight)
{
    if (lines[0].empty())
        return { inLeft, inRight };
    return step (inLeft, inRight);
}

// Needs prepared lines; both callers check. The order matters: the LFO value is set before the
// taps, filter and level use it, and the lines are read before this frame's slot is overwritten.
inline Engine::Frame Engine::step (float inLeft, float inRight)
{
    const auto& s = current;
    if (gliding)
    {
        // Both step, whatever the first answers.
        const bool values = smoothTowardTargets (smoothing);
        const bool tapsMoving = glideTaps (smoothing, baseDelayMs());
        gliding = values || tapsMoving;
    }
    lfoValue = lfoStep();
    const double flutterOffset = flutterStep();

    double wetL = 0.0, wetR = 0.0;
    readTaps (lfoValue * modDepth * samplesPerMs, flutterOffset, wetL, wetR);
    const double xL = flush (inLeft), xR = flush (inRight);

    // The repeats written back are shaped; the echo heard now is not.
    double fL = filterFeedback (channels[0], wetL);
    double fR = filterFeedback (channels[1], wetR);
    if (damping > settled)
    {
        const double c = dampingCoefficient();
        fL = onePole (channels[0].damping, fL, c);
        fR = onePole (channels[1].damping, fR, c);
    }
    if (saturationOn > settled)
    {
        const auto stage = saturationStage();
        // Blends between the unsaturated and saturated repeat, so the stage fades in as
        // saturationOn glides from 0 to 1.
        fL += (saturate (channels[0], fL, stage) - fL) * saturationOn;
        fR += (saturate (channels[1], fR, stage) - fR) * saturationOn;
    }
    const auto shifted = shifter.processSample ((float) fL, (float) fR);
    const double sL = shifted.left, sR = shifted.right;

    // Width, level modulation and ducking act on the wet signal after the repeats were taken from
    // it, so they shape what is heard without building up in the feedback.
    if (std::abs (width - 1.0) > settled)
        widen (wetL, wetR, width);
    if (s.modOn && s.modTarget == modulatesLevel)
    {
        const double level = 1.0 + modAmount * 0.5 * lfoValue;
        wetL *= level;
        wetR *= level;
    }

    if (duckOn > settled)
    {
        const double peak = std::max (std::abs (xL), std::abs (xR));
        if (peak > duckEnvelope)
            duckEnvelope += (peak - duckEnvelope) * duckAttackCoefficient;
        else
            duckEnvelope = peak + (duckEnvelope - peak) * duckReleaseCoefficient;
        // Ducking sets in over 6 dB above the threshold. With the threshold at -24 and the
        // envelope at -21 dB, over is 0.5, and an amount of 0.7 gives a gain of 0.65. The floor of
        // 1e-6 keeps the logarithm finite in silence.
        const double over = std::clamp (
            (20.0 * std::log10 (std::max (duckEnvelope, 1e-6)) - s.duckThreshold) / 6.0, 0.0, 1.0);
        duckGain = 1.0 - over * s.duckAmount * duckOn;
    }
    else
    {
        // Cleared while off, so that ducking starts from an empty envelope when it is switched on
        // again.
        duckEnvelope = 0.0;
        duckGain = 1.0;
    }

    const auto write = (std::size_t) writeIndex;
    const double crossed = pingPong;
    // The two writes pass the shifted repeats in opposite order, own channel first, so that
    // pingPong can cross them over.
    lines[0][write] = lineSample (sL, sR, crossed, feedback, xL);
    lines[1][write] = lineSample (sR, sL, crossed, feedback, xR);
    const auto out = mixOutput (outputMix(), wetL * duckGain, wetR * duckGain, xL, xR);

    writeIndex = write + 1 == lines[0].size() ? 0 : write + 1;
    return { out.left, out.right };
}

// The cutoff falls with the square of what is left of the amount: 20000 Hz at 0, 5375 at 0.5 and
// 500 at 1, capped at 0.45 of the rate. Once the glide has ended, the cached result is returned.
inline double Engine::dampingCoefficient()
{
    return derived.damping.of (damping,
                               [this] (double amount)
                               {
                                   const double cutoff = std::min (
                                       0.45 * rate, (1.0 - amount) * (1.0 - amount) * 19500.0 + 500.0);
                                   return onePoleCoefficient (cutoff, rate);
                               });
}

inline framemath::OutputMix Engine::outputMix() const
{
    return { mix, outputGain, masterGain, current.outputMode };
}

inline bool Engine::canSettle() const
{
    // With its glides ended the engine then has no modulation depth, no saturation or ducking.
    const auto& s = current;
    return !(s.modOn && (s.modTarget != modulatesTime || s.modDepth != 0.0)) && !s.satOn && !s.duckOn;
}

inline int Engine::steadyRunLimit() const
{
    double nearest = lengthAsDouble;
    for (const auto& tap : taps)
        if (tap.gain > 1e-12)
            nearest = std::min ({ nearest, tap.left, tap.right });
    // Two samples short of the nearest tap, so that neither of its samples nor a rounding of its
    // position reaches a frame of the same run.
    const int limit = (int) std::clamp (nearest, 1.0, lengthAsDouble - 2.0) - 2;
    const auto untilEnd = (std::int64_t) lines[0].size() - (std::int64_t) writeIndex;
    // Stopping at the end of the line lets the run be written through plain pointers without
    // wrapping, and maxSteadyRun is the size of the scratch arrays.
    return (int) std::min<std::int64_t> ({ limit, untilEnd, maxSteadyRun });
}

// Requires that gliding is false, canSettle is true and count lies between 1 and steadyRunLimit.
// Reading all taps before writing anything is valid only under that limit.
void Engine::steadyRun (float* left, float* right, int count)
{
    double wetL[maxSteadyRun], wetR[maxSteadyRun];
    std::fill_n (wetL, count, 0.0);
    std::fill_n (wetR, count, 0.0);
    const auto start = (std::int64_t) writeIndex;
    const auto length = (std::int64_t) lines[0].size();
    // No modulation or flutter: both are exactly 0, which adds nothing to a delay.
    for (const auto& tap : taps)
        if (tap.gain > 1e-12)
        {
            runkernels::addTapReads (lines[0].data(), length, tap.left, start, tap.gain, wetL, count);
            runkernels::addTapReads (lines[1].data(), length, tap.right, start, tap.gain, wetR, count);
        }

    float repeatsL[maxSteadyRun], repeatsR[maxSteadyRun];
    const bool damped = damping > settled;
    const runkernels::FeedbackRun feedbackStage { wetL,
                                                  wetR,
                                                  repeatsL,
                                                  repeatsR,
                                                  current.filterOn,
                                                  damped,
                                                  lowCoefficient,
                                                  highCoefficient,
                                                  damped ? dampingCoefficient() : 0.0,
                                                  lfoStepPerHz * modRate,
                                                  twoPi };
    auto& [channelL, channelR] = channels;
    runkernels::FeedbackState state { channelL.low,     channelR.low,     channelL.high, channelR.high,
                                      channelL.damping, channelR.damping, lfoPhase };
    // The LFO is heard by nothing, but its phase and random values move on as in step.
    for (int wraps = runkernels::feedbackRun (feedbackStage, state, count); wraps > 0; --wraps)
    {
        // One draw per wrap of the phase, as lfoStep makes them, so the random sequence does not
        // depend on how the block was split into runs.
        randomPrevious = randomNext;
        randomNext = nextRandom();
    }
    lfoPhase = state.lfoPhase;
    lfoValue = 0.0;
    channelL.low = state.lowL, channelL.high = state.highL, channelL.damping = state.dampL;
    channelR.low = state.lowR, channelR.high = state.highR, channelR.damping = state.dampR;
    shifter.processBlock (repeatsL, repeatsR, count);

    duckEnvelope = 0.0;
    duckGain = 1.0;
    const runkernels::RunWrite run { wetL,
                                     wetR,
                                     repeatsL,
                                     repeatsR,
                                     left,
                                     right,
                                     lines[0].data() + start,
                                     lines[1].data() + start,
                                     width,
                                     std::abs (width - 1.0) > settled,
                                     pingPong,
                                     feedback,
                                     outputMix() };
    runkernels::writeRun (run, count);
    // steadyRunLimit never lets a run pass the end, so testing for equality covers the wrap.
    writeIndex = (std::uint64_t) (start + count) == lines[0].size() ? 0 : (std::uint64_t) (start + count);
}

void Engine::stepFrames (float* left, float* right, int count)
{
    if (right != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto frame = step (left[i], right[i]);
            left[i] = frame.left;
            right[i] = frame.right;
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const auto frame = step (left[i], left[i]);
        left[i] = (frame.left + frame.right) * 0.5f;
    }
}

void Engine::processBlock (float* left, float* right, int count)
{
    if (lines[0].empty()) // not prepared: every sample would come back as it was
        return;
    // Settings do not change within a block, so one answer serves all of it; gliding can end
    // midway and is tested again on each pass.
    const bool settles = canSettle();
    for (int i = 0; i < count;)
    {
        if (settles && !gliding)
            if (const int run = std::min (steadyRunLimit(), count - i); run > 0)
            {
                steadyRun (left + i, right != nullptr ? right + i : nullptr, run);
                i += run;
                continue;
            }
        // One frame at a time while the glides may end; to the block's end when it cannot settle.
        const int frames = settles ? 1 : count - i;
        stepFrames (left + i, right != nullptr ? right + i : nullptr, frames);
        i += frames;
    }
}
} // namespace corvane::delay
