#pragma once

#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"

namespace mirelo
{
/** What the readouts are computed from on one timer tick. */
struct TransportReadoutInput
{
    juce::int64 playheadSample = 0;
    double sampleRate = 0.0; ///< 0 without a device
    bool patternMode = false;
    juce::int64 patternLength = 0; ///< the selected pattern's, in ticks
    const TempoMap* tempoMap = nullptr;
    const MeterMap* meterMap = nullptr;
    double projectBpm = 120.0;
    int numerator = 4, denominator = 4, ppq = 960;
};

/** The position and time texts with the tempo and signature in force. */
struct TransportReadout
{
    juce::int64 position = 0; ///< samples, wrapped into the pattern in PAT mode
    double ticks = 0.0;
    double tempo = 120.0;
    int numerator = 4, denominator = 4;
    juce::String positionText; ///< bar.beat.sixteenth, from 1
    juce::String timeText;     ///< "00:00:00.000"
};

TransportReadout computeTransportReadout (const TransportReadoutInput& input);
} // namespace mirelo
