/*
 * Builds the editor's painted parts, and the buttons and knobs that draw nothing themselves but
 * take the input. Each method sets up a new component, makes it a visible child of the Face, moves
 * its ownership into a list and returns a reference. The Face's child list holds plain pointers
 * only, so the owning lists decide how long a component lives. Children added later lie in front,
 * so the order of calls decides what covers what.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
/** A button that draws nothing over its painted shape. */
class HitButton : public juce::Button
{
public:
    explicit HitButton (const juce::String& buttonText)
        : juce::Button (buttonText)
    {
    }
    void paintButton (juce::Graphics&, bool, bool) override {}
};

/** A knob that draws nothing; the part beneath paints its face. */
class HitKnob : public juce::Slider
{
public:
    void paint (juce::Graphics&) override {}
};
} // namespace

juce::Component& Editor::Face::addPart (std::vector<std::unique_ptr<juce::Component>>& list,
                                        const juce::String& id, const juce::String& title,
                                        juce::Rectangle<int> bounds, PaintFunction paintFunction)
{
    auto part = std::make_unique<SidebarPart> (id, title, std::move (paintFunction));
    part->setBounds (bounds);
    addAndMakeVisible (*part);
    list.push_back (std::move (part));
    return *list.back();
}

juce::Button& Editor::Face::addHitButton (std::vector<std::unique_ptr<juce::Component>>& owner,
                                          const juce::String& buttonText, const juce::String& id,
                                          const juce::String& title, const juce::String& tooltip,
                                          juce::Rectangle<int> bounds, std::function<void()> click)
{
    auto button = std::make_unique<HitButton> (buttonText);
    // The reference outlives the move into owner below, because moving a unique_ptr hands over the
    // pointer and leaves the button at its address.
    auto& made = *button;
    made.setComponentID (id);
    made.setTitle (title);
    made.setTooltip (tooltip);
    made.setBounds (bounds);
    made.onClick = std::move (click);
    addAndMakeVisible (made);
    owner.push_back (std::move (button));
    return made;
}

juce::Slider& Editor::Face::addHitKnob (const juce::String& parameterId, const juce::String& title,
                                        juce::Rectangle<int> bounds)
{
    auto knob = std::make_unique<HitKnob>();
    auto& made = *knob;
    made.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    made.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A drag of 220 pixels covers the knob's whole range.
    made.setMouseDragSensitivity (220);
    made.setWantsKeyboardFocus (true);
    made.setComponentID ("qkeys.parameter." + parameterId);
    made.setTitle (title);
    made.setBounds (bounds);
    addAndMakeVisible (made);
    // Without an attachment the knob is still made and shown, but it is tied to no parameter. An
    // attachment works on the knob by reference, so it must not outlive it.
    if (auto attachment = kit::makeSliderAttachment (processor.parameterState(), parameterId, made))
        sliderAttachments.push_back (std::move (attachment));
    sidebarControls.push_back (std::move (knob));
    return made;
}
} // namespace corvane::qkeys
