/*
 * Draws rotary knobs from scene records and binds each one to a parameter. Knob sets up the
 * slider, its look and the attachment. At paint time KnobLook fetches the record for the current
 * theme and state, turns the slider's value into a fraction and passes both to paintKnobFace.
 * Layout uses the record cloned at construction, whereas painting uses the one looked up.
 */
#include "plugin/drawing/Knob.h"

#include "plugin/drawing/Surface.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
// Angles run clockwise from straight up, so fraction 0 is at 225 (lower left), 0.5 at 360 (up) and
// 1 at 495 (lower right).
constexpr float startDegrees = 225.0f;
constexpr float sweepDegrees = 270.0f;

void strokeRingArc (juce::Graphics& g, juce::Point<float> centre, float radius, float toDegrees, float width,
                    juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (startDegrees),
                       juce::degreesToRadians (toDegrees), true);
    g.setColour (colour);
    g.strokePath (arc,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void paintKnobFace (juce::Graphics& g, const juce::var& record, float v)
{
    const auto ring = readRect (record["ringBounds"]);
    const auto knob = readRect (record["knobBounds"]);
    const auto opacity = record.hasProperty ("ringOpacity") ? readFloat (record["ringOpacity"]) : 1.0f;
    const bool layered = opacity < 0.999f;
    // The layer fades the finished knob as one picture, so overlapping parts do not show through
    // each other. It must be closed at the end, so no return may come in between.
    if (layered)
        g.beginTransparencyLayer (opacity);

    // The track, ticks and arc use a ring 100 units wide. A ring of 80 gives d = 0.8, a radius of
    // 36 and, for a track width of 4, a stroke of 3.2.
    const auto d = ring.getWidth() / 100.0f;
    const auto centre = ring.getCentre();
    const auto radius = 45.0f * d;
    if (const auto track = readFloat (record["trackWidth"]); track > 0.0f)
        strokeRingArc (g, centre, radius, startDegrees + sweepDegrees, track * d, readInk (record["track"]));

    if (const auto* ticks = record["ticks"].getArray())
    {
        for (const auto& tick : *ticks)
        {
            g.setColour (readInk (tick["ink"]));
            g.drawLine (ring.getX() + readFloat (tick["x1"]) * d, ring.getY() + readFloat (tick["y1"]) * d,
                        ring.getX() + readFloat (tick["x2"]) * d, ring.getY() + readFloat (tick["y2"]) * d,
                        readFloat (tick["width"]) * d);
        }
    }

    // Rounded ends would turn even a tiny arc into a visible dot, so a value at the minimum draws
    // none.
    if (v > 0.0005f)
        strokeRingArc (g, centre, radius, startDegrees + sweepDegrees * v,
                       readFloat (record["arc"]["width"]) * d, readInk (record["arc"]["ink"]));

    paintSurface (g, knob, record["body"], true);

    const auto pointer = record["pointer"];
    const auto angle = juce::degreesToRadians (startDegrees + sweepDegrees * v);
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    // Pointer sizes are not scaled by d. A knob 60 wide with top 4 and height 12 has its pointer
    // from 14 to 26 units off the centre.
    const auto outer = knob.getWidth() / 2.0f - readFloat (pointer["top"]);
    const auto inner = outer - readFloat (pointer["height"]);
    const auto middle = knob.getCentre();
    g.setColour (readInk (pointer["ink"]));
    g.drawLine ({ middle + direction * inner, middle + direction * outer }, readFloat (pointer["width"]));

    if (layered)
        g.endTransparencyLayer();
}

KnobLook::~KnobLook() = default;

// Gives a void var without a scene function. A matching state replaces the whole record, so its
// entry must be complete in itself; the first match wins.
juce::var KnobLook::currentRecord() const
{
    if (sceneFn == nullptr)
        return {};
    const auto theme = themeOf (sceneFn().root);
    auto record = at ((overlay ? theme["overlay"] : theme)["knobs"], index);
    if (valueSource)
    {
        if (const auto* states = record["states"].getArray())
        {
            for (const auto& state : *states)
            {
                if (valueSource (state["param"].toString()) == (int) readFloat (state["value"]))
                {
                    record = state["record"];
                    break;
                }
            }
        }
    }
    return record;
}

void KnobLook::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                 juce::Slider& slider)
{
    const auto record = currentRecord();
    const auto knob = readRect (record["knobBounds"]);
    juce::Graphics::ScopedSaveState saved (g);
    // The record is in face coordinates but g starts at the slider's corner, so the knob's corner
    // is moved to 0, 0.
    g.addTransform (juce::AffineTransform::translation (-knob.getX(), -knob.getY()));
    // The fraction comes from the parameter's own range mapping, not from the position the slider
    // passes in.
    const auto v = parameter != nullptr ? parameter->convertTo0to1 ((float) slider.getValue()) : 0.0f;
    paintKnobFace (g, record, v);
}

Knob::Knob (SceneFunction sceneFn, juce::AudioProcessorValueTreeState& tree, const juce::var& knobRecord,
            juce::Point<float> containerOrigin, bool inOverlay, int knobIndex, ValueSource values)
    : record (knobRecord.clone())
    , origin (containerOrigin)
{
    const auto id = record["id"].toString();
    parameterId = parameterIdOf (id);
    // An id of "gain.control" names this component "gain", while the slider keeps the full id.
    setComponentID (id.contains (".control") ? id.upToLastOccurrenceOf (".control", false, false) : id);
    slider.setComponentID (id);

    look.sceneFn = sceneFn;
    look.index = knobIndex;
    look.overlay = inOverlay;
    look.parameter = parameterId.isEmpty() ? nullptr : tree.getParameter (parameterId);
    look.valueSource = std::move (values);

    auto* parameter = look.parameter;
    if (parameter != nullptr)
    {
        const auto name = parameter->getName (100);
        slider.setName (name);
        slider.setTooltip (name);
    }
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&look);
    slider.setWantsKeyboardFocus (true);
    // The ring can reach beyond the slider, which covers only the knob body, so painting must not
    // be cut at its bounds.
    slider.setPaintingIsUnclipped (true);
    addAndMakeVisible (slider);

    if (parameter != nullptr)
    {
        attachment = kit::makeSliderAttachment (tree, parameterId, slider);
        // The default is stored as a fraction, so it is converted to the plain units the slider
        // works in. Double-click or Alt-click restores it.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
    }
    setPaintingIsUnclipped (true);
}

Knob::~Knob()
{
    // The slider lets go of the look, and the attachment of the slider, while all of them still
    // exist.
    slider.setLookAndFeel (nullptr);
    attachment.reset();
}

void Knob::resized()
{
    // This component's corner stands for the ring's corner. A ring at 100, 200 and a knob at 110,
    // 210 put the slider at 10, 10.
    const auto knob = readRect (record["knobBounds"]);
    const auto ring = readRect (record["ringBounds"]);
    slider.setBounds ((int) std::lrint (knob.getX() - ring.getX()),
                      (int) std::lrint (knob.getY() - ring.getY()), (int) std::lrint (knob.getWidth()),
                      (int) std::lrint (knob.getHeight()));
}
} // namespace corvane::drawing
