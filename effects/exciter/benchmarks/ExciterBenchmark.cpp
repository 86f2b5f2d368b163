// Corvane Exciter on stereo 48 kHz audio beside a plain loop of one 129-tap FIR per channel at the
// host rate. Each benchmark reports x_realtime: seconds of audio processed per second. Goal: at
// least 500x in Harmonic mode.

#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/ExciterProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
// The FIR loop and both exciter runs use this one rate, so their x_realtime figures can be
// compared directly.
constexpr double sampleRate = 48000.0;

/** The baseline: a 129-tap windowed-sinc FIR in double on each channel, with a plain ring. */
void BM_PlainFir129 (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    std::array<double, 129> taps {};
    for (size_t n = 0; n < taps.size(); ++n)
    {
        // Tap 64 is the centre, so m runs from -64 to 64 and the taps are symmetric.
        const double m = (double) n - 64.0;
        // At m = 0 the quotient would be 0/0, so the centre tap takes the sinc's limit there,
        // 0.225.
        taps[n] = m == 0.0 ? 0.225 : std::sin (0.225 * 3.14159265358979 * m) / (3.14159265358979 * m);
    }
    std::array<std::array<double, 129>, 2> history {};
    int position = 0;
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          for (int i = 0; i < buffer.getNumSamples(); ++i)
                                          {
                                              for (int c = 0; c < 2; ++c)
                                              {
                                                  float* data = buffer.getWritePointer (c);
                                                  history[(size_t) c][(size_t) position] = data[i];
                                                  double sum = 0.0;
                                                  // The walk starts at the newest sample and goes back
                                                  // in time, wrapping from slot 0 to 128. With
                                                  // position 2 it reads 2, 1, 0, 128 and so on down to
                                                  // 3, the oldest.
                                                  int read = position;
                                                  for (size_t t = 0; t < taps.size(); ++t)
                                                  {
                                                      sum += taps[t] * history[(size_t) c][(size_t) read];
                                                      read = read == 0 ? 128 : read - 1;
                                                  }
                                                  data[i] = (float) sum;
                                              }
                                              // Both channels share one position, so it moves on
                                              // only after both have stored their sample in the
                                              // same slot.
                                              position = position == 128 ? 0 : position + 1;
                                          }
                                      });
}

// Takes the mode as a plain parameter value and sets it before prepareToPlay(), so the processor
// is prepared with the measured mode already selected.
void runExciter (benchmark::State& state, float mode)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::exciter::Processor exciter;
    auto* parameter = exciter.parameterState().getParameter (corvane::exciter::ids::mode);
    // The host-facing setter expects a value from 0 to 1, hence the conversion.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (mode));
    exciter.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, exciter, blockSize, sampleRate);
}

void BM_ExciterHarmonic (benchmark::State& state)
{
    runExciter (state, 0.0f);
}

void BM_ExciterTube (benchmark::State& state)
{
    runExciter (state, 2.0f);
}
} // namespace

// Arg() supplies range (0), the block size. At 48 kHz, 64 samples last about 1.3 ms and 512 about
// 10.7 ms.
BENCHMARK (BM_PlainFir129)->Arg (64)->Arg (512);
BENCHMARK (BM_ExciterHarmonic)->Arg (64)->Arg (512);
BENCHMARK (BM_ExciterTube)->Arg (64)->Arg (512);
