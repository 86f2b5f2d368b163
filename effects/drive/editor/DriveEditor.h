#pragma once

#define CORVANE_KIT_NAMESPACE drive
#include "effects/shared/drawing/DrawingKit.h"
#undef CORVANE_KIT_NAMESPACE

#include "effects/drive/DriveProcessor.h"
#include "effects/shared/drawing/KitFaceParts.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <cstdint>
#include <optional>

namespace corvane::drive
{
/** The font of a face text entry: its family, "size", "weight" and "spacing". Message thread. */
juce::Font fontFromSpec (const juce::var& text);

/** Draws text word-wrapped into area, one line per lineHeight from the top, left-aligned. */
void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& font, float lineHeight);

/** A readout's text for a parameter id at a value ("25 %", "1.0 kHz", "0.0 dB"). */
juce::String readoutText (const juce::String& parameterId, float value);

/** Corvane Drive's face: the scaled drawing with its live readouts, toggles and meters, invisible
    targets over it bound to parameters and preset actions. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    explicit Editor (Processor& processorToUse);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The face's painter, inside the canvas's paint in design units. */
    void paintFace (juce::Graphics& g);
    /** The variant selected in each group of the paint description. */
    drawing::VariantState variantState() const;
    /** The current choice text of a choice parameter; empty for another id. */
    juce::String choiceText (const juce::String& parameterId) const;
    /** The "More options" menu at the target. */
    void more (juce::Component& target);

    DrawingEditorKit& drawingKit() noexcept { return kit; }
    presets::PresetLibrary& library() noexcept { return *presetSet.library; }
    int category() const noexcept { return categoryIndex; }
    /** The timer's work, for tests that tick it by hand. */
    void tick() { timerCallback(); }
    /** Shows the editor's own menus; tests answer them in its place. */
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> showMenu;
    /** Told of each repaint the editor asks for itself (canvas units); for tests. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    void wire (DrawingTarget& target, const juce::String& label, const juce::String& id);
    void setChoice (const juce::String& parameterId, int index);
    juce::String searchText() const;
    std::vector<int> visible() const;
    void repaintFace (juce::Rectangle<int> area);

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    DrawingEditorKit kit;
    juce::TooltipWindow tooltips { this, 500 };
    Processor::Presets presetSet;
    std::function<void()> saveAction;
    juce::var saveName;
    drawing::PaintMask paintMask;
    drawing::KitRepaints repaints;
    int categoryIndex = 0;
    std::optional<plugin::EditorSize> size;
};
} // namespace corvane::drive
