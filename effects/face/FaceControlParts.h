#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** The knob's sweep, clockwise from twelve o'clock: 270 degrees from the lower left. */
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.75f;

/** The parameter id of a control id: after the first ".parameter.", before the last ".control",
    without the ".master" of a parameter's second control. */
juce::String faceParameterId (const juce::String& controlId);

/** A control id without its last ".control". */
juce::String faceComponentId (const juce::String& controlId);

/** Paints knob index of the face's "knobs" at proportion p in design units: track, ticks, value
    arc, body, crosshair and, unless hidden, the pointer of the scene's pointer size. Nothing when
    its ring grown by 80 needs no painting. A disabled knob takes the style's "trackDisabled",
    "arcDisabled", "bodyDisabled" and "pointerDisabled" where it has them. */
void paintSceneKnob (juce::Graphics& g, int index, float p, const juce::var& scenePointer, bool disabled);

/** Where a tooltip of the text width goes: beside the pointer, kept inside and cut to the area. */
juce::Rectangle<int> faceTooltipBounds (int textWidth, juce::Point<int> screenPos,
                                        juce::Rectangle<int> parentArea);

/** The face tooltip: a "--panel" pill with the text in "--text". */
void drawFaceTooltip (juce::Graphics& g, const juce::String& text, int width, int height);

/** The target's highlight and focus ring; its state is shown by the face art. */
void paintFaceTarget (juce::Graphics& g, juce::Button& target, bool highlighted);

/** The tooltip of a face target: "Not connected yet" for a disabled target that is not a text. */
juce::String faceTargetTooltip (const juce::var& entry);

/** The face's popup menu and tooltip font. */
juce::Font faceMenuFont();

/** The face editors' look for their menus and tooltips: menus in faceMenuFont, tooltips placed by
    faceTooltipBounds and drawn by drawFaceTooltip. */
class FaceMenuLook : public juce::LookAndFeel_V4
{
public:
    juce::Font getPopupMenuFont() override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};
} // namespace corvane::drawing
