/*
 * Runs the keyboard instrument on top of the melodic base: macros feed the character stage, wheels
 * become timed changes, and presets can switch the sample pack. Editor wheel moves cross to the
 * audio thread through a ring, which updateEffects drains at the start of a block; MIDI changes
 * join the same timed list afterwards. The block is then cut into segments at those changes, each
 * rendered with the settings in force. Preset selection belongs to the message thread, so saves
 * and restores on other threads use a locked copy of the name or a posted call.
 */
#include "instruments/dorvik-keys/KeysProcessor.h"

#include "instrument/packs/PackIndex.h"
#include "instruments/dorvik-keys/KeysParameters.h"
#include "instruments/dorvik-keys/KeysPresets.h"
#include "instruments/dorvik-keys/editor/Editor.h"
#include "platform/UserDataFolder.h"
#include "plugin/settings/SettingsPage.h"
#include "sampler/packs/PackProducts.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys
{
namespace
{
const juce::Identifier presetNameKey { "presetName" };
// 512 MiB.
constexpr std::uint64_t sampleBudgetBytes = 536870912;

/** The preset library's own ids: the macros, then both sources' gains and switches. */
std::vector<juce::String> presetIds()
{
    // An id left out of this list is outside the parameter set the preset library is given.
    std::vector<juce::String> list (macroIds.begin(), macroIds.end());
    for (std::size_t source = 0; source < 2; ++source)
    {
        list.push_back (melodic::sourceGainId (source));
        list.push_back (melodic::sourceEnabledId (source));
    }
    return list;
}
} // namespace

const std::array<const char*, 9> packCategories { "Grand",      "Upright", "Electric", "Hybrid", "Synth",
                                                  "Orchestral", "Pads",    "Energy",   "World" };

shell::ShellSpec makeDescription()
{
    shell::ShellSpec spec;
    spec.title = "Dorvik Keys";
    spec.subtitle = "Pianos, synths, orchestral and performance keys";
    return spec;
}

Processor::Processor()
    : melodic::Processor (makeDescription(), 2, 0, appendParameters, 2)
{
    engine.sampleBudget() = sampleBudgetBytes;
    setInstrumentId (productId);
    // The pointers are fetched once so that the audio thread can read the macros without a lookup
    // by name. characterSettings reads them by position, so its indices must change together with
    // macroIds.
    for (std::size_t i = 0; i < macroIds.size(); ++i)
        macroValues[i] = parameterState().getRawParameterValue (macroIds[i]);

    // The first root that has the default pack wins, so the user's copy goes before the installed
    // one. Here the folder name must equal the pack id; findPackFolder reads the id from the pack
    // instead.
    for (const auto& root : packRoots())
        if (const auto folder = root.getChildFile (defaultPackId);
            folder.getChildFile ("pack.json").existsAsFile())
        {
            selectPack (folder);
            break;
        }

    library = std::make_unique<presets::PresetLibrary> (presets::ParameterSet (parameterState(), presetIds()),
                                                        "Dorvik Keys");
    library->addFactoryPresets (builtInLibraryPresets());
    const auto lists = presets::factoryPresetResources (presetResource);
    library->addFactoryLists ({}, lists.extra, lists.retired);
    // Both hooks capture this, so the library must not outlive the processor.
    library->onExtra = [this] (const juce::var& extra) { applyPresetExtra (extra); };
    library->extraProvider = [this] { return makePresetExtra(); };
}

Processor::~Processor()
{
    // The loader stops first, then the library and its hooks go while the processor's other
    // members still exist.
    stopLoader();
    library.reset();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

CharacterSettings Processor::characterSettings() const
{
    CharacterSettings s;
    // The array is null until the constructor's loop has filled it.
    if (macroValues[0] == nullptr)
        return s;
    const auto percent = [this] (std::size_t i) { return (double) macroValues[i]->load() / 100.0; };
    s.warmth = percent (0);
    s.wood = percent (1);
    s.motion = percent (2);
    s.space = percent (3);
    s.attackMs = (double) macroValues[4]->load();
    s.tone = percent (5);
    s.releaseMs = (double) macroValues[6]->load();
    s.blend = percent (7);
    const double mode = (double) macroValues[8]->load();
    // A value that is not finite becomes 1, Electric, since converting NaN to an integer is
    // undefined. Others round and then clamp: 1.6 gives 2, and 7 gives 2.
    s.mode = std::isfinite (mode) ? (std::int32_t) std::clamp (std::nearbyint (mode), 0.0, 2.0) : 1;
    return s;
}

void Processor::setModWheel (int value)
{
    value = std::clamp (value, 0, 127);
    modWheelValue.store (value);
    pushControlEvent (0, value);
}

void Processor::setPitchWheel (int value)
{
    value = std::clamp (value, 0, 16383);
    pitchWheelValue.store (value);
    pushControlEvent (1, value);
}

void Processor::pushControlEvent (std::uint8_t kind, int value)
{
    // The 8-bit indices wrap by themselves at the ring's 256 slots, so 255 + 1 is slot 0. Changing
    // ringSize would break this.
    const std::uint8_t write = ringWrite.load();
    const auto next = (std::uint8_t) (write + 1);
    // Equal indices mean empty, so one slot stays free and the ring holds at most 255 events. The
    // acquire pairs with the reader's release: a slot is reused only after it has been read.
    if (next == ringRead.load (std::memory_order_acquire))
    {
        ringOverflow.store (true);
        return;
    }
    // The slot is filled before the release store below publishes it. The generation lets the
    // reader skip events queued under an earlier one.
    ring[write] = { kind, value, generation() };
    ringWrite.store (next, std::memory_order_release);
}

std::vector<juce::File> Processor::packRoots()
{
    std::vector<juce::File> roots { platform::userDataFolder().getChildFile ("factory-library") };
    const auto installed = plugin::factoryLibraryFolder();
    // Compared without case, so that one folder spelled two ways is not searched twice.
    if (installed != juce::File() &&
        !installed.getFullPathName().equalsIgnoreCase (roots.front().getFullPathName()))
        roots.push_back (installed);
    return roots;
}

juce::File Processor::findPackFolder (const juce::String& packId)
{
    for (const auto& root : packRoots())
        for (const auto& folder : melodic::listSubfolders (root))
            if (folder.getChildFile ("pack.json").existsAsFile() &&
                juce::String (melodic::readPackId (folder)) == packId &&
                sampler::packListsProduct (folder.getFullPathName().toStdString(), productId))
                return folder;
    return {};
}

void Processor::selectPack (const juce::File& folder)
{
    loadPackFromState (folder);
}

void Processor::applyPresetExtra (const juce::var& extra)
{
    const auto pack = extra.getProperty ("pack", {}).toString();
    // A preset without a pack keeps the current one, and a preset for the pack already loaded does
    // not load it again. A pack that cannot be found also leaves the current one in place.
    if (pack.isEmpty() || pack.toStdString() == snapshotStatus().packId)
        return;
    if (const auto folder = findPackFolder (pack); folder != juce::File())
        selectPack (folder);
}

juce::var Processor::makePresetExtra() const
{
    const auto id = snapshotStatus().packId;
    // With no pack loaded the result is a void var, which applyPresetExtra reads as no pack named.
    if (id.empty())
        return {};
    auto* extra = new juce::DynamicObject();
    extra->setProperty ("pack", juce::String (id));
    return juce::var (extra);
}

juce::String Processor::currentPresetName() const
{
    // A regular entry takes precedence over a retired one. Both indices are checked against their
    // lists, so a negative or outdated index gives an empty name.
    if (library->current >= 0 && library->current < (int) library->entries.size())
        return library->entries[(std::size_t) library->current].name;
    if (library->currentRetired >= 0 && library->currentRetired < (int) library->retired.size())
        return library->retired[(std::size_t) library->currentRetired].name;
    return {};
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    melodic::Processor::addToSavedState (savedCopy);
    // Into the copy only: the host may save on any thread while the message thread edits the tree.
    // The library belongs to the message thread; a save elsewhere names what it last saw there.
    juce::String name;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        name = currentPresetName();
        // Held only for the copy; the library itself is read before the lock is taken.
        const juce::ScopedLock lock (presetNameLock);
        lastPresetName = name;
    }
    else
    {
        const juce::ScopedLock lock (presetNameLock);
        name = lastPresetName;
    }
    savedCopy.setProperty (presetNameKey, name, nullptr);
}

juce::String Processor::completeMacroParameters (const void* data, int sizeInBytes)
{
    const juce::ScopedLock callback (getCallbackLock());
    auto tree = stateTreeOf (data, sizeInBytes);
    if (!tree.isValid())
    {
        // Data that gives no valid tree goes to the base untouched, and the empty name is passed
        // on to reselectPreset.
        melodic::Processor::setStateInformation (data, sizeInBytes);
        return {};
    }
    // The name only re-selects; the live tree never holds it, so a save cannot race an edit of it.
    const auto presetName = tree.getProperty (presetNameKey).toString();
    tree.removeProperty (presetNameKey, nullptr);
    // Each macro the state lacks is written in explicitly, so the base restores from a tree that
    // names all nine.
    for (const auto* id : macroIds)
    {
        if (tree.getChildWithProperty ("id", juce::String (id)).isValid())
            continue;
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", juce::String (id), nullptr);
        // The parameter's 0..1 value is turned back into plain units first: warmth at 0.45 is
        // stored as 45.
        child.setProperty ("value",
                           parameterState().getParameter (id)->convertFrom0to1 (
                               parameterState().getParameter (id)->getValue()),
                           nullptr);
        tree.appendChild (child, nullptr);
    }
    // The base takes binary state, so the edited tree is packed again before it is handed on.
    juce::MemoryBlock completed;
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, completed);
    melodic::Processor::setStateInformation (completed.getData(), (int) completed.getSize());
    return presetName;
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto name = completeMacroParameters (data, sizeInBytes);
    // Parameters are already restored at this point on whichever thread called; only the preset
    // selection has to wait for the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        reselectPreset (name);
        return;
    }
    // The library is the message thread's: a restore elsewhere re-selects there.
    juce::MessageManager::callAsync (
        [processor = juce::WeakReference<Processor> (this), name]
        {
            if (auto* alive = processor.get())
                alive->reselectPreset (name);
        });
}

void Processor::reselectPreset (const juce::String& name)
{
    library->restoreSelection (name);
    // Refreshes the copy that addToSavedState uses on other threads, so a save after a restore
    // names the restored preset.
    const juce::ScopedLock lock (presetNameLock);
    lastPresetName = currentPresetName();
}

void Processor::prepareEffects (double rate, int maximumBlock)
{
    stage.prepare (rate, maximumBlock, characterSettings());
    resetEffects();
}

void Processor::resetEffects()
{
    // Moving the read index up to the write index discards every unread event.
    ringRead.store (ringWrite.load());
    ringOverflow.store (false);
    timedCount = timedCursor = 0;
    pitchWheelValue.store (8192);
    modWheelValue.store (0);
    // No real time is negative, so the next beforeSegment sees a difference and hands the times to
    // the engine again.
    lastAttackSeconds = lastReleaseSeconds = -1.0;
    if (stage.isPrepared())
        stage.applySettingsNow (characterSettings());
    engine.setEnvelopeOverride (-1.0, -1.0);
}

void Processor::updateEffects (int)
{
    stage.setSettings (characterSettings());
    // With no voice sounding there is nothing to glide, so the envelope times jump to their
    // targets.
    if (engine.activeVoiceCount() == 0)
        stage.snapEnvelopeTimes();
    // Emptied before the ring is drained, because queueModulation appends to this list.
    timedCount = timedCursor = 0;

    // Once an event has been dropped the wheels' true positions are unknown, so notes stop, the
    // remaining events are discarded, and modulation and the bend of all 16 channels return to
    // rest.
    if (ringOverflow.exchange (false))
    {
        engine.allNotesOff();
        ringRead.store (ringWrite.load());
        stage.setModulation (0.0);
        modWheelValue.store (0);
        pitchWheelValue.store (8192);
        for (int channel = 1; channel <= 16; ++channel)
            engine.queuePitchBend (channel, 8192, 0);
    }

    // The end is read once, so events pushed during the loop wait for the next block. The loop
    // tests for inequality because indices wrap: from 250 to 4 is ten events.
    const std::uint8_t end = ringWrite.load (std::memory_order_acquire);
    std::uint8_t read = ringRead.load();
    const auto current = generation();
    for (; read != end; ++read)
    {
        const auto& event = ring[read];
        if (event.generation != current)
            continue;
        // Editor events carry no sample position and act at the start of the block; its pitch
        // wheel bends channel 1.
        if (event.kind == 0)
            queueModulation (0, event.value);
        else if (!engine.queuePitchBend (1, event.value, 0))
            engine.allNotesOff();
    }
    // Frees the slots for the writer only after they have been read.
    ringRead.store (read, std::memory_order_release);
}

void Processor::queueModulation (int offset, int value)
{
    if (timedCount >= timedCapacity)
    {
        stage.setModulation (0.0);
        modWheelValue.store (0);
        return;
    }
    timed[(std::size_t) timedCount++] = { offset, std::clamp (value, 0, 127) };
}

bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isPitchWheel())
    {
        const int value = message.getPitchWheelValue();
        // The editor shows channel 1 alone, but the bend is queued on the channel it arrived on.
        if (message.getChannel() == 1)
            pitchWheelValue.store (value);
        return engine.queuePitchBend (message.getChannel(), value, sampleOffset);
    }
    if (message.isController() && message.getControllerNumber() == 1)
    {
        modWheelValue.store (message.getControllerValue());
        queueModulation (sampleOffset, message.getControllerValue());
    }
    return true;
}

void Processor::applyDueModulation (int position)
{
    // The cursor only moves forward, so this relies on offsets that never decrease: ring events at
    // 0 come first, then MIDI in time order. Several changes at one offset all apply and the last
    // one holds.
    while (timedCursor < timedCount && timed[(std::size_t) timedCursor].offset <= position)
        stage.setModulation (timed[(std::size_t) timedCursor++].value / 127.0);
}

int Processor::nextSegmentLength (int position, int maximum)
{
    // Applying due changes first leaves the next offset above position, so a segment is at least
    // one sample when maximum is. With changes at 0, 100 and 300, position 0 gives 100 and
    // position 100 gives 200.
    applyDueModulation (position);
    if (timedCursor < timedCount)
        return std::min (maximum, timed[(std::size_t) timedCursor].offset - position);
    return maximum;
}

void Processor::beforeSegment (int, int)
{
    const double attackSeconds = stage.attackSeconds();
    const double releaseSeconds = stage.releaseSeconds();
    // The engine is told only when a time moves. Exact comparison works because these are copies
    // of the values last handed over.
    if (attackSeconds != lastAttackSeconds || releaseSeconds != lastReleaseSeconds)
    {
        engine.setEnvelopeOverride (attackSeconds, releaseSeconds);
        lastAttackSeconds = attackSeconds;
        lastReleaseSeconds = releaseSeconds;
    }
}

void Processor::processEffects (const sampler::StereoBus* sources, std::size_t sourceCount, float* left,
                                float* right, int length, int)
{
    stage.process (sources, sourceCount, left, right, length);
}

void Processor::endBlock (int samples)
{
    // Picks up changes due by the block's end that no segment start reached; the next
    // updateEffects would clear them.
    applyDueModulation (samples);
}
} // namespace corvane::keys
