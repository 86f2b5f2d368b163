#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace mirelo
{
enum class PluginHealthState
{
    unknown = 0,
    ok = 1,
    failed = 2,
    denylisted = 3
};

/** Size and newest modification time (ms since 1970) of a plug-in file or bundle folder; a
    bundle counts every file in it, up to 20000 entries. */
std::pair<juce::int64, juce::int64> pluginFingerprint (const juce::File& file);

/** What scans learnt of each plug-in file, kept in "plugin-health.xml", and the file being scanned
    right now, so a crash of the whole application is charged to it at the next scan. Every
    change is saved at once. Message thread. */
class PluginHealthStore
{
public:
    struct Entry
    {
        juce::String path;
        juce::int64 size = 0;
        juce::int64 mtime = 0;
        PluginHealthState state = PluginHealthState::unknown;
        juce::String reason;
    };

    /** Loads the file at once; a missing or foreign file gives an empty store. */
    explicit PluginHealthStore (juce::File file);

    void markOk (const juce::String& path);
    void markFailed (const juce::String& path, const juce::String& reason);
    void markDenylisted (const juce::String& path, const juce::String& reason);
    void beginScan (const juce::String& path);
    void clearInProgress();
    /** The path left in progress, cleared. */
    juce::String takeInProgress();

    /** True while the plug-in is denylisted and its file unchanged since; reason gets why. */
    bool isDenylisted (const juce::String& path, juce::String* reason = nullptr);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const juce::String& getInProgress() const noexcept { return inProgress; }

private:
    void load();
    void save() const;
    Entry& findOrAdd (const juce::String& path);
    void mark (const juce::String& path, PluginHealthState state, const juce::String& reason);

    juce::File file;
    juce::String inProgress;
    std::vector<Entry> entries;
};
} // namespace mirelo
