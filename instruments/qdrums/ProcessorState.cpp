/*
 * Keeps the drum processor's kit choice, preset name and step patterns in step with its saved
 * state. The property tree holds the lasting form, the sequencer the live grid, the bank the
 * slots, and a locked description tells readers which kit is loaded. Pattern edits reach the live
 * grid and then writeState, which copies it into the current slot and the tree. A kit is swapped
 * while processing is suspended, and its description is published last because it reads both the
 * stored path and the loaded kit.
 */
#include "instrument/packs/PackIndex.h"
#include "instruments/qdrums/KitScan.h"
#include "instruments/qdrums/Parameters.h"
#include "instruments/qdrums/Processor.h"

namespace corvane::drums
{
namespace lists
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
const juce::Identifier kitPathKey ("kitPath"), presetNameKey ("presetName"), seqSlotKey ("seqSlot");

// Slots count from 0 but the names from 1, and the first has no number: slot 0 gives seqPattern,
// slot 1 gives seqPattern2.
juce::Identifier patternKey (int slot)
{
    return slot == 0 ? juce::Identifier ("seqPattern")
                     : juce::Identifier ("seqPattern" + juce::String (slot + 1));
}

/** Holds processing off for its lifetime and then puts back what was there before. */
class Suspended
{
public:
    // The earlier flag is read before the body suspends, so a hold on an already suspended
    // processor leaves it suspended at the end.
    explicit Suspended (juce::AudioProcessor& p)
        : processor (p)
        , was (p.isSuspended())
    {
        processor.suspendProcessing (true);
    }
    ~Suspended() { processor.suspendProcessing (was); }
    Suspended (const Suspended&) = delete;
    Suspended& operator= (const Suspended&) = delete;

private:
    juce::AudioProcessor& processor;
    bool was;
};

juce::String packIdOf (const juce::String& path)
{
    return juce::String (melodic::readPackId (juce::File (path)));
}
} // namespace

void Processor::setUpPresets()
{
    presets = std::make_unique<presets::PresetLibrary> (
        presets::ParameterSet (parameterState(), presetScope()), "qDrums");
    // Both callbacks capture this, so the library must not outlive the processor.
    presets->onExtra = [this] (const juce::var& extra) { applyPresetExtra (extra); };
    presets->extraProvider = [this] { return capturePresetExtra(); };
    // Only the extra list: qDrums has no main or retired list.
    const auto lookup = [] (const char* name, int& size) -> const char*
    {
        if (juce::String (name) != "factorypresetsextra_json")
        {
            size = 0;
            return nullptr;
        }
        return lists::getNamedResource (name, size);
    };
    const auto resources = presets::factoryPresetResources (lookup);
    presets->addFactoryLists (resources.main, resources.extra, resources.retired);
}

KitDescription Processor::kitDescription() const
{
    // The copy is made while the lock is held, so a reader never gets a half-written description.
    const std::lock_guard<std::mutex> lock (descriptionLock);
    return description;
}

juce::String Processor::kitPathInState() const
{
    return stateProperty (kitPathKey).toString();
}

// An empty name is filled in here: a stored path without a loaded sample kit gives an error text,
// any other case the built-in name. The path is published only while a sample kit is loaded, even
// if the state still names one.
void Processor::publishKitDescription (juce::String name)
{
    const bool sampleKit = kit.isSampleKit();
    const auto stored = kitPathInState();
    juce::String path;
    if (sampleKit)
        path = stored;
    else if (stored.isNotEmpty() && name.isEmpty())
        name = kitLoadError (stored, {});
    std::array<juce::String, padCount> names;
    for (int i = 0; i < padCount; ++i)
        names[(std::size_t) i] = padDisplayName (juce::String (kit.padNames[(std::size_t) i]));
    if (name.isEmpty())
        name = builtInName;

    // The names are worked out before this point, so the lock covers just the assignments. The
    // generation rises on each publish, which lets a reader notice a change by comparing numbers.
    const std::lock_guard<std::mutex> lock (descriptionLock);
    ++description.generation;
    description.sampleKit = sampleKit;
    description.name = name;
    description.path = path;
    description.padNames = names;
}

// Separates a kit that exists but fails from one that is gone. The first gives its name and the
// reason, if there is one; a missing corvane.drums.dusty gives "Pack not found: dusty".
juce::String Processor::kitLoadError (const juce::String& path, const juce::String& reason)
{
    const juce::File file (path);
    auto name = file.getFileName();
    if (file.exists())
        return name + " could not be loaded" + (reason.isNotEmpty() ? ": " + reason : juce::String());
    if (name.startsWith ("corvane.") && name.containsChar ('.'))
        name = name.fromLastOccurrenceOf (".", false, false);
    return "Pack not found: " + name;
}

// Turns separators into single spaces and drops a trailing version mark: kick_deep-v2 becomes
// "kick deep". The mark is a lower-case v followed by digits alone, so snare-v keeps its v, and a
// lone v2 stays because nothing else would be left.
juce::String Processor::padDisplayName (const juce::String& raw)
{
    juce::StringArray pieces;
    pieces.addTokens (raw.replaceCharacter ('-', ' ').replaceCharacter ('_', ' '), " ", {});
    pieces.removeEmptyStrings();
    if (pieces.size() >= 2)
    {
        const auto& last = pieces[pieces.size() - 1];
        if (last.length() >= 2 && last[0] == 'v' && last.substring (1).containsOnly ("0123456789"))
            pieces.remove (pieces.size() - 1);
    }
    return pieces.joinIntoString (" ");
}

// Returns nothing on success and an error text on failure. The stored path and the description are
// left to the callers, which treat a failure differently.
std::optional<juce::String> Processor::loadKitFolder (const juce::String& path)
{
    std::optional<std::string> error;
    {
        // Processing has to stop before the queue is cleared and the kit replaced, so that no
        // audio block runs on a half-loaded kit. The inner braces end the hold as soon as the kit
        // is settled.
        const Suspended hold (*this);
        clearQueue();
        try
        {
            error = kit.loadKit (juce::File (path).getFullPathName().toStdString());
            // The block size can still be 0 before the host has set one; 512 is used then.
            if (!error)
                kit.prepare (sampleRate, getBlockSize() < 1 ? 512 : getBlockSize());
        }
        catch (const std::exception& failure)
        {
            error = "This kit could not be loaded: " + std::string (failure.what());
        }
        catch (...)
        {
            error = std::string ("This kit could not be loaded: an unknown error");
        }
    }
    if (error)
        return juce::String (*error);
    return std::nullopt;
}

// Does not touch the stored path: loadKit clears it itself, and a failed restore relies on it
// staying.
void Processor::useBuiltInKit()
{
    const Suspended hold (*this);
    clearQueue();
    kit.useBuiltIn();
}

std::optional<juce::String> Processor::loadKit (const juce::String& path)
{
    if (path.isEmpty())
    {
        useBuiltInKit();
        setStateProperty (kitPathKey, juce::String());
        publishKitDescription (builtInName);
        return std::nullopt;
    }
    if (auto error = loadKitFolder (path))
    {
        publishKitDescription (*error);
        return error;
    }
    // Stored only after the load succeeded, so a failure keeps the previous path. It must come
    // before publishing, which reads the path from the state.
    setStateProperty (kitPathKey, path);
    publishKitDescription (juce::File (path).getFileName());
    return std::nullopt;
}

// Stores the pack id instead of the path, so a preset does not depend on where the kit is
// installed. Without a stored path the object stays empty.
juce::var Processor::capturePresetExtra() const
{
    auto* object = new juce::DynamicObject();
    const auto path = kitPathInState();
    if (path.isNotEmpty())
        object->setProperty ("kit", packIdOf (path));
    return juce::var (object);
}

// Loads the first installed kit whose key equals the preset's id. A missing id, or one that no
// installed kit has, leaves the current kit in place.
void Processor::applyPresetExtra (const juce::var& extra)
{
    const auto id = extra.getProperty ("kit", {}).toString();
    if (id.isEmpty())
        return;
    const auto path = kitPathInState();
    if (path.isNotEmpty() && packIdOf (path) == id)
        return;
    for (const auto& installed : findInstalledKits())
    {
        const auto manifest = readManifest (installed.path);
        const auto manifestId =
            manifest.isObject() ? manifest.getProperty ("id", {}).toString() : juce::String();
        // A manifest that is unreadable or has no id falls back to the folder name, so the kit can
        // still be matched.
        const auto key = manifestId.isNotEmpty() ? manifestId : installed.path.getFileName();
        if (key == id)
        {
            loadKit (installed.path.getFullPathName());
            return;
        }
    }
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    savedCopy.setProperty (presetNameKey, presets != nullptr ? presets->selectedName() : juce::String(),
                           nullptr);
}

void Processor::getStateInformation (juce::MemoryBlock& destination)
{
    plugin::Base::getStateInformation (destination);
}

// Hands the values of the restored tree to the parameters. The tree holds them in plain units, so
// each is normalised first; a parameter without an entry keeps its current value.
void Processor::pushRestoredValues()
{
    const auto& tree = parameterState().state;
    for (auto* base : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;
        const auto child = tree.getChildWithProperty ("id", parameter->paramID);
        if (!child.isValid() || !child.hasProperty ("value"))
            continue;
        const float normalised = parameter->convertTo0to1 ((float) child.getProperty ("value"));
        const float current = parameter->getValue();
        // The tolerance scales with the values: near 0.5 it is about 0.00000006, so a mere
        // rounding difference does not notify the host.
        const float tolerance =
            std::max (1.1754944e-38f, 1.1920929e-7f * std::max (std::abs (normalised), std::abs (current)));
        if (std::abs (normalised - current) > tolerance)
            parameter->setValueNotifyingHost (normalised);
    }
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that is no state of this product changes nothing at all.
    if (!stateTreeOf (data, sizeInBytes).isValid())
        return;
    plugin::Base::setStateInformation (data, sizeInBytes);
    pushRestoredValues();
    // The name is saved with each state but never kept in the live tree.
    const auto presetName = stateProperty (presetNameKey).toString();
    removeStateProperty (presetNameKey);
    // Comes after pushRestoredValues so that the captured parameters are the restored ones.
    if (presets != nullptr)
        presets->selectMatching (presetName, presets->parameters.capture());
    readState();

    const auto path = kitPathInState();
    if (path.isEmpty())
    {
        useBuiltInKit();
        publishKitDescription (builtInName);
        return;
    }
    if (auto error = loadKitFolder (path))
    {
        // The path stays in the state here, so saving again keeps the choice and a later restore
        // can try that kit once more.
        useBuiltInKit();
        publishKitDescription (kitLoadError (path, *error));
        return;
    }
    publishKitDescription (juce::File (path).getFileName());
}

void Processor::describePlayback (plugin::PlaybackInfo& info)
{
    info.product = "qdrums";
    info.percussion = true;
    info.generalMidiProgram = -1;
    const auto path = kitPathInState();
    // The built-in kit adds no sound entry; a stored path adds one across keys 0 to 127.
    if (path.isEmpty())
        return;
    plugin::PlaybackInfo::Sound sound;
    sound.pack = packIdOf (path);
    sound.keyLow = 0;
    sound.keyHigh = 127;
    sound.gainDb = 0.0;
    info.sounds.push_back (sound);
}

// Sequencer editing ------------------------------------------------------------------------------

void Processor::liveIntoSlot (int slot)
{
    auto& grid = bank.slots[(std::size_t) slot];
    for (int row = 0; row < shell::StepGrid::size; ++row)
        for (int step = 0; step < shell::StepGrid::size; ++step)
            grid.setCell (row, step, sequencer.velocityAt (row, step));
}

void Processor::slotIntoLive (int slot)
{
    const auto& grid = bank.slots[(std::size_t) slot];
    for (int row = 0; row < shell::StepGrid::size; ++row)
        for (int step = 0; step < shell::StepGrid::size; ++step)
            sequencer.setStep (row, step, grid.cell (row, step));
}

// Takes the live grid as the truth for the current slot and overwrites that slot with it. Code
// that changes the slot directly must load it into the live grid first, or this call undoes the
// change.
void Processor::writeState()
{
    liveIntoSlot (bank.current);
    setStateProperty (patternKey (0), bank.slots[0].toText (PatternBank::rows));
    for (int slot = 1; slot < PatternBank::slotCount; ++slot)
    {
        // An empty slot has no property. An old one must be removed, or its pattern would return
        // on the next restore.
        if (bank.isEmpty (slot))
            removeStateProperty (patternKey (slot));
        else
            setStateProperty (patternKey (slot), bank.slots[(std::size_t) slot].toText (PatternBank::rows));
    }
    setStateProperty (seqSlotKey, bank.current + 1);
}

void Processor::readState()
{
    // A slot without valid text is skipped below, so without this it would keep its pattern from
    // before the restore.
    for (auto& grid : bank.slots)
        grid.clear();
    bank.current = 0;
    for (int slot = 0; slot < PatternBank::slotCount; ++slot)
    {
        shell::StepGrid grid;
        if (grid.parse (stateProperty (patternKey (slot)).toString(), PatternBank::rows))
            bank.slots[(std::size_t) slot] = grid;
    }
    const auto stored = stateProperty (seqSlotKey);
    // The stored number counts from 1, so 2 selects index 1. A missing number or one out of range,
    // such as 0, selects the first slot.
    const int slot = stored.isVoid() ? 1 : (int) stored;
    bank.current = slot >= 1 && slot <= PatternBank::slotCount ? slot - 1 : 0;
    slotIntoLive (bank.current);
}

void Processor::setStep (int row, int step, int value)
{
    if (row < 0 || row >= PatternBank::rows)
        return;
    // Values are limited, not refused: 200 becomes 127 and -5 becomes 0.
    sequencer.setStep (row, step, std::clamp (value, 0, 127));
    writeState();
}

bool Processor::setPatternText (const juce::String& text)
{
    shell::StepGrid grid;
    // Parsing into a separate grid means that bad text leaves both the live pattern and the state
    // unchanged.
    if (!grid.parse (text, PatternBank::rows))
        return false;
    for (int row = 0; row < shell::StepGrid::size; ++row)
        for (int step = 0; step < shell::StepGrid::size; ++step)
            sequencer.setStep (row, step, grid.cell (row, step));
    writeState();
    return true;
}

void Processor::clearPattern()
{
    for (int row = 0; row < shell::StepGrid::size; ++row)
        for (int step = 0; step < shell::StepGrid::size; ++step)
            sequencer.setStep (row, step, 0);
    writeState();
}

void Processor::selectPatternSlot (int slot)
{
    if (slot < 0 || slot >= PatternBank::slotCount)
        return;
    // The order matters: the live grid is saved into the old slot before current moves, and the
    // new slot is made live before writeState, which would otherwise write the old pattern over
    // it.
    liveIntoSlot (bank.current);
    bank.current = slot;
    slotIntoLive (slot);
    writeState();
}

void Processor::copyPattern()
{
    // Brings the slot up to date with the live grid before it is copied.
    liveIntoSlot (bank.current);
    clipboard::copy (bank.slots[(std::size_t) bank.current], PatternBank::rows);
}

bool Processor::pastePattern()
{
    if (!clipboard::paste (bank.slots[(std::size_t) bank.current], PatternBank::rows))
        return false;
    // The paste went into the slot, so it must become live before writeState copies the live grid
    // back.
    slotIntoLive (bank.current);
    writeState();
    return true;
}

bool Processor::isSlotEmpty (int slot) const
{
    return bank.isEmpty (slot);
}
} // namespace corvane::drums
