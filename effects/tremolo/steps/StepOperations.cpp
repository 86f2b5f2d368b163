/*
 * Step patterns are read from the parameters, transformed as plain arrays and written back through
 * host gestures. runStepOperation chains the three stages: stepValues reads, operatedSteps
 * computes without touching any parameter, and writeSteps clamps and notifies the host. Range is
 * enforced only at the write, so computed values may lie outside 0 .. 1 until then.
 */
#include "effects/tremolo/steps/StepOperations.h"

#include "effects/tremolo/TremoloParameters.h"

#include <cmath>

namespace corvane::tremolo
{
juce::PopupMenu stepOperationsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (shiftLeft, "Shift left");
    menu.addItem (shiftRight, "Shift right");
    menu.addItem (reverseSteps, "Reverse");
    menu.addItem (repeatFirstHalf, "Repeat first half");
    menu.addItem (invertSteps, "Invert");
    menu.addSeparator();
    menu.addItem (rampUp, "Ramp up");
    menu.addItem (rampDown, "Ramp down");
    menu.addItem (alternate, "Alternate");
    menu.addItem (randomise, "Randomise");
    return menu;
}

StepValues operatedSteps (int operation, const StepValues& old, juce::Random& random)
{
    // Starting from a copy lets an unknown id return the steps unchanged, while the cases read
    // from old, so a shift never picks up a step already overwritten.
    StepValues result = old;
    for (int i = 0; i < stepCount; ++i)
    {
        auto& value = result[(size_t) i];
        switch (operation)
        {
            case shiftLeft:
                value = old[(size_t) ((i + 1) % stepCount)];
                break;
            case shiftRight:
                // Adding stepCount before subtracting keeps the index from going negative: step 0
                // takes step 15.
                value = old[(size_t) ((i + stepCount - 1) % stepCount)];
                break;
            case reverseSteps:
                value = old[(size_t) (stepCount - 1 - i)];
                break;
            case repeatFirstHalf:
                value = old[(size_t) (i % 8)];
                break;
            case invertSteps:
                value = 1.0f - old[(size_t) i];
                break;
            case rampUp:
                // Runs from 0.1 at step 0 to 0.1 + 15 × 0.9 / 15 = 1.0 at step 15, so the quietest
                // step is not silent.
                value = 0.1f + (float) i * 0.9f / 15.0f;
                break;
            case rampDown:
                value = 1.0f - (float) i * 0.9f / 15.0f;
                break;
            case alternate:
                value = i % 2 == 0 ? 0.5f : 0.25f;
                break;
            case randomise:
                value = random.nextFloat();
                break;
            case clearSteps:
                value = 0.5f;
                break;
            case humanize:
                // nextFloat is in 0 .. 1 with 1 excluded, so a step moves by at most 0.08 either
                // way; 0.02 may become -0.06, which writeSteps raises to 0.
                value = old[(size_t) i] + (random.nextFloat() - 0.5f) * 0.16f;
                break;
            default:
                break;
        }
    }
    return result;
}

int editedPattern (juce::AudioProcessorValueTreeState& state)
{
    const auto* raw = state.getRawParameterValue (ids::pattern);
    const float value = raw != nullptr ? raw->load() : 0.0f;
    // The finite test comes first because rounding NaN or infinity to an int gives no usable
    // index; both fall back to pattern 0, as does a missing parameter.
    return std::isfinite (value) ? juce::jlimit (0, patternCount - 1, juce::roundToInt (value)) : 0;
}

StepValues stepValues (juce::AudioProcessorValueTreeState& state, int pattern)
{
    StepValues values {};
    // A step without a parameter keeps the 0 from the initialisation.
    for (int k = 0; k < stepCount; ++k)
        if (const auto* raw = state.getRawParameterValue (stepId (pattern, k)))
            values[(size_t) k] = raw->load();
    return values;
}

void writeSteps (juce::AudioProcessorValueTreeState& state, int pattern, const StepValues& values)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (int k = 0; k < stepCount; ++k)
    {
        auto* parameter = state.getParameter (stepId (pattern, k));
        if (parameter == nullptr)
            continue;
        const float value = juce::jlimit (0.0f, 1.0f, values[(size_t) k]);
        // Compared after clamping and in plain units, so a target of 1.7 on a step already at 1.0
        // opens no gesture.
        if (std::abs (parameter->convertFrom0to1 (parameter->getValue()) - value) < 1.0e-4f)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void runStepOperation (juce::AudioProcessorValueTreeState& state, int operation)
{
    juce::Random random; // seeded afresh, so that each Randomise differs
    // Read once, so that the steps are written to the same pattern they were read from.
    const int pattern = editedPattern (state);
    writeSteps (state, pattern, operatedSteps (operation, stepValues (state, pattern), random));
}
} // namespace corvane::tremolo
