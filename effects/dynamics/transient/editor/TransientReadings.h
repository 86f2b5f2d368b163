#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace corvane::transient
{
class Processor;

/** The chart's newest points, oldest first, each output peak in the trace of the share that
    dominated it; a point not yet produced or being rewritten reads 0. */
struct ChartPoints
{
    static constexpr int most = 400;
    std::array<float, most> input {}, attackOut {}, sustainOut {};
};

/** The newest `shown` points (at most 400) of the processor's ring, taking a record only when its
    stamp is the wanted sequence number before and after its values are read. Message thread. */
void readChartPoints (const Processor& processor, int shown, ChartPoints& out) noexcept;

/** The y of a trace value in the chart's 848 x 692 box: 534 − |v| × 400 in the Envelope view (1),
    334 − v × 200 in the Waveform view (0); the lower outline is 534, or the Waveform's mirror. */
float chartTraceTop (int view, float value) noexcept;
float chartTraceBottom (int view, float value) noexcept;

/** The time label i (0 … 4) under the chart at 1, 2 or 4 bars: "0 ms", "250" … , "1.0s". */
juce::String chartTimeLabel (int index, int bars);
/** A grid level: "1.0", "0.5", "0", "-0.5". */
juce::String chartLevelLabel (float level);

/** A gain in dB with a plus above 0.05: "+6.0 dB", "-4.5 dB", "0.0 dB". */
juce::String signedDecibelText (float db);
/** 20 log10 of a magnitude, at least −120; −120 for silence. */
float meterDecibels (float magnitude) noexcept;

/** The depth of the gain-change bar in the meter's 298-unit well: full at a 24 dB cut, empty for
    a boost; and the height of a level bar, empty at −60 dB and full from 0 dB. */
float gainBarDepth (float gainDb) noexcept;
float levelBarHeight (float levelDb) noexcept;

/** What one vertical meter shows: falling bars, a held peak or the gain change. */
struct MeterState
{
    enum Mode
    {
        input = 0,
        gainChange = 1,
        output = 2
    };

    /** One editor tick with the processor's latest values (magnitudes, or the gain change in dB as
        left); whether anything shown changed. Bars fall 4/3 dB a tick, the peak holds 36 ticks. */
    bool update (int mode, float left, float right) noexcept;

    float levelLeftDb = -120.0f, levelRightDb = -120.0f, heldDb = -120.0f, gainDb = 0.0f;
    int holdTicks = 0;
};
} // namespace corvane::transient
