/*
 * Builds the callbacks through which the settings page reaches the preset libraries and the editor
 * size. They hold plain pointers, so the libraries and `editorSize` must outlive the context.
 */
#include "plugin/editor/EditorSize.h"
#include "plugin/settings/SettingsPage.h"

namespace corvane::plugin
{
SettingsPage::Context settingsContextFor (const juce::String& title, presets::PresetLibrary& primary,
                                          EditorSize& editorSize, std::function<void()> rescanCompletion,
                                          std::function<void()> themeChanged, presets::PresetLibrary* second)
{
    SettingsPage::Context context;
    context.title = title;
    context.presetFolder = [library = &primary] { return library->folder; };
    // With two libraries, one job scans both and returns a single function that applies the
    // results in the same order. The completion goes to the second library only, so it is not run
    // once per library.
    if (second == nullptr)
        context.rescan = primary.rescanTask (std::move (rescanCompletion));
    else
        context.rescan =
            [first = primary.rescanTask ({}), then = second->rescanTask (std::move (rescanCompletion))]
        {
            return presets::RescanApply (
                [firstApply = first(), thenApply = then()]
                {
                    firstApply();
                    thenApply();
                });
        };
    context.currentScale = [size = &editorSize] { return juce::roundToInt (100.0f * size->scaleFactor()); };
    context.largestScale = [size = &editorSize] { return size->largestScalePercent(); };
    context.setScale = [size = &editorSize] (int percent) { return size->setScalePercent (percent); };
    context.onThemeChanged = std::move (themeChanged);
    return context;
}
} // namespace corvane::plugin
