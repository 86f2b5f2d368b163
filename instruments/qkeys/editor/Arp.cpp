/*
 * Runs the arpeggiator section of the face, where controls that draw little or nothing themselves
 * lie over shapes painted by paintArpPart. createArpControls places the controls; their callbacks
 * write parameters or step levels to the processor and then call repaintArpParts, and painting
 * reads the values back from the processor. The pattern's name is kept as the "arpPattern"
 * property of the parameter state, beside the parameters. Click areas and drawn shapes have
 * separate coordinates, so moving one means moving the other.
 */
#include "design/tokens/Tokens.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

bool lightTheme()
{
    // Theme index 0 is treated as the light theme and any other index as dark.
    return tokens::currentTheme() == 0;
}

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
            juce::Justification justification, juce::Colour colour = juce::Colours::transparentBlack)
{
    Face::drawLabel (g, text, area, height, justification, false, colour);
}

void box (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (t ("--surface"));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (t ("--edge"));
    // The half-pixel inset keeps the one-pixel outline wholly inside the rectangle and on pixel
    // centres.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 4.0f,
                            1.0f);
}

// Indexed by the rounded "arp.rate" value. The rate button's modulo 4 and the clamp to 0..3 in
// paintArpPart both depend on there being four names.
const char* const rateNames[] { "1/4", "1/8", "1/16", "1/32" };

/** Turns presses and drags into step levels: the column under the pointer, its height the level. */
class Steps : public juce::Component
{
public:
    Steps() { setTitle ("Arpeggiator steps"); }

    void mouseDown (const juce::MouseEvent& event) override { edit (event); }
    void mouseDrag (const juce::MouseEvent& event) override { edit (event); }

    void edit (const juce::MouseEvent& event)
    {
        const auto position = event.position;
        const auto y = event.getPosition().y;
        // Rows 0 to 94 span the component's height of 95. A drag that leaves at the top or bottom
        // changes nothing, while one that leaves sideways keeps editing the first or last step,
        // because the column is clamped.
        if (y < 0 || y > 94 || !onStep)
            return;
        // Sixteen columns 19 wide are spread so that the last ends at the right edge: at width 356
        // the pitch is 337 / 15, about 22.47. An x of 100 gives step 4. paintArpPart uses the same
        // formula, so the press meets the column drawn there.
        const auto pitch = ((float) getWidth() - 19.0f) / 15.0f;
        const auto step = std::clamp ((int) (position.x / pitch), 0, 15);
        // The bars take the top 70 pixels and the step numbers lie below. A y of 35 gives 0.5 and
        // so level 64; a press on the numbers gives 0 and silences the step.
        const auto fraction = 1.0f - std::clamp (position.y, 0.0f, 70.0f) / 70.0f;
        onStep (step, Face::stepLevelAt (fraction));
    }

    std::function<void (int, int)> onStep;
};
} // namespace

// Each row holds name, direction, octaves, gate and sixteen levels, as applyArpPattern reads them.
// The names are stored in the state and matched as text, so renaming a row makes states that hold
// the old name count as the first row when stepping on.
const std::array<Face::ArpPattern, 5> Face::arpPatterns { {
    { "Evolving Piano", 0, 1, 80, { 82, 20, 12, 60, 32, 34, 15, 85, 60, 25, 66, 28, 65, 20, 83, 70 } },
    { "Rising Pulse", 0, 2, 60, { 110, 50, 70, 50, 110, 50, 70, 50, 110, 50, 70, 50, 110, 60, 90, 60 } },
    { "Cascade", 1, 2, 90, { 100, 70, 70, 90, 70, 70, 100, 70, 70, 90, 70, 70, 100, 70, 90, 70 } },
    { "Pendulum", 2, 1, 80, { 110, 40, 80, 40, 110, 40, 80, 40, 110, 40, 80, 40, 110, 40, 80, 60 } },
    { "Steady Eighths",
      0,
      1,
      50,
      { 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 } },
} };

// The lowest 4 percent, under 3 pixels of the 70-pixel bar, snaps to 0 so that a step is easy to
// turn off. Just above that the level starts at 5, since 0.04 * 127 is 5.08.
int Face::stepLevelAt (float fraction)
{
    return fraction < 0.04f ? 0 : std::clamp (juce::roundToInt (fraction * 127.0f), 1, 127);
}

juce::String Face::arpPatternName() const
{
    // A state without the property gives an empty string, which is shown as the first pattern's
    // name.
    const auto stored = processor.parameterState().state.getProperty ("arpPattern").toString();
    return stored.isEmpty() ? juce::String ("Evolving Piano") : stored;
}

void Face::setArpParameter (const juce::String& id, float plainValue)
{
    // An id with no parameter is ignored. The gesture around the change tells the host that it is
    // one complete user edit, and the plain value is converted because hosts work in 0 to 1.
    if (auto* parameter = processor.parameterState().getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }
}

void Face::applyArpPattern (int n)
{
    // The second modulo wraps negative numbers as well: -1 gives 4, the last pattern, and 5 gives
    // 0. This lets the previous and next buttons pass current() - 1 and current() + 1 unchecked.
    const auto& row = arpPatterns[(std::size_t) ((n % 5 + 5) % 5)];
    setArpParameter ("arp.direction", (float) row.direction);
    setArpParameter ("arp.octaves", (float) row.octaves);
    setArpParameter ("arp.gate", (float) row.gate);
    for (int s = 0; s < 16; ++s)
        processor.setArpStep (s, row.levels[(std::size_t) s]);
    // The null undo manager keeps the name change out of any undo history.
    processor.parameterState().state.setProperty ("arpPattern", juce::String (row.name), nullptr);
    repaintArpParts();
}

void Face::createArpControls()
{
    // Finds the row whose name is stored; an unknown name counts as row 0, so "next" then goes to
    // row 1.
    const auto current = [this]
    {
        const auto name = arpPatternName();
        for (int i = 0; i < (int) arpPatterns.size(); ++i)
            if (name == arpPatterns[(std::size_t) i].name)
                return i;
        return 0;
    };
    const auto add =
        [this] (const char* id, const char* title, juce::Rectangle<int> bounds, std::function<void()> click)
    {
        arpControls.push_back (&addHitButton (sidebarControls, title, juce::String ("qkeys.arp.") + id, title,
                                              title, bounds, std::move (click)));
    };
    // The click areas match the shapes in paintArpPart once 1043 is taken off: stop is at 1086 -
    // 1043 = 43 and rate at 1129 - 1043 = 86.
    add ("play", "Arpeggiator on", { 1043, 167, 36, 37 },
         [this]
         {
             setArpParameter ("arp.on", 1.0f);
             repaintArpParts();
         });
    add ("stop", "Arpeggiator off", { 1086, 167, 36, 37 },
         [this]
         {
             setArpParameter ("arp.on", 0.0f);
             repaintArpParts();
         });
    add ("rate", "Arpeggiator rate", { 1129, 167, 84, 37 },
         [this]
         {
             // Each click moves to the next rate and wraps from 3 (1/32) to 0 (1/4).
             setArpParameter ("arp.rate", (float) ((rounded ("arp.rate") + 1) % 4));
             repaintArpParts();
         });
    add ("pattern-previous", "Previous pattern", { 1109, 311, 15, 28 },
         [this, current] { applyArpPattern (current() - 1); });
    add ("pattern-next", "Next pattern", { 1384, 311, 15, 28 },
         [this, current] { applyArpPattern (current() + 1); });
    add ("pattern", "Choose pattern", { 1130, 311, 247, 28 },
         [this, current] { applyArpPattern (current() + 1); });

    auto steps = std::make_unique<Steps>();
    steps->setComponentID ("qkeys.arp.steps");
    steps->setBounds (1043, 210, 356, 95);
    steps->onStep = [this] (int step, int level)
    {
        processor.setArpStep (step, level);
        repaintArpParts();
    };
    addAndMakeVisible (*steps);
    // The plain pointer is taken before the move below hands over ownership; the component itself
    // stays at the same address.
    arpStepEditor = steps.get();
    sidebarControls.push_back (std::move (steps));

    auto& swing = addHitKnob ("arp.swing", "Arpeggiator swing", { 1326, 169, 32, 32 });
    swing.onValueChange = [this] { repaintArpParts(); };
    swingKnob = &swing;
}

void Face::paintArpPart (juce::Graphics& g, const juce::String& part, juce::Rectangle<float> b)
{
    const auto pitch = (b.getWidth() - 19.0f) / 15.0f;
    if (part == "arp-transport")
    {
        paintTile (g, { 0, 0, 36, 37 }, value ("arp.on") > 0.5f, t ("--plugin-band-low"), 4.0f);
        juce::Path play;
        play.addTriangle (13.0f, 11.0f, 13.0f, 26.0f, 25.0f, 18.5f);
        g.setColour (t ("--text"));
        g.fillPath (play);
        box (g, { 43, 0, 36, 37 });
        g.setColour (t ("--text"));
        g.fillRect (55.0f, 12.0f, 13.0f, 13.0f);
        box (g, { 86, 0, 84, 37 });
        label (g, rateNames[std::clamp (rounded ("arp.rate"), 0, 3)], { 86, 0, 64, 37 }, 17.2f,
               juce::Justification::centred);
        drawChevron (g, { 150.0f, 19.0f }, 8.0f, 0);
        label (g, "Swing", { 227, 5, 49, 23 }, 17.2f, juce::Justification::centredLeft);
        g.setColour (t ("--black"));
        g.fillEllipse (283.0f, 2.0f, 32.0f, 32.0f);
        if (!lightTheme())
        {
            g.setColour (t ("--plugin-band-low"));
            g.drawEllipse (284.0f, 3.0f, 30.0f, 30.0f, 2.0f);
        }
        const auto swing = value ("arp.swing");
        // Maps 0 to 100 percent onto -0.75 pi to 0.75 pi, with 0 pointing straight up. At 50
        // percent the angle is 0 and the line runs from (299, 13) to (299, 5).
        const auto a = (swing * 1.5f / 100.0f - 0.75f) * juce::MathConstants<float>::pi;
        g.setColour (lightTheme() ? t ("--text") : t ("--plugin-band-low"));
        g.drawLine (299.0f + 5.0f * std::sin (a), 18.0f - 5.0f * std::cos (a), 299.0f + 13.0f * std::sin (a),
                    18.0f - 13.0f * std::cos (a), 2.0f);
        label (g, juce::String (juce::roundToInt (swing)) + "%", { 322, 5, 34, 23 }, 17.2f,
               juce::Justification::centredRight);
    }
    else if (part == "arp-steps")
    {
        // A value outside 0 to 15 matches no column, so no step is outlined as playing.
        const auto playing = processor.arpDisplayStep();
        for (int i = 0; i < 16; ++i)
        {
            const auto x = (float) i * pitch;
            g.setColour (lightTheme() ? t ("--surface") : t ("--black"));
            g.fillRoundedRectangle (x, 0.0f, 19.0f, 70.0f, 2.0f);
            if (i == playing)
            {
                g.setColour (t ("--plugin-band-low"));
                g.drawRoundedRectangle (x + 0.5f, 0.5f, 18.0f, 69.0f, 2.0f, 1.6f);
            }
            else
            {
                g.setColour (t ("--edge").withAlpha (0.6f));
                g.drawRoundedRectangle (x + 0.5f, 0.5f, 18.0f, 69.0f, 2.0f, 1.0f);
            }
            // Level 127 fills the 70 pixels and level 64 about 35; the bar grows upward from y =
            // 70.
            const auto h = (float) processor.arpStep (i) * 70.0f / 127.0f;
            // Bit 1 of the index alternates the colours in pairs: steps 0 and 1 take the band
            // colour, 2 and 3 the second layer's colour, and so on.
            g.setColour ((i & 2) != 0 ? layerColour (1) : t ("--plugin-band-low"));
            g.fillRect (x, 70.0f - h, 19.0f, h);
            // The label is 4 pixels wider than its column on each side, giving two-digit numbers
            // room while staying centred.
            label (g, juce::String (i + 1), { x - 4.0f, 74.0f, 27.0f, 20.0f }, 16.5f,
                   juce::Justification::centred, i == playing ? t ("--text") : t ("--muted"));
        }
    }
    else if (part == "arp-pattern")
    {
        label (g, "Pattern", { 0, 2, 66, 23 }, 17.2f, juce::Justification::centredLeft);
        box (g, { 66, 0, 15, 28 });
        drawChevron (g, { 73.5f, 14.0f }, 8.0f, 1);
        box (g, { 87, 0, 247, 28 });
        label (g, arpPatternName(), { 87, 0, 247, 28 }, 17.2f, juce::Justification::centred);
        box (g, { 341, 0, 15, 28 });
        drawChevron (g, { 348.5f, 14.0f }, 8.0f, 2);
    }
}
} // namespace corvane::qkeys
