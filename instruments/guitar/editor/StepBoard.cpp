/*
 * Shows eight pattern levels as columns and lets the pointer drag one at a time. mouseDown picks
 * the column and opens its parameter's gesture, setLevelFromPointer writes levels to that column
 * alone, and mouseUp closes the gesture. Levels are read back from the parameters on each paint,
 * along with the processor's current step.
 */
#include "instruments/guitar/editor/StepBoard.h"

#include "instruments/guitar/Processor.h"

namespace corvane::guitar
{
StepBoard::StepBoard (Processor& guitar, juce::AudioProcessorValueTreeState& tree, Style look)
    : processor (guitar)
    , style (look)
{
    // Ids count from 1 and the array from 0. An id the tree lacks leaves a null entry, whose
    // column draws at zero and ignores the pointer.
    for (int i = 0; i < steps; ++i)
        parameters[(std::size_t) i] = tree.getParameter ("step" + juce::String (i + 1));
    setComponentID ("steps");
    setTooltip ("Pattern steps: drag up to set a step's level, to the foot for a rest");
}

void StepBoard::mouseDown (const juce::MouseEvent& e)
{
    const int w = getWidth() < 2 ? 1 : getWidth();
    // At a width of 400, x 120 gives 960 / 400, column 2. The choice holds for the whole drag, so
    // moving sideways changes no other step and the gesture ends on the parameter it began on.
    dragged = juce::jlimit (0, steps - 1, (int) e.position.x * steps / w);
    if (auto* parameter = parameters[(std::size_t) dragged])
        parameter->beginChangeGesture();
    setLevelFromPointer (e.position.y);
}

void StepBoard::mouseDrag (const juce::MouseEvent& e)
{
    if (dragged >= 0)
        setLevelFromPointer (e.position.y);
}

void StepBoard::mouseUp (const juce::MouseEvent&)
{
    if (dragged >= 0)
        if (auto* parameter = parameters[(std::size_t) dragged])
            parameter->endChangeGesture();
    dragged = -1;
}

void StepBoard::setLevelFromPointer (float y)
{
    auto* parameter = parameters[(std::size_t) dragged];
    if (parameter == nullptr)
        return;
    const float top = style.bars ? 6.0f : 3.0f;
    const float bottom = style.bars ? 12.0f : 15.0f;
    // The insets differ by style. Without bars, a height of 118 leaves 100 to travel, so y 53
    // gives 0.5.
    auto level =
        juce::jlimit (0.0f, 1.0f, 1.0f - (y - top) / std::max ((float) getHeight() - top - bottom, 1.0f));
    // Snaps the lowest travel to an exact 0, so a rest is easy to hit.
    if (level < 0.02f)
        level = 0.0f;
    parameter->setValueNotifyingHost (level);
    repaint();
}

void StepBoard::paint (juce::Graphics& g)
{
    const auto step = processor.currentPatternStep();
    // The step may count past the board: 10 marks column 2. Any negative step becomes -1, which
    // matches no column.
    const int playing = step < 0 ? -1 : step % steps;
    lastPaintedStep = playing;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Seven gaps of 3 pixels make the 21: a width of 421 gives columns of 50, starting 53 apart.
    const auto d = (w - 21.0f) / (float) steps;
    for (int i = 0; i < steps; ++i)
    {
        const auto* parameter = parameters[(std::size_t) i];
        const auto v = parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
        const auto x = (float) i * (d + 3.0f);
        if (style.bars)
        {
            g.setColour (style.cell);
            g.fillRoundedRectangle (x, 0.0f, d, h, 4.0f);
            // The colour goes by the parameter's own units, not the 0 to 1 level: below 1 is a
            // rest, 75 and up an accent.
            const auto real = parameter != nullptr ? parameter->convertFrom0to1 (v) : 0.0f;
            g.setColour (real < 1.0f     ? style.rest.withAlpha (0.55f)
                         : real >= 75.0f ? style.accent
                                         : style.dot);
            // Levels under 0.08 share one height, so there the colour alone tells a rest.
            g.fillEllipse (x + d / 2.0f - 11.0f, (1.0f - std::max (0.08f, v)) * 0.8f * h + 6.0f, 22.0f,
                           22.0f);
        }
        else
        {
            const auto cx = x + d / 2.0f;
            const auto base = h - 15.0f;
            g.setColour (style.track);
            g.fillRoundedRectangle (cx - 2.0f, 3.0f, 4.0f, base - 3.0f, 2.0f);
            // The travel matches the insets in setLevelFromPointer, so the knob's centre follows
            // the pointer.
            const auto top = base - (base - 3.0f) * v;
            g.setColour (style.fill);
            g.fillRoundedRectangle (cx - 2.0f, top, 4.0f, base - top, 2.0f);
            g.setColour (style.knob);
            g.fillEllipse (cx - 7.0f, top - 7.0f, 14.0f, 14.0f);
            g.setColour (style.dot);
            g.fillEllipse (cx - 3.5f, h - 9.0f, 7.0f, 7.0f);
        }
        if (i == playing)
        {
            g.setColour (style.playhead);
            g.fillRoundedRectangle (x, h - 3.0f, d, 3.0f, 1.5f);
        }
    }
}
} // namespace corvane::guitar
