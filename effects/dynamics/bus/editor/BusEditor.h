#pragma once

#include "design/kit/LookAndFeel.h"
#include "effects/dynamics/bus/BusProcessor.h"
#include "effects/dynamics/bus/editor/BusDisplays.h"
#include "effects/dynamics/bus/editor/BusDrawing.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::bus
{
/** The Bus face, drawn in code on a 1536 × 1024 design scaled uniformly into the window (never
    above 0.68359375): four knobs, the style buttons, the history and meters, and a header with the
    style presets, the preset file, A/B compare and the appearance menu. A 20 Hz timer repaints only
    what its hashes say changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr int designWidth = 1536, designHeight = 1024;
    static constexpr float largestScale = 0.68359375f;

    /** How the editor asks for a file and reports a failed save; JUCE's native dialogs unless a
        test answers them. done gets an empty file when the dialog was cancelled. */
    struct Dialogs
    {
        std::function<void (Editor&, bool save, const juce::File& initial,
                            std::function<void (const juce::File&)> done)>
            chooseFile;
        std::function<void (const juce::String& title, const juce::String& message)> showAlert;
    };
    static Dialogs& dialogs();

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void selectSlot (int slot);
    plugin::MenuWithAnswer moreMenu();
    void showMoreMenu();
    void showThemeMenu();
    void choosePresetFile (bool save);

    /** One tick of the 20 Hz timer. */
    void tick() { timerCallback(); }

    /** What the ticks repainted, for checking that repaints follow the hashes. */
    struct Repaints
    {
        int history = 0, plot = 0, meters = 0, knobs = 0;
    };
    const Repaints& repaints() const noexcept { return repaintCounts; }
    /** The plot area in the history display's pixels, as a tick repaints it. */
    static juce::Rectangle<int> plotArea();
    /** A meter's part of the meter hash: a quarter decibel, 0x7fff when not finite. */
    static std::uint64_t meterHashPart (float levelDb) noexcept;

    DrawingCanvas& face() noexcept { return canvas; }
    juce::ComboBox& presetBox() noexcept { return presets; }
    DrawingButton& headerButton (int index) noexcept { return *header[(size_t) index]; }
    DrawingButton& styleButton (int index) noexcept { return *styles[(size_t) index]; }
    DrawingKnob& knob (int index) noexcept { return *knobs[(size_t) index]; }
    DrawingHistory& historyDisplay() noexcept { return history; }
    DrawingMeters& meterDisplay() noexcept { return meters; }
    juce::Label& styleDescription() noexcept { return description; }
    int currentSlot() const noexcept { return slot; }
    float canvasScale() const noexcept { return scale; }

    enum HeaderButton
    {
        previousButton,
        saveButton,
        moreButton,
        compareA,
        compareB,
        appearanceButton
    };

private:
    void timerCallback() override;
    std::uint64_t parameterHash() const;
    void setParameter (const char* id, float plainValue);

    Processor& processor;
    bool historySeen = false, knobsSeen = false, metersSeen = false;
    std::uint64_t historyHash = 0, knobsHash = 0, meterHash = 0, countHash = 0;
    std::uint32_t ticks = 0;
    kit::LookAndFeel look;
    DrawingCanvas canvas;
    std::array<juce::Component, 5> regions;
    DrawingHistory history;
    DrawingMeters meters;
    std::vector<std::unique_ptr<DrawingKnob>> knobs;
    DrawingFieldLook fieldLook;
    juce::ComboBox presets;
    std::array<std::unique_ptr<DrawingButton>, 6> header;
    std::array<std::unique_ptr<DrawingButton>, 3> styles;
    juce::Label description;
    std::unique_ptr<juce::Drawable> lightLogo, darkLogo;
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<Snapshot, 2> slots;
    int slot = 0;
    float scale = 1.0f;
    Repaints repaintCounts;
    std::optional<plugin::LookAndFeelScope> lookScope;
    kit::TooltipWindow tooltips;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

/** The style description the label shows. */
juce::String styleDescriptionText (int style);
} // namespace corvane::bus
