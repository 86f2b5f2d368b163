/*
 * Gives the file flows shared access to window state, dialogs and the busy flag. State queries go
 * through optional callbacks and fall back to a default when one is unset. Choosers and replace
 * questions take continuations, so a flow goes on in a callback instead of waiting for a return
 * value. The file-job flag set here feeds isIdleForFiles, which the flows consult before starting.
 */
#include "app/shell/flows/FlowHost.h"

namespace mirelo
{
void syncDevicesWithProject (DevicePool& devices, ProjectController& controller)
{
    devices.syncWithProject (controller.getGeneration(), controller.getDocument().getTree(),
                             controller.getMediaSourceArchive());
}

double FlowHost::sampleRate() const
{
    // An unset callback and a device reporting 0 are treated alike: both give 48000, so callers
    // never receive a rate of zero or below.
    const auto rate = deviceSampleRate ? deviceSampleRate() : 0.0;
    return rate > 0.0 ? rate : 48000.0;
}

bool FlowHost::isRecording() const
{
    // Either state is enough: an armed take blocks file flows even before the engine records.
    return (recordArmed && recordArmed()) || (engineRecording && engineRecording());
}

void FlowHost::status (const juce::String& text) const
{
    if (postStatus)
        postStatus (text, 2400);
}

void FlowHost::syncDevicePool()
{
    if (syncDevices)
        syncDevices();
    else
        syncDevicesWithProject (devices, controller);
}

void FlowHost::changeCommandStates() const
{
    if (commandStatesChanged)
        commandStatesChanged();
}

void FlowHost::setFileJob (bool running)
{
    fileJobRunning = running;
    // Follows the assignment so that commands refreshed by the callback see the new flag.
    changeCommandStates();
}

juce::File FlowHost::startFolder() const
{
    const auto& file = controller.getCurrentFile();
    // A project without a file of its own has an empty File, whose parent would be no useful
    // folder.
    return file != juce::File() ? file.getParentDirectory()
                                : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void FlowHost::warn (const juce::String& title, const juce::String& text)
{
    dialogs().showMessageBox (parent.getComponent(), ProjectDialogs::Icon::warning, title, text, { "OK" },
                              nullptr);
}

void FlowHost::chooseForFileJob (const FileChooserRequest& request, std::function<void (juce::File)> onFile)
{
    dialogs().chooseFile (
        request,
        [weak = juce::WeakReference<FlowHost> (this), onFile = std::move (onFile)] (juce::File chosen)
        {
            if (weak == nullptr)
                return;
            // An empty File means the chooser was dismissed. The flag is lowered here, so onFile
            // always gets a real choice and takes over the duty of lowering it.
            if (chosen == juce::File())
                weak->setFileJob (false);
            else
                onFile (chosen);
        });
}

void FlowHost::confirmReplace (const juce::File& destination, const juce::String& title,
                               const juce::String& text, std::function<void()> proceed,
                               std::function<void()> declined)
{
    // Without an existing file, proceed runs before this function returns, so callers must have
    // their state ready before the call.
    if (!destination.existsAsFile())
    {
        proceed();
        return;
    }
    dialogs().showMessageBox (parent.getComponent(), ProjectDialogs::Icon::warning, title, text,
                              { "OK", "Cancel" },
                              [proceed = std::move (proceed), declined = std::move (declined)] (int button)
                              {
                                  // Buttons count from 0 in list order, so OK is 0. Any other
                                  // result counts as declining, for which the callback may be
                                  // unset; proceed must be set.
                                  if (button == 0)
                                      proceed();
                                  else if (declined)
                                      declined();
                              });
}
} // namespace mirelo
