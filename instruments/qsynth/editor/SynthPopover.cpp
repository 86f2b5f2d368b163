/*
 * Opens, closes and paints the settings card of one effect at a time. While it is open,
 * selectedEffect names the effect and the popover hears mouse presses across the desktop, so one
 * outside the card can close it. Painting works in design units with a 12-unit margin left of and
 * above the card, and values come through the valueOf callback.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "plugin/drawing/FacePainters.h"

namespace corvane::synth
{
namespace
{
const char* const effectNames[] = { "Chorus", "Delay", "Reverb" };
}

// The tables are static, so the returned reference stays valid. centreX counts from the card's
// left edge, not the component's; an effect outside 0 to 2 gets an empty list.
const std::vector<PopoverKnob>& popoverKnobs (int effect)
{
    static const std::array<std::vector<PopoverKnob>, 3> table { {
        { { "chorusrate", "Rate", 45 }, { "chorusdepth", "Depth", 134 }, { "chorusmix", "Mix", 223 } },
        { { "delaytime", "Time", 45 }, { "delayfeedback", "Feedback", 134 }, { "delaymix", "Mix", 223 } },
        { { "reverbmix", "Mix", 218 } },
    } };
    static const std::vector<PopoverKnob> none;
    return effect >= 0 && effect < 3 ? table[(size_t) effect] : none;
}

FxPopover::FxPopover()
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    closeButton.setTitle ("Close settings");
    closeButton.setTooltip ("Close");
    addChildComponent (closeButton);
}

FxPopover::~FxPopover()
{
    // The popover may be destroyed while still open, and the desktop must not keep a pointer to
    // it.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

// chosen must be 0 to 2, as paint indexes effectNames with it. Showing comes before taking the
// focus, which a hidden component cannot hold; Escape arrives through that focus.
void FxPopover::open (int chosen)
{
    selectedEffect = chosen;
    setVisible (true);
    toFront (false);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    closeButton.setVisible (true);
    grabKeyboardFocus();
    repaint();
}

void FxPopover::close()
{
    if (!isOpen())
        return;
    // State and listener are cleared before onClose runs, so the callback may open the popover
    // again without this method undoing it.
    selectedEffect = -1;
    setVisible (false);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (onClose)
        onClose();
}

bool FxPopover::hitTest (int x, int y)
{
    const auto s = controlScale (*this);
    const auto fx = (float) x, fy = (float) y;
    // Presses in the margin go to what lies behind. At scale 1.5 the hit area runs from 18 to 420
    // across.
    return fx >= 12.0f * s && fx < 280.0f * s && fy >= 12.0f * s && fy < 166.0f * s;
}

bool FxPopover::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

void FxPopover::mouseDown (const juce::MouseEvent& event)
{
    // Heard as a global listener: a press anywhere outside the card closes it.
    if (!isOpen())
        return;
    auto* origin = event.originalComponent;
    if (origin == this || isParentOf (origin))
        return;
    if (keepOpen && keepOpen (origin))
        return;
    close();
}

void FxPopover::paint (juce::Graphics& g)
{
    if (!isOpen())
        return;
    const auto s = controlScale (*this);
    g.addTransform (juce::AffineTransform::scale (s));
    shell::paintPanel (g, { 12, 12, 268, 140 }, false, true);
    const auto dorvik = kit::themeIsDorvik();
    const auto layer = dorvik ? 1 : 0;
    const auto ax = arrowX + 12.0f;
    juce::Path beak;
    // The beak's base reaches 1.5 units into the card, whose lower edge is at 152, to cover the
    // border there; the outline below strokes just the slanted sides.
    beak.addTriangle (ax - 9, 150.5f, ax + 9, 150.5f, ax, 166);
    if (tokens::currentTheme() == 1)
        g.setColour (faceToken ("--panel"));
    else
    {
        const auto surface = tokens::gradient ("--dorvik-soft-surface", {}, layer);
        g.setColour (surface.stops.empty() ? faceToken ("--panel") : surface.stops.back().colour);
    }
    g.fillPath (beak);
    juce::Path edge;
    edge.startNewSubPath (ax - 9, 151.5f);
    edge.lineTo (ax, 166);
    edge.lineTo (ax + 9, 151.5f);
    g.setColour (faceToken ("--edge-panel"));
    g.strokePath (edge, juce::PathStrokeType (tokens::metric ("--line", {}, layer)));

    const auto text = faceToken ("--text");
    perk::drawLabel (g, effectNames[selectedEffect], { 62, 20, 150, 28 }, 18.0f,
                     juce::Justification::centredLeft, true, 0);
    // The bounds are in scaled pixels while drawing is already under the transform, hence the
    // division.
    const auto centre = closeButton.getBounds().toFloat().getCentre() / s;
    juce::Path cross;
    cross.startNewSubPath (centre.x - 6, centre.y - 6);
    cross.lineTo (centre.x + 6, centre.y + 6);
    cross.startNewSubPath (centre.x + 6, centre.y - 6);
    cross.lineTo (centre.x - 6, centre.y + 6);
    g.setColour (text);
    g.strokePath (cross,
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (const auto& knob : popoverKnobs (selectedEffect))
    {
        const auto x = knob.centreX;
        perk::drawLabel (g, knob.label, { x + 12 - 45, 108, 90, 20 }, 15.0f, juce::Justification::centred,
                         false, text.getARGB());
        const auto index = parameterIndex (knob.parameter);
        perk::drawLabel (g, formatValue (index, valueOf ? valueOf (index) : 0.0f),
                         { x + 12 - 50, 126, 100, 22 }, 16.5f, juce::Justification::centred, false, 0);
    }
    if (selectedEffect == 2)
        perk::drawLabel (g, "Hall", { 26, 108, 150, 20 }, 15.0f, juce::Justification::centred, false,
                         text.getARGB());
}
} // namespace corvane::synth
