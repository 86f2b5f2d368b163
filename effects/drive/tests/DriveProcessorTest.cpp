/*
 * Exercises Processor directly, without a host or a plugin bundle. Tests set plain parameter
 * values by id, then either read them back through readSettings() or prepare the processor, run
 * blocks and look at latency, tail and meters. The last two tests render whole settings and
 * compare the output, and in one case the saved states, with stored recordings. Those recordings
 * are tied to the case names.
 */
#include "effects/drive/DriveProcessor.h"
#include "effects/drive/DriveParameters.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::drive
{
namespace
{
// All 20 parameters are moved away from their defaults, so a field that was never connected would
// still hold its default and fail. The three tone bands get different values so that a swap
// between them shows.
TEST (DriveProcessor, SettingsFollowTheParametersFieldByField)
{
    Processor processor;
    const struct
    {
        const char* id;
        float plain;
    } values[] = { { ids::drive, 0.7f },
                   { ids::mix, 40.0f },
                   { ids::output, -6.0f },
                   { ids::input, 3.0f },
                   { ids::driveType, 3.0f },
                   { ids::character, 2.0f },
                   { ids::outputPosition, 0.0f },
                   { ids::low, 2.0f },
                   { ids::mid, -3.0f },
                   { ids::high, 4.5f },
                   { ids::mixDynamics, 25.0f },
                   { ids::softClip, 1.0f },
                   { ids::preFilterOn, 1.0f },
                   { ids::preFilterType, 2.0f },
                   { ids::preFilterFrequency, 500.0f },
                   { ids::postFilterOn, 1.0f },
                   { ids::postFilterType, 0.0f },
                   { ids::postFilterFrequency, 3000.0f },
                   { ids::oversampling, 0.0f },
                   { ids::stereoLink, 0.0f } };
    for (const auto& v : values)
        testing::setPlain (processor, v.id, v.plain);
    const auto s = processor.readSettings();
    EXPECT_NEAR (s.drive, 0.7, 1e-6);
    // Percent parameters arrive as fractions, 40 % as 0.4 and 25 % mix dynamics as 0.25, while
    // decibel values keep their unit.
    EXPECT_NEAR (s.mix, 0.4, 1e-6);
    EXPECT_NEAR (s.output, -6.0, 1e-6);
    EXPECT_NEAR (s.input, 3.0, 1e-6);
    EXPECT_EQ (s.driveType, 3);
    EXPECT_EQ (s.character, 2);
    // Index 0 of Output Position is "Pre", so the flag is true for 0 and false for the default of
    // 1.
    EXPECT_TRUE (s.outputPre);
    EXPECT_NEAR (s.low, 2.0, 1e-6);
    EXPECT_NEAR (s.mid, -3.0, 1e-6);
    EXPECT_NEAR (s.high, 4.5, 1e-6);
    EXPECT_NEAR (s.mixDynamics, 0.25, 1e-6);
    EXPECT_TRUE (s.softClip && s.preFilterOn && s.postFilterOn);
    EXPECT_EQ (s.preFilterType, 2);
    EXPECT_EQ (s.postFilterType, 0);
    // Frequencies are allowed half a hertz of slack, where the decibel and fraction fields are
    // held to 1e-6.
    EXPECT_NEAR (s.preFilterFrequency, 500.0, 0.5);
    EXPECT_NEAR (s.postFilterFrequency, 3000.0, 0.5);
    // Index 0 of Oversampling is 1x, which turns the 4x flag off.
    EXPECT_FALSE (s.oversample4x);
    EXPECT_FALSE (s.stereoLink);
}

// Converting NaN to an integer is undefined in C++, so readSettings() has to catch it before it
// turns the stored float into an index.
TEST (DriveProcessor, AChoiceThatIsNoNumberReadsAsItsDefault)
{
    Processor processor;
    // Writes to the raw atomic value directly, so the NaN reaches readSettings() without passing
    // through the parameter's range.
    for (const char* id : { ids::driveType, ids::character, ids::outputPosition, ids::preFilterType,
                            ids::postFilterType, ids::oversampling })
        processor.parameterState().getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());
    const auto s = processor.readSettings();
    // The defaults are a mix of 0 and 1, so falling back to 0 for every choice would fail for
    // character, output position, post filter type and oversampling.
    EXPECT_EQ (s.driveType, 0);
    EXPECT_EQ (s.character, 1);
    EXPECT_FALSE (s.outputPre);
    EXPECT_EQ (s.preFilterType, 0);
    EXPECT_EQ (s.postFilterType, 1);
    EXPECT_TRUE (s.oversample4x);
}

TEST (DriveProcessor, LatencyIs32InBothModesAndTheTail64Samples)
{
    Processor processor;
    // Before any preparation the tail reads 0.008 s, which equals 64 samples at 8 kHz. Once
    // prepared, it follows the real rate.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.008);
    for (const float mode : { 0.0f, 1.0f })
    {
        testing::setPlain (processor, ids::oversampling, mode);
        // JUCE's prepareToPlay() does not store the rate by itself. Wrappers make this call first,
        // and without it getSampleRate() would not return 44100.
        processor.setRateAndBufferSizeDetails (44100.0, 256);
        processor.prepareToPlay (44100.0, 256);
        EXPECT_EQ (processor.getLatencySamples(), 32) << mode;
        // 64 samples at 44.1 kHz are about 1.45 ms, the same in both oversampling modes.
        EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 64.0 / 44100.0);
    }
}

TEST (DriveProcessor, MetersReadTheOutputAfterProcessing)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silent (2, 256);
    silent.clear();
    processor.processBlock (silent, midi);
    // Silence has no finite level in decibels, so the meter stops at a floor of exactly -120.
    EXPECT_EQ (processor.outputLevelDb (0), -120.0f);
    EXPECT_EQ (processor.outputLevelDb (1), -120.0f);

    // Without drive the output is the input 32 samples late, so the next block holds the impulse;
    // a mono block meters its one channel on both sides.
    testing::setPlain (processor, ids::drive, 0.0f);
    processor.prepareToPlay (48000.0, 256);
    for (const bool bypassed : { false, true })
    {
        juce::AudioBuffer<float> mono (1, 256);
        mono.clear();
        // Sample 240 comes out at 240 + 32 = 272, which is sample 16 of the next block of 256.
        // That block's input is cleared, so a meter reading the input would show the floor instead
        // of the impulse.
        mono.setSample (0, 240, 0.5f);
        processor.processBlock (mono, midi);
        mono.clear();
        // In both passes the impulse enters through processBlock(). The bypassed pass therefore
        // also shows that processBlockBypassed() continues the same delay and updates the meters.
        if (bypassed)
            processor.processBlockBypassed (mono, midi);
        else
            processor.processBlock (mono, midi);
        // A peak of 0.5 is 20 * log10(0.5), about -6.02 dB.
        EXPECT_LT (std::abs (processor.outputLevelDb (0) - (float) (20.0 * std::log10 (0.5))), 0.01f)
            << bypassed;
        EXPECT_EQ (processor.outputLevelDb (0), processor.outputLevelDb (1));
    }
}

// What the four times oversampled path gave before it was made faster.
TEST (DriveProcessor, OutputStaysWithTheRecordings)
{
    // No case here sets oversampling, so all three run at the default 4x. "every-stage" leaves the
    // filter types at their defaults, High Pass before the drive and Low Pass after it.
    // "fuzz-aggressive" uses index 4, Fuzz, and index 2, Aggressive.
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<const char*, float>> settings;
    } cases[] = {
        { "defaults", {} },
        { "every-stage",
          { { ids::drive, 0.6f },
            { ids::low, 3.0f },
            { ids::mid, -2.0f },
            { ids::high, 4.0f },
            { ids::mixDynamics, 50.0f },
            { ids::softClip, 1.0f },
            { ids::preFilterOn, 1.0f },
            { ids::postFilterOn, 1.0f } } },
        { "fuzz-aggressive", { { ids::drive, 0.8f }, { ids::driveType, 4.0f }, { ids::character, 2.0f } } },
    };
    for (const auto& c : cases)
    {
        // Adds the case name to failures reported from inside the helper, which would otherwise
        // not say which settings were running.
        SCOPED_TRACE (c.name);
        Processor processor;
        // Each case gets a new Processor, so no setting carries over. The recording's name is
        // built from the case name, as in "drive-every-stage", so renaming a case means renaming
        // its recording.
        testing::expectMatchesRecording (testing::renderStimulus (processor, c.settings), __FILE__,
                                         std::string ("drive-") + c.name);
    }
}

// Recorded before the filters moved onto the shared designs.
TEST (DriveProcessor, FiltersAndSavedStatesStayWithTheRecordings)
{
    // Processor is passed as a type, so the helper creates its own instances. The first case runs
    // a band pass at 900 Hz into a high pass at 300 Hz with strong tone settings. The second
    // selects 1x, which the recordings above do not cover, and keeps the post filter's default Low
    // Pass at 2500 Hz.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (__FILE__, "drive-filters-",
                                                               { { "band-pass-tone",
                                                                   { { ids::preFilterOn, 1.0f },
                                                                     { ids::preFilterType, 2.0f },
                                                                     { ids::preFilterFrequency, 900.0f },
                                                                     { ids::postFilterOn, 1.0f },
                                                                     { ids::postFilterType, 0.0f },
                                                                     { ids::postFilterFrequency, 300.0f },
                                                                     { ids::low, -6.0f },
                                                                     { ids::mid, 9.0f },
                                                                     { ids::high, -9.0f } } },
                                                                 { "base-rate-low-pass",
                                                                   { { ids::oversampling, 0.0f },
                                                                     { ids::postFilterOn, 1.0f },
                                                                     { ids::postFilterFrequency, 2500.0f },
                                                                     { ids::mid, -12.0f } } } });
}
} // namespace
} // namespace corvane::drive
