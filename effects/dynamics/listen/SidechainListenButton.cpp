/*
 * Turns holding a button into a listen request for the audio side and shows what a press would do.
 * Mouse and keyboard presses meet in stateChanged, which stores the mode in listenRequest. In the
 * other direction a timer polls routingStatus, so text, tooltip and icon follow the layout the
 * audio side last reported, not the request.
 */
#include "effects/dynamics/listen/SidechainListenButton.h"

#include "design/tokens/Palette.h"

namespace corvane::plugin
{
SidechainListenButton::SidechainListenButton (Base& owner, bool isCompact, juce::String heard,
                                              std::function<void()> pressAction,
                                              juce::String heardDescription)
    : processor (owner)
    , compact (isCompact)
    , label (std::move (heard))
    , onPress (std::move (pressAction))
    , description (std::move (heardDescription))
{
    onStateChange = [this] { stateChanged(); };
    startTimerHz (30);
    timerCallback();
}

SidechainListenButton::~SidechainListenButton()
{
    processor.endListening();
}

bool SidechainListenButton::monitorEnabled() const
{
    return (processor.routingStatus.load() & Base::monitorOutputBit) != 0;
}

int SidechainListenButton::modeForLayout() const
{
    return monitorEnabled() ? 1 : 2;
}

void SidechainListenButton::mouseDown (const juce::MouseEvent& event)
{
    pressed = true;
    // Set before the base class call, because that call moves the button to its down state and so
    // runs stateChanged, which stores this mode.
    mode = modeForLayout();
    juce::TextButton::mouseDown (event);
}

void SidechainListenButton::mouseUp (const juce::MouseEvent& event)
{
    juce::TextButton::mouseUp (event);
    pressed = false;
    mode = 0;
    processor.endListening();
}

void SidechainListenButton::visibilityChanged()
{
    juce::TextButton::visibilityChanged();
    if (!isShowing())
        processor.endListening();
}

void SidechainListenButton::stateChanged()
{
    // Dragging off a held button leaves the down state and ends listening. Dragging back on
    // requests the same mode again, because pressed keeps mode from being cleared below.
    if (getState() == buttonDown)
    {
        // A keyboard press has no mouse down to choose the mode.
        if (mode == 0)
            mode = modeForLayout();
        // Runs before the store, so the audio thread can see the request only once onPress has
        // returned.
        if (onPress)
            onPress();
        processor.listenRequest.store (mode);
        return;
    }
    processor.endListening();
    if (!pressed)
        mode = 0;
}

void SidechainListenButton::timerCallback()
{
    const bool monitor = monitorEnabled();
    // Pressed with mode 1 and the monitor then disabled: modeForLayout gives 2, the two differ and
    // the text changes.
    if (pressed && mode != modeForLayout())
        setButtonText (compact ? "OFF" : "RELEASE TO LISTEN AGAIN");
    else if (compact)
        setButtonText (monitor ? juce::String() : juce::String ("MIX"));
    else
        setButtonText (monitor ? label : label + " IN MIX");

    setTooltip (monitor ? "Hold to hear " + description + " on the separate monitor output."
                        : "Hold to replace the main output with " + description +
                              ". Audible in the mix while held.");
    if (monitor != lastMonitor)
    {
        lastMonitor = monitor;
        repaint();
    }
}

void SidechainListenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);
    if (!monitorEnabled())
        return;
    const auto bounds = getLocalBounds().toFloat();
    // The inset is capped at half the size, so a small button gets an empty area and not a
    // negative one: a width of 16 is inset by 8 on each side.
    const auto area = compact ? bounds.reduced (juce::jmin (10.0f, bounds.getWidth() / 2.0f),
                                                juce::jmin (10.0f, bounds.getHeight() / 2.0f))
                              : juce::Rectangle<float> (6.0f, bounds.getHeight() * 0.5f - 9.0f, 18.0f, 18.0f);
    paintHeadphones (g, area, mirelo::palette::text);
}

void SidechainListenButton::paintHeadphones (juce::Graphics& g, juce::Rectangle<float> area,
                                             juce::Colour colour)
{
    // The mark is drawn in the largest centred square: an area of 30 by 18 gives s = 18 and moves
    // left in by 6.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto left = area.getX() + (area.getWidth() - s) / 2.0f;
    const auto top = area.getY() + (area.getHeight() - s) / 2.0f;
    const juce::Point<float> centre (left + s / 2.0f, top + s / 2.0f);
    g.setColour (colour);

    // Arc angles start at twelve o'clock and run clockwise, so minus to plus halfPi is the upper
    // half circle. The cups hang down from its centre line.
    juce::Path band;
    band.addCentredArc (centre.x, centre.y, 0.4f * s, 0.4f * s, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, true);
    g.strokePath (band, juce::PathStrokeType (2.0f));

    const auto cupWidth = 0.18f * s, cupHeight = 0.4f * s;
    g.fillRoundedRectangle (left, centre.y, cupWidth, cupHeight, 2.0f);
    g.fillRoundedRectangle (left + s - cupWidth, centre.y, cupWidth, cupHeight, 2.0f);
}
} // namespace corvane::plugin
