#pragma once

#include "effects/exciter/ExciterProcessor.h"
#include "effects/exciter/editor/ExciterFace.h"
#include "effects/face/FrequencyHandle.h"
#include "effects/face/SceneEditor.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/StaticLayerCache.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/ProductPresets.h"

#define CORVANE_FACE_NAMESPACE exciter
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::exciter
{
/** The face "exciter_face" (paint.json) with its texts (scene.json), read for the current theme. */
void useExciterFace();

/** The editor's look: menus in the kit's caption font, the face's tooltips. */
class EditorLook : public DrawingLook
{
public:
    juce::Font getPopupMenuFont() override;
};

/** Draws the face layer of the glow ring around the central knob, above the knob panel. */
class RingOverlay : public juce::Component
{
public:
    RingOverlay();
    void paint (juce::Graphics& g) override;
    juce::var layer;
};

/** The Exciter face: the 1536 × 1024 scene "exciter.face" scaled into the editor, its knobs,
    sliders, click targets and frequency handles. A 30 Hz timer analyses on every fourth tick and
    repaints the whole face when a parameter, the preset or the view changed, else only the live
    regions when what they show changed. Message thread. */
class Editor : public drawing::FramedFaceEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 1050, defaultHeight = 700, minimumWidth = 600, minimumHeight = 400;
    static constexpr float faceWidth = 1536.0f, faceHeight = 1024.0f;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;

    /** Binds one target to what its label says. */
    void wire (DrawingTarget& target, const juce::String& label);
    /** A typed entry of the body or air frequency at the target. */
    void enterFrequency (const juce::String& parameterId, juce::Component& target);
    /** Sets a frequency from typed text: its number, in kHz with a "k" of either case; 0, a
        negative number or no number changes nothing. */
    void setFrequencyFromText (const juce::String& parameterId, const juce::String& text);
    /** 1 loads the first factory preset and turns bypass off, 2 toggles bypass. */
    void applyMenuChoice (int choice);
    plugin::MenuWithAnswer moreOptionsMenu();

    void setView (int newView);
    int currentView() const { return view; }
    painting::FaceState faceState() const;

    /** One timer tick; tests drive it instead of waiting. */
    void tick() { timerCallback(); }
    /** Told of every canvas area a tick repaints. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

    DrawingCanvas& face() { return canvas; }
    presets::PresetLibrary& presetLibrary() { return *presets.library; }
    presets::CompareSlots& compareSlots() { return *presets.compare; }
    DrawingTarget* findTarget (const juce::String& label) const;
    drawing::FrequencyHandle& handle (int index) { return handles[(size_t) index]; }
    juce::Slider& slider (int index) { return *sliders[(size_t) index]; }
    const plugin::StaticLayerCache& backdrop() const { return backdropCache; }
    const Analysis& shownAnalysis() const { return analysis; }
    float displayPeak (int channel) const { return displayPeaks[(size_t) channel]; }

private:
    void timerCallback() override;
    void paintCanvas (juce::Graphics& g);
    void buildKnobs();
    void buildRing();
    void buildTargets();
    void buildSliders();
    void buildHandles();
    void buildRegions();
    void buildPresets();
    void setParameter (const juce::String& id, float value);
    float raw (const juce::String& id) const;
    juce::Point<float> handlePosition (const juce::String& id) const;
    void repaintArea (juce::Rectangle<int> area);
    std::uint64_t changeHash() const;
    std::uint64_t displayHash() const;

    Processor& processor;
    DrawingCanvas canvas;
    EditorLook look;
    SliderLook sliderLook;
    std::optional<kit::TooltipWindow> tooltips;
    std::vector<std::unique_ptr<DrawingKnob>> knobs;
    std::vector<std::unique_ptr<DrawingTarget>> targets;
    std::array<std::unique_ptr<kit::ControlSlider>, 2> sliders;
    std::array<kit::PolledSliderAttachmentPtr, 2> sliderAttachments;
    std::unique_ptr<kit::PolledButtonAttachment> autoGainAttachment;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::array<drawing::FrequencyHandle, 2> handles;
    RingOverlay ringOverlay;
    presets::ProductPresets presets;
    Analysis analysis;
    plugin::StaticLayerCache backdropCache;
    std::uint64_t changeSignature = 0, displaySignature = 0;
    bool paintedOnce = false;
    int tickCount = 0;
    std::array<float, 2> displayPeaks {};
    int view = 0;
    std::optional<plugin::LookAndFeelScope> lookScope;
    std::optional<plugin::EditorSize> size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::exciter
