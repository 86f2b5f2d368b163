#pragma once

#include <cstddef>
#include <string>

namespace corvane::dsp
{
/** The shortest and longest period, in whole samples, of a pitch range. */
struct PeriodRange
{
    std::size_t shortest = 2;
    std::size_t longest = 4;
};

/** Checks a pitch range's sample rate and frequencies, throwing std::invalid_argument with texts
    that begin with `owner` ("Yin::prepare"). A rate that passes but is not finite becomes 48000 Hz,
    any other is clamped to 8000 ... 384000 Hz; the usable rate is returned. */
double checkedPitchRange (const std::string& owner, double sampleRate, double minHz, double maxHz);

/** The shortest period is at least 2 samples and the longest at least 2 more. */
PeriodRange periodRange (double sampleRate, double minHz, double maxHz);
} // namespace corvane::dsp
