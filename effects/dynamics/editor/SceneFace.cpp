#include "effects/dynamics/editor/SceneFace.h"

#include "effects/face/SceneControls.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/TextCulling.h"

namespace corvane::dynamics
{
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
        if (mapped.isNotEmpty())
        {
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
        const float at = hi > lo ? (drawing::readFloat (node["position"]) - lo) / (hi - lo) : 0.0f;
        if (!drawing::nodeContains (canvas, drawing::readRect (node["ringBounds"]).expanded (6.0f)))
            drawing::paintKnobFace (g, node, at);
    }
}

std::vector<std::unique_ptr<juce::Component>> addRegions (drawing::Canvas& canvas, const juce::var& theme)
{
    std::vector<std::unique_ptr<juce::Component>> regions;
    if (const auto* list = theme["regions"].getArray())
        for (const auto& node : *list)
        {
            auto region = std::make_unique<juce::Component>();
            region->setComponentID (node["id"].toString());
            region->setInterceptsMouseClicks (false, false);
            region->setBounds (drawing::readRect (node["bounds"]).toNearestInt());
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
    backdrop.image = {};
    backdrop.key = {};
    canvas.repaint();
}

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

bool pollValues (const juce::AudioProcessorValueTreeState& parameters, const char* const* ids, float* cache,
                 size_t count)
{
    bool moved = false;
    for (size_t i = 0; i < count; ++i)
    {
        const auto* value = parameters.getRawParameterValue (ids[i]);
        const float now = value != nullptr ? value->load() : 0.0f;
        moved = moved || !(now == cache[i]);
        cache[i] = now;
    }
    return moved;
}

void placeFace (drawing::Canvas& canvas, juce::Point<int> editorSize, juce::Point<float> design,
                float largest)
{
    drawing::fitFace (canvas, editorSize, design, largest * design.x);
}
} // namespace corvane::dynamics
