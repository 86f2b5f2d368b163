/*
 * Builds an editor from a scene description and repaints it when its state changes. build creates
 * knobs, click targets and regions on one canvas kept at design size, while resized only changes
 * the canvas's transform. Clicks reach parameters through setParameterValue. A timer hashes the
 * parameters and conditions, repaints everything when the hash moves, and otherwise repaints just
 * the live regions whose values changed. The constructor does not call build, so no controls exist
 * and the timer does not run until it is called.
 */
#include "instruments/guitar/editor/FaceEditor.h"

#include "instruments/guitar/Processor.h"
#include "plugin/drawing/FaceSupport.h"

#include <cmath>

namespace corvane::guitar
{
namespace
{
constexpr std::uint64_t hashStart = 0x14650fb0739d0383ull;
constexpr std::uint64_t hashPrime = 0x100000001b3ull;

// The result depends on order as well as on values, so two parameters swapping their values still
// change the hash.
std::uint64_t mix (std::uint64_t h, std::uint64_t v)
{
    return (h ^ v) * hashPrime;
}

juce::Rectangle<int> roundedBounds (const juce::var& node)
{
    return drawing::readRect (node).toNearestInt();
}

} // namespace

// Wraps the callback in an object with a "choose" method, so it can be stored as a component
// property and called by name. A call without arguments does nothing.
juce::var menuChoice (std::function<void (int)> choose)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setMethod ("choose",
                       [choose = std::move (choose)] (const juce::var::NativeFunctionArgs& call)
                       {
                           if (call.numArguments >= 1)
                               choose ((int) call.arguments[0]);
                           return juce::var();
                       });
    // The var takes over the reference-counted object, hence release rather than get.
    return juce::var (object.release());
}

const char* findEmbeddedFile (EmbeddedLookup lookup, const char* name, int& size)
{
    size = 0;
    if (lookup == nullptr || name == nullptr || *name == 0)
        return nullptr;
    const char* data = lookup (name, size);
    // The lookup may have written a size even when it found nothing; callers get 0 with every
    // null.
    if (data == nullptr)
        size = 0;
    return data;
}

FaceEditor::FaceEditor (Processor& guitar, Config configuration)
    : juce::AudioProcessorEditor (guitar)
    , processor (guitar)
    , config (std::move (configuration))
{
    addAndMakeVisible (canvas);
    plugin::EditorSize::Limits limits;
    // The default size is also the maximum, so the window can only shrink from it.
    limits.defaultWidth = limits.maximumWidth = config.defaultWidth;
    limits.defaultHeight = limits.maximumHeight = config.defaultHeight;
    limits.minimumWidth = config.minimumWidth;
    limits.minimumHeight = config.minimumHeight;
    editorSize = std::make_unique<plugin::EditorSize> (*this, processor.parameterState(), limits);
}

FaceEditor::~FaceEditor()
{
    // The timer stops first so that no callback meets a half-dismantled editor, and editorSize
    // goes while the editor it was built on is still whole. The canvas callbacks capture this and
    // are cleared for the same reason.
    stopTimer();
    editorSize.reset();
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

juce::RangedAudioParameter* FaceEditor::parameterOf (const juce::String& id) const
{
    return id.isEmpty() ? nullptr : processor.parameterState().getParameter (id);
}

void FaceEditor::build()
{
    const auto& scene = config.scene();
    const auto theme = drawing::themeOf (scene.root);
    const auto design = drawing::Scene::designSize (scene.root);

    canvas.setComponentID (config.sceneName);
    canvas.setSize ((int) std::lrint (design.x), (int) std::lrint (design.y));
    canvas.painter = [this] (juce::Graphics& g) { paintCanvas (g); };
    // Set before the knob loop, which hands canvas.values to each knob.
    canvas.values = [this] (const juce::String& name) { return valueOf (name); };

    if (const auto* entries = theme["knobs"].getArray())
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto& node = entries->getReference (i);
            // Disabled knobs and those not tied to a parameter get no control. The index passed on
            // stays the node's place in the theme, so skipped nodes leave gaps in the numbering.
            if ((bool) node["disabled"] || !node["id"].toString().contains (".parameter."))
                continue;
            auto& knob = *knobs.emplace_back (
                std::make_unique<drawing::Knob> (config.scene, processor.parameterState(), node,
                                                 juce::Point<float>(), false, i, canvas.values));
            canvas.addAndMakeVisible (knob);
            knob.setBounds (roundedBounds (node["ringBounds"]));
        }

    if (const auto* entries = theme["displays"].getArray())
        for (const auto& node : *entries)
            buildDisplay (node);

    if (const auto* entries = theme["targets"].getArray())
        for (const auto& node : *entries)
        {
            auto& target = *targets.emplace_back (
                std::make_unique<drawing::Target> (config.scene, node, juce::Point<float>()));
            const auto id = node["id"].toString();
            // wireTarget has first say; the generic binding by id applies only when it returns
            // false.
            if (!wireTarget (target, id, node["label"].toString()))
                bindTarget (target, id);
            canvas.addAndMakeVisible (target);
        }

    std::vector<juce::Component*> regionComponents;
    if (const auto* entries = theme["regions"].getArray())
        for (const auto& node : *entries)
        {
            auto& region = *regions.emplace_back (std::make_unique<juce::Component>());
            region.setComponentID (node["id"].toString());
            // Regions mark places by id and bounds only, so clicks pass through to what lies
            // beneath.
            region.setInterceptsMouseClicks (false, false);
            canvas.addAndMakeVisible (region);
            region.setBounds (roundedBounds (node["bounds"]));
            regionComponents.push_back (&region);
        }

    const auto addCondition = [this] (const juce::var& name)
    {
        const auto text = name.toString();
        if (text.isEmpty() || conditionNames.contains (text))
            return;
        conditionNames.add (text);
        // Grows in step with conditionNames, so one index serves both. A name that is no parameter
        // stores null, and conditionKey then asks conditionValue instead.
        conditionRaw.push_back (processor.parameterState().getRawParameterValue (text));
    };
    for (const auto* list : { theme["layers"].getArray(), theme["texts"].getArray() })
        if (list != nullptr)
            for (const auto& item : *list)
                if (item.hasProperty ("when"))
                    addCondition (item["when"]["param"]);
    if (const auto* entries = theme["knobs"].getArray())
        for (const auto& knob : *entries)
            if (const auto* states = knob["states"].getArray())
                for (const auto& state : *states)
                    addCondition (state["param"]);

    if (pageArea.getWidth() > 0 && pageArea.getHeight() > 0)
    {
        pageStack.pageBounds = pageArea;
        const auto covers = coverRegions();
        std::vector<juce::Component*> covered;
        const auto consider = [&] (juce::Component& component)
        {
            const auto bounds = component.getBounds();
            // A component counts as covered when it lies wholly inside the page area or overlaps a
            // cover region by at least one pixel; touching edges do not count.
            bool hidden = pageArea.contains (bounds);
            for (const auto& area : covers)
                hidden = hidden || (bounds.getIntersection (area).getWidth() > 0 &&
                                    bounds.getIntersection (area).getHeight() > 0);
            if (hidden)
                covered.push_back (&component);
        };
        for (auto& knob : knobs)
            consider (*knob);
        for (auto& target : targets)
            consider (*target);
        for (auto* region : regionComponents)
            consider (*region);
        // Picks up regions that were added by something other than the loop above, without listing
        // any twice.
        for (auto& component : regions)
            if (std::find (regionComponents.begin(), regionComponents.end(), component.get()) ==
                regionComponents.end())
                consider (*component);
        pageStack.setCoveredComponents (std::move (covered));
        pageStack.pageChanged = [this] (int) { repaintArea (canvas.getLocalBounds()); };
    }

    resized();
    startTimerHz (20);
}

void FaceEditor::bindTarget (drawing::Target& target, const juce::String& id)
{
    const auto parameterId = drawing::parameterIdOf (id);
    auto* parameter = parameterOf (parameterId);
    if (parameter == nullptr)
        return;
    // What follows the parameter's name decides the action: an id ending in
    // ".parameter.drive.choice.2" gives "choice.2". Without a further dot it is empty and nothing
    // is bound.
    const auto action =
        id.fromFirstOccurrenceOf (".parameter.", false, false).fromFirstOccurrenceOf (".", false, false);
    const drawing::ParameterSetter set = [this] (const juce::String& pid, float value)
    { setParameterValue (pid, value); };
    auto* raw = processor.parameterState().getRawParameterValue (parameterId);

    // Toggles suit any kind of parameter; the actions further down need a choice parameter.
    if (action == "control" || action == "foot")
    {
        target.action = drawing::toggleAction ([raw] { return raw->load(); }, set, parameterId);
        return;
    }
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (choice == nullptr)
        return;
    const int count = choice->choices.size();
    if (count < 1)
        return;
    // The length test rejects a bare "choice.", whose empty remainder would pass containsOnly.
    if (action.startsWith ("choice.") && action.substring (7).containsOnly ("0123456789") &&
        action.length() > 7)
    {
        target.action = drawing::setAction (set, parameterId, (float) action.substring (7).getIntValue());
    }
    else if (action == "prev" || action == "next")
    {
        // Stepping back adds count - 1 so the sum never goes negative before the modulo: with 4
        // choices, previous from 0 gives 3 % 4 = 3, and next from 3 gives 4 % 4 = 0.
        const int step = action == "next" ? 1 : count - 1;
        target.action = [raw, set, parameterId, step, count]
        { set (parameterId, (float) (((int) std::lround (raw->load()) + step) % count)); };
    }
    else if (action == "menu")
    {
        // The menu answers asynchronously, perhaps after the editor is gone; the SafePointer turns
        // null in that case.
        const auto result = drawing::menuResultAction (juce::Component::SafePointer<juce::Component> (this),
                                                       set, parameterId);
        target.getProperties().set ("menuChoice", menuChoice (result));
        auto* where = &target;
        target.action = [where, choice, result]
        {
            juce::PopupMenu menu;
            const int current = choice->getIndex();
            // Item ids start at 1 because a dismissed menu reports 0.
            for (int i = 0; i < choice->choices.size(); ++i)
                menu.addItem (i + 1, choice->choices[i], true, i == current);
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (where), result);
        };
    }
}

void FaceEditor::setParameterValue (const juce::String& parameterId, float value)
{
    auto* parameter = parameterOf (parameterId);
    if (parameter == nullptr)
        return;
    // value is in the parameter's own units, such as 2 for the third choice, and is normalised for
    // the host. The gesture calls bracket the change so that a host sees one complete edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    parameterSet (parameterId);
    repaintArea (canvas.getLocalBounds());
}

juce::String FaceEditor::conditionKey()
{
    auto hash = hashStart;
    for (int i = 0; i < conditionNames.size(); ++i)
    {
        auto* raw = conditionRaw[(std::size_t) i];
        const auto v = raw != nullptr ? (std::int64_t) std::lround (raw->load())
                                      : (std::int64_t) conditionValue (conditionNames[i]);
        hash = mix (hash, (std::uint64_t) (v + 2));
    }
    // The string is rebuilt only when the hash moves or the cache was emptied. Names a and b at 1
    // and 0 give "a=1;b=0;".
    if (hash != conditionHash || cachedConditionKey.isEmpty())
    {
        conditionHash = hash;
        juce::String key;
        for (const auto& name : conditionNames)
            key << name << "=" << valueOf (name) << ";";
        cachedConditionKey = key;
    }
    return cachedConditionKey;
}

int FaceEditor::valueOf (const juce::String& name)
{
    // A negative answer means the name is not handled there, so the parameter of that name is
    // tried next, rounded to an integer; an unknown name yields 0.
    const int answer = conditionValue (name);
    if (answer >= 0)
        return answer;
    if (auto* raw = processor.parameterState().getRawParameterValue (name))
        return (int) std::lround (raw->load());
    return 0;
}

void FaceEditor::timerCallback()
{
    // Called for its side effect: it refreshes conditionHash, which seeds the hash below.
    conditionKey();
    auto h = mix (hashStart, conditionHash);
    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        // Hashing the float's bits catches even the smallest change, which rounding would hide.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        h = mix (h, bits);
    }
    mixState (h);
    if (firstFrame || h != stateHash)
    {
        firstFrame = false;
        stateHash = h;
        repaintArea (canvas.getLocalBounds());
        liveValues.clear();
    }
    liveRegions.clear();
    collectLiveRegions (liveRegions);
    // Live values are matched to regions by index, so collectLiveRegions should list them in a
    // steady order. New slots start at 0, and a region with another value is repainted at once.
    if (liveValues.size() != liveRegions.size())
        liveValues.resize (liveRegions.size(), 0);
    for (std::size_t i = 0; i < liveRegions.size(); ++i)
    {
        const auto& region = liveRegions[i];
        if (region.value == liveValues[i])
            continue;
        liveValues[i] = region.value;
        repaintArea ({ region.x, region.y, region.width, region.height });
    }
}

// The repaints requested in this class pass through here, so repaintWatch sees each area.
void FaceEditor::repaintArea (juce::Rectangle<int> area)
{
    canvas.repaint (area);
    if (repaintWatch)
        repaintWatch (area);
}

void FaceEditor::paintCanvas (juce::Graphics& g)
{
    drawing::ReadoutFace face;
    face.scene = &config.scene();
    face.values = canvas.values;
    face.conditionKey = conditionKey();
    face.backdrop = &backdrop;
    face.component = &canvas;
    face.drawReadout = [this] (juce::Graphics& graphics, const juce::var& text)
    { return drawReadout (graphics, text); };
    face.findParameter = [this] (const juce::String& id) { return parameterOf (id); };
    // Page 0 has nothing covered, so cover regions are gathered only for the other pages.
    face.shownPage = pageStack.current;
    if (face.shownPage != 0)
        face.coverRegions = coverRegions();
    face.pageTabIds = pageTabIds();
    face.pageTabId = pageTabId();
    drawing::paintKnobReadouts (g, face);
}

void FaceEditor::lookAndFeelChanged()
{
    // The condition values may be unchanged, so emptying the key is what makes conditionKey
    // rebuild it. The backdrop loses both key and image, so nothing drawn with the old look is
    // kept.
    cachedConditionKey = {};
    backdrop.key = {};
    backdrop.image = {};
    repaintArea (canvas.getLocalBounds());
}

void FaceEditor::resized()
{
    // Tolerates a call while no scene is set, using a zero design size.
    const auto design =
        config.scene != nullptr ? drawing::Scene::designSize (config.scene().root) : juce::Point<float>();
    const auto placement =
        drawing::placeFace ({ getWidth(), getHeight() }, design, (float) config.defaultWidth);
    // Scaling comes before the translation, so the origin is in editor pixels and is not scaled
    // itself.
    canvas.setTransform (juce::AffineTransform::scale (placement.scale)
                             .translated ((float) placement.origin.x, (float) placement.origin.y));
}
} // namespace corvane::guitar
