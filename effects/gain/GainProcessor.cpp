/*
 * Runs a gain, pan and channel-utility stage in place and publishes its levels. For each block
 * processBlock() reads the raw parameters, lets apply() turn changed ones into smoother targets,
 * pan factors and switches, and picks a short path or, while the utility section acts or still
 * glides back to neutral, the full one. processStereo() or processMono() then applies one constant
 * map if nothing ramps, or per-sample values taken from the smoothers. Both routes must compute
 * the same function, or the sound would jump where one takes over. prepareToPlay() comes first,
 * since it sets the ramp lengths.
 */
#include "effects/gain/GainProcessor.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/simd/NoDenormals.h"
#include "effects/gain/BlockLevel.h"
#include "effects/gain/GainParameters.h"

#include <cmath>

namespace
{
namespace ids = corvane::gain::ids;
using corvane::gain::BlockLevel;

// Shared by trims in dB, balance, and width as a ratio. A trim of 0.01 dB, one step, is outside it
// and counts as set; a width of 100.04 % is 0.0004 from 1 and counts as neutral.
constexpr float neutralTolerance = 0.0005f;

using corvane::dsp::simd::NoDenormals;

bool isOn (float switchValue)
{
    return switchValue > 0.5f;
}

// Clamps a finite value to the parameter's range, so a gain of 40 becomes 12. NaN and both
// infinities give the default instead, not the nearest end.
template <typename Input>
float read (const Input& input)
{
    // Loaded once into a local, so the check and the clamp see the same value even if the
    // parameter changes in between.
    const float value = input.value->load (std::memory_order_relaxed);
    return std::isfinite (value) ? juce::jlimit (input.minimum, input.maximum, value) : input.fallback;
}

// apply() sends every target through here when any one setting moves, so this test is what keeps a
// pan move from touching a gain ramp under way.
template <typename Smoother>
void retarget (Smoother& smoother, float target)
{
    // An unchanged target keeps a running ramp; a new one ramps from where the value is now.
    if (!juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

/** Publishes the readings of the first one or two channels; one channel counts for both sides.
    perValue is 1 / (channels × samples), or 0 when there is nothing to measure. */
void publish (const BlockLevel* levels, int numChannels, double perValue, std::atomic<float>& peakLeft,
              std::atomic<float>& peakRight, std::atomic<float>& meanSquare)
{
    const float left = numChannels > 0 ? levels[0].peak : 0.0f;
    const float right = numChannels > 1 ? levels[1].peak : left;
    double sum = 0.0;
    // Both channels share one mean: with 512 samples each, a left of all ones and a silent right
    // give 512 / 1024 = 0.5.
    for (int channel = 0; channel < numChannels; ++channel)
        sum += levels[channel].sumOfSquares;
    peakLeft.store (left, std::memory_order_relaxed);
    peakRight.store (right, std::memory_order_relaxed);
    meanSquare.store (static_cast<float> (sum * perValue), std::memory_order_relaxed);
}
} // namespace

// Base is constructed before the members, so the parameters already exist when inputFor() looks
// them up.
GainProcessor::GainProcessor()
    : Base ("Corvane Gain", corvane::gain::makeParameters(), false, noSidechain, nullptr, false)
    , gainDb (inputFor (ids::gain))
    , pan (inputFor (ids::pan))
    , bypass (inputFor (ids::bypass))
    , inputTrimDb (inputFor (ids::inputTrim))
    , outputTrimDb (inputFor (ids::outputTrim))
    , balance (inputFor (ids::balance))
    , widthPercent (inputFor (ids::width))
    , mono (inputFor (ids::mono))
    , invertLeft (inputFor (ids::invertL))
    , invertRight (inputFor (ids::invertR))
    , swap (inputFor (ids::swap))
{
}

// Looks a parameter up by name once, so that the audio thread only follows a pointer. The id must
// be one that makeParameters() creates.
GainProcessor::Input GainProcessor::inputFor (const char* id)
{
    auto* parameter = parameterState().getParameter (id);
    jassert (parameter != nullptr);
    const auto& range = parameter->getNormalisableRange();
    // getDefaultValue() is normalised, while read() needs plain units: width's 0.5 has to become
    // 100 here.
    return { parameterState().getRawParameterValue (id), range.start, range.end,
             parameter->convertFrom0to1 (parameter->getDefaultValue()) };
}

GainProcessor::~GainProcessor() = default;

void GainProcessor::prepareToPlay (double sampleRate, int)
{
    // At 48 kHz this is 960 steps.
    const auto rampSamples = static_cast<int> (std::floor (0.02 * sampleRate));
    for (auto* smoother :
         { &gainFactor, &bypassMix, &inputTrim, &outputTrim, &balanceValue, &widthFactor, &monoMix })
        smoother->reset (rampSamples);

    // Every smoother starts at the settings in force (a restored state's, say): nothing glides.
    apply (readSettings());
    // apply() has only started ramps towards these targets; setting current and target together
    // ends them.
    for (auto* smoother :
         { &gainFactor, &bypassMix, &inputTrim, &outputTrim, &balanceValue, &widthFactor, &monoMix })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    // No ramp is left after the snap, so only the settings in force can ask for the full path.
    wasActive = false;
}

GainProcessor::Settings GainProcessor::readSettings() const noexcept
{
    // Settings are filled by position and are all floats, so this order must match the
    // declaration; a swapped pair would still compile.
    return { read (gainDb),       read (pan),         read (bypass),       read (inputTrimDb),
             read (outputTrimDb), read (balance),     read (widthPercent), read (mono),
             read (invertLeft),   read (invertRight), read (swap) };
}

void GainProcessor::releaseResources() {}

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const NoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Outputs without a matching input may hold leftover data when the host calls, so they are
    // silenced before anything is processed or measured.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Targets, pan and switches follow from the settings alone: nothing to redo while none moves.
    const auto settings = readSettings();
    // The comparison can settle because read() lets no NaN through; a NaN differs from itself and
    // would cause an apply() in every block.
    if (!settingsApplied || !(settings == appliedSettings))
        apply (settings);

    // When a trim returns to 0 dB, active drops at once but its ramp still runs. At 48 kHz with
    // blocks of 512, the 960 steps end 448 samples into the second block, and wasActive holds the
    // full path until then; the third block takes the short one.
    const bool fullPath = active || wasActive;
    // Channels past the second are neither processed nor measured.
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    BlockLevel input[2], output[2];
    if (numChannels == 2)
        processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, fullPath, input,
                       output);
    else if (numChannels == 1)
        processMono (buffer.getWritePointer (0), numSamples, fullPath, input[0], output[0]);

    // Taken after processing, because that is what moves the ramps on.
    wasActive = active || utilityRamping();

    // An empty block gives 0 rather than a division by zero, so its mean squares are published as
    // 0.
    const double perValue = numSamples < 1 || numChannels < 1 ? 0.0 : 1.0 / (numChannels * numSamples);
    publish (input, numChannels, perValue, meterReadings.inputPeakLeft, meterReadings.inputPeakRight,
             meterReadings.inputMeanSquare);
    publish (output, numChannels, perValue, meterReadings.outputPeakLeft, meterReadings.outputPeakRight,
             meterReadings.outputMeanSquare);
}

// Decides whether processBlock() calls apply(). A setting left out of this comparison would have
// no effect until another one moved.
bool GainProcessor::Settings::operator== (const Settings& other) const noexcept
{
    return gainDb == other.gainDb && pan == other.pan && bypass == other.bypass &&
           inputTrimDb == other.inputTrimDb && outputTrimDb == other.outputTrimDb &&
           balance == other.balance && widthPercent == other.widthPercent && mono == other.mono &&
           invertLeft == other.invertLeft && invertRight == other.invertRight && swap == other.swap;
}

// Turns plain settings into what the paths use. It starts ramps but never advances them, and pan
// and the three switches take effect at once.
void GainProcessor::apply (const Settings& settings) noexcept
{
    const float widthSetting = settings.widthPercent / 100.0f;
    // A near-neutral setting is given an exactly neutral target below. The short path leaves the
    // utility section out, so both paths agree once the ramps have landed.
    const bool inputTrimNeutral = std::abs (settings.inputTrimDb) < neutralTolerance;
    const bool outputTrimNeutral = std::abs (settings.outputTrimDb) < neutralTolerance;
    const bool balanceNeutral = std::abs (settings.balance) < neutralTolerance;
    const bool widthNeutral = std::abs (widthSetting - 1.0f) < neutralTolerance;
    const bool monoOn = isOn (settings.mono);
    switches = { isOn (settings.invertLeft), isOn (settings.invertRight), isOn (settings.swap) };
    // Describes the targets only; ramps still returning to neutral are covered by wasActive.
    active = !inputTrimNeutral || !outputTrimNeutral || !balanceNeutral || !widthNeutral || monoOn ||
             switches.invertLeft || switches.invertRight || switches.swap;

    retarget (bypassMix, isOn (settings.bypass) ? 0.0f : 1.0f);
    retarget (gainFactor,
              corvane::dsp::dynamics::dbToGain (settings.gainDb, corvane::dsp::dynamics::DbForm::pow));
    retarget (inputTrim, inputTrimNeutral ? 1.0f
                                          : corvane::dsp::dynamics::dbToGain (
                                                settings.inputTrimDb, corvane::dsp::dynamics::DbForm::pow));
    retarget (outputTrim, outputTrimNeutral
                              ? 1.0f
                              : corvane::dsp::dynamics::dbToGain (settings.outputTrimDb,
                                                                  corvane::dsp::dynamics::DbForm::pow));
    retarget (balanceValue, balanceNeutral ? 0.0f : settings.balance);
    retarget (widthFactor, widthNeutral ? 1.0f : widthSetting);
    retarget (monoMix, monoOn ? 1.0f : 0.0f);

    // Constant-power pan, once per block and without a ramp: sqrt2 * (cos, sin) of (pan + 1) * pi / 4.
    const float theta =
        (juce::jlimit (-1.0f, 1.0f, settings.pan) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    // The squares of the two factors always add up to 2. Centre gives theta = pi / 4 and 1 on both
    // sides; hard right gives theta = pi / 2, so about 0 and 1.414.
    panLeft = juce::MathConstants<float>::sqrt2 * std::cos (theta);
    panRight = juce::MathConstants<float>::sqrt2 * std::sin (theta);

    appliedSettings = settings;
    // Needed because default appliedSettings are all zero, which real settings can equal when
    // width is 0 and the rest are at zero.
    settingsApplied = true;
}

// Stands for the current values only where the smoothers in use have settled; the callers check
// that first.
GainProcessor::Values GainProcessor::targetValues() const noexcept
{
    return { gainFactor.getTargetValue(), bypassMix.getTargetValue(),    inputTrim.getTargetValue(),
             outputTrim.getTargetValue(), balanceValue.getTargetValue(), widthFactor.getTargetValue(),
             monoMix.getTargetValue() };
}

// Leaves out gain and bypass, which both paths ramp themselves.
bool GainProcessor::utilityRamping() const noexcept
{
    return inputTrim.isSmoothing() || outputTrim.isSmoothing() || balanceValue.isSmoothing() ||
           widthFactor.isSmoothing() || monoMix.isSmoothing();
}

namespace
{
/** One stereo sample through the whole section: input trim, polarity, swap, mono, width, balance
    with pan, gain and output trim, then the bypass crossfade against the untouched input. */
struct FullPath
{
    float panLeft, panRight;
    bool invertLeft, invertRight, swap;

    // The dry samples come by value, so the outputs may refer to the same buffer places: writing
    // outLeft cannot disturb dryRight.
    template <typename Values>
    void operator() (const Values& v, float dryLeft, float dryRight, float& outLeft,
                     float& outRight) const noexcept
    {
        float l = v.inputTrim * dryLeft;
        float r = v.inputTrim * dryRight;
        if (invertLeft)
            l = -l;
        if (invertRight)
            r = -r;
        // Swapping after the inversion ties each invert switch to an input channel: with
        // invertLeft and swap, (1, 2) becomes (-1, 2) and then (2, -1).
        if (swap)
            std::swap (l, r);
        // Moves both sides towards their average: (1, 0) at 0.5 gives (0.75, 0.25), at 1 gives
        // (0.5, 0.5). Full mono leaves no side signal, so width then changes nothing.
        if (v.mono > 0.0f)
        {
            const float centre = (l + r) / 2.0f;
            l = l + (centre - l) * v.mono;
            r = r + (centre - r) * v.mono;
        }
        // Scales the difference and keeps the average: (1, 0) at width 2 has mid 0.5 and side 1,
        // giving (1.5, -0.5).
        if (std::abs (v.width - 1.0f) > 0.000001f)
        {
            const float mid = (l + r) / 2.0f;
            const float side = (l - r) / 2.0f * v.width;
            l = mid + side;
            r = mid - side;
        }
        // Balance only turns one side down, never the other up.
        const float leftFactor = v.balance > 0.0f ? 1.0f - v.balance : 1.0f;
        const float rightFactor = v.balance < 0.0f ? 1.0f + v.balance : 1.0f;
        const float u = v.bypassMix;
        // Each term is a multiple of an input sample. processStereo() depends on this to find its
        // coefficients, so a constant offset or a clipper here would break the settled path.
        outLeft = v.gain * panLeft * leftFactor * v.outputTrim * l * u + (1.0f - u) * dryLeft;
        outRight = v.gain * panRight * rightFactor * v.outputTrim * r * u + (1.0f - u) * dryRight;
    }
};

/** A mono bus: trims, gain and bypass only. */
template <typename Values>
float monoFullPath (const Values& v, float x) noexcept
{
    // Also free of a constant term, so processMono() gets the settled factor by passing 1. With an
    // input trim of 2, the other gains at 1 and bypassMix 0.5, that is 1 + 0.5 = 1.5.
    return v.inputTrim * x * v.gain * v.outputTrim * v.bypassMix + (1.0f - v.bypassMix) * x;
}
} // namespace

/** The next run of values of every smoother, taken a run at a time while ramps are under way. */
struct GainProcessor::Ramps
{
    // Seven arrays of 64 floats take 1792 bytes of stack, whatever the block size.
    static constexpr int length = 64;
    float gain[length], bypassMix[length], inputTrim[length], outputTrim[length], balance[length],
        width[length], mono[length];

    // Advances all seven smoothers by the same count, settled ones included, because at() reads
    // every array. count must not exceed length; nothing checks it.
    void take (GainProcessor& p, int count) noexcept
    {
        p.gainFactor.takeNext (gain, count);
        p.bypassMix.takeNext (bypassMix, count);
        p.inputTrim.takeNext (inputTrim, count);
        p.outputTrim.takeNext (outputTrim, count);
        p.balanceValue.takeNext (balance, count);
        p.widthFactor.takeNext (width, count);
        p.monoMix.takeNext (mono, count);
    }

    // Valid only for i below the count last taken, as the arrays start uninitialised.
    Values at (int i) const noexcept
    {
        return { gain[i], bypassMix[i], inputTrim[i], outputTrim[i], balance[i], width[i], mono[i] };
    }
};

void GainProcessor::processStereo (float* left, float* right, int numSamples, bool fullPath,
                                   BlockLevel input[2], BlockLevel output[2])
{
    const FullPath full { panLeft, panRight, switches.invertLeft, switches.invertRight, switches.swap };

    // Utility ramps matter only on the full path, the one that reads their values.
    if (!gainFactor.isSmoothing() && !bypassMix.isSmoothing() && !(fullPath && utilityRamping()))
    {
        // Settled: every sample gets the same linear map, so it runs as one vectorised pass.
        const auto v = targetValues();
        if (!fullPath)
        {
            // The bypass crossfade folded into one factor: gain 0.5 at centre pan with bypassMix
            // 0.5 gives 0.75, and bypassMix 0 gives exactly 1.
            corvane::gain::scale (left, numSamples, 1.0f + (v.gain * panLeft - 1.0f) * v.bypassMix, input[0],
                                  output[0]);
            corvane::gain::scale (right, numSamples, 1.0f + (v.gain * panRight - 1.0f) * v.bypassMix,
                                  input[1], output[1]);
            return;
        }
        // The whole section is linear in the input: two unit samples give its coefficients.
        corvane::gain::StereoMix mix {};
        // Left alone at 1 yields what left adds to each output. With only swap on, (1, 0) comes
        // out as (0, 1), so leftFromLeft is 0 and rightFromLeft is 1.
        full (v, 1.0f, 0.0f, mix.leftFromLeft, mix.rightFromLeft);
        full (v, 0.0f, 1.0f, mix.leftFromRight, mix.rightFromRight);
        corvane::gain::mix (left, right, numSamples, mix, input, output);
        return;
    }

    // Must come before the loop, which overwrites the samples.
    input[0] = corvane::gain::measure (left, numSamples);
    input[1] = corvane::gain::measure (right, numSamples);
    Ramps ramps;
    for (int start = 0; start < numSamples; start += Ramps::length)
    {
        // The last run may be short: 100 samples go as 64 and 36.
        const int length = juce::jmin (Ramps::length, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        if (fullPath)
        {
            ramps.take (*this, length);
            for (int i = 0; i < length; ++i)
                full (ramps.at (i), l[i], r[i], l[i], r[i]);
        }
        else
        {
            // The utility smoothers can stay put here: this path is taken only when they already
            // rest at neutral.
            gainFactor.takeNext (ramps.gain, length);
            bypassMix.takeNext (ramps.bypassMix, length);
            for (int i = 0; i < length; ++i)
            {
                l[i] *= 1.0f + (ramps.gain[i] * panLeft - 1.0f) * ramps.bypassMix[i];
                r[i] *= 1.0f + (ramps.gain[i] * panRight - 1.0f) * ramps.bypassMix[i];
            }
        }
    }
    output[0] = corvane::gain::measure (left, numSamples);
    output[1] = corvane::gain::measure (right, numSamples);
}

// Follows the same two routes as processStereo() for a single channel. Pan, balance, width,
// polarity and swap do not enter into it.
void GainProcessor::processMono (float* samples, int numSamples, bool fullPath, BlockLevel& input,
                                 BlockLevel& output)
{
    if (!gainFactor.isSmoothing() && !bypassMix.isSmoothing() && !(fullPath && utilityRamping()))
    {
        const auto v = targetValues();
        const float factor = fullPath ? monoFullPath (v, 1.0f) : 1.0f + (v.gain - 1.0f) * v.bypassMix;
        corvane::gain::scale (samples, numSamples, factor, input, output);
        return;
    }

    input = corvane::gain::measure (samples, numSamples);
    Ramps ramps;
    for (int start = 0; start < numSamples; start += Ramps::length)
    {
        const int length = juce::jmin (Ramps::length, numSamples - start);
        float* x = samples + start;
        if (fullPath)
        {
            // Takes all seven runs although monoFullPath() uses four, so balance, width and mono
            // ramps also finish and utilityRamping() can turn false.
            ramps.take (*this, length);
            for (int i = 0; i < length; ++i)
                x[i] = monoFullPath (ramps.at (i), x[i]);
        }
        else
        {
            gainFactor.takeNext (ramps.gain, length);
            bypassMix.takeNext (ramps.bypassMix, length);
            // The same crossfade form as the settled factor above, without a pan factor, so the
            // level carries on evenly when the ramp ends.
            for (int i = 0; i < length; ++i)
                x[i] *= 1.0f + (ramps.gain[i] - 1.0f) * ramps.bypassMix[i];
        }
    }
    output = corvane::gain::measure (samples, numSamples);
}
