#pragma once

#define CORVANE_FACE_NAMESPACE space
#include "effects/face/FaceConstruction.h"
#include "effects/face/FaceControls.h"
#include "effects/space/SpaceProcessor.h"
#include "effects/space/editor/ListenerPad.h"
#include "effects/space/editor/SpacePainter.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::space
{
/** The value text of a parameter at a raw value: "32 ms", "-6 dB", "4.2 kHz", "135 %". */
juce::String valueText (const juce::String& parameterId, double value);

/** The frequency a typed entry asks for: its leading number, × 1000 with a "k"; nothing unless
    positive. Kept within 20 .. 1000 for "lowHz" and 1000 .. 20000 otherwise. */
std::optional<float> typedFrequency (const juce::String& parameterId, const juce::String& text);

/** The Corvane Space face on a 1536 × 1024 canvas scaled into the window: knobs, targets,
    sliders and the listener pad built from the face, three display views, preset files of its
    own. A 30 Hz timer repaints the whole canvas when a value, the preset or the view moved and
    only the graph while levels or spectrum move. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1536, designHeight = 1024;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void lookAndFeelChanged() override;
    void resized() override;

    void wire (DrawingTarget& target, const juce::String& label);
    /** Keeps the current values in the current slot and applies the chosen one's; a slot never
        chosen before applies nothing new. */
    void selectCompareSlot (int slot);
    void enterFrequency (const juce::String& parameterId, juce::Component& target);
    plugin::MenuWithAnswer moreMenu();
    void showMoreMenu (juce::Component& target);
    void menuAction (int choice);
    plugin::MenuWithAnswer appearanceMenu();
    void showAppearanceMenu (juce::Component& target);
    void appearanceChosen (int choice);

    void buildPresets();
    void presetFile (bool save);
    /** The dialog's answer: the chosen file, none when cancelled. */
    void finishPresetFile (const juce::File& chosen, bool save);
    std::vector<float> collectParameterValues() const;
    /** The dialog completion as presetFile hands it on: nothing once the editor is gone. */
    static std::function<void (const juce::FileChooser&)>
    presetFileCompletion (juce::Component::SafePointer<Editor> editor, bool save);

    void paintCanvas (juce::Graphics& g);
    drawing::LayerState layerState() const;
    void paintSlider (juce::Graphics& g, int index);
    void drawRoom (juce::Graphics& g);
    void drawLevelsView (juce::Graphics& g);
    void drawFrequencyView (juce::Graphics& g);
    /** Empties the room layers, so the next room view renders them again. */
    void dropRoomLayers();
    /** How often each cached room layer was rendered. */
    int shellRenders = 0, glowRenders = 0;
    float faceScale() const;
    juce::Rectangle<int> graphArea() const;

    DrawingCanvas& face() { return canvas; }
    ListenerPad& pad() { return listenerPad; }
    presets::PresetLibrary& presetLibrary() { return *presetSet.library; }
    presets::CompareSlots& compareStore() { return *presetSet.compare; }
    const corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget>& controls() const
    {
        return controlSet;
    }
    DrawingTarget* findTarget (const juce::String& label) const { return controlSet.findTarget (label); }
    int currentView() const { return view; }
    void setView (int newView) { view = newView; }
    const std::array<float, 3>& shownLevels() const { return levels; }
    /** Levels as the timer would have kept them; tests set them. */
    void setShownLevels (const std::array<float, 3>& newLevels) { levels = newLevels; }

    /** One timer tick; tests drive it instead of waiting. */
    void tick() { timerCallback(); }
    /** Told of the text of every preset message box and question as it is shown. */
    std::function<void (const juce::String&)> messageWatch;
    /** Told of every canvas area a tick repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

private:
    void timerCallback() override;
    void setRaw (const juce::String& id, float value);
    float rawValue (const juce::String& id) const;
    void bindListenerPad();
    void repaintArea (juce::Rectangle<int> area);
    void messageBox (const juce::String& text);
    void writePreset (const juce::File& target);

    Processor& processor;
    DrawingCanvas canvas;
    DrawingLook drawingLook;
    SliderLook sliderLook;
    juce::TooltipWindow tooltipWindow { this, 500 };
    corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget> controlSet;
    ListenerPad listenerPad;
    std::unique_ptr<juce::FileChooser> fileChooser;
    presets::ProductPresets presetSet;
    std::array<bool, 2> compareSlotUsed { true, false };
    std::uint64_t parameterHash = 0, displayHash = 0;
    juce::Image roomShellImage, roomGlowImage;
    drawing::RoomLayerKey roomShellKey, roomGlowKey;
    std::array<float, 256> spectrum {};
    std::array<float, 3> levels { -120.0f, -120.0f, -120.0f };
    double lastTickMs = 0.0;
    bool spectrumAvailable = false;
    int view = 0;
    corvane::drawing::FaceWindow window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::space
