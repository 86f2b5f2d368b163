// Corvane Pitch on a stereo 48 kHz voiced tone in the Bass range (the longest latency) beside a
// plain loop that only delays both channels by that latency. Each benchmark reports x_realtime:
// seconds of audio processed per second. Goal: at least 100x.

#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/PitchProcessor.h"
#include "testing/BenchmarkBlocks.h"
#include "testing/ProcessorBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int bassLatency = 2097;

/** A 210 Hz tone with a few harmonics, a little sharp of G#3, cut into the benchmark's blocks. */
class VoicedTone
{
public:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            phase += 210.0 / sampleRate;
            phase -= std::floor (phase);
            const double angle = juce::MathConstants<double>::twoPi * phase;
            const auto value = (float) (0.3 * std::sin (angle) + 0.1 * std::sin (2.0 * angle) +
                                        0.05 * std::sin (3.0 * angle));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
    }

private:
    double phase = 0.0;
};

void BM_PlainLatencyDelay (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    juce::AudioBuffer<float> buffer (2, blockSize);
    VoicedTone tone;
    tone.fill (buffer);
    const auto input = buffer;
    std::vector<float> lines (2 * (bassLatency + 1), 0.0f);
    int position = 0;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          for (int i = 0; i < blockSize; ++i)
                                          {
                                              for (int channel = 0; channel < 2; ++channel)
                                              {
                                                  float* line = lines.data() + channel * (bassLatency + 1);
                                                  float* data = buffer.getWritePointer (channel);
                                                  line[position] = data[i];
                                                  const int read =
                                                      position + 1 > bassLatency ? 0 : position + 1;
                                                  data[i] = line[read];
                                              }
                                              position = position + 1 > bassLatency ? 0 : position + 1;
                                          }
                                      });
}

/** The processor locked onto the voiced tone, its range set to `range` (negative: the default). */
void runLocked (benchmark::State& state, float range)
{
    const int blockSize = static_cast<int> (state.range (0));
    PitchProcessor pitch;
    if (range >= 0.0f)
        corvane::testing::setPlain (pitch, corvane::pitch::ids::range, range);
    pitch.prepareToPlay (sampleRate, blockSize);
    // One second of the tone first, so the tracker has locked on and the shifters are re-pitching.
    juce::AudioBuffer<float> buffer (2, blockSize);
    VoicedTone tone;
    juce::MidiBuffer midi;
    for (int done = 0; done < (int) sampleRate; done += blockSize)
    {
        tone.fill (buffer);
        pitch.processBlock (buffer, midi);
    }
    const juce::AudioBuffer<float> input = [&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        tone.fill (block);
        return block;
    }();
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          pitch.processBlock (buffer, midi);
                                      });
}

void BM_PitchBass (benchmark::State& state)
{
    runLocked (state, 4.0f);
}

/** The defaults: Scale, chromatic, retune 20 ms. */
void BM_PitchDefaults (benchmark::State& state)
{
    runLocked (state, -1.0f);
}
} // namespace

BENCHMARK (BM_PlainLatencyDelay)->Arg (64)->Arg (512);
BENCHMARK (BM_PitchBass)->Arg (64)->Arg (512);
BENCHMARK (BM_PitchDefaults)->Arg (64)->Arg (512);
