/*
 * Builds the parameters and the processor's starting state, answers the message thread's questions
 * about layers and banks, and passes notes and slot changes across to the audio thread. The
 * constructor caches pointers to the parameters' atomics, scans the banks, picks a starting sound
 * for the layers and starts the loader thread last. Status queries copy slot and bank data out
 * under the lock. Changing a slot takes more: the lock, then suspendAudio(), the edit, and
 * audioSuspended back to false, as in clearLayer(). Keyboard notes bypass the lock through a ring
 * buffer.
 */
#include "instruments/qkeys/processor/Processor.h"

#include "instruments/qkeys/bank/BankScan.h"
#include "instruments/qkeys/loading/Loader.h"
#include "plugin/settings/SettingsPage.h"

#include <cmath>

namespace corvane::qkeys
{
namespace
{
// Index k means the same knob here, in the name tables and in the defaults of createLayout().
// layerKnobId() builds parameter ids from these suffixes, so changing one changes the parameter's
// id.
const char* const layerAKnobs[] { "tone", "body", "hammer", "space" };
const char* const layerBKnobs[] { "color", "motion", "attack", "shine" };
const char* const layerAKnobNames[] { "Tone", "Body", "Hammer", "Space" };
const char* const layerBKnobNames[] { "Color", "Motion", "Attack", "Shine" };
// The constructor puts these 19 ids after the 8 of performanceIds, which fills the 27 entries of
// performanceParameters exactly. Another id needs a larger array, and inserting one shifts the
// index of those behind it.
const char* const effectIds[] {
    "fx.space.enabled", "fx.space.preDelay", "fx.space.size",     "fx.space.damping", "fx.space.mix",
    "fx.delay.enabled", "fx.delay.time",     "fx.delay.feedback", "fx.delay.mix",     "fx.motion.enabled",
    "fx.motion.rate",   "fx.motion.depth",   "fx.motion.spread",  "fx.motion.mix",    "fx.comp.enabled",
    "fx.comp.amount",   "fx.comp.attack",    "fx.comp.release",   "fx.comp.mix",
};
const char* const performanceIds[] { "performanceMode", "character", "dynamics", "width",
                                     "drive",           "air",       "punch",    "bloom" };
// The constructor's loop runs to arpParameters.size(), so this table must hold at least that many
// ids, in the order of that array.
const char* const arpIds[] { "arp.on",      "arp.rate", "arp.swing", "arp.direction",
                             "arp.octaves", "arp.gate", "arp.tempo", "arp.follow" };
// From -1 (left) to 1 (right) in ensemble order: Strings and Brass sit opposite each other, Choir
// and Hits in the centre.
constexpr float ensemblePan[] { -0.35f, 0.35f, 0.0f, 0.0f };
constexpr int ensembleDetuneCents[] { 4, -4, 3, 0 };

/** Decimals a value is shown with: whole for a step of 1 or more, two for finer than 0.1. */
int decimalsFor (float interval)
{
    if (interval >= 1.0f)
        return 0;
    // An interval of 0 stands for a continuous range and must not pass as a fine step. It falls
    // through to one decimal, like 0.5, while the motion rate's 0.01 gets two.
    if (interval > 0.0f && interval < 0.1f)
        return 2;
    return 1;
}

void addNumber (Processor::ParameterList& layout, const juce::String& id, const juce::String& name,
                float minimum, float maximum, float interval, float defaultValue, const juce::String& unit,
                float skew = 1.0f)
{
    const auto decimals = decimalsFor (interval);
    // The text functions outlive this call, so they capture decimals and unit by value. Parsing
    // reads the leading number and ignores what follows, so the displayed "-6.0 dB" reads back as
    // -6.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (unit)
                          .withStringFromValueFunction (
                              [decimals, unit] (float value, int)
                              {
                                  auto text = juce::String (value, decimals);
                                  // At one decimal -0.04 prints as "-0.0"; nothing remains once
                                  // signs, zeros and points are removed, so the sign goes. "-0.5"
                                  // leaves "5" and keeps it.
                                  if (text.startsWith ("-") && text.removeCharacters ("-0.").isEmpty())
                                      text = text.substring (1); // no "-0.0"
                                  return unit.isEmpty() ? text : text + " " + unit;
                              })
                          .withValueFromStringFunction ([] (const juce::String& text)
                                                        { return text.trimStart().getFloatValue(); });
    layout.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (minimum, maximum, interval, skew),
        defaultValue, attributes));
}

void addInt (Processor::ParameterList& layout, const juce::String& id, const juce::String& name, int minimum,
             int maximum, int defaultValue)
{
    layout.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum,
                                                                 maximum, defaultValue));
}

void addOnOff (Processor::ParameterList& layout, const juce::String& id, const juce::String& name, bool on)
{
    layout.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, on));
}

void addChoice (Processor::ParameterList& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name,
                                                                    choices, defaultIndex));
}

juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace

std::vector<juce::File> defaultFactoryRoots()
{
    // This folder is put in first and unconditionally, so front() below is valid.
    std::vector<juce::File> folders { userDataFolder().getChildFile ("Corvane").getChildFile (
        "factory-library") };
    const auto suite = plugin::factoryLibraryFolder();
    // An empty File means there is no suite folder to add, and the comparison keeps one folder
    // from being listed twice.
    if (suite != juce::File() && suite != folders.front())
        folders.push_back (suite);
    return folders;
}

std::vector<juce::File> bankRoots()
{
    if (const auto* value = std::getenv ("CORVANE_QKEYS_BANK_ROOTS"))
    {
        std::vector<juce::File> folders;
        juce::StringArray tokens;
        tokens.addTokens (juce::String::fromUTF8 (value), ":", "");
        // Empty tokens are skipped, so "/a::/b" gives two folders and a variable set to nothing
        // gives an empty list.
        for (const auto& token : tokens)
            if (token.isNotEmpty())
                folders.push_back (juce::File (token));
        return folders;
    }
    auto folders = defaultFactoryRoots();
    folders.push_back (userDataFolder().getChildFile ("qKeys").getChildFile ("banks"));
    return folders;
}

juce::String layerParamId (unsigned layer, const juce::String& suffix)
{
    return (layer == 0 ? "layerA." : "layerB.") + suffix;
}

juce::String layerKnobId (unsigned layer, unsigned knob)
{
    // Clamping first keeps the table lookup in range. Only layer 1 reads the B table, so a layer
    // above 1 gets an A id here, although layerParamId() by itself would prefix it with "layerB.".
    const auto k = knob > 3 ? 0 : knob;
    return layer == 1 ? layerParamId (1, layerBKnobs[k]) : layerParamId (0, layerAKnobs[k]);
}

juce::String shortName (const juce::String& text)
{
    // For example "corvane.keys.grand" becomes "grand".
    if (text.startsWith ("corvane.") && text.contains ("."))
        return text.fromLastOccurrenceOf (".", false, false);
    return text;
}

juce::String ensembleKey (unsigned ensemble)
{
    // These keys form the ids "ens.<key>.on" in createLayout() and the constructor, and presetIds
    // spells the same ids out, so the places must change together.
    const char* const keys[] { "strings", "brass", "choir", "hits" };
    return ensemble < 4 ? keys[ensemble] : "";
}

juce::String ensembleName (unsigned ensemble)
{
    const char* const names[] { "Strings", "Brass", "Choir", "Hits" };
    return ensemble < 4 ? names[ensemble] : "";
}

juce::StringArray ensembleVariants (unsigned ensemble)
{
    switch (ensemble)
    {
        case 0:
        case 1:
            return { "Full" };
        case 2:
            // Same names in the same order as the "ens.choir.variant" parameter, so an index means
            // the same voice in both.
            return { "Ah", "Mm", "Oo" };
        case 3:
            return { "Cinematic" };
        default:
            return {};
    }
}

int mapVelocity (int velocity, double curve)
{
    if (velocity < 1)
        return 0;
    // The exponent runs from 0.5 at curve 0 through 1 at 0.5 to 2 at 1. Velocity 64 becomes 90 at
    // curve 0, stays 64 in the middle and becomes 32 at curve 1.
    const auto e = std::pow (2.0, 2.0 * juce::jlimit (0.0, 1.0, curve) - 1.0);
    if (std::abs (e - 1.0) <= 0.001)
        return velocity;
    const auto v = std::round (std::pow (std::min (velocity, 127) / 127.0, e) * 127.0);
    // The floor of 1 keeps a soft note a note: velocity 1 at curve 1 rounds to 0, which MIDI reads
    // as a note-off.
    return juce::jlimit (1, 127, (int) v);
}

// Runs as an argument to the base constructor, before this class's members exist, hence static and
// without member access. The ids added here must cover those the constructor looks up, since
// getRawParameterValue() returns null for an unknown one.
Processor::ParameterList Processor::createLayout()
{
    ParameterList layout;
    addNumber (layout, "output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB");
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        const juce::String display = layer == 0 ? "Layer A" : "Layer B";
        addOnOff (layout, layerParamId (layer, "enabled"), display + " enabled", true);
        addNumber (layout, layerParamId (layer, "gain"), display + " gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB");
        // The default ranges meet without overlapping: A has keys 12 to 59, B has 60 to 108.
        addInt (layout, layerParamId (layer, "keyLow"), display + " key low", 0, 127, layer == 0 ? 12 : 60);
        addInt (layout, layerParamId (layer, "keyHigh"), display + " key high", 0, 127,
                layer == 0 ? 59 : 108);
        // Rows are layers and columns follow the knob tables, so A starts with tone and body at 50
        // and B with color at 50.
        const float defaults[2][4] { { 50.0f, 50.0f, 0.0f, 0.0f }, { 50.0f, 0.0f, 0.0f, 0.0f } };
        for (unsigned k = 0; k < 4; ++k)
            addNumber (layout, layerKnobId (layer, k),
                       display + " " + (layer == 0 ? layerAKnobNames[k] : layerBKnobNames[k]), 0.0f, 100.0f,
                       0.1f, defaults[layer][k], "%");
    }
    // A choice parameter's value is an index into its list, so reordering the names changes what a
    // stored value selects. Index 2 makes Layer the default.
    addChoice (layout, "keyboardMode", "Keyboard mode", { "Single", "Split", "Layer" }, 2);
    addChoice (layout, "singleLayer", "Single layer", { "A", "B" }, 0);
    addInt (layout, "octave", "Octave", -2, 2, 0);
    addOnOff (layout, "latch", "Latch", false);
    addChoice (layout, "performanceMode", "Performance mode", { "Piano", "Synth", "Orchestral", "Energy" },
               0);
    addNumber (layout, "character", "Character", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addNumber (layout, "dynamics", "Dynamics", 0.0f, 100.0f, 0.5f, 50.0f, "%");
    addNumber (layout, "width", "Width", 0.0f, 200.0f, 0.5f, 100.0f, "%");
    for (const auto* id : { "drive", "air", "punch", "bloom" })
    {
        const juce::String text (id);
        addNumber (layout, text, text.substring (0, 1).toUpperCase() + text.substring (1), 0.0f, 100.0f, 0.5f,
                   0.0f, "%");
    }
    addOnOff (layout, "fx.space.enabled", "Space", false);
    addNumber (layout, "fx.space.preDelay", "Space pre-delay", 0.0f, 200.0f, 0.5f, 0.0f, "ms");
    addNumber (layout, "fx.space.size", "Space size", 0.0f, 100.0f, 0.5f, 50.0f, "%");
    addNumber (layout, "fx.space.damping", "Space damping", 0.0f, 100.0f, 0.5f, 50.0f, "%");
    addNumber (layout, "fx.space.mix", "Space mix", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addOnOff (layout, "fx.delay.enabled", "Delay", false);
    addNumber (layout, "fx.delay.time", "Delay time", 50.0f, 1000.0f, 1.0f, 375.0f, "ms");
    addNumber (layout, "fx.delay.feedback", "Delay feedback", 0.0f, 90.0f, 0.5f, 35.0f, "%");
    addNumber (layout, "fx.delay.mix", "Delay mix", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addOnOff (layout, "fx.motion.enabled", "Motion", false);
    // A skew below 1 gives the low values more of the control's travel: at 0.4 the middle position
    // is about 1.46 Hz, not the 4 Hz of a linear range.
    addNumber (layout, "fx.motion.rate", "Motion rate", 0.05f, 8.0f, 0.01f, 0.8f, "Hz", 0.4f);
    addNumber (layout, "fx.motion.depth", "Motion depth", 0.0f, 100.0f, 0.5f, 50.0f, "%");
    addNumber (layout, "fx.motion.spread", "Motion spread", 0.0f, 100.0f, 0.5f, 60.0f, "%");
    addNumber (layout, "fx.motion.mix", "Motion mix", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addOnOff (layout, "fx.comp.enabled", "Comp", false);
    addNumber (layout, "fx.comp.amount", "Comp amount", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addNumber (layout, "fx.comp.attack", "Comp attack", 1.0f, 100.0f, 1.0f, 10.0f, "ms", 0.5f);
    addNumber (layout, "fx.comp.release", "Comp release", 20.0f, 1000.0f, 1.0f, 150.0f, "ms", 0.5f);
    // The mix starts at 100 here and the amount at 0, the reverse of space, delay and motion,
    // whose mix starts at 0.
    addNumber (layout, "fx.comp.mix", "Comp mix", 0.0f, 100.0f, 0.5f, 100.0f, "%");
    addOnOff (layout, "arp.on", "Arpeggiator", false);
    addChoice (layout, "arp.rate", "Arpeggiator rate", { "1/4", "1/8", "1/16", "1/32" }, 1);
    addNumber (layout, "arp.swing", "Arpeggiator swing", 0.0f, 100.0f, 0.5f, 0.0f, "%");
    addChoice (layout, "arp.direction", "Arpeggiator direction",
               { "Up", "Down", "Up Down", "Random", "As Played" }, 0);
    addInt (layout, "arp.octaves", "Arpeggiator octaves", 1, 3, 1);
    addNumber (layout, "arp.gate", "Arpeggiator gate", 10.0f, 100.0f, 1.0f, 80.0f, "%");
    addNumber (layout, "arp.tempo", "Arpeggiator tempo", 40.0f, 240.0f, 1.0f, 120.0f, "BPM");
    addOnOff (layout, "arp.follow", "Arpeggiator follows host", true);
    for (unsigned e = 0; e < 4; ++e)
        addOnOff (layout, "ens." + ensembleKey (e) + ".on", ensembleName (e) + " ensemble", false);
    addChoice (layout, "ens.choir.variant", "Choir voice", { "Ah", "Mm", "Oo" }, 0);
    return layout;
}

Processor::Processor (std::vector<juce::File> bankRootFolders)
    : plugin::Base ("qKeys", createLayout(), true, 0, nullptr, false)
    , roots (std::move (bankRootFolders))
{
    auto& state = parameterState();
    // The returned pointers lead to the parameters' atomics. Looking them up once lets later code
    // read values without searching by id.
    const auto raw = [&state] (const juce::String& id) { return state.getRawParameterValue (id); };
    outputParameter = raw ("output");
    keyboardMode = raw ("keyboardMode");
    singleLayer = raw ("singleLayer");
    octave = raw ("octave");
    latch = raw ("latch");
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        auto& slot = slots[layer];
        slot.enabled = raw (layerParamId (layer, "enabled"));
        slot.gain = raw (layerParamId (layer, "gain"));
        slot.keyLow = raw (layerParamId (layer, "keyLow"));
        slot.keyHigh = raw (layerParamId (layer, "keyHigh"));
        for (unsigned k = 0; k < 4; ++k)
            slot.knobs[k] = raw (layerKnobId (layer, k));
        slot.tone.setLayer ((int) layer);
        slot.display = "Empty slot / Test tone";
    }
    // One running index across both loops: the performance ids take 0 to 7, the effect ids 8 to
    // 26. Position is the sole link between an entry and its id.
    std::size_t next = 0;
    for (const auto* id : performanceIds)
        performanceParameters[next++] = raw (id);
    for (const auto* id : effectIds)
        performanceParameters[next++] = raw (id);
    for (std::size_t i = 0; i < arpParameters.size(); ++i)
        arpParameters[i] = raw (arpIds[i]);

    // The pattern is held twice, in the atomics that arpStep() reads and inside the arpeggiator,
    // and both copies must start out equal.
    for (std::size_t step = 0; step < 16; ++step)
    {
        arpLevels[step].store (defaultArpSteps[step]);
        arpeggiator.setStep (0, (int) step, defaultArpSteps[step]);
    }

    for (unsigned e = 0; e < 4; ++e)
    {
        // Slots 0 and 1 are the layers, so ensemble e lives in slot e + 2.
        auto& slot = slots[e + 2];
        slot.on = raw ("ens." + ensembleKey (e) + ".on");
        // Constant-power pan scaled by the square root of 2, so the centre gives a gain of 1 on
        // both sides. Strings at -0.35 get about 1.23 left and 0.69 right.
        const auto angle = (ensemblePan[e] + 1.0) * juce::MathConstants<double>::pi / 4.0;
        slot.panLeft = (float) (std::cos (angle) * 1.4142135);
        slot.panRight = (float) (std::sin (angle) * 1.4142135);
        // Converts cents to pitch-bend units, with 8192 units for 200 cents: 4 cents become 164
        // units, 3 become 123.
        slot.detune = (int) std::lround (ensembleDetuneCents[e] * 8192.0 / 200.0);
    }
    choirVariant = raw ("ens.choir.variant");
    clearHeldNotes();

    // The parameters a preset carries. Output, octave, latch and the arpeggiator's parameters are
    // not in the list. It has to be complete before the ParameterSet below is built from it.
    presetIds = { "keyboardMode", "singleLayer", "ens.strings.on",   "ens.brass.on",
                  "ens.choir.on", "ens.hits.on", "ens.choir.variant" };
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        for (const auto* suffix : { "enabled", "gain", "keyLow", "keyHigh" })
            presetIds.push_back (layerParamId (layer, suffix));
        for (unsigned k = 0; k < 4; ++k)
            presetIds.push_back (layerKnobId (layer, k));
    }
    for (const auto* id : performanceIds)
        presetIds.push_back (id);
    for (const auto* id : effectIds)
        presetIds.push_back (id);

    library = std::make_unique<presets::PresetLibrary> (presets::ParameterSet (state, presetIds), "qKeys");
    // Whatever a preset holds beyond these parameters goes through this pair: captureExtra()
    // supplies it and applyExtra() takes it back.
    library->onExtra = [this] (const juce::var& extra) { applyExtra (extra); };
    library->extraProvider = [this] { return captureExtra(); };

    // Has to come before the search below, which finds nothing while banks is empty.
    rescanBanks();

    {
        const std::scoped_lock guard (lock);
        // Layer A looks for a "Grand", layer B for a "Pad". The isEmpty() test makes the first
        // installed match win, and a layer without a match keeps its empty request.
        const char* const wanted[] { "Grand", "Pad" };
        for (unsigned layer = 0; layer < 2; ++layer)
            for (const auto& bank : banks)
                for (const auto& sound : bank.sounds)
                    if (requestedSoundId[layer].isEmpty() && sound.installed &&
                        sound.category == wanted[layer])
                    {
                        requestedSoundId[layer] = juce::String (sound.id);
                        applyKeyRange[layer] = true;
                    }
    }

    // Comes last because the thread can reach the processor as soon as it starts, so the slots,
    // requests and library must be in place by then.
    loader = std::make_unique<Loader> (*this);
    loader->startThread();
}

Processor::~Processor()
{
    // The loader works on this object, so it goes while the slots, the banks and the lock still
    // exist.
    loader.reset();
}

juce::Thread* Processor::loaderThread() const
{
    return loader.get();
}

juce::String Processor::soundIdOf (unsigned layer) const
{
    // Returns the requested sound, which can be ahead of the slot: right after construction an id
    // may be set here while layerStatus() still reports an empty soundId.
    const std::scoped_lock guard (lock);
    return layer < 2 ? requestedSoundId[layer] : juce::String();
}

Processor::LayerStatus Processor::layerStatus (unsigned layer) const
{
    LayerStatus status;
    // Indices 2 to 5 would be valid in slots but belong to ensembles, so they get a default status
    // instead.
    if (layer >= 2)
        return status;
    // One lock over the whole copy, so that the fields describe the same moment.
    const std::scoped_lock guard (lock);
    const auto& slot = slots[layer];
    status.packFolder = slot.packFolder == juce::File() ? juce::String() : slot.packFolder.getFullPathName();
    status.name = slot.name;
    status.display = slot.display;
    status.soundId = slot.soundId;
    status.category = slot.category;
    status.message = slot.message;
    status.loaded = slot.loaded;
    status.pending = pending[layer];
    status.sourceCount = slot.sourceCount;
    return status;
}

std::vector<Bank> Processor::banksCopy() const
{
    const std::scoped_lock guard (lock);
    return banks;
}

std::vector<Processor::SoundChoice> Processor::soundChoices (unsigned layer) const
{
    // Layers other than 0 count as B here; chooseFirstOfCategory() rejects those above 1
    // beforehand. Sounds that are not installed are listed too, marked by their flag.
    const auto letter = layer == 0 ? 'A' : 'B';
    std::vector<SoundChoice> choices;
    const std::scoped_lock guard (lock);
    for (const auto& bank : banks)
        for (const auto& sound : bank.sounds)
            if (sound.slot == letter)
                choices.push_back ({ juce::String (sound.id), juce::String (sound.name),
                                     juce::String (sound.category), juce::String (bank.id),
                                     sound.installed });
    return choices;
}

std::optional<juce::String> Processor::chooseFirstOfCategory (unsigned layer, const juce::String& category)
{
    if (layer > 1)
        return juce::String ("Unknown layer");
    // Walks a copy, so the lock is already released when chooseSound() runs. The first installed
    // match decides: if choosing it fails, its message is returned and no later sound is tried.
    for (const auto& choice : soundChoices (layer))
        if (choice.installed && choice.category == category)
        {
            const auto result = chooseSound (layer, choice.id);
            return result.message.isEmpty() ? std::nullopt : std::optional<juce::String> (result.message);
        }
    return "No installed sound for " + category;
}

std::vector<juce::String> Processor::warnings() const
{
    const std::scoped_lock guard (lock);
    return bankWarnings;
}

std::uint64_t Processor::layerSampleBytesOf (unsigned layer) const
{
    const std::scoped_lock guard (lock);
    return layer < 2 ? layerSampleBytes[layer] : 0;
}

float Processor::ensemblePanGain (unsigned ensemble, bool right) const
{
    if (ensemble >= 4)
        return 0.0f;
    // Read without the lock, as these are fixed values the constructor computed.
    return right ? slots[ensemble + 2].panRight : slots[ensemble + 2].panLeft;
}

int Processor::ensembleDetune (unsigned ensemble) const
{
    return ensemble < 4 ? slots[ensemble + 2].detune : 0;
}

// Writer side of a ring buffer with a single writer: two simultaneous calls would claim the same
// entry. The counters keep rising and the remainder picks the entry, so event 256 reuses entry 0.
void Processor::queueKeyboardNote (int note, float velocity, bool release)
{
    const auto w = queueWrite.load (std::memory_order_relaxed);
    const auto r = queueRead.load (std::memory_order_acquire);
    // Full once 256 events are unread. The new event is dropped and queueReset raised, so entries
    // still waiting to be read are not overwritten.
    if (w - r > (std::uint64_t) keyboardQueueSize - 1)
    {
        queueReset.exchange (true);
        return;
    }
    auto& entry = keyboardQueue[(std::size_t) (w % keyboardQueueSize)];
    entry.note = note;
    // The fraction is cut off, not rounded: 0.5 gives 63 and 1.0 gives 127.
    entry.velocity = juce::jlimit (0, 127, (int) (velocity * 127.0f));
    entry.release = release;
    // Stored after the entry's fields with release order, so a reader that acquires the new count
    // also sees the finished entry.
    queueWrite.store (w + 1, std::memory_order_release);
}

std::optional<juce::String> Processor::clearLayer (unsigned layer, const juce::String& requested)
{
    if (layer >= 2)
        return juce::String ("Unknown layer");
    // Declared before the guard, so it is destroyed after the guard on every way out, and the
    // engine is not freed under the lock.
    std::unique_ptr<melodic::Engine> old;
    std::unique_lock guard (lock);
    suspendAudio();
    // A non-empty request leaves the layer as it is and returns the text to show. The suspension
    // is a plain flag with no scope to end it, so this exit has to clear it by hand.
    if (requested.isNotEmpty())
    {
        audioSuspended.store (false);
        return juce::String ("No qKeys sound bank is available. Built-in test tone is active.");
    }
    try
    {
        // The new serial lets a load begun under the old one be recognised as outdated. Pending is
        // cleared before the recount so that pendingLoads() no longer includes this layer.
        ++requestSerial[layer];
        pending[layer] = false;
        lastLayerRequest[layer] = {};
        recountPending();
        // Taken out of the slot, not deleted here, so that freeing its memory does not prolong the
        // silence.
        old = std::move (slots[layer].engine);
        resetSlot (slots[layer]);
        requestedSoundId[layer] = {};
        emptyLayer (layer);
        // Under the base's key lock, so a save on the host's thread never copies a half-changed tree.
        removeStateProperty (juce::Identifier (layerParamId (layer, "packPath")));
        removeStateProperty (juce::Identifier (layerParamId (layer, "soundId")));
        setStateProperty ("stateVersion", 2);
        panic();
        discardKeyboardQueue();
    }
    catch (const std::exception& failure)
    {
        // Without this a failure would leave the flag set and later blocks silent.
        audioSuspended.store (false);
        guard.unlock();
        return juce::String (failure.what());
    }
    audioSuspended.store (false);
    guard.unlock();
    // Freed at this point, with audio running again and the lock released.
    old.reset();
    return std::nullopt;
}

// Clears what the layer reports about its sound, not the engine, the voices or the requested id,
// which clearLayer() handles itself. The caller holds the lock with audio suspended.
void Processor::emptyLayer (unsigned layer)
{
    auto& slot = slots[layer];
    layerBankGainDb[layer] = 0.0f;
    layerSampleBytes[layer] = 0;
    slot.packFolder = juce::File();
    slot.name = slot.soundId = slot.category = slot.message = {};
    slot.loaded = false;
    slot.sourceCount = 0;
    slot.display = "Empty slot / Test tone";
}

// Skips the unread notes by moving the read counter up to the write counter, and ends with the
// overflow flag down. The read counter belongs to the audio side, so audio must be suspended.
void Processor::discardKeyboardQueue()
{
    queueReset.store (true);
    queueRead.store (queueWrite.load());
    queueReset.store (false);
}

// Returns once no block is running; the caller must clear the flag afterwards. It sleeps while
// waiting, and a call from inside a block would wait for itself.
void Processor::suspendAudio()
{
    // The flag goes up before the wait: in the other order a block could begin using the slots
    // just after the count was seen at zero.
    audioSuspended.store (true);
    while (blocksInFlight.load() != 0)
        juce::Thread::sleep (1);
}

// Counts afresh from the flags, so the total cannot drift from them: one layer and one ensemble
// pending give 2. The flags are plain bools, so the caller holds the lock, while pendingLoads()
// reads the atomic without it.
void Processor::recountPending()
{
    int count = 0;
    for (const auto flag : pending)
        count += flag ? 1 : 0;
    pendingCount.store (count);
}
} // namespace corvane::qkeys
