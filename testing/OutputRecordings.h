#pragma once

#include "testing/ProcessorBlocks.h"
#include "testing/ReferenceScript.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

/** A product's output kept from an earlier build, so that work on its speed is held to what it
    computed: raw 32-bit floats, channel after channel, in a file beside the test. */
namespace corvane::testing
{
/** Stereo 48 kHz: a logarithmic sweep from 40 Hz to 12 kHz at -9 dBFS over noise at -26 dBFS,
    the channels' noise apart. */
inline juce::AudioBuffer<float> recordingStimulus (int samples)
{
    auto buffer = noiseBuffer (2, samples, 127);
    const double rate = 48000.0, from = 40.0, to = 12000.0;
    const double seconds = samples / rate, rise = std::log (to / from);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / rate;
        const double phase = 2.0 * M_PI * from * seconds / rise * (std::exp (t / seconds * rise) - 1.0);
        const float sweep = (float) (0.35 * std::sin (phase));
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, sweep + 0.1f * buffer.getSample (c, i));
    }
    return buffer;
}

/** A processor's output for the stimulus, prepared at 48 kHz and fed blocks of 512, each
    parameter set to its plain value first. */
template <typename Processor>
juce::AudioBuffer<float> renderStimulus (Processor& processor,
                                         std::initializer_list<std::pair<const char*, float>> settings,
                                         int samples = 8192)
{
    for (const auto& [id, value] : settings)
        setPlain (processor, id, value);
    processor.prepareToPlay (48000.0, 512);
    auto buffer = recordingStimulus (samples);
    renderInBlocks (processor, buffer, 512);
    return buffer;
}

/** The recording's samples; empty when the file is missing. */
inline std::vector<float> readRecording (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::vector<float> values;
    for (float v; in.read (reinterpret_cast<char*> (&v), sizeof (v));)
        values.push_back (v);
    return values;
}

/** Every sample of output within tolerance of the recording in file. */
inline void expectMatchesRecordingFile (const juce::AudioBuffer<float>& output,
                                        const std::filesystem::path& file, float tolerance)
{
    const auto recorded = readRecording (file);
    ASSERT_EQ (recorded.size(), (std::size_t) (output.getNumChannels() * output.getNumSamples())) << file;
    int mismatches = 0;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float want = recorded[(std::size_t) (c * output.getNumSamples() + i)];
            if (!(std::abs (output.getSample (c, i) - want) <= tolerance) && mismatches++ < 5)
                ADD_FAILURE() << file.filename() << " channel " << c << " sample " << i << ": "
                              << output.getSample (c, i) << " against " << want;
        }
    EXPECT_EQ (mismatches, 0) << file.filename();
}

/** Every sample of output within tolerance of the recording called name, recordings/<name>.f32
    beside testSource (a test's __FILE__). With CORVANE_RECORD_OUTPUTS set in the environment the
    output becomes that recording instead (written beside it, then moved over it). */
inline void expectMatchesRecording (const juce::AudioBuffer<float>& output, const char* testSource,
                                    const std::string& name, float tolerance = 1e-5f)
{
    const auto file = scriptBeside (testSource, ("recordings/" + name + ".f32").c_str());
    if (std::getenv ("CORVANE_RECORD_OUTPUTS") != nullptr)
    {
        const auto written = std::filesystem::path (file.string() + ".part");
        {
            std::ofstream out (written, std::ios::binary | std::ios::trunc);
            for (int c = 0; c < output.getNumChannels(); ++c)
                out.write (reinterpret_cast<const char*> (output.getReadPointer (c)),
                           (std::streamsize) (sizeof (float) * (std::size_t) output.getNumSamples()));
            out.flush();
            ASSERT_TRUE (out.good()) << written;
        }
        std::filesystem::rename (written, file);
        return;
    }
    expectMatchesRecordingFile (output, file, tolerance);
}

/** The processor's saved state kept as recordings/<name>.state beside testSource: with
    CORVANE_RECORD_OUTPUTS set, the processor's state becomes that file first. */
template <typename Processor>
juce::MemoryBlock recordedState (Processor& processor, const char* testSource, const std::string& name)
{
    const auto file = scriptBeside (testSource, ("recordings/" + name + ".state").c_str());
    if (std::getenv ("CORVANE_RECORD_OUTPUTS") != nullptr)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto written = std::filesystem::path (file.string() + ".part");
        {
            std::ofstream out (written, std::ios::binary | std::ios::trunc);
            out.write (static_cast<const char*> (state.getData()), (std::streamsize) state.getSize());
            out.flush();
            EXPECT_TRUE (out.good()) << written;
        }
        std::filesystem::rename (written, file);
    }
    std::ifstream in (file, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return { bytes.data(), bytes.size() };
}

/** A settings row of a product's recordings: the name after the product's prefix and the plain
    values. */
struct RecordedSettings
{
    const char* name;
    std::initializer_list<std::pair<const char*, float>> settings;
};

/** For each row: the stimulus through a processor at those settings matches recordings/<prefix><name>,
    and so does a fresh processor given the state an earlier build saved at them. */
template <typename Processor>
void expectOutputsAndStatesMatchRecordings (const char* testSource, const std::string& prefix,
                                            std::initializer_list<RecordedSettings> rows,
                                            float tolerance = 1e-6f, int samples = 4096)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto name = prefix + row.name;
        Processor set;
        expectMatchesRecording (renderStimulus (set, row.settings, samples), testSource, name, tolerance);
        const auto state = recordedState (set, testSource, name);
        ASSERT_GT (state.getSize(), 0u) << name;
        Processor loaded;
        loaded.setStateInformation (state.getData(), (int) state.getSize());
        // Compared, never recorded: the loaded state must sound as the settings did.
        expectMatchesRecordingFile (renderStimulus (loaded, {}, samples),
                                    scriptBeside (testSource, ("recordings/" + name + ".f32").c_str()),
                                    tolerance);
    }
}
/** A recorded case: its name, and the parameters set to their plain values before the render. */
struct RecordedCase
{
    const char* name;
    std::initializer_list<std::pair<const char*, float>> settings;
};

/** Each case's output for the stimulus of samples, from a fresh Processor, within tolerance of
    the recording prefix + name beside testSource, as expectMatchesRecording compares it. */
template <typename Processor>
void expectCasesMatchRecordings (const char* testSource, const std::string& prefix,
                                 std::initializer_list<RecordedCase> cases, int samples, float tolerance)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Processor processor;
        expectMatchesRecording (renderStimulus (processor, c.settings, samples), testSource, prefix + c.name,
                                tolerance);
    }
}
} // namespace corvane::testing
