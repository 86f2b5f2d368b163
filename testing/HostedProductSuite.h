#pragma once

#include "testing/AllocationCounter.h"
#include "testing/HostedChecks.h"
#include "testing/HostedProduct.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

/** The checks every hosted product passes, over its HostedProduct. Include this header in one
    source file of a hosted test executable (it defines the tests) and instantiate the suite there:
        INSTANTIATE_TEST_SUITE_P (Tremolo, HostedProductTest, ::testing::Values (tremoloProduct()));
    The executable links corvane_allocation_counter. An instrument's description names the notes
    every check plays (HostedProduct::notes) and lets the host render offline, so its sounds are in
    before the first block. */
namespace corvane::testing
{
/** The number a parameter's text shows, in the parameter's own unit ("1.5 kHz" is 1500), and the
    step of its last digit. */
struct ShownNumber
{
    float value, resolution;
};

inline ShownNumber shownNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.");
    const auto unit = trimmed.substring (number.length()).trim();
    const float scale = unit.startsWith ("k") || unit.startsWith ("K") ? 1000.0f : 1.0f;
    const int point = number.indexOfChar ('.');
    const int decimals = point < 0 ? 0 : number.length() - point - 1;
    return { number.getFloatValue() * scale, std::pow (10.0f, (float) -decimals) * scale };
}

/** The plug-in's own chunk inside a hosted instance's saved state, as its XML text. */
inline juce::String chunkText (const juce::MemoryBlock& hostState)
{
    const ComponentState parts (componentStateOf (hostState));
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (parts.chunk.getData(), (int) parts.chunk.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

class HostedProductTest : public ::testing::TestWithParam<HostedProduct>
{
protected:
    const HostedProduct& product() const { return GetParam(); }

private:
    // An instrument is checked on its notes, not on silence.
    ScopedHostedNotes notes { GetParam().notes };
};

TEST_P (HostedProductTest, ParametersAsTheHostSeesThem)
{
    const auto& p = product();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), p.name);
    EXPECT_TRUE (instance->getPluginDescription().category.contains (p.category));
    EXPECT_EQ (instance->acceptsMidi(), p.acceptsMidi);
    EXPECT_EQ (instance->hasEditor(), p.hasEditor);
    // The latency may reach the host from the message thread after the prepare.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return instance->getLatencySamples() == p.latencySamples; }))
        << instance->getLatencySamples();
    // A product without a bypass of its own gets one from the VST3 wrapper, and an instrument the
    // wrapper's "MIDI CC" parameters, through which VST3 hosts send it controllers and the wheel.
    int ownParameters = 0;
    for (auto* parameter : instance->getParameters())
        if (!(p.category == "Instrument" && parameter->getName (100).startsWith ("MIDI CC ")))
            ++ownParameters;
    EXPECT_EQ (ownParameters, (int) p.parameters.size() + (p.bypassId.isEmpty() ? 1 : 0));

    int previousIndex = -1;
    for (const auto& spec : p.parameters)
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = expectListedParameter (*instance, spec.id, spec.name, spec.label, previousIndex);
        ASSERT_NE (parameter, nullptr);
        const auto range = spec.range();
        EXPECT_NEAR (parameter->getDefaultValue(), range.convertTo0to1 (spec.defaultValue), 1e-5);
        if (spec.isChoice())
        {
            EXPECT_EQ (parameter->getNumSteps(), spec.choices.size());
            for (int i = 0; i < spec.choices.size(); ++i)
                EXPECT_EQ (parameter->getText (range.convertTo0to1 ((float) i), 32), spec.choices[i]);
        }
        else if (spec.showsNumber)
        {
            // The ends and the middle of the travel show the range and its skew, to the last digit shown.
            for (const float normalised : { 0.0f, 0.5f, 1.0f })
            {
                const auto text = parameter->getText (normalised, 32);
                const auto shown = shownNumber (text);
                EXPECT_NEAR (shown.value, range.snapToLegalValue (range.convertFrom0to1 (normalised)),
                             shown.resolution / 2 + 1e-4f)
                    << text;
            }
        }
        // Whatever the host shows, typed back, is the same setting over the whole travel: the same
        // text, or for a number the same to its last digit (the value travels as a normalised float).
        for (const float normalised : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            const auto again = parameter->getText (parameter->getValueForText (text), 64);
            if (spec.isChoice() || !spec.showsNumber)
            {
                EXPECT_EQ (again, text) << "at " << normalised;
                continue;
            }
            const auto shown = shownNumber (text);
            EXPECT_NEAR (shownNumber (again).value, shown.value, shown.resolution * 1.01f)
                << text << " came back as " << again;
        }
    }
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    if (p.bypassId.isNotEmpty())
    {
        EXPECT_EQ (bypass, findParameter (*instance, p.bypassId));
    }
    else
    {
        for (const auto& spec : p.parameters)
            EXPECT_NE (bypass, findParameter (*instance, spec.id)) << spec.id;
    }
    // The host shows one switch named "Bypass", its own bypass.
    for (auto* parameter : instance->getParameters())
    {
        if (parameter->getName (100).equalsIgnoreCase ("Bypass"))
        {
            EXPECT_EQ (parameter, bypass) << parameter->getParameterIndex();
        }
    }
}

// Through the host's own calls: a text shown, typed back, shows the same text, and a state handed
// back gives every parameter the very value it saved.
TEST_P (HostedProductTest, ValuesSurviveTextAndStateExactly)
{
    const auto& p = product();
    auto saved = p.load();
    auto restored = p.loadChanged();
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (restored, nullptr);
    // A hosted plug-in takes parameter changes with the next block.
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    const auto takeChanges = [&buffer] (juce::AudioPluginInstance& instance)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    };
    // The texts at the ends and inside the travel; the states there and at positions spread over
    // it, each parameter at its own, since only some positions lost their value.
    const float shownAt[] = { 0.0f, 0.25f, 0.5f, 0.77f, 1.0f };
    constexpr int spreadRounds = 40;
    for (int round = 0; round < (int) std::size (shownAt) + spreadRounds; ++round)
    {
        SCOPED_TRACE (round);
        for (size_t i = 0; i < p.parameters.size(); ++i)
        {
            const auto& spec = p.parameters[i];
            auto* parameter = findParameter (*saved, spec.id);
            ASSERT_NE (parameter, nullptr) << spec.id;
            if (round < (int) std::size (shownAt))
            {
                const float position = shownAt[round];
                const auto text = parameter->getText (position, 64);
                EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                    << spec.id << " at " << position;
                parameter->setValueNotifyingHost (position);
                continue;
            }
            const double step = (double) (round * (int) p.parameters.size() + (int) i) * 0.6180339887498949;
            parameter->setValueNotifyingHost ((float) (step - std::floor (step)));
        }
        takeChanges (*saved);
        const auto state = saveState (*saved);
        restoreState (*restored, state);
        takeChanges (*restored);
        // The plug-in's own chunk names every value; the host's copies of them lag behind.
        EXPECT_EQ (chunkText (saveState (*restored)), chunkText (state));
    }
}

TEST_P (HostedProductTest, TheEditorOpensAtItsSizeAndClosesAgain)
{
    const auto& p = product();
    if (!p.hasEditor)
        return; // that there is none, ParametersAsTheHostSeesThem checks
    ASSERT_FALSE (p.editorSize.isOrigin()) << "the product's description gives no editor size";
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), p.editorSize.x);
        EXPECT_EQ (editor->getHeight(), p.editorSize.y);
    }
}

TEST_P (HostedProductTest, RestoredStateGivesIdenticalOutput)
{
    const auto& p = product();
    expectStateRoundTrip ([&p] { return p.load(); }, [&p] { return p.loadChanged(); }, p.sampleRate,
                          p.blockSize, !p.passesAudioUnchanged);
}

/** Every quarter-th parameter from the first, each moved to two settings in turn: the restored
    state must sound as the saved one. A product with hundreds of parameters loads an instance a
    few times per setting, so the list is checked in four tests that run side by side. */
inline void expectRestoredStateSoundsAsSavedWithAnyOneParameterMoved (const HostedProduct& p, size_t first)
{
    for (size_t i = first; i < p.parameters.size(); i += 4)
    {
        const auto& spec = p.parameters[i];
        for (const float normalised : { 0.23f, 0.77f })
        {
            SCOPED_TRACE (spec.id + " at " + juce::String (normalised));
            // A setting the parameter can hold, as a host sets it from its own text.
            const auto range = spec.range();
            const float plain = range.snapToLegalValue (range.convertFrom0to1 (normalised));
            const auto moved = [&p, &spec, plain]
            {
                auto instance = p.load();
                if (instance != nullptr)
                    p.setPlain (*instance, spec.id, plain);
                return instance;
            };
            expectRestoredStateSoundsAsSaved ([&p] { return p.load(); }, moved, p.sampleRate, p.blockSize);
        }
    }
}

TEST_P (HostedProductTest, RestoredStateSoundsAsSavedWithAnyOneParameterMovedQuarter1)
{
    expectRestoredStateSoundsAsSavedWithAnyOneParameterMoved (product(), 0);
}

TEST_P (HostedProductTest, RestoredStateSoundsAsSavedWithAnyOneParameterMovedQuarter2)
{
    expectRestoredStateSoundsAsSavedWithAnyOneParameterMoved (product(), 1);
}

TEST_P (HostedProductTest, RestoredStateSoundsAsSavedWithAnyOneParameterMovedQuarter3)
{
    expectRestoredStateSoundsAsSavedWithAnyOneParameterMoved (product(), 2);
}

TEST_P (HostedProductTest, RestoredStateSoundsAsSavedWithAnyOneParameterMovedQuarter4)
{
    expectRestoredStateSoundsAsSavedWithAnyOneParameterMoved (product(), 3);
}

TEST_P (HostedProductTest, DamagedOrForeignStateLeavesTheParametersAlone)
{
    const auto& p = product();
    const auto donor = [&p]
    {
        auto instance = p.load();
        if (instance != nullptr)
            p.apply (*instance, p.donor);
        return instance;
    };
    expectDamagedStatesRefused (
        donor, [&p] { return p.loadChanged(); }, p.foreignId, p.foreignValue, p.sampleRate, p.blockSize);
}

TEST_P (HostedProductTest, AnyBlockSizeRateAndParameterMovesGiveFiniteOutput)
{
    const auto& p = product();
    for (const double rate : p.finiteRates)
    {
        SCOPED_TRACE (rate);
        auto instance = p.load (rate, 256);
        ASSERT_NE (instance, nullptr);
        expectFiniteForAnyBlock (*instance, rate, !p.passesNonFiniteInput);
    }
}

TEST_P (HostedProductTest, NonFiniteInputDoesNotPoisonWhatFollows)
{
    const auto& p = product();
    auto instance = p.loadChanged();
    ASSERT_NE (instance, nullptr);
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    juce::MidiBuffer midi;
    for (const float poison :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
           -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (poison);
        auto input = noise (p.blockSize, 3);
        input.left[10] = input.right[100] = poison;
        buffer.copyFrom (0, 0, input.left.data(), p.blockSize);
        buffer.copyFrom (1, 0, input.right.data(), p.blockSize);
        instance->processBlock (buffer, midi);
        // Finite input again: once what was in flight (the latency) has come out, every sample is finite.
        const int flushBlocks = 2 + instance->getLatencySamples() / p.blockSize;
        for (int block = 0; block <= flushBlocks; ++block)
        {
            const auto clean = noise (p.blockSize, 4 + block);
            buffer.copyFrom (0, 0, clean.left.data(), p.blockSize);
            buffer.copyFrom (1, 0, clean.right.data(), p.blockSize);
            instance->processBlock (buffer, midi);
        }
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < p.blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << " at " << i;
    }
}

TEST_P (HostedProductTest, ProcessingAllocatesNothing)
{
    const auto& p = product();
    auto instance = p.load();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter(); // the product's own or the wrapper's
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    allocationsOverBlocks (*instance, buffer, 2); // the host's first blocks may set up its own buffers

    // Each phase is heard with the bypass off and then on, so switching it is counted too.
    for (size_t phase = 0; phase < p.phases.size(); ++phase)
        for (const float bypassed : { 0.0f, 1.0f })
        {
            p.apply (*instance, p.phases[phase]);
            bypass->setValueNotifyingHost (bypassed);
            EXPECT_EQ (allocationsOverBlocks (*instance, buffer, 4), 0)
                << "phase " << phase << " bypass " << bypassed;
        }

    // A state handed back mid-stream resets the engine at the next block, without allocating there.
    bypass->setValueNotifyingHost (0.0f);
    restoreState (*instance, saveState (*instance));
    EXPECT_EQ (allocationsOverBlocks (*instance, buffer, 2), 0);
}
} // namespace corvane::testing
