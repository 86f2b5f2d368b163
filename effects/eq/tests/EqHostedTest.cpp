/*
 * Loads the built Corvane EQ bundle through the shared hosting code and checks it from a host's
 * side. eqProduct turns the table from parameterSpecs into a HostedProduct, which the shared
 * HostedProductTest suite runs against; the tests below it cover what is particular to this
 * effect, such as texts, layouts, the editor and latency. These load an instance with loadEq or
 * the shared loader, set plain values with apply and push audio through render, which works in
 * place on the given channels. Expected ids, ranges and defaults come from the test's own table
 * and not from the processor.
 */
#include "effects/eq/editor/EqEditor.h"
#include "effects/eq/tests/HostedEq.h"
#include "testing/AllocationCounter.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace corvane::eq::testing
{
namespace
{
using corvane::testing::CountingScope;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Built on the first call and kept for the rest of the run, so later calls return the same object.
// A new parameter reaches the hosted suite through parameterSpecs alone; changed and phases need
// an edit only if they should move it.
const HostedProduct& eqProduct()
{
    static const HostedProduct product = []
    {
        HostedProduct p;
        p.bundle = CORVANE_EQ_BUNDLE;
        p.name = "Corvane EQ";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        for (const auto& spec : parameterSpecs())
            p.parameters.push_back (
                spec.choices.isEmpty()
                    // The host sees a default on the parameter's step (Q 0.707 for 1/sqrt 2).
                    ? HostedParameter::number (spec.id, spec.name, spec.minimum, spec.maximum, spec.interval,
                                               spec.range().snapToLegalValue (spec.defaultValue), spec.label,
                                               spec.skew)
                    : HostedParameter::choice (spec.id, spec.name, spec.choices, (int) spec.defaultValue));
        // Away from every default but bypass, so a state that resets anything shows.
        p.changed = {
            { "output", -3.5f },     { "band1_type", 0.0f },    { "band1_gain", 4.0f },
            { "band2_on", 0.0f },    { "band3_freq", 1234.5f }, { "band3_gain", -7.25f },
            { "band3_q", 3.3f },     { "band4_channel", 2.0f }, { "band4_gain", 5.0f },
            { "band5_type", 5.0f },  { "band6_channel", 1.0f }, { "band6_gain", 2.0f },
            { "saturation", 25.0f }, { "width", 140.0f },       { "autoGain", 1.0f },
            { "analog", 1.0f },
        };
        // A block that brings a NaN or infinity comes out as the filters made it; they start afresh
        // after it (NonFiniteInputDoesNotPoisonWhatFollows).
        p.passesNonFiniteInput = true;
        p.donor = { { "output", -12.0f }, { "band3_gain", 9.0f } };
        p.foreignId = "output";
        p.foreignValue = -30.0f;
        // Moves every band at once: odd bands cut 9 dB and even ones boost 9 dB, at 150, 300 and
        // so on up to 900 Hz. band % 3 gives the channels 1, 2, 0, 1, 2, 0, so Mid, Side and
        // Stereo each get two bands.
        Settings gliding { { "autoGain", 1.0f }, { "saturation", 40.0f }, { "width", 160.0f } };
        for (int band = 1; band <= 6; ++band)
        {
            const auto id = "band" + juce::String (band) + "_";
            gliding[id + "gain"] = band % 2 == 0 ? 9.0f : -9.0f;
            gliding[id + "freq"] = 150.0f * (float) band;
            gliding[id + "q"] = 2.0f;
            gliding[id + "channel"] = (float) (band % 3);
        }
        // Each phase names just the ids it moves, and the empty first one moves none. Monitor goes
        // through 1 (Mono) and 2 (Delta) before the last phase returns it to 0 (Stereo) and turns
        // auto gain off.
        p.phases = {
            {},
            gliding,
            { { "analog", 1.0f }, { "monitor", 1.0f }, { "band2_type", 3.0f } },
            { { "monitor", 2.0f }, { "band2_on", 0.0f } },
            { { "monitor", 0.0f }, { "autoGain", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Eq, HostedProductTest, ::testing::Values (eqProduct()));

// One thread keeps rendering while this one creates, paints and destroys the editor three times,
// so both sides use the same instance at once.
TEST (EqHosted, TheFaceOpensAtItsSizeAndClosesWhileAudioRuns)
{
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    ASSERT_TRUE (eq->hasEditor());
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            std::vector<float> left (blockSize, 0.25f), right (blockSize, -0.25f);
            while (!stop)
                render (*eq, left, right, blockSize);
        });
    for (int i = 0; i < 3; ++i)
    {
        // The pointer's scope ends with the round, so the editor is gone before the next one is
        // asked for. If it lived on, createEditorIfNeeded would hand back the open one and nothing
        // would be reopened.
        std::unique_ptr<juce::AudioProcessorEditor> editor (eq->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The size is written out instead of taken from Editor::defaultWidth and defaultHeight, so
        // a new default size has to be entered here and in the image below too.
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
        juce::Image image (juce::Image::ARGB, 1050, 700, true);
        juce::Graphics g (image);
        // Draws the editor with its child components into the image, so the paint code runs
        // without a window on screen.
        editor->paintEntireComponent (g, true);
    }
    // The flag has to be set before the join, since the audio loop ends on nothing else.
    stop = true;
    audio.join();
}

// The match is exact: a category with a second part, such as "Fx|EQ", fails.
TEST (EqHosted, ItsCategoryIsFxAlone)
{
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getPluginDescription().category, "Fx");
}

TEST (EqHosted, AnImpulseComesOutAtOnce)
{
    // No latency is reported, and none is taken: a band's filter answers in its first sample.
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    for (const auto& settings : { Settings {}, Settings { { "band3_gain", 9.0f }, { "band1_type", 4.0f } } })
    {
        apply (*eq, settings);
        // The settings go in before this second preparation, the same order preparedWith uses, so
        // the impulse meets settled values and not a glide from the previous ones.
        eq->releaseResources();
        eq->prepareToPlay (sampleRate, blockSize);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        left[0] = right[0] = 1.0f;
        render (*eq, left, right, blockSize);
        // Compares magnitudes, so a negative peak counts as well, and of equal peaks max_element
        // returns the first. Index 0 means that no later sample is louder than the one answering
        // the impulse directly.
        const auto loudest = std::max_element (left.begin(), left.end(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (loudest - left.begin(), 0) << settings.size() << " settings";
        EXPECT_EQ (eq->getLatencySamples(), 0);
    }
}

// Unskewed ranges can be checked by hand: output at 0.75 is -24 + 0.75 * 48 = 12 dB, and
// band1_gain at 0.25 is -24 + 0.25 * 48 = -12 dB.
TEST (EqHosted, RangesShowAtTheEndsAndTheMiddleOfTheTravel)
{
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    struct Case
    {
        const char* id;
        float normalised;
        const char* text;
    };
    // The skews put 1000 Hz and Q 1 at mid-travel; the steps show in the decimals.
    const Case cases[] = {
        { "band3_freq", 0.0f, "20.0 Hz" },  { "band3_freq", 0.5f, "1.00 kHz" },
        { "band3_freq", 1.0f, "20.0 kHz" }, { "band3_q", 0.0f, "0.100" },
        { "band3_q", 0.5f, "1.000" },       { "band3_q", 1.0f, "18.000" },
        { "output", 0.0f, "-24.00" },       { "output", 0.75f, "12.00" },
        { "band1_gain", 0.25f, "-12.00" },  { "saturation", 1.0f, "100.00" },
        { "width", 0.5f, "100.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (findParameter (*eq, c.id)->getText (c.normalised, 32), c.text)
            << c.id << " at " << c.normalised;
}

// The number of decimals depends on the size of the value, and a trailing k in typed text
// multiplies by 1000 in either case.
TEST (EqHosted, FrequencyTextsBothWays)
{
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    auto* frequency = findParameter (*eq, "band2_freq");
    // The hosted parameter is addressed by normalised values, so the table's range translates
    // between those and Hz.
    const auto range = specFor ("band2_freq").range();
    // 9999 Hz shows as "10.00 kHz" and not "10.0 kHz": the value before rounding, still below 10
    // kHz, picks the two decimals.
    const std::pair<float, const char*> shown[] = {
        { 2500.0f, "2.50 kHz" },  { 12000.0f, "12.0 kHz" }, { 80.0f, "80.0 Hz" },     { 650.0f, "650 Hz" },
        { 123.45f, "123.45 Hz" }, { 1000.0f, "1.00 kHz" },  { 9999.0f, "10.00 kHz" }, { 99.9f, "99.9 Hz" },
    };
    for (const auto& [hz, text] : shown)
        EXPECT_EQ (frequency->getText (range.convertTo0to1 (hz), 32), text) << hz;

    // Typed values outside the range land on its nearer end: 50k would be 50000 Hz and becomes
    // 20000, while 5 and -3 become 20.
    const std::pair<const char*, float> typed[] = {
        { "2.5k", 2500.0f },  { "2.5 kHz", 2500.0f }, { "2.5 KHZ", 2500.0f }, { "950", 950.0f },
        { "950 Hz", 950.0f }, { "50k", 20000.0f },    { "5", 20.0f },         { "-3", 20.0f },
    };
    for (const auto& [text, hz] : typed)
        EXPECT_NEAR (range.convertFrom0to1 (frequency->getValueForText (text)), hz, 0.01f) << text;
}

// Goes from value to text, back to a value and to text again. The two texts are compared and not
// the values, because a text such as "2.50 kHz" holds fewer digits than the parameter does.
TEST (EqHosted, EveryTextTheHostShowsReadsBack)
{
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    for (const auto& spec : parameterSpecs())
    {
        auto* parameter = findParameter (*eq, spec.id);
        for (float normalised : { 0.0f, 0.013f, 0.2f, 0.37f, 0.5f, 0.61f, 0.9f, 0.999f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 64), text)
                << spec.id << " at " << normalised;
        }
    }
}

// The bands stay at their default gain of 0 dB, so the output gain alone changes the constant
// input: 0.5 at -6 dB settles at about 0.2506.
TEST (EqHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    for (const auto& layout :
         { corvane::testing::HostedLayout::mono(), corvane::testing::HostedLayout::stereo() })
    {
        auto eq = loadEq (sampleRate, blockSize, layout.channels);
        ASSERT_NE (eq, nullptr) << layout.channels;
        EXPECT_EQ (eq->getMainBusNumInputChannels(), layout.channels);
        EXPECT_EQ (eq->getMainBusNumOutputChannels(), layout.channels);
        apply (*eq, { { "output", -6.0f } });
        std::vector<std::vector<float>> signal ((size_t) layout.channels,
                                                std::vector<float> (48 * blockSize, 0.5f));
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data());
        // Half a second: the 20 ms glide has settled far below the tolerance.
        corvane::testing::render (*eq, pointers.data(), layout.channels, 48 * blockSize, blockSize);
        for (const auto& channel : signal)
            EXPECT_NEAR (channel.back(), 0.5f * std::pow (10.0f, -6.0f / 20.0f), 1e-5f) << layout.channels;
    }
    // Stereo with a sidechain and three channels have to fail at loading, which shows as a null
    // instance.
    for (const auto& layout :
         { corvane::testing::HostedLayout::withSidechain (2), corvane::testing::HostedLayout { 3, false } })
    {
        juce::String error;
        EXPECT_EQ (corvane::testing::tryLoadBundle (CORVANE_EQ_BUNDLE, sampleRate, blockSize, layout, error),
                   nullptr)
            << layout.channels << (layout.sidechain ? " with sidechain" : "");
    }
}

TEST (EqHosted, TheAllocationCounterSeesWhatTheModuleAllocates)
{
    // Else the suite's allocation-free phases would prove nothing.
    auto eq = loadEq (sampleRate, blockSize);
    ASSERT_NE (eq, nullptr);
    // Opened after loading, so what the load itself allocates cannot satisfy the check.
    CountingScope scope;
    corvane::testing::saveState (*eq);
    EXPECT_GT (scope.counts().allocations, 0);
}
} // namespace
} // namespace corvane::eq::testing
