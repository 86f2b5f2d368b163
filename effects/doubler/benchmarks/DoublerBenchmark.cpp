// Corvane Doubler on stereo 48 kHz audio beside a plain loop of eight interpolated reads of one
// delay line per sample. Each benchmark reports x_realtime: seconds of audio processed per second of
// time. The goal is at least 300 times real time with eight voices; the eight shifter steps alone are
// timed beside them, one by one and as the engine's bank, as they bound what the whole can reach.

#include "dsp/pitchshift/PitchShifter.h"
#include "dsp/pitchshift/PitchShifterBank.h"
#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/DoublerProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

using corvane::testing::benchmarkSignal;

/** The baseline: the mid written to a line and read back at eight fractional delays. */
void BM_EightDelayReadsLoop (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    std::vector<float> line (2452);
    std::size_t write = 0;
    const double delays[] = { 384.3, 576.1, 864.7, 1248.2, 1536.5, 1776.9, 2064.4, 2352.6 };
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          const float* inLeft = input.getReadPointer (0);
                                          const float* inRight = input.getReadPointer (1);
                                          float* outLeft = buffer.getWritePointer (0);
                                          float* outRight = buffer.getWritePointer (1);
                                          for (int i = 0; i < blockSize; ++i)
                                          {
                                              line[write] = 0.5f * (inLeft[i] + inRight[i]);
                                              double sum = 0.0;
                                              for (const double delay : delays)
                                              {
                                                  double p = (double) write - delay;
                                                  if (p < 0.0)
                                                      p += (double) line.size();
                                                  const auto at = (std::size_t) p;
                                                  const double f = p - (double) at;
                                                  sum += line[at] * (1.0 - f) +
                                                         line[at + 1 == line.size() ? 0 : at + 1] * f;
                                              }
                                              if (++write == line.size())
                                                  write = 0;
                                              outLeft[i] = (float) (inLeft[i] + 0.1 * sum);
                                              outRight[i] = (float) (inRight[i] - 0.1 * sum);
                                          }
                                      });
}

/** Times a step that turns each frame's mid into one sample, over a block of the test signal. */
template <typename Step>
void reportMidSteps (benchmark::State& state, Step&& step)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          const float* inLeft = input.getReadPointer (0);
                                          const float* inRight = input.getReadPointer (1);
                                          float* out = buffer.getWritePointer (0);
                                          for (int i = 0; i < blockSize; ++i)
                                              out[i] = step (0.5f * (inLeft[i] + inRight[i]));
                                      });
}

/** What the voices' detune alone costs: eight one-channel steps of the suite's pitch shifter per
    frame, at the shifts 25 cents give. */
void BM_EightShifterSteps (benchmark::State& state)
{
    std::array<corvane::dsp::PitchShifter, 8> shifters;
    for (size_t k = 0; k < shifters.size(); ++k)
    {
        shifters[k].prepare (sampleRate);
        shifters[k].setShift (corvane::doubler::voiceDefaults[k].detuneFactor * 0.25);
    }
    reportMidSteps (state,
                    [&] (float mid)
                    {
                        float sum = 0.0f;
                        for (auto& shifter : shifters)
                            sum += shifter.processSample (mid);
                        return sum;
                    });
}

/** The same eight shifts as one bank step per frame, as the engine runs them. */
void BM_ShifterBankStep (benchmark::State& state)
{
    using corvane::dsp::PitchShifterBank;
    PitchShifterBank bank;
    bank.prepare (sampleRate);
    for (size_t k = 0; k < PitchShifterBank::voices; ++k)
        bank.setShift (k, corvane::doubler::voiceDefaults[k].detuneFactor * 0.25);
    bank.clear();
    reportMidSteps (state,
                    [&] (float mid)
                    {
                        std::array<float, PitchShifterBank::voices> mids, shifted;
                        mids.fill (mid);
                        bank.process (mids.data(), shifted.data());
                        float sum = 0.0f;
                        for (const float x : shifted)
                            sum += x;
                        return sum;
                    });
}

/** Eight voices, detune 25 cents, tone and auto gain on. */
void BM_DoublerEightVoices (benchmark::State& state)
{
    namespace ids = corvane::doubler::ids;
    const int blockSize = static_cast<int> (state.range (0));
    corvane::doubler::Processor doubler;
    for (const auto& [id, value] : { std::pair { ids::voices, 3.0f }, std::pair { ids::detune, 25.0f },
                                     std::pair { ids::tone, 1.0f }, std::pair { ids::autoGain, 1.0f } })
    {
        auto* parameter = doubler.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    doubler.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, doubler, blockSize, sampleRate);
}

/** As shipped: the parameters' defaults, four voices, mix 75 %, detune 12 cents. */
void BM_DoublerAsShipped (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::doubler::Processor doubler;
    doubler.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, doubler, blockSize, sampleRate);
}

/** A pair: two voices, mix 90 %, detune 12 cents, the rest as shipped. */
void BM_DoublerTwoVoices (benchmark::State& state)
{
    namespace ids = corvane::doubler::ids;
    const int blockSize = static_cast<int> (state.range (0));
    corvane::doubler::Processor doubler;
    for (const auto& [id, value] :
         { std::pair { ids::voices, 1.0f }, std::pair { ids::mix, 90.0f }, std::pair { ids::detune, 12.0f } })
    {
        auto* parameter = doubler.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    doubler.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, doubler, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_EightDelayReadsLoop)->Arg (64)->Arg (512);
BENCHMARK (BM_EightShifterSteps)->Arg (64)->Arg (512);
BENCHMARK (BM_ShifterBankStep)->Arg (64)->Arg (512);
BENCHMARK (BM_DoublerEightVoices)->Arg (64)->Arg (512);
BENCHMARK (BM_DoublerAsShipped)->Arg (64)->Arg (512);
BENCHMARK (BM_DoublerTwoVoices)->Arg (64)->Arg (512);
