/*
 * Turns the processor's live settings into saved state, preset extras and a playback description,
 * and puts saved state and presets back. The arpeggiator steps travel as two texts, a coarse one
 * with a character per step and an exact one with the levels, and readers try the exact one first.
 * arpLevels and the arpeggiator hold the same steps and must be written together. Restoring state
 * empties both layers under the lock and requests their sounds again once it is released.
 * rebuildPresets writes the A, B and split entries that applyExtra later reads.
 */
#include "instrument/packs/PackIndex.h"
#include "instruments/qkeys/processor/Processor.h"

#include <cmath>

namespace corvane::qkeys
{
namespace lists
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
/** The embedded factory list; nothing for any other name. */
const char* embeddedPresets (const char* name, int& size)
{
    // Set before the early return, so a refused name reports a size of zero along with the null
    // pointer.
    size = 0;
    if (name == nullptr || juce::String (name) != "factorypresetsextra_json")
        return nullptr;
    return lists::getNamedResource (name, size);
}

const juce::Identifier arpStepsKey ("arpSteps");
const juce::Identifier arpLevelsKey ("arpStepLevels");
const juce::Identifier versionKey ("stateVersion");
constexpr const char* stepDigits = "123456789abcdef";

juce::Identifier soundKey (unsigned layer)
{
    return juce::Identifier (layerParamId (layer, "soundId"));
}

/** Sixteen levels from the step text; empty unless it is exactly sixteen known characters. */
std::optional<std::array<int, 16>> stepsFromText (const juce::String& text)
{
    if (text.length() != 16)
        return std::nullopt;
    std::array<int, 16> levels {};
    for (int i = 0; i < 16; ++i)
    {
        // The characters count in eights: '1' is 8, '9' is 72, 'a' is 80 and 'e' is 112. 'f'
        // breaks the pattern and gives the full 127, where another eight would stop at 120.
        const auto c = text[i];
        if (c == '.')
            levels[(std::size_t) i] = 0;
        else if (c >= '1' && c <= '9')
            levels[(std::size_t) i] = (c - '0') * 8;
        else if (c >= 'a' && c <= 'e')
            levels[(std::size_t) i] = 80 + (c - 'a') * 8;
        else if (c == 'f')
            levels[(std::size_t) i] = 127;
        else
            return std::nullopt;
    }
    return levels;
}

/** Sixteen whole levels 0..127 joined by ","; empty for anything else. */
std::optional<std::array<int, 16>> stepsFromLevels (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", "");
    // Empty text yields no parts and is refused here, which lets callers fall back to the coarse
    // text when there are no exact levels.
    if (parts.size() != 16)
        return std::nullopt;
    std::array<int, 16> levels {};
    for (int i = 0; i < 16; ++i)
    {
        const auto part = parts[i].trim();
        // The length limit comes before the conversion, so the number is at most 999 and cannot
        // overflow. Signs and decimal points fail the digit check.
        if (part.isEmpty() || part.length() > 3 || !part.containsOnly ("0123456789"))
            return std::nullopt;
        const auto value = part.getIntValue();
        if (value > 127)
            return std::nullopt;
        levels[(std::size_t) i] = value;
    }
    return levels;
}
} // namespace

// The inverse of stepsFromText, but lossy: levels 1 to 8 share '1', and 113 to 127 share 'f'.
// Level 100 gives (100 - 1) / 8 = 12, the character 'd', which reads back as 104. That is why the
// exact levels are stored beside this text.
juce::String Processor::encodeArpSteps() const
{
    juce::String text;
    for (const auto& level : arpLevels)
    {
        // Loaded once, so the zero test and the index work on the same value even if the step
        // changes meanwhile.
        const auto v = level.load();
        text << (v <= 0 ? juce::String (".")
                        : juce::String::charToString (stepDigits[std::min ((v - 1) / 8, 14)]));
    }
    return text;
}

namespace
{
juce::String levelsText (const std::array<std::atomic<int>, 16>& levels)
{
    juce::StringArray parts;
    for (const auto& level : levels)
        parts.add (juce::String (level.load()));
    return parts.joinIntoString (",");
}
} // namespace

// Takes the steps from the coarse text. If it cannot be read, the flag decides: true puts in the
// default steps, false leaves the current ones untouched.
void Processor::decodeArpSteps (const juce::String& text, bool fallBackToDefaults)
{
    auto levels = stepsFromText (text);
    if (!levels && fallBackToDefaults)
        levels = defaultArpSteps;
    if (!levels)
        return;
    for (std::size_t step = 0; step < 16; ++step)
    {
        arpLevels[step].store ((*levels)[step]);
        arpeggiator.setStep (0, (int) step, (*levels)[step]);
    }
}

// A step outside 0..15 is ignored, while a level outside 0..127 is clamped. Both texts are built
// from arpLevels, so the store has to come before the properties are set.
void Processor::setArpStep (int step, int level)
{
    if (step < 0 || step > 15)
        return;
    const auto clamped = juce::jlimit (0, 127, level);
    arpLevels[(std::size_t) step].store (clamped);
    arpeggiator.setStep (0, step, clamped);
    setStateProperty (arpStepsKey, encodeArpSteps());
    setStateProperty (arpLevelsKey, levelsText (arpLevels));
}

void Processor::getStateInformation (juce::MemoryBlock& destination)
{
    // addToSavedState takes no lock of its own to read requestedSoundId, which setStateInformation
    // replaces under this one.
    const std::scoped_lock guard (lock);
    plugin::Base::getStateInformation (destination);
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    // The copy being saved, never the live tree the message thread edits. Removed first, so they
    // follow the product's name in every save, also of a restored tree that held them already.
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        savedCopy.removeProperty (soundKey (layer), nullptr);
        if (requestedSoundId[layer].isNotEmpty())
            savedCopy.setProperty (soundKey (layer), requestedSoundId[layer], nullptr);
    }
    savedCopy.removeProperty (versionKey, nullptr);
    savedCopy.setProperty (versionKey, 2, nullptr);
}

// Lists the sounds the current settings play, with pack, total gain and key range. Modes are
// numbered as in rebuildPresets: 0 single, 1 split, 2 both layers. A layer is left out when it is
// disabled, not the one chosen in single mode, without a usable sound or pack id, or left with no
// keys.
void Processor::describePlayback (plugin::PlaybackInfo& info)
{
    info.product = "qkeys";
    const auto mode = juce::jlimit (0, 2, (int) std::lround (keyboardMode->load()));
    const auto single = juce::jlimit (0, 1, (int) std::lround (singleLayer->load()));
    const auto splitTop = (int) std::lround (slots[1].keyLow->load()) - 1;
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        const auto& slot = slots[layer];
        if (!(slot.enabled->load() > 0.5f && (mode != 0 || single == (int) layer)))
            continue;
        juce::String pack;
        double bankGain = 0.0;
        // A loaded slot is described by what it holds. Otherwise the requested sound stands in if
        // it is installed, so a layer still waiting for its engine is listed too.
        if (slot.loaded)
        {
            pack = juce::String (melodic::readPackId (slot.packFolder));
            bankGain = layerBankGainDb[layer];
        }
        else if (const auto* sound = findSound (requestedSoundId[layer]);
                 requestedSoundId[layer].isNotEmpty() && sound != nullptr && sound->installed)
        {
            pack = juce::String (melodic::readPackId (sound->packFolder));
            bankGain = sound->gainDb;
        }
        else
        {
            continue;
        }
        if (pack.isEmpty())
            continue;
        plugin::PlaybackInfo::Sound entry;
        entry.pack = pack;
        entry.gainDb = slot.gain->load() + bankGain;
        // In single mode the entry keeps its own initial key range; the key parameters count only
        // in the other two modes.
        if (mode != 0)
        {
            entry.keyLow = juce::jlimit (0, 127, (int) std::lround (slot.keyLow->load()));
            entry.keyHigh = juce::jlimit (0, 127, (int) std::lround (slot.keyHigh->load()));
            // Layer A ends one key below B's lowest: with B from 55, an A range up to 127 is cut
            // to 54. With B from 0 the top becomes -1, and the next check drops A.
            if (mode == 1 && layer == 0)
                entry.keyHigh = std::min (entry.keyHigh, splitTop);
        }
        if (entry.keyHigh < entry.keyLow)
            continue;
        info.sounds.push_back (entry);
    }
    if (info.sounds.empty())
        info.product = {};
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data the base refuses changes nothing: the layers keep playing what they play.
    if (!stateTreeOf (data, sizeInBytes).isValid())
        return;
    plugin::Base::setStateInformation (data, sizeInBytes);
    // Keeps the old engines alive past the locked block, so they are destroyed without holding the
    // lock.
    std::array<std::unique_ptr<melodic::Engine>, 2> old;
    {
        const std::scoped_lock guard (lock);
        suspendAudio();
        for (unsigned layer = 0; layer < 2; ++layer)
        {
            // Read after the base has restored the tree, so these are the ids of the new state.
            requestedSoundId[layer] = stateProperty (soundKey (layer)).toString();
            ++requestSerial[layer];
            pending[layer] = false;
            lastLayerRequest[layer] = {};
            applyKeyRange[layer] = false;
            old[layer] = std::move (slots[layer].engine);
            resetSlot (slots[layer]);
            emptyLayer (layer);
        }
        recountPending();
        setStateProperty (versionKey, 2);
        panic();
        discardKeyboardQueue();
        // The exact levels first; the coarse step text, then the defaults, when they are not there.
        if (const auto exact = stepsFromLevels (stateProperty (arpLevelsKey).toString()))
        {
            for (std::size_t step = 0; step < 16; ++step)
            {
                arpLevels[step].store ((*exact)[step]);
                arpeggiator.setStep (0, (int) step, (*exact)[step]);
            }
        }
        else
        {
            // With the fallback on, unreadable text gives the defaults, so no steps of the
            // previous state survive a restore.
            decodeArpSteps (stateProperty (arpStepsKey).toString(), true);
        }
        settleGains();
        audioSuspended.store (false);
    }
    for (auto& engine : old)
        engine.reset();
    // Both requests wait until the lock is released and the old engines are gone; the ids were set
    // above.
    requestLayer (0);
    requestLayer (1);
    syncEnsembles();
}

// Collects what a preset needs beyond its parameter values. Only the sound ids need the lock, as
// the step levels are atomics. No "split" entry is written, so applying this result leaves the key
// parameters alone.
juce::var Processor::captureExtra()
{
    auto* extra = new juce::DynamicObject();
    {
        const std::scoped_lock guard (lock);
        extra->setProperty ("A", requestedSoundId[0]);
        extra->setProperty ("B", requestedSoundId[1]);
    }
    extra->setProperty (arpStepsKey, encodeArpSteps());
    extra->setProperty (arpLevelsKey, levelsText (arpLevels));
    return juce::var (extra);
}

// Applies only the entries it finds. Presets from rebuildPresets carry no steps, so loading one
// keeps the current arpeggiator pattern.
void Processor::applyExtra (const juce::var& extra)
{
    bool stepsChanged = false;
    if (const auto exact = stepsFromLevels (extra.getProperty (arpLevelsKey, {}).toString()))
    {
        for (std::size_t step = 0; step < 16; ++step)
        {
            arpLevels[step].store ((*exact)[step]);
            arpeggiator.setStep (0, (int) step, (*exact)[step]);
        }
        stepsChanged = true;
    }
    else if (const auto steps = extra.getProperty (arpStepsKey, {});
             steps.isString() && stepsFromText (steps))
    {
        // The text was already checked in the condition, so this always sets the steps and
        // stepsChanged stays truthful.
        decodeArpSteps (steps.toString(), false);
        stepsChanged = true;
    }
    if (stepsChanged)
    {
        // Both texts are rewritten from the live levels, so they agree whichever one was read.
        setStateProperty (arpStepsKey, encodeArpSteps());
        setStateProperty (arpLevelsKey, levelsText (arpLevels));
    }
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        const auto id = extra.getProperty (layer == 0 ? "A" : "B", {}).toString();
        // An empty id, as written for an absent layer, keeps the current sound. An id already
        // chosen is not chosen again.
        if (id.isNotEmpty() && id != soundIdOf (layer))
            chooseSound (layer, id);
    }
    if (extra.hasProperty ("split"))
    {
        // A missing or negative value means no split. A split of 55 starts layer B at 55 and ends
        // layer A at 54.
        const auto split = (int) extra.getProperty ("split", -1);
        if (split >= 0)
        {
            setKeyParameter ("layerB.keyLow", split);
            setKeyParameter ("layerA.keyHigh", split - 1);
        }
    }
}

void Processor::rebuildPresets()
{
    if (library == nullptr)
        return;
    const auto scanned = banksCopy();
    auto& state = parameterState();
    const char* const amounts[] { "fx.space.preDelay", "fx.space.size",   "fx.space.damping",
                                  "fx.space.mix",      "fx.delay.time",   "fx.delay.feedback",
                                  "fx.delay.mix",      "fx.motion.rate",  "fx.motion.depth",
                                  "fx.motion.spread",  "fx.motion.mix",   "fx.comp.amount",
                                  "fx.comp.attack",    "fx.comp.release", "fx.comp.mix" };
    std::vector<presets::Preset> records;
    for (const auto& bank : scanned)
        for (const auto& preset : bank.presets)
        {
            presets::Preset record;
            record.name = juce::String (preset.name);
            record.category = juce::String (preset.category);
            auto* extra = new juce::DynamicObject();
            // Knob positions for a layer without its own, as fractions: the 0.5 becomes 50 in the
            // parameter's units.
            const float defaults[2][4] { { 0.5f, 0.5f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.0f, 0.0f } };
            for (unsigned layer = 0; layer < 2; ++layer)
            {
                const auto& p = layer == 0 ? preset.layerA : preset.layerB;
                record.values[layerParamId (layer, "enabled")] = p.present && p.enabled ? 1.0f : 0.0f;
                record.values[layerParamId (layer, "gain")] = p.present ? (float) p.gainDb : 0.0f;
                for (unsigned k = 0; k < 4; ++k)
                    record.values[layerKnobId (layer, k)] =
                        (p.hasKnobs ? p.knobs[k] : defaults[layer][k]) * 100.0f;
                extra->setProperty (layer == 0 ? "A" : "B",
                                    p.present ? juce::String (p.sound) : juce::String());
            }
            for (const auto* id : amounts)
                if (auto* parameter = state.getParameter (id))
                {
                    // Sets the amount to 45 percent of the parameter's range, snapped to a legal
                    // value. The effects are switched off below, but their amounts no longer
                    // depend on what was loaded before.
                    const auto& range = parameter->getNormalisableRange();
                    record.values[id] = range.snapToLegalValue (range.convertFrom0to1 (0.45f));
                }
            for (const auto* id :
                 { "fx.space.enabled", "fx.delay.enabled", "fx.motion.enabled", "fx.comp.enabled" })
                record.values[id] = 0.0f;
            // Any mode other than "single" or "split" counts as both layers.
            record.values["keyboardMode"] = preset.mode == "single"  ? 0.0f
                                            : preset.mode == "split" ? 1.0f
                                                                     : 2.0f;
            record.values["singleLayer"] = preset.singleLayer == "B" ? 1.0f : 0.0f;
            extra->setProperty ("split", preset.mode == "split" ? preset.splitKey : -1);
            record.extra = juce::var (extra);
            records.push_back (std::move (record));
        }
    // The old factory entries go first, otherwise every rescan would list them again. Bank presets
    // are added before the embedded list, which sets their order.
    library->removeFactoryPresets();
    library->addFactoryPresets (records);
    const auto embedded = presets::factoryPresetResources (embeddedPresets);
    library->addFactoryLists ({}, embedded.extra, {});
}
} // namespace corvane::qkeys
