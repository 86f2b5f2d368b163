#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mirelo
{
class MainWindow;
class PluginScanWorker;
class QuitSignals;

/** The application object. The same executable is also the plug-in scan worker that the
    application starts as a child of itself; which role this process has is decided first thing
    in initialise. Every launch is a process of its own: more than one instance may run. */
class CorvaneApplication : public juce::JUCEApplication
{
public:
    CorvaneApplication();
    ~CorvaneApplication() override;

    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return "0.6.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    bool isScanWorker() const noexcept { return scanWorker != nullptr; }

private:
    /** SIGTERM or SIGINT: no questions, the autosave written when the project changed since the
        last one, then the ordinary shutdown, which stops the engine and the scan worker. */
    void quitOnSignal();

    // Declared window first: the default destruction deletes the worker, then the window.
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<PluginScanWorker> scanWorker;
    std::unique_ptr<QuitSignals> quitSignals;
};

/** The framework's application factory. */
juce::JUCEApplicationBase* createCorvaneApplication();
} // namespace mirelo
