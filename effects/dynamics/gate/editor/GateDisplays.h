// The Gate editor's live views, declared in its anonymous namespace and included once from the
// editor's source after SharedDisplays.h: the level history with its meters and held peaks, the
// gain-reduction bar and the gain-reduction readout. Message thread.
#include "effects/dynamics/gate/GateProcessor.h"
#include "effects/dynamics/gate/editor/GateValueTexts.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"

#include <array>
#include <cmath>

namespace corvane::gate
{
namespace
{
/** A display the editor's timer refreshes 30 times a second. */
class GateDisplay : public Display
{
public:
    using Display::Display;

    /** Repaints by default. */
    virtual void refresh() { repaint(); }
};

/** Five seconds of input and output level, the threshold, live meters and held peaks. */
class HistoryDisplay : public GateDisplay
{
public:
    using GateDisplay::GateDisplay;

    /** Meters fall at 40 dB a second; peaks hold 1.2 s; a moving display repaints every second
        tick, so at most 15 times a second. */
    void refresh() override
    {
        const auto& meters = processor.meters();
        const std::array<float, 4> now { meters.inputPeakLeft.load(), meters.inputPeakRight.load(),
                                         meters.outputPeakLeft.load(), meters.outputPeakRight.load() };
        // At 30 ticks a second, 4/3 dB a tick makes the 40 dB fall. A rise is shown at once: a bar
        // at -6 dB goes to -7.33 dB after a quiet tick, but straight to -2 dB if that is the new
        // level.
        for (size_t i = 0; i < now.size(); ++i)
            levels[i] = juce::jmax (levels[i] - 4.0f / 3.0f, decibelsOf (now[i]));
        // The held peaks follow the louder of the two channels, unlike the four bars.
        holdPeak (heldInput, inputHold, decibelsOf (meters.inputPeak.load()));
        holdPeak (heldOutput, outputHold, decibelsOf (meters.outputPeak.load()));

        // The write count moves with each new history point, so while audio runs this differs from
        // the painted state even at a steady level.
        const Shown shown { processor.history().writeCount(), heldInput, heldOutput, levels };
        if (shown == painted)
            return;
        // A skipped tick leaves the painted state as it was, so the next tick still sees the
        // difference and repaints. The last change before a standstill is therefore drawn one tick
        // late, not lost.
        if (++changes % 2 == 1)
            return;
        painted = shown;
        getProperties().set ("capture.repaints", ++repaints);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto& root = faceScene().root;
        const auto role = [&root] (const char* name) { return drawing::Scene::themeRole (root, name); };
        // The drawing is laid out on a fixed area of 1022 by 466 units, fitted by the smaller
        // ratio and centred. A component of 2044 by 466 pixels gets scale 1 and a left margin of
        // 511.
        const float scale = juce::jmin ((float) getHeight() / 466.0f, (float) getWidth() / 1022.0f);
        g.addTransform (juce::AffineTransform::scale (scale).translated (
            ((float) getWidth() - 1022.0f * scale) / 2.0f, ((float) getHeight() - 466.0f * scale) / 2.0f));
        const auto ink = role ("--plugin-display-ink"), grid = role ("--plugin-display-grid");
        const auto band = role ("--plugin-band-low");
        // The background goes first, because its meter wells would otherwise cover the bars.
        paintBackground (g, ink, grid, band, role ("--plugin-display-well"));

        g.setColour (band);
        // The first two bars are input left and right, the last two output left and right, in the
        // order of the levels.
        const float meterX[] = { 34.0f, 49.0f, 936.0f, 951.0f };
        for (size_t i = 0; i < 4; ++i)
        {
            // The bars are linear in dB from -60 at the bottom (394) to 0 at the top (68). A level
            // of -30 dB fills half, 163 units, starting at 231.
            const float f = juce::jlimit (0.0f, 1.0f, (levels[i] + 60.0f) / 60.0f);
            g.fillRect (meterX[i], 394.0f - f * 326.0f, 11.0f, f * 326.0f);
        }

        // One copy serves both curves, so they show the same points even if the audio thread
        // writes on meanwhile.
        processor.historySnapshot (points);
        juce::Path input, output;
        const auto at = [this] (size_t i, bool out)
        {
            const float db = out ? points[i].second : points[i].first;
            // Point 0 falls on x 124 and point 299 on 904, the edges of the grid. Levels above 0
            // dB, which the history can hold, are drawn at the 0 dB line.
            return juce::Point<float> ((float) i * 780.0f / 299.0f + 124.0f,
                                       levelToY (juce::jmin (db, 0.0f)));
        };
        output.startNewSubPath (at (0, true));
        input.startNewSubPath (at (0, false));
        for (size_t i = 1; i < points.size(); ++i)
        {
            output.lineTo (at (i, true));
            // The output is joined with straight lines. The input is smoothed: each point is a
            // control point, and the curve ends halfway to the next one. Point 299 has no next
            // point, so the curve stops halfway after 298 and a line closes the gap below.
            if (i < points.size() - 1)
            {
                const auto here = at (i, false), next = at (i + 1, false);
                input.quadraticTo (here, (here + next) / 2.0f);
            }
        }
        input.lineTo (at (points.size() - 1, false));
        // The fill closes a copy along the bottom edge; closing the input path itself would make
        // the stroke draw the sides and bottom too.
        auto area = input;
        area.lineTo (904.0f, 412.0f);
        area.lineTo (124.0f, 412.0f);
        area.closeSubPath();
        g.setColour (ink.withMultipliedAlpha (0.25f));
        g.fillPath (area);
        g.setColour (ink.withMultipliedAlpha (0.65f));
        g.strokePath (input, juce::PathStrokeType (1.0f));
        g.setColour (band);
        g.strokePath (output, juce::PathStrokeType (2.0f));

        const auto* threshold = processor.parameterState().getRawParameterValue ("threshold");
        const float t = levelToY (threshold->load());
        g.setColour (band.withMultipliedAlpha (0.05f));
        // The tint reaches from the threshold down to the plot's bottom at 412. A line at 200
        // gives a height of 212, and one at or below the bottom gives none.
        g.fillRect (124.0f, juce::jmax (t, 68.0f), 780.0f, juce::jmax (0.0f, 412.0f - t));
        g.setColour (ink);
        dashedLine (g, { 124.0f, t, 904.0f, t }, 7.0f, 2.0f);

        const auto small = drawing::uiFont (16.0f);
        boxedText (g, "5 s", 884.0f, 437.0f, small);
        const auto large = drawing::uiFont (22.0f);
        drawing::drawAlignedText (g, heldPeakText (heldInput), 28.0f, 431.0f, large,
                                  drawing::TextAlignment::left);
        drawing::drawAlignedText (g, heldPeakText (heldOutput), 994.0f, 431.0f, large,
                                  drawing::TextAlignment::right);
    }

private:
    // The moving values a paint depends on. The hold counters are left out because they change
    // nothing visible until a held value itself changes.
    struct Shown
    {
        std::uint64_t written = 0;
        float input = 0.0f, output = 0.0f;
        std::array<float, 4> levels {};
        bool operator== (const Shown& other) const
        {
            return written == other.written && input == other.input && output == other.output &&
                   levels == other.levels;
        }
    };

    static void holdPeak (float& held, int& counter, float db)
    {
        // A level equal to or above the held one takes over and restarts the count. Lower levels
        // use up 36 ticks, 1.2 s at 30 a second, and the tick after that takes the current level,
        // whatever it is. A counter of 0 at the start makes the first tick take its level too.
        if (db >= held || counter < 1)
        {
            held = db;
            counter = 36;
        }
        else
            --counter;
    }

    static void dashedLine (juce::Graphics& g, juce::Line<float> line, float dash, float width)
    {
        // Dash and gap have the same length.
        const float pattern[] = { dash, dash };
        g.drawDashedLine (line, pattern, 2, width);
    }

    /** A text in a box that starts where the text would end at x, so it reads right-aligned. */
    static void boxedText (juce::Graphics& g, const juce::String& text, float right, float baseline,
                           const juce::Font& font)
    {
        const float width = font.getStringWidthFloat (text);
        // Two more units are left free at the right: a text 40 units wide ending at 884 starts at
        // 842.
        drawing::drawAlignedText (g, text, right - (width + 2.0f), baseline, font,
                                  drawing::TextAlignment::left);
    }

    // Draws what does not depend on the signal, in the same units as paint and under the transform
    // paint has already set.
    void paintBackground (juce::Graphics& g, juce::Colour ink, juce::Colour grid, juce::Colour band,
                          juce::Colour well)
    {
        g.setColour (ink);
        auto title = drawing::uiFont (18.0f).withExtraKerningFactor (0.055555556f);
        drawing::drawAlignedText (g, "INPUT", 34.0f, 40.0f, title, drawing::TextAlignment::left);
        boxedText (g, "OUTPUT", 994.0f, 40.0f, title);

        const auto label = drawing::uiFont (16.0f);
        const char* legend[] = { "Input", "Output", "Threshold", "Range" };
        const float offsets[] = { 0.0f, 120.0f, 240.0f, 380.0f };
        for (size_t i = 0; i < 4; ++i)
        {
            const float a = offsets[i];
            // Each legend sample copies the look of what it names: a dashed line for the
            // threshold, a half-transparent one for the input and the band colour for the rest.
            if (i == 2)
            {
                g.setColour (ink);
                dashedLine (g, { a + 165.0f, 39.0f, a + 195.0f, 39.0f }, 6.0f, 2.0f);
            }
            else
            {
                g.setColour (i == 0 ? ink.withMultipliedAlpha (0.5f) : band);
                g.drawLine (a + 165.0f, 39.0f, a + 195.0f, 39.0f, 5.0f);
            }
            g.setColour (ink);
            drawing::drawAlignedText (g, legend[i], a + 207.0f, 45.0f, label, drawing::TextAlignment::left);
        }

        for (const int db : { 0, -6, -12, -24, -36, -60 })
        {
            // Lines and labels use the same mapping as the curves and the threshold, so a change
            // to the scale moves them together.
            const float y = levelToY ((float) db);
            g.setColour (grid.withMultipliedAlpha (0.45f));
            g.drawLine (124.0f, y, 904.0f, y, 1.0f);
            g.setColour (ink);
            boxedText (g, juce::String (db), 92.0f, y + 5.0f, label);
            drawing::drawAlignedText (g, juce::String (db), 980.0f, y + 5.0f, label,
                                      drawing::TextAlignment::left);
        }
        g.setColour (grid.withMultipliedAlpha (0.45f));
        // Eleven lines, 78 units apart, split the 780 units into ten parts of about half a second
        // each.
        for (int k = 0; k <= 10; ++k)
            g.drawLine (124.0f + 78.0f * (float) k, 68.0f, 124.0f + 78.0f * (float) k, 412.0f, 1.0f);

        for (const float x : { 34.0f, 49.0f, 936.0f, 951.0f })
        {
            g.setColour (well);
            // The well has the full height of a bar, and the frame lies half a unit outside it, so
            // a full bar does not cover the frame.
            g.fillRect (x, 68.0f, 11.0f, 326.0f);
            g.setColour (grid);
            g.drawRect (x - 0.5f, 67.5f, 12.0f, 327.0f, 1.0f);
        }
    }

    // Bars and held peaks start at the history's floor of -100 dB, below the visible scale, so
    // nothing shows before the first refresh.
    std::array<float, 4> levels { -100.0f, -100.0f, -100.0f, -100.0f };
    float heldInput = -100.0f, heldOutput = -100.0f;
    int inputHold = 0, outputHold = 0;
    int changes = 0, repaints = 0;
    Shown painted;
    // Refilled by each paint before it is read, so it carries nothing from one paint to the next.
    GateHistory::Snapshot points;
};

/** The gate's gain reduction as a bar, full at 60 dB, beside the history's level scale. */
class ReductionDisplay : public GateDisplay
{
public:
    using GateDisplay::GateDisplay;

    void refresh() override
    {
        const float gain = processor.meters().gateGain.load();
        // An exact comparison is enough, since a gate at rest repeats the same gain. Paint loads
        // the meter again and may draw a newer value than the one noted here; the next tick then
        // sees the difference.
        if (gain == shownGain)
            return;
        shownGain = gain;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto& root = faceScene().root;
        // The same fitting as in the history, on an area of 122 by 350 units.
        const float scale = juce::jmin ((float) getHeight() / 350.0f, (float) getWidth() / 122.0f);
        g.addTransform (juce::AffineTransform::scale (scale).translated (
            ((float) getWidth() - 122.0f * scale) / 2.0f, ((float) getHeight() - 350.0f * scale) / 2.0f));
        g.setColour (drawing::Scene::themeRole (root, "--surface"));
        g.fillRect (31.0f, 5.0f, 18.0f, 326.0f);
        g.setColour (drawing::Scene::themeRole (root, "--edge"));
        g.drawRect (30.5f, 4.5f, 19.0f, 327.0f, 1.0f);

        // Gain 1 is 0 dB and leaves the bar empty, 0.1 is -20 dB and fills a third, about 109 of
        // 326 units, and -60 dB or less fills it all.
        const float filled =
            juce::jlimit (0.0f, 1.0f, -decibelsOf (processor.meters().gateGain.load()) / 60.0f) * 326.0f;
        g.setColour (drawing::Scene::themeRole (root, "--kit-value-ink"));
        // The bar grows upwards from its bottom edge at 331.
        g.fillRect (31.0f, 331.0f - filled, 18.0f, filled);

        const auto font = drawing::uiFont (18.0f);
        for (const int db : { 0, -6, -12, -24, -36, -60 })
        {
            // The history's scale starts at 68 and this bar at 5, so taking off 63 puts the shared
            // level mapping on this area.
            const float y = levelToY ((float) db) - 63.0f;
            g.setColour (drawing::Scene::themeRole (root, "--muted"));
            g.drawLine (56.0f, y, 64.0f, y, 1.0f);
            g.setColour (drawing::Scene::themeRole (root, "--text"));
            drawing::drawAlignedText (g, juce::String (db), 73.0f, y + 5.0f, font,
                                      drawing::TextAlignment::left);
        }
    }

    // No linear gain the gate publishes should equal -1, so the first refresh repaints.
    float shownGain = -1.0f;
};

/** The gate gain in dB, drawn in the scene's readout text of the gain-reduction region. */
class ReductionReadout : public juce::Component
{
public:
    // Keeps a reference to the processor, which must outlive the readout. The box is read once
    // from the node given here.
    ReductionReadout (Processor& owner, const juce::var& textNode)
        : processor (owner)
        , node (textNode)
        , box (drawing::readRect (textNode["box"]))
    {
        // Clicks pass through the text to whatever lies beneath it.
        setInterceptsMouseClicks (false, false);
    }

    /** The first readout text of the current theme that the component draws, or void. */
    static juce::var findNode (const juce::var& theme)
    {
        if (const auto* texts = theme["texts"].getArray())
            for (const auto& text : *texts)
                if ((bool) text["readout"] && text["owner"].toString() == "gate.region.gain-reduction" &&
                    text["tag"].toString() == "STRONG")
                    return text;
        // Reached when the theme has no text array or no entry passes all three tests; paint then
        // draws nothing.
        return {};
    }

    void paint (juce::Graphics& g) override
    {
        // Looked up on each paint rather than taken from the stored node, so the text follows the
        // theme in force.
        const auto current = findNode (drawing::themeOf (faceScene().root));
        if (!current.isObject())
            return;
        // Scene texts are placed in scene coordinates. Moving the origin back by the box's corner
        // puts a box at (300, 120) on this component's (0, 0).
        g.addTransform (juce::AffineTransform::translation (-box.getX(), -box.getY()));
        drawing::paintSceneText (g, current, gainReductionText (processor.meters().gateGain.load()), true,
                                 juce::Justification::centred);
    }

    Processor& processor;
    const juce::var node;
    const juce::Rectangle<float> box;
};
} // namespace
} // namespace corvane::gate
