/*
 * Runs the strings instrument on top of the shared melodic processor: it picks the sample pack
 * that matches the chosen articulation and keeps an editable table of motion step levels. An
 * articulation change takes two stages: requestArticulation notes it under a try-lock, then
 * switchPack searches the disk and publishes the new pack id. After construction, packLock guards
 * the pack id, the wanted articulation and the cached folders. Motion levels are atomics; edits
 * also reach the sequencer when their pattern is the selected one, and the whole table is kept in
 * the state as one text property.
 */
#include "instruments/strings/StringsProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/NoteOutput.h"
#include "instruments/strings/StringsPresets.h"
#include "plugin/settings/SettingsPage.h"
#include "sampler/packs/PackProducts.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane::strings
{
namespace
{
const juce::String packPrefix ("corvane.factory.strings.");
const juce::Identifier motionStepsKey ("motionSteps");

shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qStrings";
    spec.outputDefaultDb = -6.0f;
    return spec;
}

/** This module's own file: the plug-in inside its bundle, or the executable it is linked into. */
juce::File moduleFile()
{
    // dladdr finds the binary that contains an address, so this function's own address leads to
    // the plug-in and not to the host that loaded it. A failed lookup gives an empty File.
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&moduleFile), &info) != 0 && info.dli_fname != nullptr)
        return juce::File (juce::String::fromUTF8 (info.dli_fname));
    return {};
}

juce::String lastComponent (const juce::String& path)
{
    // Trailing slashes go first, or "/packs/a/" would give an empty name instead of "a". A path
    // without a slash comes back whole.
    return path.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
}

// clang-format off
constexpr float builtInPatterns[patternCount][patternSteps] = {
    { 0.9f, 0.22f, 0.35f, 0.62f, 0.25f, 0.4f, 0.9f, 0.22f, 0.2f, 0.62f, 0.3f, 0.4f, 0.2f, 0.9f, 0.3f, 0.62f },
    { 0.7f, 0.3f, 0.55f, 0.3f, 0.7f, 0.3f, 0.55f, 0.3f, 0.7f, 0.3f, 0.55f, 0.3f, 0.7f, 0.3f, 0.55f, 0.3f },
    { 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f, 0.9f, 0.55f },
    { 0.9f, 0.2f, 0.2f, 0.7f, 0.2f, 0.5f, 0.9f, 0.2f, 0.2f, 0.7f, 0.2f, 0.5f, 0.2f, 0.7f, 0.2f, 0.5f },
    { 0.9f, 0.9f, 0.9f, 0.9f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.4f, 0.4f, 0.4f, 0.4f },
    { 0.9f, 0.35f, 0.9f, 0.35f, 0.9f, 0.35f, 0.9f, 0.35f, 0.6f, 0.25f, 0.6f, 0.25f, 0.6f, 0.25f, 0.6f, 0.25f },
};
// clang-format on

std::size_t cell (int pattern, int step)
{
    // Out-of-range indexes land on the nearest valid cell. With 16 steps a pattern, pattern 1 and
    // step 3 give 1 * 16 + 3 = 19.
    return (std::size_t) (std::clamp (pattern, 0, patternCount - 1) * patternSteps +
                          std::clamp (step, 0, patternSteps - 1));
}

int velocityOf (float level)
{
    // A level of 0.9 gives 114.3 and so velocity 114; a level of 0 gives velocity 0.
    return std::clamp ((int) std::lround (level * 127.0f), 0, 127);
}
} // namespace

juce::File findFactoryPackIn (const std::vector<juce::File>& roots, const juce::String& packId)
{
    // The bare prefix names no pack, so an id must be longer than it.
    if (!packId.startsWith (packPrefix) || packId.length() <= packPrefix.length())
        return {};
    for (const auto& root : roots)
    {
        // The first root that holds the pack wins, so the order of the roots is their priority. A
        // folder counts only if it has a pack.json and lists this product; otherwise the search
        // goes on to the next root.
        const auto folder = root.getChildFile (packId);
        if (folder.getChildFile ("pack.json").existsAsFile() &&
            sampler::packListsProduct (std::filesystem::path (folder.getFullPathName().toStdString()),
                                       "qstrings"))
            return folder;
    }
    return {};
}

Processor::Processor (juce::File folder)
    : melodic::Processor (describe(), sectionCount, 0, &addParameters, sectionCount)
    , factoryFolder (std::move (folder))
{
    setInstrumentId ("qstrings");
    engine.settings.slotNames = sectionNames();
    engine.settings.articulationNames = articulationNames();
    engine.settings.memoryBudget = 536870912;

    // Keeps the pointers to the raw values, so later reads need no lookup by id.
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);
    for (std::size_t s = 0; s < (std::size_t) sectionCount; ++s)
    {
        sourceGains[s] = parameterState().getRawParameterValue (melodic::sourceGainId (s));
        sourceSwitches[s] = parameterState().getRawParameterValue (melodic::sourceEnabledId (s));
    }
    resetKeys();
    sectionMask.fill (-1);
    for (int p = 0; p < patternCount; ++p)
        for (int s = 0; s < patternSteps; ++s)
            motionLevels[cell (p, s)].store (builtInPatterns[p][s]);
    storeMotionSteps();

    library = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetValueKeys()), "qStrings");
    library->addFactoryPresets (builtInPresets());
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    // The main list is left empty because the built-in presets were added just above.
    library->addFactoryLists ({}, lists.extra, lists.retired);

    for (int k = 0; k < articulationCount; ++k)
    {
        packIds[(std::size_t) k] = articulationPackId (k);
        // The folders are searched once here, so articulationPackPath can answer from memory. An
        // empty entry means the pack was not found.
        packFolders[(std::size_t) k] = searchPack (packIds[(std::size_t) k]).getFullPathName();
    }
    const int current = articulationChoice();
    chosenPackId = packIds[(std::size_t) current];
    const auto found = searchPack (chosenPackId);
    if (found != juce::File())
        setPackPath (found.getFullPathName());
    // Started last, so that no timer tick meets fields that are not filled yet.
    startTimer (100);
}

Processor::~Processor()
{
    // Timer and loader are stopped before the members they may use are destroyed.
    stopTimer();
    stopLoader();
}

std::vector<juce::File> Processor::factoryLibraryRoots() const
{
    // A folder given to the constructor replaces all the other roots.
    if (factoryFolder != juce::File())
        return { factoryFolder };
    std::vector<juce::File> roots;
    roots.push_back (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Corvane")
                         .getChildFile ("factory-library"));
    const auto module = moduleFile();
    // In a macOS bundle the binary is at Contents/MacOS/name, so two steps up and then Resources
    // leads to Contents/Resources/factory-library.
    if (module != juce::File())
        roots.push_back (module.getParentDirectory()
                             .getParentDirectory()
                             .getChildFile ("Resources")
                             .getChildFile ("factory-library"));
    const auto shared = plugin::factoryLibraryFolder();
    if (shared != juce::File())
        roots.push_back (shared);
    return roots;
}

juce::File Processor::searchPack (const juce::String& packId) const
{
    return findFactoryPackIn (factoryLibraryRoots(), packId);
}

juce::String Processor::currentPackId() const
{
    const std::lock_guard<std::mutex> lock (packLock);
    return chosenPackId;
}

void Processor::requestArticulation()
{
    const int wanted = articulationChoice();
    // Checked without the lock, so a block whose articulation has not changed does no more work.
    if (wanted == lastSeenArticulation.load (std::memory_order_relaxed))
        return;
    // Busy: the message thread is publishing; the next block tries again.
    std::unique_lock<std::mutex> lock (packLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // The articulation is marked as seen only once the request is stored. Marking it before the
    // try-lock would lose the change whenever the lock was busy.
    wantedArticulation = wanted;
    lastSeenArticulation.store (wanted, std::memory_order_relaxed);
}

void Processor::switchArticulationPack()
{
    switchPack (true);
}

void Processor::beforeOfflineBlock()
{
    // Offline the block may wait: switch now, so the base waits for the articulation's pack.
    switchPack (false);
}

void Processor::switchPack (bool writeState)
{
    int index = 0;
    juce::String packId;
    {
        // Only what a block asked for: a state restored without playing keeps its pack.
        const std::lock_guard<std::mutex> lock (packLock);
        if (wantedArticulation < 0)
            return;
        index = wantedArticulation;
        packId = packIds[(std::size_t) index];
        // The request is not cleared after a switch; later calls end here because the id already
        // matches.
        if (packId == chosenPackId)
            return;
    }
    // Reading the roots may be slow: no lock while it runs.
    const auto found = searchPack (packId);
    const auto roots = factoryLibraryRoots();
    // With the pack missing everywhere, the path names where it would be in the first root that
    // exists. If no root exists, the path stays empty.
    juce::String path = found.getFullPathName();
    if (found == juce::File())
        for (const auto& root : roots)
            if (root.isDirectory())
            {
                path = root.getChildFile (packId).getFullPathName();
                break;
            }
    {
        const std::lock_guard<std::mutex> lock (packLock);
        chosenPackId = packId;
        // Empty when the search failed, which makes articulationPackPath look beside the current
        // pack instead.
        packFolders[(std::size_t) index] = found.getFullPathName();
    }
    // Without writeState the pack is requested but the packPath property keeps its old value,
    // which prepareToPlay later brings up to date.
    if (writeState)
        setPackPath (path);
    else
        requestPack (path);
}

juce::String Processor::fallbackPackPath (const juce::String& failedFolder)
{
    // Only the folder's name is used, so a project that stored a path from another place still
    // finds the same pack in the roots here. The result is empty for a name that is not a factory
    // pack.
    const auto wanted = lastComponent (failedFolder);
    return searchPack (wanted).getFullPathName();
}

void Processor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // An articulation switched offline, where the state is not written, is written now, so the
    // base prepares the pack the articulation plays.
    const auto wanted = articulationPackPath (stateProperty ("packPath").toString());
    if (wanted.isNotEmpty())
    {
        {
            const std::lock_guard<std::mutex> lock (packLock);
            chosenPackId = lastComponent (wanted);
        }
        setStateProperty ("packPath", wanted);
    }
    melodic::Processor::prepareToPlay (sampleRate, maximumBlockSize);
    orchestral::reserveNoteOutput (renderMidi);
}

juce::String Processor::articulationPackPath (const juce::String& path) const
{
    const int index = articulationChoice();
    // An empty result means there is nothing to correct: the path is not a factory pack, or it
    // already names the articulation's pack.
    if (!lastComponent (path).startsWith (packPrefix) || lastComponent (path) == packIds[(std::size_t) index])
        return {};
    juce::String wanted;
    {
        const std::lock_guard<std::mutex> lock (packLock);
        wanted = packFolders[(std::size_t) index];
    }
    if (wanted.isEmpty())
        wanted = juce::File (path)
                     .getParentDirectory()
                     .getChildFile (packIds[(std::size_t) index])
                     .getFullPathName();
    return wanted;
}

juce::String Processor::describedPackPath() const
{
    return articulationPackPath (stateProperty ("packPath").toString());
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    // Only the saved copy is changed here, so saving does not switch the pack that is playing. The
    // path is corrected after the base call, so the corrected value is the one that stays.
    melodic::addPresetName (savedCopy, *library);
    melodic::Processor::addToSavedState (savedCopy);
    // A factory pack of another articulation is about to be switched: save the pack the
    // articulation plays, so a project saved just before a tick reopens as it would play.
    const auto wanted = articulationPackPath (savedCopy.getProperty ("packPath").toString());
    if (wanted.isNotEmpty())
        savedCopy.setProperty ("packPath", wanted, nullptr);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    melodic::Processor::setStateInformation (data, sizeInBytes);
    const auto path = stateProperty ("packPath").toString();
    {
        const std::lock_guard<std::mutex> lock (packLock);
        chosenPackId = lastComponent (path);
        // For a pack outside the factory set, the current articulation's id stands in. A block
        // asking for that same articulation then finds a match in switchPack and leaves the
        // restored pack alone.
        if (!chosenPackId.startsWith (packPrefix))
            chosenPackId = packIds[(std::size_t) articulationChoice()];
        // With no path at all the id is cleared, so the next request differs from it and loads a
        // pack.
        if (path.isEmpty())
            chosenPackId.clear();
        // Drops a request made before the restore and forgets the last seen articulation, so the
        // next block asks again.
        wantedArticulation = -1;
        lastSeenArticulation.store (-1);
    }
    // When the text is missing or has the wrong count, the current levels stay and are written
    // back, so state and table agree.
    if (!restoreMotionSteps (stateProperty (motionStepsKey).toString()))
        storeMotionSteps();
    reloadPattern.store (true);
    melodic::restorePresetName (stateProperty (melodic::presetNameKey), *library);
}

int Processor::currentArticulation() const
{
    return articulationChoice();
}

double Processor::sourceLevel (std::size_t index) const
{
    const double base = melodic::Processor::sourceLevel (index);
    if (index >= (std::size_t) sectionCount)
        return base;
    // The section's mix level is in decibels, so it is added and not multiplied.
    return base + value (levelOf ((int) index));
}

void Processor::setMotionStep (int pattern, int step, float level)
{
    writeMotionStep (pattern, step, level);
    storeMotionSteps();
}

void Processor::writeMotionStep (int pattern, int step, float level)
{
    // std::clamp would let a NaN through, so a level that is not finite becomes 0 first.
    const float clamped = std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f;
    motionLevels[cell (pattern, step)].store (clamped);
    // The sequencer holds the selected pattern only; edits to another pattern stay in the table.
    // Both sides are clamped as in cell, so they compare the cell row that was really written.
    if (std::clamp (pattern, 0, patternCount - 1) == std::clamp (choice (motionpattern), 0, patternCount - 1))
        sequencer.setStep (0, std::clamp (step, 0, patternSteps - 1), velocityOf (clamped));
}

void Processor::clearMotionPattern (int pattern)
{
    // The steps are written first and the state text is built once at the end, not once a step.
    // The other whole-pattern edits do the same.
    for (int s = 0; s < patternSteps; ++s)
        writeMotionStep (pattern, s, 0.0f);
    storeMotionSteps();
}

void Processor::fillMotionPattern (int pattern)
{
    for (int s = 0; s < patternSteps; ++s)
        writeMotionStep (pattern, s, 0.9f);
    storeMotionSteps();
}

void Processor::randomizeMotionPattern (int pattern)
{
    for (int s = 0; s < patternSteps; ++s)
    {
        // About 35 percent of the steps become rests. The others lie from 0.25 to just under 0.95:
        // a second draw of 0.5 gives 0.25 + 0.35 = 0.6.
        const bool rest = patternRandom.nextFloat() < 0.35f;
        writeMotionStep (pattern, s, rest ? 0.0f : 0.25f + 0.7f * patternRandom.nextFloat());
    }
    storeMotionSteps();
}

void Processor::resetMotionPattern (int pattern)
{
    // Clamped here as well, because the index also goes straight into builtInPatterns.
    const int p = std::clamp (pattern, 0, patternCount - 1);
    for (int s = 0; s < patternSteps; ++s)
        writeMotionStep (p, s, builtInPatterns[p][s]);
    storeMotionSteps();
}

float Processor::motionStep (int pattern, int step) const
{
    return motionLevels[cell (pattern, step)].load();
}

juce::String Processor::motionStepsText() const
{
    juce::StringArray values;
    // Levels are saved as whole percents in cell order, so 0.22 becomes "22" and a random 0.456
    // comes back as 0.46.
    for (const auto& level : motionLevels)
        values.add (juce::String ((int) std::lround (level.load() * 100.0f)));
    return values.joinIntoString (",");
}

bool Processor::restoreMotionSteps (const juce::String& text)
{
    const auto values = juce::StringArray::fromTokens (text, ",", {});
    // The count is checked before anything is stored, so a text of the wrong length leaves the
    // table untouched.
    if (values.size() != patternCount * patternSteps)
        return false;
    for (int i = 0; i < values.size(); ++i)
    {
        // A token that is not a number reads as 0, and "90" becomes 0.9. Values outside 0 to 100
        // are clamped.
        const double read = std::strtod (values[i].trim().toRawUTF8(), nullptr);
        const double level = std::isfinite (read) ? std::clamp (read * 0.01, 0.0, 1.0) : 0.0;
        motionLevels[(std::size_t) i].store ((float) level);
    }
    return true;
}

void Processor::storeMotionSteps()
{
    // Must follow each edit of the table, or the saved state would keep the old steps.
    setStateProperty (motionStepsKey, motionStepsText());
}
} // namespace corvane::strings
