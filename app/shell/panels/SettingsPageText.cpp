/*
 * Gives the settings pages a shared test for a running recording and a shared way to draw text.
 */
#include "app/shell/panels/SettingsPageText.h"

#include "design/app/CorvaneLookAndFeel.h"

namespace mirelo
{
bool isEngineRecording (const Engine& engine)
{
    // Either sign is enough, so the answer stays true while a writer is still set after
    // recordingActive has dropped.
    return engine.recordingActive.load() || engine.recorder.activeWriter.load() != nullptr;
}

void drawPageText (juce::Graphics& g, const juce::String& text, juce::Colour colour, float height, bool bold,
                   juce::Rectangle<int> area, bool wrapped)
{
    // Negative sizes left over from a narrow layout become empty ones.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    g.setColour (colour);
    g.setFont (CorvaneLookAndFeel::scaledFont (height, bold ? juce::Font::bold : juce::Font::plain));
    if (wrapped)
        g.drawFittedText (text, area, juce::Justification::topLeft, 2, 1.0f);
    else
        g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace mirelo
