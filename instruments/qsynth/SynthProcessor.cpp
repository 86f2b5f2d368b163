/*
 * Connects the host, the editor and the presets to the synth engine and the effects. Each block
 * reads the parameters afresh, applies the editor's wheels and queued keyboard notes, renders the
 * engine in pieces between MIDI events, runs the effects on a stereo output and publishes held
 * notes and voice counts through atomics. Other threads do not touch the engine for notes or
 * presets: they fill the keyboard ring or set request values, which processBlock picks up. State
 * restore and preset choice end by raising resetRequest, so the next block starts from cleared
 * voices.
 */
#include "instruments/qsynth/SynthProcessor.h"

#include "instruments/qsynth/SynthPresets.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "plugin/presets/ParameterSet.h"

#include <algorithm>
#include <cmath>

namespace corvane::synth
{
namespace
{
const juce::Identifier presetNameKey ("presetName");
const juce::Identifier voiceGainKey ("voiceGain");
// Saved with the state, so that a restore can tell whether the Master value still needs the
// correction in setStateInformation.
constexpr int currentVoiceGain = 2;
/** A state saved before the output staging of voiceGain 2 sounded 12.0412 dB (a factor of 4) softer. */
constexpr float oldStagingDb = 12.0412f;

std::vector<juce::String> tableIds()
{
    std::vector<juce::String> ids;
    for (std::size_t i = 0; i < parameterCount; ++i)
        ids.emplace_back (parameterTable()[i].id);
    return ids;
}

bool on (const std::atomic<float>* value)
{
    // A value that is not a number compares false and reads as off.
    return value->load (std::memory_order_relaxed) > 0.5f;
}

float plain (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

/** A choice truncated to its index; a value that is not finite takes the fallback. */
std::int32_t index (const std::atomic<float>* value, std::int32_t fallback)
{
    const float v = plain (value);
    // The clamp comes before the cast because converting a float outside the integer's range is
    // undefined. The cast drops the fraction, so 1.9 becomes 1.
    return std::isfinite (v) ? (std::int32_t) std::clamp (v, -1000.0f, 1000.0f) : fallback;
}
} // namespace

Processor::Processor()
    : Base ("qSynth", layout(), true, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    for (std::size_t i = 0; i < parameterCount; ++i)
    {
        // The pointers are looked up once and stored in table order, which lets the audio thread
        // read a parameter by index without searching for its id.
        values[i] = state.getRawParameterValue (parameterTable()[i].id);
        jassert (values[i] != nullptr);
    }
    library = presets::makeFactoryLibrary (presets::ParameterSet (state, tableIds()), "qSynth",
                                           mainFactoryPresets(), findPresetResource);
    // Captured while the parameters still hold their defaults; currentPresetLabel compares against
    // this to tell an untouched instrument from an edited one.
    startValues = library->parameters.capture();
    setStateProperty (presetNameKey, "Ambient Motion");
    setStateProperty (voiceGainKey, currentVoiceGain);
}

Processor::~Processor() = default;

// The indices are row positions in the parameter table and must follow any change of its order.
// The default settings in d serve only as fallbacks for choices that are not finite.
VoiceSettings Processor::readVoiceSettings() const noexcept
{
    const auto& v = values;
    const VoiceSettings d;
    VoiceSettings s;
    // Reads five neighbouring rows in the order enabled, wave, octave, semitone, level; oscillator
    // 1 starts at row 0 and oscillator 2 at row 5.
    const auto oscillator = [&] (std::size_t first, const OscillatorSettings& fallback)
    {
        OscillatorSettings o;
        o.enabled = on (v[first]);
        o.wave = index (v[first + 1], fallback.wave);
        o.octave = index (v[first + 2], fallback.octave);
        o.semitone = index (v[first + 3], fallback.semitone);
        o.level = plain (v[first + 4]);
        return o;
    };
    s.osc1 = oscillator (0, d.osc1);
    s.osc2 = oscillator (5, d.osc2);
    s.filterEnabled = on (v[10]);
    s.filterType = index (v[11], d.filterType);
    s.cutoff = plain (v[12]);
    s.resonance = plain (v[13]);
    s.attack = plain (v[14]);
    s.decay = plain (v[15]);
    s.sustain = plain (v[16]);
    s.release = plain (v[17]);
    s.lfoEnabled = on (v[18]);
    s.lfoWave = index (v[19], d.lfoWave);
    s.lfoRate = plain (v[20]);
    s.lfoDepth = plain (v[21]);
    s.lfoFilter = plain (v[22]);
    s.envPitch = plain (v[23]);
    s.wheelFilter = plain (v[24]);
    // Decibels become a factor of 10^(db / 20): -6 gives about 0.501 and the range's lower end of
    // -60 gives 0.001. A value that is not a number fails both comparisons below and gives
    // silence.
    const float db = plain (v[25]);
    // The default Master is the level of a gain of exactly 1/8.
    s.outputGain = std::abs (db - -18.0618f) <= 0.0001f ? 0.125f
                   : db > -100.0f                       ? (float) std::pow (10.0, (double) db * 0.05)
                                                        : 0.0f;
    return s;
}

// Covers rows 26 to 37, which follow directly after the voice rows.
FxSettings Processor::readFxSettings() const noexcept
{
    const auto& v = values;
    FxSettings s;
    s.fxOn = on (v[26]);
    s.chorusOn = on (v[27]);
    s.chorusRate = plain (v[28]);
    s.chorusDepth = plain (v[29]);
    s.chorusMix = plain (v[30]);
    s.delayOn = on (v[31]);
    s.delayTime = plain (v[32]);
    s.delayFeedback = plain (v[33]);
    s.delayMix = plain (v[34]);
    s.reverbOn = on (v[35]);
    s.reverbHall = index (v[36], 0);
    s.reverbMix = plain (v[37]);
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.setSettings (readVoiceSettings());
    engine.prepare (sampleRate);
    // At least 1, since a negative block size would turn into a huge unsigned number.
    effects.prepare (sampleRate, (std::uint64_t) std::max (maximumExpectedSamplesPerBlock, 1));
    effects.setSettings (readFxSettings());
    reset();
}

void Processor::releaseResources()
{
    reset();
}

void Processor::reset()
{
    // The callback lock keeps this apart from a running processBlock. The block itself calls
    // resetVoices directly.
    const juce::ScopedLock lock (getCallbackLock());
    resetRequest.store (false);
    resetVoices();
}

void Processor::resetVoices()
{
    engine.reset();
    effects.reset();
    // The engine's wheels are centred again; the editor's wheels are sent anew.
    pitchWheelApplied = 8192;
    // Both applied values now equal the engine's state after a reset, so a request that differs
    // from them is sent in the next block.
    modWheelApplied = 0;
    // Keyboard events carry the generation they were pushed in, so raising it makes drainKeyboard
    // skip those queued before the reset.
    generation.fetch_add (1);
    for (auto& flag : noteFlags)
        flag.store (false, std::memory_order_relaxed);
    // Must agree with noteFlags, because processBlock stores only the flags that differ from this
    // copy.
    publishedFlags.fill (false);
    voiceCount.store (0, std::memory_order_relaxed);
    stealCount.store (0, std::memory_order_relaxed);
}

// Producer side of a ring whose positions wrap from 255 to 0. It takes one writing thread, as the
// write position is loaded and stored without a compare.
void Processor::pushKeyboardNote (int note, float velocity, bool noteOff)
{
    if (note < 0 || note > 127 || !std::isfinite (velocity))
        return;
    const auto write = writeIndex.load (std::memory_order_relaxed);
    // One slot stays empty so that a full ring differs from an empty one: with the read position
    // at 0, a write position of 255 counts as full. The event is then dropped and the flag tells
    // the audio thread.
    if (readIndex.load (std::memory_order_acquire) == (std::uint8_t) (write + 1))
    {
        overflow.store (true);
        return;
    }
    // A note-on is kept within 1..127, so even velocity 0 sounds as 1; 0.5 gives 63.5, rounded to
    // 64.
    std::uint32_t byte = 0;
    if (!noteOff)
        byte =
            (std::uint32_t) std::clamp (std::lround (std::clamp (velocity, 0.0f, 1.0f) * 127.0f), 1L, 127L);
    ring[write] = KeyboardEvent { (std::uint32_t) note, byte, noteOff, generation.load() };
    // The release store comes after the slot is filled, so a reader that sees the new position
    // also sees the event.
    writeIndex.store ((std::uint8_t) (write + 1), std::memory_order_release);
}

void Processor::drainKeyboard()
{
    // A dropped event may have been a note-off, which would leave its note sounding. The queue is
    // therefore emptied and all voices on all channels are freed at once.
    if (overflow.exchange (false))
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
        // A push that still met the full ring after the exchange has set the flag again; the stop
        // below covers that event too.
        overflow.store (false);
        engine.allNotesOff (0, true);
    }
    const auto current = generation.load();
    // Read once, so events pushed during the loop wait for the next block and the loop stays
    // bounded.
    const auto end = writeIndex.load (std::memory_order_acquire);
    auto read = readIndex.load (std::memory_order_relaxed);
    for (; read != end; ++read)
    {
        const auto& event = ring[read];
        if (event.generation != current)
            continue;
        if (event.noteOff)
            engine.noteOff ((int) event.note, 1);
        else
            engine.noteOn ((int) event.note, 1, (float) event.velocity / 127.0f);
    }
    // Stored after the last event is read, since this hands the slots back to the writer.
    readIndex.store (read, std::memory_order_release);
}

void Processor::handleMidiEvent (const juce::MidiMessage& m)
{
    const int c = m.getChannel();
    // JUCE counts a note-on with velocity 0 as a note-off, so it falls through to the next branch.
    if (m.isNoteOn())
        engine.noteOn (m.getNoteNumber(), c, (float) m.getVelocity() / 127.0f);
    else if (m.isNoteOff())
        engine.noteOff (m.getNoteNumber(), c);
    else if (m.isPitchWheel())
        engine.pitchWheel (c, m.getPitchWheelValue());
    else if (m.isController())
    {
        const int number = m.getControllerNumber();
        // Controller 120 (all sound off) cuts the voices, 123 (all notes off) lets them release.
        if (number == 120 || number == 123)
            engine.allNotesOff (c, number == 120);
        else if (number == 1)
        {
            engine.modWheel (c, m.getControllerValue());
            // Request and applied value are set together, so the next block sees no difference and
            // does not send the wheel again.
            modWheelRequest.store (m.getControllerValue());
            modWheelApplied = m.getControllerValue();
        }
        else if (number == 121)
        {
            engine.modWheel (c, 0);
            engine.pitchWheel (c, 8192);
            modWheelRequest.store (0);
            modWheelApplied = 0;
        }
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // A reset asked for by a restore or a preset starts the glides at the new settings.
    if (resetRequest.exchange (false))
    {
        engine.setSettings (readVoiceSettings());
        effects.setSettings (readFxSettings());
        resetVoices();
    }
    if (!buffer.hasBeenCleared())
        buffer.clear();
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    // The wheel requests and keyboard events stay pending for the next block that has samples.
    if (channels == 0 || n == 0)
    {
        midi.clear();
        return;
    }
    engine.setSettings (readVoiceSettings());
    const int pitch = pitchWheelRequest.load();
    // Sent only on a change, so a wheel position that arrived by MIDI is not overwritten in every
    // block by an editor wheel at rest.
    if (pitch != pitchWheelApplied)
    {
        pitchWheelApplied = pitch;
        engine.pitchWheel (1, pitch);
    }
    const int wheel = modWheelRequest.load();
    if (wheel != modWheelApplied)
    {
        modWheelApplied = wheel;
        engine.modWheel (1, wheel);
    }
    // Comes before any rendering, so keyboard notes start at the block's first sample.
    drainKeyboard();

    float* out = buffer.getWritePointer (0);
    int last = 0;
    for (const auto metadata : midi)
    {
        // The messages handled here have at most three bytes; longer ones such as system exclusive
        // are passed over before getMessage builds them.
        if (metadata.numBytes > 3)
            continue;
        // Keeps positions rising and inside the block. With 512 samples and events at 100 and 300,
        // the pieces are 0..100, 100..300 and 300..512; events at the same position have an empty
        // piece between them.
        const int q = std::clamp (metadata.samplePosition, last, n);
        engine.render (out + last, q - last);
        last = q;
        // Handled after the piece before it is rendered, so the event takes effect from sample q
        // on.
        handleMidiEvent (metadata.getMessage());
    }
    engine.render (out + last, n - last);
    // The engine wrote channel 0 only. The effects below change the first two channels, and
    // further ones keep the dry copy.
    for (int c = 1; c < channels; ++c)
        buffer.copyFrom (c, 0, buffer, 0, 0, n);
    // A mono output is the dry synth.
    if (channels >= 2)
    {
        effects.setSettings (readFxSettings());
        effects.process (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
    }
    midi.clear();

    // isNoteHeld for every note and the voice count, in one pass over the voices; only the flags
    // that changed are stored again.
    std::array<bool, 128> held {};
    int active = 0;
    const auto& pool = engine.voicePool();
    for (int v = 0; v < Engine::voiceCount; ++v)
    {
        const auto& slot = pool.at (v);
        active += slot.active ? 1 : 0;
        // A voice in its release still counts as active but no longer marks its note as held.
        if (slot.active && slot.held)
            held[(std::size_t) slot.note] = true;
    }
    if (held != publishedFlags)
    {
        for (std::size_t note = 0; note < held.size(); ++note)
            if (held[note] != publishedFlags[note])
                noteFlags[note].store (held[note], std::memory_order_relaxed);
        publishedFlags = held;
    }
    voiceCount.store (active, std::memory_order_relaxed);
    stealCount.store (engine.stealCount(), std::memory_order_relaxed);
}

double Processor::getTailLengthSeconds() const
{
    const auto fx = readFxSettings();
    // The longest release of a voice comes on top of every effect's ring.
    constexpr double longestRelease = 8.0;
    if (!fx.fxOn)
        return longestRelease;
    double tail = fx.chorusOn && fx.chorusMix > 0.0 ? 1.0 : 0.0;
    if (fx.delayOn && fx.delayMix > 0.0)
    {
        // The upper limit keeps the logarithm below 0, so the division gives a finite number of
        // repeats.
        const double f = std::clamp (fx.delayFeedback, 0.0, 0.9);
        double t = std::clamp (fx.delayTime, 50.0, 1000.0) / 1000.0;
        // Counts the repeats until the echo falls to 0.001, or -60 dB. Feedback 0.35 needs 6.58,
        // rounded up to 7, so 375 ms rings for 2.625 s. With feedback 0 there is a single echo.
        if (f > 0.0)
            t *= std::ceil (std::log (0.001) / std::log (f));
        tail = std::max (tail, t);
    }
    if (fx.reverbOn && fx.reverbMix > 0.0)
        tail = std::max (tail, 23.0);
    return tail + longestRelease;
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything but a tree of this product changes nothing, and stops no note.
    if (!stateTreeOf (data, sizeInBytes).isValid())
        return;
    Base::setStateInformation (data, sizeInBytes);

    const auto staging = stateProperty (voiceGainKey);
    // A state without the property counts as old. Lowering its Master keeps its loudness: 0 dB
    // becomes -12.0412, and -50 dB stops at the range's end of -60.
    if (staging.isVoid() || (int) staging < currentVoiceGain)
    {
        auto* output = parameterState().getParameter ("output");
        const auto range = parameterState().getParameterRange ("output");
        const float db = std::max (range.convertFrom0to1 (output->getValue()) - oldStagingDb, -60.0f);
        output->setValueNotifyingHost (range.convertTo0to1 (db));
        // Marks the state as converted, so saving and restoring it does not lower the Master
        // again.
        setStateProperty (voiceGainKey, currentVoiceGain);
    }

    library->current = -1;
    library->currentRetired = -1;
    presetProgram.store (81);
    const auto name = stateProperty (presetNameKey).toString();
    // The values are captured after the Master correction, so the match is made against what will
    // sound. Without a match the program stays 81.
    if (name.isNotEmpty() && library->selectMatching (name, library->parameters.capture()) &&
        library->current >= 0)
        presetProgram.store (
            generalMidiProgramFor (library->entries[(std::size_t) library->current].category));
    // Raised last, so the block that acts on it reads the restored values.
    resetRequest.store (true);
}

void Processor::selectFactoryPreset (int presetIndex)
{
    int factory = 0;
    // Counts the leading factory entries, which relies on them standing before the user's presets
    // in the library.
    while (factory < (int) library->entries.size() && library->entries[(std::size_t) factory].isFactory)
        ++factory;
    if (presetIndex < 0 || presetIndex >= factory || !library->load (presetIndex))
        return;
    const auto& entry = library->entries[(std::size_t) presetIndex];
    // Reached only after a successful load, so a failed one leaves the stored name and program as
    // they were.
    setStateProperty (presetNameKey, entry.name);
    presetProgram.store (generalMidiProgramFor (entry.category));
    resetRequest.store (true);
}

juce::String Processor::currentPresetLabel() const
{
    // A retired factory preset counts as a factory preset and shows its own name.
    const bool factoryCurrent =
        (library->current >= 0 && library->entries[(std::size_t) library->current].isFactory) ||
        library->currentRetired >= 0;
    if (factoryCurrent)
        return library->currentName();
    return library->parameters.sameValues (library->parameters.capture(), startValues) ? "Ambient Motion"
                                                                                       : "Custom";
}

void Processor::describePlayback (plugin::PlaybackInfo& info)
{
    info.product = "qsynth";
    // Sends plain values, not normalised ones, and stops before the effect rows.
    for (std::size_t i = 0; i < voiceParameterCount; ++i)
        info.synthValues.push_back ({ parameterTable()[i].id, (double) plain (values[i]) });
    info.generalMidiProgram = presetProgram.load();
}
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::synth
