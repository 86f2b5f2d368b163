/*
 * Builds the Exciter's editor from a scene description and keeps its picture in step with the
 * processor. The constructor reads controls, ring layer and regions from drawing::faceValue() and
 * binds them to parameters by id or, for click targets, by label. For each paint, faceState()
 * gathers parameters, presets, view, peaks and analysis into one state that painting::paintFace()
 * draws. The timer refreshes analysis and peaks and compares hashes to decide how much to repaint.
 * The order of steps in the constructor matters, because later ones use what earlier ones made.
 */
#include "effects/exciter/editor/ExciterEditor.h"

#include "design/kit/StyleContext.h"
#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/ExciterResources.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/SceneControls.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::exciter
{
namespace
{
// The order is the view number: wire() passes a label's index here to setView(), and the handles
// switch off at index 1, "Harmonics". Reordering the names changes both.
const juce::StringArray& viewNames()
{
    static const juce::StringArray names { "Spectrum", "Harmonics", "Delta" };
    return names;
}

/** The ids presets and compare slots cover: all but bypass. */
std::vector<juce::String> presetIds()
{
    return { ids::mode, ids::target,     ids::character, ids::bodyHz, ids::airHz,   ids::low,
             ids::high, ids::excitement, ids::harmonics, ids::mix,    ids::autoGain };
}

// The component carries only an id and bounds. It paints nothing and lets clicks through, so a
// region lying over a control does not block it.
std::unique_ptr<juce::Component> makeRegion (const juce::var& node)
{
    auto region = std::make_unique<juce::Component>();
    region->setComponentID (node["id"].toString());
    region->setInterceptsMouseClicks (false, false);
    region->setBounds (drawing::readRect (node["bounds"]).toNearestInt());
    return region;
}
} // namespace

void useExciterFace()
{
    drawing::setFaceSource (&findResource, { "scene_json", "paint_json" });
}

juce::Font EditorLook::getPopupMenuFont()
{
    return kit::captionFont();
}

RingOverlay::RingOverlay()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void RingOverlay::paint (juce::Graphics& g)
{
    // The layer stays void until buildRing() finds one, and nothing is drawn before that.
    if (layer.isVoid())
        return;
    const auto bounds = drawing::readRect (layer["bounds"]);
    // The layer's bounds are in face coordinates, while painting starts at this component's own
    // corner. The shift brings a layer at (600, 300) to (0, 0).
    g.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    drawing::paintBoxDecoration (g, bounds, layer, false);
}

Editor::Editor (Processor& processorToUse)
    : drawing::FramedFaceEditor (processorToUse, { { faceWidth, faceHeight }, (float) defaultWidth }, canvas)
    , processor (processorToUse)
{
    // The build methods below read faceValue(), so the source has to be set before them.
    useExciterFace();
    tooltips.emplace (this, 500);
    lookScope.emplace (*this);
    setLookAndFeel (&look);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });

    canvas.show (
        *this, "exciter.face", { faceWidth, faceHeight }, [this] (juce::Graphics& g) { paintCanvas (g); },
        mask);

    buildKnobs();
    buildRing();
    // Must run before buildTargets(): wire() copies the raw library and compare pointers into the
    // preset buttons' controls, and they would still be null.
    buildPresets();
    buildTargets();
    buildSliders();
    buildHandles();
    buildRegions();

    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    stopTimer();
    releaseFaceEditor (*this, sliders, tooltips, size, canvas);
}

void Editor::buildKnobs()
{
    if (const auto* entries = drawing::faceValue()["knobs"].getArray())
        for (const auto& entry : *entries)
        {
            if ((bool) entry["disabled"])
                continue;
            // The vector holds pointers, so when it grows the knobs keep their addresses and the
            // canvas's child entries stay valid.
            auto& knob = *knobs.emplace_back (std::make_unique<DrawingKnob> (processor, entry));
            canvas.addAndMakeVisible (knob);
            knob.setBounds (drawing::readRect (entry["ringBounds"]).toNearestInt());
        }
}

// There is one overlay, so if several layers match, the last one in the list is shown.
void Editor::buildRing()
{
    if (const auto* layers = drawing::faceValue()["layers"].getArray())
        for (const auto& layer : *layers)
            if (layer["class"].toString().contains ("ex-central-knob::before"))
            {
                ringOverlay.layer = layer;
                canvas.addAndMakeVisible (ringOverlay);
                ringOverlay.setBounds (drawing::readRect (layer["bounds"]).toNearestInt());
                // The knobs were added earlier; this puts the ring behind them.
                ringOverlay.toBack();
            }
}

// "Harmonics" is both a slider's label and a view name, so the height decides: an entry under 20
// units high is skipped, while one of 20 or more becomes a target that wire() binds to view 1.
// Disabled entries still get a target, which findTarget() can return, but it takes neither clicks
// nor focus.
void Editor::buildTargets()
{
    if (const auto* entries = drawing::faceValue()["targets"].getArray())
        for (const auto& entry : *entries)
        {
            const auto label = entry["label"].toString();
            const auto bounds = drawing::readRect (entry["bounds"]);
            // The slider labels of these names are texts, not targets.
            if ((label == "Harmonics" || label == "Mix") && bounds.getHeight() < 20.0f)
                continue;
            auto& target = *targets.emplace_back (std::make_unique<DrawingTarget> (entry));
            target.setEnabled (!(bool) entry["disabled"]);
            target.setWantsKeyboardFocus (!(bool) entry["disabled"]);
            wire (target, label);
            canvas.addAndMakeVisible (target);
            target.setBounds (bounds.toNearestInt());
        }
}

void Editor::buildSliders()
{
    const auto entries = drawing::faceValue()["sliders"];
    // The order must match the scene's slider entries, which are looked up by the same index:
    // entry 0 drives harmonics, entry 1 mix.
    const char* parameterIds[] = { ids::harmonics, ids::mix };
    for (size_t i = 0; i < 2; ++i)
    {
        const juce::String id = parameterIds[i];
        auto* parameter = processor.parameterState().getParameter (id);
        auto& s = *(sliders[i] = std::make_unique<kit::ControlSlider>());
        s.setComponentID ("exciter.parameter." + id + ".control");
        s.setName (parameter->getName (64));
        s.setTooltip (parameter->getName (64));
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // sliderLook is declared before the sliders in the class, so it is destroyed after them.
        s.setLookAndFeel (&sliderLook);
        s.setWantsKeyboardFocus (true);
        const auto bounds = drawing::readRect (drawing::at (entries, (int) i)["bounds"]);
        // Gives the slider a 30-unit-high grab area centred on the drawn track. A track at y = 500
        // that is 10 high has its centre at 505, so the slider spans 490 to 520.
        s.setBounds (juce::Rectangle<float> (bounds.getX(), bounds.getY() + bounds.getHeight() / 2.0f - 15.0f,
                                             bounds.getWidth(), 30.0f)
                         .toNearestInt());
        canvas.addAndMakeVisible (s);
        sliderAttachments[i] = kit::makeSliderAttachment (processor.parameterState(), id, s);
        // The slider works in plain units, so the normalised default is converted first. A single
        // click with Alt held resets it as well as a double-click.
        s.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                     juce::ModifierKeys::altModifier);
    }
}

// Places a handle on the third response curve, on a logarithmic axis from 20 Hz to 20 kHz that is
// 710 graph units wide and starts at 60. For 2000 Hz, t = ln 100 / ln 1000 = 0.667, which gives
// curve point 160 and x = 533.3. Only the point index is clamped, to the curve's 241 entries; the
// graph transform then turns the result into face coordinates.
juce::Point<float> Editor::handlePosition (const juce::String& id) const
{
    const auto curves = painting::responseCurves (faceState());
    const double t = std::log ((double) raw (id) / 20.0) / std::log (1000.0);
    const auto point = (size_t) juce::jlimit (0, 240, juce::roundToInt (240.0 * t));
    return juce::Point<float> ((float) (60.0 + 710.0 * t), curves[2][point])
        .transformedBy (drawing::graphTransform());
}

void Editor::buildHandles()
{
    const char* parameterIds[] = { ids::bodyHz, ids::airHz };
    for (size_t j = 0; j < 2; ++j)
    {
        const juce::String id = parameterIds[j];
        auto& h = handles[j];
        // The id is captured by value because it is local to this loop pass, while the callbacks
        // live as long as the handle.
        h.position = [this, id] { return handlePosition (id); };
        // The inverse of the x mapping in handlePosition(): graph x 533.3 gives t = 0.667 and so
        // 2000 Hz. Clamping t keeps a drag beyond the graph's edges within 20 Hz to 20 kHz. Change
        // the constants in both places together.
        h.xToValue = [] (float x)
        {
            const auto graphX =
                juce::Point<float> (x, 0.0f).transformedBy (drawing::graphTransform().inverted()).x;
            const double t = juce::jlimit (0.0, 1.0, (graphX - 60.0) / 710.0);
            return 20.0 * std::pow (1000.0, t);
        };
        h.setValue = [this, id] (double value) { setParameter (id, (float) value); };
        h.getValue = [this, id] { return (double) raw (id); };
        h.enabled = [this] { return view != 1; };
        h.setComponentID ("exciter.parameter." + id + ".graph");
        canvas.addAndMakeVisible (h);
        // Each handle covers the whole face from (0, 0), so its local coordinates are face
        // coordinates and the callbacks need no offset.
        h.setBounds (0, 0, (int) faceWidth, (int) faceHeight);
    }
}

void Editor::buildRegions()
{
    if (const auto* entries = drawing::faceValue()["regions"].getArray())
        for (const auto& entry : *entries)
            canvas.addAndMakeVisible (*regions.emplace_back (makeRegion (entry)));
}

void Editor::buildPresets()
{
    int length = 0;
    const char* main = findResource ("factorypresets_json", length);
    // The resource arrives as a pointer and a length; the String turns it into the terminated text
    // that toRawUTF8() passes on.
    const auto list = juce::String::fromUTF8 (main, length);
    presets = presets::buildProductPresets (processor.parameterState(), presetIds(), "Exciter",
                                            list.toRawUTF8(), &findResource);
    presets.library->select (0);
}

float Editor::raw (const juce::String& id) const
{
    return drawing::rawValueOf (processor.parameterState(), id);
}

// The shared write path for mode, character and target clicks, graph handles, typed frequencies
// and the options menu. The value is in plain units, such as Hz or a choice index, not 0 to 1.
void Editor::setParameter (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value, [this] { canvas.repaint(); });
}

// The view belongs to the editor and is no parameter, so neither presets nor the host see it.
// Out-of-range numbers are clamped: 5 becomes 2.
void Editor::setView (int newView)
{
    view = juce::jlimit (0, 2, newView);
    canvas.repaint();
}

// The first matching branch wins, so a label found in two name lists goes to the earlier one, and
// a label that matches none gets no action. For modes, characters and targets the position in the
// name list is the value written: the third mode name writes 2.0.
void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    const presets::PresetControls controls { presets.library.get(), presets.compare.get(), nullptr,
                                             [this] { canvas.repaint(); } };
    if (label == "Choose preset" || label == "Save preset" || label == "Compare A" || label == "Compare B")
    {
        presets::wirePresetButton (target, label, *this, controls);
        return;
    }
    // The callbacks may keep this raw pointer because they are stored in the target itself and die
    // with it.
    auto* t = &target;
    if (label == "Auto Gain")
    {
        // The switch follows automation through the polled hub; a click writes the flipped value.
        target.setClickingTogglesState (true);
        autoGainAttachment =
            kit::PolledButtonAttachment::attach (processor.parameterState(), ids::autoGain, target);
    }
    else if (label == "Body Frequency" || label == "Air Frequency")
    {
        const juce::String id = label == "Body Frequency" ? ids::bodyHz : ids::airHz;
        target.onClick = [this, id, t] { enterFrequency (id, *t); };
        auto object = std::make_unique<juce::DynamicObject>();
        // Lets a holder of the "commitText" property enter a frequency as text without the text
        // field. The object is reference counted and can outlive the editor, hence the
        // SafePointer; a call without arguments does nothing.
        object->setMethod ("choose",
                           [safe = SafePointer<Editor> (this), id] (const juce::var::NativeFunctionArgs& call)
                           {
                               if (safe != nullptr && call.numArguments >= 1)
                                   safe->setFrequencyFromText (id, call.arguments[0].toString());
                               return juce::var();
                           });
        target.getProperties().set ("commitText", juce::var (object.release()));
    }
    else if (label == "More options")
    {
        drawing::hook (target, [this] (int n) { applyMenuChoice (n); });
        target.onClick = [this, t] { plugin::showMenuAsync (moreOptionsMenu(), *t, &look); };
    }
    else if (label == "Appearance settings")
        target.onClick = [this, t] { plugin::addThemeMenu (*t, *this); };
    else if (viewNames().contains (label))
        target.onClick = [this, index = viewNames().indexOf (label)] { setView (index); };
    else if (modeNames().contains (label))
        target.onClick = [this, index = modeNames().indexOf (label)]
        { setParameter (ids::mode, (float) index); };
    else if (characterNames().contains (label))
        target.onClick = [this, index = characterNames().indexOf (label)]
        { setParameter (ids::character, (float) index); };
    else if (targetNames().contains (label))
        target.onClick = [this, index = targetNames().indexOf (label)]
        { setParameter (ids::target, (float) index); };
}

void Editor::setFrequencyFromText (const juce::String& parameterId, const juce::String& text)
{
    if (const auto value = drawing::typedFrequency (text))
        setParameter (parameterId, *value);
}

void Editor::enterFrequency (const juce::String& parameterId, juce::Component& target)
{
    const double value = raw (parameterId);
    // The air frequency is shown no higher than the processor's limit. With 18000 Hz stored and a
    // limit of 16000, the field opens with 16000, while the parameter keeps 18000 until a text is
    // entered.
    const double shown = parameterId == ids::airHz ? std::min (processor.airLimitHz(), value) : value;
    drawing::enterText (*this, target, { 130, 10, "0123456789.kKhHzZ ", drawing::frequencyText (shown) },
                        [this, parameterId] (const juce::String& text)
                        { setFrequencyFromText (parameterId, text); });
}

// The item numbers must match applyMenuChoice(); 0 means the menu was dismissed. The answer comes
// asynchronously, possibly after the editor has closed, so it goes through a SafePointer.
plugin::MenuWithAnswer Editor::moreOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addItem (2, "Bypass", true, raw (ids::bypass) > 0.5f);
    return { menu, [safe = SafePointer<Editor> (this)] (int choice)
             {
                 if (safe != nullptr && choice != 0)
                     safe->applyMenuChoice (choice);
             } };
}

void Editor::applyMenuChoice (int choice)
{
    if (choice == 1)
    {
        // Bypass is not among presetIds(), so the reset has to clear it separately.
        presets.library->load (0);
        setParameter (ids::bypass, 0.0f);
    }
    else if (choice == 2)
        setParameter (ids::bypass, raw (ids::bypass) > 0.5f ? 0.0f : 1.0f);
}

// Returns the first target built with that name, or null. The editor keeps ownership.
DrawingTarget* Editor::findTarget (const juce::String& label) const
{
    for (const auto& target : targets)
        if (target->getName() == label)
            return target.get();
    return nullptr;
}

// Built afresh for each paint and each handle position. It holds pointers to the editor's analysis
// and sliders and to the processor's parameter tree, so it must not outlive them.
painting::FaceState Editor::faceState() const
{
    painting::FaceState state;
    // Choice parameters are stored as floats, so they are rounded to the nearest index.
    state.layers.mode = juce::roundToInt (raw (ids::mode));
    state.layers.target = juce::roundToInt (raw (ids::target));
    state.layers.character = juce::roundToInt (raw (ids::character));
    state.layers.view = view;
    state.layers.compareSlot = presets.compare != nullptr ? presets.compare->activeSlot() : 0;
    // Inverted on purpose of its name: 0 while auto gain is on, 1 while it is off.
    state.layers.autoGainOff = raw (ids::autoGain) > 0.5f ? 0 : 1;
    state.tree = &processor.parameterState();
    state.low = raw (ids::low);
    state.high = raw (ids::high);
    state.excitement = raw (ids::excitement);
    state.harmonics = raw (ids::harmonics);
    state.mix = raw (ids::mix);
    state.bodyHz = raw (ids::bodyHz);
    state.airHz = raw (ids::airHz);
    state.airLimit = processor.airLimitHz();
    state.analysis = &analysis;
    state.peaks = displayPeaks;
    state.presetName = presets.library != nullptr ? presets.library->currentName() : juce::String();
    state.sliders = { sliders[0].get(), sliders[1].get() };
    return state;
}

void Editor::paintCanvas (juce::Graphics& g)
{
    painting::paintFace (g, faceState(), backdropCache);
}

// The cached backdrop was drawn with the previous look, so it is dropped before the repaint. JUCE
// also calls this from setLookAndFeel() in the constructor, before the canvas is shown, so it must
// not rely on the built controls.
void Editor::lookAndFeelChanged()
{
    backdropCache.clear();
    canvas.repaint();
}

// Covers what calls for a full repaint. It includes analysis.valid, so the whole face is redrawn
// when an analysis first becomes valid, but not the levels, which displayHash() covers.
std::uint64_t Editor::changeHash() const
{
    drawing::FaceHash hash;
    for (const auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    hash.addText (presets.library->currentName());
    hash.add (analysis.valid ? 1u : 0u);
    hash.add ((std::uint64_t) view);
    return hash.value();
}

// Values are rounded to quarter units, so changes too small to matter cause no repaint: -20.0 and
// -20.1 both give -80, while -20.3 gives -81. Peaks are converted to decibels first to get the
// same steps. Without a valid analysis only the peaks count.
std::uint64_t Editor::displayHash() const
{
    drawing::FaceHash hash;
    if (analysis.valid)
    {
        for (const auto* levels : { &analysis.input, &analysis.output, &analysis.added })
            for (const float level : *levels)
                hash.addRounded (4.0 * level);
        for (const float level : analysis.harmonicLevels)
            hash.addRounded (4.0 * level);
        hash.addRounded (analysis.fundamentalHz);
        hash.addRounded (analysis.maxHz);
    }
    for (const float peak : displayPeaks)
        hash.addRounded (4.0 * drawing::meterDecibels (peak));
    return hash.value();
}

void Editor::repaintArea (juce::Rectangle<int> area)
{
    drawing::repaintWatched (canvas, area, repaintWatch);
}

void Editor::timerCallback()
{
    ++tickCount;
    // Every fourth tick at 30 Hz makes 7.5 analyses per second.
    const bool analysisTick = tickCount % 4 == 0;
    if (analysisTick)
        analysis = processor.analyse();
    // A new peak shows at once and then falls by a tenth per tick: 1.0, 0.9, 0.81, and under half
    // after seven ticks, about a quarter of a second.
    for (int c = 0; c < 2; ++c)
        displayPeaks[(size_t) c] = std::max (processor.takeOutputPeak (c), displayPeaks[(size_t) c] * 0.9f);

    // Both hashes are taken after the analysis and peaks are updated, so they describe what this
    // tick would paint.
    const auto change = changeHash();
    const auto display = displayHash();
    if (!paintedOnce || change != changeSignature)
    {
        // A full repaint also covers the live regions, so both signatures are stored and the same
        // display change does not repaint them again.
        changeSignature = change;
        displaySignature = display;
        paintedOnce = true;
        repaintArea ({ 0, 0, (int) faceWidth, (int) faceHeight });
    }
    else if (analysisTick && display != displaySignature)
    {
        // Between analysis ticks the old signature stays, so a peak change is still noticed at the
        // next analysis tick if it persists.
        displaySignature = display;
        for (const auto& area : painting::dirtyRegions())
            repaintArea (area);
    }
}
} // namespace corvane::exciter
