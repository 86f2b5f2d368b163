#pragma once

#include "instrument/orchestral/Editor.h"
#include "instrument/orchestral/LiveSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace corvane::brass
{
class Processor;

/** The qBrass face "brass.face", parsed once per module. */
const drawing::Scene& brassScene();

/** The category a target id selects: its position in the category table (0 for "Factory
    Library", whose name is empty), or -1 for an id that names none. */
int categoryPosition (const juce::String& id);

/** What a click on one of the face's targets does, by the qBrass rules tried in order; none for a
    target without an action. */
std::optional<orchestral::TargetRule> brassRule (const juce::String& key, const juce::String& id,
                                                 const juce::String& label);

/** The orchestral editor's qBrass constants over the processor: scene, rules, widgets and the
    effect-rack page. */
orchestral::EditorConstants brassConstants (Processor& processor);

/** The look of the blend and expression sliders: a track in "--surface", a value fill and thumb in
    the dynamics knob's ink, or the attack knob's when alternate, with an "--edge-control" rim. */
class SliderLook : public juce::LookAndFeel_V4
{
public:
    SliderLook (orchestral::Editor& owner, bool alternate);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    juce::Colour ink() const;
    const bool alternateInk;

private:
    orchestral::Editor& editor;
};

/** A slider bound to one parameter that fills the component: vertical, or horizontal for
    "expression"; a double-click returns it to the parameter's default. */
class LiveSlider : public orchestral::LiveSlider
{
public:
    LiveSlider (orchestral::Editor& owner, juce::RangedAudioParameter& parameter,
                const juce::String& controlId, bool horizontal, bool alternate);

    const SliderLook& sliderLook() const { return static_cast<const SliderLook&> (look()); }
};

/** The qBrass editor: the orchestral editor filled with the qBrass face and tables. */
class Editor : public orchestral::Editor
{
public:
    explicit Editor (Processor& brassProcessor);
};
} // namespace corvane::brass
