#pragma once

#include "effects/doubler/DoublerDisplays.h"
#include "effects/doubler/DoublerLook.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::doubler
{
class Processor;

/** The Doubler's editor, drawn in code on a 1050 × 700 design canvas scaled to its width: voice
    rows in banks of four, the voice lanes, the stereo image, tone and output, the preset list with
    A/B compare, two menus and the preset file dialogs. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1050, designHeight = 700;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    /** The static face at the editor's size, as the cached backdrop holds it. */
    void paintBackdrop (juce::Graphics& g);

    /** The setup menu (true) or the preset file menu (false) with what its answer does. */
    plugin::MenuWithAnswer makeMenu (bool setup);
    /** Shows makeMenu's menu at the editor; returns at once. */
    void menu (bool setup);
    /** Opens the save (true) or load dialog, replacing any chooser still held; returns at once. */
    void presetFile (bool save);
    /** What a dialog's completion does with the chosen file; nothing once the editor is gone or
        for no file. */
    std::function<void (const juce::File&)> presetFileCompletion (bool save);
    const juce::FileChooser* heldChooser() const noexcept { return chooser.get(); }

    /** The A/B compare: keeps the current values in the active slot and recalls the other. */
    void switchCompare (int slot);
    /** Every parameter's normalised value but bypass, in parameter order. */
    std::vector<float> currentValues() const;

    /** One timer tick, as the 20 Hz timer runs it. */
    void refresh() { timerCallback(); }

    /** What the last ticks repainted, for checking that repaints follow changes. */
    struct RepaintCounts
    {
        int waves = 0, field = 0, meters = 0, buttons = 0;
    };
    const RepaintCounts& repaints() const noexcept { return repaintCounts; }

    /** The listener on every pan knob and pan value label. */
    juce::MouseListener& panHover() noexcept { return hover; }

private:
    /** Shows a pan value while its knob or label is hovered, and while it is edited. */
    struct Hover : juce::MouseListener
    {
        explicit Hover (Editor& owner)
            : editor (owner)
        {
        }
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        juce::Label* labelFor (const juce::Component* component) const;
        Editor& editor;
        std::vector<std::pair<juce::Component*, juce::Label*>> pairs;
    };

    struct Placement
    {
        juce::Component* component;
        juce::Rectangle<float> design;
    };

    void timerCallback() override;
    void place (juce::Component& component, float x, float y, float w, float h);
    juce::TextButton& makeButton (const juce::String& text, float x, float y, float w, float h,
                                  std::function<void()> click, const juce::String& name);
    juce::ToggleButton& makeToggle (const juce::String& id, float x, float y, float w, float h);
    juce::Slider& makeSlider (const juce::String& id, juce::Rectangle<float> area, bool rotary);
    juce::Slider& makeKnob (const juce::String& id, juce::Rectangle<float> area, double domeRatio, bool dark,
                            const juce::String& tooltip);
    juce::Label& editable (const juce::String& id, juce::Rectangle<float> area, float fontHeight,
                           juce::Justification justification, bool bold);
    void commitText (const juce::String& id, const juce::String& text);
    void setParameter (const juce::String& id, float value);
    void showBank();
    void buildVoiceRows();
    void buildGlobals();
    void buildHeader();
    void repaintButtons();

    Processor& processor;
    plugin::LookAndFeelScope lookScope;
    DoublerLook look;
    Waves waves;
    Field field;
    Meters meters;
    juce::ComboBox presetBox;
    juce::Label statusLabel;
    Hover hover { *this };

    // Components before what binds them, so attachments go first.
    std::vector<Placement> placements;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::TextButton>> textButtons;
    std::vector<std::pair<juce::String, std::unique_ptr<juce::Label>>> valueLabels;
    std::vector<kit::PolledSliderAttachmentPtr> sliderAttachments;
    std::vector<std::unique_ptr<kit::PolledButtonAttachment>> buttonAttachments;
    std::array<std::vector<juce::Component*>, maxVoices> voiceComponents;

    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<juce::RangedAudioParameter*> comparable; // every parameter but bypass
    std::array<std::vector<float>, 2> compareSlots;
    std::vector<float> referenceValues;
    int compareSlot = 0, bank = 0, lastVoiceCount = -1;

    std::optional<kit::TooltipWindow> tooltips;
    std::optional<plugin::EditorSize> editorSize;

    CachedImage backdrop;
    std::optional<std::uint64_t> controlsHash, scopeHash, metersHash;
    bool wavesDirty = false, fieldDirty = false;
    std::uint64_t ticks = 0;
    RepaintCounts repaintCounts;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::doubler
