/*
 * Renders the instrument and keeps its editor-facing state. For each block, processBlock gathers
 * host messages and rhythm notes into one buffer, lets the melodic base render it, and then lets
 * runSynth replace the output with the built-in synth while the engine has no slots. Both paths go
 * through the same chain, stage and trim, so updateEffects must run before either processes audio.
 * Keys played on the face arrive through lock-free queues, and parameters are read through
 * pointers cached in the constructor. The face's view settings and the rhythm pattern live in
 * members that are mirrored into the saved state.
 */
#include "instruments/qbass/Processor.h"

#include "dsp/meters/FinitePeak.h"
#include "instrument/impulses/Impulses.h"
#include "instrument/shell/StepGrid.h"
#include "instruments/qbass/Parameters.h"
#include "instruments/qbass/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::qbass
{
namespace
{
// Names under which the saved state holds these settings. After a rename, setStateInformation
// would no longer find the stored value and would take the default.
const juce::Identifier stringCountKey ("stringCount"), fretViewKey ("fretView"), midiOnlyKey ("midiOnly"),
    ampTabKey ("ampTab"), presetNameKey ("presetName"), rhythmPatternKey ("rhythmPattern");

/** The five playing models' line drawings in a unit square. */
std::vector<juce::Path> modelIcons()
{
    juce::Path electric, picked, slap, synth, sub;
    electric.addEllipse (0.2f, 0.2f, 0.6f, 0.6f);
    electric.startNewSubPath (0.5f, 0.05f);
    electric.lineTo (0.5f, 0.95f);
    picked.startNewSubPath (0.5f, 0.95f);
    picked.cubicTo (0.1f, 0.6f, 0.05f, 0.1f, 0.5f, 0.1f);
    picked.cubicTo (0.95f, 0.1f, 0.9f, 0.6f, 0.5f, 0.95f);
    slap.startNewSubPath (0.05f, 0.5f);
    // A zigzag whose swing shrinks from left to right: the first point lies at 0.5 - 0.3 * 0.9 =
    // 0.23 and the eighth at 0.5 + 0.3 * 0.2 = 0.56.
    for (int i = 1; i <= 8; ++i)
        slap.lineTo (0.05f + 0.1125f * (float) i,
                     0.5f + (i % 2 == 1 ? -0.3f : 0.3f) * (1.0f - (float) i / 10.0f));
    synth.startNewSubPath (0.05f, 0.7f);
    for (const auto& [x, y] : { std::pair { 0.05f, 0.3f },
                                { 0.35f, 0.3f },
                                { 0.35f, 0.7f },
                                { 0.65f, 0.7f },
                                { 0.65f, 0.3f },
                                { 0.95f, 0.3f },
                                { 0.95f, 0.7f } })
        synth.lineTo (x, y);
    sub.startNewSubPath (0.1f, 0.35f);
    sub.lineTo (0.3f, 0.35f);
    sub.lineTo (0.55f, 0.1f);
    sub.lineTo (0.55f, 0.9f);
    sub.lineTo (0.3f, 0.65f);
    sub.lineTo (0.1f, 0.65f);
    sub.closeSubPath();
    sub.addArc (0.55f, 0.3f, 0.35f, 0.4f, 0.3f, 2.84f, true);
    // The order has to match modelNames, because describe() fills the categories from that table
    // and the icons from this list.
    return { electric, picked, slap, synth, sub };
}

shell::ShellSpec describe()
{
    shell::ShellSpec spec;
    spec.title = "qBass";
    spec.outputDefaultDb = 0.0f;
    spec.subtitle = "Electric, synth and performance bass";
    for (const auto* name : modelNames)
        spec.categories.push_back (name);
    spec.categoryIcons = modelIcons();
    spec.heroTags = { "ELECTRIC", "SYNTH", "SUB" };
    spec.showHero = spec.showSourceCards = spec.showStrip = true;
    spec.showLogo = false;
    spec.stripKind = 1;
    spec.lowKey = 36;
    spec.highKey = 127;
    spec.tuning = { 28, 33, 38, 43 };
    spec.fretCount = 24;
    return spec;
}

/** The rate index to steps per beat: 1, 2, 4 or 8. */
int stepsPerBeat (float rate)
{
    // The parameter holds the choice index as a float, so it is rounded before the shift: 2.0, the
    // 1/16 entry, gives 1 << 2 = 4 steps per beat.
    return 1 << std::clamp ((int) std::floor (rate + 0.5f), 0, 3);
}
} // namespace

void NoteQueue::push (int note, float velocity, bool off)
{
    // Readers use the note as an array index without checking it again, so a note outside 0..127
    // must stop here. A velocity that is not finite could not be rounded to an integer below.
    if (note < 0 || note > 127 || !std::isfinite (velocity))
        return;
    const auto index = write.load();
    // The 8-bit indices wrap from 255 to 0. One place stays unused, so that equal indices can mean
    // empty rather than full. A full queue drops the note and raises the flag instead of
    // overwriting an entry the reader may be using.
    if ((std::uint8_t) (index + 1) == read.load())
    {
        overflow.store (true);
        return;
    }
    auto& entry = entries[index];
    entry.note = note;
    entry.noteOff = off;
    // A note-on keeps at least velocity 1, since MIDI treats a note-on with velocity 0 as a
    // note-off: 0.001 would round to 0 and becomes 1.
    entry.velocity =
        off ? 0 : std::clamp ((int) std::lround (std::clamp (velocity, 0.0f, 1.0f) * 127.0f), 1, 127);
    // Moving the index comes last, as it is what hands the filled entry to the reader.
    write.store ((std::uint8_t) (index + 1));
}

Processor::Processor()
    : melodic::Processor (describe(), modelNames.size(), 0, &addParameters, 1)
    , favourites (presets::Favourites::forProduct ("qBass"))
{
    auto& state = parameterState();
    // The position in this list is the index into handles used throughout the class, such as 5 for
    // attack, 9 for comp and 13 for cab. A change of order has to be carried into chainSettings,
    // stageSettings, beforeChunk and the amp tab methods.
    const char* const handleIds[] = { ids::drive,    ids::body,    ids::punch, ids::tone,  ids::character,
                                      ids::attack,   ids::release, ids::noise, ids::width, ids::comp,
                                      ids::saturate, ids::room,    ids::amp,   ids::cab,   ids::presetTrim };
    for (std::size_t i = 0; i < handles.size(); ++i)
        handles[i] = state.getRawParameterValue (handleIds[i]);
    engine.settings.slotNames.assign (modelNames.begin(), modelNames.end());
    stage.loadCabLibrary (
        impulses::findImpulseLibraryFolder (impulses::factoryLibraryRoots(), cabFolder, "cabs.json"));

    presets = std::make_unique<presets::PresetLibrary> (presets::ParameterSet (state, presetParameterIds()),
                                                        "qBass");
    presets->addFactoryPresets (builtInPresets());
    const auto lists = presets::factoryPresetResources (&findPresetResource);
    presets->addFactoryLists (lists.main, lists.extra, lists.retired);
    presets->reloadUserPresets();

    seqRun = state.getRawParameterValue (ids::seqRun);
    seqRate = state.getRawParameterValue (ids::seqRate);
    seqSwing = state.getRawParameterValue (ids::seqSwing);
    seqFollow = state.getRawParameterValue (ids::seqFollow);
    seqTempo = state.getRawParameterValue (ids::seqTempo);
    loadPattern (defaultPattern);

    startTimerHz (10);
    engine.settings.memoryBudget = memoryBudget;
    setInstrumentId ("qbass");

    // The synth has no source of its own, so runSynth borrows the gain and switch of source 0
    // together with the output level.
    firstGain = state.getRawParameterValue (melodic::sourceGainId (0));
    firstEnabled = state.getRawParameterValue (melodic::sourceEnabledId (0));
    outputLevel = state.getRawParameterValue ("output");

    // The first root that holds a pack.json in the default folder wins. If none does, no pack path
    // is set here.
    for (const auto& root : impulses::factoryLibraryRoots())
    {
        const auto pack = root.getChildFile (defaultPackFolder);
        if (pack.getChildFile ("pack.json").existsAsFile())
        {
            setPackPath (pack.getFullPathName());
            break;
        }
    }
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

Processor::~Processor()
{
    // Stopped in the destructor's body, while the stage and handles that timerCallback uses still
    // exist.
    stopTimer();
    stopLoader();
}

void Processor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    melodic::Processor::prepareToPlay (sampleRate, maximumBlockSize);
    // A sample rate that is zero, negative or not finite is replaced by 48000 for the synth and
    // sequencer.
    blockRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    synth.prepare (blockRate);
    sequencer.prepare (blockRate);
    // Reserves room ahead of time, so that adding events during a block need not normally allocate
    // on the audio thread.
    generated.ensureSize (16384);
    // A prepared instance starts afresh, so two instances on one state play alike.
    heldKeys.fill (false);
    soundingNote = -1;
    // With lastRun false, a rhythm that is already switched on counts as newly started in the
    // first block and takes the full restart path there.
    lastRun = false;
    synthUsed = false;
}

void Processor::reset()
{
    melodic::Processor::reset();
    synth.reset();
    heldKeys.fill (false);
    sequencer.reset();
    // No note-off is sent for the forgotten note, because the base and the synth have just been
    // reset.
    soundingNote = -1;
}

void Processor::prepareEffects (double rate, int maximumBlock)
{
    chain.prepare (rate);
    stage.prepare (rate, maximumBlock);
    resetEffects();
}

void Processor::resetEffects()
{
    // The settings go in first, so the glides start where the parameters are, whatever ran before.
    chain.setParameters (chainSettings());
    stage.setParameters (stageSettings());
    chain.reset();
    stage.reset();
    // The trim starts at unity and glides to the preset's value, unlike the settings above, which
    // are in place before the reset.
    trimGain = 1.0;
}

VoiceChain::Settings Processor::chainSettings() const
{
    // Handles 5 and 6, attack and release, are left out: beforeChunk turns them into envelope
    // times for the engine.
    return { value (handles[0]), value (handles[1]), value (handles[2]), value (handles[3]),
             value (handles[4]), value (handles[7]), value (handles[8]) };
}

EffectStage::Settings Processor::stageSettings() const
{
    // The two choices arrive as floats and are rounded, so that a value just below an index does
    // not fall to the one before it.
    return { value (handles[9]), value (handles[10]), value (handles[11]),
             (int) std::lround (value (handles[12])), (int) std::lround (value (handles[13])) };
}

void Processor::updateEffects (int)
{
    // Old noise triggers are dropped before the block's notes add new ones, so runSynth has to
    // call this ahead of its first triggerNoise.
    chain.clearTriggers();
    // The knobs as they stand, bit for bit; the settings are worked out again only when one moved.
    std::array<float, 12> knobs {};
    for (std::size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = value (handles[knobIndices[i]]);
    // Comparing bytes rather than floats lets an unchanged NaN count as unchanged. knobsRead
    // forces the first calculation, when the knobs might happen to equal the initial contents of
    // lastKnobs.
    if (std::memcmp (knobs.data(), lastKnobs.data(), sizeof (knobs)) != 0 || !knobsRead)
    {
        lastKnobs = knobs;
        knobsRead = true;
        knobChain = chainSettings();
        knobStage = stageSettings();
    }
    chain.setParameters (knobChain);
    stage.setParameters (knobStage);
}

void Processor::noteStarted (int, int& velocity, int& sampleOffset, int)
{
    // Covers the notes the base starts; for the synth's notes runSynth triggers the noise itself.
    chain.triggerNoise (velocity, sampleOffset);
}

void Processor::beforeChunk (int, int)
{
    // The times follow the knobs; the powers are worked out only when a knob moved.
    const float attack = value (handles[5]), release = value (handles[6]);
    if (attack != lastAttack || release != lastRelease)
    {
        lastAttack = attack;
        lastRelease = release;
        // The knob is exponential: attack 50 gives 0.001 * 300^0.5, about 17 ms, and 100 gives 300
        // ms. At 0.05 or below, -1 is passed in place of a time.
        attackSeconds = attack > 0.05f ? 0.001 * std::pow (300.0, attack / 100.0) : -1.0;
        // Release runs from 20 ms at 0 through 200 ms at 50 towards 2 s. From 99.5 up, which
        // includes the default of 100, -1 is passed instead.
        releaseSeconds = release < 99.5f ? 0.02 * std::pow (100.0, release / 100.0) : -1.0;
    }
    engine.setEnvelopeOverride (attackSeconds, releaseSeconds);
}

void Processor::processEffects (const sampler::StereoBus*, std::size_t, float* left, float* right, int length,
                                int start)
{
    // The trim comes last, so it changes the level without changing how hard the signal drives the
    // chain and stage. runSynth keeps the same order.
    chain.process (left, right, length, start);
    stage.process (left, right, length);
    applyTrim (left, right, length);
}

void Processor::applyTrimActive (float* left, float* right, int n, float trimDb)
{
    // The power is worked out only when the trim moved: -6 dB gives a target of about 0.501.
    if (trimDb != lastTrimDb)
    {
        lastTrimDb = trimDb;
        trimTarget = std::pow (10.0, trimDb / 20.0);
    }
    const double target = trimTarget;
    // Both conditions are needed. A target of unity with the gain still on its way must go on
    // gliding, or the level would jump.
    if (std::abs (target - 1.0) < 1e-9 && std::abs (trimGain - 1.0) < 1e-9)
    {
        trimGain = 1.0;
        return;
    }
    // A one-pole glide of 480 samples, whatever the rate.
    static const double glide = 1.0 - std::exp (-1.0 / 480.0);
    double gain = trimGain;
    int i = 0;
    for (; i < n; ++i)
    {
        const double next = gain + (target - gain) * glide;
        // The steps shrink until one is too small to change the double. From there the gain is
        // constant, and the loops below finish the block from sample i.
        if (next == gain)
            break; // arrived: every later step gives this gain again
        gain = next;
        left[i] = (float) (left[i] * gain);
        if (right != nullptr)
            right[i] = (float) (right[i] * gain);
    }
    // Kept for the next block, so the glide runs on across block borders.
    trimGain = gain;
    for (int k = i; k < n; ++k)
        left[k] = (float) (left[k] * gain);
    // right is null for a mono output.
    if (right != nullptr)
        for (int k = i; k < n; ++k)
            right[k] = (float) (right[k] * gain);
}

dsp::StepSequencer::HostPosition Processor::hostPosition()
{
    dsp::StepSequencer::HostPosition host;
    // Without a play head or a position the struct keeps its defaults. valid is set only when the
    // host reports a position in quarter notes, since tempo alone cannot place a step.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            host.playing = position->getIsPlaying();
            host.tempoBpm = position->getBpm().orFallback (120.0);
            if (const auto ppq = position->getPpqPosition())
            {
                host.valid = true;
                host.quarterNotes = *ppq;
            }
        }
    return host;
}

// Turns the sequencer's steps into notes on channel 1 in generated. At most one note sounds at a
// time, remembered in soundingNote; -1 means none. Called only while the rhythm runs and the block
// has samples.
void Processor::rhythmStep (int n)
{
    dsp::StepSequencer::Settings settings;
    settings.playing = true;
    settings.syncToHost = value (seqFollow) > 0.5f;
    settings.tempoBpm = value (seqTempo);
    settings.swingPercent = value (seqSwing);
    settings.laneCount = 1;
    settings.gate = 0.9;
    settings.stepsPerBeat = stepsPerBeat (value (seqRate));
    const int count = sequencer.process (n, settings, hostPosition(), stepEvents.data(), maxStepEvents);

    // The key was let go since the last block, so its note ends at the block's start instead of
    // waiting for the step's own note-off.
    if (soundingNote >= 0 && !heldKeys[(std::size_t) soundingNote])
    {
        generated.addEvent (juce::MidiMessage::noteOff (1, soundingNote), 0);
        soundingNote = -1;
    }
    for (int i = 0; i < count; ++i)
    {
        const auto& event = stepEvents[(std::size_t) i];
        const int offset = std::clamp (event.offset, 0, std::max (n - 1, 0));
        if (!event.noteOff)
        {
            // Each step plays the lowest held key: with 40 and 45 down it plays 40, and once 40 is
            // released the next step plays 45. With no key down the step stays silent.
            const auto lowest = std::find (heldKeys.begin(), heldKeys.end(), true);
            if (lowest == heldKeys.end())
                continue;
            // The old note ends at the same offset at which the new one begins. MidiBuffer keeps
            // events of equal time in the order they were added, so a repeated key is released and
            // struck again.
            if (soundingNote >= 0)
                generated.addEvent (juce::MidiMessage::noteOff (1, soundingNote), offset);
            soundingNote = (int) (lowest - heldKeys.begin());
            generated.addEvent (juce::MidiMessage::noteOn (1, soundingNote,
                                                           (juce::uint8) std::clamp (event.velocity, 1, 127)),
                                offset);
        }
        else if (soundingNote >= 0)
        {
            generated.addEvent (juce::MidiMessage::noteOff (1, soundingNote), offset);
            soundingNote = -1;
        }
    }
}

// Copies the messages the synth understands into a fixed array and returns their count. Offsets
// are clamped into the block and stay in rising order, which the rendering in runSynth relies on.
int Processor::buildSynthEvents (int n)
{
    int count = 0;
    bool overflowed = false;
    const int last = std::max (n - 1, 0);
    for (const auto metadata : generated)
    {
        const auto message = metadata.getMessage();
        SynthEvent event;
        event.offset = std::clamp (metadata.samplePosition, 0, last);
        event.channel = message.getChannel();
        event.note = message.getNoteNumber();
        if (message.isNoteOn())
        {
            event.kind = SynthEvent::noteOn;
            event.value = message.getVelocity();
        }
        else if (message.isNoteOff())
            event.kind = SynthEvent::noteOff;
        else if (message.isPitchWheel())
        {
            event.kind = SynthEvent::pitch;
            event.value = message.getPitchWheelValue();
        }
        else if (message.isAllNotesOff())
            event.kind = SynthEvent::allNotesOff;
        else if (message.isAllSoundOff())
            event.kind = SynthEvent::allSoundOff;
        else
            continue;
        // One place is kept for the all-notes-off that ends a block with more events than fit.
        if (count >= maxSynthEvents - 1)
        {
            overflowed = true;
            break;
        }
        synthEvents[(std::size_t) count++] = event;
    }
    if (overflowed)
    {
        SynthEvent end;
        end.kind = SynthEvent::allNotesOff;
        end.offset = last;
        synthEvents[(std::size_t) count++] = end;
    }
    return count;
}

void Processor::runSynth (juce::AudioBuffer<float>& buffer, int n)
{
    if (engine.faceSlots().empty() == false)
    {
        // The queue is emptied even while the engine has slots. Otherwise notes played now would
        // sound later, if the synth took over again.
        synthNotes.drain ([] (int, int, bool) {});
        // The synth is reset once on the change to the engine, not in every block, so no old voice
        // is left for its next use.
        if (synthUsed)
        {
            synth.reset();
            synthUsed = false;
        }
        return;
    }
    auto main = getBusBuffer (buffer, false, 0);
    const int channels = main.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;
    const juce::ScopedNoDenormals noDenormals;
    synthUsed = true;
    updateEffects (n);
    // Notes from the face carry no sample position, so they start on channel 1 at the block's
    // first sample. If the drain reports lost notes, the voices are released, since a note-off may
    // be among them.
    if (synthNotes.drain (
            [this] (int note, int velocity, bool off)
            {
                if (off)
                    synth.noteOff (note, 1);
                else
                {
                    synth.noteOn (note, 1, velocity);
                    chain.triggerNoise (velocity, 0);
                }
            }))
        synth.allNotesOff();

    const int count = synthEventCount;
    int position = 0;
    // Renders up to, but not including, end. An event at offset 10 therefore takes effect from
    // sample 10, after samples 0 to 9 were made without it. The same sample is written to each
    // main channel, replacing what was there.
    const auto renderTo = [&] (int end)
    {
        for (; position < end; ++position)
        {
            const float sample = synth.nextSample();
            for (int c = 0; c < channels; ++c)
                main.setSample (c, position, sample);
        }
    };
    for (int i = 0; i < count; ++i)
    {
        const auto& event = synthEvents[(std::size_t) i];
        renderTo (event.offset);
        switch (event.kind)
        {
            case SynthEvent::noteOn:
                synth.noteOn (event.note, event.channel, event.value);
                chain.triggerNoise (event.value, event.offset);
                break;
            case SynthEvent::noteOff:
                synth.noteOff (event.note, event.channel);
                break;
            case SynthEvent::pitch:
                synth.setBend (event.channel, event.value);
                break;
            case SynthEvent::allNotesOff:
                synth.allNotesOff();
                break;
            case SynthEvent::allSoundOff:
                synth.allSoundOff();
                break;
        }
    }
    // Fills the rest of the block after the last event, or the whole block when there was none.
    renderTo (n);

    float* left = main.getWritePointer (0);
    float* right = channels > 1 ? main.getWritePointer (1) : nullptr;
    chain.process (left, right, n, 0);
    stage.process (left, right, n);
    applyTrim (left, right, n);
    // Gains in dB add up: a source gain of 2 and an output of -8 give -6 dB, a factor of about
    // 0.501. A switched-off source or a sum of -100 dB or less gives silence.
    const double sumDb = (double) value (firstGain) + value (outputLevel);
    const float gain =
        value (firstEnabled) > 0.5f && sumDb > -100.0 ? (float) std::pow (10.0, sumDb / 20.0) : 0.0f;
    main.applyGain (gain);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The wait for a pack comes first: the loader installs only once no block counts itself in.
    waitForPackWhenOffline (buffer, midi);
    const RenderCount counted (blocksInRender);
    // The block has counted itself in before it reads the flag. While a swap is under way it
    // returns silence and discards the block's messages.
    if (swapping.load())
    {
        buffer.clear();
        midi.clear();
        return;
    }
    // Denormals are off in the base's rendering and in the synth's: nothing else here works on samples.
    const int n = buffer.getNumSamples();
    const int last = std::max (n - 1, 0);
    const bool run = value (seqRun) > 0.5f;
    generated.clear();
    // On either change the sequencer restarts, and the all-notes-off ends whatever the other mode
    // left sounding. Held keys are forgotten when the rhythm stops but kept when it starts, so a
    // key already down drives it at once.
    if (run != lastRun)
    {
        lastRun = run;
        sequencer.reset();
        soundingNote = -1;
        if (!run)
            heldKeys.fill (false);
        generated.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    }
    // The face's keys are followed whether or not the rhythm runs. If notes were lost, the held
    // keys are cleared, because a missing release would leave a key down for good.
    if (faceNotes.drain ([this] (int note, int, bool off) { heldKeys[(std::size_t) note] = !off; }))
        heldKeys.fill (false);

    int copied = 0;
    bool dropped = false;
    for (const auto metadata : midi)
    {
        // Longer messages, such as most system exclusive data, are left out, so one copied message
        // has a bounded size.
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        const bool note = message.isNoteOnOrOff();
        // Done before the limit below, so a note dropped there still updates the held keys.
        if (note)
            heldKeys[(std::size_t) message.getNoteNumber()] = message.isNoteOn();
        // While the rhythm runs, incoming notes only choose what it plays. Pitch wheel and other
        // messages still pass through.
        if (run && note)
            continue;
        if (copied >= maxCopiedMessages)
        {
            dropped = true;
            continue;
        }
        generated.addEvent (message, std::clamp (metadata.samplePosition, 0, last));
        ++copied;
    }
    if (run && n > 0)
        rhythmStep (n);
    // A dropped note-off must not leave its note hanging.
    if (dropped)
        generated.addEvent (juce::MidiMessage::allNotesOff (1), last);

    // The synth's events are taken before renderBlock receives the buffer, so they do not depend
    // on what it leaves there.
    synthEventCount = buildSynthEvents (n);
    renderBlock (buffer, generated);
    midi.clear();
    runSynth (buffer, n);

    // Measured after runSynth, so the meters show the final output of either path. With a mono
    // output the second meter reads 0.
    const int metered = std::min (getMainBusNumOutputChannels(), buffer.getNumChannels());
    for (int c = 0; c < 2; ++c)
        meters[(std::size_t) c].store (c < metered ? dsp::finitePeak (buffer.getReadPointer (c), n) : 0.0f);
}

void Processor::timerCallback()
{
    // Follows the cab parameter ten times a second on the message thread, which keeps the
    // selection out of the audio callback.
    stage.selectCab ((int) std::lround (value (handles[13])));
}

void Processor::playNote (int note, float velocity, bool off)
{
    // The first queue feeds the held keys in either mode. The note sounds directly only while the
    // rhythm is stopped; otherwise the key would be heard on top of the steps it drives.
    faceNotes.push (note, velocity, off);
    if (value (seqRun) <= 0.5f)
    {
        pushNoteEvent (note, velocity, off);
        synthNotes.push (note, velocity, off);
    }
}

void Processor::setStringCount (int count)
{
    // A count other than 5 becomes 4, the same rule setStateInformation applies to a stored value.
    strings = count == 5 ? 5 : 4;
    setStateProperty (stringCountKey, strings);
}

void Processor::setFretView (int view)
{
    frets = std::clamp (view, 0, 2);
    setStateProperty (fretViewKey, frets);
}

void Processor::setAmpTab (int newTab)
{
    tab = std::clamp (newTab, 0, 2);
    setStateProperty (ampTabKey, tab);
}

void Processor::setPlayThrough (bool on)
{
    // Kept inverted, matching the midiOnly key: a state without that key reads as false, which
    // leaves play-through on.
    playThroughOff = !on;
    setStateProperty (midiOnlyKey, playThroughOff);
}

void Processor::setPlainInGesture (const juce::String& id, float plain)
{
    if (auto* parameter = parameterState().getParameter (id))
    {
        parameter->beginChangeGesture();
        // The host works with values from 0 to 1, so the plain value is converted first. The
        // surrounding gesture lets it record the change as one edit.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        parameter->endChangeGesture();
    }
}

void Processor::setChoice (const juce::String& id, int index)
{
    auto* parameter = parameterState().getParameter (id);
    if (parameter == nullptr)
        return;
    const float normalised = parameter->convertTo0to1 ((float) index);
    // Picking the current entry again does nothing, so the host sees no empty edit.
    if (std::abs (normalised - parameter->getValue()) <= 1e-6f)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void Processor::setRhythmRunning (bool on)
{
    setPlainInGesture (ids::seqRun, on ? 1.0f : 0.0f);
}

void Processor::setRhythmSync (bool on)
{
    setPlainInGesture (ids::seqFollow, on ? 1.0f : 0.0f);
}

void Processor::setRhythmRate (int index)
{
    setChoice (ids::seqRate, std::clamp (index, 0, (int) rateNames.size() - 1));
}

juce::String Processor::rhythmPattern() const
{
    shell::StepGrid grid;
    for (int step = 0; step < shell::StepGrid::size; ++step)
        grid.setCell (0, step, sequencer.velocityAt (0, step));
    return grid.toText (1);
}

void Processor::storeRhythmPattern()
{
    setStateProperty (rhythmPatternKey, rhythmPattern());
}

void Processor::loadPattern (const juce::String& text)
{
    shell::StepGrid grid;
    // Text that cannot be parsed gives way to the default pattern, so a damaged state still leaves
    // a defined rhythm.
    if (!grid.parse (text, 1))
        grid.parse (defaultPattern, 1);
    for (int step = 0; step < shell::StepGrid::size; ++step)
        sequencer.setStep (0, step, grid.cell (0, step));
}

void Processor::setRhythmStep (int step, bool on)
{
    sequencer.setStep (0, step, on ? 104 : 0);
    storeRhythmPattern();
}

// Writes one of four fixed patterns over sixteen steps: 1 fills them all, 2 takes the odd indices,
// 3 takes 0, 4, 8 and 12, and 4 the even ones. A different number clears the pattern. The result
// is stored once, after the loop.
void Processor::applyRhythmPreset (int preset)
{
    for (int step = 0; step < 16; ++step)
    {
        bool on = false;
        switch (preset)
        {
            case 1:
                on = true;
                break;
            case 2:
                on = step % 2 == 1;
                break;
            case 3:
                on = step % 4 == 0;
                break;
            case 4:
                on = step % 2 == 0;
                break;
            default:
                break;
        }
        sequencer.setStep (0, step, on ? 104 : 0);
    }
    storeRhythmPattern();
}

juce::StringArray Processor::ampTabItems() const
{
    juce::StringArray items;
    if (tab == 0)
        for (const auto* name : ampNames)
            items.add (name);
    else if (tab == 1)
    {
        // This entry takes index 0, so the library's first cab is index 1. applyAmpTabSelection
        // writes the same index to the cab parameter.
        items.add ("No cab");
        for (const auto& entry : stage.cabLibrary())
            items.add (entry.name);
    }
    else
        for (const auto& preset : effectPresets)
            items.add (preset.name);
    return items;
}

int Processor::ampTabSelection() const
{
    if (tab == 0)
        return (int) std::lround (value (handles[12]));
    if (tab == 1)
        return (int) std::lround (value (handles[13]));
    const float comp = value (handles[9]), saturate = value (handles[10]), room = value (handles[11]);
    for (std::size_t i = 0; i < effectPresets.size(); ++i)
    {
        const auto& preset = effectPresets[i];
        // The effects tab has no parameter of its own, so its selection is found by comparing
        // values. Comp 30.4 with saturate 15 and room 0 still counts as Tight; comp 31 matches
        // nothing and gives -1.
        if (std::abs (preset.comp - comp) <= 0.5f && std::abs (preset.saturate - saturate) <= 0.5f &&
            std::abs (preset.room - room) <= 0.5f)
            return (int) i;
    }
    return -1;
}

juce::String Processor::ampTabLabel() const
{
    const auto items = ampTabItems();
    const int selection = ampTabSelection();
    // Tested first, because the list still holds its No cab entry when the library is empty.
    if (tab == 1 && stage.cabLibrary().empty())
        return "No cab installed";
    if (selection >= 0 && selection < items.size())
        return items[selection];
    // Reached on the cab tab when the stored index lies beyond the installed cabs, and on the
    // effects tab when the knobs match no preset.
    return tab == 1 ? "No cab" : "Custom";
}

void Processor::applyAmpTabSelection (int index)
{
    if (index < 0 || index >= ampTabItems().size())
        return;
    if (tab == 0)
        setChoice (ids::amp, index);
    else if (tab == 1)
        setChoice (ids::cab, index);
    else
    {
        const auto& preset = effectPresets[(std::size_t) index];
        setPlainInGesture (ids::comp, preset.comp);
        setPlainInGesture (ids::saturate, preset.saturate);
        setPlainInGesture (ids::room, preset.room);
    }
}

void Processor::stepAmpTabSelection (int delta)
{
    const int n = ampTabItems().size();
    if (n <= 1)
        return;
    int selection = ampTabSelection();
    // With no match, a step forward lands on the first entry and a step back on the last.
    if (selection < 0)
        selection = delta > 0 ? -1 : 0;
    // Wraps at both ends. Among five entries, 4 plus 1 gives 10 % 5 = 0, and 0 minus 1 gives 4.
    // The second modulo keeps larger negative steps in range.
    applyAmpTabSelection (((n + selection + delta) % n + n) % n);
}

float Processor::meterLevel (int channel) const
{
    return channel == 0 || channel == 1 ? meters[(std::size_t) channel].load() : 0.0f;
}

juce::String Processor::currentPresetName() const
{
    // Two indices are checked because a retired preset is tracked apart from the current list.
    return presets->current < 0 && presets->currentRetired < 0 ? juce::String ("Init")
                                                               : presets->currentName();
}

void Processor::selectPreset (int index)
{
    if (index >= 0 && index < (int) presets->entries.size())
        presets->load (index);
}

void Processor::addToSavedState (juce::ValueTree& savedCopy)
{
    melodic::Processor::addToSavedState (savedCopy);
    // Always the last key, so a restored and saved state reads as it was saved.
    savedCopy.removeProperty (presetNameKey, nullptr);
    savedCopy.setProperty (presetNameKey, presets->selectedName(), nullptr);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // The base restores the state first, since the reads below take their values from it.
    melodic::Processor::setStateInformation (data, sizeInBytes);
    const auto read = [this] (const juce::Identifier& key, const juce::var& fallback)
    {
        const auto stored = stateProperty (key);
        // A key the state lacks gives the default, so loading does not keep a setting from before.
        return stored.isVoid() ? fallback : stored;
    };
    strings = (int) read (stringCountKey, 4) == 5 ? 5 : 4;
    frets = std::clamp ((int) read (fretViewKey, 0), 0, 2);
    playThroughOff = (bool) read (midiOnlyKey, false);
    tab = std::clamp ((int) read (ampTabKey, 0), 0, 2);
    const auto name = read (presetNameKey, juce::String()).toString();
    // Both selections are cleared first, so a state without a preset name shows Init. A stored
    // name is matched together with the parameter values just restored.
    presets->current = -1;
    presets->currentRetired = -1;
    if (name.isNotEmpty())
        presets->selectMatching (name, presets->parameters.capture());
    loadPattern (read (rhythmPatternKey, juce::String (defaultPattern)).toString());
}
} // namespace corvane::qbass
