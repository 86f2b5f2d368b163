#pragma once

#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::drawing
{
/** Draws a knob record (ring track, ticks, value arc, body, pointer) at value fraction v. */
void paintKnobFace (juce::Graphics& g, const juce::var& record, float v);

/** Looks a knob's record up in the scene at every paint, so theme and state changes show. */
class KnobLook : public juce::LookAndFeel_V4
{
public:
    ~KnobLook() override;

    /** The record to draw now: the container's "knobs"[index], or the first matching "states" entry. */
    juce::var currentRecord() const;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

    SceneFunction sceneFn = nullptr;
    int index = 0;
    bool overlay = false;
    juce::RangedAudioParameter* parameter = nullptr;
    ValueSource valueSource;
};

/** A rotary control bound to a parameter and drawn from its face record. The editor may give
    the attachment a value filter (setSnapFunction) and the slider onDragStart and onDragEnd. */
class Knob : public juce::Component
{
public:
    Knob (SceneFunction sceneFn, juce::AudioProcessorValueTreeState& tree, const juce::var& knobRecord,
          juce::Point<float> containerOrigin, bool inOverlay, int knobIndex, ValueSource values);
    ~Knob() override;

    void resized() override;

    juce::var record;
    juce::Point<float> origin;
    juce::String parameterId;
    KnobLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment; ///< null when the record names no parameter of the tree
};
} // namespace corvane::drawing
