/*
 * Fills a canvas with controls described by a theme and fits that canvas into an editor window.
 * The add methods append to vectors that own the components, while the canvas only has them as
 * children. Scaling and placing both come from placeFace, so they agree for the same sizes. The
 * mask setup reads back the transform that fitFace left on the canvas, so fitting has to come
 * first.
 */
#include "effects/face/SceneControls.h"

#include "plugin/drawing/FaceSupport.h"

namespace corvane::drawing
{
void SceneControls::addKnobs (Canvas& canvas, SceneFunction scene, juce::AudioProcessorValueTreeState& tree,
                              const juce::var& theme)
{
    if (const auto* nodes = theme["knobs"].getArray())
        for (int i = 0; i < nodes->size(); ++i)
        {
            const auto& node = nodes->getReference (i);
            // A skipped entry still uses up its index: with entry 0 disabled, the first knob is
            // built with i = 1.
            if ((bool) node["disabled"] || !node["id"].toString().contains (".parameter."))
                continue;
            // emplace_back returns the stored pointer, and the knob itself is on the heap, so this
            // reference outlasts any regrowth of the vector.
            auto& knob = *knobs.emplace_back (
                std::make_unique<Knob> (scene, tree, node, juce::Point<float>(), false, i, canvas.values));
            canvas.addAndMakeVisible (knob);
            knob.setBounds (readRect (node["ringBounds"]).toNearestInt());
        }
}

void SceneControls::addTargets (Canvas& canvas, SceneFunction scene, const juce::var& theme,
                                const std::function<void (Target&, const juce::var&)>& wire)
{
    if (const auto* nodes = theme["targets"].getArray())
        for (const auto& node : *nodes)
        {
            auto& target =
                *targets.emplace_back (std::make_unique<Target> (scene, node, juce::Point<float>()));
            // wire must hold a function as soon as the theme has a target, since calling an empty
            // std::function throws.
            wire (target, node);
            canvas.addAndMakeVisible (target);
        }
}

void SceneControls::addRegions (juce::Component& canvas, const juce::var& theme)
{
    if (const auto* nodes = theme["regions"].getArray())
        for (const auto& node : *nodes)
        {
            auto& region = *regions.emplace_back (std::make_unique<juce::Component>());
            region.setComponentID (node["id"].toString());
            // Neither the region nor its children take the mouse, so it can lie over knobs and
            // targets without blocking them.
            region.setInterceptsMouseClicks (false, false);
            region.setBounds (readRect (node["bounds"]).toNearestInt());
            canvas.addAndMakeVisible (region);
        }
}

Target* SceneControls::findTarget (const juce::String& label) const
{
    // The label is compared with the component's name, and the first match wins when names repeat.
    // The vector keeps ownership of the result.
    for (const auto& target : targets)
        if (target->getName() == label)
            return target.get();
    return nullptr;
}

float faceScale (juce::Point<int> editorSize, juce::Point<float> design, float largestWidth)
{
    return placeFace (editorSize, design, largestWidth).scale;
}

void fitFace (juce::Component& canvas, juce::Point<int> editorSize, juce::Point<float> design,
              float largestWidth)
{
    const auto placed = placeFace (editorSize, design, largestWidth);
    // Scaling comes before the move, so the origin is in editor pixels and is not scaled itself:
    // with scale 0.5 and origin 40, 10, the design point 100, 100 lands at 90, 60.
    canvas.setTransform (juce::AffineTransform::scale (placed.scale)
                             .translated ((float) placed.origin.x, (float) placed.origin.y));
}

float FaceFrame::scale (const juce::Component& editor) const
{
    return faceScale ({ editor.getWidth(), editor.getHeight() }, design, largestWidth);
}

void FaceFrame::fit (const juce::Component& editor, juce::Component& canvas) const
{
    fitFace (canvas, { editor.getWidth(), editor.getHeight() }, design, largestWidth);
}

void FaceFrame::setUpMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                           const juce::Component& canvas) const
{
    setUpFaceMask (mask, g, editor, canvas, scale (editor));
}

void setUpFaceMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                    const juce::Component& canvas, float scale)
{
    // Sending 0, 0 through the transform finds the canvas's top-left in the editor. The
    // component's own position is not part of that transform, so the canvas must have its bounds
    // at 0, 0.
    const auto origin = juce::Point<float>().transformedBy (canvas.getTransform()).roundToInt();
    mask.setUp (g, editor.getWidth(), editor.getHeight(), origin, scale);
}

void forgetBackdrop (BackdropCache& backdrop)
{
    // Both keys have to go, as either could still match; no other field is touched.
    backdrop.key = {};
    backdrop.alignedKey = {};
}

void repaintWatched (juce::Component& canvas, juce::Rectangle<int> area,
                     const std::function<void (juce::Rectangle<int>)>& watch)
{
    // JUCE only marks the area for painting here, so the watch is normally told before anything is
    // drawn.
    canvas.repaint (area);
    if (watch)
        watch (area);
}

juce::StringArray whenParameters (const juce::var& theme)
{
    juce::StringArray names;
    // Layers are read before texts, which sets the order: layers naming a, b and texts naming b, c
    // give a, b, c. A missing list is null and is passed over.
    for (const auto* list : { theme["layers"].getArray(), theme["texts"].getArray() })
        if (list != nullptr)
            for (const auto& item : *list)
                if (item.hasProperty ("when"))
                    names.addIfNotAlreadyThere (item["when"]["param"].toString());
    return names;
}
} // namespace corvane::drawing
