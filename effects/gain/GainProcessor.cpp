#include "effects/gain/GainProcessor.h"

#include "effects/gain/BlockLevel.h"
#include "effects/gain/GainParameters.h"

#include <cmath>

namespace
{
namespace ids = corvane::gain::ids;
using corvane::gain::BlockLevel;

constexpr float neutralTolerance = 0.0005f;

float decibelsToFactor (float decibels)
{
    return std::pow (10.0f, decibels / 20.0f);
}

bool isOn (float switchValue)
{
    return switchValue > 0.5f;
}

float read (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

template <typename Smoother>
void retarget (Smoother& smoother, float target)
{
    // An unchanged target keeps a running ramp; a new one ramps from where the value is now.
    if (!juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}

/** Publishes the readings of the first one or two channels; one channel counts for both sides. */
void publish (const BlockLevel* levels, int numChannels, int numSamples, std::atomic<float>& peakLeft,
              std::atomic<float>& peakRight, std::atomic<float>& meanSquare)
{
    const float left = numChannels > 0 ? levels[0].peak : 0.0f;
    const float right = numChannels > 1 ? levels[1].peak : left;
    double sum = 0.0;
    for (int channel = 0; channel < numChannels; ++channel)
        sum += levels[channel].sumOfSquares;
    const auto values = static_cast<double> (numChannels) * numSamples;
    peakLeft.store (left, std::memory_order_relaxed);
    peakRight.store (right, std::memory_order_relaxed);
    meanSquare.store (numSamples < 1 || numChannels < 1 ? 0.0f : static_cast<float> (sum / values),
                      std::memory_order_relaxed);
}
} // namespace

GainProcessor::GainProcessor()
    : Base ("Corvane Gain", corvane::gain::makeParameters(), false, noSidechain, nullptr, false)
    , gainDb (parameterState().getRawParameterValue (ids::gain))
    , pan (parameterState().getRawParameterValue (ids::pan))
    , bypass (parameterState().getRawParameterValue (ids::bypass))
    , inputTrimDb (parameterState().getRawParameterValue (ids::inputTrim))
    , outputTrimDb (parameterState().getRawParameterValue (ids::outputTrim))
    , balance (parameterState().getRawParameterValue (ids::balance))
    , widthPercent (parameterState().getRawParameterValue (ids::width))
    , mono (parameterState().getRawParameterValue (ids::mono))
    , invertLeft (parameterState().getRawParameterValue (ids::invertL))
    , invertRight (parameterState().getRawParameterValue (ids::invertR))
    , swap (parameterState().getRawParameterValue (ids::swap))
{
}

GainProcessor::~GainProcessor() = default;

void GainProcessor::prepareToPlay (double sampleRate, int)
{
    const auto rampSamples = static_cast<int> (std::floor (0.02 * sampleRate));
    for (auto* smoother :
         { &gainFactor, &bypassMix, &inputTrim, &outputTrim, &balanceValue, &widthFactor, &monoMix })
        smoother->reset (rampSamples);

    bypassMix.setCurrentAndTargetValue (isOn (read (bypass)) ? 0.0f : 1.0f);
    gainFactor.setCurrentAndTargetValue (decibelsToFactor (read (gainDb)));
    // The utility section starts neutral and ramps to its settings during the first block.
    inputTrim.setCurrentAndTargetValue (1.0f);
    outputTrim.setCurrentAndTargetValue (1.0f);
    balanceValue.setCurrentAndTargetValue (0.0f);
    widthFactor.setCurrentAndTargetValue (1.0f);
    monoMix.setCurrentAndTargetValue (0.0f);
    wasActive = false;
}

void GainProcessor::releaseResources() {}

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    BlockLevel levels[2];
    for (int channel = 0; channel < numChannels; ++channel)
        levels[channel] = corvane::gain::measure (buffer.getReadPointer (channel), numSamples);
    publish (levels, numChannels, numSamples, meterReadings.inputPeakLeft, meterReadings.inputPeakRight,
             meterReadings.inputMeanSquare);

    const float inputTrimValue = read (inputTrimDb);
    const float outputTrimValue = read (outputTrimDb);
    const float balanceSetting = read (balance);
    const float widthSetting = read (widthPercent) / 100.0f;
    const bool inputTrimNeutral = std::abs (inputTrimValue) < neutralTolerance;
    const bool outputTrimNeutral = std::abs (outputTrimValue) < neutralTolerance;
    const bool balanceNeutral = std::abs (balanceSetting) < neutralTolerance;
    const bool widthNeutral = std::abs (widthSetting - 1.0f) < neutralTolerance;
    const bool monoOn = isOn (read (mono));
    const Switches switches { isOn (read (invertLeft)), isOn (read (invertRight)), isOn (read (swap)) };
    const bool active = !inputTrimNeutral || !outputTrimNeutral || !balanceNeutral || !widthNeutral ||
                        monoOn || switches.invertLeft || switches.invertRight || switches.swap;

    retarget (bypassMix, isOn (read (bypass)) ? 0.0f : 1.0f);
    retarget (gainFactor, decibelsToFactor (read (gainDb)));
    retarget (inputTrim, inputTrimNeutral ? 1.0f : decibelsToFactor (inputTrimValue));
    retarget (outputTrim, outputTrimNeutral ? 1.0f : decibelsToFactor (outputTrimValue));
    retarget (balanceValue, balanceNeutral ? 0.0f : balanceSetting);
    retarget (widthFactor, widthNeutral ? 1.0f : widthSetting);
    retarget (monoMix, monoOn ? 1.0f : 0.0f);

    // Constant-power pan, once per block: sqrt2 * (cos, sin) of (pan + 1) * pi / 4.
    const float theta =
        (juce::jlimit (-1.0f, 1.0f, read (pan)) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    const float panLeft = juce::MathConstants<float>::sqrt2 * std::cos (theta);
    const float panRight = juce::MathConstants<float>::sqrt2 * std::sin (theta);

    const bool fullPath = active || wasActive;
    if (numChannels == 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        if (fullPath)
            processStereoFull (left, right, numSamples, panLeft, panRight, switches, levels);
        else
            processStereoFast (left, right, numSamples, panLeft, panRight, levels);
    }
    else if (numChannels == 1)
    {
        processMono (buffer.getWritePointer (0), numSamples, fullPath, levels);
    }

    wasActive = active || inputTrim.isSmoothing() || outputTrim.isSmoothing() || balanceValue.isSmoothing() ||
                widthFactor.isSmoothing() || monoMix.isSmoothing();

    publish (levels, numChannels, numSamples, meterReadings.outputPeakLeft, meterReadings.outputPeakRight,
             meterReadings.outputMeanSquare);
}

void GainProcessor::processStereoFast (float* left, float* right, int numSamples, float panLeft,
                                       float panRight, BlockLevel* levels)
{
    if (!gainFactor.isSmoothing() && !bypassMix.isSmoothing())
    {
        // Settled: the per-sample formula has the same factor on every sample.
        const float g = gainFactor.getTargetValue();
        const float u = bypassMix.getTargetValue();
        levels[0] = corvane::gain::scaleAndMeasure (left, numSamples, 1.0f + (g * panLeft - 1.0f) * u);
        levels[1] = corvane::gain::scaleAndMeasure (right, numSamples, 1.0f + (g * panRight - 1.0f) * u);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gainFactor.getNextValue();
        const float u = bypassMix.getNextValue();
        left[i] *= 1.0f + (g * panLeft - 1.0f) * u;
        right[i] *= 1.0f + (g * panRight - 1.0f) * u;
    }
    levels[0] = corvane::gain::measure (left, numSamples);
    levels[1] = corvane::gain::measure (right, numSamples);
}

void GainProcessor::processStereoFull (float* left, float* right, int numSamples, float panLeft,
                                       float panRight, Switches switches, BlockLevel* levels)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gainFactor.getNextValue();
        const float u = bypassMix.getNextValue();
        const float t = inputTrim.getNextValue();
        const float o = outputTrim.getNextValue();
        const float b = balanceValue.getNextValue();
        const float w = widthFactor.getNextValue();
        const float m = monoMix.getNextValue();

        const float dryLeft = left[i];
        const float dryRight = right[i];
        float l = t * dryLeft;
        float r = t * dryRight;
        if (switches.invertLeft)
            l = -l;
        if (switches.invertRight)
            r = -r;
        if (switches.swap)
            std::swap (l, r);
        if (m > 0.0f)
        {
            const float centre = (l + r) / 2.0f;
            l = l + (centre - l) * m;
            r = r + (centre - r) * m;
        }
        if (std::abs (w - 1.0f) > 0.000001f)
        {
            const float mid = (l + r) / 2.0f;
            const float side = (l - r) / 2.0f * w;
            l = mid + side;
            r = mid - side;
        }
        // Balance only turns one side down, never the other up.
        const float leftFactor = b > 0.0f ? 1.0f - b : 1.0f;
        const float rightFactor = b < 0.0f ? 1.0f + b : 1.0f;

        left[i] = g * panLeft * leftFactor * o * l * u + (1.0f - u) * dryLeft;
        right[i] = g * panRight * rightFactor * o * r * u + (1.0f - u) * dryRight;
    }
    levels[0] = corvane::gain::measure (left, numSamples);
    levels[1] = corvane::gain::measure (right, numSamples);
}

void GainProcessor::processMono (float* samples, int numSamples, bool fullPath, BlockLevel* levels)
{
    // A mono bus has no pan, balance, width, mono, polarity or swap: trims, gain and bypass only.
    if (fullPath)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = gainFactor.getNextValue();
            const float u = bypassMix.getNextValue();
            const float t = inputTrim.getNextValue();
            const float o = outputTrim.getNextValue();
            balanceValue.getNextValue();
            widthFactor.getNextValue();
            monoMix.getNextValue();
            const float x = samples[i];
            samples[i] = t * x * g * o * u + (1.0f - u) * x;
        }
    }
    else if (!gainFactor.isSmoothing() && !bypassMix.isSmoothing())
    {
        const float g = gainFactor.getTargetValue();
        const float u = bypassMix.getTargetValue();
        levels[0] = corvane::gain::scaleAndMeasure (samples, numSamples, 1.0f + (g - 1.0f) * u);
        return;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = gainFactor.getNextValue();
            const float u = bypassMix.getNextValue();
            samples[i] *= 1.0f + (g - 1.0f) * u;
        }
    }
    levels[0] = corvane::gain::measure (samples, numSamples);
}

juce::AudioProcessorEditor* GainProcessor::createEditor()
{
    return nullptr;
}
bool GainProcessor::hasEditor() const
{
    return false;
}
