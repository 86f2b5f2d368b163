#include "app/shell/app/CorvaneApplication.h"

#include "app/engine/scan/PluginScanWorker.h"
#include "app/engine/scan/PluginSearchPath.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/shell/app/CommandLineFiles.h"
#include "app/shell/app/MainWindow.h"
#include "app/shell/app/QuitSignals.h"
#include "app/shell/library/LegacyMigration.h"
#include "app/shell/main/MainComponent.h"
#include "design/tokens/FontRoles.h"
#include "platform/DisplayRefresh.h"

namespace mirelo
{
CorvaneApplication::CorvaneApplication() = default;

CorvaneApplication::~CorvaneApplication() = default;

void CorvaneApplication::initialise (const juce::String& commandLine)
{
    // A worker process shows nothing and touches no user data.
    if (launchScanWorkerIfRequested (commandLine, scanWorker))
        return;
    // A worker started too late for its coordinator must not become a second application.
    if (isScanWorkerCommandLine (commandLine))
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Before the window exists: a terminate signal that arrives while it is being built still quits
    // cleanly once the message loop runs.
    quitSignals = std::make_unique<QuitSignals> ([this] { quitOnSignal(); });

    const auto migration = migrateLegacyUserData ("Quillmar", "Corvane");
    if (!migration.ok)
        juce::Logger::writeToLog ("Brand migration failed: " + migration.message);

    // The stored theme must be current before the first component reads a colour.
    loadAppearance();

    // A display that reports no refresh rate is a virtual or remote one; its windows repaint at
    // the main tick's 30 Hz rather than at the framework's 100 Hz guess.
    corvane::platform::assumeRefreshRateWhereUnknown (30.0);

    const auto file = fileFromCommandLine();
    auto previous = std::move (mainWindow);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), file, applicationPluginSearchPath);
    previous.reset();
}

void CorvaneApplication::quitOnSignal()
{
    if (mainWindow != nullptr)
        if (auto* main = mainWindow->getMainComponent())
            main->getController().timerCallback(); // the autosave tick writes only a pending change
    quit();
}

void CorvaneApplication::shutdown()
{
    quitSignals.reset();
    auto window = std::move (mainWindow);
    window.reset();
    auto worker = std::move (scanWorker);
    worker.reset();
    // The framework shuts its fonts down after this; ours must not outlive it.
    corvane::tokens::releaseTypefaces();
}

void CorvaneApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (mainWindow == nullptr)
        return;
    const auto file =
        projectFileFromInstanceCommandLine (commandLine, juce::File::getCurrentWorkingDirectory());
    if (file != juce::File())
        mainWindow->openFile (file);
}

void CorvaneApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->closeButtonPressed();
    else
        quit();
}

juce::JUCEApplicationBase* createCorvaneApplication()
{
    return new CorvaneApplication();
}
} // namespace mirelo
