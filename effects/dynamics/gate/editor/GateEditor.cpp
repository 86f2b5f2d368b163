/*
 * Builds the gate's plug-in window from a scene description and keeps it in step with the
 * processor. The constructor reads knobs, displays, targets and regions from the theme node and
 * places them as children of one canvas, laid out in design units and scaled as a whole to the
 * window. Clicks on wired targets and in the overlay change parameters through onParameterValue.
 * The picture follows by polling: a timer compares parameters and the gain meter with what it last
 * saw and repaints on a difference, so changes that come from a preset or the host show up the
 * same way.
 */
#include "effects/dynamics/gate/editor/GateEditor.h"

#include "effects/dynamics/editor/SceneFace.h"
#include "effects/dynamics/gate/GateProcessor.h"
#include "effects/face/OverlayPanel.h"
#include "effects/face/SceneControls.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/Target.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/PresetMenu.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::gate
{
namespace
{
constexpr float sliderThumbRadius = 11.0f;

float meterGainOf (const Processor& processor)
{
    return processor.meters().gateGain.load();
}
} // namespace
} // namespace corvane::gate

// The includes below depend on their order, so the formatter is kept off them: the macro has to be
// set before the shared headers are read, and NumberField.h uses faceScene from SharedWidgets.h.
#define CORVANE_DYNAMICS_NAMESPACE gate
// clang-format off
#include "effects/dynamics/widgets/SharedWidgets.h"
#include "effects/dynamics/widgets/SharedDisplays.h"
#include "effects/dynamics/gate/editor/GateDisplays.h"
#include "effects/dynamics/gate/editor/NumberField.h"
// clang-format on

namespace corvane::gate
{
const char* gatePresetResource (const char* name, int& size)
{
    return listedResource (name, size, { "factorypresetsextra_json" });
}

namespace
{
// The canvas keeps this size whatever the window does, and the bounds read from the theme are in
// these units. The 3:2 shape matches the default window of 1050 by 700.
constexpr float designWidth = 1536.0f, designHeight = 1024.0f;
const drawing::FaceFrame faceFrame { { designWidth, designHeight }, 1050.0f };

/** The knob values whose change may move the shown preset name. */
constexpr const char* polledIds[] = { "threshold",   "range",      "attack", "hold",      "release",
                                      "keyHighpass", "keyLowpass", "ratio",  "hysteresis" };

// The parameter ids handed to the preset library, built on the first call and then shared by
// reference. The editor also handles bypass, sidechainSource, lookahead and lookaheadEnabled,
// which are not in this list. Each id in polledIds is.
const std::vector<juce::String>& presetIds()
{
    static const std::vector<juce::String> ids {
        "threshold",  "hysteresis",       "attack", "hold", "release",  "range",  "keyHighpass",
        "keyLowpass", "keyFilterEnabled", "ratio",  "mode", "detector", "channel"
    };
    return ids;
}

/** Corvane Gate's face: the scene with live knobs, targets, displays, the lookahead field and the
    overlay of hysteresis and bypass; presets, A/B and listening. Polls the processor at 30 Hz. */
class Editor : public juce::AudioProcessorEditor, public EditorRoutines, private juce::Timer
{
public:
    // The order of the steps matters. canvas.values is set before addKnobs and addOverlay, which
    // pass it on; updateEnablement needs the knobs and the lookahead field to exist; and the timer
    // starts last, so that no tick meets a half-built editor.
    explicit Editor (Processor& owner)
        : juce::AudioProcessorEditor (owner)
        , EditorRoutines (owner, *this)
        , gate (owner)
        , lookAndFeelScope (*this)
    {
        canvas.setComponentID ("gate.face");
        canvas.setSize ((int) designWidth, (int) designHeight);
        canvas.painter = [this] (juce::Graphics& g) { paintFace (g); };
        canvas.values = [this] (const juce::String& name) { return faceValueOf (name); };
        addAndMakeVisible (canvas);
        // The sizes given here share the 3:2 shape of the design: 1050 by 700 and 600 by 400.
        // Change one side alone and the face no longer matches the window's proportions.
        size = std::make_unique<plugin::EditorSize> (
            *this, gate.parameterState(),
            plugin::EditorSize::Limits { defaultEditorWidth, defaultEditorHeight, 600, 400,
                                         defaultEditorWidth, defaultEditorHeight, false });

        presets = presets::buildProductPresets (gate.parameterState(), presetIds(), "Gate",
                                                mainFactoryPresets(), &gatePresetResource);
        // A plain pointer into the library that presets owns, so presets must not be rebuilt
        // without setting it again.
        presetLibrary = presets.library.get();
        shownPresetName = presetLibrary->currentName();

        const auto node = theme();
        addKnobs (node);
        addDisplays (node);
        addTargets (node);
        addOverlay();
        addRegions (node);
        watchParameters (node);

        updateEnablement();
        resized();
        startTimerHz (30);
    }

    // The timer stops first, so no tick can reach members that are being torn down. Listening ends
    // here too, because the processor outlives its editor and would otherwise go on with a listen
    // that no button on screen can end.
    ~Editor() override
    {
        stopTimer();
        gate.endListening();
        size.reset();
        // release() gives up ownership, so the unique_ptr member does not delete the panel a
        // second time when it is destroyed.
        drawing::deleteOverlayPanel (&canvas, overlayPanel.release());
    }

    void paint (juce::Graphics& g) override { painting.paintEditor (g, *this, canvas, scale()); }

    void resized() override { faceFrame.fit (*this, canvas); }

    void lookAndFeelChanged() override
    {
        painting.lookChanged (canvas);
        // The panel is null until addOverlay has run, and a look-and-feel change can arrive before
        // that.
        if (overlayPanel != nullptr)
            overlayPanel->repaint();
    }

    // Runs four independent checks: the face's state key, the knob values behind the preset name,
    // the widgets that refresh themselves, and the gain readout. Each repaints just its own part,
    // so a moving meter does not redraw the whole canvas.
    void timerCallback() override
    {
        const auto key = faceStateKey (watched, canvas.values);
        if (key != lastStateKey)
        {
            lastStateKey = key;
            updateEnablement();
            // The knobs are repainted along with the canvas because their look can depend on the
            // same state, through the "states" entries that watchParameters collects.
            for (auto& knob : knobs)
                knob->repaint();
            canvas.repaint();
        }

        bool moved = false;
        // The loop has no early exit, so each value is stored on the tick in which it changed. If
        // a preset moves threshold and attack together, both are recorded at once and the name is
        // looked up once; stopping at the first difference would leave attack to trigger another
        // lookup a tick later.
        for (size_t i = 0; i < std::size (polledIds); ++i)
        {
            const float value = raw (polledIds[i]);
            moved = moved || value != polled[i];
            polled[i] = value;
        }
        if (moved)
        {
            shownPresetName = presetLibrary->currentName();
            canvas.repaint();
        }

        if (lookahead != nullptr)
            lookahead->refresh();
        for (auto& display : displays)
            display->refresh();

        // An exact comparison is enough, since it only asks whether the meter has been written
        // with something new. polledGain starts at -1, which a linear gain does not reach, so the
        // first tick draws the readout.
        const float gain = gate.meters().gateGain.load();
        if (gain != polledGain)
        {
            polledGain = gain;
            if (readout != nullptr)
                readout->repaint();
        }
    }

    /** Sets a parameter to a value in its own units in one gesture; a new key source ends listening. */
    void onParameterValue (const juce::String& parameterId, float value)
    {
        drawing::setControlValue (gate, parameterId, value, canvas, overlayPanel.get());
        if (parameterId == "sidechainSource")
            gate.endListening();
    }

private:
    float scale() const { return faceFrame.scale (*this); }

    void repaintFace() override { canvas.repaint(); }

    void addKnobs (const juce::var& node)
    {
        const auto list = node["knobs"];
        for (int i = 0; i < list.size(); ++i)
        {
            // The index i counts skipped nodes as well, so the number passed to a knob is its
            // place in the theme's list: if node 0 is skipped, the first knob built gets 1. A
            // theme without "knobs" has size 0 and adds none.
            const auto knobNode = list[i];
            if (!knobNode["id"].toString().contains (".parameter."))
                continue;
            auto knob = std::make_unique<drawing::Knob> (&faceScene, gate.parameterState(), knobNode,
                                                         juce::Point<float>(), false, i, canvas.values);
            knob->setBounds (drawing::readRect (knobNode["ringBounds"]).toNearestInt());
            canvas.addAndMakeVisible (*knob);
            knobs.push_back (std::move (knob));
        }
    }

    void addDisplays (const juce::var& node)
    {
        if (const auto* list = node["displays"].getArray())
            for (const auto& displayNode : *list)
            {
                // The view box decides which display is built, by exact match: 1022 by 466 gives
                // the history, 122 by 350 the reduction meter, and a node with another box is
                // passed over. If the scene's boxes change, these numbers have to change with
                // them.
                const auto box = drawing::readRect (displayNode["viewBox"]);
                std::unique_ptr<GateDisplay> display;
                if (box == juce::Rectangle<float> (0.0f, 0.0f, 1022.0f, 466.0f))
                    display = std::make_unique<HistoryDisplay> (gate, displayNode);
                else if (box == juce::Rectangle<float> (0.0f, 0.0f, 122.0f, 350.0f))
                    display = std::make_unique<ReductionDisplay> (gate, displayNode);
                else
                    continue;
                display->setComponentID (displayNode["id"].toString());
                display->setBounds (display->design.toNearestInt());
                canvas.addAndMakeVisible (*display);
                displays.push_back (std::move (display));
            }
        const auto readoutNode = ReductionReadout::findNode (node);
        // Without a matching node the readout stays null, which is why the timer tests it before
        // repainting.
        if (readoutNode.isObject())
        {
            readout = std::make_unique<ReductionReadout> (gate, readoutNode);
            readout->setComponentID ("gate.readout.gain-reduction");
            readout->setBounds (readout->box.toNearestInt());
            canvas.addAndMakeVisible (*readout);
        }
    }

    // Sorts the theme's targets into three kinds: an input becomes the typed lookahead field, the
    // two listen labels become listen buttons, and the rest become plain targets whose click
    // action comes from wire().
    void addTargets (const juce::var& node)
    {
        if (const auto* list = node["targets"].getArray())
            for (const auto& targetNode : *list)
            {
                const auto label = targetNode["label"].toString();
                if (targetNode["role"].toString() == "input")
                {
                    // There is one slot for the field, so the theme should hold a single target
                    // with the "input" role; a second would replace the first.
                    lookahead =
                        std::make_unique<NumberField> (gate.parameterState(), "lookahead", targetNode, 20.0f);
                    canvas.addAndMakeVisible (*lookahead);
                }
                else if (label == "Sidechain listen" || label == "Gate listen")
                {
                    auto button =
                        std::make_unique<ListenButton> (gate, "LISTEN", label, nullptr, "the filtered key",
                                                        targetNode, label == "Sidechain listen");
                    canvas.addAndMakeVisible (*button);
                    listenButtons.push_back (std::move (button));
                }
                else
                {
                    auto target =
                        std::make_unique<drawing::Target> (&faceScene, targetNode, juce::Point<float>());
                    wire (*target, targetNode["id"].toString(), label);
                    canvas.addAndMakeVisible (*target);
                    targets.push_back (std::move (target));
                }
            }
    }

    // Gives a target its action, first by id and then by label; one that matches nothing keeps no
    // action from here. The actions may hold the target by reference, because each is stored
    // inside the target it refers to and dies with it.
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label)
    {
        const juce::String prefix = "gate.parameter.";
        // This test and the next must stay ahead of the general prefix test. Their ids also end in
        // ".control", so the general branch would catch them and set a fixed number in place of
        // opening the chooser or flipping the switch.
        if (id == "gate.parameter.sidechainSource.control")
            target.action = [this, &target] { chooseSidechainSource (target); };
        else if (id == "gate.parameter.keyFilterEnabled.control" ||
                 id == "gate.parameter.lookaheadEnabled.control")
            target.action = [this, parameterId = drawing::parameterIdOf (id)]
            { onParameterValue (parameterId, raw (parameterId.toRawUTF8()) > 0.5f ? 0.0f : 1.0f); };
        else if (id.startsWith (prefix) && (id.contains (".option.") || id.endsWith (".control")))
            target.action = [this, parameterId = drawing::parameterIdOf (id),
                             index = id.fromFirstOccurrenceOf (".option.", false, false).getIntValue()]
            { onParameterValue (parameterId, (float) index); };
        else if (id == "gate.more")
            target.action = [this]
            {
                // The panel is looked up at click time, as addTargets runs before addOverlay
                // creates it. Passing false raises the panel without taking keyboard focus.
                overlayPanel->setVisible (!overlayPanel->isVisible());
                overlayPanel->toFront (false);
            };
        else if (label == "Previous preset")
            target.action = [this] { previousPreset(); };
        else if (label == "Preset")
            target.action = [this, &target] { showPresetMenuAt (target); };
        else if (label == "Save preset")
            target.action = [this, &target]
            {
                // The save dialog can finish after the window has closed. The SafePointer turns
                // null when the editor is deleted, so the callback then does nothing.
                juce::Component::SafePointer<Editor> editor (this);
                presets::showSaveDialog (target, *presetLibrary,
                                         [editor]
                                         {
                                             if (editor != nullptr)
                                             {
                                                 editor->shownPresetName =
                                                     editor->presetLibrary->currentName();
                                                 editor->canvas.repaint();
                                             }
                                         });
            };
        else if (label == "Snapshot A" || label == "Snapshot B")
            target.action = [this, slot = label == "Snapshot B" ? 1 : 0] { selectSnapshot (slot); };
        else if (label == "Appearance settings")
            target.action = [this, &target] { chooseAppearance (target); };
        if (label == "Previous preset" || label == "Preset" || label == "Save preset")
            target.resetState();
    }

    void addOverlay()
    {
        overlayPanel = std::make_unique<drawing::OverlayPanel> (
            &faceScene, gate.parameterState(), canvas.values,
            [] (const juce::String& id, float value) { return formatValue (id, value); },
            [this] (const juce::String& name, juce::Component&)
            {
                if (name.contains ("bypass"))
                    onParameterValue ("bypass", raw ("bypass") > 0.5f ? 0.0f : 1.0f);
            });
        // addChildComponent leaves the panel hidden until the "gate.more" target shows it.
        canvas.addChildComponent (*overlayPanel);
    }

    // Adds an empty, named component for each region of the scene. It draws nothing and lets
    // clicks through, and index 0 puts it behind the existing children, so it cannot cover a
    // control.
    void addRegions (const juce::var& node)
    {
        if (const auto* list = node["regions"].getArray())
            for (const auto& regionNode : *list)
            {
                auto region = std::make_unique<juce::Component>();
                region->setComponentID (regionNode["id"].toString());
                region->setInterceptsMouseClicks (false, false);
                region->setBounds (drawing::readRect (regionNode["bounds"]).toNearestInt());
                canvas.addAndMakeVisible (*region, 0);
                regions.push_back (std::move (region));
            }
    }

    /** The "when" parameters of layers and texts, the overlay's too, and the knobs' "states". */
    void watchParameters (const juce::var& node)
    {
        // A missing group or a panel that is not there yields no array and is skipped. Each id is
        // kept once, however many layers depend on it.
        const auto addFrom = [this] (const juce::var& panel)
        {
            for (const auto* group : { "layers", "texts" })
                if (const auto* list = panel[group].getArray())
                    for (const auto& item : *list)
                        if (item["when"].isObject())
                            watched.addIfNotAlreadyThere (item["when"]["param"].toString());
        };
        addFrom (node);
        addFrom (node["overlay"]);
        if (const auto* list = node["knobs"].getArray())
            for (const auto& knob : *list)
                if (const auto* states = knob["states"].getArray())
                    for (const auto& state : *states)
                        watched.addIfNotAlreadyThere (state["param"].toString());
    }

    // Ratio follows mode, the two key filter knobs follow keyFilterEnabled, and the field follows
    // lookaheadEnabled. After construction this runs only when the face's state key changes, so it
    // relies on that key reflecting these three switches.
    void updateEnablement()
    {
        const auto enable = [] (juce::Component& component, bool enabled)
        {
            if (component.isEnabled() != enabled)
                component.setEnabled (enabled);
        };
        for (auto& knob : knobs)
        {
            const auto id = knob->getComponentID();
            if (id.endsWith (".ratio"))
                enable (*knob, raw ("mode") > 0.5f);
            else if (id.endsWith (".keyHighpass") || id.endsWith (".keyLowpass"))
                enable (*knob, raw ("keyFilterEnabled") > 0.5f);
        }
        if (lookahead != nullptr)
            enable (*lookahead, raw ("lookaheadEnabled") > 0.5f);
    }

    void paintFace (juce::Graphics& g)
    {
        // The scope needs a name: a temporary would end on this line, before the backdrop and the
        // readouts are painted.
        const drawing::PaintMask::Scope masked (&painting.mask);
        painting.backdrop.paint (g, faceScene(), canvas.values, faceStateKey (watched, canvas.values),
                                 &canvas);
        dynamics::paintBackdropReadouts (
            g, canvas, theme(),
            [] (const juce::var& node) {
                return node["owner"].toString() == "gate.region.gain-reduction" &&
                       node["tag"].toString() == "STRONG";
            },
            [this] (const juce::String& id) -> std::optional<juce::String>
            {
                // The lookup returns null for an id the parameter tree does not know; nullopt then
                // reports that there is no value to show.
                if (auto* value = gate.parameterState().getRawParameterValue (id))
                    return formatValue (id, value->load());
                return std::nullopt;
            },
            "Vocal Gate", shownPresetName);
    }

    Processor& gate;
    // Declared ahead of the child components, so it is in place before they are built and goes
    // after they are destroyed.
    plugin::LookAndFeelScope lookAndFeelScope;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas canvas;
    dynamics::FacePainting painting;
    presets::ProductPresets presets;
    // Members are destroyed in reverse order, so the components declared from here on go while the
    // canvas that holds them still exists.
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<ListenButton>> listenButtons;
    std::vector<std::unique_ptr<GateDisplay>> displays;
    std::unique_ptr<ReductionReadout> readout;
    std::unique_ptr<NumberField> lookahead;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::unique_ptr<drawing::OverlayPanel> overlayPanel;
    std::unique_ptr<plugin::EditorSize> size;
    juce::StringArray watched;
    juce::String lastStateKey;
    // Slot i holds the last seen value of polledIds[i]; the size is taken from that array, so
    // adding an id needs no change here.
    std::array<float, std::size (polledIds)> polled {};
    float polledGain = -1.0f;
};
} // namespace

juce::AudioProcessorEditor* createGateEditor (Processor& processor)
{
    // The caller takes ownership of the returned editor.
    return new Editor (processor);
}
} // namespace corvane::gate
