/*
 * Drives the tape processor as a host would: prepare, set parameters, pass blocks, then compare
 * samples, meters, latency or allocation counts with known values. Parameters go in through
 * setPlain, while setRaw plants numbers a parameter would never hold. Audio is rendered in place,
 * so tests that need the input keep a copy. Two renders are compared for exact equality, without a
 * tolerance. The last tests cover the choice lists, which the parameters must share.
 */
#include "effects/tape/TapeProcessor.h"
#include "effects/tape/TapeNames.h"
#include "effects/tape/TapeParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace corvane::tape
{
namespace
{
using Values = std::map<juce::String, float>;

// Takes values in each parameter's own units, so a mix of 40 reads back as 0.4 and a choice is
// given by its index; the host call wants 0 to 1, hence the conversion. The map hands ids over in
// sorted order, not as written. A failed assertion leaves only this helper, and the calling test
// carries on.
void setPlain (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** Writes a raw value straight into the parameter state, as no host could. */
void setRaw (Processor& processor, const char* id, float raw)
{
    // An unknown id yields null here, so pass one the processor declares. A later change of the
    // parameter overwrites the stored number, so call this after setPlain.
    processor.parameterState().getRawParameterValue (id)->store (raw);
}

using corvane::testing::noiseBuffer;

void render (Processor& processor, juce::AudioBuffer<float>& buffer, int blockSize, bool bypassed = false)
{
    corvane::testing::renderInBlocks (processor, buffer, blockSize, bypassed);
}

TEST (TapeProcessor, ReadsTheEngineSettingsFromTheParameters)
{
    Processor processor;
    setPlain (processor, { { ids::mix, 40.0f },
                           { ids::drive, 0.7f },
                           { ids::inputCharacter, 1.0f },
                           { ids::autoGain, 1.0f },
                           { ids::tapeType, 2.0f },
                           { ids::saturationMode, 1.0f },
                           { ids::bumpHz, 4.0f },
                           { ids::biasMode, 0.0f },
                           { ids::noiseType, 2.0f },
                           { ids::oversampling, 0.0f } });
    const auto s = processor.readSettings();
    EXPECT_NEAR (s.mix, 0.4, 1e-7);
    EXPECT_NEAR (s.drive, 0.7, 1e-7);
    EXPECT_TRUE (s.inputCharacter);
    EXPECT_TRUE (s.autoGain);
    EXPECT_EQ (s.tapeType, 2);
    EXPECT_EQ (s.saturationMode, 1);
    // The setting carries the frequency, not the index: 4 picks the last of 40, 60, 80, 100 and
    // 150 Hz.
    EXPECT_EQ (s.bumpHz, 150.0);
    EXPECT_EQ (s.biasMode, 0);
    EXPECT_EQ (s.noiseType, 2);
    EXPECT_EQ (s.oversampling, 0);

    struct RawCase
    {
        const char* id;
        float raw;
        double bumpHz;
        int oversampling;
    };
    // Frequency indices are held to 0 .. 4 and cut to whole numbers: -1 gives 40 Hz, 5 gives 150
    // Hz, and 1.9 becomes index 1, 60 Hz. Not a number falls back to 80 Hz. For oversampling, 1
    // and 3 are both read as 2, and 0.4 as 0.
    const RawCase cases[] = {
        { ids::bumpHz, -1.0f, 40.0, 0 },
        { ids::bumpHz, 5.0f, 150.0, 0 },
        { ids::bumpHz, 1.9f, 60.0, 0 },
        { ids::bumpHz, std::numeric_limits<float>::quiet_NaN(), 80.0, 0 },
        { ids::oversampling, 1.0f, 150.0, 2 },
        { ids::oversampling, 3.0f, 150.0, 2 },
        { ids::oversampling, 0.4f, 150.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.id << " " << c.raw);
        Processor fresh;
        // Both start from known values, 150 Hz and 0, so each row also shows that the setting it
        // does not touch stays put.
        setPlain (fresh, { { ids::bumpHz, 4.0f }, { ids::oversampling, 0.0f } });
        setRaw (fresh, c.id, c.raw);
        const auto read = fresh.readSettings();
        EXPECT_EQ (read.bumpHz, c.bumpHz);
        EXPECT_EQ (read.oversampling, c.oversampling);
    }
}

TEST (TapeProcessor, TwoAndEightTimesRenderExactlyAsFourTimes)
{
    auto renderWith = [] (float oversamplingIndex)
    {
        Processor processor;
        processor.prepareToPlay (48000.0, 256);
        setPlain (processor, { { ids::drive, 0.9f }, { ids::oversampling, 0.0f } });
        auto buffer = noiseBuffer (2, 4096, 3);
        // This pass at index 0 is discarded. It leaves the engine with a history at another
        // setting, so the comparison covers a switch in mid-stream, not just a fresh start.
        render (processor, buffer, 256);
        setPlain (processor, { { ids::oversampling, oversamplingIndex } }); // as automation would
        auto after = noiseBuffer (2, 8192, 4);
        render (processor, after, 256);
        return after;
    };
    const auto fourTimes = renderWith (2.0f);
    for (const float index : { 1.0f, 3.0f })
    {
        const auto other = renderWith (index);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < other.getNumSamples(); ++i)
                ASSERT_EQ (other.getSample (c, i), fourTimes.getSample (c, i)) << index << " at " << i;
    }
}

// The figures fit the 576 base samples scaled by rate / 48000, rounded, plus 32: 576 + 32 = 608 at
// 48 kHz, 529 + 32 = 561 at 44.1 kHz, 1152 + 32 = 1184 at 96 kHz and 265 + 32 = 297 at 22.05 kHz.
// Each new prepare must replace the latency reported before.
TEST (TapeProcessor, ReportsTheEngineLatencyForEachRate)
{
    Processor processor;
    EXPECT_EQ (processor.engine().baseDelaySamples(), 576);
    for (const auto& [rate, latency] : { std::pair { 48000.0, 608 }, std::pair { 44100.0, 561 },
                                         std::pair { 96000.0, 1184 }, std::pair { 22050.0, 297 } })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
}

// Levels are decibels of the peak in the latest block, with -120 standing for silence: 20 log10
// (0.5) is -6.0206 and 20 log10 (0.25) is -12.0412.
TEST (TapeProcessor, MetersPeakLevelsOfInputAndOutput)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto levels = [&processor]
    {
        return std::array<float, 4> { processor.meterLevel (Processor::inputLeft),
                                      processor.meterLevel (Processor::inputRight),
                                      processor.meterLevel (Processor::outputLeft),
                                      processor.meterLevel (Processor::outputRight) };
    };
    EXPECT_EQ (levels(), (std::array<float, 4> { -120.0f, -120.0f, -120.0f, -120.0f })); // before any block

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> stereo (2, 512);
    stereo.clear();
    stereo.setSample (0, 100, 1.0f);  // full scale on the left
    stereo.setSample (1, 200, -0.5f); // -6.02 dB on the right
    // The latency at 48 kHz is 608 samples, longer than this block of 512, so the impulse at 100
    // is due at 708, in the next block.
    processor.processBlock (stereo, midi);
    EXPECT_EQ (levels()[0], 0.0f);
    EXPECT_NEAR (levels()[1], -6.0206f, 1e-3f);
    EXPECT_EQ (levels()[2], -120.0f); // the output is still the silence of the delay line

    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();
    // The input meters must drop at once; a peak hold or slow decay in the processor would fail
    // here.
    processor.processBlock (silent, midi);
    EXPECT_EQ (levels()[0], -120.0f);
    EXPECT_EQ (levels()[1], -120.0f);

    // One channel meters into both slots of each pair.
    juce::AudioBuffer<float> mono (1, 512);
    mono.clear();
    mono.setSample (0, 3, 0.25f);
    processor.processBlock (mono, midi);
    EXPECT_NEAR (levels()[0], -12.0412f, 1e-3f);
    EXPECT_EQ (levels()[1], levels()[0]);
    EXPECT_EQ (levels()[3], levels()[2]);

    // A buffer without channels is not processed and meters silence.
    processor.processBlock (stereo, midi);
    juce::AudioBuffer<float> none (0, 512);
    processor.processBlock (none, midi);
    EXPECT_EQ (levels(), (std::array<float, 4> { -120.0f, -120.0f, -120.0f, -120.0f }));
}

// Bypass must delay the dry signal by the reported latency, or a host that compensates for it
// would play the track out of line. Drive, output level and a noise type are set so that a trace
// of them would break the exact match. Output sample 608 is input sample 0.
TEST (TapeProcessor, BypassedBlocksKeepTheLatencyAlignment)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, { { ids::drive, 0.8f }, { ids::output, -6.0f }, { ids::noiseType, 1.0f } });
    const auto input = noiseBuffer (2, 4096, 9);
    auto bypassed = input;
    render (processor, bypassed, 512, true);
    EXPECT_EQ (processor.getLatencySamples(), 608);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (c, i), i < 608 ? 0.0f : input.getSample (c, i - 608)) << i;
}

TEST (TapeProcessor, BlocksLongerThanPreparedAndRepreparingGiveTheSameOutput)
{
    // A block longer than the host announced, and a second prepare at another rate and back.
    Processor small, large;
    small.prepareToPlay (96000.0, 64);
    small.prepareToPlay (48000.0, 32);
    large.prepareToPlay (48000.0, 8192);
    // Exact equality means nothing tuned for 96 kHz may survive the second prepare. With a noise
    // type selected, any noise added must also start alike in both processors and not depend on
    // where blocks begin.
    for (auto* processor : { &small, &large })
        setPlain (*processor, { { ids::drive, 0.7f }, { ids::noiseType, 1.0f }, { ids::quality, 0.9f } });
    auto a = noiseBuffer (2, 8192, 15), b = a;
    render (small, a, 8192);
    render (large, b, 1000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << i;
}

// Without prepareToPlay the audio must come back as it went in, neither silenced nor processed.
TEST (TapeProcessor, BlocksBeforePrepareAreLeftAlone)
{
    Processor processor;
    auto buffer = noiseBuffer (2, 300, 13);
    const auto untouched = buffer;
    render (processor, buffer, 300);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (c, i), untouched.getSample (c, i));
}

TEST (TapeProcessor, ProcessingAllocatesNothing)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 512);
    auto buffer = noiseBuffer (2, 512, 17);
    juce::AudioBuffer<float> mono (1, 333);
    juce::MidiBuffer midi;
    // Reserved up front, because notes are added inside the counted scope, where a growing buffer
    // would be an allocation of the test's own.
    midi.ensureSize (64);
    // One processor runs all phases, so they add up: auto gain from the second is still on in the
    // fourth.
    const std::vector<Values> phases {
        {},
        { { ids::oversampling, 0.0f }, { ids::autoGain, 1.0f }, { ids::noiseType, 2.0f } },
        { { ids::tapeType, 3.0f },
          { ids::bumpHz, 0.0f },
          { ids::inputCharacter, 1.0f },
          { ids::quality, 1.0f } },
        { { ids::mix, 0.0f }, { ids::oversampling, 3.0f }, { ids::biasMode, 2.0f } },
    };
    for (const auto& phase : phases)
    {
        setPlain (processor, phase);
        // Opened after setPlain, which is not held to the rule. The first block after a change
        // still falls inside, so taking up new settings must not allocate or lock either.
        const testing::CountingScope scope;
        for (int i = 0; i < 4; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
            processor.processBlock (buffer, midi);
            processor.processBlockBypassed (buffer, midi);
            processor.processBlock (mono, midi);
        }
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
    }
}

// What the four times oversampled path gave before it was made faster.
TEST (TapeProcessor, OutputStaysWithTheRecordings)
{
    // The name becomes part of the recording's name, as in tape-every-stage, so a case renamed
    // here no longer asks for the same recording.
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<const char*, float>> settings;
    } cases[] = {
        { "defaults", {} },
        { "every-stage",
          { { ids::drive, 0.6f },
            { ids::wow, 0.5f },
            { ids::flutter, 0.5f },
            { ids::quality, 0.9f },
            { ids::noiseType, 1.0f },
            { ids::noise, -50.0f },
            { ids::autoGain, 1.0f },
            { ids::tapeType, 3.0f },
            { ids::bias, 0.25f },
            { ids::inputCharacter, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Processor processor;
        testing::expectMatchesRecording (testing::renderStimulus (processor, c.settings), __FILE__,
                                         std::string ("tape-") + c.name);
    }
}

// Order matters as much as wording, because choices go by index: tape type 3 is Cassette and bump
// 4 is 150 Hz.
TEST (TapeNames, ListsHoldTheChoicesAndAreBuiltOnce)
{
    const juce::StringArray types { "Studio A (456)", "Studio B (250)", "Vintage (R-2)", "Cassette" };
    const juce::StringArray bumps { "40 Hz", "60 Hz", "80 Hz", "100 Hz", "150 Hz" };
    EXPECT_EQ (tapeTypeNames(), types);
    EXPECT_EQ (bumpFrequencyNames(), bumps);
    ASSERT_EQ (tapeTypeNotes().size(), 4);
    EXPECT_EQ (tapeTypeNotes()[0], "Classic studio tone with rich harmonics and smooth saturation.");
    EXPECT_EQ (tapeTypeNotes()[3], "Narrow and noisy: highs roll off early.");

    // The parameters offer the same texts.
    Processor processor;
    // The cast gives null for a missing id and for a parameter that is not a choice; the fatal
    // checks below stop the test before either pointer is used.
    auto* tapeType =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState().getParameter (ids::tapeType));
    auto* bumpHz =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState().getParameter (ids::bumpHz));
    ASSERT_NE (tapeType, nullptr);
    ASSERT_NE (bumpHz, nullptr);
    EXPECT_EQ (tapeType->choices, types);
    EXPECT_EQ (bumpHz->choices, bumps);
}

// Compares addresses, not contents, so a list built per call or per thread would fail even with
// equal texts.
TEST (TapeNames, TwoThreadsAskingAtOnceGetTheSameLists)
{
    // A fresh process would show a race best; here both threads must at least see one instance.
    const juce::StringArray* seen[2][3] = {};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread (
            [&seen, t]
            {
                // Each thread fills only its own row, so the writes need no lock.
                seen[t][0] = &tapeTypeNames();
                seen[t][1] = &bumpFrequencyNames();
                seen[t][2] = &tapeTypeNotes();
            });
    // Joining first makes the threads' writes visible to the checks below and keeps them from
    // outliving the array they write to.
    for (auto& thread : threads)
        thread.join();
    for (int list = 0; list < 3; ++list)
    {
        EXPECT_EQ (seen[0][list], seen[1][list]);
        EXPECT_FALSE (seen[0][list]->isEmpty());
    }
}
} // namespace
} // namespace corvane::tape
