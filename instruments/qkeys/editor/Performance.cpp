/*
 * Builds the performance panel: a frame with a glowing backdrop, four mode cards, six knobs and
 * the Natural to Epic slider. The painted parts are added first, from back to front, and the
 * controls that draw nothing follow, so they lie in front and receive the mouse. Controls write
 * parameters, while the cards and knob faces read parameters when painted. The slider's picture
 * instead reads the slider itself, through characterSlider.
 */
#include "instrument/shell/PanelPainting.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

// The parameter id serves both the painted face and the control over it. x is the part's left edge
// in the Face; the six edges lie 117.6 apart, rounded to whole pixels.
struct Macro
{
    const char* parameter;
    const char* name;
    int x;
};
constexpr Macro macros[] { { "dynamics", "Dynamics", 311 }, { "width", "Width", 429 },
                           { "drive", "Drive", 546 },       { "air", "Air", 664 },
                           { "punch", "Punch", 781 },       { "bloom", "Bloom", 899 } };
const char* const macroColours[] { "--plugin-band-low", "--violet", "--value-arc-gold" };

// Offsets are measured from the card's left edge. In each row the label starts 44 after the icon,
// which is the icon's 28 plus a gap of 16.
struct Mode
{
    const char* name;
    const char* icon;
    float iconX, labelX, labelWidth;
};
constexpr Mode modes[] { { "Piano", "piano", 40, 84, 54 },
                         { "Synth", "wave", 40, 84, 54 },
                         { "Orchestral", "bars", 21, 65, 92 },
                         { "Energy", "star", 34, 78, 64 } };

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area,
           juce::Justification justification, float height = 17.2f, bool medium = false)
{
    g.setFont (kit::pluginUiFont (height, medium));
    g.setColour (t ("--text"));
    g.drawText (s, area, justification, false);
}

void paintEnergy (juce::Graphics& g, juce::Rectangle<float> b)
{
    // The glows and waves reach past the part; the first ellipse starts at 100 - 260 = -160. The
    // saved state restores the clip region on return.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (b.getSmallestIntegerContainer());
    const float centres[] { 100.0f, 380.0f, 680.0f }, alphas[] { 0.224f, 0.196f, 0.224f };
    for (int k = 0; k < 3; ++k)
    {
        const auto c = t (macroColours[k]);
        // The gradient is radial with radius 260, half the ellipse's width, so the glow fades to
        // nothing at its left and right ends.
        g.setGradientFill (juce::ColourGradient (c.withAlpha (alphas[k]), centres[k], 135.0f,
                                                 c.withAlpha (0.0f), centres[k] + 260.0f, 135.0f, true));
        g.fillEllipse (centres[k] - 260.0f, 10.0f, 520.0f, 250.0f);
    }
    // Each string holds several curves, each opened by its own M, so one stroke call draws a whole
    // group in one colour.
    const char* const waveGroups[] { "M0 80Q300 260 724 0M0 90Q300 250 724 20M0 100Q330 240 724 40",
                                     "M0 120Q400 280 724 30M0 130Q400 260 724 60",
                                     "M0 150Q500 270 724 10M0 160Q500 250 724 50" };
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (t (macroColours[k]).withAlpha (0.28f));
        g.strokePath (juce::Drawable::parseSVGPath (waveGroups[k]), juce::PathStrokeType (2.0f));
    }
}
} // namespace

// The result indexes the four modes, so a value outside 0 to 3 is pulled to the nearest end.
int Face::litPerformanceCard() const
{
    return std::clamp (rounded ("performanceMode"), 0, 3);
}

// The three colours repeat, so knob 4 takes entry 1. Adding 3 before the second remainder keeps
// negative input in range: -1 gives 2.
juce::Colour Face::macroColour (int knob)
{
    return t (macroColours[((knob % 3) + 3) % 3]);
}

void Face::createPerformance()
{
    const auto add = [this] (const juce::String& id, const juce::String& title, juce::Rectangle<int> bounds,
                             bool supported, PaintFunction paintFunction)
    {
        // The id set by addPart is replaced with a prefixed one. The paintSupported property
        // records whether the part has a painter of its own.
        auto& part = addPart (performanceParts, id, title, bounds, std::move (paintFunction));
        part.setComponentID ("qkeys.performance." + id);
        part.getProperties().set ("paintSupported", supported);
    };
    add ("frame", "Performance illustrative region", { 298, 538, 724, 259 }, true,
         [] (juce::Graphics& g, juce::Rectangle<float> b) { shell::paintBody (g, b, 7.0f); });
    add ("energy", "Reference performance energy illustration", { 299, 539, 722, 258 }, true, paintEnergy);
    add ("title", "PERFORMANCE", { 311, 551, 698, 21 }, true,
         [] (juce::Graphics& g, juce::Rectangle<float> b)
         { text (g, "PERFORMANCE", b, juce::Justification::centredLeft, 19.0f, true); });
    add ("modes", "Piano|Synth|Orchestral|Energy", { 311, 581, 698, 43 }, true,
         [this] (juce::Graphics& g, juce::Rectangle<float>)
         {
             const auto lit = litPerformanceCard();
             for (int i = 0; i < 4; ++i)
             {
                 // Cards lie 176 apart and are 169 wide, leaving a gap of 7. The buttons made
                 // further down use the same step from x 311, so card 2 and its button both start
                 // at 663.
                 const auto x = 176.0f * (float) i;
                 const auto& mode = modes[i];
                 paintTile (g, { x, 0, 169, 43 }, i == lit, t ("--plugin-band-low"), 4.0f);
                 drawIcon (g, mode.icon, { x + mode.iconX, 8, 28, 28 }, t ("--text"), 1.8f);
                 text (g, mode.name, { x + mode.labelX, 10, mode.labelWidth, 23 },
                       juce::Justification::centredLeft);
             }
         });
    // This part has no painter; the six parts made in the loop below draw the knobs.
    add ("knobs", "Six inactive performance knobs", { 311, 632, 698, 117 }, false, {});
    for (int j = 0; j < 6; ++j)
    {
        // This slider is never added to the Face. It only gives drawKnob a slider to work with,
        // and its fixed 45 is not the value passed for drawing.
        auto carrier =
            std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        carrier->setLookAndFeel (&faceLook);
        carrier->setRange (0.0, 100.0);
        carrier->setValue (45.0, juce::dontSendNotification);
        carrier->setEnabled (false);
        auto* slider = carrier.get();
        // A look must outlive its use by a component, so those given one of the Face's looks are
        // recorded in lookUsers.
        lookUsers.push_back (slider);
        carriers.push_back (std::move (carrier));
        const juce::String parameter (macros[j].parameter), name (macros[j].name);
        add ("knob-" + juce::String (j), name, { macros[j].x, 632, 109, 117 }, true,
             [this, j, slider, parameter, name] (juce::Graphics& g, juce::Rectangle<float> b)
             {
                 const juce::Graphics::ScopedSaveState saved (g);
                 g.reduceClipRegion (b.getSmallestIntegerContainer());
                 const auto colour = macroColour (j);
                 // Set on each paint, so the slider carries the same colour that is passed to
                 // drawKnob.
                 slider->setColour (juce::Slider::rotarySliderFillColourId, colour);
                 const auto* p = processor.parameterState().getParameter (parameter);
                 // The centre is 54.5 from the part's left edge, as is the centre of the hit knob
                 // made below: 20 + 34.5.
                 drawKnob (g, faceLook, *slider, { b.getWidth() / 2.0f, 47.0f }, 69.0f,
                           p != nullptr ? p->getValue() : 0.0f, colour);
                 text (g, name, { 0.0f, 96.0f, b.getWidth(), 21.0f }, juce::Justification::centred);
             });
    }
    add ("character", "Natural|Epic", { 331, 768, 658, 23 }, true,
         [this] (juce::Graphics& g, juce::Rectangle<float> b)
         {
             text (g, "Natural", { 0, 0, 70, b.getHeight() }, juce::Justification::centredLeft);
             text (g, "Epic", { b.getWidth() - 40.0f, 0, 40, b.getHeight() },
                   juce::Justification::centredRight);
             juce::ColourGradient track (t ("--plugin-band-low"), 88.0f, 6.0f, t ("--value-arc-gold"), 598.0f,
                                         6.0f, false);
             track.addColour (0.5, t ("--violet"));
             g.setGradientFill (track);
             g.fillRoundedRectangle (88.0f, 6.0f, 510.0f, 12.0f, 6.0f);
             g.setColour (t ("--edge"));
             g.drawRoundedRectangle (88.5f, 6.5f, 509.0f, 11.0f, 6.0f, 1.0f);
             // The thumb is 24 wide, so 12 is taken off to centre it on the slider's position.
             // thumbLook's radius of 12 insets the travel at both ends: positions 12 to 498 give x
             // from 88 to 574, and the thumb stays within the track's 88 to 598. Without a slider
             // it rests at the left end.
             const auto x =
                 characterSlider != nullptr
                     ? 88.0f + (float) characterSlider->getPositionOfValue (characterSlider->getValue()) -
                           12.0f
                     : 88.0f;
             g.setColour (t ("--raised"));
             g.fillEllipse (x, 0.0f, 24.0f, 24.0f);
             g.setColour (t ("--text"));
             g.drawEllipse (x, 0.0f, 24.0f, 24.0f, 2.0f);
         });
    // The painter draws past its part; unclipped, it may not be treated as opaque either.
    performanceParts.back()->setPaintingIsUnclipped (true);

    // The index sent by the button is the one litPerformanceCard reads back, so a click lights its
    // own card.
    for (int i = 0; i < 4; ++i)
        performanceModeButtons.push_back (&addHitButton (
            sidebarControls, modes[i].name, "qkeys.parameter.performanceMode." + juce::String (i),
            juce::String ("Performance mode ") + modes[i].name,
            juce::String ("Performance mode ") + modes[i].name, { 311 + 176 * i, 581, 169, 43 },
            [this, i] { setParameter ("performanceMode", (float) i); }));
    for (int j = 0; j < 6; ++j)
        addHitKnob (macros[j].parameter, macros[j].name, { macros[j].x + 20, 644, 69, 69 });
    // The slider starts at 331 + 88 = 419 and is 510 wide, exactly over the painted track. The
    // thumb's position is right only while the two agree.
    auto& character = addHitKnob ("character", "Character, Natural to Epic", { 419, 768, 510, 23 });
    character.setSliderStyle (juce::Slider::LinearHorizontal);
    character.setLookAndFeel (&thumbLook);
    lookUsers.push_back (&character);
    // The painter added above reads this pointer when it runs, so it may be set after the part is
    // made.
    characterSlider = &character;
}
} // namespace corvane::qkeys
