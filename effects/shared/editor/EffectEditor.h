// The menus, choice menus and A/B snapshots that the face-drawn effect editors share, declared in
// the effect's namespace like the face controls: define CORVANE_FACE_NAMESPACE (the effect's
// namespace under corvane) and include this header once, from that effect's editor header.
#include "plugin/Base.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

#ifndef CORVANE_FACE_NAMESPACE
#error "Define CORVANE_FACE_NAMESPACE to the effect's namespace before including EffectEditor.h"
#endif

namespace corvane::CORVANE_FACE_NAMESPACE
{
/** The editor base of a face-drawn effect: a canvas, a main preset library and two snapshots of
    every parameter's normalised value in the processor's order (A is slot 0, B slot 1), both
    holding the values at construction, A current. Menus are drawn in the editor's own
    look-and-feel, and whatever arrives after the editor closed is ignored. Message thread. */
class EffectEditor : public juce::AudioProcessorEditor
{
public:
    explicit EffectEditor (plugin::Base& processorToEdit)
        : juce::AudioProcessorEditor (processorToEdit)
        , effect (processorToEdit)
    {
        slots[0] = slots[1] = drawing::collectChildValues (effect);
    }

    /** The component the face is painted on. */
    virtual juce::Component& faceCanvas() = 0;

    /** The library that "Next preset" steps through. */
    virtual presets::PresetLibrary& mainPresetLibrary() = 0;

    /** "Next preset" (1) and "Reset to first preset" (2); an item goes to applyPresetStep. */
    plugin::MenuWithAnswer presetStepMenu()
    {
        plugin::MenuWithAnswer made;
        made.menu.addItem (1, "Next preset");
        made.menu.addItem (2, "Reset to first preset");
        made.answer = [editor = safeThis()] (int itemId)
        {
            if (editor != nullptr && itemId > 0)
                editor->applyPresetStep (itemId);
        };
        return made;
    }

    void showPresetStepMenu (juce::Component& target) { show (presetStepMenu(), target); }

    /** 1 loads the main library's next preset, any other item its first, even when that one is
        selected already; then the canvas repaints. */
    virtual void applyPresetStep (int itemId)
    {
        auto& library = mainPresetLibrary();
        if (itemId == 1)
            library.next ({});
        else
            library.load (0);
        faceCanvas().repaint();
    }

    /** The choices of a choice parameter (item index + 1, the current one ticked); an item r sets
        index r - 1 in one gesture and repaints. Nothing for an id that names no choice parameter. */
    std::optional<plugin::MenuWithAnswer> choiceMenu (const juce::String& parameterId)
    {
        auto& tree = effect.parameterState();
        if (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId)) == nullptr)
            return std::nullopt;
        // The answer runs only while this editor exists.
        return plugin::choiceMenu (*this, tree, parameterId, plugin::choiceTexts (tree, parameterId),
                                   [this, parameterId] (int itemId)
                                   {
                                       if (itemId > 0)
                                           drawing::setParameterFromUi (
                                               effect, parameterId, (float) (itemId - 1), repaintCallback());
                                   });
    }

    void choose (const juce::String& parameterId, juce::Component& target)
    {
        if (auto menu = choiceMenu (parameterId))
            show (std::move (*menu), target);
    }

    /** The click of a choice target: opens that parameter's choice menu at it. */
    std::function<void()> choiceClick (const juce::String& parameterId, juce::Component& target)
    {
        return [editor = safeThis(), parameterId,
                anchor = juce::Component::SafePointer<juce::Component> (&target)]
        {
            if (editor != nullptr && anchor != nullptr)
                editor->choose (parameterId, *anchor);
        };
    }

    /** Repaints the whole canvas; the change callback of preset controls and preset menus. */
    std::function<void()> repaintCallback()
    {
        return [editor = safeThis()]
        {
            if (editor != nullptr)
                editor->faceCanvas().repaint();
        };
    }

    /** A menu answer for a handler of this editor's: items above 0 reach it while the editor is
        open, dismissals never. */
    std::function<void (int)> forwardMenuResult (std::function<void (int)> handler)
    {
        return [editor = safeThis(), handler = std::move (handler)] (int itemId)
        {
            if (editor != nullptr && itemId > 0 && handler)
                handler (itemId);
        };
    }

    /** Keeps every parameter's value in the current slot, makes the other one current, runs
        onSnapshotChanged, then sets every parameter in order to its stored value, one gesture
        each. The current slot, or one that is neither 0 nor 1, changes nothing. */
    void switchSnapshot (int slot)
    {
        if ((slot != 0 && slot != 1) || slot == currentSlot)
            return;
        slots[(size_t) currentSlot] = drawing::collectChildValues (effect);
        currentSlot = slot;
        if (onSnapshotChanged)
            onSnapshotChanged();
        const auto& values = slots[(size_t) currentSlot];
        const auto& parameters = effect.getParameters();
        for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
        {
            auto* parameter = parameters[(int) i];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (values[i]);
            parameter->endChangeGesture();
        }
    }

    /** 0 while A is current, 1 while B is. */
    int snapshotIndex() const noexcept { return currentSlot; }

    /** Runs between the change of the snapshot index and the values' arrival; the Vocoder ends its
        listening there (plugin::Base::endListening). */
    std::function<void()> onSnapshotChanged;

protected:
    plugin::Base& effect;

private:
    juce::Component::SafePointer<EffectEditor> safeThis()
    {
        return juce::Component::SafePointer<EffectEditor> (this);
    }

    void show (plugin::MenuWithAnswer menu, juce::Component& target)
    {
        plugin::showMenuAsync (std::move (menu), target, &getLookAndFeel());
    }

    std::array<std::vector<float>, 2> slots;
    int currentSlot = 0;
};
} // namespace corvane::CORVANE_FACE_NAMESPACE
