/*
 * Runs the plug-in's window: a canvas in fixed design units whose controls act on the processor's
 * parameters, and a 30 Hz timer that decides what to repaint. Each tick pulls spectra or level
 * history plus the block peaks from the processor, then compares hashes of state, meters and graph
 * with those last shown and marks the whole canvas, the meters or the graph. Painting starts in
 * paintCanvas, which hands the backdrop a LayerState and paintSlot as callback for graph, sliders
 * and meters, then lays the texts on top. The presets must be built before the controls, because
 * wire passes their pointers to the buttons.
 */
#include "effects/shimmer/editor/ShimmerEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/MoreOptionsMenu.h"
#include "effects/shimmer/ShimmerParameters.h"
#include "effects/shimmer/ShimmerResources.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::shimmer
{
namespace face = ::corvane::drawing;

juce::String valueText (const juce::String& parameterId, double value)
{
    // These three are held as fractions, so 0.35 reads "35 %"; feedback and mix fall through to
    // the last line already in percent and are not scaled.
    if (parameterId == ids::damping || parameterId == ids::depth || parameterId == ids::diffusion)
        return face::formatNumber (value * 100.0, 1) + " %";
    if (parameterId == ids::lowCut || parameterId == ids::highCut || parameterId == ids::rate)
        return value >= 1000.0 ? face::formatNumber (value / 1000.0, 3) + " kHz"
                               : face::formatNumber (value, 3) + " Hz";
    if (parameterId == ids::interval)
        return (value > 0.0 ? "+" : "") + face::formatNumber (value, 3) + " semitones";
    if (parameterId == ids::output)
        return face::formatNumber (value, 3) + " dB";
    return face::formatNumber (value, 3) + " %";
}

std::optional<float> typedDecay (const juce::String& text)
{
    // Text with no number parses as 0, and the negated test refuses NaN as well, so neither
    // reaches the clamp. "0.05" gives 0.1, "12" gives 8 and "0" gives nothing.
    const double v = text.getDoubleValue();
    if (!(v > 0.0))
        return std::nullopt;
    return (float) juce::jlimit (0.1, 8.0, v);
}

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
{
    // Has to come before overlay() and the control build below, which work from the face's
    // embedded descriptions.
    face::setFaceSource (&findResource, { "paint_json" });
    // At the analysers' floor, not 0 dB: a silent input never reports a spectrum to replace them.
    for (auto& spectrum : spectra)
        spectrum.fill (-120.0f);
    window.open (*this, processor.parameterState(), drawingLook);
    presetSet = processor.buildPresets();

    addAndMakeVisible (canvas);
    canvas.setComponentID ("shimmer.face");
    canvas.setSize (designWidth, designHeight);
    canvas.paintCallback = [this] (juce::Graphics& g) { paintCanvas (g); };

    face::FaceConstructionSwitches switches;
    switches.skipDisabledKnobs = false;
    switches.verticalSliders = false;
    controlSet.build (
        processor, canvas, drawing::overlay(), face::faceValue(), switches, sliderLook,
        [this] (DrawingTarget& target, const juce::String& label) { wire (target, label); }, nullptr);

    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    // A tick reads the presets and the knobs, so the timer stops before either is torn down.
    // window.close is handed the sliders and therefore precedes controlSet.clear().
    stopTimer();
    window.close (*this, tooltipWindow, controlSet.sliders);
    layers = {};
    presetSet.compare.reset();
    presetSet.library.reset();
    controlSet.clear();
    canvas.paintCallback = nullptr;
}

float Editor::rawValue (const juce::String& id) const
{
    // The id must name a registered parameter: getRawParameterValue gives null for an unknown one,
    // and the result is dereferenced. The value is in the parameter's own range, not 0 to 1.
    return processor.parameterState().getRawParameterValue (id)->load (std::memory_order_relaxed);
}

void Editor::setRaw (const juce::String& id, float value)
{
    face::setParameterFromUi (processor, id, value);
}

// Called back by controlSet.build with a target and its label, which alone picks the action. The
// tests form a chain with wirePresetButton in the middle: it returns true for a label it has
// taken, and the names after it are tried when it returns false. A label that matches nothing gets
// no action here.
void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    auto* t = &target;
    if (label == "Modulation")
        target.onClick = [this] { corvane::drawing::toggleFromUi (processor, ids::modulation); };
    else if (label == "Decay")
        target.onClick = [this, t] { enterDecay (*t); };
    else if (label == "Graph view")
    {
        // Offers the menu's choice as a callable property, without opening a pop-up. The var
        // shares ownership of the object by reference count, so a copy of it may outlive the
        // editor; the SafePointer turns such a late call into a no-op.
        auto object = std::make_unique<juce::DynamicObject>();
        object->setMethod ("choose",
                           [safe = SafePointer<Editor> (this)] (const juce::var::NativeFunctionArgs& call)
                           {
                               if (safe == nullptr)
                                   return juce::var();
                               if (call.numArguments >= 1)
                                   safe->chooseView ((int) call.arguments[0]);
                               safe->canvas.repaint();
                               return juce::var();
                           });
        target.getProperties().set ("menuChoice", juce::var (object.release()));
        target.onClick = [this, t] { plugin::showMenuAsync (viewMenu(), *t); };
    }
    else if (presets::wirePresetButton (
                 target, label, *this,
                 { presetSet.library.get(), presetSet.compare.get(), nullptr, [this] { canvas.repaint(); } }))
        return;
    else if (label == "More options")
    {
        face::hook (target, [this] (int choice) { moreOptions (choice); });
        target.onClick = [this, t] { plugin::showMenuAsync (moreMenu(), *t); };
    }
    else if (label == "Appearance settings")
        target.onClick = [this, t] { plugin::addThemeMenu (*t, *this); };
    else if (algorithmNames().contains (label))
        target.onClick = [this, index = algorithmNames().indexOf (label)]
        { setRaw (ids::algorithm, (float) index); };
}

// Leaves the repaint to the caller; the next tick would also catch the change, since stateHash
// includes the view. 5 becomes 1 and -2 becomes 0.
void Editor::chooseView (int newView)
{
    view = juce::jlimit (0, 1, newView);
}

plugin::MenuWithAnswer Editor::viewMenu()
{
    // JUCE menus keep 0 for "dismissed", so items count from 1 and the view is the item less one:
    // item 2 gives view 1, the spectra.
    return face::answeredMenu (*this, { { 1, "Decay View", view == 0 }, { 2, "Frequency View", view != 0 } },
                               [this] (int choice)
                               {
                                   view = choice - 1;
                                   canvas.repaint();
                               });
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    return face::answeredMenu (
        *this,
        { { 1, "Reset parameters" }, { 2, "Next preset" }, { 3, "Bypass", rawValue (ids::bypass) > 0.5f } },
        [this] (int choice) { moreOptions (choice); });
}

void Editor::moreOptions (int choice)
{
    if (choice == 1)
    {
        // The cast is needed to read the parameter's ID, by which bypass is skipped. Each change
        // sits in its own gesture, so a host recording automation sees a complete edit for each
        // parameter.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() != ids::bypass)
            {
                ranged->beginChangeGesture();
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
                ranged->endChangeGesture();
            }
        presetSet.library->select (0);
    }
    else if (choice == 2)
        presetSet.library->next ({});
    else if (choice == 3)
        corvane::drawing::toggleFromUi (processor, ids::bypass);
    canvas.repaint();
}

void Editor::enterDecay (juce::Component& target)
{
    // The field opens on the current decay and admits no minus sign. When typedDecay returns
    // nothing, as for "0" or ".", the parameter keeps its value.
    face::enterText (*this, target, { 110, 8, "0123456789.", face::formatNumber (rawValue (ids::decay), 3) },
                     [this] (const juce::String& text)
                     {
                         if (const auto seconds = typedDecay (text))
                             setRaw (ids::decay, *seconds);
                     });
}

void Editor::lookAndFeelChanged()
{
    // The cached layers were rendered with the old look, so a repaint alone would show them again.
    layers.clear();
    canvas.repaint();
}

float Editor::faceScale() const
{
    return frame.scale (*this);
}

void Editor::resized()
{
    canvas.setTopLeftPosition (0, 0);
    frame.fit (*this, canvas);
}

// Takes design units, the canvas's own coordinates, so callers need not allow for the window's
// scale.
void Editor::repaintArea (juce::Rectangle<int> area)
{
    face::repaintWatched (canvas, area, repaintWatch);
}

// Adds the parameter values bit for bit, so even a tiny automation step counts as a change. The
// preset name and the view are included because either can change while the parameters stand
// still.
std::uint64_t Editor::stateHash() const
{
    face::FaceHash hash;
    for (const auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    hash.addText (presetSet.library->currentName());
    hash.add ((std::uint64_t) (std::int64_t) view);
    return hash.value();
}

// Rounds to quarter decibels, so jitter that stays within one step leaves the hash alone: -6.0 dB
// and -6.1 dB become -24 and -24.4, both -24.
std::uint64_t Editor::meterHash() const
{
    face::FaceHash hash;
    for (const float level : meters)
        hash.addRounded (face::meterDecibels (level) * 4.0);
    return hash.value();
}

// Covers just the data the current view draws. Spectra are compared in quarter-decibel steps,
// history in linear steps of 0.0005: levels of 0.1 and 0.1001 become 200 and 200.2, both 200.
std::uint64_t Editor::graphHash() const
{
    face::FaceHash hash;
    if (view == 1)
    {
        for (const auto& spectrum : spectra)
            for (const float value : spectrum)
                hash.addRounded (value * 4.0);
    }
    else if (view == 0)
        for (const auto& row : history)
            for (const float value : row)
                hash.addRounded (value / 0.0005);
    return hash.value();
}

void Editor::timerCallback()
{
    if (view != 0)
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        // The decay view does not update lastTickMs, so on returning to the spectra the gap may be
        // many seconds; the clamp caps it at 0.25 s. The very first spectrum tick has no earlier
        // time and assumes 1/30 s.
        const double dt =
            lastTickMs > 0.0 ? juce::jlimit (0.001, 0.25, (now - lastTickMs) * 0.001) : 1.0 / 30.0;
        lastTickMs = now;
        for (std::size_t k = 0; k < spectra.size(); ++k)
        {
            // Filled aside, so a false return leaves the spectrum already shown untouched.
            std::array<float, bands> fresh {};
            if (processor.analysers[k].computeMagnitudes (fresh.data(), fresh.size(), { 20.0, 20000.0 }, dt))
                spectra[k] = fresh;
        }
    }
    else
        history = processor.copyMeterHistory();

    const float peaks[] = { processor.peakLeft.load (std::memory_order_relaxed),
                            processor.peakRight.load (std::memory_order_relaxed) };
    // Rises at once and falls by a tenth per tick, about 0.9 dB: after a peak of 1.0, silence
    // gives 0.9, 0.81, 0.729.
    for (std::size_t i = 0; i < meters.size(); ++i)
        meters[i] = juce::jmax (peaks[i], meters[i] * 0.9f);

    // The interval knob is live just for algorithm 0, the one whose legend quotes the interval
    // parameter; rate and depth need modulation switched on.
    const bool shimmer = rawValue (ids::algorithm)<0.5f, modulated = rawValue (ids::modulation)> 0.5f;
    for (auto& knob : controlSet.knobs)
    {
        const auto id = knob->getComponentID();
        if (id.endsWith (".interval"))
            knob->slider.setEnabled (shimmer);
        else if (id.endsWith (".rate") || id.endsWith (".depth"))
            knob->slider.setEnabled (modulated);
    }

    const auto state = stateHash(), meter = meterHash(), graph = graphHash();
    ++meterTicks;
    // stateValid is false until the first tick, which therefore repaints whatever its hash. A
    // whole repaint covers the meters and the graph too, so their hashes are recorded as shown and
    // the graph test below does not ask again in the same tick.
    if (!stateValid || state != shownState)
    {
        shownState = state;
        stateValid = true;
        shownMeters = meter;
        repaintArea ({ 0, 0, designWidth, designHeight });
        if (!graphValid || graph != shownGraph)
        {
            shownGraph = graph;
            graphValid = true;
        }
    }
    else if (meterTicks % 3 == 0 && meter != shownMeters)
    {
        // Reached on every third tick at most, ten times a second, although the levels above move
        // on all ticks.
        shownMeters = meter;
        repaintArea (face::meterBounds());
    }

    if (view > 1)
        return;
    ++graphTicks;
    // History is repainted at most every sixth tick, five times a second, and spectra every third.
    if (graphTicks % (view == 0 ? 6u : 3u) == 0 && (!graphValid || graph != shownGraph))
    {
        shownGraph = graph;
        graphValid = true;
        repaintArea (face::graphLayerBounds());
    }
}

drawing::LayerState Editor::layerState() const
{
    drawing::LayerState state;
    state.algorithm = juce::roundToInt (rawValue (ids::algorithm));
    // Inverted on purpose of the variant numbering: 0 stands for modulation on, 1 for off.
    state.modulation = rawValue (ids::modulation) > 0.5f ? 0 : 1;
    state.ab = presetSet.compare != nullptr ? presetSet.compare->activeSlot() : 0;
    return state;
}

void Editor::paintCanvas (juce::Graphics& g)
{
    // One snapshot serves both the backdrop and the texts, so their variants agree within a paint.
    const auto state = layerState();
    drawing::backdrop (g, state,
                       [this] (juce::Graphics& sg, const juce::String& name, const juce::var& layer)
                       { paintSlot (sg, name, layer); },
                       layers, { (float) designWidth, (float) designHeight });
    drawing::TextSources sources;
    sources.readout = [this] (const juce::String& id) { return valueText (id, rawValue (id)); };
    sources.raw = [this] (const juce::String& id) { return rawValue (id); };
    sources.presetName = presetSet.library != nullptr ? presetSet.library->currentName() : juce::String();
    sources.view = view;
    drawing::paintTexts (g, state, sources);
}

void Editor::paintSlot (juce::Graphics& g, const juce::String& name, const juce::var&)
{
    if (name == "graph")
        paintGraph (g);
    else if (name.startsWith ("slider"))
    {
        const int index = name.getTrailingIntValue();
        // The slot's number is its trailing digits, so "slider2" means index 2. An index beyond
        // the built sliders still paints, with a null slider; a meter out of range paints nothing.
        const auto* slider = index >= 0 && index < (int) controlSet.sliders.size()
                                 ? controlSet.sliders[(size_t) index].get()
                                 : nullptr;
        face::paintSceneSlider (g, index, processor.parameterState(), slider);
    }
    else if (name.startsWith ("meter"))
    {
        const int index = name.getTrailingIntValue();
        if (index >= 0 && index < (int) meters.size())
            face::paintSceneMeter (g, index, meters[(size_t) index]);
    }
}

void Editor::paintGraph (juce::Graphics& g)
{
    // Borrows the editor's own arrays for the length of the call, without copying them.
    drawing::GraphData data;
    data.view = view;
    data.spectra = &spectra;
    data.history = &history;
    data.legend =
        drawing::shimmerLegend (juce::roundToInt (rawValue (ids::algorithm)), rawValue (ids::interval));
    lastBars = drawing::paintGraph (g, data);
}
} // namespace corvane::shimmer
