/*
 * Shows which LAME encoder is found and lets the user store or clear an override path. Both
 * buttons write the stored setting and then call refresh, which reads the setting back and runs
 * the search again, so the labels always come from one place. Choosing a file is asynchronous: the
 * dialog's callback finishes the work later, if the page still exists.
 */
#include "app/shell/panels/ExportSettingsComponent.h"

#include "app/shell/panels/SettingsPageText.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
ExportSettingsComponent::ExportSettingsComponent()
{
    for (auto* label : { &overrideLabel, &statusLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }
    locateButton.onClick = [this] { chooseExecutable(); };
    clearButton.onClick = [this] { clearOverride(); };
    addAndMakeVisible (locateButton);
    addAndMakeVisible (clearButton);
    // Sets the colours and, through refresh, fills the labels for the first time. The default
    // search therefore runs once during construction; a replaced locate takes effect from the next
    // refresh.
    lookAndFeelChanged();
}

void ExportSettingsComponent::lookAndFeelChanged()
{
    overrideLabel.setColour (juce::Label::backgroundColourId, palette::surfaceAlt);
    overrideLabel.setColour (juce::Label::outlineColourId, palette::grid);
    overrideLabel.setColour (juce::Label::textColourId, palette::muted);
    // The status colour depends on whether the encoder was found, so a change of look repeats the
    // search too.
    refresh();
}

void ExportSettingsComponent::refresh()
{
    const auto stored = readLameOverride();
    // An empty juce::File stands for no override.
    const bool hasOverride = stored != juce::File();
    overrideLabel.setText (hasOverride ? stored.getFullPathName() : juce::String ("No override configured"),
                           juce::dontSendNotification);
    clearButton.setEnabled (hasOverride);

    // Calling an empty std::function would throw, so a cleared locate yields a default
    // LameLocation instead.
    const auto found = locate ? locate() : LameLocation {};
    // The file is looked for on disk here; a path that does not exist shows the search's message.
    if (found.executable.existsAsFile())
    {
        statusLabel.setColour (juce::Label::textColourId, palette::notice);
        statusLabel.setText ("Ready (" + found.describeSource() + ")\n" + found.executable.getFullPathName(),
                             juce::dontSendNotification);
    }
    else
    {
        statusLabel.setColour (juce::Label::textColourId, palette::danger);
        statusLabel.setText (found.message, juce::dontSendNotification);
    }
}

void ExportSettingsComponent::chooseExecutable()
{
    const auto stored = readLameOverride();
    const auto start =
        stored != juce::File() ? stored : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Every file: executables here carry no extension.
    chooser = std::make_unique<juce::FileChooser> ("Locate LAME command-line encoder", start, "*", true);
    // launchAsync returns at once, and the page may be deleted while the dialog is open. The weak
    // reference then turns null, where a captured this would dangle.
    juce::WeakReference<ExportSettingsComponent> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& finished)
                          {
                              auto* page = safe.get();
                              if (page == nullptr)
                                  return;
                              // A cancelled dialog gives an empty file. Writing that would erase
                              // the stored override, so it is skipped.
                              const auto file = finished.getResult();
                              if (file != juce::File())
                                  writeLameOverride (file);
                              page->refresh();
                              // Comes last because it destroys the chooser that "finished" refers
                              // to; nothing after it may use either one.
                              page->chooser.reset();
                          });
}

void ExportSettingsComponent::clearOverride()
{
    writeLameOverride (juce::File());
    refresh();
}

void ExportSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (palette::panel);
    drawPageText (g, "MP3 Encoder", palette::text, 18.0f, true, { 18, 12, w - 36, 26 });
    drawPageText (g,
                  juce::String ("Corvane") +
                      " checks its bundled LAME first, then this override, PATH, and common install folders.",
                  palette::muted, 12.0f, false, { 18, 40, w - 36, 40 }, true);
    drawPageText (g, "Settings override", palette::muted, 12.0f, false, { 18, 94, w - 36, 20 });
}

void ExportSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (18);
    // Puts the override field at 118, just below the caption painted from 94 to 114.
    area.removeFromTop (100);
    overrideLabel.setBounds (area.removeFromTop (34));
    area.removeFromTop (8);
    auto row = area.removeFromTop (32);
    // Each width is limited to what the row has left: a row of 200 gives 150 to the first button,
    // 8 to the gap and 42 to the second.
    locateButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 150)));
    row.removeFromLeft (juce::jmin (row.getWidth(), 8));
    clearButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 130)));
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    statusLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 52)));
}
} // namespace mirelo
