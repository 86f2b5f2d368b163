#pragma once

#include "effects/utility/editor/UtilityLook.h"

#define CORVANE_KIT_NAMESPACE utility
#define CORVANE_KIT_LOOK_BASE LookPaints
#include "effects/shared/drawing/DrawingKit.h"
#undef CORVANE_KIT_NAMESPACE

#include "effects/shared/drawing/KitFaceParts.h"
#include "effects/utility/UtilityProcessor.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/VectorElement.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::utility
{
/** The font of a face text entry: its family, "size", "weight" and "spacing". Message thread. */
juce::Font fontFromSpec (const juce::var& text);

/** Draws text on one line, characters the font lacks in the first symbol font that has them. */
void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification);

/** One paint-description layer; the spectrum's bar template and the toggles' own layers are not
    drawn here. */
void paintLayer (juce::Graphics& g, const juce::var& layer);

using drawing::paintSvgElement;

/** What the live displays cover, in canvas units: the level meters, the reduction meter and the
    spectrum bars, each grown by 4. Message thread. */
std::vector<juce::Rectangle<int>> meterRepaintAreas();

/** A typed entry for one parameter: its name, a slider with an editable box in the parameter's
    unit; a text that is no number keeps the value. Message thread. */
class DrawingValueEntry : public juce::Component
{
public:
    DrawingValueEntry (Processor& processor, const juce::String& parameterId);
    ~DrawingValueEntry() override;
    void resized() override;
    /** Lets go of the parameter, for an entry that outlives its editor. */
    void detach();

    juce::Label title;
    kit::ControlSlider slider;

private:
    DrawingLook look;
    kit::PolledSliderAttachmentPtr attachment;
};

/** Corvane Utility's face: the scaled drawing with its live meters, reduction and spectrum,
    invisible targets over it bound to parameters and preset actions. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr int bandCount = 65;

    explicit Editor (Processor& processorToUse);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The face's painter, inside the canvas's paint in design units. */
    void paintFace (juce::Graphics& g);
    void paintReductionMeter (juce::Graphics& g);
    void paintSpectrumBars (juce::Graphics& g);
    drawing::VariantState variantState() const;

    /** The settings menu at the anchor, and what its answer does. */
    void more (juce::Component& anchor);
    void onMoreMenuResult (int result, juce::Component* anchor);
    /** The library indices the browser steps through for the category and search text. */
    std::vector<int> visiblePresets() const;

    DrawingEditorKit& drawingKit() noexcept { return kit; }
    presets::PresetLibrary& library() noexcept { return *presetSet.library; }
    presets::CompareSlots& compareSlots() noexcept { return *presetSet.compare; }
    int category() const noexcept { return categoryIndex; }
    float fastReduction() const noexcept { return reductionFast; }
    float slowReduction() const noexcept { return reductionSlow; }
    const std::array<float, bandCount>& bars() const noexcept { return spectrumBars; }
    /** The timer's work, for tests that tick it by hand at a time in milliseconds. */
    void tickAt (double nowMs);
    /** Shows the editor's own menus; tests answer them in its place. */
    std::function<void (plugin::MenuWithAnswer, juce::Component&)> showMenu;
    /** Told of each repaint the editor asks for itself (canvas units); for tests. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;
    /** The last value entry opened from the menu, while it is open; for tests. */
    juce::Component::SafePointer<DrawingValueEntry> openEntry;
    /** The call-out box holding the entry, closed with the editor. */
    juce::Component::SafePointer<juce::CallOutBox> entryBox;

private:
    static std::array<float, bandCount> filledWith (float db)
    {
        std::array<float, bandCount> values;
        values.fill (db);
        return values;
    }
    void timerCallback() override;
    void wire (DrawingTarget& target, const juce::String& label, const juce::String& id);
    void toggle (const juce::String& parameterId);
    void setValue (const juce::String& parameterId, float value);
    float value (const juce::String& parameterId) const;
    juce::String searchText() const;
    juce::String choiceText (const juce::String& parameterId) const;
    void repaintFace (juce::Rectangle<int> area);

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    DrawingEditorKit kit;
    juce::TooltipWindow tooltips { this, 500 };
    presets::ProductPresets presetSet;
    std::function<void()> saveAction;
    juce::var saveName;
    drawing::PaintMask paintMask;
    int categoryIndex = 5;
    // At the analyser's floor until it delivers: 0 dB would show a full spectrum before any audio.
    std::array<float, bandCount> spectrumBars = filledWith (-120.0f);
    float reductionFast = 0.0f, reductionSlow = 0.0f;
    double lastTickMs = 0.0;
    drawing::KitRepaints repaints;
    std::optional<plugin::EditorSize> size;
};
} // namespace corvane::utility
