#include "dsp/pitchshift/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;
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

void PitchShifter::updateSmoothing()
{
    shift += (target - shift) * glide;
    wet += ((std::abs (target) > silentShift ? 1.0 : 0.0) - wet) * glide;
    if (headPhase != weightPhase)
    {
        weightPhase = headPhase;
        weight = 0.5 - 0.5 * std::cos (twoPi * headPhase);
    }
}

double PitchShifter::readTap (const std::vector<float>& line, double tapPhase) const
{
    const auto length = line.size();
    double position = (double) writeIndex - (tapPhase * window + 2.0);
    if (position < 0.0)
        position += (double) length;
    const auto whole = (std::size_t) position; // position is not negative here, so this is its floor
    const double fraction = position - (double) whole;
    const auto next = whole + 1 == length ? 0 : whole + 1;
    return (double) line[whole] + ((double) line[next] - (double) line[whole]) * fraction;
}

float PitchShifter::processChannel (std::vector<float>& line, float input, double secondPhase)
{
    const float dry = finiteOrZero (input);
    line[writeIndex] = dry;
    const double shifted = readTap (line, headPhase) * weight + readTap (line, secondPhase) * (1.0 - weight);
    return (float) (wet * shifted + (double) dry * (1.0 - wet));
}

void PitchShifter::advance()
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
    updateSmoothing();
    const double secondPhase = headPhase < 0.5 ? headPhase + 0.5 : headPhase - 0.5;
    const Frame out { processChannel (lines[0], left, secondPhase),
                      processChannel (lines[1], right, secondPhase) };
    advance();
    return out;
}

float PitchShifter::processSample (float input)
{
    if (lines[0].empty())
        return input;
    updateSmoothing();
    const double secondPhase = headPhase < 0.5 ? headPhase + 0.5 : headPhase - 0.5;
    const float out = processChannel (lines[0], input, secondPhase);
    advance();
    return out;
}
} // namespace corvane::dsp
