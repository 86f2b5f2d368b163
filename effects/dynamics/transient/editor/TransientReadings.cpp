/*
 * Converts the processor's chart records and meter magnitudes into the numbers and texts the face
 * shows. For the chart, stamped records become traces, which the top and bottom functions map to y
 * positions. For the meters, MeterState::update turns the latest magnitudes into dB and applies
 * the fall and the hold, and the bar functions scale dB values to the well. Only MeterState
 * carries anything from one call to the next.
 */
#include "effects/dynamics/transient/editor/TransientReadings.h"

#include "effects/dynamics/transient/TransientProcessor.h"
#include "plugin/drawing/FaceSupport.h"

#include <cmath>

namespace corvane::transient
{
void readChartPoints (const Processor& processor, int shown, ChartPoints& out) noexcept
{
    const int n = juce::jlimit (1, ChartPoints::most, shown);
    const auto count = processor.publishedPoints();
    for (int j = 0; j < n; ++j)
    {
        // Sequence numbers start at 1. With 30 points published and 100 shown, index 70 has age 29
        // and wants number 1, while index 69 has age 30 and stays 0.
        const auto age = (std::uint64_t) (n - 1 - j);
        out.input[(size_t) j] = out.attackOut[(size_t) j] = out.sustainOut[(size_t) j] = 0.0f;
        if (age >= count)
            continue;
        const auto wanted = count - age;
        const auto& record = processor.historyRecord (wanted);
        if (record.stamp.load() != wanted)
            continue;
        const float attack = record.attackAmount.load(), sustain = record.sustainAmount.load();
        const float in = record.inputPeak.load(), outPeak = record.outputPeak.load();
        // A stamp that changed during the reads means the four values may belong to two different
        // points, so the entry keeps its 0.
        if (record.stamp.load() != wanted)
            continue;
        // When both shares are equal, the output peak goes to the sustain trace.
        out.input[(size_t) j] = juce::jlimit (0.0f, 1.0f, in);
        (attack > sustain ? out.attackOut : out.sustainOut)[(size_t) j] = juce::jlimit (0.0f, 1.0f, outPeak);
    }
}

float chartTraceTop (int view, float value) noexcept
{
    return view == 1 ? 534.0f - std::abs (value) * 400.0f : 334.0f - value * 200.0f;
}

float chartTraceBottom (int view, float value) noexcept
{
    return view == 1 ? 534.0f : 334.0f + value * 200.0f;
}

juce::String chartTimeLabel (int index, int bars)
{
    if (index <= 0)
        return "0 ms";
    if (index >= 4)
        return juce::String ((double) bars, 1) + "s";
    return juce::String (juce::roundToInt (index * 0.25 * bars * 1000.0));
}

juce::String chartLevelLabel (float level)
{
    return std::abs (level) < 0.01f ? juce::String ("0") : drawing::formatSigned (level, 1);
}

juce::String signedDecibelText (float db)
{
    return juce::String (db > 0.05f ? "+" : "") + drawing::formatSigned (db, 1) + " dB";
}

float meterDecibels (float magnitude) noexcept
{
    return magnitude > 0.0f ? juce::jmax (-120.0f, 20.0f * std::log10 (magnitude)) : -120.0f;
}

float gainBarDepth (float gainDb) noexcept
{
    return juce::jlimit (0.0f, 24.0f, -gainDb) * 298.0f / 24.0f;
}

float levelBarHeight (float levelDb) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f) * 298.0f;
}

bool MeterState::update (int mode, float left, float right) noexcept
{
    if (mode == gainChange)
    {
        // Written as a negated equality so that NaN counts as a change.
        const bool changed = !(left == gainDb);
        gainDb = left;
        return changed;
    }
    const float l = meterDecibels (left), r = meterDecibels (right);
    const float before[] = { levelLeftDb, levelRightDb, heldDb };
    levelLeftDb = juce::jmax (levelLeftDb - 4.0f / 3.0f, l);
    levelRightDb = juce::jmax (levelRightDb - 4.0f / 3.0f, r);
    const float peak = juce::jmax (l, r);
    // A peak equal to the held one also restarts the hold.
    if (peak >= heldDb || holdTicks < 1)
    {
        heldDb = peak;
        holdTicks = 36;
    }
    else
        --holdTicks;
    return levelLeftDb != before[0] || levelRightDb != before[1] || heldDb != before[2];
}
} // namespace corvane::transient
