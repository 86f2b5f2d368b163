#pragma once

#include "plugin/Base.h"

namespace corvane::eq
{
/** Parameter ids of Corvane EQ, saved in hosts' projects. A band's own ids come from
    plugin::bandParameterId with these suffixes. */
namespace ids
{
inline constexpr const char* bypass = "bypass";
inline constexpr const char* output = "output";
inline constexpr const char* saturation = "saturation";
inline constexpr const char* width = "width";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* analog = "analog";
inline constexpr const char* monitor = "monitor";

inline constexpr const char* bandOn = "on";
inline constexpr const char* bandType = "type";
inline constexpr const char* bandFrequency = "freq";
inline constexpr const char* bandGain = "gain";
inline constexpr const char* bandQ = "q";
inline constexpr const char* bandChannel = "channel";
} // namespace ids

inline constexpr int bandCount = 6;

/** The parameters of Corvane EQ, in host order: bypass, output, each band's on, type, frequency,
    gain, Q and channel, then saturation, width, autoGain, analog and monitor. */
plugin::Base::ParameterList makeParameters();

/** "80.0 Hz", "650 Hz", "123.45 Hz", "2.50 kHz", "12.0 kHz". */
juce::String frequencyText (float hz);

/** The leading number of the text, times 1000 when the text holds a "k" in either case; the
    parameter's range limits the result. */
float frequencyFromText (const juce::String& text);
} // namespace corvane::eq
