/*
 * Tests the built VST3 bundle from the host's side. pitchProduct() describes what the host should
 * find, and that one description feeds both the shared HostedProductTest suite and the tests
 * below, which load fresh instances from it. Several tests turn on latency: a processed block
 * notices a range change, the bundle then prepares itself again, and the new latency shows up
 * while messages are pumped. Presets reach an instance as saved state, taken from a donor
 * instance.
 */
#include "effects/pitch/editor/PitchEditor.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

const HostedProduct& pitchProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Pitch";
        p.editorSize = { ::Editor::defaultWidth, ::Editor::defaultHeight };
        // The latency at the default range, Baritone. Another range would no longer match it, and
        // neither changed nor phases below touches that parameter.
        p.latencySamples = 1456;
        p.bypassId = {};
        // The order counts: the note's showsNumber flag is set below through index 3. Choices take
        // an index as their default, so Baritone is 3. The 0.35 at the end of retune is a skew
        // that gives short times more of the control's travel.
        p.parameters = {
            P::choice ("mode", "Mode", { "Scale", "Note" }, 0),
            P::choice ("key", "Key", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
            P::choice ("scale", "Scale",
                       { "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian",
                         "Phrygian", "Lydian", "Mixolydian", "Locrian", "Major Pentatonic",
                         "Minor Pentatonic", "Blues", "Whole Tone" },
                       0),
            P::number ("note", "Target Note", 24.0f, 96.0f, 1.0f, 60.0f),
            P::choice (
                "range", "Voice Range",
                { "Soprano (200 Hz)", "Alto (150 Hz)", "Tenor (120 Hz)", "Baritone (95 Hz)", "Bass (65 Hz)" },
                3),
            P::number ("amount", "Amount", 0.0f, 100.0f, 0.1f, 100.0f, "%"),
            P::number ("retune", "Retune Speed", 0.0f, 500.0f, 0.1f, 20.0f, "ms", 0.35f),
            P::number ("reference", "Reference", 415.0f, 465.0f, 0.1f, 440.0f, "Hz"),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.1f, 100.0f, "%"),
            P::onOff ("assist", "Assist", true),
            P::number ("masterGain", "Master Gain", -24.0f, 24.0f, 0.25f, 0.0f, "dB"),
        };
        // Notes show as names ("C4").
        p.parameters[3].showsNumber = false;
        p.changed = { { "mode", 1.0f },        { "key", 7.0f },     { "scale", 2.0f },
                      { "note", 57.0f },       { "amount", 60.0f }, { "retune", 120.0f },
                      { "reference", 442.0f }, { "mix", 70.0f },    { "masterGain", -3.0f } };
        p.donor = { { "key", 4.0f }, { "mix", 40.0f } };
        p.foreignId = "amount";
        p.foreignValue = 35.0f;
        p.phases = {
            {},
            { { "mode", 1.0f }, { "note", 72.0f }, { "retune", 0.0f } },
            { { "assist", 0.0f }, { "masterGain", 12.0f } },
            { { "assist", 1.0f }, { "scale", 12.0f }, { "mix", 50.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Pitch, HostedProductTest, ::testing::Values (pitchProduct()));

TEST (PitchHosted, ATextShowsTheNoteByName)
{
    auto pitch = pitchProduct().load();
    ASSERT_NE (pitch, nullptr);
    const auto& spec = pitchProduct().parameter ("note");
    auto* note = corvane::testing::findParameter (*pitch, "note");
    EXPECT_EQ (note->getText (spec.range().convertTo0to1 (60.0f), 8), "C4");
    EXPECT_EQ (note->getText (spec.range().convertTo0to1 (57.0f), 8), "A3");
    // With a skew of 0.35 the middle of the control is not 250 ms: 500 * 0.5^(1 / 0.35) is about
    // 69 ms.
    auto* retune = corvane::testing::findParameter (*pitch, "retune");
    EXPECT_NEAR (retune->getText (0.5f, 16).getFloatValue(), 500.0f * std::pow (0.5f, 1.0f / 0.35f), 0.1f);
}

TEST (PitchHosted, SwitchingToBassWhilePlayingReportsItsLatency)
{
    const auto& p = pitchProduct();
    auto pitch = p.load();
    ASSERT_NE (pitch, nullptr);
    // The instance must report its starting latency first; otherwise the later wait would not
    // prove a change from 1456 to 2097.
    ASSERT_TRUE (corvane::testing::pumpMessagesUntil ([&] { return pitch->getLatencySamples() == 1456; }));
    p.setPlain (*pitch, "range", 4.0f);
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    pitch->processBlock (buffer, midi);
    // Blocks go on inside the wait, since a block is what notices the change, while the pumped
    // messages let the new latency arrive.
    EXPECT_TRUE (corvane::testing::pumpMessagesUntil (
        [&]
        {
            pitch->processBlock (buffer, midi);
            return pitch->getLatencySamples() == 2097;
        },
        20000))
        << pitch->getLatencySamples();
}

// The bundle re-prepares on its own thread after a range change, while the host prepares again
// and deletes it from this one; under the sanitizers an overlap shows as a fault.
TEST (PitchHosted, RangeChangesMeetingTheHostsPrepareAndTeardownStaySound)
{
    const auto& p = pitchProduct();
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int lifetime = 0; lifetime < 4; ++lifetime)
    {
        auto pitch = p.load();
        ASSERT_NE (pitch, nullptr);
        for (int change = 0; change < 6; ++change)
        {
            // Bass and Baritone alternate, and a fresh instance starts on Baritone, so each of the
            // six changes asks for a real rebuild.
            const bool bass = change % 2 == 0;
            p.setPlain (*pitch, "range", bass ? 4.0f : 3.0f);
            const int latency = bass ? 2097 : 1456;
            ASSERT_TRUE (corvane::testing::pumpMessagesUntil (
                [&]
                {
                    // Preparing on each poll puts the host's call in the way of the bundle's own
                    // again and again.
                    pitch->prepareToPlay (48000.0, p.blockSize);
                    pitch->processBlock (buffer, midi);
                    return pitch->getLatencySamples() == latency;
                },
                20000))
                << pitch->getLatencySamples();
        }
        // Deleted with a re-prepare likely under way.
        p.setPlain (*pitch, "range", 0.0f);
        // The last change in the loop left Baritone, so Soprano is a new request. This block makes
        // the bundle notice it, and the instance is destroyed right after, at the end of the loop
        // body.
        pitch->processBlock (buffer, midi);
    }
}

TEST (PitchHosted, TheBypassedBundleDelaysItsInputByTheLatency)
{
    const auto& p = pitchProduct();
    auto pitch = p.load();
    ASSERT_NE (pitch, nullptr);
    ASSERT_TRUE (corvane::testing::pumpMessagesUntil ([&] { return pitch->getLatencySamples() == 1456; }));
    // Bypass is on before the first block, so the whole render takes that path. From sample 1456
    // on, the output must then equal the input bit for bit, without any gain or correction in
    // between.
    pitch->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto input = corvane::testing::noise (8192, 9);
    auto output = input;
    corvane::testing::render (*pitch, output, p.blockSize);
    const int latency = 1456;
    for (int i = latency; i < 8192; ++i)
    {
        ASSERT_EQ (output.left[(size_t) i], input.left[(size_t) (i - latency)]) << i;
        ASSERT_EQ (output.right[(size_t) i], input.right[(size_t) (i - latency)]) << i;
    }
}

// A range change answered by the host's prepare leaves the timer nothing to do: block for block,
// for several timer periods, the instance sounds as a fresh one given that range and prepared.
TEST (PitchHosted, APrepareAnswersARangeChangeTheTimerLeavesAlone)
{
    const auto& p = pitchProduct();
    auto changed = p.load();
    ASSERT_NE (changed, nullptr);
    p.setPlain (*changed, "range", 4.0f);
    juce::AudioBuffer<float> buffer (2, p.blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    changed->processBlock (buffer, midi); // the block notices the change
    auto fresh = p.load();
    ASSERT_NE (fresh, nullptr);
    // The state carries the Bass range over, so both instances prepare with equal settings; only
    // changed has a range request from an earlier block behind it.
    corvane::testing::restoreState (*fresh, corvane::testing::saveState (*changed));
    for (auto* instance : { changed.get(), fresh.get() })
    {
        instance->releaseResources();
        instance->prepareToPlay (p.sampleRate, p.blockSize);
    }
    // The timer runs every 33 ms; six periods of wall time, and at least 400 blocks.
    const auto until = juce::Time::getMillisecondCounter() + 200;
    // The loop stops only once 400 blocks and 200 ms have both passed. A late rebuild by the timer
    // would interrupt the sound of one instance and break the equality.
    for (int block = 0; block < 400 || juce::Time::getMillisecondCounter() < until; ++block)
    {
        auto a = corvane::testing::noise (p.blockSize, 20 + block % 50), b = a;
        corvane::testing::render (*changed, a, p.blockSize);
        corvane::testing::render (*fresh, b, p.blockSize);
        ASSERT_TRUE (a.left == b.left && a.right == b.right) << "block " << block;
    }
}

/** The factory presets in list order, main then extra, each as the plain values it sets. */
std::vector<std::pair<juce::String, corvane::testing::HostedSettings>> factoryPresets()
{
    std::vector<std::pair<juce::String, corvane::testing::HostedSettings>> presets;
    for (const char* path : { CORVANE_PITCH_MAIN_PRESETS, CORVANE_PITCH_EXTRA_PRESETS })
    {
        const auto list = juce::JSON::parse (juce::File (path));
        const auto* entries = list["presets"].getArray();
        // EXPECT with continue, since ASSERT needs a function returning void; a list that cannot
        // be read is reported and the other one is still collected.
        EXPECT_NE (entries, nullptr) << path;
        if (entries == nullptr)
            continue;
        for (const auto& entry : *entries)
        {
            corvane::testing::HostedSettings values;
            // Without a values object the settings stay empty, so the preset changes nothing.
            if (auto* object = entry["values"].getDynamicObject())
                for (const auto& property : object->getProperties())
                    values[property.name.toString()] = (float) property.value;
            presets.emplace_back (entry["name"].toString(), values);
        }
    }
    return presets;
}

/** Pink noise (a sum of three one-pole lowpassed whites) scaled to an RMS of -21 dBFS, the same on
    both channels. */
corvane::testing::Stereo pinkNoise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> pink ((size_t) length);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, energy = 0.0;
    for (auto& sample : pink)
    {
        const double white = random.nextDouble() * 2.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        sample = (float) (b0 + b1 + b2 + white * 0.1848);
        energy += (double) sample * sample;
    }
    // energy / length is the mean square. Dividing the target, 0.0891 for -21 dB, by the current
    // RMS gives the factor that brings the noise there.
    const auto scale = (float) (std::pow (10.0, -21.0 / 20.0) / std::sqrt (energy / length));
    for (auto& sample : pink)
        sample *= scale;
    return { pink, pink };
}

TEST (PitchHosted, EveryFactoryPresetInTurnOnOneInstanceKeepsPinkNoiseAudible)
{
    const auto& p = pitchProduct();
    const auto presets = factoryPresets();
    // 17 main presets and 6 extra ones.
    ASSERT_EQ (presets.size(), 23u);
    auto pitch = p.load();
    ASSERT_NE (pitch, nullptr);
    const int rate = (int) p.sampleRate;
    for (const auto& [name, values] : presets)
    {
        SCOPED_TRACE (name);
        // The preset arrives as a host hands a state over, the mix at 100 % so the corrector is heard.
        auto donor = p.load();
        ASSERT_NE (donor, nullptr);
        // A new donor each time starts from the defaults, so a value the preset does not list
        // cannot come from the preset before it.
        p.apply (*donor, values);
        p.setPlain (*donor, "mix", 100.0f);
        corvane::testing::restoreState (*pitch, corvane::testing::saveState (*donor));
        // Two seconds of noise; the corrector lets an unpitched signal through, so past the longest
        // latency every tenth of a second carries it.
        auto signal = pinkNoise (2 * rate, 11);
        corvane::testing::render (*pitch, signal, p.blockSize);
        // At 48 kHz the windows are 4800 samples long. They start at 2097, the Bass latency, so
        // the initial delay is over for the longest range, and a window that would run past the
        // end is left out.
        for (int start = 2097; start + rate / 10 <= 2 * rate; start += rate / 10)
        {
            float peak = 0.0f;
            for (int i = start; i < start + rate / 10; ++i)
                peak = std::max (
                    { peak, std::abs (signal.left[(size_t) i]), std::abs (signal.right[(size_t) i]) });
            ASSERT_GT (peak, 0.01f) << "silent from sample " << start;
        }
    }
}

TEST (PitchHosted, MonoAndStereoAreTheOnlyLayouts)
{
    // The empty callback leaves the defaults, with assist on and mix at 100 %, so the impulse
    // shows that unpitched sound passes the corrector at unchanged level: sample 50 lands on 1506.
    corvane::testing::expectMonoAndStereoOnly (
        pitchProduct().bundle, 48000.0, 512, [] (juce::AudioPluginInstance&) {},
        [] (const std::vector<std::vector<float>>& channels)
        {
            // Half-scale impulse at 50 comes out 1456 samples later on every channel.
            for (const auto& channel : channels)
                EXPECT_NEAR (channel[50 + 1456], 0.5f, 1.0e-6f);
        });
}
} // namespace
