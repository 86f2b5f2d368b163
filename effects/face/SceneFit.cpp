/*
 * Places a canvas in an editor from a design size and a width limit, and sets up a matching paint
 * mask. Call place after each resize and before setUpMask, which takes its origin from the
 * canvas's transform but its scale from the editor's current size.
 */
#include "effects/face/SceneFit.h"

#include "effects/face/SceneControls.h"

namespace corvane::drawing
{
float SceneFit::scale (const juce::Component& editor) const
{
    return faceScale ({ editor.getWidth(), editor.getHeight() }, design, largestWidth);
}

void SceneFit::place (juce::Component& canvas, const juce::Component& editor) const
{
    fitFace (canvas, { editor.getWidth(), editor.getHeight() }, design, largestWidth);
}

void SceneFit::setUpMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                          const juce::Component& canvas) const
{
    // Only the transform is read, so the canvas's own bounds must start at 0, 0.
    const auto origin = juce::Point<float>().transformedBy (canvas.getTransform()).roundToInt();
    mask.setUp (g, editor.getWidth(), editor.getHeight(), origin, scale (editor));
}

void forgetBackdrop (BackdropCache& backdrop)
{
    backdrop.key = {};
    backdrop.alignedKey = {};
}

void repaintWatched (juce::Component& canvas, juce::Rectangle<int> area,
                     const std::function<void (juce::Rectangle<int>)>& watch)
{
    canvas.repaint (area);
    if (watch)
        watch (area);
}
} // namespace corvane::drawing
