/*
 * Provides two bases for editors that draw a design-size face on a scaled canvas. FramedFaceEditor
 * fits and masks a canvas it only refers to; SceneEditor owns its canvas and connects it to
 * parameters and presets. In the latter, showFace installs the canvas callbacks, watchConditions
 * picks the parameters they depend on, and repaintWholeFaceIfMoved compares state hashes to decide
 * on a repaint. Edits made on the face go through setFromFace. A derived editor must call stopFace
 * before destroying anything its paint function uses.
 */
#include "effects/face/SceneEditor.h"

#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/presets/PresetMenu.h"

namespace corvane::drawing
{
FramedFaceEditor::FramedFaceEditor (juce::AudioProcessor& edited, FaceFrame faceFrame,
                                    juce::Component& faceCanvas)
    : juce::AudioProcessorEditor (edited)
    , frame (faceFrame)
    , framedCanvas (faceCanvas)
{
}

void FramedFaceEditor::paint (juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the mask is ready when the canvas paints.
    frame.setUpMask (mask, g, *this, framedCanvas);
}

void FramedFaceEditor::resized()
{
    frame.fit (*this, framedCanvas);
}

SceneEditor::SceneEditor (plugin::Base& edited, FaceFrame faceFrame)
    : juce::AudioProcessorEditor (edited)
    , effect (edited)
    , frame (faceFrame)
{
}

void SceneEditor::lookAndFeelChanged()
{
    // Without this, the repaint could reuse pictures made for the old look.
    forgetBackdrop (backdrop);
    canvas.repaint();
}

void SceneEditor::resized()
{
    frame.fit (*this, canvas);
}

float SceneEditor::raw (const juce::String& id) const
{
    return rawValueOf (effect.parameterState(), id);
}

int SceneEditor::whenValue (const juce::String& name) const
{
    return sceneValueOf (effect.parameterState(), name, currentSnapshot());
}

void SceneEditor::showFace (const juce::String& componentId, PaintMask& mask,
                            std::function<void (juce::Graphics&)> paintFace)
{
    addAndMakeVisible (canvas);
    canvas.setComponentID (componentId);
    // The canvas stays at 0, 0 in design units; only the transform set by fit moves and scales it.
    // Fractions of the design size are cut off.
    canvas.setBounds (0, 0, (int) frame.design.x, (int) frame.design.y);
    // The mask is held by reference and must outlive this painter, whereas paintFace is copied.
    // The scope object keeps the mask in force until paintFace returns.
    canvas.painter = [&mask, paintFace] (juce::Graphics& g)
    {
        const PaintMask::Scope masked (&mask);
        paintFace (g);
    };
    canvas.values = [this] (const juce::String& name) { return whenValue (name); };
}

void SceneEditor::stopFace()
{
    // conditionText also hands on canvas.values, so repaintWholeFaceIfMoved belongs before this
    // call, not after it.
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

void SceneEditor::setFromFace (const juce::String& id, float value)
{
    setParameterFromUi (effect, id, value, [this] { canvas.repaint(); });
}

int SceneEditor::currentSnapshot() const
{
    return presetSet.compare != nullptr ? presetSet.compare->activeSlot() : 0;
}

void SceneEditor::selectSnapshot (int slot)
{
    presetSet.compare->choose (slot);
}

bool SceneEditor::bindPresetTarget (Target& target, const juce::String& label)
{
    // The pointers are borrowed; presetSet keeps ownership of the library and the compare object.
    const presets::PresetControls controls { presetSet.library.get(), presetSet.compare.get(), nullptr,
                                             [this] { canvas.repaint(); } };
    return target.bindPresetAction (label, *this, controls);
}

bool SceneEditor::bindSharedTarget (Target& target, const juce::String& id, const juce::String& label,
                                    juce::Rectangle<float> bounds, juce::Rectangle<float>& tempoBounds)
{
    // tempoBounds is the caller's own variable, passed on by reference. The lambdas capture this,
    // so they must not run once the editor is gone.
    const SharedTargets shared { *this,
                                 effect.parameterState(),
                                 presetSet,
                                 [this] { canvas.repaint(); },
                                 [this] (int slot) { selectSnapshot (slot); },
                                 [this] (const juce::String& parameterId, float value)
                                 { setFromFace (parameterId, value); },
                                 tempoBounds };
    return wireSharedTarget (target, id, label, bounds, shared);
}

bool SceneEditor::repaintWholeFaceIfMoved()
{
    const auto state = faceStateHash (conditionText(), effect, presetSet.library->currentName());
    // shownState starts at 0, which a real hash could equal, so painted is what guarantees the
    // first repaint.
    if (painted && state == shownState)
        return false;
    painted = true;
    shownState = state;
    repaintArea ({ 0, 0, (int) frame.design.x, (int) frame.design.y });
    return true;
}

void SceneEditor::repaintArea (juce::Rectangle<int> area)
{
    repaintWatched (canvas, area, repaintWatch);
}

void SceneEditor::watchConditions (const juce::var& theme)
{
    // Both lists must stay equal, so call this again when the theme changes; otherwise the hash
    // would follow the old theme's conditions.
    conditions = whenParameters (theme);
    canvas.watched = conditions;
}

juce::String SceneEditor::conditionText() const
{
    return plugin::describeParameters (conditions, canvas.values);
}
} // namespace corvane::drawing
