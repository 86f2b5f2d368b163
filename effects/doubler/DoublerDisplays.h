#pragma once

#include "effects/doubler/DoublerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace corvane::doubler
{
class Processor;

/** The processor's scope lanes as the editor copies them, oldest point first. Message thread. */
struct ScopeSnapshot
{
    static constexpr int lanes = 11, points = 1024;
    std::array<std::array<float, points>, lanes> samples {};
    std::int64_t count = 0;
    double windowSeconds = 0.0;

    /** Copies without a lock; a copy taken while a block runs may mix points of two blocks. */
    static ScopeSnapshot copyFrom (const Processor& processor);
};

/** A static image and the key it was painted for. */
struct CachedImage
{
    juce::Image image;
    juce::String key;
};

/** Draws the cached image of area, painting it first through painter when the key, the display
    scale or the area changed. */
void paintCached (CachedImage& cache, juce::Graphics& g, const juce::String& key, juce::Rectangle<int> area,
                  const std::function<void (juce::Graphics&)>& painter);

/** A lane's delay: "+" and the delay with one decimal, a ".0" dropped, and " ms" ("+8 ms", "+12.5 ms"). */
juce::String laneDelayText (float ms);

/** The input mid and four voice lanes of the shown bank, sharing one gain. */
class Waves : public juce::Component, public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics& g) override;

    std::shared_ptr<const ScopeSnapshot> snapshot;
    int bank = 0;
    int voiceCount = 4;
    std::array<bool, maxVoices> enabled {};
    std::array<float, maxVoices> delayMs {};
    float scale = 1.0f;

private:
    void paintBackdrop (juce::Graphics& g);
    CachedImage cache;
};

/** The output samples as dots, mid up and side across, with a marker per active voice at its pan. */
class Field : public juce::Component, public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics& g) override;

    std::shared_ptr<const ScopeSnapshot> snapshot;
    Settings settings;
    float scale = 1.0f;

private:
    void paintBackdrop (juce::Graphics& g);
    void makeSprites (juce::Colour high, juce::Colour low);

    CachedImage cache;
    std::array<juce::Image, 32> sprites; // colour × 4 sub-rows × 4 sub-columns
    float spriteScale = 0.0f;
    juce::Colour spriteHigh, spriteLow;
    juce::Image accumulation;
};

/** The two output peak bars, -60 .. +6 dB. */
class Meters : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** dB of a linear level, -90 at or below silence. */
    static double decibels (float level);

    std::array<float, 2> levels {};
    float scale = 1.0f;
};
} // namespace corvane::doubler
