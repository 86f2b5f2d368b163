/*
 * Connects the settings window and the sample library to the main component and switches the
 * browser between its tabs. The single sampleLibrary component is shared: the Samples tab lends it
 * to the browser, and any other tab takes it back as a child of this component before showing its
 * own content.
 */
#include "app/shell/main/MainComponent.h"

#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/common/AppIcon.h"

namespace mirelo
{
void MainComponent::wireSettingsAndLibrary()
{
    // The engine callback goes through a weak reference, which reads as null once this component
    // is gone, and the settings window is looked up anew because it may be closed.
    juce::WeakReference<MainComponent> self (this);
    settingsWindows.onWindowCreated = [] (SettingsWindow& window) { setAppWindowIcon (window); };
    engine.onStateChanged = [self]
    {
        if (auto* main = self.get())
            if (auto* window = main->settingsWindows.getWindow())
                window->refreshDeviceLocks();
    };
    topBar.onMidiSettings = [this] { showSettings (1); };

    sampleLibrary.onLayoutChanged = [this] { resized(); };
    sampleLibrary.onPreviewError = [this] (const juce::String& error)
    { postStatus ("Sample preview failed: " + error, 2400); };
    addAndMakeVisible (sampleLibrary);
}

bool MainComponent::showSettings (int section)
{
    // Limits the number before the cast, so -1 opens section 0 and 9 opens section 4.
    settingsWindows.show (static_cast<SettingsSection> (juce::jlimit (0, 4, section)));
    return true;
}

void MainComponent::showBrowserTab (const juce::String& name)
{
    // Stored even when there is no browser yet; setupDrawingShell() passes it in again once one
    // exists.
    browserTab = name;
    if (shellBrowser == nullptr)
        return;
    if (name == "Samples")
    {
        sampleLibrary.setVisible (true);
        shellBrowser->setHostedPanel (&sampleLibrary);
        return;
    }
    if (sampleLibrary.getParentComponent() == shellBrowser.get())
    {
        shellBrowser->setHostedPanel (nullptr);
        addChildComponent (sampleLibrary);
        resized();
    }
    mirelo::showBrowserTab (*shellBrowser, name, defaultFactoryLibraryPath(),
                            pluginHost.getKnownPlugins().getTypes(), librarySettings.get());
}
} // namespace mirelo
