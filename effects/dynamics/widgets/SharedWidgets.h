// The widgets and editor routines the DeEsser, Gate and Transient editors share, declared in each
// editor's own namespace: define CORVANE_DYNAMICS_NAMESPACE (the effect's namespace under corvane)
// and include this header once, from the editor's source, after declaring in that namespace's
// anonymous namespace:
//   Processor                          the product's processor, derived from plugin::Base;
//   constexpr float sliderThumbRadius  the thumb radius of its sliders.
// The product's build embeds its face as face::getNamedResource, read here as faceScene(), and may
// embed its presets as resources::getNamedResource. A source that brings its own faceScene() defines
// CORVANE_DYNAMICS_OWN_SCENE as well.
// Each effect has its own classes, so two effects' editors can share one process. Message thread.
#include "design/tokens/FontRoles.h"
#include "effects/dynamics/listen/SidechainListenButton.h"
#include "effects/face/FaceScene.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/presets/PresetMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#ifndef CORVANE_DYNAMICS_NAMESPACE
#error "Define CORVANE_DYNAMICS_NAMESPACE to the effect's namespace before including SharedWidgets.h"
#endif

namespace corvane::CORVANE_DYNAMICS_NAMESPACE
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
#ifndef CORVANE_DYNAMICS_OWN_SCENE
/** The product's scene, read once from its face resources. */
inline const drawing::Scene& faceScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&face::getNamedResource, false);
    return scene;
}
#endif

/** The product's embedded resource of that name when it is one of listed, else none with size 0. */
inline const char* listedResource (const char* name, int& size, std::initializer_list<const char*> listed)
{
    size = 0;
    const juce::String wanted (name != nullptr ? name : "");
    for (const auto* each : listed)
        if (wanted == each)
            return resources::getNamedResource (name, size);
    return nullptr;
}

/** The current theme's face description. */
inline juce::var theme()
{
    return drawing::themeOf (faceScene().root);
}

/** A listen button placed from a scene target node; it draws only its hover, press and focus
    marks, the face draws the rest. A compact one reads "MIX" or nothing. */
class ListenButton : public plugin::SidechainListenButton
{
public:
    ListenButton (Processor& owner, const juce::String& heard, const juce::String& name,
                  std::function<void()> pressAction, const juce::String& heardDescription,
                  const juce::var& node, bool compactButton = false)
        : plugin::SidechainListenButton (owner, compactButton, heard, std::move (pressAction),
                                         heardDescription)
    {
        setName (name);
        setComponentID (name.replaceCharacter (' ', '.').toLowerCase());
        const auto bounds = drawing::readRect (node["bounds"]);
        setBounds (juce::roundToInt (bounds.getX()), juce::roundToInt (bounds.getY()),
                   juce::roundToInt (bounds.getWidth()), juce::roundToInt (bounds.getHeight()));
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto bounds = getLocalBounds().toFloat();
        const auto& root = faceScene().root;
        if (highlighted || down)
        {
            g.setColour (
                drawing::Scene::themeRole (root, "--selected-strong-bg").withAlpha (down ? 0.35f : 0.12f));
            g.fillRoundedRectangle (bounds, 6.0f);
        }
        if (hasKeyboardFocus (false))
        {
            g.setColour (drawing::Scene::themeRole (root, "--value-arc"));
            g.drawRoundedRectangle (bounds.reduced (juce::jmin (1.0f, bounds.getWidth() / 2.0f),
                                                    juce::jmin (1.0f, bounds.getHeight() / 2.0f)),
                                    4.0f, 2.0f);
        }
    }
};

/** The look of the face's horizontal sliders: a rounded track, the value filled in, a round thumb. */
class SliderLook : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float thumbX, float, float,
                           juce::Slider::SliderStyle, juce::Slider& slider) override
    {
        const auto& root = faceScene().root;
        const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
        const auto cy = (float) y + (float) height * 0.5f;
        const juce::Rectangle<float> track ((float) x, cy - 5.0f, (float) width, 10.0f);
        g.setColour (drawing::Scene::themeRole (root, "--surface"));
        g.fillRoundedRectangle (track, 5.0f);
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (x, juce::roundToInt (cy - 5.0f),
                                juce::roundToInt (juce::jmax (0.0f, (float) width * proportion)), 10);
            g.setColour (drawing::Scene::themeRole (root, "--kit-value-ink"));
            g.fillRoundedRectangle (track, 5.0f);
        }
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillEllipse (thumbX - 12.0f, cy + 1.5f - 12.0f, 24.0f, 24.0f);
        g.setColour (drawing::Scene::themeRole (root, "--surface"));
        g.fillEllipse (thumbX - 11.0f, cy - 11.0f, 22.0f, 22.0f);
        const auto arc = drawing::Scene::themeRole (root, "--value-arc");
        g.setColour (arc);
        g.drawEllipse (thumbX - 10.0f, cy - 10.0f, 20.0f, 20.0f, 2.0f);
        if (slider.hasKeyboardFocus (false))
            g.drawEllipse (thumbX - 14.0f, cy - 14.0f, 28.0f, 28.0f, 2.0f);
    }

    int getSliderThumbRadius (juce::Slider&) override { return juce::roundToInt (sliderThumbRadius); }
};

/** A horizontal parameter slider placed from a scene display node, whose id names the parameter
    ("….parameter.mix.control"); its bounds reach 10 above and below the node's. */
class SliderControl : public juce::Component
{
public:
    SliderControl (juce::AudioProcessorValueTreeState& parameters, const juce::var& node)
        : parameterId (drawing::parameterIdOf (node["id"].toString()))
    {
        const auto id = node["id"].toString();
        setComponentID (id);
        slider.setComponentID (id);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&look);
        slider.setWantsKeyboardFocus (true);
        if (auto* parameter = parameters.getParameter (parameterId))
        {
            slider.setName (parameter->getName (100));
            slider.setTitle (parameter->getName (100));
            slider.setDoubleClickReturnValue (true,
                                              parameter->convertFrom0to1 (parameter->getDefaultValue()));
            attachment.reset (new kit::PolledSliderAttachment (*parameter, slider, parameters.undoManager));
        }
        addAndMakeVisible (slider);

        const auto bounds = drawing::readRect (node["bounds"]);
        setBounds (juce::roundToInt (bounds.getX()), juce::roundToInt (bounds.getY() - 10.0f),
                   juce::roundToInt (bounds.getWidth()),
                   juce::jmax (0, juce::roundToInt (bounds.getHeight() + 20.0f)));
    }

    ~SliderControl() override
    {
        attachment.reset();
        slider.setLookAndFeel (nullptr);
    }

    void resized() override { slider.setBounds (getLocalBounds()); }

    const juce::String parameterId;
    SliderLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};

/** A display placed at a scene node's "bounds" under the node's id; it takes no clicks and paints
    what the processor publishes afresh each time. */
class Display : public juce::Component
{
public:
    Display (Processor& owner, const juce::var& node)
        : processor (owner)
        , design (drawing::readRect (node["bounds"]))
    {
        setComponentID (node["id"].toString());
        setBounds (design.toNearestInt());
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    /** Whether the display follows the processor's history ring. */
    virtual bool followsHistory() const { return true; }

    Processor& processor;
    const juce::Rectangle<float> design;
};

/** The editor's A/B snapshots, its choice and appearance menus and the bodies of its preset,
    audition and chooser actions; the editor derives from it, passes itself, gives it its preset
    library and repaints its face when asked. */
class EditorRoutines
{
public:
    EditorRoutines (Processor& owner, juce::Component& editor)
        : routinesProcessor (owner)
        , routinesEditor (editor)
    {
        snapshots[0] = snapshots[1] = collectValues();
    }
    virtual ~EditorRoutines() = default;

    /** Every parameter's normalised value, in the processor's order. */
    std::vector<float> collectValues() const { return drawing::collectChildValues (routinesProcessor); }

    /** Keeps the current values in the current slot and brings back the other slot's: only the
        parameters that differ by 1e-6 or more, each in a gesture of its own. */
    void selectSnapshot (int slot)
    {
        if (slot == snapshot || slot < 0 || slot > 1)
            return;
        snapshots[(size_t) snapshot] = collectValues();
        snapshot = slot;
        const auto& stored = snapshots[(size_t) slot];
        const auto& parameters = routinesProcessor.getParameters();
        for (int i = 0; i < juce::jmin ((int) stored.size(), parameters.size()); ++i)
        {
            auto* parameter = parameters[i];
            if (std::abs (parameter->getValue() - stored[(size_t) i]) < 1.0e-6f)
                continue;
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (stored[(size_t) i]);
            parameter->endChangeGesture();
        }
        repaintFace();
    }

    int currentSnapshot() const { return snapshot; }

    /** A parameter's raw value; the id names one. */
    float raw (const char* id) const
    {
        return routinesProcessor.parameterState().getRawParameterValue (id)->load();
    }

    /** A face condition's value: "snapshot" the current snapshot, any other name the parameter's raw
        value to the nearest integer; 0 for no parameter or a value that is not finite. */
    int faceValueOf (const juce::String& name) const
    {
        return drawing::sceneValueOf (routinesProcessor.parameterState(), name == "snapshot" ? "ab" : name,
                                      snapshot);
    }

    /** What a whole-face repaint shows: the watched conditions' values and the preset name. */
    juce::String faceStateKey (const juce::StringArray& watched, const drawing::ValueSource& values) const
    {
        return plugin::describeParameters (watched, values) + shownPresetName;
    }

    /** The "Previous preset" action. */
    void previousPreset()
    {
        if (presetLibrary != nullptr && presetLibrary->previous ({}))
            presetShown();
    }

    /** The "Preset" action: the preset menu at the target; its answer is shown only while the
        editor exists. */
    void showPresetMenuAt (juce::Component& target)
    {
        if (presetLibrary == nullptr)
            return;
        juce::WeakReference<EditorRoutines> editor (this);
        presets::showPresetMenu (target, *presetLibrary,
                                 [editor]
                                 {
                                     if (auto* alive = editor.get())
                                         alive->presetShown();
                                 },
                                 {});
    }

    /** Gives the target of a preset, snapshot or appearance label ("Previous preset", "Preset",
        "Snapshot A", "Snapshot B", "Appearance settings") its action; false for any other. */
    bool wireFaceTarget (drawing::Target& target, const juce::String& label)
    {
        if (label == "Previous preset")
            target.action = [this] { previousPreset(); };
        else if (label == "Preset")
            target.action = [this, &target] { showPresetMenuAt (target); };
        else if (label == "Snapshot A" || label == "Snapshot B")
            target.action = [this, slot = label == "Snapshot B" ? 1 : 0] { selectSnapshot (slot); };
        else if (label == "Appearance settings")
            target.action = [this, &target] { chooseAppearance (target); };
        else
            return false;
        // The preset targets may come disabled from the face; they work all the same.
        if (label == "Previous preset" || label == "Preset")
            target.resetState();
        return true;
    }

    /** The stop-audition action. */
    void stopAudition() { routinesProcessor.endListening(); }

    /** The pop-up of a choice parameter at the target: item n sets index n - 1 in one gesture
        while the editor is open, a dismissal does nothing; no menu for any other parameter. */
    void choose (const juce::String& parameterId, juce::Component& target)
    {
        if (isChoice (parameterId))
            plugin::choose (routinesEditor, routinesProcessor.parameterState(), parameterId, target,
                            chosenSetter (parameterId));
    }

    /** The menu that choose shows, to answer directly. */
    plugin::MenuWithAnswer choiceMenuFor (const juce::String& parameterId)
    {
        if (!isChoice (parameterId))
            return {};
        auto& tree = routinesProcessor.parameterState();
        return plugin::choiceMenu (routinesEditor, tree, parameterId, plugin::choiceTexts (tree, parameterId),
                                   chosenSetter (parameterId));
    }

    /** The sidechain-chooser action. */
    void chooseSidechainSource (juce::Component& target) { choose ("sidechainSource", target); }

    /** "Dark", "Dorvik" and "Dorvik Dark" at the target, each applying its theme. */
    void chooseAppearance (juce::Component& target) { plugin::addThemeMenu (target, routinesEditor); }

    /** The menu that chooseAppearance shows, to answer directly. */
    plugin::MenuWithAnswer appearanceMenu() { return plugin::themeMenu (routinesEditor); }

    presets::PresetLibrary* presetLibrary = nullptr;
    juce::String shownPresetName;

protected:
    virtual void repaintFace() = 0;

private:
    bool isChoice (const juce::String& parameterId) const
    {
        return dynamic_cast<juce::AudioParameterChoice*> (
                   routinesProcessor.parameterState().getParameter (parameterId)) != nullptr;
    }

    /** Runs only while the editor exists: the menu's answer checks it first. */
    std::function<void (int)> chosenSetter (const juce::String& parameterId)
    {
        return [this, parameterId] (int itemId)
        {
            if (itemId < 1)
                return;
            // A new key source ends what the old one was auditioning.
            if (parameterId == "sidechainSource")
                routinesProcessor.endListening();
            drawing::setParameterFromUi (routinesProcessor, parameterId, (float) (itemId - 1));
        };
    }

    void presetShown()
    {
        shownPresetName = presetLibrary->currentName();
        repaintFace();
    }

    Processor& routinesProcessor;
    juce::Component& routinesEditor;
    std::array<std::vector<float>, 2> snapshots;
    int snapshot = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorRoutines)
};
} // namespace
} // namespace corvane::CORVANE_DYNAMICS_NAMESPACE
