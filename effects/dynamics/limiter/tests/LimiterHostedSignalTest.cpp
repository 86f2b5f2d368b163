// What the hosted Limiter does to peaks that fall between samples: a sine as Debian's ffmpeg
// measures the rendered file, and drums read at eight points a sample.
#include "effects/dynamics/limiter/tests/HostedLimiter.h"
#include "effects/dynamics/limiter/tests/LimiterSignals.h"
#include "testing/ReferenceTools.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace corvane::limiter::testing
{
namespace
{
constexpr int rate = 48000;

class HostedTruePeak : public ::testing::Test
{
protected:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-limiter", "");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** The fs/4 sine of amplitude 1 at 45 degrees, faded in over 0.1 s, through the hosted
        Limiter (ceiling -1 dBFS), written as a mono float WAV without the lookahead. */
    juce::File render (bool truePeak)
    {
        auto limiter = loadLimiter (rate, 512);
        EXPECT_NE (limiter, nullptr);
        if (limiter == nullptr)
            return {};
        apply (*limiter, { { "truePeak", truePeak ? 1.0f : 0.0f } });
        const int latency = limiter->getLatencySamples();
        const int length = rate / 2 + latency;
        corvane::testing::Stereo signal { std::vector<float> ((size_t) length), {} };
        for (int i = 0; i < length; ++i)
            signal.left[(size_t) i] =
                (float) (std::min (1.0, i / (0.1 * rate)) * std::sin (M_PI / 2.0 * i + M_PI / 4.0));
        signal.right = signal.left;
        input = signal.left;
        corvane::testing::render (*limiter, signal, 512);

        const auto file = folder.getChildFile (truePeak ? "on.wav" : "off.wav");
        juce::AudioBuffer<float> buffer (1, length - latency);
        buffer.copyFrom (0, 0, signal.left.data() + latency, length - latency);
        output = { signal.left.begin() + latency, signal.left.end() };
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.release(), rate, 1, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    std::vector<float> input, output;
};

TEST_F (HostedTruePeak, TheInterSamplePeakIsCaughtOnlyWithTruePeakOn)
{
    const auto off = render (false);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i]) << i; // its samples, at 0.707, pass unchanged
    EXPECT_NEAR (20.0 * std::log10 (corvane::testing::ffmpegTruePeak (off, folder)), 0.0, 0.1);

    const auto on = render (true);
    EXPECT_NEAR (20.0 * std::log10 (corvane::testing::ffmpegTruePeak (on, folder)), -1.0, 0.1);
    const float last = output.back(), before = input[output.size() - 1];
    EXPECT_NEAR (20.0 * std::log10 (std::abs (last / before)), -1.0, 0.1);
}
TEST (HostedTruePeakDrums, DrivenDrumsStayUnderTheCeilingBetweenSamplesWithTheLatencyTheHostIsTold)
{
    auto limiter = loadLimiter (rate, 512);
    ASSERT_NE (limiter, nullptr);
    apply (*limiter,
           { { "drive", 12.0f }, { "ceiling", -1.0f }, { "truePeak", 1.0f }, { "release", 100.0f } });
    const int latency = limiter->getLatencySamples();
    EXPECT_EQ (latency, 240);

    // A lone impulse under the ceiling, once the drive has glided in, leaves driven and exactly the
    // latency late.
    constexpr int at = 12000;
    corvane::testing::Stereo impulse { std::vector<float> (at + 1024), std::vector<float> (at + 1024) };
    impulse.left[at] = impulse.right[at] = 0.2f;
    corvane::testing::render (*limiter, impulse, 512);
    const auto loudest = std::max_element (impulse.left.begin(), impulse.left.end(),
                                           [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (loudest - impulse.left.begin(), at + latency);
    EXPECT_NEAR (*loudest, 0.2f * std::pow (10.0f, 12.0f / 20.0f), 1e-5f);

    auto drums = drumLoop (rate);
    drums.resize (drums.size() + 4096); // so the output ends in silence, not cut off
    for (const float autoRelease : { 0.0f, 1.0f })
    {
        apply (*limiter, { { "autoRelease", autoRelease } });
        corvane::testing::Stereo signal { drums, drums };
        for (auto& sample : signal.right)
            sample *= 0.7f;
        corvane::testing::render (*limiter, signal, 512);
        for (const auto* channel : { &signal.left, &signal.right })
            EXPECT_LE (20.0 * std::log10 (eightTimesPeak (*channel)), -1.0 + 0.1)
                << "auto release " << autoRelease;
    }
}
} // namespace
} // namespace corvane::limiter::testing
