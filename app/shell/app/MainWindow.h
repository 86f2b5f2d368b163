#pragma once

#include "app/engine/scan/PluginSearchPath.h"
#include "app/interchange/controller/ProjectDialogs.h"
#include "app/shell/windows/Utf8TitledWindow.h"
#include "design/app/CorvaneLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mirelo
{
class MainComponent;

/** The one top-level window. It owns the look-and-feel, which is the process default while the
    window exists, and the main component, which holds everything else; it forwards activation,
    the close button and files handed over by a later launch to the main component. */
class MainWindow : public Utf8TitledWindow
{
public:
    /** pluginFolders: where the main component's plug-in scans look. dialogs: the project's boxes
        and choosers; the desktop's own when empty (tests script them). */
    MainWindow (const juce::String& name, const juce::File& projectFile, PluginSearchPath pluginFolders,
                std::unique_ptr<ProjectDialogs> dialogs = nullptr);
    ~MainWindow() override;

    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;

    /** Brings the window to the front and opens the project in it. */
    void openFile (const juce::File& file);

    MainComponent* getMainComponent() const noexcept { return content.get(); }

    static constexpr int minimumWidth = 960;
    static constexpr int minimumHeight = 600;
    static constexpr int maximumSize = 10000;

private:
    CorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<MainComponent> content;
};
} // namespace mirelo
