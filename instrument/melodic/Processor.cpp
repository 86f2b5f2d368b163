/*
 * Connects the melodic engine to the host: parameters and output buses are fixed at construction,
 * buffers and engine are set up in prepareToPlay, and the pack path travels in the saved state.
 * Preparing, resetting and restoring each start a new generation, which makes earlier on-screen
 * notes stale. They take the callback lock first, then the engine mutex, and the request mutex
 * last where it is needed. Packs are requested after those locks are released. For the host's
 * records, describePlayback turns the pack, switches and gains into a list of sounds.
 */
#include "instrument/melodic/Processor.h"

#include "instrument/melodic/Editor.h"
#include "instrument/melodic/ProcessorLoader.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace corvane::melodic
{
namespace
{
// Saved projects find their pack under this key, so renaming it would lose the path they hold.
const juce::Identifier packPathKey { "packPath" };

// Hands its argument back so that the constructor can check it inside the initializer list, before
// the base class is built. The per-source arrays have Engine::maxSources entries, and a larger
// capacity would index past them.
std::size_t checkedCapacity (std::size_t capacity)
{
    if (capacity < 1 || capacity > Engine::maxSources)
        throw std::invalid_argument ("Melodic source capacity must be between 1 and 16");
    return capacity;
}

/** -60..12 dB, continuous, shown with one decimal and read back from typed numbers. */
void addLevel (plugin::Base::ParameterList& list, const juce::String& id, const juce::String& name,
               float defaultDb)
{
    plugin::addFloatParameter (
        list, id, name, -60.0f, 12.0f, defaultDb, "dB", 1.0f, 0.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float value, int)
                                          { return plugin::unitValueText (value, "dB"); })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return plugin::unitValueFromText (text, "dB"); }));
}

/** The pack id and source count a folder's manifest gives, for a pack not yet installed. */
std::pair<std::string, std::size_t> describeFolder (const juce::File& folder)
{
    std::string id;
    std::size_t sources = 0;
    const auto manifest = folder.getChildFile ("pack.json");
    // A manifest is a few kilobytes; a huge file is not one.
    if (manifest.existsAsFile() && manifest.getSize() < 64 * 1024 * 1024)
    {
        // With exceptions turned off, malformed JSON gives a value that is not an object. The id
        // then falls back to the folder name and the count stays 0, which makes describePlayback
        // list nothing.
        const auto json = nlohmann::json::parse (manifest.loadFileAsString().toStdString(), nullptr, false);
        if (json.is_object())
        {
            if (const auto found = json.find ("id"); found != json.end() && found->is_string())
                id = found->get<std::string>();
            if (const auto found = json.find ("sources"); found != json.end() && found->is_array())
                sources = found->size();
        }
    }
    if (id.empty())
        id = folder.getFileName().toStdString();
    return { id, sources };
}
} // namespace

juce::String sourceGainId (std::size_t index)
{
    return "source" + juce::String ((int) index + 1) + "gain";
}

juce::String sourceEnabledId (std::size_t index)
{
    return "source" + juce::String ((int) index + 1) + "enabled";
}

std::vector<juce::File> listSubfolders (const juce::File& folder)
{
    std::vector<juce::File> found;
    if (!folder.isDirectory())
        return found;
    for (const auto& entry : folder.findChildFiles (juce::File::findDirectories, false))
        found.push_back (entry);
    // The order in which a file system lists folders is not guaranteed, so sorting keeps the
    // result stable between calls.
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName() < b.getFullPathName(); });
    return found;
}

plugin::Base::ParameterList Processor::layout (std::size_t capacity, plugin::Base::LayoutExtender extender,
                                               std::size_t defaultEnabledCount, float outputDefaultDb)
{
    // Called for its exception alone: layout is public and static, so it can run without the
    // constructor's check.
    checkedCapacity (capacity);
    plugin::Base::ParameterList list;
    addLevel (list, "output", "Output", outputDefaultDb);
    for (std::size_t i = 0; i < capacity; ++i)
    {
        const auto number = juce::String ((int) i + 1);
        addLevel (list, sourceGainId (i), "Source " + number + " gain", 0.0f);
        plugin::addSwitch (list, sourceEnabledId (i), "Source " + number + " enabled",
                           i < defaultEnabledCount);
    }
    // The extender runs last, so a product's own parameters follow the shared ones and leave their
    // positions unchanged.
    if (extender != nullptr)
        extender (list);
    return list;
}

// The base is initialised before the members, so title and outputDefaultDb are read from
// description before spec moves it away.
Processor::Processor (shell::ShellSpec description, std::size_t sourceCapacity, int allowUntracked,
                      plugin::Base::LayoutExtender extender, std::size_t defaultEnabledCount)
    : plugin::Base (description.title,
                    layout (checkedCapacity (sourceCapacity), extender, defaultEnabledCount,
                            description.outputDefaultDb),
                    true, noSidechain, nullptr, false)
    , engine (sourceCapacity, allowUntracked)
    , spec (std::move (description))
    , capacity (sourceCapacity)
{
    noteOnOffsets.fill (-1);
    status.statusText = "No instrument loaded";
    for (std::size_t i = 0; i < capacity; ++i)
    {
        // addBus asks canAddBus and canApplyBusCountChange, which agree only while constructing is
        // true. The loop must therefore finish before the flag is cleared below, after which the
        // number of buses is fixed.
        addBus (false);
        gainValues[i] = parameterState().getRawParameterValue (sourceGainId (i));
        enabledValues[i] = parameterState().getRawParameterValue (sourceEnabledId (i));
    }
    constructing = false;
    outputValue = parameterState().getRawParameterValue ("output");
    // The loader gets a reference to this object and runs on its own thread, so it starts once the
    // parameter pointers, buses and status text are in place.
    loader = std::make_unique<Loader> (*this);
    loader->startThread();
}

Processor::~Processor()
{
    // The thread has to end before the members it uses are destroyed. Subclass destructors stop it
    // earlier still, because it calls virtual hooks that are gone by the time this body runs.
    stopLoader();
}

bool Processor::canAddBus (bool isInput) const
{
    // The count includes the main output: with a capacity of 4, buses may be added while there are
    // 1 to 4, ending at 5.
    return constructing && !isInput && (std::size_t) getBusCount (false) <= capacity;
}

bool Processor::canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& properties)
{
    if (!isAdding || !canAddBus (isInput))
        return false;
    // The main bus is already counted, so the first bus added is named "Source 1".
    properties.busName = "Source " + juce::String (getBusCount (false));
    properties.defaultLayout = juce::AudioChannelSet::stereo();
    properties.isActivatedByDefault = false;
    return true;
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (!layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;
    const auto buses = (std::size_t) layouts.outputBuses.size();
    // Construction passes through layouts with fewer buses, so these are accepted until it ends.
    // Afterwards the host must present exactly capacity + 1 and disable the ones it does not want.
    if (constructing ? buses > capacity + 1 : buses != capacity + 1)
        return false;
    const auto& main = layouts.outputBuses.getReference (0);
    if (main != juce::AudioChannelSet::mono() && main != juce::AudioChannelSet::stereo())
        return false;
    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& bus = layouts.outputBuses.getReference (i);
        if (!bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void Processor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    {
        const juce::ScopedLock callback (getCallbackLock());
        const std::lock_guard<std::mutex> engineLock (engineMutex);
        const double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
        const int block = std::max (1, maximumBlockSize);
        // 32 channels are a stereo pair for each of 16 sources: source i uses channels 2i and 2i +
        // 1.
        const bool blockChanged = block != currentBlock || scratch.getNumChannels() != 32;
        currentRate = rate;
        currentBlock = block;
        if (!engine.isPrepared() || engine.sampleRate() != rate || engine.blockSize() != block)
            engine.prepare (rate, block);
        else
            engine.resetSampler(); // a prepared host starts afresh: no voice of before plays on
        // Rounds the length up to a multiple of 4, so 441 samples become 444 and 512 stay 512.
        // setSize may move the memory, which is why the channel pointers are fetched again below.
        if (blockChanged)
            scratch.setSize (32, (block + 3) / 4 * 4);
        scratch.clear();
        for (std::size_t i = 0; i < Engine::maxSources; ++i)
            sourceOutputs[i] = { scratch.getWritePointer ((int) (2 * i)),
                                 scratch.getWritePointer ((int) (2 * i + 1)) };

        // 8192 is the centre of MIDI's 14-bit pitch wheel, and also the value this field starts
        // with.
        sentPitchWheel = 8192;
        prepareEffects (rate, block);
        startNewGeneration();

        const std::lock_guard<std::mutex> requestLock (requestMutex);
        request.preparedRate = rate;
        request.preparedBlock = block;
        request.prepared = true;
        updateWaitForLoad();
    }

    // The locks above are released by now. The engine mutex is not recursive, so the short locks
    // below would deadlock inside that scope.
    const auto path = packPathInState();
    if (path.isEmpty())
    {
        const std::lock_guard<std::mutex> engineLock (engineMutex);
        if (engine.faceSlots().empty())
            publishStatus ({}, "No instrument loaded");
    }
    else
    {
        bool installed = false;
        {
            const std::lock_guard<std::mutex> engineLock (engineMutex);
            installed = !engine.faceSlots().empty();
        }
        // Preparing again with a pack already installed does not request it a second time.
        if (!installed)
            requestPack (path);
    }
    // An offline render does not wait for the loader by itself, so without this its first blocks
    // could be rendered before the pack arrives.
    if (isNonRealtime())
        waitForPendingLoad();
}

void Processor::startNewGeneration()
{
    generationCounter.fetch_add (1);
    // The pedal tables are plain arrays belonging to the audio thread, and this may run on another
    // thread, so a flag asks the next block to clear them.
    clearRequest.store (true);
    for (auto& key : publishedKeys)
        key.store (false);
    for (auto& meter : publishedMeters)
        meter.store (0.0f);
}

void Processor::afterChange()
{
    startNewGeneration();
    resetEffects();
}

void Processor::reset()
{
    const juce::ScopedLock callback (getCallbackLock());
    const std::lock_guard<std::mutex> engineLock (engineMutex);
    engine.resetSampler();
    afterChange();
}

juce::String Processor::packPathInState() const
{
    return stateProperty (packPathKey).toString();
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    const std::lock_guard<std::mutex> requestLock (requestMutex);
    // While a substitute is in use, the path of the request replaces the one in the copy; the live
    // state keeps its own.
    if (request.substituted)
        savedCopy.setProperty (packPathKey, request.path, nullptr);
}

void Processor::getStateInformation (juce::MemoryBlock& destination)
{
    plugin::Base::getStateInformation (destination);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String path;
    {
        // Holding the callback lock across the restore keeps a block from running with the new
        // parameters and the old pack.
        const juce::ScopedLock callback (getCallbackLock());
        plugin::Base::setStateInformation (data, sizeInBytes);
        path = packPathInState();
        const std::lock_guard<std::mutex> engineLock (engineMutex);
        engine.releaseSampler();
        afterChange();
        publishStatus ({}, path.isEmpty() ? juce::String ("No instrument loaded") : loadingText (path));
        const std::lock_guard<std::mutex> requestLock (requestMutex);
        // Requests made before the restore become stale here, so a load still under way cannot
        // replace the restored choice. The new request must follow this call, or it would be
        // cancelled too.
        cancelRequests (path);
    }
    if (path.isNotEmpty())
        requestPack (path);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

void Processor::setInstrumentId (const std::string& id)
{
    productId = id;
    const std::lock_guard<std::mutex> engineLock (engineMutex);
    // loadOptionsFor copies this id into the reader's profile, so it affects packs loaded after
    // the call.
    engine.settings.productId = id;
}

void Processor::setPackPath (const juce::String& path)
{
    // The path goes into the state first, so prepareToPlay can find it and ask again if no pack
    // has been installed by then.
    setStateProperty (packPathKey, path);
    requestPack (path);
}

bool Processor::sourceActive (std::size_t index) const
{
    // Entries past the capacity are null pointers, so the index test has to come first. The switch
    // is stored as a float, hence the comparison with 0.5.
    return index < capacity && enabledValues[index]->load() > 0.5f;
}

double Processor::sourceLevel (std::size_t index) const
{
    return index < capacity ? (double) gainValues[index]->load() : 0.0;
}

int Processor::currentArticulation() const
{
    return engine.settings.articulationIndex;
}

juce::String Processor::fallbackPackPath (const juce::String&)
{
    return {};
}

float Processor::sourceMeter (std::size_t index) const
{
    return index < Engine::maxSources ? publishedMeters[index].load() : 0.0f;
}

bool Processor::isKeyDown (int key) const
{
    return key >= 0 && key < 128 && publishedKeys[(std::size_t) key].load();
}

bool Processor::isNoteHeld (int note) const
{
    return note >= 0 && note < 128 && publishedHeld[(std::size_t) note].load();
}

void Processor::soloSource (std::size_t index)
{
    for (std::size_t i = 0; i < capacity; ++i)
    {
        auto* parameter = parameterState().getParameter (sourceEnabledId (i));
        const float target = i == index ? 1.0f : 0.0f;
        // Sources already in the wanted position are skipped, which spares the host empty
        // gestures. With only source 2 of 4 on, soloing index 0 makes two changes: source 1 on and
        // source 2 off.
        if (parameter == nullptr || std::abs (parameter->getValue() - target) < 1e-6f)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    }
}

std::size_t Processor::firstEnabledSource() const
{
    for (std::size_t i = 0; i < capacity; ++i)
        if (enabledValues[i]->load() > 0.5f)
            return i;
    // The capacity stands for "none enabled"; callers have to test for it before using the result
    // as an index.
    return capacity;
}

bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    // The engine's answer is passed on, so a wheel move it does not accept stops all sound, as
    // false does for this hook. The mod wheel is merely stored here, and other messages are
    // accepted without effect.
    if (message.isPitchWheel())
        return engine.queuePitchWheel (message.getChannel(), message.getPitchWheelValue(), sampleOffset);
    if (message.isController() && message.getControllerNumber() == 1)
        modWheel = message.getControllerValue();
    return true;
}

void Processor::describePlayback (plugin::PlaybackInfo& info)
{
    const auto snapshot = snapshotStatus();
    std::string packId = snapshot.packId;
    std::size_t sources = snapshot.faceSlots.size();
    // The product's described folder comes first, then the loaded pack, then the folder named in
    // the state. The last covers a host that saves before the loader has finished.
    if (const auto described = describedPackPath(); described.isNotEmpty())
        std::tie (packId, sources) = describeFolder (juce::File (described));
    else if (packId.empty())
    {
        const auto path = packPathInState();
        if (path.isEmpty())
            return;
        std::tie (packId, sources) = describeFolder (juce::File (path));
    }
    // Switches and gains exist only up to the capacity, while a manifest may list more sources.
    sources = std::min (sources, capacity);
    if (productId.empty() || packId.empty() || sources == 0)
        return;

    info.product = juce::String (productId);
    const auto& names = engine.settings.articulationNames;
    // The sign is tested before the cast, since -1 would turn into a huge index.
    const int articulation = currentArticulation();
    const juce::String articulationText = articulation >= 0 && (std::size_t) articulation < names.size()
                                              ? juce::String (names[(std::size_t) articulation])
                                              : juce::String();
    std::vector<std::size_t> listed;
    bool plain = true;
    for (std::size_t i = 0; i < sources; ++i)
    {
        const bool active = sourceActive (i);
        if (active)
            listed.push_back (i);
        // Stays true only if each source is active and within 0.0005 dB of zero. Three such
        // sources give a single sound without a slot; with the second at -6 dB, all three are
        // listed with their own gains, and with it switched off, slots 0 and 2 are.
        plain = plain && active && std::abs (sourceLevel (i)) < 0.0005;
    }
    if (listed.empty())
        return;
    if (plain)
    {
        plugin::PlaybackInfo::Sound sound;
        sound.pack = juce::String (packId);
        sound.articulation = articulationText;
        info.sounds.push_back (sound);
        return;
    }
    for (const auto i : listed)
    {
        plugin::PlaybackInfo::Sound sound;
        sound.pack = juce::String (packId);
        // Slots count from 0 here, unlike the parameter ids, so slot "0" is the source whose gain
        // is "source1gain".
        sound.slot = juce::String ((int) i);
        sound.articulation = articulationText;
        sound.gainDb = sourceLevel (i);
        info.sounds.push_back (sound);
    }
}
} // namespace corvane::melodic
