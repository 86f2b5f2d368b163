/*
 * Builds the window around the main component and passes window events on to it. The look-and-feel
 * must be installed before the content is created and outlive it, so construction and destruction
 * run in opposite order. The handlers test content for null because it is unset early in
 * construction and again during teardown.
 */
#include "app/shell/app/MainWindow.h"

#include "app/shell/main/MainComponent.h"
#include "app/views/common/AppIcon.h"
#include "app/views/common/ViewColours.h"

namespace mirelo
{
MainWindow::MainWindow (const juce::String& name, const juce::File& projectFile,
                        PluginSearchPath pluginFolders, std::unique_ptr<ProjectDialogs> dialogs)
    : Utf8TitledWindow (name, tokenColour ("--bg"), juce::DocumentWindow::allButtons)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (true);
    content = std::make_unique<MainComponent> (projectFile, std::move (pluginFolders), std::move (dialogs));
    // Non-owned because the unique_ptr deletes the component; passing true sizes the window to the
    // content, and centreWithSize below reads that size.
    setContentNonOwned (content.get(), true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setAppWindowIcon (*this);
    content->grabKeyboardFocus();
}

MainWindow::~MainWindow()
{
    // Nothing may still refer to the look-and-feel when it goes.
    clearContentComponent();
    content.reset();
    // Null returns the process to JUCE's built-in default before the lookAndFeel member is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void MainWindow::activeWindowStatusChanged()
{
    Utf8TitledWindow::activeWindowStatusChanged();
    if (content != nullptr)
        content->windowActivityChanged (isActiveWindow());
}

void MainWindow::closeButtonPressed()
{
    if (content != nullptr)
        content->tryQuit();
    else
        juce::JUCEApplicationBase::quit();
}

void MainWindow::openFile (const juce::File& file)
{
    if (content == nullptr)
        return;
    toFront (true);
    content->openProjectFile (file);
}
} // namespace mirelo
