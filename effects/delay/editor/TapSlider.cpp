/*
 * Draws one vertical slider of the tap pattern and ties it to its parameter. The constructor
 * decides once whether there is a parameter, and that flag then picks colours, handle size and
 * whether the slider is attached or disabled.
 */
#include "effects/delay/editor/TapSlider.h"

#include "plugin/drawing/Scene.h"

namespace corvane::delay
{
namespace
{
constexpr float designHeight = 112.0f;
}

TapLook::TapLook (const juce::var& root, bool isConnected)
    : kit::LookAndFeel (kit::defaultPluginContext())
    , sceneRoot (root)
    , connected (isConnected)
{
}

void TapLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Drawn over the whole slider in design units, whatever the layout gave the thumb.
    const auto area = slider.getLocalBounds().toFloat();
    // One design unit in pixels; the height alone sets it, so a wider slider only gets more room
    // beside the track.
    const float scale = area.getHeight() / designHeight;
    const float centreX = area.getCentreX();
    const auto inactive = drawing::Scene::themeRole (sceneRoot, "--edge-control");
    g.setColour (connected ? drawing::Scene::themeRole (sceneRoot, "--knob-dark-pointer") : inactive);
    g.fillRoundedRectangle (centreX - 1.0f * scale, area.getY(), 2.0f * scale, area.getHeight(),
                            1.0f * scale);
    const double normalised = connected ? slider.valueToProportionOfLength (slider.getValue()) : 0.0;
    const float radius = (connected ? 9.0f : 5.5f) * scale;
    // The centre runs from 102.5 at value 0 to 9.5 at value 1, so the connected handle with its
    // radius of 9 stays half a unit inside both ends. An unconnected one rests at 102.5.
    const float centreY = area.getY() + (102.5f - 93.0f * (float) normalised) * scale;
    g.setColour (connected ? drawing::Scene::themeRole (sceneRoot, "--selected-olive-bg") : inactive);
    g.fillEllipse (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
}

juce::Slider::SliderLayout TapLook::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    const auto bounds = slider.getLocalBounds();
    // At a height of 112 this leaves 94 pixels of travel, close to the 93 units the handle is
    // drawn over. At 19 one pixel is left; anything lower gets an empty strip.
    layout.sliderBounds =
        bounds.getHeight() < 19 ? bounds.withHeight (0) : bounds.withTrimmedTop (9).withTrimmedBottom (9);
    return layout;
}

TapSlider::TapSlider (plugin::Base& processor, const juce::String& parameterId, juce::Rectangle<int> bounds,
                      const juce::String& tooltip, const juce::var& sceneRoot)
    : connected (parameterId.isNotEmpty() && processor.parameterState().getParameter (parameterId) != nullptr)
    , look (sceneRoot, connected)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&look);
    addAndMakeVisible (slider);
    if (connected)
    {
        slider.setTooltip (tooltip);
        slider.setComponentID ("delay.parameter." + parameterId + ".control");
        attachment.reset (
            new kit::PolledSliderAttachment (*processor.parameterState().getParameter (parameterId), slider));
    }
    else
    {
        slider.setTooltip ("Not connected yet");
        slider.setRange (0.0, 1.0, 0.0);
        slider.setValue (0.0, juce::dontSendNotification);
        slider.setEnabled (false);
    }
    setBounds (bounds);
}

TapSlider::~TapSlider()
{
    // The attachment works on the slider, so it goes first. The slider then drops its pointer to
    // the look, which is a member here and dies with this object.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void TapSlider::resized()
{
    slider.setBounds (getLocalBounds());
}
} // namespace corvane::delay
