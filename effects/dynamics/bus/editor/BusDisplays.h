#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvane::bus
{
class Processor;

/** The history's drawing space (936 × 385) fitted into the display's inner well. */
juce::AffineTransform historyTransform();
/** The plot area of the drawing space: 0 dB at the top, 24 dB at the bottom, 20 s across. */
inline constexpr float plotLeft = 72.0f, plotTop = 82.0f, plotWidth = 825.0f, plotHeight = 235.0f;

/** Where a level sits on a meter with those five marks, from 0 (top) to 1 (empty bar). */
float meterFraction (float levelDb, const std::array<float, 5>& marks) noexcept;
/** The meter readout: one decimal and " dB", or "-inf dB" at -119 dB and below. */
juce::String meterReadout (float levelDb);

inline constexpr std::array<float, 5> inputMarks { 0.0f, -6.0f, -12.0f, -24.0f, -36.0f };
inline constexpr std::array<float, 5> outputMarks { 0.0f, -6.0f, -12.0f, -36.0f, -60.0f };

/** The 20-second plot of input level, output level and gain reduction. */
class DrawingHistory : public juce::Component
{
public:
    explicit DrawingHistory (const Processor& processor);
    void paint (juce::Graphics& g) override;

private:
    void paintBackground (juce::Graphics& g);
    void paintTraces (juce::Graphics& g);

    const Processor& processor;
};

/** The input and output peak meters with their readouts. */
class DrawingMeters : public juce::Component
{
public:
    explicit DrawingMeters (const Processor& processor);
    void paint (juce::Graphics& g) override;

private:
    const Processor& processor;
};
} // namespace corvane::bus
