#include "dsp/pitchshift/PitchShifter.h"

#include "dsp/pitchshift/ShifterHeads.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
using namespace shifterheads;

void PitchShifter::prepare (double sampleRate)
{
    const double rate = dynamics::sanitiseSampleRate (sampleRate);
    window = windowFor (rate);
    span = spliceSpanFor (rate);
    scratch.assign (spliceScratchFor (span), 0.0);
    for (auto& line : lines)
        line.assign (lineLengthFor (window, span), 0.0f);
    glide = glideFor (rate);
    clear();
}

void PitchShifter::clear()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    shift = target;
    writeIndex = 0;
    headPhase = startPhase;
    offsets[0] = offsets[1] = 0.0;
    wet = wetTarget (target);
}

void PitchShifter::setShift (double semitones)
{
    target = clampedShift (semitones);
}

// Inline: a library built position-independent calls each helper otherwise.
inline void PitchShifter::updateSmoothing()
{
    shift += (target - shift) * glide;
    wet += (wetTarget (target) - wet) * glide;
    if (headPhase != weightPhase)
    {
        weightPhase = headPhase;
        weight = raisedCosine (headPhase);
    }
}

// Dry with no shift to glide to or from (a parameter's zero is rarely exactly 0): the heads are
// weighted by 0, so the output is the input exactly and nothing need be read. The glides and the
// heads still move as they would, so a voice that wakes is where any other would be.
inline bool PitchShifter::resting() const
{
    return wet == 0.0 && std::abs (target) <= silentShift && std::abs (shift) <= silentShift;
}

template <std::size_t channels>
inline void PitchShifter::step (const float* in, float* out)
{
    if (resting())
    {
        shift += (target - shift) * glide;
        for (std::size_t c = 0; c < channels; ++c)
            out[c] = lines[c][writeIndex] = finiteOrZero (in[c]);
        advance();
        return;
    }
    updateSmoothing();
    // Both channels' heads stand at the same places, so they share their taps.
    const auto length = lines[0].size();
    const RingTap first = tapBehind (writeIndex, headPhase * window + 2.0 + offsets[0], length);
    const RingTap second =
        tapBehind (writeIndex, secondPhase (headPhase) * window + 2.0 + offsets[1], length);
    for (std::size_t c = 0; c < channels; ++c)
    {
        auto& line = lines[c];
        const float dry = finiteOrZero (in[c]);
        line[writeIndex] = dry;
        const double shifted =
            readTap (line.data(), first) * weight + readTap (line.data(), second) * (1.0 - weight);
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
    const double before = headPhase;
    headPhase = nextPhase (headPhase, (1.0 - ratio) / window);
    if (++writeIndex == lines[0].size())
        writeIndex = 0;
    const bool firstJumped = jumped (before, headPhase),
               secondJumped = jumped (secondPhase (before), secondPhase (headPhase));
    if (!firstJumped && !secondJumped)
        return;
    // Both lines' heads stand together; they land where the left line lines up, so that the mono
    // step stays the left of the stereo one.
    const bool splicing = std::abs (shift) >= spliceShift;
    const double places[] = { headPhase * window + 2.0, secondPhase (headPhase) * window + 2.0 };
    for (int h = 0; h < 2; ++h)
        if (h == 0 ? firstJumped : secondJumped)
            offsets[h] = splicing ? spliceOffset (lines[0].data(), lines[0].size(), writeIndex, places[h],
                                                  places[1 - h] + offsets[1 - h], span, scratch.data())
                                  : 0.0;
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

int PitchShifter::restingRun (float* left, float* right, int count)
{
    // Once the shift stands on its target its glide leaves it there, the ratio and the phase step
    // stay as they are, and a phase step of 0 leaves the phase where it is.
    if (count <= 0 || !resting() || shift != target)
        return 0;
    shift += (target - shift) * glide; // turns a -0 into the +0 every later frame would give
    if (shift != ratioShift)
    {
        ratio = std::exp2 (shift / 12.0);
        ratioShift = shift;
    }
    const double phaseStep = (1.0 - ratio) / window;
    if (phaseStep != 0.0)
        for (int i = 0; i < count; ++i)
            headPhase = nextPhase (headPhase, phaseStep);
    const auto length = lines[0].size();
    for (int done = 0; done < count;)
    {
        const int run = (int) std::min ((std::size_t) (count - done), length - writeIndex);
        float* const outs[] = { left + done, right + done };
        for (std::size_t c = 0; c < 2; ++c)
        {
            // The caller's block and the line never overlap; saying so lets the loop go wide.
            float* __restrict line = lines[c].data() + writeIndex;
            float* __restrict out = outs[c];
            for (int i = 0; i < run; ++i)
                out[i] = line[i] = finiteOrZero (out[i]);
        }
        done += run;
        writeIndex += (std::size_t) run;
        if (writeIndex == length)
            writeIndex = 0;
    }
    return count;
}

void PitchShifter::processBlock (float* left, float* right, int count)
{
    if (lines[0].empty())
        return;
    for (int i = restingRun (left, right, count); i < count; ++i)
    {
        const auto frame = processSample (left[i], right[i]);
        left[i] = frame.left;
        right[i] = frame.right;
    }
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
