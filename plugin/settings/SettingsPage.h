#pragma once

#include "design/tokens/TokenTable.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::plugin
{
class EditorSize;

/** The instrument editors' settings page: theme, interface scale, tooltips and the user preset
    folder with "Open folder" and "Rescan". Product-neutral; everything product-specific comes
    through its Context. Its colours are a fixed palette per theme. Message thread, except the
    two background actions, whose results are dropped once the page has gone. */
class SettingsPage : public juce::Component
{
public:
    struct Context
    {
        juce::String title;
        std::function<juce::File()> presetFolder;
        presets::RescanJob rescan;
        std::function<int()> currentScale;
        std::function<int()> largestScale;
        std::function<int (int)> setScale;
        std::function<void()> onThemeChanged;
        std::function<bool (const juce::File&)> openFolder; ///< empty: the system file browser
    };

    struct Palette
    {
        juce::Colour background, surface, ink, mutedInk, line, accent, selectedFill;
    };

    /** The palette of the module's current theme. */
    static Palette palette();

    /** A button showing a label of its own, marked while its choice is the current one. */
    class Chip : public juce::Button
    {
    public:
        Chip (const juce::String& buttonName, const juce::String& labelText);

        void setLabel (const juce::String& newLabel);
        const juce::String& getLabel() const noexcept { return label; }
        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::String label;
        bool selected = false;
    };

    /** An on/off switch that toggles on click. */
    class Switch : public juce::Button
    {
    public:
        explicit Switch (const juce::String& buttonName);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    explicit SettingsPage (Context context);
    ~SettingsPage() override;

    /** Re-reads the appearance settings and the context into the controls. */
    void refresh();

    void applyThemeHere (tokens::Theme theme);
    void showScaleMenu();
    /** The scale menu: 75 to 200 %, those above largest disabled, current ticked. */
    static juce::PopupMenu buildScaleMenu (int largest, int current);
    void handleScaleMenuResult (int itemId);
    void openPresetFolder();
    void rescanPresets();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    Chip darkChip { "Theme Dark", "Dark" };
    Chip dorvikChip { "Theme Dorvik", "Dorvik" };
    Chip dorvikDarkChip { "Theme Dorvik Dark", "Dorvik Dark" };
    Chip scaleChip { "Interface scale", "100%" };
    Chip folderChip { "Open preset folder", "Open folder" };
    Chip rescanChip { "Rescan presets", "Rescan" };
    Switch tooltipSwitch { "Tooltips" };

    bool isOpeningFolder() const noexcept { return opening; }
    bool isRescanning() const noexcept { return rescanning; }
    const juce::String& locationText() const noexcept { return location; }

private:
    void tooltipSwitchClicked();

    Context context;
    std::function<bool (const juce::File&)> opener;
    juce::String location;
    juce::Rectangle<int> locationBox;
    bool opening = false, rescanning = false;
};

/** The context an editor hands its page: the primary library's folder and rescan (with the
    second library's, when given, read on the same worker and applied after it), and the scale
    of the editor size. */
SettingsPage::Context settingsContextFor (const juce::String& title, presets::PresetLibrary& primary,
                                          EditorSize& editorSize, std::function<void()> rescanCompletion,
                                          std::function<void()> themeChanged,
                                          presets::PresetLibrary* second = nullptr);

/** Opens the folder in the system file browser; false when it could not be started. */
bool openInFileBrowser (const juce::File& folder);

/** The first of the factory sample library folders that holds a ".wav" file somewhere below it;
    an empty file when none does. */
juce::File factoryLibraryFolder();
} // namespace corvane::plugin
