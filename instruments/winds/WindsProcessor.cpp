/*
 * Sets up the winds instrument and handles its packs, saved state and preset names. The
 * constructor fills the engine's settings, caches pointers to the parameter values, builds the
 * preset library and only then asks for a first pack; a timer keeps retrying until one is
 * installed. The cached values are what the playing code reads, through clamped index helpers that
 * also decide which source may sound.
 */
#include "instruments/winds/WindsProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instrument/orchestral/NoteOutput.h"
#include "instruments/winds/WindsPresets.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace corvane::winds
{
namespace
{
const juce::String packPrefix ("corvane.factory.winds");
constexpr int recentCount = 5;

shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qWinds";
    spec.outputDefaultDb = 0.0f;
    spec.showHero = false;
    spec.showSourceCards = false;
    spec.showStrip = true;
    spec.showLogo = true;
    spec.lowKey = 36;
    spec.highKey = 127;
    return spec;
}

// The loop variable is a copy, so the shared display names keep their capitals while the engine
// gets lower-case ones.
std::vector<std::string> lowerCaseNames (const std::vector<std::string>& names)
{
    std::vector<std::string> lower;
    for (auto name : names)
    {
        for (auto& c : name)
            c = (char) std::tolower ((unsigned char) c);
        lower.push_back (name);
    }
    return lower;
}

std::pair<const char*, int> textOf (const char* text)
{
    // A null text becomes length 0, so strlen is not reached with null.
    return { text, text == nullptr ? 0 : (int) std::strlen (text) };
}
} // namespace

Processor::Processor (juce::File folder)
    : melodic::Processor (describe(), sourceCount, 0, &addParameters, sourceCount)
    , packs (std::move (folder), packPrefix, "qwinds")
{
    setInstrumentId ("qwinds");
    engine.settings.slotNames = sourceNames();
    engine.settings.articulationNames = lowerCaseNames (articulationNames());
    engine.settings.memoryBudget = 536870912;

    // Looked up once, so later reads are a plain atomic load with no search by id. Position i
    // matches the Parameter enum, which relies on parameterIds having the same order.
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        sourceGains[s] = parameterState().getRawParameterValue (melodic::sourceGainId (s));

    library = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetValueKeys()), "qWinds");
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    library->addFactoryLists (textOf (mainFactoryPresets()), lists.extra, lists.retired);

    const auto pack = packs.next();
    if (pack.isNotEmpty())
        setPackPath (pack);
    startTimer (100);
}

Processor::~Processor()
{
    // The timer goes first, so no retry can request another load while the loader is being
    // stopped. Both happen before the members they use are destroyed.
    stopTimer();
    stopLoader();
}

std::vector<juce::File> Processor::factoryLibraryRoots() const
{
    return packs.roots();
}

juce::File Processor::findFactoryPack() const
{
    return packs.find();
}

void Processor::retryFactoryPack()
{
    // An installed pack or a load in progress makes this a no-op, so the timer can keep calling
    // it.
    if (isPackInstalled() || isLoadPending())
        return;
    const auto pack = packs.next();
    if (pack.isNotEmpty())
        setPackPath (pack);
}

juce::String Processor::fallbackPackPath (const juce::String& failedFolder)
{
    return packs.relocate (failedFolder);
}

void Processor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    melodic::Processor::prepareToPlay (sampleRate, maximumBlockSize);
    // Room is reserved in the render buffer here, ahead of playback, because it is refilled in
    // each block on the audio thread.
    orchestral::reserveNoteOutput (renderMidi);
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    melodic::addPresetName (savedCopy, *library);
    melodic::Processor::addToSavedState (savedCopy);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // The base must restore the state first, as the pack path and preset name are read from it
    // afterwards.
    melodic::Processor::setStateInformation (data, sizeInBytes);
    packs.restored (stateProperty ("packPath").toString());
    melodic::restorePresetName (stateProperty (melodic::presetNameKey), *library);
}

// With two names remembered, the first three factory presets not among them fill the list to five.
// Blank entries in the stored text are skipped.
juce::StringArray Processor::recentPresets() const
{
    juce::StringArray names;
    for (const auto& name :
         juce::StringArray::fromTokens (stateProperty (recentPresetsKey).toString(), "|", {}))
        if (name.trim().isNotEmpty())
            names.add (name);
    for (const auto& preset : library->entries)
    {
        if (names.size() >= recentCount)
            break;
        if (preset.isFactory && !names.contains (preset.name))
            names.add (preset.name);
    }
    // The stored list itself may hold more than five names, which the filling loop does not
    // shorten.
    names.removeRange (recentCount, names.size());
    return names;
}

void Processor::rememberRecentPreset (const juce::String& name)
{
    if (name.isEmpty() || name == "Custom" || name == "Init")
        return;
    // Starts from the filled-up list, so factory names used as filler are stored as well.
    // Remembering C in A, B, C, D, E gives C, A, B, D, E; a new F gives F, A, B, C, D and drops E.
    auto names = recentPresets();
    names.removeString (name);
    names.insert (0, name);
    names.removeRange (recentCount, names.size());
    setStateProperty (recentPresetsKey, names.joinIntoString ("|"));
}

bool Processor::selectFactoryPreset (const juce::String& name)
{
    for (std::size_t i = 0; i < library->entries.size(); ++i)
        if (library->entries[i].isFactory && library->entries[i].name == name)
            return library->load ((int) i);
    return false;
}

void Processor::queueKeyboardNote (int note, float velocity, bool noteOff)
{
    pushNoteEvent (note, velocity, noteOff);
}

float Processor::valueOf (const juce::String& id) const
{
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        if (id == parameterIds[i])
            return table[i]->load();
    return 0.0f;
}

int Processor::instrumentIndex() const
{
    // The clamp matters because the result is used as a shift count for the source mask.
    return std::clamp (choice (winds::instrument), 0, sourceCount - 1);
}

int Processor::articulationIndex() const
{
    return std::clamp (choice (articulation), 0, articulationCount - 1);
}

bool Processor::sourceActive (std::size_t index) const
{
    // Needs both conditions: a source switched on in the base stays inactive while another
    // instrument is selected.
    return index == (std::size_t) instrumentIndex() && melodic::Processor::sourceActive (index);
}

int Processor::currentArticulation() const
{
    const int index = articulationIndex();
    return index == trillArticulation ? legatoArticulation : index;
}
} // namespace corvane::winds
