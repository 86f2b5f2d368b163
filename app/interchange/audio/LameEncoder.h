#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace mirelo
{
/** Where to look for the MP3 encoder. */
struct LameSearch
{
    juce::File applicationFile; ///< the running executable; may be empty
    juce::File overrideFile;    ///< the user's choice; empty when none
    juce::String pathText;      ///< the PATH variable
    juce::Array<juce::File> commonFolders;
    juce::String programName = "lame";
    juce::juce_wchar pathSeparator = ':';

    /** Appends the folder unless its path is empty or already listed. */
    void addCommonFolder (const juce::File& folder);
};

struct LameLocation
{
    juce::File executable;
    std::int32_t source = 0; ///< 0 none, 1 next to the application, 2 override, 3 PATH, 4 common folder
    juce::String message;

    /** "Bundled", "Settings override", "PATH", "Common install folder" or "Unavailable". */
    juce::String describeSource() const;
};

/** The encoder of one MP3 export; its child process is touched only under the mutex. */
struct LameRunner
{
    explicit LameRunner (juce::File program)
        : executable (std::move (program))
    {
    }

    /** Kills a running encoder. Any thread. */
    void kill();

    juce::File executable;
    std::mutex mutex;
    std::unique_ptr<juce::ChildProcess> process;
};

struct LameResult
{
    bool ok = false;
    bool cancelled = false;
    juce::String diagnostics;
    juce::String message;
};

/** The export settings file: "Corvane-Export.settings" in the user-data folder, saved at once. */
juce::PropertiesFile::Options exportSettingsOptions();

/** The "lameExecutable" override; empty when missing or blank. */
juce::File readLameOverride();

/** Stores the override (an empty file removes it); true when saving succeeded. */
bool writeLameOverride (const juce::File& executable);

/** The first existing candidate: next to the application, the override, each PATH entry, each
    common folder. Reads nothing but the candidates' existence. */
LameLocation resolveLameExecutable (const LameSearch& search);

/** Resolves this machine's search context. */
LameLocation locateLame();

/** Encodes the WAV into the destination through a temporary file next to it; the destination is
    replaced only by a complete MP3. Worker thread; cancel kills the encoder. */
LameResult& encodeMp3WithLame (LameRunner& runner, LameResult& result, const juce::File& input,
                               const juce::File& destination, int mp3Mode, const std::atomic<bool>* cancel,
                               const std::function<void (double)>& progress);
} // namespace mirelo
