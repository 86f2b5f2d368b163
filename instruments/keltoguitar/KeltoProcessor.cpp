/*
 * Joins the parameters, the preset library and the default sound pack to the shared guitar
 * processor. The constructor keeps pointers to the raw parameter values, builds the library and
 * picks a pack; readSettings then reads through those pointers. The selected preset's name travels
 * in the saved state. A published copy under a lock lets a save on another thread write that name
 * without touching the library, and a restore on another thread hands the selection over to the
 * message thread.
 */
#include "instruments/keltoguitar/KeltoProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instruments/guitar/EffectChain.h"

namespace corvane::keltoguitar
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
const char* const defaultPackFolder = "corvane.factory.guitar.kelto";
} // namespace

const char* findPresetResource (const char* name, int& size)
{
    // Cleared before the null check, so a null name also reports size 0.
    size = 0;
    if (name == nullptr)
        return nullptr;
    return resources::getNamedResource (name, size);
}

shell::ShellSpec describeProduct()
{
    shell::ShellSpec spec;
    spec.title = "Kelto Guitar";
    spec.outputDefaultDb = 0.0f;
    spec.subtitle = "Expressive African lead and rhythm guitar";
    spec.categories = { "Kelto" };
    spec.showHero = spec.showSourceCards = spec.showStrip = spec.showLogo = true;
    spec.stripKind = 1;
    spec.lowKey = 36;
    spec.highKey = 127;
    // MIDI notes of the open strings, lowest first. The editor's neck lists the same six notes
    // highest first and draws the same 17 frets.
    spec.tuning = { 40, 45, 50, 55, 59, 64 };
    spec.fretCount = 17;
    return spec;
}

Processor::Processor()
    : guitar::Processor (describeProduct(), 1, &addParameters, 1, "keltoguitar", { "Kelto Clean" },
                         { "open", "ghost" }, std::make_unique<guitar::EffectChain>())
{
    auto& state = parameterState();
    // getRawParameterValue gives null for an unknown id, and readSettings uses the pointers
    // unchecked, so each id fetched here must be one that was added as a parameter.
    const auto fetch = [&state] (const char* id) { return state.getRawParameterValue (id); };
    raw.mode = fetch ("mode");
    raw.pattern = fetch ("pattern");
    raw.patternPlay = fetch ("patternPlay");
    raw.sync = fetch ("sync");
    raw.division = fetch ("division");
    for (int i = 0; i < 8; ++i)
        raw.steps[(std::size_t) i] = state.getRawParameterValue (stepId (i));
    raw.humanize = fetch ("humanize");
    raw.swing = fetch ("swing");
    raw.velocity = fetch ("velocity");
    raw.bite = fetch ("bite");
    raw.body = fetch ("body");
    raw.tone = fetch ("tone");
    raw.presence = fetch ("presence");
    raw.picking = fetch ("picking");
    raw.ghosts = fetch ("ghosts");
    raw.octaves = fetch ("octaves");
    raw.delay = fetch ("delay");
    raw.ampModel = fetch ("ampModel");
    raw.drive = fetch ("drive");
    raw.space = fetch ("space");
    raw.air = fetch ("air");
    raw.dryWet = fetch ("dryWet");

    buildLibrary();

    // The first root whose pack folder holds a pack.json wins. If none does, no pack path is set
    // here.
    for (const auto& root : guitar::factoryLibraryRoots())
    {
        const auto folder = root.getChildFile (defaultPackFolder);
        if (folder.getChildFile ("pack.json").existsAsFile())
        {
            setPackPath (folder.getFullPathName());
            break;
        }
    }
}

Processor::~Processor()
{
    // The loader stops while this class's members still exist. The compare slots and the library
    // go next, ahead of the base class and the parameter state they were built on.
    stopLoader();
    compare.reset();
    presetLibrary.reset();
}

void Processor::buildLibrary()
{
    // The library and the compare slots share one set of ids, so both cover the same parameters.
    const presets::ParameterSet ids (parameterState(), presetParameterIds());
    presetLibrary =
        presets::makeFactoryLibrary (ids, "KeltoGuitar", mainFactoryPresets(), &findPresetResource);
    compare = std::make_unique<presets::CompareSlots> (ids);
    presetLibrary->select (0);
    publishPresetName();
}

void Processor::readSettings (guitar::EngineSettings& settings)
{
    // Each value is loaded on its own. A change arriving midway can leave old and new values side
    // by side in one block, but never a torn float.
    Controls c;
    c.mode = raw.mode->load();
    c.pattern = raw.pattern->load();
    c.patternPlay = raw.patternPlay->load();
    c.sync = raw.sync->load();
    c.division = raw.division->load();
    for (std::size_t i = 0; i < c.steps.size(); ++i)
        c.steps[i] = raw.steps[i]->load();
    c.humanize = raw.humanize->load();
    c.swing = raw.swing->load();
    c.velocity = raw.velocity->load();
    c.bite = raw.bite->load();
    c.body = raw.body->load();
    c.tone = raw.tone->load();
    c.presence = raw.presence->load();
    c.picking = raw.picking->load();
    c.ghosts = raw.ghosts->load();
    c.octaves = raw.octaves->load();
    c.delay = raw.delay->load();
    c.ampModel = raw.ampModel->load();
    c.drive = raw.drive->load();
    c.space = raw.space->load();
    c.air = raw.air->load();
    c.dryWet = raw.dryWet->load();
    fillEngineSettings (c, settings);
}

void Processor::applyPatternSteps (int patternIndex)
{
    // An index of -1 uses the first row and 9 uses the last.
    const auto& row = stepPatterns()[(std::size_t) std::clamp (patternIndex, 0, 3)];
    for (int i = 0; i < 8; ++i)
        if (auto* parameter = parameterState().getParameter (stepId (i)))
        {
            // The gesture marks tell the host where each edit starts and ends.
            // setValueNotifyingHost takes a 0..1 value, hence the conversion from the row's
            // percentages.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (row[(std::size_t) i]));
            parameter->endChangeGesture();
        }
}

juce::String Processor::selectedPresetName() const
{
    // Both indexes are checked against their lists, so one out of range falls through to the next
    // case and finally to an empty name.
    const auto& library = *presetLibrary;
    if (library.current >= 0 && library.current < (int) library.entries.size())
        return library.entries[(std::size_t) library.current].name;
    if (library.currentRetired >= 0 && library.currentRetired < (int) library.retired.size())
        return library.retired[(std::size_t) library.currentRetired].name;
    return {};
}

void Processor::publishPresetName()
{
    const auto name = selectedPresetName();
    const std::lock_guard<std::mutex> lock (nameLock);
    // While a restore waits for the message thread, the library still holds the old selection;
    // publishing it would overwrite the restored name.
    if (!reselectPending)
        publishedName = name;
}

void Processor::reselectPreset (const juce::String& name)
{
    auto& library = *presetLibrary;
    if (name.isEmpty())
        return;
    const auto values = library.parameters.capture();
    if (!library.selectMatching (name, values))
    {
        bool found = false;
        // Tries each user preset of this name, since several may share it, and stops at the first
        // whose stored values match and whose selection succeeds.
        for (std::size_t i = 0; i < library.entries.size() && !found; ++i)
        {
            const auto& entry = library.entries[i];
            if (entry.isFactory || entry.name != name)
                continue;
            bool matches = true;
            // The check runs one way: a stored id missing from the current values fails the match,
            // while current values the preset does not store are ignored.
            for (const auto& [id, stored] : entry.values)
            {
                const auto given = values.find (id);
                matches = matches && given != values.end() && presets::valuesMatch (given->second, stored);
            }
            if (matches)
                found = library.select ((int) i);
        }
        if (!found)
            library.restoreSelection (name);
    }
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    guitar::Processor::addToSavedState (savedCopy);
    // On the message thread the name is refreshed from the library; elsewhere the last published
    // one is written. This comes before the lock below because publishPresetName takes the same
    // mutex, which is not recursive.
    if (juce::MessageManager::existsAndIsCurrentThread())
        publishPresetName();
    const std::lock_guard<std::mutex> lock (nameLock);
    melodic::writePresetName (savedCopy, publishedName);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    guitar::Processor::setStateInformation (data, sizeInBytes);
    // The name lives only in saved states; the live tree never holds it.
    auto& tree = parameterState().state;
    const auto name = tree.getProperty (melodic::presetNameKey).toString();
    tree.removeProperty (melodic::presetNameKey, nullptr);
    // A refused state, or one that names no preset, leaves the selection as it was.
    if (name.isEmpty())
        return;
    const bool here = juce::MessageManager::existsAndIsCurrentThread();
    {
        // The name is published at once, so a save that comes before the re-selection already
        // writes the restored name.
        const std::lock_guard<std::mutex> lock (nameLock);
        publishedName = name;
        reselectPending = !here;
    }
    // The library belongs to the message thread; a host restoring elsewhere has it re-selected there.
    if (here)
    {
        reselectPreset (name);
        publishPresetName();
        return;
    }
    // The processor may be gone by the time this runs, so the weak reference is checked first. The
    // name is captured by copy.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<Processor> (this), name]
        {
            if (auto* processor = self.get())
            {
                {
                    // The flag is cleared first, or publishPresetName would skip the update. The
                    // inner scope releases the lock before that call takes it again.
                    const std::lock_guard<std::mutex> lock (processor->nameLock);
                    processor->reselectPending = false;
                }
                processor->reselectPreset (name);
                processor->publishPresetName();
            }
        });
}
} // namespace corvane::keltoguitar
