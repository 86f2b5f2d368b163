// The sound browser's callbacks: its sections, auditioning an activated item and favourites.

#include "app/shell/main/MainComponent.h"

#include "app/library/settings/LibrarySettings.h"
#include "app/views/browser/AppBrowser.h"

namespace mirelo
{
void MainComponent::wireShellBrowser()
{
    shellBrowser->onTabChanged = [this] (const juce::String& name) { showBrowserTab (name); };
    shellBrowser->onItemActivated = [this] (const juce::String& path) { activateBrowserItem (path); };
    shellBrowser->onFavouriteToggled = [this] (const juce::String& id)
    {
        if (librarySettings == nullptr || shellBrowser == nullptr)
            return;
        // The settings hold both lists: the toggle goes there first, then they are handed back so
        // the browser shows the new state.
        librarySettings->toggleFavourite (id);
        shellBrowser->setFavouritesAndRecent (librarySettings->favourites, librarySettings->recent);
    };
}

void MainComponent::activateBrowserItem (const juce::String& path)
{
    if (path.isEmpty())
        return;
    // A relative path becomes an empty File, which fails the test below and ends in the drag hint;
    // juce::File expects an absolute path.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (file.existsAsFile() && file.hasFileExtension ("wav"))
    {
        juce::String error;
        if (!engine.previewSample (file, 0.7f, error))
            postStatus (error, 2400);
        // An existing wav ends here even when its preview failed, so the error is not replaced by
        // the hint.
        return;
    }
    postStatus ("Drag it onto a track to load it.", 2400);
}
} // namespace mirelo
