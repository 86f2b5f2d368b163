// The Transient editor's live views and its own controls, declared in its anonymous namespace and
// included once from the editor's source after SharedWidgets.h: the response chart, the three
// meters, the round sliders and the timing knobs. Message thread.
#include "effects/dynamics/transient/TransientProcessor.h"
#include "effects/dynamics/transient/editor/TransientReadings.h"
#include "effects/face/FaceTextHelpers.h"

#include <cmath>

namespace corvane::transient
{
namespace
{
// Resolves the name at each call and keeps no colour here, so a paint uses the scene as it stands
// at that moment.
juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (faceScene().root, name);
}

/** Scales the graphics so a box of that size fits the component, centred. */
void fitBox (juce::Graphics& g, const juce::Component& component, float width, float height)
{
    // The smaller ratio wins, so neither side overflows and the other gets equal margins. A box of
    // 848 by 692 in a component of 424 by 400 gives min (0.5, 0.578) = 0.5; the drawing is 346
    // high and starts 27 down.
    const float s = juce::jmin ((float) component.getWidth() / width, (float) component.getHeight() / height);
    g.addTransform (
        juce::AffineTransform::scale (s).translated (((float) component.getWidth() - width * s) / 2.0f,
                                                     ((float) component.getHeight() - height * s) / 2.0f));
}

/** Text whose baseline sits at y, starting at x. */
void drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float baseline)
{
    // drawText places text by its box, so the box's top is the baseline less the ascent. The width
    // has 4 units of slack past the measured text, and the last argument turns off ellipses.
    g.drawText (text,
                juce::Rectangle<float> (x, baseline - font.getAscent(),
                                        font.getStringWidthFloat (text) + 4.0f, font.getHeight()),
                juce::Justification::centredLeft, false);
}

/** The response chart: the input's and the shaped output's peak envelopes of the last 1, 2 or 4
    seconds, the output coloured by the share that dominated. */
class ChartDisplay : public Display
{
public:
    // Keeps references to the two fields, not copies, so the ints passed in must outlive the
    // chart.
    ChartDisplay (Processor& owner, const juce::var& node, const int& viewField, const int& zoomField)
        : Display (owner, node)
        , view (viewField)
        , zoom (zoomField)
    {
    }

    // Turns the menu index into a bar count: 0 gives 1, 1 gives 2 and 2 gives 4. Other values fall
    // back to 1.
    int bars() const { return zoom == 2 ? 4 : zoom == 1 ? 2 : 1; }

    // Draws in the fixed units of an 848 by 692 box; the trace area runs from x = 52 to x = 824.
    // The grid comes first, so the traces lie over it.
    void paint (juce::Graphics& g) override
    {
        fitBox (g, *this, 848.0f, 692.0f);
        const auto font = drawing::uiFont (16.0f);
        g.setFont (font);
        const auto width = [&font] (const juce::String& text) { return font.getStringWidthFloat (text); };

        g.setColour (role ("--edge"));
        g.drawLine (0.0f, 84.0f, 848.0f, 84.0f, 1.0f);

        static constexpr float envelopeLevels[] = { 1.0f, 0.5f, 0.0f };
        static constexpr float waveformLevels[] = { 1.0f, 0.5f, 0.0f, -0.5f, -1.0f };
        const float* levels = view == 1 ? envelopeLevels : waveformLevels;
        // The count has to match the array chosen above, three levels for the envelope and five
        // for the waveform, or the loop reads past its end.
        for (int k = 0; k < (view == 1 ? 3 : 5); ++k)
        {
            const float v = levels[k];
            // Grid lines take their height from the same function as the traces, so a level of 0.5
            // in a trace meets the line labelled with it.
            const float y = chartTraceTop (view, v);
            g.setColour (role ("--edge").withMultipliedAlpha (0.35f));
            g.drawLine (52.0f, y, 824.0f, y, 1.0f);
            const auto text = chartLevelLabel (v);
            g.setColour (role ("--text"));
            // Right-aligns the label so that it ends at x = 34, and lowers the baseline by 5 so
            // the text sits roughly centred on its line.
            drawTextAt (g, font, text, 36.0f - (width (text) + 2.0f), y + 5.0f);
        }
        g.setColour (role ("--edge").withMultipliedAlpha (0.35f));
        for (int i = 0; i <= 16; ++i)
        {
            const float x = 52.0f + (float) i * 772.0f / 16.0f;
            g.drawLine (x, 134.0f, x, 534.0f, 1.0f);
        }

        g.setColour (role ("--text"));
        for (int i = 0; i <= 4; ++i)
        {
            // The five labels stand 193 units apart, which is four of the 48.25 unit grid steps,
            // so each falls on a grid line. The first four are centred there; the last, at x =
            // 824, ends at the line instead of running past the right edge.
            const auto text = chartTimeLabel (i, bars());
            const float x = 52.0f + (float) i * 193.0f;
            drawTextAt (g, font, text, i < 4 ? x - (width (text) + 2.0f) / 2.0f : x - (width (text) + 2.0f),
                        559.0f);
        }

        const std::pair<const char*, const char*> legend[] = { { "Input", "--muted" },
                                                               { "Output", "--value-arc" },
                                                               { "Attack", "--value-arc" },
                                                               { "Sustain", "--coral-fallback" } };
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (role (legend[i].second));
            g.fillRect (474.0f + 92.0f * (float) i, 106.0f, 24.0f, 6.0f);
            g.setColour (role ("--text"));
            drawTextAt (g, font, legend[i].first, 504.0f + 92.0f * (float) i, 116.0f);
        }

        // Each bar takes 100 points, so zoom index 2 asks for 400. ChartPoints::most must be no
        // smaller than that, because paintTrace indexes the arrays up to this count without a
        // check.
        const int shown = 100 * bars();
        readChartPoints (processor, shown, points);
        // The order is the stacking order: the input goes down first and the two output shares are
        // painted over it.
        paintTrace (g, points.input, shown, "--muted", 0.45f);
        paintTrace (g, points.attackOut, shown, "--value-arc", 0.72f);
        paintTrace (g, points.sustainOut, shown, "--coral-fallback", 0.7f);

        // The brackets stand at fixed places and do not follow the audio.
        paintBracket (g, font, "Attack", 68.0f, 208.0f, "--value-arc");
        paintBracket (g, font, "Sustain (Body)", 224.0f, 440.0f, "--coral-fallback");
    }

private:
    void paintTrace (juce::Graphics& g, const std::array<float, ChartPoints::most>& values, int shown,
                     const char* colour, float fillAlpha) const
    {
        // Spreads the points over the full width, the first at 52 and the last at 824; with 100
        // points the step is 772 / 99, about 7.8 units. It divides by shown - 1, so shown must be
        // at least 2.
        const auto x = [shown] (int j) { return (float) j / (float) (shown - 1) * 772.0f + 52.0f; };
        juce::Path outline;
        outline.startNewSubPath (x (0), chartTraceTop (view, values[0]));
        for (int j = 1; j < shown; ++j)
            outline.lineTo (x (j), chartTraceTop (view, values[(size_t) j]));
        // Walks back from right to left along the lower edge, so that the two edges enclose one
        // shape that can be filled.
        for (int j = shown - 1; j >= 0; --j)
            outline.lineTo (x (j), chartTraceBottom (view, values[(size_t) j]));
        outline.closeSubPath();
        const auto ink = role (colour);
        g.setColour (ink.withMultipliedAlpha (fillAlpha));
        g.fillPath (outline);
        g.setColour (ink.withMultipliedAlpha (0.9f));
        // Where the upper and lower edges meet, the fill has no area; the thin stroke keeps that
        // stretch visible.
        g.strokePath (outline, juce::PathStrokeType (0.75f));
    }

    static void paintBracket (juce::Graphics& g, const juce::Font& font, const juce::String& name, float x0,
                              float x1, const char* colour)
    {
        // Three separate strokes in one path: a tick at each end, 10 units tall, and the bar that
        // joins them at half their height.
        juce::Path bracket;
        bracket.startNewSubPath (x0, 587.0f);
        bracket.lineTo (x0, 597.0f);
        bracket.startNewSubPath (x0, 592.0f);
        bracket.lineTo (x1, 592.0f);
        bracket.startNewSubPath (x1, 587.0f);
        bracket.lineTo (x1, 597.0f);
        g.setColour (role (colour));
        g.strokePath (bracket, juce::PathStrokeType (1.5f));
        g.setColour (role ("--text"));
        drawTextAt (g, font, name, (x0 + x1) / 2.0f - (font.getStringWidthFloat (name) + 2.0f) / 2.0f,
                    616.0f);
    }

    // Refers to the editor's own field, as does zoom below: a new choice needs no call into the
    // chart, only a repaint.
    const int& view;
    const int& zoom;
    ChartPoints points;
};

/** A vertical meter: the input or output peaks as two rising bars with a scale, or the gain change
    as one bar growing down with a cut. */
class MeterDisplay : public Display
{
public:
    MeterDisplay (Processor& owner, const juce::var& node, int meterMode)
        : Display (owner, node)
        , mode (meterMode)
    {
    }

    // Puts the meter in the group the editor's timer repaints when a level changes, not in the one
    // that waits for new chart points.
    bool followsHistory() const override { return false; }

    /** One editor tick; whether anything shown changed. */
    bool update()
    {
        const auto& m = processor.meters();
        // The gain change is a single value, so the second level is passed as zero.
        if (mode == MeterState::gainChange)
            return state.update (mode, m.gainChangeDb.load(), 0.0f);
        if (mode == MeterState::input)
            return state.update (mode, m.inputPeakLeft.load(), m.inputPeakRight.load());
        // Left and right are loaded one after the other, so the pair may stem from slightly
        // different moments.
        return state.update (mode, m.outputPeakLeft.load(), m.outputPeakRight.load());
    }

    void paint (juce::Graphics& g) override
    {
        fitBox (g, *this, 68.0f, 308.0f);
        const bool output = mode == MeterState::output;
        if (mode != MeterState::gainChange)
        {
            const auto font = tokens::font ("app-ui-font", 16.0f);
            g.setFont (font);
            g.setColour (role ("--text"));
            static constexpr int marks[] = { 0, -6, -12, -24, -36, -60 };
            for (int i = 0; i < 6; ++i)
            {
                const juce::String text (marks[i]);
                const float x = output ? 45.0f : 20.0f - (font.getStringWidthFloat (text) + 2.0f);
                // The marks are evenly spaced whatever their distance in decibels, so the scale is
                // not linear: 0 has its baseline at 20, -12 at 133.6 and -60 at 304.
                drawTextAt (g, font, text, x, (float) i / 5.0f * 284.0f + 20.0f);
            }
        }
        const int barCount = mode == MeterState::gainChange ? 1 : 2;
        for (int i = 0; i < barCount; ++i)
        {
            // Bars are 11 wide and 13 apart. The input's stand at 29 and 42, right of its labels;
            // the output's at 8 and 21, left of its labels, which start at 45.
            const float x = (float) i * 13.0f + (output ? 8.0f : 29.0f);
            g.setColour (role ("--plugin-display-well"));
            g.fillRect (x, 4.0f, 11.0f, 298.0f);
            g.setColour (role ("--edge"));
            g.drawRect (x - 0.5f, 3.5f, 12.0f, 299.0f, 1.0f);
            if (mode == MeterState::gainChange)
            {
                g.setColour (role ("--coral-fallback"));
                // Hangs from the well's top at 4, so a deeper cut reaches further down; the level
                // bars below stand on its bottom at 302.
                g.fillRect (x, 4.0f, 11.0f, gainBarDepth (state.gainDb));
            }
            else
            {
                const float level = i == 0 ? state.levelLeftDb : state.levelRightDb;
                const float height = levelBarHeight (level);
                g.setColour (role ("--plugin-band-low"));
                g.fillRect (x, 302.0f - height, 11.0f, height);
            }
        }
    }

    // Fixed for the meter's life. The editor reads it together with state to word the readout
    // under the meter.
    const int mode;
    MeterState state;
};

/** The ids, tooltip, default on double click and attachment the Transient's own sliders share. */
void bindSlider (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                 juce::Component& control, kit::ControlSlider& slider,
                 kit::PolledSliderAttachmentPtr& attachment)
{
    // The outer component and the slider get different ids: for "mix" they are
    // "transient.parameter.mix" and "transient.parameter.mix.control".
    control.setComponentID ("transient.parameter." + parameterId);
    slider.setComponentID ("transient.parameter." + parameterId + ".control");
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setWantsKeyboardFocus (true);
    // With an unknown id the attachment stays null and the slider moves without driving a
    // parameter.
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        slider.setTooltip (parameter->getName (100));
        slider.setTitle (parameter->getName (100));
        // getDefaultValue is normalised from 0 to 1, while the slider works in the parameter's own
        // units, hence the conversion.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        attachment.reset (new kit::PolledSliderAttachment (*parameter, slider, parameters.undoManager));
    }
}

/** A flat track with a round thumb of radius 10. */
class RoundSliderLook : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position, float,
                           float, juce::Slider::SliderStyle, juce::Slider& slider) override
    {
        const float cy = (float) y + (float) height / 2.0f;
        g.setColour (role ("--surface"));
        g.fillRoundedRectangle ((float) x, cy - 4.0f, (float) width, 8.0f, 4.0f);
        // For a linear slider JUCE passes the position in pixels, so it serves directly as the
        // thumb's centre. The ring below has radius 9 and a stroke of 2, which puts its outer edge
        // on the thumb's own radius of 10.
        g.fillEllipse (position - 10.0f, cy - 10.0f, 20.0f, 20.0f);
        g.setColour (role ("--edge-control"));
        g.drawEllipse (position - 9.0f, cy - 9.0f, 18.0f, 18.0f, 2.0f);
        if (slider.hasKeyboardFocus (false))
        {
            g.setColour (role ("--value-arc"));
            g.drawEllipse (position - 13.0f, cy - 13.0f, 26.0f, 26.0f, 2.0f);
        }
    }

    // JUCE shortens the thumb's travel by this radius at both ends, so it must agree with the
    // radius drawn above or the thumb is cut off at the extremes.
    int getSliderThumbRadius (juce::Slider&) override { return 10; }
};

/** The sensitivity and mix sliders. */
class RoundSliderControl : public juce::Component
{
public:
    RoundSliderControl (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                        const juce::var& node)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setLookAndFeel (&look);
        bindSlider (parameters, parameterId, *this, slider, attachment);
        addAndMakeVisible (slider);
        const auto bounds = drawing::readRect (node["bounds"]);
        // Adds 8 units above and below the scene's box, as the thumb is taller than the track. A
        // box at y = 100 with height 12 becomes one at 92 with height 28, its centre unchanged.
        setBounds (
            bounds.withY (bounds.getY() - 8.0f).withHeight (bounds.getHeight() + 16.0f).toNearestInt());
    }

    ~RoundSliderControl() override
    {
        // The attachment was given the slider, so it goes first. The slider then lets go of the
        // look, which must not be destroyed while a component still uses it.
        attachment.reset();
        slider.setLookAndFeel (nullptr);
    }

    void resized() override { slider.setBounds (getLocalBounds()); }

    // Declared before the slider, so it is destroyed after it.
    RoundSliderLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};

/** A small rotary knob in a well, its arc in the control's colour. */
class TimingLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float,
                           float, juce::Slider& slider) override
    {
        // The knob is drawn in a square of 68 units, scaled to the smaller side and centred. The
        // saved state keeps this transform from leaking into later drawing.
        const float s = juce::jmin ((float) width, (float) height) / 68.0f;
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (s).translated (
            (float) x + ((float) width - 68.0f * s) / 2.0f, (float) y + ((float) height - 68.0f * s) / 2.0f));
        g.setColour (role ("--plugin-display-well"));
        g.fillEllipse (9.0f, 9.0f, 50.0f, 50.0f);
        g.setColour (role ("--edge"));
        g.drawEllipse (9.0f, 9.0f, 50.0f, 50.0f, 2.0f);

        juce::Path arc;
        // The arc spans 270 degrees clockwise from lower left to lower right and does not depend
        // on the value; only the pointer shows that.
        arc.addCentredArc (34.0f, 34.0f, 28.0f, 28.0f, 0.0f, 1.25f * juce::MathConstants<float>::pi,
                           2.75f * juce::MathConstants<float>::pi, true);
        g.setColour (role (arcColour));
        g.strokePath (arc, juce::PathStrokeType (4.0f));

        // For a rotary slider the position is a share from 0 to 1. It gives 1.25 pi (lower left)
        // at 0, 2 pi (straight up) at 0.5 and 2.75 pi at 1, the same ends as the arc, so change
        // both together. JUCE's own start and end angles are ignored.
        const float a = (position * 1.5f + 1.25f) * juce::MathConstants<float>::pi;
        g.setColour (role ("--plugin-display-ink"));
        // Angles count clockwise from twelve o'clock, so x takes the sine and y the negated
        // cosine.
        g.drawLine (34.0f + 8.0f * std::sin (a), 34.0f - 8.0f * std::cos (a), 34.0f + 20.0f * std::sin (a),
                    34.0f - 20.0f * std::cos (a), 2.0f);
        if (slider.hasKeyboardFocus (false))
        {
            g.setColour (role ("--value-arc"));
            g.drawEllipse (5.0f, 5.0f, 58.0f, 58.0f, 2.0f);
        }
    }

    // Only the pointer is kept and it is read at each paint, so the text must outlive the look; a
    // string literal does.
    const char* arcColour = "--kit-value-ink";
};

/** The attack and sustain time knobs. */
class TimingControl : public juce::Component
{
public:
    TimingControl (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                   const juce::var& node, const char* arcColour)
    {
        look.arcColour = arcColour;
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // A drag of 220 pixels covers the full range.
        slider.setMouseDragSensitivity (220);
        slider.setLookAndFeel (&look);
        bindSlider (parameters, parameterId, *this, slider, attachment);
        addAndMakeVisible (slider);
        setBounds (drawing::readRect (node["bounds"]).toNearestInt());
    }

    ~TimingControl() override
    {
        // Same order as in RoundSliderControl: attachment first, then the look, before the members
        // go.
        attachment.reset();
        slider.setLookAndFeel (nullptr);
    }

    void resized() override { slider.setBounds (getLocalBounds()); }

    TimingLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};
} // namespace
} // namespace corvane::transient
