/*
 * Turns a face's theme tree into live controls and painted parts for the dynamics editors. When a
 * face is built, knob and region nodes become child components that the caller owns, and preset
 * targets get their actions. On a repaint, the remaining knobs and the readout texts are drawn
 * straight from the same nodes. The unmapped lookup decides on both sides whether a control stands
 * for a parameter, so building and painting must be given the same one. Theme nodes are shared by
 * reference, so code that needs a changed node clones it first.
 */
#include "effects/dynamics/editor/SceneFace.h"

#include "effects/face/FaceTextHelpers.h"
#include "effects/face/SceneControls.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

namespace corvane::dynamics
{
// The canvas only refers to the knobs as children; the returned vector owns them and has to live
// as long as they should show. It can be shorter than the theme's list, because skipped nodes
// leave no entry, but a knob keeps its node's index: with node 1 of 4 skipped, the knobs carry 0,
// 2 and 3.
std::vector<std::unique_ptr<drawing::Knob>> addLiveKnobs (drawing::Canvas& canvas,
                                                          drawing::SceneFunction scene,
                                                          juce::AudioProcessorValueTreeState& parameters,
                                                          const juce::String& product,
                                                          const UnmappedLookup& unmapped)
{
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    const auto list = drawing::themeOf (scene().root)["knobs"];
    for (int i = 0; i < list.size(); ++i)
    {
        auto node = list[i];
        const auto id = node["id"].toString();
        const auto mapped = unmapped (id);
        // The mapping is tested before "disabled", so a node the theme disables still becomes a
        // live knob when the lookup knows it.
        if (mapped.isNotEmpty())
        {
            // A juce::var copy shares its object, so setting the id without a clone would rename
            // the control in the theme itself, and later lookups by the old id would miss it.
            node = node.clone();
            node.getDynamicObject()->setProperty ("id", product + ".parameter." + mapped + ".control");
        }
        else if ((bool) node["disabled"] || !id.contains (".parameter."))
            continue;
        auto knob = std::make_unique<drawing::Knob> (scene, parameters, node, juce::Point<float>(), false, i,
                                                     canvas.values);
        knob->setBounds (drawing::readRect (node["ringBounds"]).toNearestInt());
        canvas.addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }
    return knobs;
}

// Skips what addLiveKnobs makes live. With a different lookup here, a mapped knob could be painted
// underneath its live one, or a disabled one not appear at all.
void paintStaticKnobs (juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
                       const UnmappedLookup& unmapped)
{
    const auto list = theme["knobs"];
    for (int i = 0; i < list.size(); ++i)
    {
        const auto node = list[i];
        if (!(bool) node["disabled"] || unmapped (node["id"].toString()).isNotEmpty())
            continue;
        const float lo = drawing::readFloat (node["minimum"]), hi = drawing::readFloat (node["maximum"]);
        // Maps the position to a share of the range: 12 within -24 .. 24 gives 36 / 48 = 0.75. An
        // empty or reversed range gives 0 instead of a division by zero. The result is not
        // clamped, so a position outside the range goes beyond 0 .. 1.
        const float at = hi > lo ? (drawing::readFloat (node["position"]) - lo) / (hi - lo) : 0.0f;
        if (!drawing::nodeContains (canvas, drawing::readRect (node["ringBounds"]).expanded (6.0f)))
            drawing::paintKnobFace (g, node, at);
    }
}

std::vector<std::unique_ptr<juce::Component>> addRegions (drawing::Canvas& canvas, const juce::var& theme)
{
    std::vector<std::unique_ptr<juce::Component>> regions;
    // getArray gives null when the theme has no "regions", and the result is then empty.
    if (const auto* list = theme["regions"].getArray())
        for (const auto& node : *list)
        {
            auto region = std::make_unique<juce::Component>();
            region->setComponentID (node["id"].toString());
            region->setInterceptsMouseClicks (false, false);
            region->setBounds (drawing::readRect (node["bounds"]).toNearestInt());
            // Index 0 is the back of the child order, so each new region goes beneath the ones
            // added before it and the last node ends up lowest.
            canvas.addAndMakeVisible (*region, 0);
            regions.push_back (std::move (region));
        }
    return regions;
}

juce::StringArray conditionNames (const juce::var& theme)
{
    return drawing::whenParameters (theme);
}

void FacePainting::paintEditor (juce::Graphics& g, juce::Component& editor, const drawing::Canvas& canvas,
                                float scale)
{
    drawing::fillRepaintCellMask (g, editor);
    drawing::setUpFaceMask (mask, g, editor, canvas, scale);
}

void FacePainting::lookChanged (drawing::Canvas& canvas)
{
    dropBackdrop (backdrop, canvas);
}

// repaint only marks the canvas dirty and the paint call comes later, by which time both the image
// and its key are empty.
void dropBackdrop (drawing::BackdropCache& backdrop, juce::Component& canvas)
{
    backdrop.image = {};
    backdrop.key = {};
    canvas.repaint();
}

// A name is added once, whether the condition names or an earlier knob brought it in: conditions
// a, b and states b, c, c give a, b, c. The comparison is case-sensitive.
juce::StringArray watchedParameters (const juce::var& theme)
{
    auto names = conditionNames (theme);
    if (const auto* list = theme["knobs"].getArray())
        for (const auto& knob : *list)
            if (const auto* states = knob["states"].getArray())
                for (const auto& state : *states)
                    names.addIfNotAlreadyThere (state["param"].toString());
    return names;
}

// The canvas is a member of the derived editor and not yet constructed here, so only its reference
// is stored. Calling setSize at this point would run resized and lay out a canvas that does not
// exist yet; the derived constructor has to set the size.
FittedFaceEditor::FittedFaceEditor (juce::AudioProcessor& edited, juce::Point<float> design,
                                    juce::Component& faceCanvas)
    : juce::AudioProcessorEditor (edited)
    , frame { design, (float) defaultWidth }
    , fittedCanvas (faceCanvas)
{
}

void FittedFaceEditor::paint (juce::Graphics& g)
{
    drawing::fillRepaintCellMask (g, *this);
}

void FittedFaceEditor::resized()
{
    frame.fit (*this, fittedCanvas);
}

// ids and cache must both hold count entries. An id without a parameter reads as 0, so it counts
// as moved only while the cache holds something else.
bool pollValues (const juce::AudioProcessorValueTreeState& parameters, const char* const* ids, float* cache,
                 size_t count)
{
    bool moved = false;
    for (size_t i = 0; i < count; ++i)
    {
        const auto* value = parameters.getRawParameterValue (ids[i]);
        const float now = value != nullptr ? value->load() : 0.0f;
        // The loop goes on after the first difference. Returning early would leave the later cache
        // entries old, and their changes would be reported again by the next poll.
        moved = moved || !(now == cache[i]);
        cache[i] = now;
    }
    return moved;
}

// Indices 0 to 5 stand for categories and 6 for no filter, so the list must not exceed six names:
// a seventh would have index 6 and read as none.
int categoryCondition (const juce::StringArray& categories, const juce::String& category)
{
    const int index = categories.indexOf (category);
    return category.isEmpty() || index < 0 ? 6 : index;
}

// Both the previous and next steps and the preset menu take their entries from here, so they cover
// the same presets.
std::vector<int> presetsInCategory (const presets::PresetLibrary& library, const juce::String& category)
{
    return presets::PresetBrowserModel::entriesInCategory (library, "",
                                                           presets::userCategoryLabel (category));
}

// The actions hold references to library and category, and the menu's also to target, so these
// must outlive the action and target must stay at its address. label and refresh are copied, and
// categories is read only during this call.
bool bindPresetBrowsing (drawing::Target& target, const juce::String& label, presets::PresetLibrary& library,
                         juce::String& category, const juce::StringArray& categories,
                         std::function<void()> refresh)
{
    if (label == "Previous preset" || label == "Next preset")
        target.action = [&library, &category, refresh, next = label == "Next preset"]
        {
            // Worked out on each click rather than when binding, so a filter set in the meantime
            // counts.
            const auto order = presetsInCategory (library, category);
            // refresh runs only when the library reports that it moved.
            if (next ? library.next (order) : library.previous (order))
                refresh();
        };
    else if (label == "Preset")
        target.action = [&target, &library, &category, refresh]
        { presets::showPresetMenu (target, library, refresh, presetsInCategory (library, category)); };
    else if (categories.contains (label))
        target.action = [&category, refresh, label]
        {
            // Clicking a category twice sets it and then clears it. The change comes before
            // refresh, so that refresh sees the new filter.
            category = category == label ? juce::String() : label;
            refresh();
        };
    else
        return false;
    return true;
}

// parameterId must name an existing parameter, because its value is read without a null test. A
// value of exactly 0.5 counts as off and goes to 1.
void toggleSwitch (juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& parameterId, juce::Component& canvas, drawing::OverlayPanel* overlay)
{
    const float current = parameters.getRawParameterValue (parameterId)->load();
    drawing::setControlValue (processor, parameterId, current > 0.5f ? 0.0f : 1.0f, canvas, overlay);
}

void paintReadouts (juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
                    const KnobReadouts& readouts, const juce::String& presetName,
                    const std::function<void (const juce::var& node)>& other)
{
    const auto texts = theme["texts"];
    // A pass of its own finds the colour first, since its text may come after the readouts that
    // borrow it. With several matches the last one wins; with none, a mapped readout keeps its own
    // colour.
    juce::var colourSource;
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i]["knob"].toString() == readouts.colourKnob)
            colourSource = texts[i];
    const auto centred = juce::Justification::centred;
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto node = texts[i];
        if (!(bool) node["readout"] || !canvas.holds (node))
            continue;
        const auto knob = node["knob"].toString();
        const auto text = node["text"].toString();
        // The order of the branches decides: a parameter id comes before a mapping, and both come
        // before the preset sample, so a text that begins with the sample name is taken as the
        // preset's only when its knob is neither.
        if (knob.contains (".parameter."))
        {
            // Keeps what follows the first ".parameter.", so "x.parameter.range" gives "range". An
            // id that names no parameter draws nothing.
            const auto id = knob.fromFirstOccurrenceOf (".parameter.", false, false);
            if (auto* value = readouts.parameters.getRawParameterValue (id))
                drawing::drawTextNode (canvas, g, node, readouts.text (id, value->load()), true, centred);
        }
        else if (const auto mapped = readouts.unmapped (knob); mapped.isNotEmpty())
        {
            // The colour goes into a clone, because the node itself belongs to the theme and would
            // keep it for later repaints.
            auto coloured = node.clone();
            if (colourSource.isObject())
                coloured.getDynamicObject()->setProperty ("colour", colourSource["colour"]);
            // Unlike the branch above, this reads the value without a null test, so the lookup
            // must return ids of existing parameters.
            const float value = readouts.parameters.getRawParameterValue (mapped)->load();
            drawing::drawTextNode (canvas, g, coloured, readouts.text (mapped, value), true, centred);
        }
        else if (text.startsWith (readouts.presetSample))
            drawing::drawTextNode (canvas, g, node, presetName + " " + juce::String::charToString (0x2304),
                                   false, juce::Justification::centredLeft);
        else if (knob.isNotEmpty())
            drawing::drawTextNode (canvas, g, node, text, true, centred);
        else
            other (node);
    }
}

// The preset sample must match the whole text here, while paintReadouts accepts a text that merely
// starts with it.
void paintBackdropReadouts (
    juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
    const std::function<bool (const juce::var& node)>& special,
    const std::function<std::optional<juce::String> (const juce::String& id)>& valueOf,
    const juce::String& presetSample, const juce::String& presetName)
{
    const auto texts = theme["texts"];
    const auto left = juce::Justification::centredLeft;
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto node = texts[i];
        // special stands last because it may paint: it is asked only about readouts that this
        // repaint touches and the canvas holds, so it cannot be counted on to see each node on
        // each repaint.
        if (!(bool) node["readout"] || !drawing::needsPainting (g, drawing::textNodeBounds (node)) ||
            !canvas.holds (node) || special (node))
            continue;
        if (const auto knob = node["knob"].toString(); knob.contains (".parameter."))
        {
            if (const auto text = valueOf (drawing::parameterIdOf (knob)))
                drawing::paintSceneText (g, node, *text, true, juce::Justification::centred);
        }
        else
            drawing::paintSceneText (
                g, node, node["text"].toString() == presetSample ? presetName : juce::String(), false, left);
    }
}
} // namespace corvane::dynamics
