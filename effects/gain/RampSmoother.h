#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::gain
{
/** A linear juce::SmoothedValue that hands out a run of its next values at once. Each value is
    placed on the line from where the ramp began to its target by its position in the ramp,
    rather than added up one step at a time, so a run vectorises and the values are the same
    however a block is divided into runs; the last step of a ramp lands on the target. */
class RampSmoother : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    /** Ramps from the current value to a new target, as juce::SmoothedValue does. Audio thread. */
    void setTargetValue (float newTarget) noexcept
    {
        SmoothedValue::setTargetValue (newTarget);
        origin = this->currentValue;
        length = this->countdown;
    }

    /** Writes the next numValues values and moves on by as many steps. Audio thread. */
    void takeNext (float* values, int numValues) noexcept
    {
        const float end = this->target;
        const int ramp = juce::jmin (numValues, this->countdown);
        const int done = length - this->countdown; // steps of the ramp already taken
        const float distance = end - origin;
        const float perStep = length > 0 ? 1.0f / static_cast<float> (length) : 0.0f;
        for (int k = 0; k < ramp; ++k)
            values[k] = origin + distance * (static_cast<float> (done + k + 1) * perStep);
        for (int k = juce::jmax (ramp, 0); k < numValues; ++k)
            values[k] = end;

        if (ramp > 0 && ramp == this->countdown)
        {
            values[ramp - 1] = end;
            this->setCurrentAndTargetValue (end);
        }
        else if (ramp > 0)
        {
            this->currentValue = values[ramp - 1];
            this->countdown -= ramp;
        }
    }

private:
    float origin = 0.0f; // value where the running ramp began
    int length = 0;      // steps of the running ramp
};
} // namespace corvane::gain
