/*
 * Builds the filter's editor from a face description and keeps it in step with the processor. The
 * constructor registers the resource lookup first, then turns the face's tables of targets,
 * sliders and regions into children of one canvas. Clicks pass through wire to setParameter or to
 * a preset or menu routine, and painting reads the parameters afresh to lay the graph, sliders,
 * meters and readouts over the face's layers. A timer tick compares hashes of the present values
 * with those of the last repaint, so newly shown state must enter a hash or repaint the canvas
 * itself.
 */
#include "effects/filter/editor/FilterEditor.h"

#include "design/kit/StyleContext.h"
#include "effects/face/FaceConstruction.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceLayers.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/face/MoreOptionsMenu.h"
#include "effects/face/SceneControls.h"
#include "effects/filter/FilterParameters.h"
#include "effects/filter/display/FilterPainting.h"
#include "plugin/ResourceSets.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/Scene.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::filter
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// A label's position is the value wire writes to the type parameter, so "Notch" sets 3. Reordering
// the list changes what the buttons select.
const juce::StringArray typeLabels { "Low Pass", "High Pass", "Band Pass", "Notch", "Peak", "All Pass" };
// Positions are modulation indices: "Off" is 0 and "Follow" is 3. The timer's test for the rate
// control relies on the same order.
const juce::StringArray modulationLabels { "Off", "LFO", "Env", "Follow" };
// Order carries no meaning here: wire only asks whether a label is in the list and passes the
// label itself on.
const juce::StringArray presetLabels { "Previous preset", "Next preset", "Choose preset", "Compare A",
                                       "Compare B",       "Undo",        "Redo",          "Save preset" };
const char* const noStageTip = "This plugin has no drive or modulation stage to place the filter around";

// The two resource sets export a function of the same name in separate namespaces, so both are
// handed over and one lookup serves the face and the filter's own data.
const char* findResource (const char* name, int& size)
{
    return plugin::findInResourceSets ({ resources::getNamedResource, face::getNamedResource }, name, size);
}

// Joins whatever digits the name holds: "slider1" gives 1. A name without digits gives 0, because
// getIntValue reads empty text as zero.
int slotNumber (const juce::String& name)
{
    return name.retainCharacters ("0123456789").getIntValue();
}

// Looks up variants[key][value][text index] and takes the first hit in the order type, mod, ab,
// routing, so an earlier key wins when two of them recolour the same text. Without a hit the
// item's own colour stands. Alpha is forced to opaque either way.
juce::Colour textColour (const juce::var& item, int index, const juce::var& variants, const FaceState& state)
{
    const std::pair<const char*, int> keys[] = {
        { "type", state.type }, { "mod", state.mod }, { "ab", state.ab }, { "routing", state.routing }
    };
    const juce::Identifier name { juce::String (index) };
    for (const auto& [key, value] : keys)
    {
        // For type, ab and routing, 0 means the item's own colour applies. The mod key packs a
        // switch and a source together, so its 0 is a state that can have a colour of its own and
        // is looked up too.
        if (value == 0 && juce::String (key) != "mod")
            continue;
        if (auto* entry = variants[key][juce::Identifier (juce::String (value))].getDynamicObject();
            entry != nullptr && entry->hasProperty (name))
            return drawing::parseCssColour (entry->getProperty (name).toString()).withAlpha (1.0f);
    }
    return drawing::parseCssColour (item["colour"].toString()).withAlpha (1.0f);
}

// Widens a box about its own centre, so live text longer than the designed text stays centred.
// With x 100, w 50 and width 300 the result starts at -25 and its centre stays at 125.
juce::Rectangle<float> centredBox (float x, float y, float w, float h, float width)
{
    return { x + w / 2.0f - width / 2.0f, y, width, h };
}
} // namespace

void useFilterFace()
{
    drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });
}

Editor::Editor (Processor& processorToUse)
    : drawing::FramedFaceEditor (processorToUse, { { faceWidth, faceHeight }, (float) defaultWidth }, canvas)
    , processor (processorToUse)
{
    // Comes before the build calls below, which read their tables from drawing::faceValue().
    useFilterFace();
    tooltips.emplace (this, 500);
    handle.setWantsKeyboardFocus (true);
    handle.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    lookScope.emplace (*this);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    setLookAndFeel (&look);
    // wire takes plain pointers to the library and the compare object, so the presets must be
    // built before buildTargets runs.
    presets = processor.buildPresets();

    canvas.show (
        *this, "filter.face", { faceWidth, faceHeight }, [this] (juce::Graphics& g) { paintCanvas (g); },
        mask);

    // Children added later lie in front of earlier ones: targets, then sliders, then the handle,
    // then the regions.
    buildTargets();
    buildSliders();
    handle.connect (processor, processor.parameterState(),
                    drawing::graphTransformOf (drawing::faceValue()["graph"]));
    handle.setComponentID ("filter.parameter.cutoff.graph");
    canvas.addAndMakeVisible (handle);
    // The handle spans the whole face, in front of targets and sliders, so its own hit test
    // decides which presses still reach them.
    handle.setBounds (0, 0, (int) faceWidth, (int) faceHeight);
    buildRegions();

    // The children exist only now and nothing below changes the size, so the layout is asked for
    // by hand.
    resized();
    // Started last because timerCallback dereferences rateTarget and sliders[0].
    startTimerHz (30);
}

Editor::~Editor()
{
    // A tick dereferences sliders[0], so the timer has to stop before the sliders are handed over
    // for release.
    stopTimer();
    releaseFaceEditor (*this, sliders, tooltips, size, canvas);
}

// Makes one click target per table entry, then adds the rate target by hand and places it over the
// text that shows the division. A face without a targets array gives no table targets, but the
// rate target is made regardless, since the timer needs it.
void Editor::buildTargets()
{
    const auto face = drawing::faceValue();
    if (const auto* entries = face["targets"].getArray())
        for (const auto& entry : *entries)
        {
            const auto label = entry["label"].toString();
            // These two are operated through the sliders that buildSliders makes, so they get no
            // click target and findTarget does not find them.
            if (label == "Depth" || label == "Mix")
                continue;
            auto& target = *targets.emplace_back (std::make_unique<DrawingTarget> (entry));
            // A disabled entry is still wired and placed, which is how the Pre FX and Post FX
            // buttons get their tooltip while they take no clicks or focus.
            target.setEnabled (!(bool) entry["disabled"]);
            target.setWantsKeyboardFocus (!(bool) entry["disabled"]);
            wire (target, label);
            canvas.addAndMakeVisible (target);
            target.setBounds (drawing::readRect (entry["bounds"]).toNearestInt());
        }

    // Stands in for a table entry, so the rate control can be the same kind of component as the
    // others.
    auto rateEntry = std::make_unique<juce::DynamicObject>();
    rateEntry->setProperty ("label", "Rate");
    rateEntry->setProperty ("id", "");
    rateEntry->setProperty ("disabled", false);
    // juce::var counts references to the object it is given, so release passes the ownership on. A
    // unique_ptr that kept it would delete it a second time.
    rateTarget = std::make_unique<DrawingTarget> (juce::var (rateEntry.release()));
    rateTarget->onClick = [this] { choose (ids::division, *rateTarget); };
    if (const auto* texts = face["texts"].getArray())
        for (const auto& text : *texts)
            if (text["owner"].toString() == "filter.parameter.division.control")
            {
                // The first text owned by the division control decides the place. If none matches,
                // the target keeps empty bounds and cannot be clicked.
                rateTarget->setBounds (drawing::readRect (text["box"]).toNearestInt());
                break;
            }
    canvas.addAndMakeVisible (*rateTarget);
}

// Takes the first two slider entries by position: index 0 is the depth slider the timer switches
// on and off, index 1 is mix. The face's table must keep that order.
void Editor::buildSliders()
{
    const auto entries = drawing::faceValue()["sliders"];
    for (size_t i = 0; i < 2; ++i)
    {
        const auto entry = drawing::at (entries, (int) i);
        auto& s = *(sliders[i] = std::make_unique<kit::ControlSlider>());
        sliderAttachments[i] = drawing::setUpFaceSlider (s, processor, entry, false, sliderLook);
        // As thick as the drawn thumb, so a press anywhere on it lands.
        const auto bounds = drawing::readRect (entry["bounds"]);
        // The height is fixed at 38 about the entry's vertical centre, whatever height the entry
        // gives: a centre at 500 yields 481 to 519.
        s.setBounds (
            juce::Rectangle<float> (bounds.getX(), bounds.getCentreY() - 19.0f, bounds.getWidth(), 38.0f)
                .toNearestInt());
        canvas.addAndMakeVisible (s);
    }
}

// The regions vector owns the markers, as adding a component by reference leaves its lifetime to
// the caller.
void Editor::buildRegions()
{
    if (const auto* entries = drawing::faceValue()["regions"].getArray())
        for (const auto& entry : *entries)
            canvas.addAndMakeVisible (*regions.emplace_back (drawing::makeRegionMarker (entry)));
}

// Values are in plain units, not 0 to 1: an index for a choice, 0 or 1 for a switch, percent for
// depth and mix.
float Editor::raw (const juce::String& id) const
{
    return drawing::rawValueOf (processor.parameterState(), id);
}

// Takes the same plain units that raw returns, so callers can read, change and write back without
// converting.
void Editor::setParameter (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value);
}

// Labels must match the face's table exactly, since the label alone picks the action and an
// unknown one leaves the target without a click. "Off" writes only the modulation choice and
// "Modulation enabled" only the switch, so switching off and on again brings the chosen source
// back.
void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    // The click handlers outlive this call. Each target sits behind a unique_ptr, so the pointer
    // stays good when the vector grows.
    auto* t = &target;
    // Captured indices and steps are fixed at wiring, whereas raw is read at the click, so
    // repeated clicks add up. jlimit holds the ends: resonance 3.98 plus 0.035 becomes 4.0, and
    // Increase Slope at 1 stays at 1.
    if (typeLabels.contains (label))
        target.onClick = [this, index = typeLabels.indexOf (label)]
        { setParameter (ids::type, (float) index); };
    else if (modulationLabels.contains (label))
        target.onClick = [this, index = modulationLabels.indexOf (label)]
        { setParameter (ids::modulation, (float) index); };
    else if (label == "Modulation enabled")
        target.onClick = [this]
        { setParameter (ids::modEnabled, raw (ids::modEnabled) <= 0.5f ? 1.0f : 0.0f); };
    else if (label == "Slope")
        target.onClick = [this] { setParameter (ids::slope, 1.0f - raw (ids::slope)); };
    else if (label == "Increase Slope" || label == "Decrease Slope")
        target.onClick = [this, step = label.startsWith ("Increase") ? 1.0f : -1.0f]
        { setParameter (ids::slope, juce::jlimit (0.0f, 1.0f, raw (ids::slope) + step)); };
    else if (label == "Increase Resonance" || label == "Decrease Resonance")
        target.onClick = [this, step = label.startsWith ("Increase") ? 0.035f : -0.035f]
        { setParameter (ids::resonance, juce::jlimit (0.5f, 4.0f, raw (ids::resonance) + step)); };
    else if (label == "Resonance")
        target.onClick = [this, t] { enterResonance (*t); };
    else if (presetLabels.contains (label))
        presets::wirePresetButton (
            target, label, *this,
            { presets.library.get(), presets.compare.get(), nullptr, [this] { canvas.repaint(); } });
    else if (label == "Main routing" || label == "Parallel routing")
        target.onClick = [this, value = label.startsWith ("Main") ? 0.0f : 1.0f]
        { setParameter (ids::routing, value); };
    else if (label == "Pre FX routing" || label == "Post FX routing")
        target.setTooltip (noStageTip);
    else if (label == "More options")
    {
        // The hook and the menu's own callback both end in applyMenuChoice, so an answer acts the
        // same whichever way it arrives.
        drawing::hook (target, [this] (int n) { applyMenuChoice (n); });
        target.onClick = [this, t]
        {
            // The menu is built anew on each click, so its bypass state is the present one.
            plugin::showMenuAsync (drawing::moreOptionsMenu (*this, raw (ids::bypass) > 0.5f,
                                                             [this] (int n) { applyMenuChoice (n); }),
                                   *t, &look);
        };
    }
    else if (label == "Appearance settings")
        target.onClick = [this, t] { plugin::addThemeMenu (*t, *this); };
}

void Editor::choose (const juce::String& parameterId, juce::Component& component)
{
    plugin::choose (*this, processor.parameterState(), parameterId, component,
                    [this, parameterId] (int result)
                    {
                        // Menu results count from 1 and 0 means the menu was dismissed, so result
                        // 3 sets index 2 and a dismissal changes nothing.
                        if (result > 0)
                            setParameter (parameterId, (float) (result - 1));
                    });
}

void Editor::setResonanceFromText (const juce::String& text)
{
    // An empty result means the text held no usable number. It must not be read as 0, which would
    // move the resonance to its lower end.
    if (const auto value = typedResonance (text))
        setParameter (ids::resonance, *value);
}

// Opens the entry with the present value filled in. The answer goes through setResonanceFromText,
// so typed text is parsed in one place.
void Editor::enterResonance (juce::Component& component)
{
    drawing::enterText (*this, component,
                        { 120, 8, "0123456789.", drawing::formatNumber (raw (ids::resonance), 4) },
                        [this] (const juce::String& text) { setResonanceFromText (text); });
}

// Answers are dropped when there is no preset library, because the processor's routine takes it by
// reference.
void Editor::applyMenuChoice (int result)
{
    if (presets.library != nullptr)
        processor.applyMenuChoice (*presets.library, result);
}

// Returns an index despite its name, so callers can tell the sources apart: depth needs any
// nonzero value, rate needs 1 or 2. Both a cleared switch and the source "Off" give 0.
int Editor::isModulationActive() const
{
    return raw (ids::modEnabled) <= 0.5f ? 0 : juce::roundToInt (raw (ids::modulation));
}

// The rate target lives outside the targets vector and needs its own case. Otherwise the first
// target of that name wins, and an unknown label gives null, which callers must check.
DrawingTarget* Editor::findTarget (const juce::String& label) const
{
    if (label == "Rate")
        return rateTarget.get();
    for (const auto& target : targets)
        if (target->getName() == label)
            return target.get();
    return nullptr;
}

FaceState Editor::faceState() const
{
    FaceState state;
    state.type = juce::roundToInt (raw (ids::type));
    // Packs the switch into the lowest bit and the source above it, so the face can show a chosen
    // source even while modulation is off. Follow switched on gives 1 + 2 * 3 = 7, LFO switched
    // off gives 2.
    state.mod = (raw (ids::modEnabled) > 0.5f ? 1 : 0) + 2 * juce::roundToInt (raw (ids::modulation));
    state.ab = presets.compare != nullptr ? presets.compare->activeSlot() : 0;
    if (auto* cutoff = processor.parameterState().getParameter (ids::cutoff))
        state.cutoffNormalised = cutoff->getValue();
    state.routing = juce::roundToInt (raw (ids::routing));
    return state;
}

// Paints from the back to the front: the face's layers with the live slots among them, then the
// texts, then the routing markers.
void Editor::paintCanvas (juce::Graphics& g)
{
    const auto state = faceState();
    const auto face = drawing::faceValue();
    const int active = isModulationActive();
    drawing::FaceLayerPass pass;
    // The same four keys that textColour uses, so layers and text colours change together. A new
    // key has to be added in both places.
    pass.keys = {
        { "type", state.type }, { "mod", state.mod }, { "ab", state.ab }, { "routing", state.routing }
    };
    pass.slots = true;
    // Called for the named slots in the layers, such as "graph" or "slider0"; a name that fits no
    // branch paints nothing. It captures locals by reference, so the pass must not outlive this
    // call.
    pass.slotPainter = [&] (juce::Graphics& sg, const juce::String& name, const juce::var&)
    {
        if (name == "graph")
            paintGraph (sg, face["graph"], raw (ids::cutoff), raw (ids::resonance), state.type,
                        juce::roundToInt (raw (ids::slope)), handle.hasKeyboardFocus (false));
        else if (name.startsWith ("slider"))
        {
            // Clamped because there are two sliders: a slot named "slider5" would paint slider 1
            // instead of reading past the array.
            const int index = juce::jlimit (0, 1, slotNumber (name));
            const auto& s = *sliders[(size_t) index];
            const auto range = s.getRange();
            // Gives the painter the thumb's place as 0 to 1, so 50 on a range of 0 to 100 is 0.5.
            // The floor on the length prevents a division by zero on an empty range.
            paintSlider (sg, face["sliderStyle"], drawing::at (face["sliders"], index),
                         (s.getValue() - range.getStart()) / juce::jmax (1.0e-9, range.getLength()),
                         sliderIsActive (index, active), s.hasKeyboardFocus (false));
        }
        else if (name.startsWith ("meter"))
        {
            const int index = slotNumber (name);
            paintMeter (sg, drawing::at (face["meters"], index), index == 0 ? inputMeter : outputMeter);
        }
    };
    drawing::paintFaceLayers (g, pass);
    paintTexts (g, state);

    g.setColour (inkOf (face["sliderStyle"]["accent"]));
    g.setFont (kit::pluginUiFont (20.0f, false));
    // The marker starts 15 left of the target, outside its bounds. The clip test therefore grows
    // the bounds by 24, or a repaint of just that strip would lose the marker.
    for (const auto& target : targets)
        if (target->getButtonText().endsWith (" routing") &&
            drawing::clipIntersects (g, target->getBounds().toFloat().expanded (24.0f)))
            g.drawText (juce::String::fromUTF8 ("\xe2\x80\xba"),
                        juce::Rectangle<int> (target->getX() - 15, target->getY() + 20, 20, 27),
                        juce::Justification::centredLeft, false);
}

// Draws the face's texts, replacing the readouts, the slope and the preset name by live values and
// leaving the others as the table has them.
void Editor::paintTexts (juce::Graphics& g, const FaceState& state)
{
    const auto face = drawing::faceValue();
    const auto* items = face["texts"].getArray();
    if (items == nullptr)
        return;
    const auto variants = face["textVariants"];
    auto& tree = processor.parameterState();
    const auto choiceText = [&tree] (const char* id)
    {
        auto* parameter = tree.getParameter (id);
        return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
    };
    for (int i = 0; i < items->size(); ++i)
    {
        const auto& item = items->getReference (i);
        const float x = drawing::readFloat (item["x"]), y = drawing::readFloat (item["y"]);
        const float w = drawing::readFloat (item["width"]), h = drawing::readFloat (item["height"]);
        // Live text may reach beyond its designed box, hence the margins. A 300 wide centred box
        // sticks out by at most 150 a side, and the percent readouts start at most 176 left of x,
        // so 200 covers both.
        if (!drawing::clipIntersects (g, { x - 200.0f, y - 10.0f, w + 400.0f, h + 20.0f }))
            continue;
        const auto owner = item["owner"].toString();
        const bool readout = (bool) item["readout"];
        auto text = item["text"].toString();
        juce::Rectangle<float> area (x, y, w + 32.0f, h);
        auto justification = juce::Justification::centredLeft;
        bool fitted = !readout;
        // The order of the branches matters. Known readouts come first, then any text with an
        // "align" entry keeps its own wording and box, so the slope and preset branches are
        // reached only by items without one.
        if (readout && owner == "filter.region.cutoff")
        {
            text = cutoffText (raw (ids::cutoff));
            area = centredBox (x, y, w, h, 300.0f);
            justification = juce::Justification::centred;
        }
        else if (readout && owner == "filter.parameter.resonance.control")
            text = drawing::formatNumber (raw (ids::resonance), 4);
        else if (readout && owner == "filter.parameter.division.control")
            text = choiceText (ids::division);
        else if (readout && (owner == "filter.parameter.depth" || owner == "filter.parameter.mix"))
        {
            text = drawing::formatNumber (raw (owner.endsWith ("depth") ? ids::depth : ids::mix), 2) + " %";
            // The right edge stays at x + w + 24 and longer numbers grow to the left. With x 100
            // and w 60 the box runs from -16 to 184.
            area = { x + w + 24.0f - 200.0f, y, 200.0f, h };
            justification = juce::Justification::centredRight;
        }
        else if (const auto align = item["align"].toString(); align.isNotEmpty())
        {
            // Placed by the table as designed, in the font's own width.
            area = { x, y, w, h };
            // Any alignment other than "centre" or "right" counts as left.
            justification = align == "centre"  ? juce::Justification::centred
                            : align == "right" ? juce::Justification::centredRight
                                               : juce::Justification::centredLeft;
            fitted = false;
        }
        else if (owner == "filter.parameter.slope.control")
        {
            text = choiceText (ids::slope);
            area = centredBox (x, y, w, h, 300.0f);
            justification = juce::Justification::centred;
        }
        else if (owner == "filter.preset" && !text.containsChar ((juce::juce_wchar) 0x2304))
        {
            // Items of this owner that contain the character tested above keep their own text, so
            // only the name itself is replaced. Without a library the name is empty.
            text = presets.library != nullptr ? presets.library->currentName() : juce::String();
            area = centredBox (x, y, w, h, 300.0f);
            justification = juce::Justification::centred;
        }
        // The position in the texts array is the key into the variants, so the two tables must be
        // kept in the same order.
        const auto colour = textColour (item, i, variants, state);
        g.setColour (colour);
        if (owner == "filter.parameter.division.control")
        {
            const auto box = drawing::readRect (item["box"]);
            const float right = box.getRight(), cy = box.getCentreY();
            // Drawn in the text's colour, set just above, at the right end of the box that also
            // places the rate target. With right 300 and cy 100 it runs through (279, 98), (284,
            // 103) and (289, 98).
            juce::Path chevron;
            chevron.startNewSubPath (right - 21.0f, cy - 2.0f);
            chevron.lineTo (right - 16.0f, cy + 3.0f);
            chevron.lineTo (right - 11.0f, cy - 2.0f);
            g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
        }
        // The designed width is passed on only for fitted, left-aligned text; the other cases pass
        // 0.
        const bool left = justification == juce::Justification::centredLeft;
        drawing::paintSymbolGlyph (g, text, area, drawing::fontFromSpecCached (item), justification,
                                   fitted && left ? w : 0.0f);
    }
}

void Editor::lookAndFeelChanged()
{
    // The tick's hash covers parameter values and the preset name but not the look, so a change of
    // look has to ask for its own repaint.
    canvas.repaint();
}

// Covers the processor's whole parameter list, so even one the face does not show causes a
// repaint. The preset name is added because it can change while the values stay equal.
std::uint64_t Editor::parameterHash() const
{
    drawing::FaceHash hash;
    for (const auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    hash.addText (presets.library != nullptr ? presets.library->currentName() : juce::String());
    return hash.value();
}

// Multiplying by 4 before rounding gives quarter-decibel steps: -12.0 and -12.1 both become -48,
// while -12.2 becomes -49. Smaller movements cause no repaint.
std::uint64_t Editor::meterHash() const
{
    drawing::FaceHash hash;
    hash.addRounded (4.0 * drawing::meterDecibels (inputMeter));
    hash.addRounded (4.0 * drawing::meterDecibels (outputMeter));
    return hash.value();
}

void Editor::repaintArea (juce::Rectangle<int> area)
{
    drawing::repaintWatched (canvas, area, repaintWatch);
}

void Editor::timerCallback()
{
    const int active = isModulationActive();
    // Rate applies to LFO and Env only. Follow, index 3, leaves it disabled but keeps depth
    // enabled.
    rateTarget->setEnabled (active == 1 || active == 2);
    sliders[0]->setEnabled (active != 0);
    // A rising peak shows at once and a falling one decays by 0.86 per tick, so 1.0 followed by
    // silence reads 0.86, then about 0.74. Relaxed loads are enough, since no other data is read
    // on the strength of these numbers.
    inputMeter = std::max (processor.inputPeak.load (std::memory_order_relaxed), inputMeter * 0.86);
    outputMeter = std::max (processor.outputPeak.load (std::memory_order_relaxed), outputMeter * 0.86);

    const auto parameters = parameterHash();
    const auto meters = meterHash();
    ++tickCount;
    // paintedOnce forces the first repaint, as a hash could happen to equal the initial 0.
    if (paintedOnce && parameters == parameterSignature)
    {
        if (tickCount % 3 == 0 && meters != meterSignature)
        {
            // The signature is stored only when the meters are repainted. A change seen on tick 4
            // therefore still differs on tick 6 and is not lost.
            meterSignature = meters;
            repaintArea (meterArea (drawing::faceValue()["layers"]));
        }
        return;
    }
    paintedOnce = true;
    parameterSignature = parameters;
    // The whole face includes the meters, so their signature is stored too. Otherwise a later
    // third tick would repaint them for a reading already shown.
    meterSignature = meters;
    repaintArea ({ 0, 0, (int) faceWidth, (int) faceHeight });
}
} // namespace corvane::filter
