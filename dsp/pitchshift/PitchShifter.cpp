#include "dsp/pitchshift/PitchShifter.h"

#include "dsp/modulation/RaisedCosine.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double silentShift = 1e-6;

float finiteOrZero (float x)
{
    return std::isfinite (x) ? x : 0.0f;
}

} // namespace

void PitchShifter::prepare (double sampleRate)
{
    const double rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    window = std::ceil (rate * 40.0 / 1000.0);
    for (auto& line : lines)
        line.assign ((std::size_t) window + 4, 0.0f);
    glide = 1.0 - std::exp (-1.0 / (rate * 0.02));
    clear();
}

void PitchShifter::clear()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    shift = target;
    writeIndex = 0;
    headPhase = 0.25; // heads at a quarter and three quarters, equally weighted
    wet = std::abs (target) > silentShift ? 1.0 : 0.0;
}

void PitchShifter::setShift (double semitones)
{
    target = std::isfinite (semitones) ? std::clamp (semitones, -12.0, 12.0) : 0.0;
}

// Inline: a library built position-independent calls each helper otherwise.
inline void PitchShifter::updateSmoothing()
{
    shift += (target - shift) * glide;
    wet += ((std::abs (target) > silentShift ? 1.0 : 0.0) - wet) * glide;
    if (headPhase != weightPhase)
    {
        weightPhase = headPhase;
        weight = raisedCosine (headPhase);
    }
}

inline PitchShifter::Tap PitchShifter::tapAt (double tapPhase) const
{
    const auto length = lines[0].size();
    double position = (double) writeIndex - (tapPhase * window + 2.0);
    if (position < 0.0)
        position += (double) length;
    // Not negative here, so truncation is the floor; lines stay far below the int range.
    const auto whole = (std::size_t) (int) position;
    return { whole, whole + 1 == length ? 0 : whole + 1, position - (double) whole };
}

inline double PitchShifter::read (const std::vector<float>& line, const Tap& tap)
{
    const double a = line[tap.whole], b = line[tap.next];
    return a + (b - a) * tap.fraction;
}

template <std::size_t channels>
inline void PitchShifter::step (const float* in, float* out)
{
    updateSmoothing();
    // Both channels' heads stand at the same places, so they share their taps.
    const Tap first = tapAt (headPhase);
    const Tap second = tapAt (headPhase < 0.5 ? headPhase + 0.5 : headPhase - 0.5);
    for (std::size_t c = 0; c < channels; ++c)
    {
        auto& line = lines[c];
        const float dry = finiteOrZero (in[c]);
        line[writeIndex] = dry;
        const double shifted = read (line, first) * weight + read (line, second) * (1.0 - weight);
        out[c] = (float) (wet * shifted + (double) dry * (1.0 - wet));
    }
    advance();
}

inline void PitchShifter::advance()
{
    if (shift != ratioShift)
    {
        ratio = std::exp2 (shift / 12.0);
        ratioShift = shift;
    }
    headPhase += (1.0 - ratio) / window;
    headPhase -= std::floor (headPhase);
    if (headPhase >= 1.0) // a tiny negative phase rounds up to 1 once its floor is taken away
        headPhase = 0.0;
    if (++writeIndex == lines[0].size())
        writeIndex = 0;
}

PitchShifter::Frame PitchShifter::processSample (float left, float right)
{
    if (lines[0].empty())
        return { left, right };
    const float in[] = { left, right };
    float out[2];
    step<2> (in, out);
    return { out[0], out[1] };
}

float PitchShifter::processSample (float input)
{
    if (lines[0].empty())
        return input;
    float out;
    step<1> (&input, &out);
    return out;
}
} // namespace corvane::dsp
