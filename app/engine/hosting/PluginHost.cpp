/*
 * Keeps the list of known plug-ins and turns a saved uid into a HostedDevice: look up the
 * description, ask the optional check, then instantiate. The list has to be loaded, restored or
 * filled by a scan before create can find anything. Loading and saving share refusedInPlace, which
 * keeps a list that could be neither read nor moved from being overwritten.
 */
#include "app/engine/hosting/PluginHost.h"

#include "platform/BoundedXml.h"
#include "platform/RenameWithoutReplacing.h"

#include "app/engine/hosting/KnownPluginLookup.h"
#include "app/engine/hosting/Vst3Format.h"

namespace mirelo
{
PluginHost::PluginHost()
{
    addVst3Format (formats);
}

std::unique_ptr<HostedDevice> PluginHost::create (const juce::String& uid, double sampleRate, int blockSize,
                                                  int isInsert, juce::String& error)
{
    error.clear();
    juce::String note;
    const auto description = findKnownPlugin (knownPlugins.getTypes(), uid, &note);
    if (!description)
    {
        error = "unknown plugin: " + uid;
        return nullptr;
    }
    // The note is filled only when a substitute was chosen for the saved uid.
    if (note.isNotEmpty())
        juce::Logger::writeToLog (note);
    // The check runs before the instance is created, so a refused plug-in is not instantiated;
    // with no check set, every known plug-in passes.
    if (instantiationCheck)
        if (const auto refusal = instantiationCheck (*description); refusal.isNotEmpty())
        {
            error = refusal;
            return nullptr;
        }

    juce::String message;
    auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, message);
    if (instance == nullptr)
    {
        error = message.isNotEmpty() ? message : "failed to instantiate " + description->name;
        return nullptr;
    }
    return std::make_unique<HostedDevice> (std::move (instance), isInsert);
}

bool PluginHost::loadKnownPlugins (const juce::File& file)
{
    juce::String error;
    const auto xml = corvane::platform::readBoundedXmlFile (file, error);
    if (error.isNotEmpty())
    {
        // The rescan that follows writes the list again: the refused one is kept for a look.
        const auto refused = "known-plugin list " + file.getFullPathName() + " refused (" + error + ")";
        const auto bad = corvane::platform::keepAsBad (file);
        if (bad != juce::File())
            juce::Logger::writeToLog (refused + ", kept as " + bad.getFileName());
        else
        {
            refusedInPlace = file;
            juce::Logger::writeToLog (refused + " and left in place; it is not written over");
        }
    }
    // Null covers both a refused file and one that gave neither XML nor an error; the current list
    // stays as it is.
    if (xml == nullptr)
        return false;
    knownPlugins.recreateFromXml (*xml);
    return true;
}

void PluginHost::saveKnownPlugins (const juce::File& file) const
{
    const auto xml = knownPlugins.createXml();
    // Only the path that was refused in place is skipped; saving to another file still works.
    if (xml == nullptr || file == refusedInPlace)
        return;
    file.getParentDirectory().createDirectory();
    // Written beside the target and moved over it, so a crash never leaves half a list.
    juce::TemporaryFile temporary (file);
    // The target is replaced only after a complete write, so a failed one leaves the old list.
    if (xml->writeTo (temporary.getFile()))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace mirelo
