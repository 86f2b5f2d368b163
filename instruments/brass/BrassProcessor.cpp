/*
 * Sets up the brass instrument on the melodic base, finds it a factory pack, and saves and
 * restores its state. The constructor caches pointers to the live parameter values, fills the
 * preset library and makes a first pack attempt, which a timer then repeats. The articulation
 * shown combines the parameter with values shared through atomics.
 */
#include "instruments/brass/BrassProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/FactoryPacks.h"
#include "instrument/orchestral/NoteOutput.h"
#include "instruments/brass/BrassPresets.h"

#include <algorithm>

namespace corvane::brass
{
namespace
{
const juce::String packPrefix ("corvane.factory.brass");

// Runs before the base class is constructed, so it cannot use anything of the processor.
shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qBrass";
    spec.outputDefaultDb = 0.0f;
    spec.showHero = false;
    spec.showSourceCards = false;
    spec.showStrip = true;
    spec.showLogo = true;
    spec.lowKey = 36;
    spec.highKey = 127;
    return spec;
}
} // namespace

Processor::Processor (juce::File folder)
    : melodic::Processor (describe(), sourceCount, 0, &addParameters, sourceCount)
    , packs (std::move (folder), packPrefix, "qbrass")
{
    setInstrumentId ("qbrass");
    engine.settings.slotNames = sourceNames();
    engine.settings.articulationNames = articulationNames();
    engine.settings.memoryBudget = 536870912;

    // Caching the atomics here spares later reads a lookup by id; the order follows parameterIds,
    // so a Parameter indexes the table directly.
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        sourceGains[s] = parameterState().getRawParameterValue (melodic::sourceGainId (s));

    library = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetValueKeys()), "qBrass");
    library->addFactoryPresets (builtInPresets());
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    // The main list is empty because the built-in presets were added from code just above.
    library->addFactoryLists ({}, lists.extra, lists.retired);

    const auto pack = packs.next();
    if (pack.isNotEmpty())
        setPackPath (pack);
    startTimer (100);
}

Processor::~Processor()
{
    // The timer stops first so that no retry can request a pack once the loader is stopped. The
    // loader must end while packs still exists, since fallbackPackPath uses it.
    stopTimer();
    stopLoader();
}

std::vector<juce::File> Processor::factoryLibraryRoots() const
{
    return packs.roots();
}

juce::File findFactoryPackIn (const std::vector<juce::File>& roots)
{
    return orchestral::findFactoryPackIn (roots, packPrefix, "qbrass");
}

juce::File Processor::findFactoryPack() const
{
    return packs.find();
}

void Processor::retryFactoryPack()
{
    // The timer keeps ticking after a pack is installed, so this check keeps it from replacing
    // that pack or a load under way.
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
    orchestral::reserveNoteOutput (renderMidi);
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    melodic::addPresetName (savedCopy, *library);
    melodic::Processor::addToSavedState (savedCopy);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // The base restores first, because the properties read below come from the restored state.
    melodic::Processor::setStateInformation (data, sizeInBytes);
    const auto path = stateProperty ("packPath").toString();
    packs.restored (path);
    melodic::restorePresetName (stateProperty (melodic::presetNameKey), *library);
    // Drops a keyswitch from before the restore, which would otherwise hide the restored
    // articulation.
    keyswitchArticulation.store (-1);
}

int Processor::activeArticulation() const
{
    const int parameter = choice (articulation);
    // A differing reading means the parameter has moved since it was last read, so it wins at
    // once. With parameter 0, reading 0 and keyswitch 4 the result is 4; moving the parameter to 2
    // gives 2.
    const int reading = lastArticulation.load();
    if (reading >= 0 && reading != parameter)
        return parameter;
    const int keyswitch = keyswitchArticulation.load();
    return keyswitch >= 0 ? keyswitch : parameter;
}

int Processor::currentArticulation() const
{
    return std::clamp (choice (articulation), 0, articulationCount - 1);
}

float Processor::valueOf (const juce::String& id) const
{
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        if (id == parameterIds[i])
            return table[i]->load();
    return 0.0f;
}
} // namespace corvane::brass
