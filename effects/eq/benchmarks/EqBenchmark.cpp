// Corvane EQ on stereo 48 kHz audio beside a plain loop of six cascaded transposed-direct-form-II
// biquads in double. Each benchmark reports x_realtime: seconds of audio processed per second.
// Goals: six static bells at least 1200x, everything gliding with auto gain, saturation and
// width on at least 600x.

#include "dsp/biquad/Biquad.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "plugin/drawing/BandParameterId.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float bellFrequencies[] = { 100.0f, 300.0f, 900.0f, 2500.0f, 6000.0f, 12000.0f };

using corvane::testing::benchmarkSignal;

/** Runs `body` once per iteration and reports how many times faster than real time the audio
    went. */
template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const double seconds = corvane::testing::timeIterations (state, body) * 1e-9;
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["x_realtime"] = audioSeconds / seconds;
}

void setPlain (corvane::eq::Processor& eq, const juce::String& id, float value)
{
    auto* parameter = eq.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** benchmarkSignal, copied back before every block: fed its own output again and again, the bells'
    boosts and the widened side grow until the samples are no longer finite, and the EQ then resets its
    filters every block. */
struct FreshInput
{
    explicit FreshInput (int blockSize)
        : buffer (benchmarkSignal (blockSize))
        , input (buffer)
    {
    }

    juce::AudioBuffer<float>& next()
    {
        buffer.makeCopyOf (input, true);
        return buffer;
    }

    /** After timing: a figure for samples that are not finite would time the recovery, not the work. */
    void skipUnlessFinite (benchmark::State& state) const
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (channel, i)))
                    return state.SkipWithError ("the output is not finite");
    }

    juce::AudioBuffer<float> buffer, input;
};

/** The 24 band parameters of six bells, looked up once so that moving them costs what a host's
    automation costs. */
struct Bells
{
    explicit Bells (corvane::eq::Processor& eq)
    {
        using corvane::plugin::bandParameterId;
        namespace ids = corvane::eq::ids;
        for (int band = 0; band < corvane::eq::bandCount; ++band)
            for (int k = 0; k < 4; ++k)
                parameters[(size_t) (band * 4 + k)] =
                    eq.parameterState().getParameter (bandParameterId (band, k == 0   ? ids::bandType
                                                                             : k == 1 ? ids::bandFrequency
                                                                             : k == 2 ? ids::bandGain
                                                                                      : ids::bandQ));
    }

    /** Six bells of alternating boost and cut, so the level stays where it is over millions of blocks. */
    void set (float gainScale)
    {
        for (int band = 0; band < corvane::eq::bandCount; ++band)
        {
            const float plain[] = { 0.0f, bellFrequencies[band], gainScale * (band % 2 == 0 ? 6.0f : -6.0f),
                                    1.2f };
            for (int k = 0; k < 4; ++k)
            {
                auto* parameter = parameters[(size_t) (band * 4 + k)];
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain[k]));
            }
        }
    }

    std::array<juce::RangedAudioParameter*, 24> parameters {};
};

/** The baseline: six bells as plain biquads in double, one state per channel, nothing else. */
void BM_PlainBiquadCascade (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    FreshInput blocks (blockSize);
    std::array<corvane::dsp::BiquadState, 12> filters;
    for (int band = 0; band < 6; ++band)
        filters[(size_t) band].coefficients = filters[(size_t) band + 6].coefficients =
            corvane::dsp::Biquad::designBand (0, bellFrequencies[band], band % 2 == 0 ? 6.0 : -6.0, 1.2,
                                              sampleRate);
    timeRealTime (state, blockSize,
                  [&]
                  {
                      auto& buffer = blocks.next();
                      for (int channel = 0; channel < 2; ++channel)
                      {
                          float* samples = buffer.getWritePointer (channel);
                          auto* chain = filters.data() + channel * 6;
                          for (int i = 0; i < blockSize; ++i)
                          {
                              double x = samples[i];
                              for (int band = 0; band < 6; ++band)
                                  x = chain[band].process (x);
                              samples[i] = static_cast<float> (x);
                          }
                      }
                  });
    blocks.skipUnlessFinite (state);
}

void BM_EqStaticBells (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::eq::Processor eq;
    Bells (eq).set (1.0f);
    eq.prepareToPlay (sampleRate, blockSize);
    FreshInput blocks (blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize, [&] { eq.processBlock (blocks.next(), midi); });
    blocks.skipUnlessFinite (state);
}

/** Every band's gain moved every 512 samples, so the glides never settle, with auto gain,
    saturation and width on. */
void BM_EqGlidingEveryStage (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::eq::Processor eq;
    Bells bells (eq);
    bells.set (1.0f);
    setPlain (eq, corvane::eq::ids::autoGain, 1.0f);
    setPlain (eq, corvane::eq::ids::saturation, 30.0f);
    setPlain (eq, corvane::eq::ids::width, 140.0f);
    eq.prepareToPlay (sampleRate, blockSize);
    FreshInput blocks (blockSize);
    juce::MidiBuffer midi;
    const int blocksPerMove = juce::jmax (1, 512 / blockSize);
    int block = 0;
    bool up = false;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      if (block++ % blocksPerMove == 0)
                      {
                          up = !up;
                          bells.set (up ? 1.0f : 0.5f);
                      }
                      eq.processBlock (blocks.next(), midi);
                  });
    blocks.skipUnlessFinite (state);
}
} // namespace

BENCHMARK (BM_PlainBiquadCascade)->Arg (64)->Arg (512);
BENCHMARK (BM_EqStaticBells)->Arg (64)->Arg (512);
BENCHMARK (BM_EqGlidingEveryStage)->Arg (64)->Arg (512);
