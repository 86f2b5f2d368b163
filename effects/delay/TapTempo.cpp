/*
 * Turns tap positions in samples into seconds, using the rate that prepare sets after wiping
 * everything else. One class averages recent intervals into a tempo, the other keeps tap times
 * after a starting tap and reports them relative to the last.
 */
#include "effects/delay/TapTempo.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::delay
{
void TapTempo::prepare (double sampleRate)
{
    *this = TapTempo {};
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
}

bool TapTempo::tap (std::uint64_t position)
{
    if (armed && position > last)
    {
        const double interval = (double) (position - last) / rate;
        // The last position stays, so taps at 0, 0.1 and 0.5 s still measure 0.5 s.
        if (interval < 0.2)
            return false;
        if (interval <= 2.0)
        {
            last = position;
            intervals[(std::size_t) nextSlot] = interval;
            nextSlot = (nextSlot + 1) % 4;
            count = std::min (count + 1, 4);
            double sum = 0.0;
            for (int i = 0; i < count; ++i)
                sum += intervals[(std::size_t) i];
            // Intervals of 0.5 and 0.7 s give 2 * 60 / 1.2 = 100 BPM.
            tempo = count * 60.0 / sum;
            return true;
        }
    }
    // A first tap, a long pause or a position that does not advance starts over here; the old
    // tempo remains.
    armed = true;
    count = 0;
    nextSlot = 0;
    last = position;
    return false;
}

void PatternRecorder::prepare (double sampleRate)
{
    *this = PatternRecorder {};
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
}

void PatternRecorder::clear()
{
    armed = false;
    count = 0;
    start = last = 0;
}

bool PatternRecorder::tap (std::uint64_t position)
{
    if (!armed)
    {
        start = last = position;
        armed = true;
        return false;
    }
    if (position <= last || count >= 4 || (double) (position - start) / rate > 8.0 ||
        (double) (position - last) / rate < 0.03)
        return false;
    last = position;
    times[(std::size_t) count++] = (double) (position - start) / rate;
    return true;
}

double PatternRecorder::lengthMs() const
{
    return count > 0 ? times[(std::size_t) count - 1] * 1000.0 : 0.0;
}

std::array<double, 4> PatternRecorder::positions() const
{
    std::array<double, 4> result { 1.0, 1.0, 1.0, 1.0 };
    // Taps at 0.5, 1 and 2 s become 0.25, 0.5 and 1.
    for (int i = 0; i < count; ++i)
        result[(std::size_t) i] = times[(std::size_t) i] / times[(std::size_t) count - 1];
    return result;
}
} // namespace corvane::delay
