/*
 * Builds the settings window and switches between its five pages. The pages are all created at
 * once and share one area; showSection leaves one visible and lights its tab. Tab index, page
 * index and SettingsSection value are the same number, so the three orders must stay in step.
 */
#include "app/shell/panels/SettingsWindow.h"

#include "app/shell/panels/SettingsPageText.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
namespace
{
constexpr const char* tabTexts[] = { "Audio", "MIDI", "Export", "Appearance", "Credits" };
} // namespace

SettingsContent::SettingsContent (Engine& engine)
    : audio (engine)
    , midi (engine.midiInput, [&engine] { return isEngineRecording (engine); })
{
    for (int k = 0; k < 5; ++k)
    {
        auto& tab = tabs[static_cast<size_t> (k)];
        tab.setButtonText (tabTexts[k]);
        // A click must not flip the tab by itself; showSection sets the toggle states.
        tab.setClickingTogglesState (false);
        tab.onClick = [this, k] { showSection (static_cast<SettingsSection> (k)); };
        addAndMakeVisible (tab);
    }
    // Added hidden, until showSection picks one.
    for (int k = 0; k < 5; ++k)
        addChildComponent (getPage (k));
    setSize (760, 620);
    showSection (SettingsSection::audio);
}

juce::Component& SettingsContent::getPage (int index)
{
    switch (index)
    {
        case 0:
            return audio;
        case 1:
            return midi;
        case 2:
            return exportPage;
        case 3:
            return appearance;
        // Index 4 and anything out of range end up here.
        default:
            return credits;
    }
}

void SettingsContent::showSection (SettingsSection s)
{
    section = s;
    const auto current = static_cast<int> (s);
    for (int k = 0; k < 5; ++k)
    {
        getPage (k).setVisible (k == current);
        // A notification would count as a click and call showSection again.
        tabs[static_cast<size_t> (k)].setToggleState (k == current, juce::dontSendNotification);
    }
    resized();
}

void SettingsContent::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
    g.setColour (palette::edgeDark.withAlpha (0.45f));
    g.fillRect (117, 0, 1, getHeight());
    g.setColour (palette::raisedLight.withAlpha (0.7f));
    g.fillRect (118, 0, 1, getHeight());
}

void SettingsContent::resized()
{
    // At 760 wide, the tabs are 98 wide from x 10 and the pages get 641 from x 119, just right of
    // the two divider lines. The limits keep widths from going negative.
    const int sidebar = juce::jmin (getWidth(), 118);
    for (int k = 0; k < 5; ++k)
        tabs[static_cast<size_t> (k)].setBounds (10, 10 + 40 * k, juce::jmax (0, sidebar - 20), 34);
    const auto pageArea = getLocalBounds().withTrimmedLeft (juce::jmin (getWidth(), sidebar + 1));
    for (int k = 0; k < 5; ++k)
        getPage (k).setBounds (pageArea);
}

//==============================================================================
SettingsWindow::SettingsWindow (Engine& engine, SettingsSection section)
    : juce::DocumentWindow (juce::String ("Corvane") + " Settings", palette::background,
                            juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    auto owned = std::make_unique<SettingsContent> (engine);
    content = owned.get();
    // The window now owns the content and content is only a way to reach it; false keeps the
    // window from taking the content's size.
    setContentOwned (owned.release(), false);
    setResizable (true, false);
    setResizeLimits (620, 480, 1100, 900);
    centreWithSize (760, 620);
    showSection (section);
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
}

void SettingsWindow::showSection (SettingsSection section)
{
    content->showSection (section);
    // SettingsWindowSlot disables and hides a closing window, so showing it again must undo both.
    setEnabled (true);
    setVisible (true);
    toFront (true);
}

void SettingsWindow::refreshDeviceLocks()
{
    content->audio.refreshLock();
    content->midi.refreshLock();
}

void SettingsWindow::midiDevicesChanged()
{
    content->midi.scheduleRefresh();
}

void SettingsWindow::closeButtonPressed()
{
    // Without a handler the close button does nothing.
    if (onClose)
        onClose();
}
} // namespace mirelo
