// The Gate's typed number field, declared in the editor's anonymous namespace after
// SharedWidgets.h (it uses the namespace's faceScene). Message thread.
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/ParameterRoutines.h"

namespace corvane::gate
{
namespace
{
/** A one-line field that shows a parameter's value and takes a typed one: its leading number in the
    parameter's units, clamped and snapped by the parameter. Return and focus loss commit, Escape
    restores, the arrows step by 0.01 (six times that with Shift), so does the wheel while enabled. */
class NumberField : public juce::TextEditor
{
public:
    NumberField (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                 const juce::var& node, float fontHeight)
        : tree (parameters)
        , id (parameterId)
    {
        setComponentID (node["id"].toString());
        setName (node["label"].toString());
        setMultiLine (false);
        setJustification (juce::Justification::centredRight);
        setBorder ({ 0, 0, 0, 2 });
        setFont (drawing::uiFont (fontHeight));
        setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        setBounds (drawing::readRect (node["bounds"]).toNearestInt());
        onReturnKey = [this] { commit(); };
        onFocusLost = [this] { commit(); };
        onEscapeKey = [this]
        {
            showValue();
            giveAwayKeyboardFocus();
        };
        showValue();
        applyColour();
    }

    /** The timer's step: the parameter's value, unless the field is being typed into. */
    void refresh()
    {
        if (!hasKeyboardFocus (true) && getText() != formatted())
            setText (formatted(), false);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const bool up = key.getKeyCode() == juce::KeyPress::upKey;
        if (!up && key.getKeyCode() != juce::KeyPress::downKey)
            return juce::TextEditor::keyPressed (key);
        nudge ((up ? step : -step) * (key.getModifiers().isShiftDown() ? 6.0f : 1.0f));
        return true;
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        if (isEnabled() && std::abs (wheel.deltaY) >= 1.0e-6f)
            nudge (wheel.deltaY > 0.0f ? step : -step);
    }

    void enablementChanged() override { applyColour(); }
    void lookAndFeelChanged() override
    {
        juce::TextEditor::lookAndFeelChanged();
        applyColour();
    }

private:
    float value() const { return tree.getRawParameterValue (id)->load(); }
    juce::String formatted() const { return drawing::formatNumber (value(), 2); }
    void showValue() { setText (formatted(), false); }

    void set (float plainValue)
    {
        if (auto* processor = &tree.processor)
            drawing::setParameterFromUi (*processor, id, plainValue);
    }

    void commit()
    {
        const auto typed = getText().trim();
        if (typed.isNotEmpty() && typed.containsAnyOf ("0123456789"))
            set (typed.getFloatValue());
        showValue();
    }

    void nudge (float by)
    {
        set (value() + by);
        showValue();
    }

    void applyColour()
    {
        const auto colour = drawing::Scene::themeRole (faceScene().root, isEnabled() ? "--text" : "--muted");
        setColour (juce::TextEditor::textColourId, colour);
        applyColourToAllText (colour, true);
    }

    juce::AudioProcessorValueTreeState& tree;
    const juce::String id;
    const float step = 0.01f;
};
} // namespace
} // namespace corvane::gate
