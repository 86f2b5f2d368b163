/*
 * Remembers a verdict for each plug-in path together with a fingerprint of size and time, so that
 * a denylisting lapses once the file changes. The constructor reads the XML file into memory, and
 * later changes are made in memory and then written out by rewriting the whole file. A scan sets
 * the path in progress with beginScan and drops it with clearInProgress; a path still set when the
 * next scan starts is collected with takeInProgress.
 */
#include "app/engine/scan/PluginHealthStore.h"

#include "platform/BoundedXml.h"

#include <algorithm>

namespace mirelo
{
namespace
{
constexpr int maximumBundleEntries = 20000;

const char* stateName (PluginHealthState state)
{
    switch (state)
    {
        case PluginHealthState::ok:
            return "ok";
        case PluginHealthState::failed:
            return "failed";
        case PluginHealthState::denylisted:
            return "denylisted";
        case PluginHealthState::unknown:
            break;
    }
    return "unknown";
}

// Must mirror stateName, since these words are what the file stores. A word it does not know
// becomes unknown, which blocks nothing.
PluginHealthState stateFromName (const juce::String& name)
{
    if (name == "ok")
        return PluginHealthState::ok;
    if (name == "failed")
        return PluginHealthState::failed;
    if (name == "denylisted")
        return PluginHealthState::denylisted;
    return PluginHealthState::unknown;
}

std::pair<juce::int64, juce::int64> folderOwnFingerprint (const juce::File& folder)
{
    return { folder.getSize(), folder.getLastModificationTime().toMilliseconds() };
}
} // namespace

std::pair<juce::int64, juce::int64> pluginFingerprint (const juce::File& file)
{
    if (!file.isDirectory())
        return { file.getSize(), file.getLastModificationTime().toMilliseconds() };

    // Starts from the folder's own time, then adds sizes and keeps the newest time. A folder at
    // time 1000 holding 300 bytes at 900 and 200 bytes at 1500 gives { 500, 1500 }.
    auto [size, mtime] =
        std::pair<juce::int64, juce::int64> { 0, file.getLastModificationTime().toMilliseconds() };
    int visited = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFiles))
    {
        // Bounds the walk of a huge folder: the first 20000 files count, and the next one ends the
        // loop.
        if (++visited > maximumBundleEntries)
            break;
        size += entry.getFileSize();
        mtime = juce::jmax (mtime, entry.getModificationTime().toMilliseconds());
    }
    return { size, mtime };
}

PluginHealthStore::PluginHealthStore (juce::File healthFile)
    : file (std::move (healthFile))
{
    load();
}

void PluginHealthStore::load()
{
    entries.clear();
    inProgress.clear();
    juce::String error;
    const auto xml = corvane::platform::readBoundedXmlFile (file, error);
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("plugin health store " + file.getFullPathName() + " refused (" + error +
                                  "); starting empty");
    if (xml == nullptr || !xml->hasTagName ("pluginHealth"))
        return;
    inProgress = xml->getStringAttribute ("inProgress");
    for (const auto* child : xml->getChildWithTagNameIterator ("plugin"))
    {
        // Sizes and times travel as text because they are 64-bit, wider than an XML integer
        // attribute.
        Entry entry { child->getStringAttribute ("path"),
                      child->getStringAttribute ("size").getLargeIntValue(),
                      child->getStringAttribute ("mtime").getLargeIntValue(),
                      stateFromName (child->getStringAttribute ("state")),
                      child->getStringAttribute ("reason") };
        if (entry.path.isNotEmpty())
            entries.push_back (std::move (entry));
    }
}

void PluginHealthStore::save() const
{
    juce::XmlElement root ("pluginHealth");
    if (inProgress.isNotEmpty())
        root.setAttribute ("inProgress", inProgress);
    for (const auto& entry : entries)
    {
        auto* child = root.createNewChildElement ("plugin");
        child->setAttribute ("path", entry.path);
        child->setAttribute ("size", juce::String (entry.size));
        child->setAttribute ("mtime", juce::String (entry.mtime));
        child->setAttribute ("state", stateName (entry.state));
        if (entry.reason.isNotEmpty())
            child->setAttribute ("reason", entry.reason);
    }
    file.getParentDirectory().createDirectory();
    // Writing beside the target and then swapping means that a crash halfway through leaves the
    // previous file in place.
    juce::TemporaryFile temporary (file);
    if (root.writeTo (temporary.getFile()))
        temporary.overwriteTargetFileWithTemporary();
}

PluginHealthStore::Entry& PluginHealthStore::findOrAdd (const juce::String& path)
{
    // Taken afresh even for a known path, so the verdict that follows belongs to the file as it is
    // now. The caller must save, and the returned reference lasts only until entries next grows.
    const auto [size, mtime] = pluginFingerprint (juce::File (path));
    for (auto& entry : entries)
        if (entry.path == path)
        {
            entry.size = size;
            entry.mtime = mtime;
            return entry;
        }
    entries.push_back ({ path, size, mtime, PluginHealthState::unknown, {} });
    return entries.back();
}

void PluginHealthStore::mark (const juce::String& path, PluginHealthState state, const juce::String& reason)
{
    auto& entry = findOrAdd (path);
    entry.state = state;
    entry.reason = reason;
    save();
}

void PluginHealthStore::markOk (const juce::String& path)
{
    mark (path, PluginHealthState::ok, {});
}

void PluginHealthStore::markFailed (const juce::String& path, const juce::String& reason)
{
    mark (path, PluginHealthState::failed, reason);
}

void PluginHealthStore::markDenylisted (const juce::String& path, const juce::String& reason)
{
    mark (path, PluginHealthState::denylisted, reason);
}

void PluginHealthStore::beginScan (const juce::String& path)
{
    inProgress = path;
    // An existing entry keeps its old state and reason here; only its fingerprint is refreshed
    // until a mark call gives the new verdict.
    findOrAdd (path);
    save();
}

void PluginHealthStore::clearInProgress()
{
    inProgress.clear();
    save();
}

juce::String PluginHealthStore::takeInProgress()
{
    auto taken = inProgress;
    if (taken.isNotEmpty())
    {
        // Cleared on disk as well, so one interrupted scan is charged to the plug-in only once.
        inProgress.clear();
        save();
    }
    return taken;
}

bool PluginHealthStore::isDenylisted (const juce::String& path, juce::String* reason)
{
    auto found =
        std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.path == path; });
    // Leaves before the fingerprint is taken, as that may walk a whole bundle and matters only for
    // denylisted entries.
    if (found == entries.end() || found->state != PluginHealthState::denylisted)
        return false;

    const juce::File plugin (path);
    const auto fingerprint = pluginFingerprint (plugin);
    const std::pair<juce::int64, juce::int64> stored { found->size, found->mtime };
    // A mismatch normally means the plug-in was replaced, so it is allowed again while the entry
    // itself stays. If a bundle's entry holds { 4096, 1000 } and the folder alone still gives
    // that, the full count, say { 52000, 1500 }, is stored and the refusal stands.
    if (fingerprint != stored)
    {
        // An entry made from the folder alone (its files were not counted yet) still names this
        // untouched bundle: bring it up to date instead of letting the plug-in back in.
        if (!plugin.isDirectory() || folderOwnFingerprint (plugin) != stored)
            return false;
        found->size = fingerprint.first;
        found->mtime = fingerprint.second;
        save();
    }
    if (reason != nullptr)
        *reason = found->reason;
    return true;
}
} // namespace mirelo
