#include "instruments/brass/BrassProcessor.h"

#include "instrument/melodic/PresetName.h"
#include "instrument/orchestral/NoteOutput.h"
#include "instruments/brass/BrassPresets.h"
#include "plugin/settings/SettingsPage.h"
#include "sampler/packs/PackProducts.h"

#include <dlfcn.h>

#include <algorithm>

namespace corvane::brass
{
namespace
{
const juce::String packPrefix ("corvane.factory.brass");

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

/** This module's own file: the plug-in inside its bundle, or the executable it is linked into. */
juce::File moduleFile()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&moduleFile), &info) != 0 && info.dli_fname != nullptr)
        return juce::File (juce::String::fromUTF8 (info.dli_fname));
    return {};
}

bool qualifies (const juce::File& folder)
{
    const auto name = folder.getFileName();
    if (name != packPrefix && !name.startsWith (packPrefix + "."))
        return false;
    return folder.getChildFile ("pack.json").existsAsFile() &&
           sampler::packListsProduct (std::filesystem::path (folder.getFullPathName().toStdString()),
                                      "qbrass");
}
} // namespace

Processor::Processor (juce::File folder)
    : melodic::Processor (describe(), sourceCount, 0, &addParameters, sourceCount)
    , factoryFolder (std::move (folder))
{
    setInstrumentId ("qbrass");
    engine.settings.slotNames = sourceNames();
    engine.settings.articulationNames = articulationNames();
    engine.settings.memoryBudget = 536870912;

    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        table[i] = parameterState().getRawParameterValue (parameterIds[i]);
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        sourceGains[s] = parameterState().getRawParameterValue (melodic::sourceGainId (s));

    library = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetValueKeys()), "qBrass");
    library->addFactoryPresets (builtInPresets());
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    library->addFactoryLists ({}, lists.extra, lists.retired);

    const auto pack = findFactoryPack();
    if (pack != juce::File())
    {
        lastFactoryFolder = pack.getFileName();
        setPackPath (pack.getFullPathName());
    }
    startTimer (100);
}

Processor::~Processor()
{
    stopTimer();
    stopLoader();
}

std::vector<juce::File> Processor::factoryLibraryRoots() const
{
    if (factoryFolder != juce::File())
        return { factoryFolder };
    std::vector<juce::File> roots;
    const auto keep = [&roots] (const juce::File& folder)
    {
        if (folder != juce::File())
            roots.push_back (folder);
    };
    keep (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
              .getChildFile ("Corvane")
              .getChildFile ("factory-library"));
    const auto module = moduleFile();
    if (module != juce::File())
        keep (module.getParentDirectory()
                  .getParentDirectory()
                  .getChildFile ("Resources")
                  .getChildFile ("factory-library"));
    keep (plugin::factoryLibraryFolder());
    return roots;
}

juce::File findFactoryPackIn (const std::vector<juce::File>& roots)
{
    for (const auto& root : roots)
    {
        std::vector<juce::File> kept;
        for (const auto& folder : melodic::listSubfolders (root))
            if (qualifies (folder))
                kept.push_back (folder);
        if (kept.empty())
            continue;
        std::sort (kept.begin(), kept.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compare (b.getFullPathName()) < 0; });
        return kept.front();
    }
    return {};
}

juce::File Processor::findFactoryPack() const
{
    return findFactoryPackIn (factoryLibraryRoots());
}

void Processor::retryFactoryPack()
{
    if (isPackInstalled() || isLoadPending())
        return;
    const auto pack = findFactoryPack();
    if (pack == juce::File() || pack.getFileName() == lastFactoryFolder)
        return;
    lastFactoryFolder = pack.getFileName();
    setPackPath (pack.getFullPathName());
}

juce::String Processor::fallbackPackPath (const juce::String& failedFolder)
{
    const auto found = findFactoryPack();
    if (found == juce::File())
        return {};
    const auto wanted = failedFolder.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
    return found.getFileName() == wanted ? found.getFullPathName() : juce::String();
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
    melodic::Processor::setStateInformation (data, sizeInBytes);
    const auto path = stateProperty ("packPath").toString();
    lastFactoryFolder = path.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
    melodic::restorePresetName (stateProperty (melodic::presetNameKey), *library);
    keyswitchArticulation.store (-1);
}

int Processor::activeArticulation() const
{
    const int parameter = choice (articulation);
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
