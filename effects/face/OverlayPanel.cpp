/*
 * Builds a floating panel from the theme's "overlay" data and paints it with live parameter
 * readouts on top. The constructor reads the bounds first, because origin is what shifts the knobs
 * and targets from design units into the panel's own coordinates. Painting reads the current scene
 * again and applies the same shift as a transform. Target clicks leave through the click callback,
 * while setControlValue writes a parameter and refreshes both canvas and panel.
 */
#include "effects/face/OverlayPanel.h"

#include "effects/face/FaceControlParts.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
// Position and size are rounded separately, so the right edge can differ from its own rounding: x
// 10.4 and width 20.4 give 10 and 20, an edge at 30, although 30.8 would round to 31.
juce::Rectangle<int> roundedRect (juce::Rectangle<float> area)
{
    return { (int) std::lrint (area.getX()), (int) std::lrint (area.getY()),
             (int) std::lrint (area.getWidth()), (int) std::lrint (area.getHeight()) };
}
} // namespace

OverlayPanel::OverlayPanel (SceneFunction scene, juce::AudioProcessorValueTreeState& parameterTree,
                            ValueSource choiceIndexFunction, ValueText valueTextFunction,
                            ClickFunction onClick)
    : sceneFn (scene)
    , tree (parameterTree)
    , choiceIndex (std::move (choiceIndexFunction))
    , valueText (std::move (valueTextFunction))
    , click (std::move (onClick))
{
    const auto overlay = themeOf (sceneFn().root)["overlay"];
    const auto bounds = readRect (overlay["bounds"]);
    origin = bounds.getPosition();
    setBounds (roundedRect (bounds));

    if (const auto* records = overlay["knobs"].getArray())
    {
        for (int i = 0; i < records->size(); ++i)
        {
            const auto& record = records->getReference (i);
            // Skipped records still count in i, so a knob's index is its place in the whole array:
            // if record 0 is skipped, the first knob gets index 1.
            if (!record["id"].toString().contains (".parameter."))
                continue;
            auto knob = std::make_unique<Knob> (sceneFn, tree, record, origin, true, i, choiceIndex);
            knob->setBounds (roundedRect (readRect (record["ringBounds"]) - origin));
            addAndMakeVisible (*knob);
            knobs.push_back (std::move (knob));
        }
    }

    if (const auto* records = overlay["targets"].getArray())
    {
        for (const auto& record : *records)
        {
            auto target = std::make_unique<Target> (sceneFn, record, origin);
            // The action is stored in the target it points to, so control is valid whenever it
            // runs, and moving the unique_ptr below leaves that address unchanged. The name is
            // fixed now, from this record.
            target->action = [this, name = clickName (record), control = target.get()]
            {
                if (click)
                    click (name, *control);
            };
            addAndMakeVisible (*target);
            targets.push_back (std::move (target));
        }
    }
    setVisible (false);
}

OverlayPanel::~OverlayPanel()
{
    // The target actions use click, which is declared after both vectors and would be destroyed
    // before them; clearing here removes the targets while it still exists.
    targets.clear();
    knobs.clear();
}

juce::String OverlayPanel::clickName (const juce::var& targetRecord)
{
    const auto id = targetRecord["id"].toString();
    return id.endsWith (".additional") ? "overlay." + targetRecord["label"].toString() : id;
}

void OverlayPanel::paint (juce::Graphics& g)
{
    const auto& scene = sceneFn();
    const auto overlay = themeOf (scene.root)["overlay"];
    // Records keep their design coordinates, so a layer at origin lands on the panel's 0, 0.
    g.addTransform (juce::AffineTransform::translation (-origin.x, -origin.y));
    paintLayers (g, scene, overlay, choiceIndex);

    const auto* knobRecords = overlay["knobs"].getArray();
    const auto* texts = overlay["texts"].getArray();
    if (knobRecords == nullptr || texts == nullptr)
        return;
    for (const auto& knob : *knobRecords)
    {
        const auto controlId = knob["id"].toString();
        const auto parameterId = faceParameterId (controlId);
        // A knob without a parameter id, or with one the tree does not know, gets no readout.
        auto* raw = parameterId.isEmpty() ? nullptr : tree.getRawParameterValue (parameterId);
        if (raw == nullptr)
            continue;
        const auto shown = valueText ? valueText (parameterId, raw->load()) : juce::String();
        const auto knobName = faceComponentId (controlId);
        // The search goes on after a match, so several readout texts can show the same knob.
        for (const auto& text : *texts)
            if ((bool) text["readout"] && text["knob"].toString() == knobName)
                paintSceneText (g, text, shown, true, juce::Justification::centred);
    }
}

void deleteOverlayPanel (juce::Component* owner, OverlayPanel* panel)
{
    if (panel == nullptr)
        return;
    if (owner != nullptr)
        owner->removeChildComponent (panel);
    // The panel must come from new and have no other owner; the owner argument is used only to
    // detach it.
    delete panel;
}

bool setControlValue (juce::AudioProcessor& processor, const juce::String& parameterId, float value,
                      juce::Component& canvas, OverlayPanel* overlay)
{
    return setParameterFromUi (processor, parameterId, value,
                               [&canvas, overlay]
                               {
                                   canvas.repaint();
                                   if (overlay != nullptr)
                                       overlay->repaint();
                               });
}
} // namespace corvane::drawing
