#pragma once

#include "effects/meter/MeterProcessor.h"
#include "effects/meter/editor/MeterLook.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::meter
{
/** Empties the process-wide text-layout cache of the Meter's painters. Message thread. */
void clearTextCache();

/** The Meter's window, drawn in code over a 933 × 700 design space: twelve controls bound to the
    parameters, and a 20 Hz timer that takes the newest readings, smooths the spectrum, derives the
    status line and repaints only the sections whose shown values changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 933, designHeight = 700;
    static constexpr int sectionCount = 8;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** What the timer settled on last, read by the painters (and tests). */
    struct View
    {
        Readings readings;
        int viewIndex = 0, targetIndex = 1, historyIndex = 0;
        bool relative = false, showMomentary = true, showTarget = true;
        double floorDb = -90.0;
        std::array<double, Readings::bands> bandPower {};
        std::array<float, Readings::bands> bandLevel {};
        bool smoothed = false; ///< the smoothing has taken its first spectrum
        juce::String status { "Waiting for audio" };
    };
    const View& view() const noexcept { return shown; }

    /** The menus as the buttons show them. */
    plugin::MenuWithAnswer moreMenu();
    void showMoreMenu();
    void showAppearanceMenu();

    /** Asks the processor for a reset and shows empty readings at once. */
    void resetAnalysis();

    /** The readings text, as "Copy readings" puts it on the clipboard. */
    juce::String readingsText() const;

    /** One timer tick, as the timer runs it. */
    void tick() { timerCallback(); }

    /** Milliseconds of the high-resolution counter; tests stand in their own clock. */
    std::function<double()> clock;
    /** Told of every area the timer or a reset repaints, in editor pixels; for tests. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    /** The design area of a section, in the timer's numbering. */
    static juce::Rectangle<float> sectionArea (int section);

private:
    void timerCallback() override;
    void takeReadings (bool paused, int source, double now);
    void smoothSpectrum (double dt, int averaging);
    std::uint64_t globalKey() const;
    std::uint64_t fingerprint (int section) const;
    void repaintDesign (juce::Rectangle<float> area);
    void repaintArea (juce::Rectangle<int> area);
    void setParameter (const char* id, float plainValue);
    float plain (const char* id) const;

    Processor& meter;
    MeterLook look;
    plugin::LookAndFeelScope lookScope;

    juce::ComboBox sourceBox, scaleBox, ballisticsBox, averagingBox, viewBox, historyBox;
    juce::TextButton resetButton, moreButton, appearanceButton;
    juce::ToggleButton momentaryLegend, targetLegend, pauseButton;
    std::vector<std::unique_ptr<kit::PolledComboBoxAttachment>> boxAttachments;
    std::vector<std::unique_ptr<kit::PolledButtonAttachment>> buttonAttachments;
    std::optional<plugin::EditorSize> size; // sized once the controls it places exist

    View shown;
    double lastTick = -1.0, lastFresh = 0.0;
    std::uint64_t storedKey = 0;
    std::array<std::uint64_t, sectionCount> storedPrints {};
    std::uint64_t tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::meter
