/*
 * Checks the face's actions against a real Processor: which parameter changes a label asks for,
 * and what a reset does. optionChanges only works out the changes and applyChanges carries them
 * out, so the tests can compare the number of changes with the gestures the processor reports.
 * Values are set and read in plain units through the two helpers.
 */
#include "effects/flanger/editor/FaceActions.h"
#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace corvane::flanger
{
namespace
{
using Values = std::initializer_list<std::pair<const char*, float>>;

float plain (Processor& processor, const char* id)
{
    // JUCE keeps the plain value here, not the 0 to 1 one, and returns null for an unknown id, so
    // the id must exist.
    return processor.parameterState().getRawParameterValue (id)->load();
}

void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    // The parameter takes 0 to 1, so the plain value is converted first; JUCE also snaps it into
    // the parameter's range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Counts the host gestures a processor reports. */
struct GestureCounter : juce::AudioProcessorListener
{
    // A host needs a begin and an end around each change, so the two are counted apart to show a
    // missing one.
    int begun = 0, ended = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

TEST (FlangerFaceActions, OptionButtonsSetTheirParameters)
{
    struct Case
    {
        const char* label;
        // What is set on top of the defaults, and the parameters checked afterwards; others are
        // not looked at.
        Values before, after;
    };
    // The starting values show the rule behind a label. "Negative" keeps the amount and turns the
    // sign, 40 to -40, and also clears invert. "Square waveform" leaves shape alone, while "Sine"
    // has to clear both shape and waveExtra. "Inverted" and "Tempo sync" start at 1 and end at 0,
    // so they toggle.
    const Case cases[] = {
        { "Classic", { { ids::variant, 1.0f } }, { { ids::variant, 0.0f }, { ids::throughZero, 0.0f } } },
        { "Through-Zero",
          { { ids::variant, 2.0f }, { ids::throughZero, 0.0f } },
          { { ids::variant, 0.0f }, { ids::throughZero, 1.0f } } },
        { "Negative",
          { { ids::feedback, 40.0f }, { ids::invert, 1.0f } },
          { { ids::feedback, -40.0f }, { ids::invert, 0.0f } } },
        { "Positive", { { ids::feedback, -60.0f } }, { { ids::feedback, 60.0f }, { ids::invert, 0.0f } } },
        { "Inverted", { { ids::invert, 1.0f } }, { { ids::invert, 0.0f } } },
        { "Square waveform", { { ids::shape, 1.0f } }, { { ids::waveExtra, 1.0f }, { ids::shape, 1.0f } } },
        { "Sine",
          { { ids::shape, 1.0f }, { ids::waveExtra, 3.0f } },
          { { ids::waveExtra, 0.0f }, { ids::shape, 0.0f } } },
        { "Auto Gain", {}, { { ids::autoGain, 1.0f } } },
        { "Tempo sync", { { ids::sync, 1.0f } }, { { ids::sync, 0.0f } } },
        { "Extreme voicing", {}, { { ids::voicing, 2.0f } } },
        { "Cross stereo mode", {}, { { ids::stereoMode, 2.0f } } },
        { "Multi-Stage mode", {}, { { ids::variant, 2.0f } } },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case keeps one case's values out of the next.
        Processor processor;
        for (const auto& [id, value] : c.before)
            setPlain (processor, id, value);
        GestureCounter gestures;
        // Added after the starting values are set, so only the gestures of applyChanges are
        // counted.
        processor.addListener (&gestures);
        const auto changes = optionChanges (c.label, processor.parameterState());
        applyChanges (processor, changes);
        // The counter is destroyed before the processor, which must not be left with a pointer to
        // it.
        processor.removeListener (&gestures);
        for (const auto& [id, value] : c.after)
            EXPECT_FLOAT_EQ (plain (processor, id), value) << c.label << ": " << id;
        EXPECT_EQ (gestures.begun, (int) changes.size()) << c.label;
        EXPECT_EQ (gestures.ended, (int) changes.size()) << c.label;
    }
    Processor processor;
    // These labels are not option buttons, so they must give no changes.
    for (const char* label : { "Stages", "Cycle division", "Previous preset", "Bypass", "" })
        EXPECT_TRUE (optionChanges (label, processor.parameterState()).empty()) << label;
}

TEST (FlangerFaceActions, ResetReturnsEveryParameterButBypass)
{
    Processor processor;
    const Values moved = { { ids::rate, 3.0f },
                           { ids::variant, 2.0f },
                           { ids::stereoOffset, -30.0f },
                           { ids::throughZero, 0.0f },
                           { ids::bypass, 1.0f } };
    for (const auto& [id, value] : moved)
        setPlain (processor, id, value);
    GestureCounter gestures;
    processor.addListener (&gestures);
    resetParameters (processor);
    processor.removeListener (&gestures);
    // One gesture for each parameter reset, including those already at their default: only four
    // besides bypass were moved. A new parameter that the reset covers changes this number.
    EXPECT_EQ (gestures.begun, 24);
    EXPECT_FLOAT_EQ (plain (processor, ids::rate), 0.25f);
    EXPECT_FLOAT_EQ (plain (processor, ids::variant), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, ids::stereoOffset), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, ids::throughZero), 1.0f);
    // Bypass keeps the 1 it was given above.
    EXPECT_FLOAT_EQ (plain (processor, ids::bypass), 1.0f);
}
} // namespace
} // namespace corvane::flanger
