/*
 * Draws a warning bar with a button and, once told that the solos are cleared, a confirmation in
 * its place.
 */
#include "app/views/clip/SoloExportNotice.h"

#include "app/views/common/ViewColours.h"

namespace mirelo
{
SoloExportNotice::SoloExportNotice (const juce::String& messageToShow)
    : message (messageToShow)
{
    // A click just reports to the owner, who has to call markSolosCleared for the bar to change.
    button.onClick = [this]
    {
        if (onClearSolos)
            onClearSolos();
    };
    addAndMakeVisible (button);
    setSize (520, 48);
}

void SoloExportNotice::markSolosCleared()
{
    solosCleared = true;
    button.setEnabled (false);
    repaint();
}

void SoloExportNotice::resized()
{
    // At the initial width of 520 the button covers 412 to 510.
    button.setBounds (getWidth() - 108, 9, 98, 30);
}

void SoloExportNotice::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour (solosCleared ? tokenColour ("--surface")
                              : tokenColour ("--red").withMultipliedAlpha (0.14f));
    g.fillRoundedRectangle (bounds.toFloat(), 5.0f);
    g.setColour (tokenColour (solosCleared ? "--teal-light" : "--red"));
    g.setFont (uiFont (12.0f, true));
    const auto text =
        solosCleared ? juce::String ("Session solos cleared: the full mix will be audible.") : message;
    // The text ends 18 pixels before the button: 10 + (520 - 136) = 394. Narrow bars clamp to
    // zero.
    g.drawFittedText (text,
                      { bounds.getX() + 10, bounds.getY() + 4, std::max (bounds.getWidth() - 136, 0),
                        std::max (bounds.getHeight() - 8, 0) },
                      juce::Justification::centredLeft, 2);
}
} // namespace mirelo
