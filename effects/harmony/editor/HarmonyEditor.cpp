/*
 * Builds and runs the effect's editor: one canvas shows the painted face and carries the knobs,
 * sliders, click targets and plot editor as children on top. The constructor wires these to the
 * processor's parameters, and painting reads the same parameters back, so the parameters are the
 * link between a control and its picture. Target clicks and menu choices go through set(), sliders
 * through attachments, and plot drags through their own change gestures. A 30 Hz timer compares
 * hashes of what was last shown with the present state and repaints the whole face or just the
 * plot.
 */
#include "effects/harmony/editor/HarmonyEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceValue.h"
#include "effects/face/StereoFace.h"
#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/HarmonyResources.h"
#include "effects/harmony/editor/DisplayPainters.h"
#include "effects/harmony/editor/DisplayTexts.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/BypassMenu.h"

#include <cmath>

namespace corvane::harmony
{
namespace
{
// Must not be 0, which JUCE menus return when they are dismissed without a choice.
constexpr int bypassItem = 10;
// The order must match the theme's "sliders" table, since buildSliders and paintFace use one index
// for both. The levels must stay at 3 .. 5, from which paintFace works out the voice.
const char* const sliderIds[] = { ids::humanize, ids::timing, ids::drift, "level1", "level2", "level3" };

juce::Rectangle<float> plotBox()
{
    return displayBox (drawing::faceValue()["plot"]);
}
} // namespace

// Built on the first call and then shared by all editors in the process. The controls receive the
// function itself rather than the scene.
const drawing::Scene& harmonyScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&findResource, true);
    return scene;
}

Editor::Editor (Processor& processorToUse)
    : EffectEditor (processorToUse)
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, false });
    // Comes before buildChords, buildSliders and buildPlot, which take their boxes from
    // drawing::faceValue().
    drawing::setFaceSource (&findResource, { "displays_json" });

    const auto theme = drawing::themeOf (harmonyScene().root);
    addAndMakeVisible (canvas);
    canvas.setComponentID ("harmony.face");
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    // This callback and the next capture the editor, so the destructor clears both.
    canvas.painter = [this] (juce::Graphics& g)
    {
        const drawing::PaintMask::Scope masked (&mask);
        paintFace (g);
    };
    canvas.values = [this] (const juce::String& name) { return valueOf (name); };

    controls.addKnobs (canvas, &harmonyScene, processor.parameterState(), theme);
    // Has to precede addTargets, because wire hands presetSet to the shared targets.
    presetSet = processor.buildPresets();
    controls.addTargets (canvas, &harmonyScene, theme,
                         [this] (drawing::Target& target, const juce::var& entry)
                         { wire (target, entry["id"].toString(), entry["label"].toString()); });
    buildChords();
    buildSliders();
    buildPlot();
    controls.addRegions (canvas, theme);
    conditions = drawing::whenParameters (theme);
    canvas.watched = conditions;
    // Needs the knobs, targets and sliders in place, as it walks through all three to enable or
    // disable them.
    updateVoiceRows();

    resized();
    startTimerHz (30);
}

// Takes things down in the reverse sense of their use: first the timer, which reads nearly
// everything, then the links between objects.
Editor::~Editor()
{
    stopTimer();
    // JUCE requires that no component still uses a look-and-feel when that is destroyed, so the
    // sliders let go of sliderLook first.
    for (auto& s : sliders)
        s->setLookAndFeel (nullptr);
    // The attachments must go while the sliders they were made with still exist.
    attachments.clear();
    size.reset();
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

// An unknown id reads as 0, as does a value found not to be finite.
float Editor::raw (const juce::String& id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr && std::isfinite (value->load()) ? value->load() : 0.0f;
}

int Editor::valueOf (const juce::String& name) const
{
    return drawing::sceneValueOf (processor.parameterState(), name, snapshotIndex());
}

// Takes the parameter's real value, not the normalised one. A change of voice count updates the
// enabled controls at once instead of leaving that to the next timer tick.
void Editor::set (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value);
    if (id == ids::voices)
        updateVoiceRows();
    canvas.repaint();
}

// Makes a target from a hand-built node with the label, id and bounds that scene nodes carry. It
// joins controls.targets, so updateVoiceRows finds it along with the targets from the scene.
void Editor::addTarget (const juce::String& label, const juce::String& id, const juce::var& bounds,
                        std::function<void()> action)
{
    auto node = std::make_unique<juce::DynamicObject>();
    node->setProperty ("label", label);
    node->setProperty ("id", id);
    node->setProperty ("bounds", bounds);
    // The var takes over the released object by reference count, and so becomes its owner.
    auto& target = *controls.targets.emplace_back (
        std::make_unique<drawing::Target> (&harmonyScene, juce::var (node.release()), juce::Point<float>()));
    target.action = std::move (action);
    canvas.addAndMakeVisible (target);
    target.setBounds (displayBox (bounds).toNearestInt());
}

// Tries the targets common to the effects first, then the ones special to this effect. A target
// that matches neither is left without an action here.
void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label)
{
    juce::Rectangle<float> unusedTempo;
    const drawing::SharedTargets shared { *this,
                                          processor.parameterState(),
                                          presetSet,
                                          [this] { canvas.repaint(); },
                                          [this] (int slot) { switchSnapshot (slot); },
                                          [this] (const juce::String& parameterId, float value)
                                          { set (parameterId, value); },
                                          unusedTempo };
    if (drawing::wireSharedTarget (target, id, label, {}, shared))
        return;
    const auto parameter = drawing::parameterIdOf (id);
    auto* t = &target;
    if (parameter == ids::key || parameter == ids::scale)
    {
        // Menu items count from 1 because 0 means dismissed, while the parameter counts from 0:
        // item 1 sets 0.
        drawing::hook (target, forwardMenuResult ([this, parameter] (int item)
                                                  { set (parameter, (float) (item - 1)); }));
        target.action = choiceClick (parameter, target);
    }
    else if (parameter == ids::mode || parameter == ids::style || parameter == ids::space)
        target.action = [this, parameter, option = drawing::optionIndexOf (id)]
        { set (parameter, (float) option); };
    else if (parameter == ids::enabled)
        target.action = [this] { set (ids::enabled, raw (ids::enabled) > 0.5f ? 0.0f : 1.0f); };
    else if (parameter == ids::voices)
    {
        target.resetState();
        target.setTooltip (label);
        // The target ending in ".control" adds a voice and the other removes one. The parameter
        // holds the count less one, so the limits 0 .. 2 stand for one to three voices.
        target.action = [this, step = id.endsWith (".control") ? 1 : -1]
        { set (ids::voices, (float) juce::jlimit (0, 2, valueOf (ids::voices) + step)); };
    }
    else if (label == "More controls")
    {
        drawing::hook (target, [this] (int item) { applyMoreControls (item); });
        // The menu is built anew at each click, so its tick shows the bypass state of that moment.
        target.action = [this, t] { plugin::showMenuAsync (moreControlsMenu(), *t); };
    }
}

plugin::MenuWithAnswer Editor::moreControlsMenu()
{
    plugin::MenuWithAnswer made;
    made.menu.addItem (bypassItem, "Bypass", true, raw (ids::bypass) > 0.5f);
    made.answer = forwardMenuResult ([this] (int item) { applyMoreControls (item); });
    return made;
}

// Other item numbers, such as the 0 of a dismissed menu, change nothing.
void Editor::applyMoreControls (int itemId)
{
    if (itemId == bypassItem)
        set (ids::bypass, raw (ids::bypass) > 0.5f ? 0.0f : 1.0f);
}

// The boxes come from the same table paintChordStrip draws from, which keeps the click areas on
// the picture. The first cell has the ".control" id and the other six are options 1 .. 6.
void Editor::buildChords()
{
    const auto chords = drawing::faceValue()["chords"];
    for (int i = 0; i < 7; ++i)
        addTarget ("Chord " + juce::String (i + 1),
                   i == 0 ? juce::String ("harmony.parameter.chord.control")
                          : "harmony.parameter.chord.option." + juce::String (i),
                   chords["cells"][i], [this, i] { set (ids::chord, (float) i); });
    addTarget ("Previous chord", "harmony.chord.previous", chords["arrows"][0],
               [this] { set (ids::chord, (float) steppedChord (raw (ids::chord), -1)); });
    addTarget ("Next chord", "harmony.chord.next", chords["arrows"][1],
               [this] { set (ids::chord, (float) steppedChord (raw (ids::chord), 1)); });
}

// Places a slider over each picture that paintSlider draws. Both work from the same table entry,
// so moving a slider in the theme moves its picture and its control together.
void Editor::buildSliders()
{
    const auto entries = drawing::faceValue()["sliders"];
    for (int i = 0; i < juce::numElementsInArray (sliderIds); ++i)
    {
        const juce::String id (sliderIds[i]);
        auto* parameter = processor.parameterState().getParameter (id);
        // Every id in sliderIds must name an existing parameter, since the pointer is used below
        // without a further test.
        jassert (parameter != nullptr);
        auto& s = *sliders.emplace_back (
            std::make_unique<kit::ControlSlider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox));
        s.setComponentID ("harmony.parameter." + id + ".control");
        s.setName (parameter->getName (100));
        s.setTooltip (parameter->getName (100));
        s.setLookAndFeel (&sliderLook);
        s.setWantsKeyboardFocus (true);
        const auto box = displayBox (entries[i]["slider"]);
        // The control is larger than the drawn slider: 14 units more at each end and 36 high about
        // its centre. A box at x = 100, 120 wide, gives a control from 86 to 234.
        s.setBounds (juce::Rectangle<float> (box.getX() - 14.0f, box.getCentreY() - 18.0f,
                                             juce::jmax (box.getWidth() + 28.0f, 0.0f), 36.0f)
                         .toNearestInt());
        canvas.addAndMakeVisible (s);
        attachments.push_back (kit::makeSliderAttachment (processor.parameterState(), id, s));
        // The default is stored normalised and is converted because the attached slider works in
        // the parameter's own range.
        s.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
}

// The humanize percentage scales the timing value: 20 ms at 50 % gives a spread of 10. The voice's
// onset comes from what the processor last reported, so the handle can move while no parameter
// changes.
float Editor::handleX (int voice) const
{
    const float spread = raw (ids::timing) * raw (ids::humanize) / 100.0f;
    const auto onsets = processor.shown().timing;
    return plot::handleX (spread, (float) onsets[(size_t) juce::jlimit (0, 2, voice)]);
}

void Editor::buildPlot()
{
    plotEditor.setComponentID ("harmony.display.layout");
    plotEditor.voiceCount = [this] { return juce::jlimit (1, 3, valueOf (ids::voices) + 1); };
    plotEditor.intervalOf = [this] (int voice) { return raw (ids::interval[juce::jlimit (0, 2, voice)]); };
    plotEditor.handleX = [this] (int voice) { return handleX (voice); };
    // The gesture opens on the first call of a drag, so the host can treat the values that follow
    // as one change. The interval arrives in semitones and must be normalised for the host.
    plotEditor.onDrag = [this] (int voice, int interval, bool starting)
    {
        auto* parameter = processor.parameterState().getParameter (ids::interval[juce::jlimit (0, 2, voice)]);
        if (parameter == nullptr)
            return;
        if (starting)
            parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) interval));
        canvas.repaint (plotBox().toNearestInt());
    };
    plotEditor.onDragEnd = [this]
    {
        for (const auto* id : ids::interval)
            if (auto* parameter = processor.parameterState().getParameter (id))
                parameter->endChangeGesture();
    };
    canvas.addAndMakeVisible (plotEditor);
    plotEditor.setBounds (plotBox().toNearestInt());
}

// Matches on part of the component id, so the first knob containing the text wins; null if there
// is none.
drawing::Knob* Editor::findKnob (const juce::String& id) const
{
    for (const auto& knob : controls.knobs)
        if (knob->getComponentID().contains (id))
            return knob.get();
    return nullptr;
}

// Compares with the full component id given in buildSliders; null for a parameter that has no
// slider.
juce::Slider* Editor::slider (const juce::String& parameterId) const
{
    for (const auto& s : sliders)
        if (s->getComponentID() == "harmony.parameter." + parameterId + ".control")
            return s.get();
    return nullptr;
}

// Enables what belongs to the sounding voices. With the parameter at 1, n is 2: the third pan and
// level are disabled, and both voice buttons work. At either end of the range the button that
// would lead past it is disabled.
void Editor::updateVoiceRows()
{
    const int n = juce::jlimit (1, 3, valueOf (ids::voices) + 1);
    for (const auto& knob : controls.knobs)
        for (int k = 1; k <= 3; ++k)
            if (knob->getComponentID().contains (".pan" + juce::String (k)))
                knob->setEnabled (k <= n);
    for (int k = 1; k <= 3; ++k)
        if (auto* s = slider ("level" + juce::String (k)))
            s->setEnabled (k <= n);
    for (const auto& target : controls.targets)
    {
        const auto id = target->getComponentID();
        if (id == "harmony.parameter.voices.control")
            target->setEnabled (n < 3);
        else if (id == "harmony.parameter.voices.option.1")
            target->setEnabled (n > 1);
    }
}

void Editor::lookAndFeelChanged()
{
    drawing::forgetBackdrop (backdrop);
    canvas.repaint();
}

float Editor::faceScale() const
{
    return frame.scale (*this);
}

void Editor::resized()
{
    frame.fit (*this, canvas);
}

// JUCE paints a component before its children, so this runs ahead of the canvas painter, which
// puts the same mask in force for paintFace.
void Editor::paint (juce::Graphics& g)
{
    drawing::beginFacePaint (g, *this, canvas, faceScale(), mask);
}

void Editor::paintIntervals (juce::Graphics& g, const juce::var& texts)
{
    int k = 0;
    if (const auto* items = texts.getArray())
        for (const auto& text : *items)
        {
            if (text["class"].toString() != "hm-interval" || k >= 3)
                continue;
            // The index moves on before the test below, so a text that is skipped still uses up
            // its voice. Otherwise a partial repaint would show the wrong voice's interval.
            const auto id = ids::interval[k++];
            if (!drawing::textNeedsPainting (g, text))
                continue;
            drawing::paintSceneText (g, text, intervalText (raw (id)), false,
                                     juce::Justification::centredLeft);
        }
}

// Paints the backdrop first and the live parts over it. The plot, the strip and each slider are
// tested against the area being repainted, so a small repaint skips the rest.
void Editor::paintFace (juce::Graphics& g)
{
    const auto& scene = harmonyScene();
    const auto theme = drawing::themeOf (scene.root);
    backdrop.paint (g, scene, canvas.values, conditionText(), &canvas);

    const auto d = drawing::faceValue();
    const auto plotArea = displayBox (d["plot"]);
    if (drawing::needsPainting (g, plotArea.expanded (4.0f)))
    {
        PlotState state;
        state.voices = juce::jlimit (1, 3, valueOf (ids::voices) + 1);
        for (int i = 0; i < 3; ++i)
        {
            state.intervals[(size_t) i] = raw (ids::interval[i]);
            state.handleX[(size_t) i] = handleX (i);
        }
        const juce::Graphics::ScopedSaveState saved (g);
        // paintIntervalPlot draws from its own origin, so the origin moves to the plot's corner
        // first. The clip is set after that and is therefore in plot units too; the saved state
        // undoes both at the end of the block.
        g.addTransform (juce::AffineTransform::translation (plotArea.getX(), plotArea.getY()));
        g.reduceClipRegion (0, 0, (int) plotArea.getWidth(), (int) plotArea.getHeight());
        paintIntervalPlot (g, d, state);
    }
    if (drawing::needsPainting (g, displayBox (d["chords"]["box"]).expanded (4.0f)))
        paintChordStrip (g, d, valueOf (ids::key), valueOf (ids::scale), valueOf (ids::chord));

    const int voices = juce::jlimit (1, 3, valueOf (ids::voices) + 1);
    const auto& entries = d["sliders"];
    for (int i = 0; i < juce::jmin (entries.size(), (int) juce::numElementsInArray (sliderIds)); ++i)
    {
        const auto& entry = entries[i];
        if (!drawing::needsPainting (g, displayBox (entry["box"]).expanded (18.0f)))
            continue;
        const juce::String id (sliderIds[i]);
        auto* parameter = processor.parameterState().getParameter (id);
        // The first three sliders give -2 .. 0, which never exceeds the voice count, so they are
        // never drawn faint. With two voices only level 3 is.
        const int level = i - 2; // 1 .. 3 for the level sliders
        const auto filled = level >= 1 ? displayColour (d, ("v" + juce::String (level)).toRawUTF8())
                                       : displayColour (entry, "filledFill");
        // The thumb follows the normalised value while the text shows the real one.
        paintSlider (g, entry, parameter != nullptr ? parameter->getValue() : 0.0f,
                     sliderValueText (id, raw (id)), filled, level > voices);
    }

    // The interval texts are held back because paintIntervals draws them with live values; leaving
    // them in would paint them twice.
    juce::Array<juce::var> others;
    if (const auto* items = theme["texts"].getArray())
        for (const auto& text : *items)
            if (text["class"].toString() != "hm-interval")
                others.add (text);
    paintIntervals (g, theme["texts"]);
    drawing::paintSceneReadouts (
        g, canvas, juce::var (others),
        [this] (const juce::String& id) { return drawing::knobReadout (id, raw (id)); },
        presetSet.library->currentName());
}

juce::String Editor::conditionText() const
{
    return plugin::describeParameters (conditions, canvas.values);
}

std::uint64_t Editor::stateHash() const
{
    return drawing::faceStateHash (conditionText(), processor, presetSet.library->currentName());
}

// Rounds each onset to a tenth, so 1.23 and 1.21 both count as 12 and cause no repaint. A
// non-finite onset gets a fixed number, as llround has no defined result for it.
std::uint64_t Editor::motionHash() const
{
    drawing::FaceHash hash;
    for (const double onset : processor.shown().timing)
        hash.add (std::isfinite (onset) ? (std::uint64_t) (std::int64_t) std::llround (onset * 10.0)
                                        : 32767u);
    return hash.value();
}

void Editor::timerCallback()
{
    const auto state = stateHash();
    ++ticks;
    // The first tick repaints whatever the hash is, as nothing has been shown yet.
    if (!painted || state != shownState)
    {
        painted = true;
        shownState = state;
        // The full repaint covers the plot as well, so its hash is brought up to date here;
        // otherwise a later tick would repaint the plot again for the same onsets.
        shownMotion = motionHash();
        updateVoiceRows();
        drawing::repaintWatched (canvas, { 0, 0, (int) designWidth, (int) designHeight }, repaintWatch);
        return;
    }
    // Motion is looked at on every third tick, which limits plot repaints for moving handles to
    // about ten a second.
    if (ticks % 3 != 0)
        return;
    if (const auto motion = motionHash(); motion != shownMotion)
    {
        shownMotion = motion;
        drawing::repaintWatched (canvas, plotBox().toNearestInt(), repaintWatch);
    }
}
} // namespace corvane::harmony
