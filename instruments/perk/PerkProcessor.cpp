/*
 * Sets up the percussion instrument and keeps its pattern and row keys in step between three
 * places: the live sequencer and rowKeys, text properties in the state tree, and the extra data of
 * a preset. Edits change the live copy first and then call publishPattern, which writes both texts
 * to the tree. Restoring a project runs the other way, from the tree's text to the live copy,
 * without publishing. Presets go through applyPresetExtra and capturePresetExtra, which also carry
 * the pack id. Packs are found by id in the factory library roots, both at construction and when a
 * saved path fails.
 */
#include "instruments/perk/PerkProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instrument/shell/StepGrid.h"
#include "instruments/perk/PerkPresets.h"
#include "instruments/perk/editor/Editor.h"

#include <algorithm>

namespace corvane::perk
{
namespace
{
// A free function because its result is an argument of the base constructor, when no member of
// Processor exists yet.
shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qPerk";
    spec.outputDefaultDb = -6.0f;
    spec.subtitle = "SYNTHETIC PERCUSSION - TWELVE MAPPED HITS";
    spec.categories = { "Library",    "Drums",     "Percussion",   "World",
                        "Electronic", "Cinematic", "Loops & Kits", "User Presets" };
    spec.sidebarText = "RHYTHM CONNECTS US";
    spec.heroTags = { "SYNTHETIC", "12 HITS", "ONE SHOTS", "MIDI 48-59" };
    spec.showHero = true;
    spec.showSourceCards = true;
    spec.showStrip = true;
    spec.showLogo = true;
    spec.lowKey = 48;
    spec.highKey = 127;
    return spec;
}

// Guards getIntValue, which reads an empty token as 0 and "12a" as 12. Signs and spaces are
// refused too, so "-5" or " 36" fails instead of being clamped or trimmed.
bool isDigits (const juce::String& token)
{
    return token.isNotEmpty() && token.containsOnly ("0123456789");
}
} // namespace

Processor::Processor (juce::File libraryRoot)
    : melodic::Processor (describe(), sourceCount, 1, &addParameters, 16)
    , root (std::move (libraryRoot))
{
    setInstrumentId ("qperk");
    engine.settings.slotNames = sourceNames();
    engine.settings.memoryBudget = 536870912;

    // Caches the raw value pointers so that value() needs no lookup by id. It indexes the table
    // with the Parameter enum, so parameterIds must keep the enum's order.
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
    {
        pans[s] = parameterState().getRawParameterValue (sourcePanId (s));
        pitches[s] = parameterState().getRawParameterValue (sourcePitchId (s));
    }
    // The atomics start at zero, so without this loop all four rows would sit on note 0 until a
    // state or preset sets them.
    for (int r = 0; r < sequencerRows; ++r)
        rowKeys[(std::size_t) r].store (defaultRowKeys[(std::size_t) r]);
    toneStageState.setParameters ({ 0.5, 0, 20000.0, 0.2 });

    library = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetValueKeys()), "qPerk");
    library->addFactoryPresets (builtInKits());
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    library->addFactoryLists ({}, lists.extra, lists.retired);
    // Both callbacks capture this. The library is owned by this object, so they must not be copied
    // to anything that outlives it.
    library->onExtra = [this] (const juce::var& extra) { applyPresetExtra (extra); };
    library->extraProvider = [this] { return capturePresetExtra(); };

    const auto pack = findFactoryPack (defaultPackId);
    // When no root holds the default pack, no path is set and construction still completes.
    if (pack != juce::File())
        setPackPath (pack.getFullPathName());
}

Processor::~Processor()
{
    // The loader thread calls fallbackPackPath, which is overridden here and reads root. It has to
    // stop before this part of the object is destroyed, which would be too late in the base
    // destructor.
    stopLoader();
}

std::vector<juce::File> Processor::factoryLibraryRoots() const
{
    return orchestral::factoryLibraryRoots (root);
}

juce::File Processor::findFactoryPack (const juce::String& packId) const
{
    return orchestral::findPackById (factoryLibraryRoots(), packPrefix, "qperk", packId);
}

// Runs off the message thread, so it works only from root, which is const, and from constant
// strings. An empty result means that no local pack has that folder name.
juce::String Processor::fallbackPackPath (const juce::String& failedFolder)
{
    // A project from another machine names the pack by a path there; its folder name is the id.
    const auto found = findFactoryPack (orchestral::packFolderName (failedFolder));
    return found == juce::File() ? juce::String() : found.getFullPathName();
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
    // The base goes first because it restores the state tree from which the lines below read the
    // preset name, pattern and keys.
    melodic::Processor::setStateInformation (data, sizeInBytes);
    melodic::restorePresetName (stateProperty (melodic::presetNameKey), *library);
    // Text that does not parse leaves the sequencer untouched, so the steps are cleared here.
    // Otherwise the pattern from before the restore would go on playing under the new project.
    if (!readPattern (stateProperty (patternKey).toString()))
        for (int r = 0; r < dsp::StepSequencer::lanes; ++r)
            for (int s = 0; s < dsp::StepSequencer::steps; ++s)
                sequencer.setStep (r, s, 0);
    readKeys (stateProperty (keysKey).toString());
}

// Lenient, row by row: a missing or blank token takes that row's default and a number is clamped.
// "60,,300" gives 60, 49, 127 and 51. Nothing is published, since the text comes from the state
// tree itself.
void Processor::readKeys (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text, ",", {});
    for (int r = 0; r < sequencerRows; ++r)
        rowKeys[(std::size_t) r].store (r < tokens.size() && tokens[r].trim().isNotEmpty()
                                            ? std::clamp (tokens[r].trim().getIntValue(), 0, 127)
                                            : defaultRowKeys[(std::size_t) r]);
}

// The pack, pattern and keys are taken independently, so an unknown pack or a malformed pattern
// does not stop the rest. Whatever is absent or refused keeps its current value, unlike in
// setStateInformation, which falls back to an empty pattern and default keys.
void Processor::applyPresetExtra (const juce::var& extra)
{
    const auto packId = extra.getProperty ("pack", {}).toString();
    // A preset naming the pack already in use does not set the path again.
    if (packId.isNotEmpty() && packId != orchestral::packFolderName (snapshotStatus().packPath))
    {
        const auto pack = findFactoryPack (packId);
        if (pack != juce::File())
            setPackPath (pack.getFullPathName());
    }

    const auto pattern = extra.getProperty ("pattern", {});
    bool changed = pattern.isString() && readPattern (pattern.toString());

    const auto keys = extra.getProperty ("keys", {});
    if (keys.isString())
    {
        // Split keeping empty tokens, so "36,,38,39" is four tokens and refused.
        juce::StringArray tokens;
        tokens.addTokens (keys.toString(), ",", {});
        // All or nothing, stricter than readKeys: "36,38,42,46" is taken, "36,38" changes no row.
        // A number above 127 passes this check and is clamped below.
        if (tokens.size() == sequencerRows && std::all_of (tokens.begin(), tokens.end(), isDigits))
        {
            for (int r = 0; r < sequencerRows; ++r)
                rowKeys[(std::size_t) r].store (std::clamp (tokens[r].getIntValue(), 0, 127));
            changed = true;
        }
    }
    if (changed)
        publishPattern();
}

juce::var Processor::capturePresetExtra() const
{
    // Reference counted: the juce::var returned at the end takes ownership, so there is no delete.
    auto* object = new juce::DynamicObject();
    const auto packId = orchestral::packFolderName (snapshotStatus().packPath);
    if (packId.isNotEmpty())
        object->setProperty ("pack", packId);
    object->setProperty ("pattern", patternText());
    object->setProperty ("keys", keysText());
    return juce::var (object);
}

bool Processor::readPattern (const juce::String& text)
{
    // The whole text is parsed into a local grid first, so a failure cannot leave the sequencer
    // half changed. Callers publish, because a restore must not.
    shell::StepGrid grid;
    if (!grid.parse (text, sequencerRows))
        return false;
    for (int r = 0; r < dsp::StepSequencer::lanes; ++r)
        for (int s = 0; s < dsp::StepSequencer::steps; ++s)
            sequencer.setStep (r, s, grid.cell (r, s));
    return true;
}

juce::String Processor::patternText() const
{
    shell::StepGrid grid;
    for (int r = 0; r < sequencerRows; ++r)
        for (int s = 0; s < dsp::StepSequencer::steps; ++s)
            grid.setCell (r, s, sequencer.velocityAt (r, s));
    return grid.toText (sequencerRows);
}

juce::String Processor::keysText() const
{
    juce::StringArray keys;
    for (const auto& key : rowKeys)
        keys.add (juce::String (key.load()));
    return keys.joinIntoString (",");
}

// Has to follow each edit of the live pattern or keys, or a restore would bring back the older
// text. Both properties are written even when only one changed.
void Processor::publishPattern()
{
    setStateProperty (patternKey, patternText());
    setStateProperty (keysKey, keysText());
}

// A position outside the grid is ignored, while a velocity outside 0..127 is clamped. Velocity 0
// is what clearPattern writes to empty a step.
void Processor::setStep (int row, int step, int velocity)
{
    if (row < 0 || row >= sequencerRows || step < 0 || step >= dsp::StepSequencer::steps)
        return;
    sequencer.setStep (row, step, std::clamp (velocity, 0, 127));
    publishPattern();
}

bool Processor::setPatternText (const juce::String& text)
{
    if (!readPattern (text))
        return false;
    publishPattern();
    return true;
}

void Processor::setRowKey (int row, int note)
{
    if (row < 0 || row >= sequencerRows)
        return;
    rowKeys[(std::size_t) row].store (std::clamp (note, 0, 127));
    publishPattern();
}

void Processor::clearPattern()
{
    for (int r = 0; r < dsp::StepSequencer::lanes; ++r)
        for (int s = 0; s < dsp::StepSequencer::steps; ++s)
            sequencer.setStep (r, s, 0);
    publishPattern();
}

int Processor::stepVelocity (int row, int step) const
{
    return sequencer.velocityAt (row, step);
}

int Processor::rowKey (int row) const
{
    // 0 is also a valid key, so the result does not tell a caller that the row was out of range.
    return row >= 0 && row < sequencerRows ? rowKeys[(std::size_t) row].load() : 0;
}
} // namespace corvane::perk
