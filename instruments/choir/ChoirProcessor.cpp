/*
 * Sets up the choir plug-in, finds its vowel packs on disk and carries the pack and the register
 * levels in and out of presets. A preset may name a pack that is still loading, and its levels can
 * only be matched to sources by name once that pack is there. They therefore wait under
 * registerLock, and a timer polls until the load is done. Restoring a saved state drops such
 * waiting levels, since the state brings its own gains.
 */
#include "instruments/choir/ChoirProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instruments/choir/ChoirResources.h"
#include "instruments/choir/editor/ChoirEditor.h"
#include "sampler/packs/PackProducts.h"

#include <algorithm>
#include <cmath>

namespace corvane::choir
{
namespace
{
// The order decides how packs are sorted and matches the categories in describe.
const std::array<const char*, 6> vowels { "ah", "eh", "ee", "oh", "oo", "mm" };

std::vector<juce::Path> wavePaths()
{
    constexpr float pi = 3.14159265358979323846f;
    std::vector<juce::Path> paths;
    for (int i = 2; i <= 7; ++i)
    {
        juce::Path wave;
        wave.startNewSubPath (0.0f, 0.5f);
        for (int j = 1; j <= 24; ++j)
        {
            const float t = (float) j / 24.0f;
            // The outer sine is zero at both ends, so each wave starts and ends on the middle line
            // and stays between 0.1 and 0.9. The six values of i give one icon per category.
            wave.lineTo (t, 0.5f + 0.4f * std::sin (pi * t) * std::sin (2.0f * pi * t * (float) i));
        }
        paths.push_back (wave);
    }
    return paths;
}

shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qChoir";
    spec.outputDefaultDb = -6.0f;
    spec.subtitle = "SYNTHETIC ENSEMBLE VOWELS - FINITE SUSTAINS";
    spec.sidebarText = "VOICES THAT MOVE WITH YOU";
    spec.showHero = false;
    spec.categories = { "Ah", "Eh", "Ee", "Oh", "Oo", "Mm" };
    for (const auto* vowel : vowels)
        spec.sourceNames.push_back (Processor::packPrefix + vowel);
    spec.categoryIcons = wavePaths();
    spec.heroTags = { "SYNTHETIC", "AH / EH / EE / OH / OO / MM", "8s AT ROOT", "NO LOOPS" };
    const auto atlas = atlasImage();
    // Without an atlas the two images stay unset and the rest of the description still holds.
    if (atlas.isValid())
    {
        spec.heroImage = atlas.getClippedImage ({ 720, 160, 500, 256 });
        spec.secondImage = atlas.getClippedImage ({ 282, 436, 104, 94 });
    }
    spec.showStrip = true;
    spec.lowKey = 36;
    spec.highKey = 84;
    return spec;
}

// An unknown vowel gets 6, one past the last index, and so sorts behind the known ones.
int vowelRank (const juce::String& id)
{
    const auto suffix = id.substring (Processor::packPrefix.length());
    for (std::size_t i = 0; i < vowels.size(); ++i)
        if (suffix == vowels[i])
            return (int) i;
    return (int) vowels.size();
}

/** A pack id names one folder directly inside a library root: no separator, no parent step. */
bool isPlainPackId (const juce::String& id)
{
    // The bare prefix is refused too, since it names no vowel.
    return id.startsWith (Processor::packPrefix) && id.length() > Processor::packPrefix.length() &&
           !id.containsChar ('/') && !id.containsChar ('\\') && !id.contains ("..");
}
} // namespace

Processor::Processor (juce::File folder)
    : melodic::Processor (describe(), sourceCount, 0, &addParameters, sourceCount)
    , libraryFolder (std::move (folder))
    , favourites (presets::Favourites::forProduct ("qChoir"))
{
    setInstrumentId ("qchoir");
    engine.settings.memoryBudget = 536870912;
    // Filled in the order of parameterIds, so the Parameter enum can index the table.
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);

    // Starts with the "ah" pack if a library root has it; otherwise no pack is loaded here.
    const auto pack = findPack (packPrefix + "ah");
    if (pack != juce::File())
        loadPackFromState (pack);

    library = presets::makeFactoryLibrary (presets::ParameterSet (parameterState(), presetValueKeys()),
                                           "qChoir", mainFactoryPresets(), &findPresetResource);
    // Both callbacks capture this object, so the library must not call them after the processor is
    // gone.
    library->onExtra = [this] (const juce::var& extra) { applyExtra (extra); };
    library->extraProvider = [this] { return captureExtra(); };
}

// Timer and loader are stopped first, while the members their work uses still exist.
Processor::~Processor()
{
    stopTimer();
    stopLoader();
}

std::vector<juce::File> Processor::libraryRoots() const
{
    return orchestral::factoryLibraryRoots (libraryFolder);
}

juce::File Processor::findPack (const juce::String& packId) const
{
    if (!isPlainPackId (packId))
        return {};
    // The roots are tried in order and the first match wins, so a pack in an earlier root hides
    // one of the same id in a later root.
    for (const auto& root : libraryRoots())
    {
        const auto candidate = root.getChildFile (packId);
        // The candidate must sit directly in the root and have a pack.json; a folder without one
        // does not end the search.
        if (candidate.getParentDirectory() != root || !candidate.getChildFile ("pack.json").existsAsFile())
            continue;
        // A pack also has to list this instrument as a product, so a folder with the right name
        // alone is not enough.
        if (sampler::packListsProduct (std::filesystem::path (candidate.getFullPathName().toStdString()),
                                       instrumentId()))
            return candidate;
    }
    return {};
}

std::vector<Processor::VowelPack> Processor::vowelPacks() const
{
    std::vector<VowelPack> list;
    for (const auto& root : libraryRoots())
        for (const auto& folder : melodic::listSubfolders (root))
        {
            const auto id = folder.getFileName();
            if (!id.startsWith (packPrefix))
                continue;
            // The same id may lie in several roots; it is listed once.
            if (std::any_of (list.begin(), list.end(), [&id] (const VowelPack& p) { return p.id == id; }))
                continue;
            // Looked up by id and not taken from this folder, so the list shows the very folder
            // that loading by id would use.
            const auto found = findPack (id);
            if (found == juce::File())
                continue;
            const auto suffix = id.substring (packPrefix.length());
            // The display name is the suffix with a capital: "ah" becomes "Ah".
            list.push_back ({ id, suffix.substring (0, 1).toUpperCase() + suffix.substring (1), found });
        }
    std::sort (list.begin(), list.end(),
               [] (const VowelPack& a, const VowelPack& b)
               {
                   const int ra = vowelRank (a.id), rb = vowelRank (b.id);
                   // Packs of equal rank, such as two unknown vowels, are ordered by id.
                   return ra != rb ? ra < rb : a.id.compare (b.id) < 0;
               });
    return list;
}

juce::String Processor::fallbackPackPath (const juce::String& failedFolder)
{
    // Keeps only the folder name of the failed path and looks for it in the present roots, which
    // helps when a library has moved. If none has it, the path is empty.
    return findPack (orchestral::packFolderName (failedFolder)).getFullPathName();
}

juce::String Processor::loadedPackId() const
{
    const auto path = snapshotStatus().packPath;
    return path.isEmpty() ? juce::String() : orchestral::packFolderName (path);
}

int Processor::articulationIndex() const
{
    // The parameter is a float; adding a half before the cast rounds it to the nearest index, and
    // the clamp keeps it inside the name list.
    return std::clamp ((int) (value (articulation) + 0.5f), 0, (int) articulationNames().size() - 1);
}

// Starts the load of the preset's pack if it is not the loaded one, then stores the levels and
// tries to apply them at once.
void Processor::applyExtra (const juce::var& extra)
{
    const auto pack = extra.getProperty ("pack", {}).toString();
    juce::String requested;
    if (pack.isNotEmpty() && pack != loadedPackId())
    {
        const auto folder = findPack (pack);
        if (folder != juce::File())
        {
            loadPackFromState (folder);
            // Set only when the pack was found, so levels never wait for a pack that was not
            // requested.
            requested = pack;
        }
    }
    const auto registers = extra.getProperty ("registers", {});
    bool pending = false;
    {
        const std::lock_guard<std::mutex> lock (registerLock);
        pendingPack = requested;
        if (const auto* array = registers.getArray())
            for (int r = 0; r < std::min (array->size(), registerCount); ++r)
            {
                // A preset file may hold anything: only a finite number moves a level, within the
                // gain's range.
                const auto& element = array->getReference (r);
                const double level = element.isInt() || element.isInt64() || element.isDouble()
                                         ? (double) element
                                         : std::nan ("");
                if (std::isfinite (level))
                    pendingLevels[(std::size_t) r] = (float) std::clamp (level, -60.0, 12.0);
            }
        // Assigned in either case: a preset without levels also cancels those still waiting from
        // an earlier one.
        levelsPending = registers.isArray();
        pending = levelsPending;
    }
    if (!pending)
        return;
    // Called after the lock is released, because it takes the same mutex, which is not recursive.
    // If nothing has to be waited for, the levels are applied here without a timer.
    timerCallback();
    const std::lock_guard<std::mutex> lock (registerLock);
    // Still pending means that the pack is loading, so it is tried again every 20 ms.
    if (levelsPending)
        startTimer (20);
}

juce::var Processor::captureExtra() const
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the object at once, so it is released with the last copy.
    const juce::var extra (object);
    const auto snapshot = snapshotStatus();
    if (snapshot.packPath.isNotEmpty())
        object->setProperty ("pack", orchestral::packFolderName (snapshot.packPath));
    juce::Array<juce::var> levels;
    // A register is stored as the gain of the first source whose name belongs to it. If no source
    // does, 0 is written, so the array always has one entry per register.
    for (int r = 0; r < registerCount; ++r)
    {
        float level = 0.0f;
        for (std::size_t s = 0; s < snapshot.faceSlots.size() && s < (std::size_t) sourceCount; ++s)
            if (registerOf (snapshot.faceSlots[s].name) == r)
            {
                level = parameterState().getRawParameterValue (melodic::sourceGainId (s))->load();
                break;
            }
        levels.add (level);
    }
    object->setProperty ("registers", levels);
    return extra;
}

bool Processor::registersPending() const
{
    const std::lock_guard<std::mutex> lock (registerLock);
    return levelsPending;
}

void Processor::timerCallback()
{
    std::array<float, registerCount> levels {};
    {
        const std::lock_guard<std::mutex> lock (registerLock);
        // A restored state may have cleared the flag while the timer was running; the next tick
        // then stops it.
        if (!levelsPending)
        {
            stopTimer();
            return;
        }
        // Levels wait for their pack as long as the loader still has it to do; a pack that
        // failed leaves them to the sources that are loaded.
        if (pendingPack.isNotEmpty() && pendingPack != loadedPackId() && isLoadPending())
            return;
        levels = pendingLevels;
        levelsPending = false;
        stopTimer();
    }
    // Applied from a copy outside the lock, since setting a parameter calls listeners that might
    // need the lock themselves.
    applyRegisterLevels (levels);
}

void Processor::applyRegisterLevels (const std::array<float, registerCount>& levels)
{
    const auto snapshot = snapshotStatus();
    for (std::size_t s = 0; s < snapshot.faceSlots.size() && s < (std::size_t) sourceCount; ++s)
    {
        const int r = registerOf (snapshot.faceSlots[s].name);
        // A source whose name fits no register keeps its gain.
        if (r < 0)
            continue;
        // Every source of a register gets the same level. The host works with values from 0 to 1,
        // so the level is converted first.
        if (auto* gain = parameterState().getParameter (melodic::sourceGainId (s)))
            gain->setValueNotifyingHost (gain->convertTo0to1 (levels[(std::size_t) r]));
    }
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    melodic::addPresetName (savedCopy, *library);
    melodic::Processor::addToSavedState (savedCopy);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    {
        // Levels waiting from a preset would otherwise arrive later and overwrite the gains
        // restored below. The lock ends before the base class runs.
        const std::lock_guard<std::mutex> lock (registerLock);
        levelsPending = false;
        pendingPack = {};
    }
    melodic::Processor::setStateInformation (data, sizeInBytes);
    // Read only after the base class has restored the state that holds it; an empty name leaves
    // the library as it is.
    const auto name = stateProperty (melodic::presetNameKey).toString();
    if (name.isNotEmpty())
        melodic::restorePresetName (name, *library);
}
} // namespace corvane::choir
