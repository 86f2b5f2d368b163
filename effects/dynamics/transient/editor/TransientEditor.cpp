/*
 * Lays the knobs, displays and click targets described by the scene on one canvas in fixed design
 * units, and scales that canvas to the window. Input reaches the parameters through slider
 * attachments, target actions and menu answers; a timer finds changes by comparing parameters,
 * meters and published points with what was last shown, and asks for repaints. Which control
 * serves which parameter follows from the size and order of the scene's nodes, and readouts are
 * matched by owner and position, so a changed scene needs matching changes here. The free
 * functions at the end open the otherwise private editor class to outside code.
 */
#include "effects/dynamics/transient/editor/TransientEditor.h"

#include "effects/dynamics/editor/SceneFace.h"
#include "effects/dynamics/gate/editor/GateValueTexts.h"
#include "effects/dynamics/transient/TransientProcessor.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/Target.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/PresetMenu.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::transient
{
namespace
{
// Stands before the widget includes so that their code can see it. RoundSliderLook does not use
// it; its radius is 10.
constexpr float sliderThumbRadius = 6.0f;
} // namespace
} // namespace corvane::transient

// Must precede the includes below, whose order matters too: TransientDisplays.h uses names such as
// Display and faceScene that it neither declares nor includes. Sorting by path would put it first,
// hence the formatter is off.
#define CORVANE_DYNAMICS_NAMESPACE transient
// clang-format off
#include "effects/dynamics/widgets/SharedWidgets.h"
#include "effects/dynamics/transient/editor/TransientDisplays.h"
// clang-format on

namespace corvane::transient
{
// Handed to buildProductPresets as a function pointer, so its signature has to fit what is
// expected there.
const char* transientPresetResource (const char* name, int& size)
{
    return listedResource (name, size, { "factorypresetsextra_json", "factorypresetsretired_json" });
}

namespace
{
// The unit of the coordinates in this source, such as the x and y limits that sort the readouts.
// The ratio is 4:3, the same as the smallest window of 600 by 450.
constexpr float designWidth = 1448.0f, designHeight = 1086.0f;
const drawing::FaceFrame faceFrame { { designWidth, designHeight }, 933.0f };

const std::vector<juce::String>& presetIds()
{
    // The position in this list is also the index into presetValues, so the number of ids must
    // match that array's size of 8. "link", "listen" and "bypass" are absent, so a reset leaves
    // them alone and changing them does not refresh the preset name.
    static const std::vector<juce::String> ids { "attack", "sustain",    "output",      "sensitivity",
                                                 "mix",    "attackTime", "sustainTime", "mode" };
    return ids;
}

/** A copy of a text node whose box is grown sideways, for a readout wider than its box. */
juce::var widenedBox (const juce::var& node, float by)
{
    // Copying a var that holds an object shares the object; the clone keeps the wider box out of
    // the scene itself. With by = 30, a box at x = 1200 and 40 wide becomes one at 1170 and 100
    // wide.
    auto copy = node.clone();
    const auto box = drawing::readRect (node["box"]);
    copy.getDynamicObject()->setProperty (
        "box",
        juce::Array<juce::var> { box.getX() - by, box.getY(), box.getWidth() + 2.0f * by, box.getHeight() });
    return copy;
}

/** Corvane Transient's face: the scene with the linked Attack and Sustain knobs, the chart, meters,
    sliders and timing knobs, targets for the switches and presets, A/B and the menus. Polls the
    processor 30 times a second. */
class Editor : public juce::AudioProcessorEditor, public EditorRoutines, private juce::Timer
{
public:
    explicit Editor (Processor& owner)
        : juce::AudioProcessorEditor (owner)
        , EditorRoutines (owner, *this)
        , shaper (owner)
        , lookAndFeelScope (*this)
    {
        size = std::make_unique<plugin::EditorSize> (
            *this, shaper.parameterState(),
            plugin::EditorSize::Limits { defaultEditorWidth, defaultEditorHeight, 600, 450,
                                         defaultEditorWidth, defaultEditorHeight, false });
        addAndMakeVisible (canvas);
        canvas.setComponentID ("transient.face");
        canvas.setSize ((int) designWidth, (int) designHeight);
        // Both callbacks capture this, which holds because the canvas is a member and goes with
        // the editor.
        canvas.painter = [this] (juce::Graphics& g) { paintFace (g); };
        canvas.values = [this] (const juce::String& name) { return sceneValue (name); };

        presets = presets::buildProductPresets (shaper.parameterState(), presetIds(), "Transient",
                                                mainFactoryPresets(), &transientPresetResource);
        presetLibrary = presets.library.get();
        shownPresetName = presetLibrary->currentName();
        // Takes the starting values before the timer runs; otherwise the first tick would compare
        // the parameters with zeros and take them for changed.
        cachePresetValues();

        const auto node = theme();
        // Children added later lie in front, so the click targets come above the knobs and
        // displays.
        addKnobs();
        addDisplays (node);
        addTargets (node);
        regions = dynamics::addRegions (canvas, node);
        watched = dynamics::conditionNames (node);

        // Called by hand because the canvas was set to its design size above; this fits it to the
        // window's actual size.
        resized();
        startTimerHz (30);
    }

    ~Editor() override
    {
        // An editor closed in the middle of a linked drag would otherwise leave the host with a
        // gesture that is never ended. The timer stops next, before the members its callback uses
        // are destroyed.
        endLinkedGesture();
        stopTimer();
        size.reset();
    }

    void paint (juce::Graphics& g) override { painting.paintEditor (g, *this, canvas, scale()); }

    void resized() override { faceFrame.fit (*this, canvas); }

    void lookAndFeelChanged() override { painting.lookChanged (canvas); }

    // The value behind a name in the scene's conditions. Three names belong to the editor and come
    // first; others are parameters, rounded to the nearest whole number, so 0.6 counts as 1. An
    // unknown name or a value that is not finite gives 0.
    int sceneValue (const juce::String& name) const
    {
        if (name == "snapshot")
            return currentSnapshot();
        if (name == "view")
            return view;
        if (name == "zoom")
            return zoom;
        const auto* value = shaper.parameterState().getRawParameterValue (name);
        return value != nullptr && std::isfinite (value->load()) ? (int) std::lround (value->load()) : 0;
    }

    // Joins the watched values and the preset name into one text, such as "mode=2;view=0;" and the
    // name. Comparing two texts then shows whether the face needs a repaint. Values enter rounded,
    // so a move from 2.1 to 2.4 leaves the key as it was.
    juce::String stateKey() const
    {
        juce::String key;
        for (const auto& name : watched)
            key << name << "=" << sceneValue (name) << ";";
        return key + shownPresetName;
    }

    /** The link rule: with "link" on, the other gain moves by the same step, and both stop where
        either meets the end of its range. */
    double linkedValue (const juce::String& ownId, const juce::String& otherId, double proposed)
    {
        auto* own = shaper.parameterState().getParameter (ownId);
        auto* other = shaper.parameterState().getParameter (otherId);
        if (raw ("link") < 0.5f || own == nullptr || other == nullptr)
            return proposed;
        // The parameter's present value, not the one at the start of the drag, so the step is what
        // has been added since the last accepted value.
        const double o = own->convertFrom0to1 (own->getValue());
        const double u = other->convertFrom0to1 (other->getValue());
        const double delta = proposed - o;
        // No step means the other gain stays untouched and no gesture is sent for it.
        if (delta == 0.0)
            return proposed;
        const auto& range = own->getNormalisableRange();
        // Limits the step by the room the other gain has left. With a range of -12 to 12, own at
        // 2, other at 9 and 8 proposed, the step of 6 shrinks to 3: the other goes to 12 and own
        // gets 5. Own's range serves for both, so the two parameters must share the same one.
        const double limited = juce::jlimit ((double) range.start - u, (double) range.end - u, delta);
        const float moved = other->convertTo0to1 ((float) (u + limited));
        // During a drag the gesture on the other parameter is already open and must not be begun
        // twice. Changes outside a drag, or with the link switched on during one, get a short
        // gesture of their own.
        if (other == linkedParameter)
            other->setValueNotifyingHost (moved);
        else
        {
            other->beginChangeGesture();
            other->setValueNotifyingHost (moved);
            other->endChangeGesture();
        }
        canvas.repaint();
        // Returning the shortened value holds the dragged knob back, which keeps the distance
        // between the two gains when one reaches its end.
        return limited != delta ? o + limited : proposed;
    }

    /** "1 Bar", "2 Bars", "4 Bars", the current one ticked. */
    plugin::MenuWithAnswer zoomMenu()
    {
        plugin::MenuWithAnswer chooser;
        const char* items[] = { "1 Bar", "2 Bars", "4 Bars" };
        for (int i = 0; i < 3; ++i)
            chooser.menu.addItem (i + 1, items[i], true, zoom == i);
        // The answer arrives after this method has returned, and the editor may be closed by then;
        // the safe pointer turns null in that case.
        juce::Component::SafePointer<Editor> editor (this);
        chooser.answer = [editor] (int item)
        {
            // Item ids start at 1 because a dismissed JUCE menu answers 0. The id less one is the
            // zoom index.
            if (editor == nullptr || item < 1 || item > 3)
                return;
            editor->zoom = item - 1;
            editor->repaintAll();
        };
        return chooser;
    }

    /** "Save current as..." and "Reset to defaults" (the preset parameters only). */
    plugin::MenuWithAnswer optionsMenu (juce::Component& target)
    {
        plugin::MenuWithAnswer chooser;
        chooser.menu.addItem (1, "Save current as...");
        chooser.menu.addItem (2, "Reset to defaults");
        juce::Component::SafePointer<Editor> editor (this);
        // The target is watched separately: without it there is no place for the save dialog, but
        // a reset can still go ahead.
        juce::Component::SafePointer<juce::Component> at (&target);
        chooser.answer = [editor, at] (int item)
        {
            if (editor == nullptr)
                return;
            if (item == 1 && at != nullptr)
                editor->saveAs (*at);
            else if (item == 2)
                editor->resetToDefaults();
        };
        return chooser;
    }

    /** The zoom menu at the target, at least as wide as it. */
    void chooseZoom (juce::Component& target)
    {
        auto chooser = zoomMenu();
        chooser.menu.setLookAndFeel (&target.getLookAndFeel());
        // Returns at once while the menu is still open, so the answer is moved into the callback;
        // the local chooser will be gone when an item is picked.
        chooser.menu.showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (target.getWidth()),
            [answer = std::move (chooser.answer)] (int item) { answer (item); });
    }

    void chooseOptions (juce::Component& target) { plugin::showMenuAsync (optionsMenu (target), target); }

    // Not a parameter, and neither is zoom: both start at 0 in each new editor. The chart refers
    // to them directly, so they have to outlive the controls; the members are declared in that
    // order.
    int view = 0; ///< 0 Waveform, 1 Envelope
    // Holds the index 0, 1 or 2, not the number of bars.
    int zoom = 0; ///< 1, 2 or 4 bars

private:
    float scale() const { return faceFrame.scale (*this); }

    void repaintFace() override { canvas.repaint(); }

    // For changes of view and zoom, which bring no new chart points and so would not make the
    // timer repaint the chart.
    void repaintAll()
    {
        canvas.repaint();
        for (auto& display : displays)
            display->repaint();
    }

    // Sets the values against which the timer detects a change, in the order of presetIds.
    void cachePresetValues()
    {
        for (size_t i = 0; i < presetValues.size(); ++i)
            presetValues[i] = raw (presetIds()[i].toRawUTF8());
    }

    void refreshPresetName()
    {
        shownPresetName = presetLibrary->currentName();
        canvas.repaint();
    }

    void saveAs (juce::Component& target)
    {
        juce::Component::SafePointer<Editor> editor (this);
        presets::showSaveDialog (target, *presetLibrary,
                                 [editor]
                                 {
                                     if (editor != nullptr)
                                         editor->refreshPresetName();
                                 });
    }

    void resetToDefaults()
    {
        for (const auto& id : presetIds())
            if (auto* parameter = shaper.parameterState().getParameter (id))
                drawing::setParameterFromUi (shaper, id,
                                             parameter->convertFrom0to1 (parameter->getDefaultValue()));
        refreshPresetName();
    }

    // Harmless to call twice, since the pointer is cleared. Drag start, drag end and the
    // destructor all rely on that.
    void endLinkedGesture()
    {
        if (linkedParameter != nullptr)
            linkedParameter->endChangeGesture();
        linkedParameter = nullptr;
    }

    /** The live knobs, the Attack and Sustain ones with the link hooks, each naming the other. */
    void addKnobs()
    {
        knobs = dynamics::addLiveKnobs (canvas, &faceScene, shaper.parameterState(), "transient",
                                        [] (const juce::String&) { return juce::String(); });
        for (auto& knob : knobs)
        {
            const auto own = knob->parameterId;
            // The link hooks go on the attachment, so a knob without one is passed over as well.
            if ((own != "attack" && own != "sustain") || knob->attachment == nullptr)
                continue;
            const juce::String other = own == "attack" ? "sustain" : "attack";
            // Runs on the values the slider is about to take, so the link can both move the other
            // gain and shorten this one's step. The ids are captured by value because they are
            // locals of the loop.
            knob->attachment->setSnapFunction ([this, own, other] (double value)
                                               { return linkedValue (own, other, value); });
            // Opens the other parameter's gesture for the whole drag, so that the host sees one
            // continuous move, not many short ones. If the link is switched off during the drag,
            // the end still closes it, as endLinkedGesture does not ask for the link.
            knob->slider.onDragStart = [this, other]
            {
                endLinkedGesture();
                if (raw ("link") >= 0.5f)
                {
                    linkedParameter = shaper.parameterState().getParameter (other);
                    if (linkedParameter != nullptr)
                        linkedParameter->beginChangeGesture();
                }
            };
            knob->slider.onDragEnd = [this] { endLinkedGesture(); };
        }
    }

    void addDisplays (const juce::var& node)
    {
        // Several nodes look alike except for their place in the list, so these counters decide
        // what each becomes. Reordering the scene's displays would swap parameters or meters.
        int meterCount = 0, timingCount = 0, roundCount = 0;
        if (const auto* list = node["displays"].getArray())
            for (const auto& displayNode : *list)
            {
                const auto box = drawing::readRect (displayNode["viewBox"]);
                const auto id = displayNode["id"].toString();
                std::unique_ptr<juce::Component> made;
                // The chart is known by its exact box, the size ChartDisplay::paint also draws in;
                // change the two together.
                if (box == juce::Rectangle<float> (0.0f, 0.0f, 848.0f, 692.0f))
                {
                    auto chart = std::make_unique<ChartDisplay> (shaper, displayNode, view, zoom);
                    chart->setBounds (chart->design.toNearestInt());
                    made = std::move (chart);
                }
                else if (box == juce::Rectangle<float> (0.0f, 0.0f, 68.0f, 308.0f))
                {
                    auto meter =
                        std::make_unique<MeterDisplay> (shaper, displayNode, juce::jmin (meterCount++, 2));
                    meter->setBounds (meter->design.toNearestInt());
                    // A borrowed pointer; the component itself is owned by controls.
                    meters.push_back (meter.get());
                    made = std::move (meter);
                }
                else if (id.contains (".parameter."))
                    made = std::make_unique<SliderControl> (shaper.parameterState(), displayNode);
                else if (box == juce::Rectangle<float> (0.0f, 0.0f, 68.0f, 68.0f))
                {
                    // The first box of 68 by 68 is the attack time, a later one the sustain time.
                    const bool first = timingCount++ == 0;
                    made = std::make_unique<TimingControl> (shaper.parameterState(),
                                                            first ? "attackTime" : "sustainTime", displayNode,
                                                            first ? "--kit-value-ink" : "--coral-fallback");
                }
                else
                    made = std::make_unique<RoundSliderControl> (
                        shaper.parameterState(), roundCount++ == 0 ? "sensitivity" : "mix", displayNode);
                // The timing and round controls have set ids of their own in bindSlider; the
                // scene's id fills in only where none is set.
                if (made->getComponentID().isEmpty())
                    made->setComponentID (id);
                canvas.addAndMakeVisible (*made);
                // Sorts out the components the timer has to repaint. This comes before the move
                // below, which leaves made empty.
                if (auto* display = dynamic_cast<Display*> (made.get()))
                    displays.push_back (display);
                controls.push_back (std::move (made));
            }
    }

    void addTargets (const juce::var& node)
    {
        if (const auto* list = node["targets"].getArray())
            for (const auto& targetNode : *list)
            {
                const auto label = targetNode["label"].toString();
                // These two already have a TimingControl; a target in front of it would take its
                // mouse events.
                if (label == "Attack Time" || label == "Sustain Time")
                    continue;
                auto target =
                    std::make_unique<drawing::Target> (&faceScene, targetNode, juce::Point<float>());
                // The actions may capture a reference to the target. It stays valid when the
                // vector grows, because each target has its own allocation.
                wire (*target, targetNode["id"].toString(), label);
                canvas.addAndMakeVisible (*target);
                targets.push_back (std::move (target));
            }
    }

    void toggle (const char* id)
    {
        drawing::setParameterFromUi (shaper, id, raw (id) > 0.5f ? 0.0f : 1.0f);
        canvas.repaint();
    }

    void wire (drawing::Target& target, const juce::String& id, const juce::String& label)
    {
        // Builds an action that sets a choice parameter to the name's position in the list, so the
        // list must follow the order of the parameter's choices. "Mode Punch" loses its first 5
        // characters, and "Punch" gives index 2. A name not in the list gives -1 and the action
        // only repaints.
        const auto choiceOf =
            [this] (const char* parameterId, const juce::StringArray& names, const juce::String& name)
        {
            return [this, parameterId, index = names.indexOf (name)]
            {
                if (index >= 0)
                    drawing::setParameterFromUi (shaper, parameterId, (float) index);
                canvas.repaint();
            };
        };
        bool enable = true;
        if (id == "transient.parameter.bypass.control")
            target.action = [this] { toggle ("bypass"); };
        else if (label == "Waveform" || label == "Envelope")
            target.action = [this, shown = label == "Envelope" ? 1 : 0]
            {
                view = shown;
                repaintAll();
            };
        else if (label == "Zoom")
            target.action = [this, &target] { chooseZoom (target); };
        else if (label.startsWith ("Mode "))
            target.action = choiceOf ("mode", { "Precise", "Smooth", "Punch" }, label.substring (5));
        else if (label.startsWith ("Listen "))
            target.action = choiceOf ("listen", { "Off", "Attack", "Sustain" }, label.substring (7));
        else if (label == "Link attack and sustain")
            target.action = [this] { toggle ("link"); };
        else if (label == "Previous preset")
            target.action = [this] { previousPreset(); };
        else if (label == "Preset")
            target.action = [this, &target] { showPresetMenuAt (target); };
        else if (label == "Save preset")
            target.action = [this, &target] { saveAs (target); };
        else if (label == "Preset options")
            target.action = [this, &target] { chooseOptions (target); };
        else if (label == "Snapshot A" || label == "Snapshot B")
            target.action = [this, slot = label == "Snapshot B" ? 1 : 0] { selectSnapshot (slot); };
        else if (label == "Appearance settings")
            target.action = [this, &target] { chooseAppearance (target); };
        else
            enable = false;
        // Only a target that was given an action is brought out of its disabled state; one with an
        // unknown label stays as it was.
        if (enable && !target.isEnabled())
            target.resetState();
    }

    void addRegions (const juce::var& node) { regions = dynamics::addRegions (canvas, node); }

    void timerCallback() override
    {
        // Catches changes from anywhere, automation included, since it looks at the values and not
        // at who set them.
        const auto key = stateKey();
        if (key != lastStateKey)
        {
            lastStateKey = key;
            canvas.repaint();
        }

        bool moved = false;
        for (size_t i = 0; i < presetValues.size(); ++i)
            moved = moved || raw (presetIds()[i].toRawUTF8()) != presetValues[i];
        if (moved)
        {
            // Stores the new values first, so that the next tick finds no difference and the name
            // is read once per change.
            cachePresetValues();
            refreshPresetName();
        }

        for (auto* meter : meters)
            metersChanged = meter->update() || metersChanged;
        getProperties().set ("capture.ticks", ++ticks);
        // Meters repaint on even ticks, at most 15 times a second. A change on an odd tick stays
        // noted in metersChanged until the next one.
        if (metersChanged && ticks % 2 == 0)
        {
            metersChanged = false;
            for (auto* display : displays)
                if (!display->followsHistory())
                    display->repaint();
            // Only the area of the numbers under the meters, as gathered by the last paintFace, so
            // that a moving level does not repaint the whole face.
            canvas.repaint (meterReadouts);
            getProperties().set ("capture.meter-repaints", ++meterRepaints);
        }
        const auto points = shaper.publishedPoints();
        // The chart repaints at most 10 times a second. The count is stored only when a repaint is
        // asked for, so points that arrive between two such ticks are not lost.
        if (points != seenPoints && ticks % 3 == 0)
        {
            seenPoints = points;
            for (auto* display : displays)
                if (display->followsHistory())
                    display->repaint();
            getProperties().set ("capture.chart-repaints", ++chartRepaints);
        }
    }

    /** The live text of a readout node, and whether it is drawn in its box. */
    juce::String readoutText (const juce::var& node, const MeterDisplay* meter) const
    {
        // The first matching rule wins; a node that matches none shows its text from the scene.
        const auto knob = node["knob"].toString();
        const auto owner = node["owner"].toString();
        const auto box = drawing::readRect (node["box"]);
        if (knob.contains (".parameter."))
            return signedDecibelText (raw (drawing::parameterIdOf (knob).toRawUTF8()));
        if (owner == "transient.parameter.output")
            return drawing::formatSigned (raw ("output"), 1) + " dB";
        // Sensitivity and mix share one owner with the meters, so height tells them apart: a box
        // at y = 650 shows the sensitivity, one below 800 the mix. meterOf leaves out the same two
        // bands, so keep the limits equal.
        if (owner == "transient.region.meters-output" && box.getY() >= 600.0f && box.getY() <= 700.0f)
            return drawing::formatSigned (raw ("sensitivity"), 1) + " dB";
        if (owner == "transient.region.meters-output" && box.getY() > 800.0f)
            return juce::String (juce::roundToInt (raw ("mix"))) + "%";
        if (meter != nullptr)
            return meter->mode == MeterState::gainChange ? signedDecibelText (meter->state.gainDb)
                                                         : gate::heldPeakText (meter->state.heldDb);
        if (owner == "transient.region.mode-timing-listen")
            return juce::String (
                       juce::roundToInt (raw (box.getX() < 800.0f ? "attackTime" : "sustainTime"))) +
                   " ms";
        // The scene's sample preset name marks the place where the current one is shown.
        if (node["text"].toString().startsWith ("Drums"))
            return shownPresetName + " " + juce::String::fromUTF8 ("\xe2\x8c\x84");
        return node["text"].toString();
    }

    /** The meter a readout under the meters belongs to, by its box's x; null for other texts. */
    const MeterDisplay* meterOf (const juce::var& node) const
    {
        const auto box = drawing::readRect (node["box"]);
        // The check for no meters also protects the last line, where size() - 1 would wrap round
        // to a huge number.
        if (node["owner"].toString() != "transient.region.meters-output" ||
            node["tag"].toString() != "STRONG" || (box.getY() >= 600.0f && box.getY() <= 700.0f) ||
            box.getY() > 800.0f || meters.empty())
            return nullptr;
        // Splits the row into three columns: x = 1290 gives index 1. The index counts in the order
        // addDisplays stored the meters; with fewer than three, the last one is used.
        const size_t index = box.getX() < 1250.0f ? 0 : box.getX() < 1330.0f ? 1 : 2;
        return meters[juce::jmin (index, meters.size() - 1)];
    }

    void paintFace (juce::Graphics& g)
    {
        const drawing::PaintMask::Scope masked (&painting.mask);
        // The backdrop goes first, as the live texts are drawn over it.
        painting.backdrop.paint (g, faceScene(), canvas.values, stateKey(), &canvas);
        // Gathered afresh in each pass, so boxes no longer shown drop out of the area the timer
        // repaints.
        meterReadouts = {};
        const auto texts = theme()["texts"];
        for (int i = 0; i < texts.size(); ++i)
        {
            const auto node = texts[i];
            if (!(bool) node["readout"] || !canvas.holds (node))
                continue;
            const auto* meter = meterOf (node);
            // A peak or gain text can be wider than its box, so it gets 30 units more on either
            // side; the repaint area below is widened by the same amount.
            const auto shownNode = meter != nullptr ? widenedBox (node, 30.0f) : node;
            if (meter != nullptr)
            {
                const auto box = drawing::readRect (node["box"]);
                // Comes before the clip test below. After it, a partial repaint would leave out
                // the boxes it did not touch, and the timer would stop refreshing them.
                meterReadouts = meterReadouts.getUnion (
                    juce::Rectangle<float> (box.getX() - 30.0f, box.getY() - 2.0f, box.getWidth() + 60.0f,
                                            box.getHeight() + 4.0f)
                        .toNearestInt());
            }
            if (!drawing::needsPainting (g, drawing::textNodeBounds (shownNode)))
                continue;
            // Takes the original node, as the rules there go by the position of the scene's own
            // box.
            const auto text = readoutText (node, meter);
            const bool knobReadout = node["knob"].toString().contains (".parameter.");
            const bool inBox = knobReadout || meter != nullptr || node["tag"].toString() == "STRONG";
            const bool centred = knobReadout || meter != nullptr ||
                                 node["owner"].toString() == "transient.region.mode-timing-listen";
            drawing::paintSceneText (g, shownNode, text, inBox,
                                     centred ? juce::Justification::centred
                                             : juce::Justification::centredLeft);
        }
        getProperties().set ("capture.face-paints", ++facePaints);
    }

    Processor& shaper;
    plugin::LookAndFeelScope lookAndFeelScope;
    kit::TooltipWindow tooltips { this, 500 };
    // Declared ahead of the knobs, controls, targets and regions, so these children are destroyed
    // before it.
    drawing::Canvas canvas;
    dynamics::FacePainting painting;
    presets::ProductPresets presets;
    std::array<float, 8> presetValues {};
    // Set only while a gesture is open on the other gain during a linked drag, null otherwise.
    juce::RangedAudioParameter* linkedParameter = nullptr;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<juce::Component>> controls;
    // Borrowed pointers into controls, as are the meters below; controls must not lose an entry
    // while these are in use.
    std::vector<Display*> displays;
    std::vector<MeterDisplay*> meters;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::unique_ptr<plugin::EditorSize> size;
    juce::StringArray watched;
    juce::String lastStateKey;
    juce::Rectangle<int> meterReadouts;
    int ticks = 0, meterRepaints = 0, chartRepaints = 0, facePaints = 0;
    bool metersChanged = false;
    std::uint64_t seenPoints = 0;
};
} // namespace

// Returns a new object that the caller owns, as is usual for JUCE editors.
juce::AudioProcessorEditor* createTransientEditor (Processor& processor)
{
    return new Editor (processor);
}

// Gives -1 for an editor of another type, which no real view index can be.
int editorView (juce::AudioProcessorEditor& editor)
{
    auto* own = dynamic_cast<Editor*> (&editor);
    return own != nullptr ? own->view : -1;
}

int editorZoom (juce::AudioProcessorEditor& editor)
{
    auto* own = dynamic_cast<Editor*> (&editor);
    return own != nullptr ? own->zoom : -1;
}

plugin::MenuWithAnswer editorMenu (juce::AudioProcessorEditor& editor, const juce::String& name)
{
    auto* own = dynamic_cast<Editor*> (&editor);
    if (own == nullptr)
        return {};
    if (name == "zoom")
        return own->zoomMenu();
    // No button is at hand here, so the editor itself serves as the place for the save dialog.
    if (name == "options")
        return own->optionsMenu (editor);
    if (name == "appearance")
        return own->appearanceMenu();
    return {};
}
} // namespace corvane::transient
