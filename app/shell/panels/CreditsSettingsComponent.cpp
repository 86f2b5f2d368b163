/*
 * Fills a read-only text editor with the credits for sounds and fonts. Becoming visible starts
 * refresh, which collects the sound credits from two library locations, formats them and adds the
 * font licences below.
 */
#include "app/shell/panels/CreditsSettingsComponent.h"

#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "app/shell/library/SoundCredits.h"
#include "app/shell/panels/FontLicences.h"
#include "app/shell/panels/SettingsPageText.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
CreditsSettingsComponent::CreditsSettingsComponent()
{
    editor.setComponentID ("settings.credits");
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (true);
    editor.setFont (CorvaneLookAndFeel::scaledFont (12.5f));
    addAndMakeVisible (editor);
}

void CreditsSettingsComponent::refresh()
{
    const auto sounds =
        formatSoundCredits (collectSoundCredits ({ factoryLibraryFolder(), defaultFactoryLibraryPath() }));
    // Trimming first leaves exactly one blank line between the two parts, however the sound
    // credits end.
    editor.setText (sounds.trimEnd() + "\n\n" + formatFontLicences(), juce::dontSendNotification);
    // Brings the view back to the top of the text.
    editor.setCaretPosition (0);
}

void CreditsSettingsComponent::visibilityChanged()
{
    // The callback also comes when the page is hidden, and then nothing needs collecting.
    if (isVisible())
        refresh();
}

void CreditsSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (palette::panel);
    drawPageText (g, "Credits", palette::text, 15.0f, true, { 20, 16, w - 40, juce::jmin (h - 32, 24) });
    drawPageText (
        g,
        "Sound sources used by the installed packs, with their licences. A pack that asks for credit "
        "appears with its attribution text.",
        palette::faint, 11.5f, false, { 20, 44, w - 40, 34 }, true);
}

void CreditsSettingsComponent::resized()
{
    // On a page 400 high the editor is 298 high and ends at 384, 16 above the edge.
    editor.setBounds (20, 86, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 102));
}
} // namespace mirelo
