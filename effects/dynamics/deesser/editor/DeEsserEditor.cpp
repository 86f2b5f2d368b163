/*
 * Draws the de-esser's window and turns its controls into parameter changes. Free functions
 * convert values to text and map positions, display components paint from the analyser's snapshot
 * and the meters, and Editor builds its controls from the theme's node tree on one canvas in fixed
 * design coordinates. A 30 Hz timer pulls state from the processor and repaints what changed, so
 * the audio thread never calls into the editor. Edits go the other way, through onParameterValue
 * or a control's own link to the parameter tree. Construction fills the controls before the timer
 * starts, and destruction stops the timer first.
 */
#include "effects/dynamics/deesser/editor/DeEsserEditor.h"

#include "effects/dynamics/deesser/DeEsserPresets.h"
#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "effects/dynamics/editor/SceneFace.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/SceneControls.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/Target.h"
#include "plugin/drawing/TextCulling.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::deesser
{
// Turns a raw value in the parameter's own units into face text. The id picks the unit, and ids
// without a branch, such as the choices, fall through to a bare number.
juce::String valueText (const juce::String& id, float value)
{
    if (id == "threshold" || id == "trim")
        return drawing::formatSigned (value, 1) + " dB";
    // The parameter holds the size of the cut as a positive number, so it is negated for show: 12
    // reads as a cut of 12 dB.
    if (id == "range")
        return drawing::formatSigned (-value, 1) + " dB";
    if (id == "intensity" || id == "mix")
        return drawing::formatNumber (value, 2) + "%";
    if (id == "frequency")
        return drawing::formatNumber (value / 1000.0f, 2) + " kHz";
    if (id == "q")
        return drawing::formatSigned (value, 1);
    if (id == "attack")
        return drawing::formatSigned (value, 1) + " ms";
    if (id == "release")
        return drawing::formatNumber (value, 2) + " ms";
    return drawing::formatNumber (value, 2);
}

// Gives the y position of a frequency in the map's design box, by straight lines between the
// marks. The spacing is neither linear nor logarithmic overall, so cells, grid, band and centroids
// must all come through here to line up. For 10000 Hz the pair is 12000 at 118 and 8000 at 174,
// and halfway between them is 146.
float mapFrequencyY (float hz)
{
    // Must stay in falling order of frequency: the search below stops at the first mark that is
    // not above f and takes the one before it as the upper end.
    static constexpr std::array<std::pair<float, float>, 7> marks { { { 16000.0f, 58.0f },
                                                                      { 12000.0f, 118.0f },
                                                                      { 8000.0f, 174.0f },
                                                                      { 6000.0f, 230.0f },
                                                                      { 4000.0f, 287.0f },
                                                                      { 2000.0f, 344.0f },
                                                                      { 1000.0f, 394.0f } } };
    // Clamping to the outer marks means the loop always finds a pair, and a NaN or infinity lands
    // on the 1 kHz line instead of reaching the drawing calls.
    const float f = std::isfinite (hz) ? juce::jlimit (1000.0f, 16000.0f, hz) : 1000.0f;
    for (size_t i = 1; i < marks.size(); ++i)
        if (f >= marks[i].first)
        {
            const auto [upperHz, upperY] = marks[i - 1];
            const auto [lowerHz, lowerY] = marks[i];
            return lowerY + (f - lowerHz) / (upperHz - lowerHz) * (upperY - lowerY);
        }
    return marks.back().second;
}

// Gives the frequency span shown as the sibilance band, cut to the map's 1 to 16 kHz. A high-pass
// reaches from its frequency to the top. Otherwise the span is symmetric as a ratio around the
// centre: 6200 Hz with q 3 has a spread of about 1.396 and runs from about 4443 to 8653 Hz.
juce::Range<float> sibilanceBand (float frequency, float q, bool highPass)
{
    if (highPass)
        return { frequency, 16000.0f };
    // The floor on q prevents a division by zero. A tiny q makes the spread infinite, and the
    // limits below then turn the band into the full 1000 to 16000 Hz for a positive finite
    // frequency.
    const float spread = std::exp (1.0f / juce::jmax (q, 1.0e-3f));
    return { juce::jmax (frequency / spread, 1000.0f), juce::jmin (frequency * spread, 16000.0f) };
}

juce::String bandText (juce::Range<float> band)
{
    return drawing::formatNumber (band.getStart() / 1000.0f, 1) + " kHz " +
           juce::String::charToString (0x2013) + " " + drawing::formatNumber (band.getEnd() / 1000.0f, 1) +
           " kHz";
}

// Converts a linear gain to decibels with a floor of -100, so 0.5 gives about -6.0 dB.
juce::String reductionText (float gain)
{
    // The comparison also fails for a NaN, so zero, negative and NaN gains all take the floor
    // without reaching log10.
    const float db = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return drawing::formatSigned (db, 1) + " dB";
}

namespace
{
constexpr float sliderThumbRadius = 11.0f;

// The smallest linear gain of the last block, shared by the timer's change check and the number
// readout so both look at the same meter.
float meterGainOf (const Processor& processor)
{
    return processor.meters().smallestGain.load (std::memory_order_relaxed);
}
} // namespace
} // namespace corvane::deesser

// The macro must be defined before the two includes below. The formatter is switched off around
// them because sorting would put SharedDisplays.h ahead of SharedWidgets.h.
#define CORVANE_DYNAMICS_NAMESPACE deesser
// clang-format off
#include "effects/dynamics/widgets/SharedWidgets.h"
#include "effects/dynamics/widgets/SharedDisplays.h"
// clang-format on

namespace corvane::deesser
{
namespace
{
// The canvas has this size whatever the window's size is; child bounds and painting use these
// units, and faceFrame fits the result to the editor.
constexpr float designWidth = 1448.0f, designHeight = 1086.0f;
const drawing::FaceFrame faceFrame { { designWidth, designHeight }, 933.0f };

/** The values whose change may move the shown preset name. */
constexpr const char* polledIds[] = { "threshold", "range",   "intensity", "frequency", "q",
                                      "attack",    "release", "mix",       "trim" };

juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (faceScene().root, name);
}

// Reads a parameter in its own units, not the 0 to 1 range hosts use. An unknown id gives 0 rather
// than a null dereference.
float rawValue (const Processor& processor, const char* id)
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

/** Maps a design box onto the component, fitted uniformly and centred. */
void fitDesign (juce::Graphics& g, const juce::Component& component, float width, float height)
{
    // The smaller ratio wins so that nothing is cut off. A 1068 by 526 design in a 534 by 526
    // component gets scale 0.5, is 263 high and is moved down by 131.5.
    const float s = juce::jmin ((float) component.getWidth() / width, (float) component.getHeight() / height);
    g.addTransform (
        juce::AffineTransform::scale (s).translated (((float) component.getWidth() - width * s) / 2.0f,
                                                     ((float) component.getHeight() - height * s) / 2.0f));
}

// Number of analyser slots that hold real data. The limit is applied in 64 bits before the cast,
// so a very large running count cannot wrap to a negative int.
int shownFrames (const Processor& processor)
{
    return (int) juce::jmin<std::uint64_t> (processor.analyser().framesPublished(), MapAnalyser::frameCount);
}

void drawLabel (juce::Graphics& g, const juce::String& text, float x, float baseline, const juce::Font& font,
                drawing::TextAlignment alignment = drawing::TextAlignment::left)
{
    drawing::drawAlignedText (g, text, x, baseline, font, alignment);
}

/** The sibilance map: the input spectrogram of the last ten seconds, the band the detector
    listens to, both centroids and the vocal lane. */
class MapDisplay : public Display
{
public:
    using Display::Display;

    // Paints back to front: spectrogram cells, grid and labels, vocal lane, band, centroids, then
    // the range box. Changing the order changes what covers what.
    void paint (juce::Graphics& g) override
    {
        fitDesign (g, *this, 1068.0f, 526.0f);
        // One snapshot serves the whole paint, so the cells, the vocal lane and both centroid
        // lines show the same frames.
        const auto frames = processor.analyser().snapshot();
        const int n = shownFrames (processor);
        const auto top = (float) processor.analyser().topFrequency();
        const auto ink = role ("--plugin-display-ink"), grid = role ("--plugin-display-grid"),
                   band = role ("--plugin-band-low"), cells = role ("--plugin-band-low-mid");
        const auto small = drawing::uiFont (16.0f), large = drawing::uiFont (28.0f);
        // Slot 199 lands on the right edge, at 958 for the main plot. The divisor is tied to the
        // number of slots.
        const auto frameX = [] (int j, float width, float left) { return (float) j / 199.0f * width + left; };

        g.setColour (ink);
        drawLabel (g, "Sibilance Map", 22.0f, 35.0f, large);
        const char* legend[] = { "Input", "Output", "Sibilance Band" };
        for (int i = 0; i < 3; ++i)
        {
            const float x = 690.0f + 105.0f * (float) i;
            g.setColour (i == 0 ? ink.withMultipliedAlpha (0.5f) : band);
            g.drawLine (x, 30.0f, x + 25.0f, 30.0f, 5.0f);
            g.setColour (ink);
            drawLabel (g, legend[i], x + 35.0f, 35.0f, small);
        }

        // Filled slots sit at the end of the array, so a newly prepared map fills from the right
        // and its unfilled left part stays blank.
        for (int j = MapAnalyser::frameCount - n; j < MapAnalyser::frameCount; ++j)
            for (int t = 0; t < MapAnalyser::bandCount; ++t)
            {
                // Maps -80 and below to invisible and 0 and above to half opacity; -40 gives 0.25.
                const float alpha =
                    juce::jlimit (0.0f, 0.5f, (frames[(size_t) j][(size_t) t] + 80.0f) / 80.0f * 0.5f);
                // Written as a negated test so that a NaN is skipped together with the invisible
                // cells.
                if (!(alpha > 0.0f))
                    continue;
                // Cell edges are spaced by equal ratios from 1000 Hz to the top frequency, then
                // placed with the map's own scale. With a top of 16000, cell 24 starts at 1000
                // times 16 to the power 0.5, which is 4000 Hz, at y 287. The 48 here has to match
                // the analyser's band count.
                const float upper =
                    mapFrequencyY (1000.0f * std::pow (top / 1000.0f, (float) (t + 1) / 48.0f));
                const float lower = mapFrequencyY (1000.0f * std::pow (top / 1000.0f, (float) t / 48.0f));
                g.setColour (cells.withMultipliedAlpha (alpha));
                // Slots are 858 / 199, about 4.31, apart. The extra half unit in width and height
                // makes neighbouring cells overlap slightly, which hides seams between them.
                g.fillRect (frameX (j, 858.0f, 100.0f) - 2.145f, upper, 4.79f, lower - upper + 0.5f);
            }

        for (const float hz : { 16000.0f, 12000.0f, 8000.0f, 6000.0f, 4000.0f, 2000.0f, 1000.0f })
        {
            const float y = mapFrequencyY (hz);
            g.setColour (grid.withMultipliedAlpha (0.45f));
            g.fillRect (100.0f, y - 0.5f, 858.0f, 1.0f);
            g.setColour (ink);
            drawLabel (g, juce::String ((int) (hz / 1000.0f)) + "k", 82.0f, y + 5.0f, small,
                       drawing::TextAlignment::right);
        }
        // Ten seconds span the 858 units of the plot, so each two-second step moves 171.6 to the
        // right.
        for (int s = 0; s <= 10; s += 2)
        {
            const float x = (float) s / 10.0f * 858.0f + 100.0f;
            g.setColour (grid.withMultipliedAlpha (0.45f));
            g.fillRect (x - 0.5f, 58.0f, 1.0f, 420.0f);
            g.setColour (ink);
            drawLabel (g, juce::String (s) + "s", x, 506.0f, small, drawing::TextAlignment::centre);
        }

        g.setColour (ink);
        {
            // Confines the quarter turn to this one label; the state is restored at the end of the
            // block, before the upright labels below.
            juce::Graphics::ScopedSaveState rotated (g);
            g.addTransform (
                juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 30.0f, 220.0f));
            drawLabel (g, "Frequency", 30.0f, 225.0f, small, drawing::TextAlignment::centre);
        }
        drawLabel (g, "Vocal", 41.0f, 448.0f, small);
        drawLabel (g, "More", 980.0f, 113.0f, small);
        drawLabel (g, "Sibilance", 980.0f, 131.0f, small);
        drawLabel (g, "Less", 980.0f, 363.0f, small);
        drawLabel (g, "Sibilance", 980.0f, 381.0f, small);

        g.setColour (ink.withMultipliedAlpha (0.65f));
        for (int j = MapAnalyser::frameCount - n; j < MapAnalyser::frameCount; ++j)
        {
            // Each peak becomes a bar mirrored about y 438: a peak of 0.5 gives a half height of
            // 16.5, from 421.5 to 454.5. Silence and NaN draw nothing.
            const float a = juce::jlimit (0.0f, 1.0f, frames[(size_t) j][MapAnalyser::inputPeak]) * 33.0f;
            if (a > 0.0f)
                g.fillRect (frameX (j, 838.0f, 110.0f) - 0.5f, 438.0f - a, 1.0f, 2.0f * a);
        }

        // The band comes from the present parameter values, not from the history, so turning a
        // knob moves it across the whole ten seconds at once.
        const auto range = sibilanceBand (rawValue (processor, "frequency"), rawValue (processor, "q"),
                                          rawValue (processor, "filter") > 0.5f);
        // y grows downwards, so the band's higher frequency has the smaller y and the rectangle's
        // height comes out positive.
        const float yUpper = mapFrequencyY (range.getEnd()), yLower = mapFrequencyY (range.getStart());
        g.setColour (band.withMultipliedAlpha (0.2f));
        g.fillRect (100.0f, yUpper, 858.0f, yLower - yUpper);
        g.setColour (band);
        const float dashes[] = { 5.0f, 4.0f };
        for (const float y : { yUpper, yLower })
            g.drawDashedLine ({ 100.0f, y, 958.0f, y }, dashes, 2, 2.0f);

        // The output line is painted second so that it stays visible where the two centroids meet.
        paintCentroids (g, frames, n, MapAnalyser::inputCentroid, ink);
        paintCentroids (g, frames, n, MapAnalyser::outputCentroid, band);

        // The box hangs 12 below the band's upper edge and travels with it, as do the two texts
        // placed from yUpper.
        const juce::Rectangle<float> box (108.0f, yUpper + 12.0f, 320.0f, 52.0f);
        g.setColour (role ("--plugin-display-well"));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (grid);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
        g.setColour (ink);
        const auto boxFont = drawing::uiFont (18.0f);
        drawLabel (g, "Sibilance Range", 118.0f, yUpper + 37.0f, boxFont);
        drawLabel (g, bandText (range), 118.0f, yUpper + 59.0f, boxFont);
    }

private:
    // Draws one centroid as separate runs, broken at frames without a usable value, so no line
    // bridges a pause. Values 5000, 5200, 0, 6000 give one line of two points, and the lone last
    // point is dropped. The input curve is also filled down to the 1 kHz line.
    static void paintCentroids (juce::Graphics& g, const MapAnalyser::Frames& frames, int n, int value,
                                juce::Colour colour)
    {
        const bool input = value == MapAnalyser::inputCentroid;
        juce::Path run;
        int points = 0; // a path of one point still counts as empty
        float firstX = 0.0f, lastX = 0.0f;
        // Draws the collected run if it has at least two points and then empties it, so the next
        // valid frame starts afresh.
        const auto finish = [&]
        {
            if (points > 1)
            {
                if (input)
                {
                    // The fill closes a copy; the run itself stays open, so the stroke below does
                    // not outline the base and sides.
                    juce::Path area (run);
                    area.lineTo (lastX, mapFrequencyY (1000.0f));
                    area.lineTo (firstX, mapFrequencyY (1000.0f));
                    area.closeSubPath();
                    g.setColour (colour.withMultipliedAlpha (0.18f));
                    g.fillPath (area);
                }
                g.setColour (input ? colour.withMultipliedAlpha (0.65f) : colour);
                g.strokePath (run, juce::PathStrokeType (input ? 1.2f : 2.0f));
            }
            run.clear();
            points = 0;
        };
        for (int j = MapAnalyser::frameCount - n; j < MapAnalyser::frameCount; ++j)
        {
            const float hz = frames[(size_t) j][(size_t) value];
            // True for zero, negative and NaN centroids, all of which count as a gap.
            if (!(hz > 0.0f))
            {
                finish();
                continue;
            }
            const float x = (float) j / 199.0f * 858.0f + 100.0f, y = mapFrequencyY (hz);
            if (points++ == 0)
            {
                run.startNewSubPath (x, y);
                firstX = x;
            }
            else
                run.lineTo (x, y);
            lastX = x;
        }
        // The newest run usually reaches the last slot with no gap after it, so it has to be
        // finished here.
        finish();
    }
};

/** The reduction of the last ten seconds, 0 dB at the bottom and 24 dB near the top. */
class HistoryPlot : public Display
{
public:
    using Display::Display;

    void paint (juce::Graphics& g) override
    {
        fitDesign (g, *this, 142.0f, 100.0f);
        const int n = shownFrames (processor);
        // With no frames there is no first point to start the curve from, so just the labels are
        // drawn.
        if (n > 0)
        {
            const auto frames = processor.analyser().snapshot();
            juce::Path curve;
            for (int j = MapAnalyser::frameCount - n; j < MapAnalyser::frameCount; ++j)
            {
                const float x = (float) j / 199.0f * 116.0f;
                // Reduction is a positive number of decibels. 0 gives y 96, 6 gives 75, and 24 or
                // more stays at 12; a non-finite value counts as no reduction.
                const float reduction = frames[(size_t) j][MapAnalyser::reductionDb];
                const float y =
                    96.0f -
                    juce::jlimit (0.0f, 1.0f, std::isfinite (reduction) ? reduction / 24.0f : 0.0f) * 84.0f;
                if (j == MapAnalyser::frameCount - n)
                    curve.startNewSubPath (x, y);
                else
                    curve.lineTo (x, y);
            }
            // The area drops from the last point to the base line and returns to the x of the
            // first shown frame, so a partly filled history is not shaded on its empty left side.
            juce::Path area (curve);
            area.lineTo (116.0f, 96.0f);
            area.lineTo ((float) (MapAnalyser::frameCount - n) / 199.0f * 116.0f, 96.0f);
            area.closeSubPath();
            const auto value = role ("--kit-value-ink");
            g.setColour (value.withMultipliedAlpha (0.6f));
            g.fillPath (area);
            g.setColour (value);
            g.strokePath (curve, juce::PathStrokeType (2.0f));
        }
        g.setColour (role ("--text"));
        const auto font = drawing::uiFont (16.0f);
        drawLabel (g, "0", 122.0f, 21.0f, font);
        drawLabel (g, "-24", 117.0f, 99.0f, font);
    }
};

// Picks out the theme's gain-reduction number. Both the live readout and the backdrop pass rely on
// this test: the first to find its place, the second to leave that text alone.
bool isReductionText (const juce::var& text)
{
    return (bool) text["readout"] && text["owner"].toString() == "deesser.region.gain-reduction" &&
           text["tag"].toString() == "STRONG";
}

// Moves the left edge and keeps the right one, so right-aligned text stays in place while a box 60
// wide becomes 200 wide.
juce::Rectangle<float> widenedBox (const juce::var& text)
{
    const auto box = drawing::readRect (text["box"]);
    return box.withLeft (box.getX() - 140.0f);
}

/** A copy of a text node whose box is widened by 140 to the left, for a right-aligned readout. */
juce::var widened (const juce::var& text)
{
    // A var holding an object is a shared reference, so without the clone the new box would be
    // written into the theme's own node and widen it again at each paint.
    auto copy = text.clone();
    const auto box = widenedBox (text);
    copy.getDynamicObject()->setProperty (
        "box", juce::Array<juce::var> { box.getX(), box.getY(), box.getWidth(), box.getHeight() });
    return copy;
}

/** The deepest reduction of the last block as a number in the gain-reduction panel. */
class ReductionReadout : public juce::Component
{
public:
    // Takes the already widened box in canvas coordinates; paint() widens the node by the same
    // amount, so the text fits the component it is clipped to.
    ReductionReadout (Processor& owner, juce::Rectangle<float> box)
        : processor (owner)
    {
        // The component lies over the face, so mouse events must pass through to what is beneath
        // it.
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
        setBounds (box.toNearestInt());
    }

    // Returns an empty var when the theme has no such text; addDisplays then creates no readout
    // and paint() draws nothing.
    static juce::var findNode (const juce::var& themeNode)
    {
        if (const auto* texts = themeNode["texts"].getArray())
            for (const auto& text : *texts)
                if (isReductionText (text))
                    return text;
        return {};
    }

    void paint (juce::Graphics& g) override
    {
        // Looked up at each paint instead of being stored, so the node belongs to the theme in use
        // at that moment.
        const auto node = findNode (theme());
        if (!node.isObject())
            return;
        // The node's box is in canvas coordinates while drawing starts at the component's corner;
        // shifting by minus the position brings the two together.
        g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
        drawing::paintSceneText (g, widened (node), reductionText (meterGainOf (processor)), true,
                                 juce::Justification::centredRight);
    }

private:
    Processor& processor;
};

/** Corvane DeEsser's face: the scene with live knobs, sliders, the map, meter and history,
    targets and audition buttons; presets, A/B and appearance. Polls the processor at 30 Hz. */
class Editor : public juce::AudioProcessorEditor, public EditorRoutines, private juce::Timer
{
public:
    // Builds the face from the bottom up: canvas callbacks, presets, then the controls from the
    // theme's nodes. Controls added later lie in front of earlier ones, so the order of the add
    // calls also sets who gets the mouse where they overlap.
    explicit Editor (Processor& owner)
        : juce::AudioProcessorEditor (owner)
        , EditorRoutines (owner, *this)
        , deesser (owner)
        , lookAndFeelScope (*this)
    {
        canvas.setComponentID ("deesser.face");
        canvas.setSize ((int) designWidth, (int) designHeight);
        canvas.painter = [this] (juce::Graphics& g) { paintFace (g); };
        canvas.values = [this] (const juce::String& name) { return stateOf (name); };
        addAndMakeVisible (canvas);

        presets = makeDeEsserPresets (deesser);
        // A borrowed pointer: presets owns the library and must be kept as long as this is used.
        presetLibrary = presets.library.get();
        shownPresetName = presetLibrary->currentName();

        const auto node = theme();
        knobs = dynamics::addLiveKnobs (canvas, &faceScene, deesser.parameterState(), "deesser",
                                        [] (const juce::String&) { return juce::String(); });
        addDisplays (node);
        addTargets (node);
        regions = dynamics::addRegions (canvas, node);
        watched = dynamics::watchedParameters (node);

        size = std::make_unique<plugin::EditorSize> (
            *this, deesser.parameterState(),
            plugin::EditorSize::Limits { defaultEditorWidth, defaultEditorHeight, 600, 450,
                                         defaultEditorWidth, defaultEditorHeight, false });
        // JUCE calls resized() on a change of size only, so this call makes sure the canvas is
        // fitted even if the size did not change above.
        resized();
        // Started last because the callback uses the preset library, the watched ids and the
        // displays set up above.
        startTimerHz (30);
    }

    ~Editor() override
    {
        // Stopped first so that no tick can run while the members are being taken down. Listening
        // then ends with the window, since the buttons that could stop it are going away.
        stopTimer();
        deesser.endListening();
        size.reset();
    }

    void paint (juce::Graphics& g) override { painting.paintEditor (g, *this, canvas, scale()); }

    void resized() override { faceFrame.fit (*this, canvas); }

    void lookAndFeelChanged() override { painting.lookChanged (canvas); }

    // Four independent checks, each comparing the processor's state with what was last shown, so
    // an idle plugin causes no repaints.
    void timerCallback() override
    {
        // The key sums up the watched values as one string; comparing it catches changes from
        // automation, the host or a preset as well as from this window.
        const auto key = faceStateKey (watched, canvas.values);
        if (key != lastStateKey)
        {
            lastStateKey = key;
            for (auto& knob : knobs)
                knob->repaint();
            canvas.repaint();
        }

        // Kept apart from the key above because a match here also means asking the library for the
        // name again.
        if (dynamics::pollValues (deesser.parameterState(), polledIds, polled.data(), polled.size()))
        {
            shownPresetName = presetLibrary->currentName();
            canvas.repaint();
        }

        const float gain = meterGainOf (deesser);
        if (!(gain == polledGain))
        {
            polledGain = gain;
            for (auto& display : displays)
                if (!display->followsHistory())
                    display->repaint();
            if (readout != nullptr)
                readout->repaint();
        }

        const auto frames = deesser.analyser().framesPublished();
        if (frames != polledFrames)
        {
            // Every second tick that sees new frames: the map repaints at most 15 times a second.
            if (++frameTicks % 2 == 0)
            {
                // Updated on repainting ticks alone. If new frames arrive on a skipped tick, the
                // difference remains and the next tick paints them, so the last frames appear even
                // when audio stops right after.
                polledFrames = frames;
                for (auto& display : displays)
                    if (display->followsHistory())
                    {
                        // Counts repaints in the component's properties; a missing entry reads as
                        // 0, so the first repaint stores 1.
                        auto& counts = display->getProperties();
                        counts.set ("capture.repaints", (int) counts["capture.repaints"] + 1);
                        display->repaint();
                    }
            }
        }
    }

    /** Sets a parameter to a value in its own units in one gesture; a new key source ends listening. */
    void onParameterValue (const juce::String& parameterId, float value)
    {
        drawing::setParameterFromUi (deesser, parameterId, value);
        if (parameterId == "sidechainSource")
            deesser.endListening();
        canvas.repaint();
    }

private:
    float scale() const { return faceFrame.scale (*this); }

    // Answers the canvas's questions about state. The audition choice is not a parameter, so it is
    // read from the processor's atomic, and other names go to the shared lookup.
    int stateOf (const juce::String& name) const
    {
        if (name == "audition")
            return deesser.auditionSource.load();
        return faceValueOf (name);
    }

    void repaintFace() override { canvas.repaint(); }

    // Creates a live component for each display node it recognises. Ids with ".parameter." become
    // sliders, and the rest are told apart purely by their viewBox. Nodes with any other box are
    // skipped silently.
    void addDisplays (const juce::var& node)
    {
        if (const auto* list = node["displays"].getArray())
            for (const auto& displayNode : *list)
            {
                if (displayNode["id"].toString().contains (".parameter."))
                {
                    auto slider = std::make_unique<SliderControl> (deesser.parameterState(), displayNode);
                    canvas.addAndMakeVisible (*slider);
                    sliders.push_back (std::move (slider));
                    continue;
                }
                const auto box = drawing::readRect (displayNode["viewBox"]);
                std::unique_ptr<Display> display;
                // The comparison is exact, and each paint() fits its drawing to the same numbers;
                // a viewBox changed in the theme has to be changed in both places.
                if (box == juce::Rectangle<float> (0.0f, 0.0f, 1068.0f, 526.0f))
                    display = std::make_unique<MapDisplay> (deesser, displayNode);
                else if (box == juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 286.0f))
                    display = std::make_unique<MeterDisplay> (deesser, displayNode);
                else if (box == juce::Rectangle<float> (0.0f, 0.0f, 142.0f, 100.0f))
                    display = std::make_unique<HistoryPlot> (deesser, displayNode);
                else
                    continue;
                canvas.addAndMakeVisible (*display);
                displays.push_back (std::move (display));
            }
        const auto readoutNode = ReductionReadout::findNode (node);
        if (readoutNode.isObject())
        {
            // Added after the displays so that the number lies in front of them.
            readout = std::make_unique<ReductionReadout> (deesser, widenedBox (readoutNode));
            readout->setComponentID ("deesser.readout.gain-reduction");
            canvas.addAndMakeVisible (*readout);
        }
    }

    void addTargets (const juce::var& node)
    {
        struct Audition
        {
            const char* label;
            const char* name;
            const char* heard;
            int source;
        };
        // The label is matched with "Audition " in front, so "Audition Delta" selects the removed
        // signal. "Audition Off" matches no row and becomes an ordinary target further down.
        static constexpr Audition auditions[] = {
            { "Sibilant", "Sibilant audition", "the filtered key", Processor::keyBand },
            { "Delta", "Delta audition", "the removed signal before Mix and Output Trim",
              Processor::removed },
            { "Gain Reduction", "Gain reduction audition", "the full programme scaled by the gain reduction",
              Processor::scaledProgramme },
        };
        if (const auto* list = node["targets"].getArray())
            for (const auto& targetNode : *list)
            {
                const auto label = targetNode["label"].toString();
                const auto* audition = std::find_if (
                    std::begin (auditions), std::end (auditions),
                    [&label] (const Audition& a) { return label == juce::String ("Audition ") + a.label; });
                if (audition != std::end (auditions))
                {
                    // The source is copied into the handler, so what the button stores does not
                    // depend on the local search result.
                    auto button = std::make_unique<ListenButton> (
                        deesser, audition->label, audition->name,
                        [this, source = audition->source] { deesser.auditionSource.store (source); },
                        audition->heard, targetNode);
                    canvas.addAndMakeVisible (*button);
                    listenButtons.push_back (std::move (button));
                    continue;
                }
                // Cloned because clearing "disabled" on the shared node would alter the theme
                // itself; the stop button is enabled here whatever the theme says.
                auto copy = targetNode.clone();
                if (label == "Audition Off")
                    copy.getDynamicObject()->setProperty ("disabled", false);
                auto target = std::make_unique<drawing::Target> (&faceScene, copy, juce::Point<float>());
                wire (*target, targetNode["id"].toString(), label);
                canvas.addAndMakeVisible (*target);
                // Moving the unique_ptr leaves the target at its address, so the reference
                // captured by its action in wire() stays valid.
                targets.push_back (std::move (target));
            }
    }

    // Gives a target its action by label or id. Source, filter and detector open a choice, bypass
    // flips its current value, and a mode button sets the number after ".option.", so an id ending
    // in ".option.1" sets mode 1. Anything not matched here goes to the shared wiring.
    void wire (drawing::Target& target, const juce::String& id, const juce::String& label)
    {
        // Tested by label and before the ids, so the stop button keeps this action whatever its id
        // is.
        if (label == "Audition Off")
        {
            target.setTitle ("Stop the audition");
            target.action = [this] { stopAudition(); };
        }
        else if (id == "deesser.parameter.sidechainSource.control" ||
                 id == "deesser.parameter.filter.control" || id == "deesser.parameter.detector.control")
            target.action = [this, &target, parameterId = drawing::parameterIdOf (id)]
            { choose (parameterId, target); };
        else if (id == "deesser.parameter.bypass.control")
            target.action = [this]
            { onParameterValue ("bypass", rawValue (deesser, "bypass") > 0.5f ? 0.0f : 1.0f); };
        else if (id.startsWith ("deesser.parameter.mode."))
            target.action = [this, index = id.fromFirstOccurrenceOf (".option.", false, false).getIntValue()]
            { onParameterValue ("mode", (float) index); };
        else
            wireFaceTarget (target, label);
    }

    // Paints the static backdrop and then the texts that change on top of it; the live components
    // are children of the canvas and paint themselves.
    void paintFace (juce::Graphics& g)
    {
        const drawing::PaintMask::Scope masked (&painting.mask);
        painting.backdrop.paint (g, faceScene(), canvas.values, faceStateKey (watched, canvas.values),
                                 &canvas);
        const auto valueOf = [this] (const juce::String& id) -> std::optional<juce::String>
        { return valueText (id, rawValue (deesser, id.toRawUTF8())); };
        const auto special = [&] (const juce::var& node)
        {
            // Reports the node as handled without drawing it, because ReductionReadout paints this
            // number and repaints far more often than the face.
            if (isReductionText (node))
                return true;
            const auto owner = node["owner"].toString();
            // Lets through strong texts that belong to a parameter but not to a knob. Returning
            // false leaves the others to the shared routine.
            if (node["knob"].toString().contains (".parameter.") || !owner.contains (".parameter.") ||
                node["tag"].toString() != "STRONG")
                return false;
            // Dereferencing is fine because valueOf returns a text for any id. The widened box
            // gives longer values room to grow to the left.
            drawing::paintSceneText (g, widened (node), *valueOf (drawing::parameterIdOf (owner)), true,
                                     juce::Justification::centredRight);
            return true;
        };
        dynamics::paintBackdropReadouts (g, canvas, theme(), special, valueOf, "Vocal Tamer",
                                         shownPresetName);
    }

    Processor& deesser;
    plugin::LookAndFeelScope lookAndFeelScope;
    kit::TooltipWindow tooltips { this, 500 };
    // Declared before the controls placed on it, so at destruction the controls go first and the
    // canvas after them.
    drawing::Canvas canvas;
    dynamics::FacePainting painting;
    presets::ProductPresets presets;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<SliderControl>> sliders;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<ListenButton>> listenButtons;
    std::vector<std::unique_ptr<Display>> displays;
    std::unique_ptr<ReductionReadout> readout;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::unique_ptr<plugin::EditorSize> size;
    juce::StringArray watched;
    juce::String lastStateKey;
    // Sized from the id list, so adding an id there keeps the two in step.
    std::array<float, std::size (polledIds)> polled {};
    // The meter starts at 1, so this value differs from it and the first tick paints the meter and
    // readout.
    float polledGain = -1.0f;
    std::uint64_t polledFrames = 0;
    std::uint64_t frameTicks = 0;
};
} // namespace

// Returns a new object the caller must delete, as JUCE expects from createEditor().
juce::AudioProcessorEditor* createDeEsserEditor (Processor& processor)
{
    return new Editor (processor);
}

// The way in from outside, since Editor is local to this source file. An editor of another type
// yields an empty result, "appearance" gives the appearance menu, and other names go to the choice
// menus.
plugin::MenuWithAnswer editorMenu (juce::AudioProcessorEditor& editor, const juce::String& name)
{
    auto* own = dynamic_cast<Editor*> (&editor);
    if (own == nullptr)
        return {};
    return name == "appearance" ? own->appearanceMenu() : own->choiceMenuFor (name);
}
} // namespace corvane::deesser
