/*
 * Drives the settings window, its pages and the slot that owns it against an engine on virtual
 * devices, an in-process MIDI source and real settings files. Timers are not waited for: a test
 * calls the page's tick or refresh itself, and where a click or rebuild travels as a posted
 * message it runs the message queue before checking. Two small rigs put the engine and the default
 * look-and-feel in place and undo their global effect on destruction. The painting tests also
 * write PNG files for viewing. Expected texts are compared literally, so a wording change in a
 * page has to be made here too.
 */
#include "app/shell/panels/SettingsWindowSlot.h"

#include "app/engine/callback/tests/EngineRig.h"
#include "app/engine/midi/tests/InProcessMidiSource.h"
#include "app/library/settings/AppearanceSettings.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
const juce::String lockedText = "Device controls are locked while recording.";

/** An engine on the virtual device at 48 kHz and 512 samples, both inputs of "In A" active. */
struct RecordingRig : testing::EngineRig
{
    // The order matters: the output is described before the engine starts, and the device setup is
    // read back after the start so that only rate and buffer size change and the chosen device
    // names stay. The input is opened last, on the final setup.
    RecordingRig()
    {
        corvane::platform::VirtualDeviceDescription out;
        out.name = "Out A";
        out.defaultBufferSize = 512;
        type->setOutput (out);
        startAccepted();
        auto setup = engine->deviceManager.getAudioDeviceSetup();
        setup.sampleRate = 48000.0;
        setup.bufferSize = 512;
        engine->deviceManager.setAudioDeviceSetup (setup, true);
        juce::String error;
        EXPECT_TRUE (engine->enableAudioInput (true, error)) << error;
    }

    // Runs before the base rig is torn down, so a test that stops early cannot leave the engine
    // marked as recording while it is destroyed.
    ~RecordingRig() { engine->setAudioRecordingActive (false); }
};

/** The application's look-and-feel as the framework's default, as the main window installs it. */
struct DefaultLookAndFeel
{
    DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    // The destructor body runs before the member is destroyed, so the framework has let go of the
    // look-and-feel before it dies.
    ~DefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    CorvaneLookAndFeel lookAndFeel;
};

juce::File artifactsFolder()
{
    return juce::File (CORVANE_SHELL_ARTIFACTS).getChildFile ("settings");
}
} // namespace

// Section and index belong together here: exportPage is page and tab 2, credits is 4.
TEST (SettingsWindow, OpensAtTheSectionAskedForAndSwitchesWithoutRecreatingPages)
{
    testing::EngineRig rig;
    SettingsWindow window (*rig.engine, SettingsSection::exportPage);
    EXPECT_EQ (window.getName(), "Corvane Settings");
    EXPECT_TRUE (window.isVisible());
    auto& content = window.getContent();
    EXPECT_EQ (content.getSection(), SettingsSection::exportPage);
    // The address is kept so that the check after the switch can tell a hidden page from one built
    // anew.
    auto* exportPage = &content.getPage (2);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (content.getPage (k).isVisible(), k == 2) << k;
        EXPECT_EQ (content.getTab (k).getToggleState(), k == 2) << k;
    }
    EXPECT_EQ (content.getTab (2).getButtonText(), "Export");
    // The page fills what the 119 pixel tab column leaves: 760 - 119 = 641 wide and the full 620
    // high.
    EXPECT_EQ (exportPage->getBounds(), juce::Rectangle<int> (119, 0, 760 - 119, 620));

    corvane::testing::click (content.getTab (4), { 5.0f, 5.0f });
    EXPECT_EQ (content.getSection(), SettingsSection::credits);
    EXPECT_TRUE (content.getTab (4).getToggleState());
    EXPECT_FALSE (content.getTab (2).getToggleState());
    EXPECT_EQ (&content.getPage (2), exportPage);
    EXPECT_TRUE (content.credits.getEditor().getText().contains ("SIL Open Font License"));
    EXPECT_TRUE (content.credits.getEditor().getText().contains ("JetBrains Mono"));
}

TEST (SettingsWindow, RecordingLocksBothDevicePagesAtTheirNextTickAndTheReadoutTellsTheDevice)
{
    RecordingRig rig;
    SettingsWindow window (*rig.engine, SettingsSection::audio);
    auto& audio = window.getContent().audio;
    auto& midi = window.getContent().midi;
    // The two bytes c2 b7 are the UTF-8 form of the middle dot, so the text goes through fromUTF8;
    // a plain char pointer is expected to hold ASCII. The space after each escape also ends it, as
    // a hex escape takes in the hex digits that follow.
    EXPECT_EQ (audio.getReadout().getText(),
               juce::String::fromUTF8 ("48000 Hz  \xc2\xb7  512 samples  \xc2\xb7  2 input ch"));
    EXPECT_TRUE (audio.getInputToggle().getToggleState());
    ASSERT_NE (audio.getSelector(), nullptr);

    // Setting the flag does not reach the pages by itself; the next two calls stand for one timer
    // tick of each page.
    rig.engine->setAudioRecordingActive (true);
    audio.refreshLock();
    midi.tick();
    EXPECT_TRUE (audio.isLocked());
    EXPECT_TRUE (midi.isLocked());
    EXPECT_FALSE (audio.getInputToggle().isEnabled());
    EXPECT_FALSE (audio.getSelector()->isEnabled());
    EXPECT_EQ (audio.getReadout().getText(), lockedText);
    EXPECT_EQ (audio.getReadout().findColour (juce::Label::textColourId), palette::danger);

    // A click on the locked toggle springs back and leaves the input on.
    audio.getInputToggle().setEnabled (true);
    audio.getInputToggle().triggerClick();
    corvane::testing::runMessages();
    EXPECT_TRUE (audio.getInputToggle().getToggleState());
    EXPECT_TRUE (rig.engine->inputOptIn);

    rig.engine->setAudioRecordingActive (false);
    // One call on the window unlocks both device pages, where locking above went page by page.
    window.refreshDeviceLocks();
    EXPECT_FALSE (audio.isLocked());
    EXPECT_FALSE (midi.isLocked());
    EXPECT_TRUE (audio.getInputToggle().isEnabled());
    EXPECT_TRUE (audio.getReadout().getText().endsWith ("2 input ch"));
}

TEST (SettingsWindow, AnInputThatCannotOpenLeavesTheToggleOffAndShowsWhy)
{
    testing::EngineRig rig;
    // The input is taken away before the engine starts, so the click below asks for a default
    // input that does not exist.
    rig.type->removeInput ("In A");
    rig.startAccepted();
    AudioSettingsComponent audio (*rig.engine);
    audio.getInputToggle().triggerClick();
    corvane::testing::runMessages();
    EXPECT_FALSE (audio.getInputToggle().getToggleState());
    EXPECT_FALSE (rig.engine->inputOptIn);
    EXPECT_EQ (audio.getReadout().getText(), "No default audio input device is available.");
    EXPECT_EQ (audio.getReadout().findColour (juce::Label::textColourId), palette::danger);
}

TEST (MidiSettings, RowsFollowTheHubsListTogglesAreRefusedWhileRecordingAndActivityLights)
{
    auto source = std::make_shared<testing::InProcessMidiSource>();
    source->addDevice ("Keys", "keys");
    // The third argument is what makes this device's row report open as false below.
    source->addDevice ("Loop", "loop", false);
    MidiInputHub hub (false, juce::File(), source->makeDevices());
    hub.setActive (true);
    bool recording = false;
    // The page asks through the callback, which holds the local by reference, so changing the
    // variable is enough to start or stop "recording" at the next tick. The variable is declared
    // first and so outlives the page.
    MidiSettingsComponent page (hub, [&recording] { return recording; });
    page.setSize (600, 500);

    ASSERT_EQ (page.getNumRows(), 2);
    EXPECT_FALSE (page.getEmptyLabel().isVisible());
    EXPECT_EQ (page.getRow (0).name, "Keys");
    EXPECT_TRUE (page.getRow (0).open);
    EXPECT_FALSE (page.getRow (1).open);
    // Pins the second row at 64 pixels down and 58 high; the width is taken from the row itself
    // and is not tested.
    EXPECT_EQ (page.getRow (1).getBounds(), juce::Rectangle<int> (0, 64, page.getRow (1).getWidth(), 58));

    recording = true;
    page.tick();
    EXPECT_TRUE (page.isLocked());
    EXPECT_FALSE (page.getRow (0).isEnabled());
    // The refused click must change neither side: the toggle stays on and the hub's list of
    // disabled devices stays empty.
    page.getRow (0).toggle.triggerClick();
    corvane::testing::runMessages();
    EXPECT_TRUE (page.getRow (0).toggle.getToggleState());
    EXPECT_TRUE (hub.disabledDeviceIdentifiers().isEmpty());

    recording = false;
    page.tick();
    EXPECT_TRUE (page.getRow (0).isEnabled());
    page.getRow (0).toggle.triggerClick();
    corvane::testing::runMessages();
    // The hub records the identifier "keys", not the display name "Keys".
    EXPECT_EQ (hub.disabledDeviceIdentifiers(), juce::StringArray ("keys"));
    page.tick(); // the changed list schedules the rebuild
    corvane::testing::runMessages();
    // Asserted rather than expected, since the lines after it index into the rows.
    ASSERT_EQ (page.getNumRows(), 2);
    EXPECT_FALSE (page.getRow (0).enabled);
    EXPECT_FALSE (page.getRow (0).toggle.getToggleState());

    // A device that appears gets its row without a click; one that sends lights its ACT.
    source->addDevice ("Pads", "pads");
    // The hub has to look for devices before the page's tick can see a changed list, and the
    // rebuild then waits for the message queue.
    hub.refreshDevices();
    page.tick();
    corvane::testing::runMessages();
    ASSERT_EQ (page.getNumRows(), 3);
    source->send ("pads", juce::MidiMessage::noteOn (1, 60, 0.5f));
    page.tick();
    // "Pads" was added last and has index 2. Row 0 sent nothing, which shows that activity is kept
    // per device.
    EXPECT_TRUE (page.getRow (2).active);
    EXPECT_FALSE (page.getRow (0).active);
    DefaultLookAndFeel installed;
    for (auto theme : corvane::testing::allThemes)
    {
        // applyThemeColours takes no theme, so the scoped theme must be current before it runs.
        // The page is told of the change after that, and painted last.
        corvane::testing::ScopedTheme scoped (theme);
        installed.lookAndFeel.applyThemeColours();
        page.sendLookAndFeelChange();
        corvane::testing::writePng (
            corvane::testing::paintInTheme (page, theme),
            artifactsFolder().getChildFile ("midi-rows-theme" + juce::String (theme) + ".png"));
    }
    page.sendLookAndFeelChange();

    MidiInputHub empty (false, juce::File(), std::make_shared<testing::InProcessMidiSource>()->makeDevices());
    // An empty function serves as the recording query, and the empty label must show from
    // construction, without a tick.
    MidiSettingsComponent none (empty, {});
    EXPECT_EQ (none.getNumRows(), 0);
    EXPECT_TRUE (none.getEmptyLabel().isVisible());
}

TEST (ExportSettings, ShowsTheOverrideAndWhereTheEncoderIsOrTheNotFoundTextInDanger)
{
    // An empty file clears an override left in the settings, so the test starts from a known
    // state.
    writeLameOverride (juce::File());
    ExportSettingsComponent page;
    // Just the override is filled in for the search, so a LAME installed on the test machine
    // cannot turn "not found" into a hit. It is read again at each call, which lets refresh pick
    // up the later write.
    page.locate = [] { return resolveLameExecutable (LameSearch { {}, readLameOverride(), {}, {} }); };
    page.refresh();
    EXPECT_EQ (page.getOverrideLabel().getText(), "No override configured");
    EXPECT_FALSE (page.getClearButton().isEnabled());
    EXPECT_EQ (page.getStatusLabel().getText(),
               "LAME was not found. Install the bundled encoder or locate lame.exe in Settings > Export.");
    EXPECT_EQ (page.getStatusLabel().findColour (juce::Label::textColourId), palette::danger);

    const auto encoder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tools/lame");
    encoder.getParentDirectory().createDirectory();
    encoder.replaceWithText ("#!/bin/sh\n");
    writeLameOverride (encoder);
    page.refresh();
    EXPECT_EQ (page.getOverrideLabel().getText(), encoder.getFullPathName());
    EXPECT_TRUE (page.getClearButton().isEnabled());
    EXPECT_EQ (page.getStatusLabel().getText(), "Ready (Settings override)\n" + encoder.getFullPathName());
    EXPECT_EQ (page.getStatusLabel().findColour (juce::Label::textColourId), palette::notice);

    // No refresh is called after this click: the button has to clear the stored setting and update
    // the label itself.
    page.getClearButton().triggerClick();
    corvane::testing::runMessages();
    EXPECT_EQ (readLameOverride(), juce::File());
    EXPECT_EQ (page.getOverrideLabel().getText(), "No override configured");
}

TEST (AppearanceSettings, TheCurrentThemeWritesNothingAndAnotherIsAppliedAndStored)
{
    corvane::testing::ScopedTheme restore (1);
    const auto file = corvane::platform::settingsFilePath (appearanceSettingsOptions());
    // Deleted first, so that the file's existence below proves a write by this test.
    file.deleteFile();
    AppearanceSettingsComponent page;
    page.setSize (600, 400);
    EXPECT_EQ (page.getComponentID(), "settings.appearance");
    auto& dorvik = page.getThemeButton (0);
    auto& dark = page.getThemeButton (1);
    EXPECT_EQ (dark.getComponentID(), "settings.theme.dark");
    // Screen order differs from index order: the buttons stand as 1, 0, 2 from left to right.
    EXPECT_LT (dark.getX(), dorvik.getX());
    EXPECT_LT (dorvik.getX(), page.getThemeButton (2).getX());

    dark.triggerClick();
    corvane::testing::runMessages();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (dark.getToggleState());

    dorvik.triggerClick();
    corvane::testing::runMessages();
    EXPECT_EQ (corvane::tokens::currentTheme(), 0);
    EXPECT_TRUE (dorvik.getToggleState());
    EXPECT_FALSE (dark.getToggleState());
    // The choice is stored by name, not by index.
    EXPECT_TRUE (file.loadFileAsString().contains ("dorvik"));
    applyTheme (1);
}

TEST (SettingsWindow, EveryPageIsPaintedInEveryTheme)
{
    RecordingRig rig;
    // Declared before the content, so the look-and-feel is the default while the content is built
    // and is still there when it is destroyed.
    DefaultLookAndFeel installed;
    auto& lookAndFeel = installed.lookAndFeel;
    SettingsContent content (*rig.engine);
    // Indexed with the same k that is cast to SettingsSection, so the order must follow the enum
    // or the pictures get the wrong names.
    const char* names[] = { "audio", "midi", "export", "appearance", "credits" };
    for (int k = 0; k < 5; ++k)
    {
        content.showSection (static_cast<SettingsSection> (k));
        for (auto theme : corvane::testing::allThemes)
        {
            corvane::testing::ScopedTheme scoped (theme);
            lookAndFeel.applyThemeColours();
            content.sendLookAndFeelChange();
            const auto image = corvane::testing::paintInTheme (content, theme);
            corvane::testing::writePng (image,
                                        artifactsFolder().getChildFile (juce::String (names[k]) + "-theme" +
                                                                        juce::String (theme) + ".png"));
            SCOPED_TRACE (juce::String (names[k]) + " " + juce::String (theme));
            // With the tab column ending at x = 119, the first point lies in the column near its
            // foot and the second in the page's top right corner.
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 60, 600, palette::panel));
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 740, 4, palette::panel));
            // The override field follows the theme, not the one it was built in.
            if (k == 2)
            {
                // In the page's own coordinates this is x = 537 - 119 = 418, y = 135.
                EXPECT_TRUE (corvane::testing::pixelMatches (image, 537, 135, palette::surfaceAlt));
            }
        }
    }
}

TEST (SettingsWindowSlot, AWindowReopenedBeforeItsDeletionRunsIsKeptAndOneLeftClosedGoes)
{
    testing::EngineRig rig;
    SettingsWindowSlot slot (*rig.engine);
    int created = 0;
    slot.onWindowCreated = [&created] (SettingsWindow&) { ++created; };
    slot.show (SettingsSection::midi);
    auto* window = slot.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getContent().getSection(), SettingsSection::midi);

    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    // Shown again before the message queue runs, so the deletion posted by the close is still
    // waiting and must spare the window.
    slot.show (SettingsSection::audio);
    corvane::testing::runMessages();
    EXPECT_EQ (slot.getWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContent().getSection(), SettingsSection::audio);
    EXPECT_EQ (created, 1);

    window->closeButtonPressed();
    // Nothing reopens the window this time, so the deletion goes through. The local pointer
    // dangles from here on, which is why the slot is asked instead.
    corvane::testing::runMessages();
    EXPECT_EQ (slot.getWindow(), nullptr);

    // A deletion still posted when the owner goes does nothing.
    {
        SettingsWindowSlot shortLived (*rig.engine);
        shortLived.show (SettingsSection::credits);
        shortLived.getWindow()->closeButtonPressed();
    }
    // Run after the scope has ended, so the posted deletion arrives when its slot is already
    // destroyed.
    corvane::testing::runMessages();
}
} // namespace mirelo
