#pragma once

#include "effects/tremolo/TremoloEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace corvane::tremolo
{
using StepValues = std::array<float, stepCount>;

/** The pattern operations by their menu ids: the Edit steps menu's nine, then the Clear and
    Humanize buttons. Any other id leaves the steps as they are. */
enum StepOperation
{
    shiftLeft = 1,
    shiftRight,
    reverseSteps,
    repeatFirstHalf,
    invertSteps,
    rampUp,
    rampDown,
    alternate,
    randomise,
    clearSteps,
    humanize
};

/** The Edit steps menu's texts, item id = operation. */
juce::PopupMenu stepOperationsMenu();

/** The operation's new values from the old; unclamped (Humanize may leave 0 .. 1). */
StepValues operatedSteps (int operation, const StepValues& old, juce::Random& random);

/** The pattern the editor edits: the raw "pattern" value rounded, clamped to 0 .. 2. */
int editedPattern (juce::AudioProcessorValueTreeState& state);

/** The raw values of that pattern's 16 step parameters. */
StepValues stepValues (juce::AudioProcessorValueTreeState& state, int pattern);

/** Each value clamped to 0 .. 1; a step that moves by 1e-4 or more is set in a gesture of its
    own, the others are left untouched. Message thread. */
void writeSteps (juce::AudioProcessorValueTreeState& state, int pattern, const StepValues& values);

/** operatedSteps on the edited pattern, written back, with a random generator seeded afresh. */
void runStepOperation (juce::AudioProcessorValueTreeState& state, int operation);
} // namespace corvane::tremolo
