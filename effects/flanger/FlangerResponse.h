#pragma once

#include "effects/flanger/FlangerEngine.h"

namespace corvane::flanger
{
/** The whole effect's magnitude in dB at a frequency (1 Hz .. 0.499 × the rate) for a still LFO
    value in -1 .. 1: the engine's delay, feedback filters, dry path and output stage on the left
    channel, without smoothing, stereo or tape. The record is sanitised on a copy. Any thread. */
double response (const Settings& settings, double frequency, double lfo, double sampleRate) noexcept;

/** The longest delay any tap reaches at LFO value +1, in ms; not held to the line's length. */
double maxDelayMs (const Settings& settings, double sampleRate) noexcept;
} // namespace corvane::flanger
