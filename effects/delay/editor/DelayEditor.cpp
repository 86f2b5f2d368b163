/*
 * Builds the Delay editor from a scene resource and keeps it in step with the processor. The
 * constructor turns the theme's knob, display, target and region records into child components of
 * one canvas, and hangs a hidden overlay panel on top. Clicks and menu answers run through actions
 * wired by record id or label, and parameter writes from them go through setValue. A 30 Hz timer
 * compares parameter values, preset name and peaks with the last ones seen and repaints what
 * changed. Painting lays a keyed backdrop first, then the disabled knobs and the live readout
 * texts.
 */
#include "effects/delay/editor/DelayEditor.h"

#include "effects/delay/DelayParameters.h"
#include "effects/delay/editor/DelayReadouts.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <algorithm>
#include <cmath>

namespace corvane::delay
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

// The scene is loaded on the first call and shared by every open editor. Displays keep references
// into its root, so it has to outlive them, which the static storage ensures.
const drawing::Scene& delayScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&face::getNamedResource, false);
    return scene;
}

namespace
{
/** Scene knobs the face names by their display name, bound here to a parameter; dragging one
    switches its module on. */
struct AdditionalControl
{
    // Compared exactly with the "parameter" text of a knob record; a changed spelling in the scene
    // leaves that knob unbound.
    const char* name;
    // The tail of a readout's knob id: "delay.unmapped.mod-amount" is looked up here as
    // "mod-amount".
    const char* slug;
    // The parameter id the knob drives and the readout shows.
    const char* parameter;
    const char* moduleSwitch; // may be empty
};

// Several rows share one switch, so dragging Tone, Drive, Age or Flutter turns the same satOn on.
// Rows with an empty switch change nothing but their own parameter.
constexpr AdditionalControl additionalControls[] = {
    { "Master gain", "master-gain", ids::masterGain, "" },
    { "Output gain", "output-gain", ids::outputGain, "" },
    { "Delay width", "delay-width", ids::width, ids::widthOn },
    { "Tone", "tone", ids::tone, ids::satOn },
    { "Drive", "drive", ids::drive, ids::satOn },
    { "Age", "age", ids::age, ids::satOn },
    { "Flutter", "flutter", ids::flutter, ids::satOn },
    { "Damping", "damping", ids::damping, "" },
    { "Modulation width", "modulation-width", ids::modWidth, ids::modOn },
    { "Mod amount", "mod-amount", ids::modAmount, ids::modOn },
    { "Duck threshold", "duck-threshold", ids::duckThreshold, ids::duckOn },
    { "Duck amount", "duck-amount", ids::duckAmount, ids::duckOn },
    { "Duck release", "duck-release", ids::duckRelease, ids::duckOn },
};

// Returns a pointer into the constant table, or null when the knob isn't one of these; callers use
// null to choose another treatment.
const AdditionalControl* additionalByName (const juce::String& name)
{
    for (const auto& control : additionalControls)
        if (name == control.name)
            return &control;
    return nullptr;
}

const AdditionalControl* additionalBySlug (const juce::String& slug)
{
    for (const auto& control : additionalControls)
        if (slug == control.slug)
            return &control;
    return nullptr;
}

// Displays are recognised by the exact size of their view box, with its origin at 0, 0. Resizing
// one in the scene without changing the matching numbers in buildDisplays makes it fail the test.
bool isViewBox (const juce::var& display, float width, float height)
{
    const auto box = drawing::readRect (display["viewBox"]);
    return box == juce::Rectangle<float> (0.0f, 0.0f, width, height);
}

// Lets callers loop over a scene node that may be absent or not an array: such a node gives an
// empty list.
const juce::Array<juce::var>& itemsOf (const juce::var& node)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const juce::Array<juce::var> none;
    const auto* items = node.getArray();
    return items != nullptr ? *items : none;
}

/** The readouts the timer compares to decide a repaint of the face. */
constexpr const char* polledIds[] = {
    ids::time,        ids::feedback, ids::mix,        ids::lowCut,        ids::highCut,
    ids::modRate,     ids::modDepth, ids::tap1,       ids::tap2,          ids::tap3,
    ids::tap4,        ids::tapCount, ids::masterGain, ids::outputGain,    ids::width,
    ids::damping,     ids::modWidth, ids::modAmount,  ids::duckThreshold, ids::duckAmount,
    ids::duckRelease, ids::tone,     ids::drive,      ids::age,           ids::flutter,
};
} // namespace

// The order of steps matters: the canvas callbacks are set before the knobs and the overlay
// receive canvas.values, the preset library exists before refreshLabel reads it, and the timer
// starts last, once the overlay and displays it uses are in place.
Editor::Editor (Processor& owner)
    : AudioProcessorEditor (owner)
    , delay (owner)
    , lookScope (*this)
{
    sizing = std::make_unique<plugin::EditorSize> (
        *this, owner.parameterState(),
        plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth, defaultHeight });
    const auto& scene = delayScene();
    const auto design = drawing::Scene::designSize (scene.root);
    canvas.setComponentID ("delay.face");
    canvas.setSize ((int) design.x, (int) design.y);
    canvas.painter = [this] (juce::Graphics& g) { paintScene (g); };
    // Scene conditions ask for values through this callback, which also answers the "category" id
    // that isn't a parameter.
    canvas.values = [this] (const juce::String& id) { return choiceIndex (id); };
    addAndMakeVisible (canvas);

    library = delay.buildPresets();
    refreshLabel();
    buildKnobs();
    buildDisplays();
    buildTargets();

    // Held as a raw pointer and released by deleteOverlayPanel in the destructor. It is added with
    // addChildComponent, so it starts hidden until toggleOverlay shows it.
    overlay = new drawing::OverlayPanel (
        &delayScene, delay.parameterState(), canvas.values,
        [] (const juce::String& id, float value) { return valueText (id, value); },
        [this] (const juce::String& name, juce::Component&)
        {
            // The control's name only has to contain the parameter id. The first id found wins and
            // ends the callback, so the Close test is reached only when none matched.
            for (const char* id : { ids::pingPong, ids::hostTempo, ids::midiTap })
                if (name.contains (id))
                    return toggle (id);
            if (name == "overlay.Close")
                toggleOverlay();
        });
    canvas.addChildComponent (overlay);

    // Collects each parameter that a "when" condition of the theme or its overlay depends on, once
    // each. backdropKey builds on this list, so a condition missing from it would not refresh the
    // backdrop when its parameter changes.
    const auto theme = drawing::themeOf (scene.root);
    for (const auto& node : { theme, theme["overlay"] })
        for (const char* list : { "layers", "texts" })
            for (const auto& item : itemsOf (node[list]))
                if (item["when"].isObject())
                    conditionIds.addIfNotAlreadyThere (item["when"]["param"].toString());

    // Primes the comparison so that the first timer tick doesn't take the starting values for a
    // change.
    lastValues = polledValues();
    resized();
    // The rate also sets the speed of the meter's hold, which falls by 0.6 dB a tick: 30 ticks
    // make 18 dB a second.
    startTimerHz (30);
}

Editor::~Editor()
{
    // Stopped first, because timerCallback uses the overlay and the master pointer, and both
    // objects are destroyed below.
    stopTimer();
    sizing.reset();
    // The overlay goes while the canvas, its parent, still exists; the pointer is then cleared
    // because other methods test it for null.
    deleteOverlayPanel (&canvas, overlay);
    overlay = nullptr;
    regions.clear();
    displays.clear();
    targets.clear();
    knobs.clear();
}

// Returns the first target of that name, or null. The editor keeps ownership, so the pointer is
// good only as long as the target list is.
drawing::Target* Editor::findTarget (const juce::String& targetLabel) const
{
    for (const auto& target : targets)
        if (target->getName() == targetLabel)
            return target.get();
    return nullptr;
}

drawing::Knob* Editor::findKnob (const juce::String& parameterId) const
{
    for (const auto& knob : knobs)
        if (knob->parameterId == parameterId)
            return knob.get();
    return nullptr;
}

// Gives the whole-number position of a stepped parameter, or 0 for an unknown id.
int Editor::choiceIndex (const juce::String& id) const
{
    // With no category chosen the search finds nothing, and jmax turns its -1 into 0.
    if (id == "category")
        return juce::jmax (0, presetCategories().indexOf (category));
    const auto* raw = delay.parameterState().getRawParameterValue (id);
    // Rounded rather than cut off, so a stored 1.9999 still counts as choice 2.
    return raw != nullptr ? (int) std::lround (raw->load()) : 0;
}

// A record becomes a live knob in two cases: its name is in the additional table, even if it is
// marked disabled, or it is enabled and its id holds ".parameter.". Others get no component;
// paintScene draws the disabled ones as a still picture.
void Editor::buildKnobs()
{
    const auto& records = itemsOf (drawing::themeOf (delayScene().root)["knobs"]);
    for (int i = 0; i < records.size(); ++i)
    {
        const auto& record = records.getReference (i);
        const auto* additional = additionalByName (record["parameter"].toString());
        const bool disabled = (bool) record["disabled"];
        std::unique_ptr<drawing::Knob> knob;
        if (additional != nullptr)
        {
            // Copies of a juce::var share the same object, so the record is cloned before its id
            // is replaced; otherwise the shared scene would change for every editor.
            auto bound = record.clone();
            bound.getDynamicObject()->setProperty ("id", juce::String ("delay.parameter.") +
                                                             additional->parameter + ".control");
            knob = std::make_unique<drawing::Knob> (&delayScene, delay.parameterState(), bound,
                                                    juce::Point<float>(), false, i, canvas.values);
            if (*additional->moduleSwitch != 0)
            {
                const juce::String moduleSwitch (additional->moduleSwitch);
                // Grabbing the knob turns its module on at once, before the value moves. The
                // switch id is captured as its own String.
                knob->slider.onDragStart = [this, moduleSwitch] { setValue (moduleSwitch, 1.0f); };
            }
        }
        else if (!disabled && record["id"].toString().contains (".parameter."))
            knob = std::make_unique<drawing::Knob> (&delayScene, delay.parameterState(), record,
                                                    juce::Point<float>(), false, i, canvas.values);
        if (knob == nullptr)
            continue;
        knob->setBounds (drawing::readRect (record["ringBounds"]).toNearestInt());
        canvas.addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }
}

// The kind of display is chosen by id suffix for the repeats and by view box for the rest; a node
// that matches none is skipped.
void Editor::buildDisplays()
{
    const auto& root = delayScene().root;
    int tapNumber = 0;
    for (const auto& node : itemsOf (drawing::themeOf (root)["displays"]))
    {
        std::unique_ptr<juce::Component> display;
        const auto bounds = drawing::readRect (node["bounds"]);
        if (node["id"].toString().endsWith (".display.repeats"))
            display = std::make_unique<RepeatsDisplay> (delay, node, root);
        else if (isViewBox (node, 90.0f, 180.0f))
        {
            auto meter = std::make_unique<MasterDisplay> (delay, node, root);
            // A non-owning pointer taken before the move. The object stays at the same address
            // when ownership passes to the displays list.
            master = meter.get();
            display = std::move (meter);
        }
        else if (isViewBox (node, 290.0f, 125.0f))
            display = std::make_unique<ToneDisplay> (delay, node, root);
        else if (isViewBox (node, 24.0f, 112.0f))
        {
            // Tap sliders are numbered in scene order, so the first 24 by 112 node drives tap1. A
            // fifth or later one gets an empty parameter id, which keeps the index inside the
            // four-entry array.
            ++tapNumber;
            const char* tapIds[] = { ids::tap1, ids::tap2, ids::tap3, ids::tap4 };
            auto slider = std::make_unique<TapSlider> (delay, tapNumber <= 4 ? tapIds[tapNumber - 1] : "",
                                                       bounds.toNearestInt(),
                                                       "Tap " + juce::String (tapNumber) + " position", root);
            taps.push_back (slider.get());
            // Kept in the same order as taps; paintScene uses these centres to find which tap a
            // SPAN text belongs to.
            tapCentres.push_back (bounds.getCentreX());
            display = std::move (slider);
        }
        if (display == nullptr)
            continue;
        display->setBounds (bounds.toNearestInt());
        canvas.addAndMakeVisible (*display);
        displays.push_back (std::move (display));
    }
}

// Ids are tested before labels, and wireTarget handles what is left. A target that nobody wires is
// still added to the canvas, but with no action or tooltip.
void Editor::buildTargets()
{
    for (const auto& record : itemsOf (drawing::themeOf (delayScene().root)["targets"]))
    {
        const auto id = record["id"].toString();
        // Input records of a parameter get no click target here.
        if (record["role"].toString() == "input" && id.contains (".parameter."))
            continue;
        auto target = std::make_unique<drawing::Target> (&delayScene, record, juce::Point<float>());
        // Capturing this reference in the action is sound because the target lives on the heap:
        // moving its unique_ptr into the list doesn't move the target, and the action is a member
        // of it.
        auto& t = *target;
        const auto targetLabel = record["label"].toString();
        if (id == "delay.parameter.division.control" || id == "delay.parameter.feel.control")
        {
            const auto parameter = drawing::parameterIdOf (id);
            t.action = [this, parameter, &t] { choose (parameter, t); };
        }
        else if (id == "delay.parameter.sync.control" || id == "delay.parameter.pattern.control")
        {
            const auto parameter = drawing::parameterIdOf (id);
            t.action = [this, parameter] { toggle (parameter); };
        }
        else if (id == "delay.parameter.tapCount.control")
            t.action = [this, &t] { chooseSteps (t); };
        else if (id == "delay.settings")
            t.action = [this] { toggleOverlay(); };
        else if (targetLabel == "More controls")
            t.action = [this, &t] { moreMenu (t); };
        else
            wireTarget (t, targetLabel);
        // Runs after the wiring, since whether an action was set decides it.
        if (t.action)
        {
            t.resetState();
            t.setTooltip (targetLabel);
        }
        canvas.addAndMakeVisible (t);
        targets.push_back (std::move (target));
    }
    // Regions draw nothing and let the mouse through to what lies below; they only give an area of
    // the scene a component id and bounds.
    for (const auto& record : itemsOf (drawing::themeOf (delayScene().root)["regions"]))
    {
        auto region = std::make_unique<juce::Component>();
        region->setInterceptsMouseClicks (false, false);
        region->setComponentID (record["id"].toString());
        region->setBounds (drawing::readRect (record["bounds"]).toNearestInt());
        canvas.addAndMakeVisible (*region);
        regions.push_back (std::move (region));
    }
}

// Matches the label against each group in turn, and the first match wins. An unknown label leaves
// the action empty, which buildTargets checks afterwards.
void Editor::wireTarget (drawing::Target& target, const juce::String& targetLabel)
{
    static const std::pair<const char*, const char*> switches[] = {
        { "Feedback enable", ids::feedbackOn }, { "Filter enable", ids::filterOn },
        { "Modulation enable", ids::modOn },    { "Ducking enable", ids::duckOn },
        { "Saturation enable", ids::satOn },    { "Width enable", ids::widthOn },
    };
    for (const auto& [name, id] : switches)
        if (targetLabel == name)
        {
            const juce::String parameter (id);
            target.action = [this, parameter] { toggle (parameter); };
            return;
        }
    static const juce::StringArray shapes { "Sine", "Triangle", "Square", "Random" };
    // Example: "Modulation Square" leaves "Square", index 2, so modShape is set to 2. The list
    // order must therefore follow the parameter's choices. "Modulation enable" never gets here, as
    // the switches above have returned.
    if (targetLabel.startsWith ("Modulation ") &&
        shapes.contains (targetLabel.fromFirstOccurrenceOf (" ", false, false)))
    {
        const auto shape = shapes.indexOf (targetLabel.fromFirstOccurrenceOf (" ", false, false));
        target.action = [this, shape] { setValue (ids::modShape, (float) shape); };
        return;
    }
    static const std::pair<const char*, const char*> menus[] = { { "Mod target", ids::modTarget },
                                                                 { "Character type", ids::character },
                                                                 { "Output mode", ids::outputMode } };
    for (const auto& [name, id] : menus)
        if (targetLabel == name)
        {
            const juce::String parameter (id);
            target.action = [this, parameter, &target] { choose (parameter, target); };
            return;
        }
    if (targetLabel == "Randomise taps")
        target.action = [this]
        {
            // The draws lie from 0.05 up to 0.95 and are sorted so the taps run forward in time.
            // Draws of 0.30, 0.302 and 0.80 give tap1 0.30, tap2 0.31 (pushed 0.01 past the first
            // draw) and tap3 0.80. The last tap is fixed at 1, and the pattern is switched on with
            // all four taps.
            float r[3];
            for (auto& value : r)
                value = 0.05f + 0.9f * random.nextFloat();
            std::sort (std::begin (r), std::end (r));
            setValue (ids::tap1, juce::jlimit (0.05f, 0.9f, r[0]));
            setValue (ids::tap2, juce::jlimit (0.06f, 0.95f, juce::jmax (r[0] + 0.01f, r[1])));
            setValue (ids::tap3, juce::jlimit (0.07f, 0.97f, juce::jmax (r[1] + 0.01f, r[2])));
            setValue (ids::tap4, 1.0f);
            setValue (ids::tapCount, 4.0f);
            setValue (ids::pattern, 1.0f);
        };
    else if (targetLabel == "Clear taps")
        target.action = [this]
        {
            // Restores four even steps of a quarter. The pattern switch keeps its state.
            const std::pair<const char*, float> cleared[] = { { ids::tap1, 0.25f },
                                                              { ids::tap2, 0.5f },
                                                              { ids::tap3, 0.75f },
                                                              { ids::tap4, 1.0f },
                                                              { ids::tapCount, 4.0f } };
            for (const auto& [id, value] : cleared)
                setValue (id, value);
        };
    else if (targetLabel == "Previous preset" || targetLabel == "Next preset")
    {
        const bool next = targetLabel == "Next preset";
        target.action = [this, next]
        {
            const auto refresh = [this] { refreshLabel(), repaintFace(); };
            if (next)
                presets::nextInCategory (*library.library, category, refresh);
            else
                presets::previousInCategory (*library.library, category, refresh);
        };
    }
    else if (targetLabel == "Preset")
        target.action = [this, &target]
        {
            // The menu can answer after the editor has been closed; the SafePointer is null by
            // then and the answer does nothing.
            juce::Component::SafePointer<Editor> safe (this);
            presets::showPresetMenu (
                target, *library.library,
                [safe]
                {
                    if (safe != nullptr)
                        safe->refreshLabel(), safe->repaintFace();
                },
                presets::presetsInSelectedCategory (*library.library, category));
        };
    else if (targetLabel.startsWith ("Category "))
    {
        const auto name = targetLabel.fromFirstOccurrenceOf (" ", false, false);
        target.action = [this, name]
        {
            // Clicking the category already selected clears it, just as "All" does. An empty
            // string stands for no category.
            category = name == "All" || name == category ? juce::String() : name;
            refreshLabel();
            repaintFace();
        };
    }
    else if (targetLabel == "Section TIME")
        target.action = [this]
        {
            // This label only closes the overlay; it never opens it.
            if (overlay->isVisible())
                toggleOverlay();
        };
}

// Menu items count from 1 because 0 means the menu was dismissed, so item 3 sets choice 2. Picking
// a character also turns satOn on, even if the same character is picked again.
void Editor::choose (const juce::String& parameterId, juce::Component& anchor)
{
    juce::Component::SafePointer<Editor> safe (this);
    showMenu (plugin::choiceMenu (*this, delay.parameterState(), parameterId,
                                  plugin::choiceTexts (delay.parameterState(), parameterId),
                                  [safe, parameterId] (int item)
                                  {
                                      if (safe == nullptr || item < 1)
                                          return;
                                      safe->setValue (parameterId, (float) (item - 1));
                                      if (parameterId == ids::character)
                                          safe->setValue (ids::satOn, 1.0f);
                                  }),
              anchor);
}

// Unlike in choose, the item number is the value itself: item 3 sets three taps.
void Editor::chooseSteps (juce::Component& anchor)
{
    plugin::MenuWithAnswer steps;
    const int current = choiceIndex (ids::tapCount);
    for (int count = 1; count <= 4; ++count)
        steps.menu.addItem (count, juce::String (count), true, count == current);
    juce::Component::SafePointer<Editor> safe (this);
    steps.answer = [safe] (int item)
    {
        if (safe != nullptr && item >= 1)
            safe->setValue (ids::tapCount, (float) item);
    };
    showMenu (std::move (steps), anchor);
}

// The tick marks show the state at the moment the menu opens. Tap tempo and recording are only
// requested from the processor here.
void Editor::moreMenu (juce::Component& anchor)
{
    plugin::MenuWithAnswer more;
    more.menu.addItem (1, "Additional controls", true, overlay->isVisible());
    more.menu.addItem (2, "Tap tempo");
    more.menu.addItem (3, "Record pattern", true, delay.isRecording());
    juce::Component::SafePointer<Editor> safe (this);
    more.answer = [safe] (int item)
    {
        if (safe == nullptr)
            return;
        if (item == 1)
            safe->toggleOverlay();
        else if (item == 2)
            safe->delay.requestTap();
        else if (item == 3)
            safe->delay.requestRecord();
    };
    showMenu (std::move (more), anchor);
}

// Reads above 0.5 as on and writes the opposite; an unknown id is ignored.
void Editor::toggle (const juce::String& parameterId)
{
    const auto* raw = delay.parameterState().getRawParameterValue (parameterId);
    if (raw != nullptr)
        setValue (parameterId, raw->load() > 0.5f ? 0.0f : 1.0f);
}

// Takes the plain value, not the normalised 0..1 one: choice 2 is passed as 2.0f.
void Editor::setValue (const juce::String& parameterId, float plainValue)
{
    drawing::setControlValue (delay, parameterId, plainValue, canvas, overlay);
}

void Editor::toggleOverlay()
{
    overlay->setVisible (!overlay->isVisible());
    // Brought to the front without taking the keyboard focus.
    overlay->toFront (false);
}

// Needs the preset library to be built. The stored name is used both as a readout and as part of
// the backdrop key.
void Editor::refreshLabel()
{
    label = library.library->currentName();
}

void Editor::repaintFace()
{
    ++repaintRequests;
    canvas.repaint();
    if (overlay != nullptr && overlay->isVisible())
        overlay->repaint();
}

// Two conditions a and b at 1 and 0 with the preset Init give "a=1;b=0;Init". Colours are not part
// of the key, which is why lookAndFeelChanged has to clear the cached one.
juce::String Editor::backdropKey() const
{
    juce::String key;
    for (const auto& id : conditionIds)
        key << id << "=" << choiceIndex (id) << ";";
    return key + label;
}

// Each id in polledIds must be a registered parameter, as the pointer is used directly. The
// recording state is appended as one more number, so starting or stopping a recording counts as a
// change too.
std::vector<float> Editor::polledValues() const
{
    std::vector<float> values;
    for (const char* id : polledIds)
        values.push_back (delay.parameterState().getRawParameterValue (id)->load());
    values.push_back (delay.isRecording() ? 1.0f : 0.0f);
    return values;
}

void Editor::timerCallback()
{
    // Taken before the label is refreshed below, so a preset name picked up in this tick enters
    // the key on the next one.
    const auto key = backdropKey();
    bool repaintNeeded = false;
    if (key != lastKey)
    {
        lastKey = key;
        repaintNeeded = true;
    }
    auto values = polledValues();
    if (values != lastValues)
    {
        lastValues = std::move (values);
        refreshLabel();
        repaintNeeded = true;
    }
    if (repaintNeeded)
        repaintFace();
    // These values are compared only while the overlay shows. After a spell hidden, the first tick
    // compares with the values from the last time it was open.
    if (overlay->isVisible())
    {
        std::vector<float> overlayValues;
        for (const char* id : { ids::offset, ids::shift, ids::tempo })
            overlayValues.push_back (delay.parameterState().getRawParameterValue (id)->load());
        if (overlayValues != lastOverlayValues)
        {
            lastOverlayValues = std::move (overlayValues);
            overlay->repaint();
        }
    }
    const float peaks[] = { delay.peakLeft(), delay.peakRight() };
    const bool peaksChanged = peaks[0] != lastPeaks[0] || peaks[1] != lastPeaks[1];
    lastPeaks[0] = peaks[0];
    lastPeaks[1] = peaks[1];
    // Computed on its own line so that tick runs on every callback; placed after the || it would
    // be skipped whenever the peaks changed, and the hold would stop falling.
    const bool holdMoving = master != nullptr && master->tick();
    if (peaksChanged || holdMoving)
        for (auto& display : displays)
            if (auto* meter = dynamic_cast<drawing::DisplayBase*> (display.get());
                meter != nullptr && meter->followsMeters())
                meter->repaint();
}

void Editor::paintScene (juce::Graphics& g)
{
    ++paints;
    const auto& scene = delayScene();
    backdrop.paint (g, scene, canvas.values, backdropKey(), &canvas);
    const auto theme = drawing::themeOf (scene.root);

    for (const auto& record : itemsOf (theme["knobs"]))
        if ((bool) record["disabled"] && additionalByName (record["parameter"].toString()) == nullptr)
        {
            const float minimum = drawing::readFloat (record["minimum"]),
                        maximum = drawing::readFloat (record["maximum"]);
            // A knob from 0 to 100 standing at 25 gives 0.25. A record with no range gives 0
            // instead of dividing by zero.
            const float span = maximum - minimum;
            // The knob's record places it in design units already, as the canvas paints.
            drawing::paintKnobFace (
                g, record, span > 0.0f ? (drawing::readFloat (record["position"]) - minimum) / span : 0.0f);
        }

    // Texts outside the area being repainted are skipped, which keeps a small repaint from
    // redrawing each readout.
    const auto clip = g.getClipBounds().toFloat();
    const auto raw = [this] (const juce::String& id)
    {
        const auto* value = delay.parameterState().getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    };
    for (const auto& text : itemsOf (theme["texts"]))
    {
        if (!(bool) text["readout"] || !canvas.holds (text) ||
            !drawing::sceneTextRect (text).intersects (clip))
            continue;
        const auto knob = text["knob"].toString();
        const auto tag = text["tag"].toString();
        juce::String shown;
        auto justification = juce::Justification::centred;
        bool useBox = true;
        if (knob.contains (".parameter."))
        {
            const auto id = drawing::parameterIdOf (knob);
            shown = valueText (id, raw (id));
        }
        else if (knob.startsWith ("delay.unmapped."))
        {
            // "delay.unmapped.mod-amount" leaves "mod-amount", whose row supplies ids::modAmount
            // for both the value and its format. An unknown slug leaves the text empty, and
            // nothing is drawn.
            if (const auto* additional =
                    additionalBySlug (knob.fromFirstOccurrenceOf ("delay.unmapped.", false, false)))
                shown = valueText (additional->parameter, raw (additional->parameter));
        }
        else if (text["text"].toString().startsWith ("Tape Echo Motion"))
        {
            // The scene's sample preset name marks the place where the current name goes. It is
            // left-aligned and drawn without the text's box.
            shown = label + " " + juce::String::charToString ((juce::juce_wchar) 0x2304);
            justification = juce::Justification::centredLeft;
            useBox = false;
        }
        else if (knob.isEmpty() && tag == "SELECT")
        {
            shown = juce::String (choiceIndex (ids::tapCount));
            justification = juce::Justification::centredLeft;
        }
        else if (knob.isEmpty() && tag == "SPAN")
        {
            // SPAN texts carry no parameter, so the nearest tap slider decides. With sliders
            // centred at 100, 140, 180 and 220, a text at 150 is closest to the second and shows
            // tap2. On a tie the earlier tap stays.
            const float centre = drawing::sceneTextRect (text).getCentreX();
            size_t nearest = 0;
            for (size_t i = 1; i < tapCentres.size(); ++i)
                if (std::abs (tapCentres[i] - centre) < std::abs (tapCentres[nearest] - centre))
                    nearest = i;
            const char* tapIds[] = { ids::tap1, ids::tap2, ids::tap3, ids::tap4 };
            // With no sliders the index is still 0, so the empty list is tested as well; the limit
            // of 4 protects the array.
            if (nearest < 4 && !tapCentres.empty())
                shown = spanText (raw (tapIds[nearest]));
        }
        if (shown.isNotEmpty())
            drawing::paintSceneText (g, text, shown.replaceCharacter ((juce::juce_wchar) 0x3000, ' '), useBox,
                                     justification);
    }
}

// Scales first and moves afterwards, so the origin counts in editor pixels: at scale 0.5 and
// origin 20, 10 the design point 100, 100 lands at 70, 60. The canvas keeps its design size
// throughout.
void Editor::resized()
{
    const auto placement = drawing::placeFace ({ getWidth(), getHeight() },
                                               drawing::Scene::designSize (delayScene().root), 1050.0f);
    canvas.setTransform (juce::AffineTransform::scale (placement.scale)
                             .translated ((float) placement.origin.x, (float) placement.origin.y));
}

void Editor::lookAndFeelChanged()
{
    // Emptying the key makes the next paint see a different one, so the backdrop is drawn again in
    // the new look.
    backdrop.key = {};
    canvas.repaint();
    // JUCE may call this while the overlay doesn't exist.
    if (overlay != nullptr)
        overlay->repaint();
}
} // namespace corvane::delay
