#pragma once

#include "effects/multiband/MultibandProcessor.h"
#include "effects/multiband/mbui/Painting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace corvane::multiband
{
/** The global input, reduction and output meters, or the selected band's. */
class DrawingMeters : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit DrawingMeters (bool global);

    /** Takes the newest levels; repaints a column only on even ticks and only when it changed. */
    void refresh (const Processor& processor, bool evenTick);
    void paint (juce::Graphics& g) override;

    /** A column's box (0 input, 1 reduction, 2 output), which its repaint covers. */
    juce::Rectangle<int> columnBox (int column) const;

    const bool isGlobal;
    std::array<float, 2> latestInput { -120.0f, -120.0f }, latestOutput { -120.0f, -120.0f };
    std::array<float, 2> shownInput { -120.0f, -120.0f }, shownOutput { -120.0f, -120.0f };
    float latestReduction = 0.0f, shownReduction = 0.0f;
    LayerCache staticLayer;

private:
    void paintStatic (juce::Graphics& g);
};

/** A band's horizontal reduction bar; full at 12 dB. */
class DrawingGainBar : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    float shownReduction = 0.0f, latestReduction = 0.0f;
    int band = 0;
    bool dirty = false;
};

/** The band select button: the band's number in its colour, its name and frequency range. */
class DrawingBandButton : public juce::TextButton
{
public:
    DrawingBandButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    int band = 0;
    juce::String rangeText;
};

class DrawingCaption : public juce::Component
{
public:
    explicit DrawingCaption (const juce::String& captionText);
    void paint (juce::Graphics& g) override;

    juce::String text;
};

/** The version line and a small logo. */
class DrawingFooter : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    std::unique_ptr<juce::Drawable> logo;
};
} // namespace corvane::multiband
