/*
 * Turns slider and region entries into configured components and runs the set-up and tear-down of
 * an editor's window. setUpFaceSlider styles and places the slider before it looks up the
 * parameter, so a slider with an unknown id still appears but is bound to nothing.
 * FaceWindow::close undoes open in reverse order, once the sliders and tooltips have let go of
 * their looks.
 */
#include "effects/face/FaceConstruction.h"

#include "effects/face/FaceControlParts.h"

namespace corvane::drawing
{
juce::Rectangle<int> faceSliderBounds (const juce::var& sliderEntry, bool vertical)
{
    const auto b = readRect (sliderEntry["bounds"]);
    // A vertical entry at x 100 with width 50 has its centre at 125, so the slider spans x 110 to
    // 140 and keeps the entry's full height.
    if (vertical)
        return juce::Rectangle<float> (b.getCentreX() - 15.0f, b.getY(), 30.0f, b.getHeight()).toNearestInt();
    return juce::Rectangle<float> (b.getX(), b.getCentreY() - 15.0f, b.getWidth(), 30.0f).toNearestInt();
}

kit::PolledSliderAttachmentPtr setUpFaceSlider (kit::ControlSlider& slider, plugin::Base& processor,
                                                const juce::var& sliderEntry, bool vertical,
                                                juce::LookAndFeel& look)
{
    const auto id = sliderEntry["id"].toString();
    slider.setComponentID (id);
    slider.setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&look);
    slider.setWantsKeyboardFocus (true);
    slider.setBounds (faceSliderBounds (sliderEntry, vertical));
    auto& tree = processor.parameterState();
    auto* parameter = tree.getParameter (faceParameterId (id));
    // The control set stores this null attachment too, so its sliders and attachments stay equal
    // in number and order.
    if (parameter == nullptr)
        return {};
    slider.setName (parameter->getName (100));
    slider.setTooltip (parameter->getName (100));
    kit::PolledSliderAttachmentPtr attachment (
        new kit::PolledSliderAttachment (*parameter, slider, tree.undoManager));
    // getDefaultValue is a 0 to 1 proportion, while the slider's return value is in the
    // parameter's own units, hence the conversion.
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
    return attachment;
}

void FaceWindow::open (juce::AudioProcessorEditor& editor, juce::AudioProcessorValueTreeState& state,
                       juce::LookAndFeel& look)
{
    scope.emplace (editor);
    size.emplace (editor, state,
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth,
                                               defaultHeight, true });
    editor.setLookAndFeel (&look);
}

void FaceWindow::close (juce::AudioProcessorEditor& editor, juce::TooltipWindow& tooltips,
                        const std::vector<std::unique_ptr<kit::ControlSlider>>& sliders)
{
    // JUCE asserts when a look is destroyed while components still refer to it, so every user is
    // detached here first.
    for (const auto& slider : sliders)
        slider->setLookAndFeel (nullptr);
    tooltips.setLookAndFeel (nullptr);
    editor.setLookAndFeel (nullptr);
    size.reset();
    scope.reset();
}

std::unique_ptr<juce::Component> makeRegionMarker (const juce::var& regionEntry)
{
    auto region = std::make_unique<juce::Component>();
    region->setComponentID (regionEntry["id"].toString());
    region->setInterceptsMouseClicks (false, false);
    region->setBounds (readRect (regionEntry["bounds"]).toNearestInt());
    return region;
}
} // namespace corvane::drawing
