#pragma once

#include "effects/face/SceneControls.h"
#include "effects/vocoder/VocoderProcessor.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#define CORVANE_FACE_NAMESPACE vocoder
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::vocoder
{
/** The face "scene_json", parsed on first use; any thread after that. */
const drawing::Scene& vocoderScene();

/** The Vocoder face: the scene "vocoder.face" on a canvas scaled into the editor, its knobs and
    click targets, the band bank, input meter and curve displays, the whole-effect and carrier
    preset libraries and hold-to-listen. A 30 Hz timer follows the meters, repainting their two
    displays alone unless a parameter, a condition or a preset name moved. Message thread. */
class Editor : public EffectEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 933, defaultHeight = 700;
    static constexpr int minimumWidth = 600, minimumHeight = 450;

    /** Runs press on a mouse press and release on its release; either may be empty. */
    class HoldListener : public juce::MouseListener
    {
    public:
        HoldListener (std::function<void()> onPress, std::function<void()> onRelease);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        std::function<void()> press, release;
    };

    explicit Editor (Processor& processor);
    /** Ends a hold still in force: a window closed while held must not leave the carrier or the
        modulator in place of the output. */
    ~Editor() override;

    juce::Component& faceCanvas() override { return canvas; }
    presets::PresetLibrary& mainPresetLibrary() override { return *mainPresets.library; }
    presets::PresetLibrary& carrierPresetLibrary() { return *carrierPresets.library; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Binds a face target to what its label and id say it does. */
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label,
               juce::Rectangle<float> bounds);
    /** Typed entry of a parameter in a call-out box at the target. */
    void enterValue (const juce::String& parameterId, juce::Component& target, float minimum, float maximum);
    /** What Return does with the typed text: a text with a digit sets its number, clamped. */
    void applyEntry (const juce::String& parameterId, const juce::String& text, float minimum, float maximum);

    plugin::MenuWithAnswer moreControlsMenu();
    void showMoreControlsMenu (juce::Component& target);
    void applyMoreControlsChoice (int result);

    /** "source", "view", "ab", else the parameter's raw value to the nearest integer. */
    int valueOf (const juce::String& key) const;
    int view() const noexcept { return viewIndex; }
    float faceScale() const;
    double displayedLevel() const noexcept { return shownLevel; }

    drawing::Canvas& face() { return canvas; }
    /** The target of that label (and id, when given); null when there is none. */
    drawing::Target* findTarget (const juce::String& label, const juce::String& id = {}) const;
    const juce::StringArray& conditionNames() const { return conditions; }

    /** One tick of the timer; tests drive it instead of waiting for it. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints, design units; the whole face is the design. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    /** Paints the whole face in design units, each part only where the pass needs it. */
    void paintDisplays (juce::Graphics& g);

private:
    void timerCallback() override;
    void startListening (int source);
    void setFromFace (const juce::String& id, float value);
    float raw (const juce::String& id) const;
    juce::String stateKey() const;
    std::uint64_t stateHash() const;
    std::uint64_t meterHash() const;

    Processor& processor;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<kit::TooltipWindow> tooltips;
    drawing::Canvas canvas;
    drawing::BackdropCache backdrop;
    drawing::PaintMask mask;
    const drawing::FaceFrame frame { { 1448.0f, 1086.0f }, (float) defaultWidth };
    drawing::SceneControls sceneControls;
    std::vector<std::unique_ptr<HoldListener>> holds;
    presets::ProductPresets mainPresets, carrierPresets;
    juce::Rectangle<float> bandsBox, transposeBox, unusedTempo;
    juce::StringArray conditions;
    int viewIndex = 0;
    double shownLevel = 0.0;
    int ticks = 0;
    bool hashesSet = false;
    std::uint64_t shownStateHash = 0, shownMeterHash = 0;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::vocoder
