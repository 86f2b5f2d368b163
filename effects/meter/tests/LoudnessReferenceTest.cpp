// The Meter's readings of signals made with sox, beside what Debian's ffmpeg ebur128 filter reads
// in the same files.
#include "effects/meter/MeterProcessor.h"
#include "testing/ReferenceTools.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace corvane::meter
{
namespace
{
// A test signal as sox is to make it, with the rate of the file it goes into.
struct Signal
{
    const char* name;
    int rate;
    juce::StringArray synth; ///< sox's synth effect and what follows it
    bool steady;             ///< a sine: the momentary loudness is steady too
};

// GoogleTest prints a failing parameter through this operator, which it finds because it sits in
// the namespace of Signal. Without it the message would show raw bytes.
std::ostream& operator<< (std::ostream& out, const Signal& signal)
{
    return out << signal.name << " at " << signal.rate;
}

// Gives each test a temporary folder of its own, which is removed again even when the test fails,
// and the two steps between a signal and its readings: make() and measure().
class ReferenceFiles : public ::testing::Test
{
protected:
    // Picks a name not yet in use; the folder itself comes into being in SetUp(), and if that
    // fails the test body does not run.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-meter", "");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File make (const Signal& signal)
    {
        const auto file = folder.getChildFile ("signal.wav");
        // sox starts from no input file (-n) and writes 32-bit float, so the file adds no integer
        // rounding. Effects have to follow the output name, which is why the synth arguments are
        // added last.
        juce::StringArray arguments { "sox",
                                      "-n",
                                      "-r",
                                      juce::String (signal.rate),
                                      "-c",
                                      "2",
                                      "-b",
                                      "32",
                                      "-e",
                                      "floating-point",
                                      file.getFullPathName() };
        arguments.addArray (signal.synth);
        corvane::testing::runTool (arguments);
        return file;
    }

    /** The Meter's readings after the whole file, fed as a host would in blocks of 512. */
    Readings measure (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The stream is handed over with release(), and `true` has it deleted even if no reader
        // can be made. The reader owns it from then on.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        EXPECT_NE (reader, nullptr);
        Readings readings;
        // EXPECT_NE records the failure but carries on, so this return keeps the null reader from
        // being used.
        if (reader == nullptr)
            return readings;
        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        Processor meter;
        meter.prepareToPlay (reader->sampleRate, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int done = 0; done < audio.getNumSamples(); done += 512)
        {
            const int count = std::min (512, audio.getNumSamples() - done);
            // The last block may be shorter: 6 s at 48 kHz are 288000 frames, 562 blocks of 512
            // and one of 256. The final `true` reuses the memory already there.
            block.setSize (2, count, false, false, true);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, audio, c, done, count);
            meter.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                    if (block.getSample (c, i) != audio.getSample (c, done + i))
                    {
                        ADD_FAILURE() << "the Meter wrote to channel " << c << " at " << done + i;
                        return readings;
                    }
        }
        // Readings are taken once, after the last block, and have to be there by then.
        EXPECT_TRUE (meter.takeReadings (readings));
        return readings;
    }
};

class LoudnessReference : public ReferenceFiles, public ::testing::WithParamInterface<Signal>
{
};

// Compares the state at the end of the file: the last value in the log for the loudness figures,
// the largest one for the true peaks.
TEST_P (LoudnessReference, LoudnessAndTruePeakAgreeWithFfmpeg)
{
    const auto& signal = GetParam();
    const auto file = make (signal);
    const auto ours = measure (file);
    const auto log = corvane::testing::ffmpegLoudnessLog (file, folder);
    using corvane::testing::loudnessValue;

    EXPECT_NEAR (ours.integrated, loudnessValue (log, "I").last, 0.1);
    EXPECT_NEAR (ours.shortTerm, loudnessValue (log, "S").last, 0.1);
    // The momentary loudness of noise moves with the exact 400 ms looked at, so the two meters
    // need not agree on it. A sine gives the same value wherever the window lies.
    if (signal.steady)
    {
        EXPECT_NEAR (ours.momentary, loudnessValue (log, "M").last, 0.1);
    }
    // Six seconds give short-term values at 3, 4, 5 and 6 s, more than the two a range needs.
    ASSERT_TRUE (ours.loudnessRangeValid);
    EXPECT_NEAR (ours.loudnessRange, loudnessValue (log, "LRA").last, 0.1);
    // The log holds true peaks as linear amplitudes, hence the conversion to decibels. Two
    // interpolators differ more than two loudness meters do, so the tolerance is wider.
    for (const auto& [reading, key] : { std::pair { ours.truePeakLeft, "true_peaks_ch0" },
                                        std::pair { ours.truePeakRight, "true_peaks_ch1" } })
        EXPECT_NEAR (reading, 20.0 * std::log10 (loudnessValue (log, key).largest), 0.3) << key;
}

// sox's sine phase is in percent of a cycle: 12.5 puts a 12 kHz sine's 48 kHz samples at 45 degrees,
// 3 dB under its peak. It fades in: an abrupt start makes the reference's resampler ring.
INSTANTIATE_TEST_SUITE_P (
    Signals, LoudnessReference,
    ::testing::Values (
        Signal { "997 Hz sine", 48000, { "synth", "6", "sine", "997", "vol", "0.1" }, true },
        Signal { "997 Hz sine", 44100, { "synth", "6", "sine", "997", "vol", "0.1" }, true },
        Signal { "pink noise", 48000, { "synth", "6", "pinknoise", "vol", "0.1" }, false },
        Signal { "pink noise", 44100, { "synth", "6", "pinknoise", "vol", "0.1" }, false },
        Signal { "12 kHz sine",
                 48000,
                 { "synth", "6", "sine", "12000", "0", "12.5", "vol", "0.5", "fade", "t", "0.1", "0", "0" },
                 true },
        Signal { "12 kHz sine",
                 44100,
                 { "synth", "6", "sine", "12000", "0", "12.5", "vol", "0.5", "fade", "t", "0.1", "0", "0" },
                 true }));

TEST_F (ReferenceFiles, ASineInBothChannelsReadsItsLevelsAndAPerfectCorrelation)
{
    const auto ours = measure (make ({ "sine", 44100, { "synth", "2", "sine", "997", "vol", "0.1" }, true }));
    EXPECT_NEAR (ours.rmsLeft, -23.0, 0.05);
    EXPECT_NEAR (ours.rmsRight, -23.0, 0.05);
    EXPECT_NEAR (ours.peakLeft, -20.0, 0.05);
    EXPECT_NEAR (ours.peakRight, -20.0, 0.05);
    EXPECT_NEAR (ours.correlation, 1.0, 1e-6);
    EXPECT_NEAR (ours.width, 0.0, 1e-4);
}

// At 45 degrees each sample of this sine has a magnitude of 0.5 * 0.707 = 0.354, or -9.03 dBFS,
// while the wave between them reaches 0.5, or -6.02. The sample peak must show the first figure
// and the true peak the second.
TEST_F (ReferenceFiles, SamplesThreeDecibelsUnderTheirPeakReadTheTruePeak)
{
    const auto ours = measure (
        make ({ "12 kHz", 48000, { "synth", "2", "sine", "12000", "0", "12.5", "vol", "0.5" }, true }));
    EXPECT_NEAR (ours.peakLeft, 20.0 * std::log10 (0.5) - 3.01, 0.05);
    EXPECT_NEAR (ours.truePeakLeft, 20.0 * std::log10 (0.5), 0.3);
}
} // namespace
} // namespace corvane::meter
