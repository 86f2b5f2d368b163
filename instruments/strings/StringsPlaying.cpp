// The block flow and the hooks around each rendered chunk: notes and sections, motion, velocity,
// section levels, width, expression, bow noise, character, vibrato and the space stage.

#include "instrument/orchestral/NoteOutput.h"
#include "instruments/strings/StringsProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::strings
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Pan of each section at 100 percent width, from -1 left to 1 right. At 200 percent the outer ones
// reach -1.2 and 1.4 and are clamped to the edges in place.
constexpr std::array<double, sectionCount> spreads { -0.6, -0.3, 0.1, 0.4, 0.7 };
// Indexed by the "voices" choice: 0 stands for no limit, and index 6 gives 8 voices.
constexpr std::array<int, 9> voiceLimits { 0, 1, 2, 3, 4, 6, 8, 12, 16 };
} // namespace

// Sends no note-offs, so releaseAll goes first where notes may still sound. A -1 in keyMap marks a
// key that is not down.
void Processor::resetKeys()
{
    keyMap.fill (-1);
    held.fill (0);
}

// Clears the bookkeeping without emitting MIDI. A section mask of -1 has all its bits set, so it
// singles out no section.
void Processor::clearNoteState()
{
    resetKeys();
    pressedNow.fill (0);
    doubled.fill (0);
    sequenced.fill (0);
    noteCount.fill (0);
    sectionMask.fill (-1);
    pans.fill (0.0);
    expressionGain = 1.0;
    follower = 0.0;
    noiseFast.fill (0.0);
    noiseSlow.fill (0.0);
    // Restarted with the rest, so a restored project plays the same hiss as the one saved.
    randomState = 0x2545F491u;
    vibratoPhase = 0.0;
    vibratoActive = false;
    midiBendOffset = 0.0;
}

void Processor::prepareEffects (double sampleRate, int maximumBlock)
{
    rate = sampleRate;
    const int block = std::max (maximumBlock, 1);
    space.prepare (rate, block);
    tone.prepare (rate);
    sequencer.prepare (rate);
    resetEffects();
}

// The settings go in before space.reset(), because that reset copies the target gain into the
// running gain. The other way round, the space would fade in from the old value.
void Processor::resetEffects()
{
    clearNoteState();
    sequencer.reset();
    spaceApplied = false;
    space.setSettings (spaceSettings());
    appliedSpace = space.settings();
    spaceApplied = true;
    space.reset();
    tone.setParameters (characterSettings (value (character)));
    tone.reset();
}

// collectNotes is passed as a callback that turns the host's events into the buffer to be
// rendered.
void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    requestArticulation();
    renderOwnNotes (buffer, midi,
                    [this] (int samples, juce::MidiBuffer& host) -> juce::MidiBuffer&
                    { return collectNotes (samples, host); });
}

// Reads the play settings once, so the whole block uses one mode, voice limit and octave. UI notes
// are handled first at offset 0, then the host's events, then the motion steps. It returns
// renderMidi, or the host's own buffer while there are no slots.
juce::MidiBuffer& Processor::collectNotes (int samples, juce::MidiBuffer& midi)
{
    renderMidi.clear();
    passedEvents = 0;
    motionRunning = on (motionrun);
    blockPlayMode = std::clamp (choice (playmode), 0, 3);
    blockVoices = std::clamp (choice (voices), 0, (int) voiceLimits.size() - 1);
    blockOctave = std::clamp ((int) std::lround (value (octave)), -2, 2);

    // Without slots no section can cover a key, so queued UI notes are dropped and the key tables
    // emptied. Nothing counts as held when slots appear later.
    if (engine.faceSlots().empty())
    {
        discardUiNotes();
        takeUiOverflow();
        releaseAll (0);
        resetKeys();
        lastMotionRunning = motionRunning;
        return midi;
    }
    // Played notes and sequenced notes are stopped by different paths, so both are released at the
    // switch. held is kept: keys still down feed the sequencer once motion starts, but stay silent
    // after it stops until they are pressed again.
    if (motionRunning != lastMotionRunning)
    {
        lastMotionRunning = motionRunning;
        sequencer.reset();
        releaseAll (0);
    }
    // A lost UI event could have been a note-off, so after an overflow the rest of the queue is
    // dropped and playing starts over with no keys down.
    if (takeUiOverflow())
    {
        discardUiNotes();
        releaseAll (0);
        resetKeys();
    }

    // Notes tagged with another generation are taken from the queue but not played.
    const auto tag = generation();
    melodic::UiNote note;
    while (takeUiNote (note))
        if (note.generation == tag)
        {
            if (note.noteOff || note.velocity == 0)
                playedNoteOff (note.note, 0);
            else
                playedNoteOn (note.note, note.velocity, 0);
        }

    // Marks the keys that start anywhere in this block, before the first of them is handled.
    // divisiMask can then count chord notes that come later in the buffer, so their order does not
    // decide which section gets which note.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn())
            pressedNow[(std::size_t) std::clamp (message.getNoteNumber() + 12 * blockOctave, 0, 127)] = 1;
    }
    const int last = std::max (samples - 1, 0);
    for (const auto metadata : midi)
    {
        // SysEx and other events longer than three bytes are not passed on.
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        const int position = std::clamp (metadata.samplePosition, 0, last);
        if (message.isNoteOn())
        {
            playedNoteOn (message.getNoteNumber(), message.getVelocity(), position);
            continue;
        }
        if (message.isNoteOff())
        {
            playedNoteOff (message.getNoteNumber(), position);
            continue;
        }
        // There is no continue here: after the note-offs are queued, the message itself is passed
        // on as well.
        if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            releaseAll (position);
            resetKeys();
        }
        // The cap counts passed events; notes queued by startNote and stopNote do not use it up.
        if (passedEvents < maxPassedEvents)
        {
            renderMidi.addEvent (message, position);
            ++passedEvents;
        }
    }
    // The marks hold for one block. From here on held alone tells which keys are down.
    pressedNow.fill (0);
    // Runs after the events, so a step early in the block already uses the keys as they stand at
    // its end.
    if (motionRunning)
        runMotion (samples);
    return renderMidi;
}

// Stores the transposed key under the played one, so a later octave change cannot strand the note.
// Key 60 pressed at octave 1 sounds 72, and its note-off still stops 72 after the octave returns
// to 0. While motion runs the key is just recorded, and the steps start it.
void Processor::playedNoteOn (int key, int velocity, int offset)
{
    const int sounding = std::clamp (key + 12 * blockOctave, 0, 127);
    keyMap[(std::size_t) std::clamp (key, 0, 127)] = sounding;
    held[(std::size_t) sounding] = 1;
    if (!motionRunning)
        startNote (sounding, velocity, offset);
}

void Processor::playedNoteOff (int key, int offset)
{
    auto& mapped = keyMap[(std::size_t) std::clamp (key, 0, 127)];
    const int sounding = mapped;
    // A note-off without a matching note-on, or one that arrives after resetKeys, ends here.
    if (sounding < 0)
        return;
    mapped = -1;
    held[(std::size_t) sounding] = 0;
    if (!motionRunning)
    {
        stopNote (sounding, offset);
    }
    else if (sequenced[(std::size_t) sounding] != 0)
    {
        // With motion running there is something to stop only if a step has started this key.
        sequenced[(std::size_t) sounding] = 0;
        stopNote (sounding, offset);
    }
}

// Slots are indexed like the sections. Both ends of the key range count as inside, and a slot
// without sources covers nothing.
bool Processor::covers (int sectionIndex, int key) const
{
    const auto& slots = engine.faceSlots();
    if (sectionIndex < 0 || (std::size_t) sectionIndex >= slots.size())
        return false;
    const auto& slot = slots[(std::size_t) sectionIndex];
    return !slot.sources.empty() && key >= slot.lowKey && key <= slot.highKey;
}

bool Processor::sectionEnabled (int sectionIndex) const
{
    return sectionIndex >= 0 && sectionIndex < sectionCount &&
           sourceSwitches[(std::size_t) sectionIndex]->load() > 0.5f;
}

// Takes the first section in score order that is switched on and covers the key, as a one-bit
// mask; -1 means none did.
std::int32_t Processor::soloMask (int key) const
{
    // Violins II never plays solo.
    for (const int candidate : { 0, 2, 3, 4 })
        if (covers (candidate, key) && sectionEnabled (candidate))
            return (std::int32_t) (1u << candidate);
    return -1;
}

// The number of higher keys down picks the section, from the top voice downwards, and surplus
// notes share the last one. With three sections available, 72, 67, 64 and 60 go to the first,
// second, third and third. Notes already sounding keep the mask they started with.
std::int32_t Processor::divisiMask (int key) const
{
    int above = 0;
    for (int k = key + 1; k < 128; ++k)
        if (held[(std::size_t) k] != 0 || pressedNow[(std::size_t) k] != 0)
            ++above;
    std::array<int, sectionCount> candidates {};
    int count = 0;
    for (int s = 0; s < sectionCount; ++s)
        if (covers (s, key) && sectionEnabled (s))
            candidates[(std::size_t) count++] = s;
    if (count == 0)
        return -1;
    return (std::int32_t) (1u << candidates[(std::size_t) std::min (above, count - 1)]);
}

void Processor::noteOff (int key, int offset)
{
    orchestral::emitNoteOff (renderMidi, key, offset, 1);
}

// A key can be started more than once, so the note-off goes out when the last start is released. A
// count already at zero, as after a voice was cut, is left alone.
void Processor::decrement (int key, int offset)
{
    auto& count = noteCount[(std::size_t) key];
    if (count <= 0)
        return;
    if (--count == 0)
        noteOff (key, offset);
}

// Makes room for one more key by cutting the one with the lowest start stamp until fewer than the
// limit sound. With a limit of 2 and two keys sounding, one is cut. Each pass silences a key, so
// the loop ends.
void Processor::limitVoices (int offset)
{
    const int limit = voiceLimits[(std::size_t) blockVoices];
    if (limit <= 0)
        return;
    for (;;)
    {
        int sounding = 0, oldest = -1;
        for (int k = 0; k < 128; ++k)
            if (noteCount[(std::size_t) k] > 0)
            {
                ++sounding;
                if (oldest < 0 || startStamp[(std::size_t) k] < startStamp[(std::size_t) oldest])
                    oldest = k;
            }
        if (sounding < limit)
            return;
        noteCount[(std::size_t) oldest] = 0;
        noteOff (oldest, offset);
    }
}

// The mask waits in a table by key until noteStarted copies it into the engine settings.
void Processor::queueNote (int key, int velocity, int offset, std::int32_t mask)
{
    if (key < 0 || key > 127)
        return;
    const auto k = (std::size_t) key;
    sectionMask[k] = mask;
    // A repeated key retriggers.
    if (noteCount[k]++ > 0)
        noteOff (key, offset);
    // The rising counter gives limitVoices its order of age, also between notes at the same
    // offset.
    startStamp[k] = ++startCounter;
    orchestral::emitNoteOn (renderMidi, key, std::clamp (velocity, 1, 127), offset, 1);
}

// Older notes are cut before the new one is queued, so its own note-on is not among those removed.
// In solo mode that is every other sounding key.
void Processor::startNote (int key, int velocity, int offset)
{
    std::int32_t mask = -1;
    if (blockPlayMode == solo)
    {
        for (int k = 0; k < 128; ++k)
            if (k != key && noteCount[(std::size_t) k] > 0)
            {
                noteCount[(std::size_t) k] = 0;
                noteOff (k, offset);
            }
        mask = soloMask (key);
    }
    else if (blockPlayMode == divisi)
    {
        mask = divisiMask (key);
    }
    limitVoices (offset);
    queueNote (key, velocity, offset, mask);
    // Stack adds the octave below at three quarters of the velocity: 100 gives 75, and 1 gives 0,
    // which queueNote raises to 1. Keys below 12 have no octave to add.
    if (blockPlayMode == stack && key >= 12)
    {
        queueNote (key - 12, (3 * velocity) / 4, offset, -1);
        // Remembered per key, so stopNote releases the lower note even if the play mode has
        // changed since.
        doubled[(std::size_t) key] = 1;
    }
}

void Processor::stopNote (int key, int offset)
{
    if (key < 0 || key > 127)
        return;
    decrement (key, offset);
    if (doubled[(std::size_t) key] != 0)
    {
        doubled[(std::size_t) key] = 0;
        // At the stop's own offset: at 0 it would come before a note-on earlier in the block.
        if (key >= 12)
            decrement (key - 12, offset);
    }
}

// Sends one note-off per sounding key, however high its count. held and keyMap stay as they are;
// callers that also want the keys forgotten call resetKeys.
void Processor::releaseAll (int offset)
{
    for (int k = 0; k < 128; ++k)
        if (noteCount[(std::size_t) k] > 0)
        {
            noteCount[(std::size_t) k] = 0;
            noteOff (k, offset);
        }
    doubled.fill (0);
    sequenced.fill (0);
}

// Turns step levels of 0 to 1 into MIDI velocities: 0.5 becomes 63.5 and rounds to 64.
void Processor::uploadPattern (int pattern)
{
    for (int s = 0; s < patternSteps; ++s)
        sequencer.setStep (0, s, std::clamp ((int) std::lround (motionStep (pattern, s) * 127.0f), 0, 127));
}

void Processor::runMotion (int samples)
{
    // exchange reads and clears the request in one step, so one made during the upload is kept for
    // the next block. No pattern has index -1, which forces the upload below.
    if (reloadPattern.exchange (false))
        uploadedPattern = -1;
    const int pattern = std::clamp (choice (motionpattern), 0, patternCount - 1);
    if (pattern != uploadedPattern)
    {
        uploadedPattern = pattern;
        uploadPattern (pattern);
    }
    dsp::StepSequencer::Settings settings;
    settings.playing = true;
    settings.syncToHost = on (motionsync);
    settings.tempoBpm = value (motiontempo);
    settings.swingPercent = 0.0;
    settings.laneCount = 1;
    settings.gate = 0.9;
    // Gives 1, 2, 4 or 8 steps per quarter note for the choices "1/4" to "1/32".
    settings.stepsPerBeat = 1 << std::clamp (choice (motionrate), 0, 3);

    dsp::StepSequencer::HostPosition host;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            host.playing = position->getIsPlaying();
            host.tempoBpm = position->getBpm().orFallback (120.0);
            // The host position counts as valid only with a quarter-note position; a missing tempo
            // falls back to 120.
            if (const auto quarters = position->getPpqPosition())
            {
                host.valid = true;
                host.quarterNotes = *quarters;
            }
        }

    const int count = sequencer.process (samples, settings, host, stepEvents.data(), (int) stepEvents.size());
    const int last = std::max (samples - 1, 0);
    for (int e = 0; e < count; ++e)
    {
        const auto& event = stepEvents[(std::size_t) e];
        const int t = std::clamp ((int) event.offset, 0, last);
        if (event.noteOff)
        {
            for (int k = 0; k < 128; ++k)
                if (sequenced[(std::size_t) k] != 0)
                {
                    sequenced[(std::size_t) k] = 0;
                    stopNote (k, t);
                }
            continue;
        }
        // Goes from the top down. In solo mode, or above the voice limit, later starts cut earlier
        // ones, so the lowest held keys are the ones left sounding.
        for (int k = 127; k >= 0; --k)
        {
            if (held[(std::size_t) k] == 0)
                continue;
            // A key still on from the step before is stopped first; otherwise its count would grow
            // with each step and one release would not end it.
            if (sequenced[(std::size_t) k] != 0)
                stopNote (k, t);
            sequenced[(std::size_t) k] = 1;
            startNote (k, event.velocity, t);
        }
    }
}

// Keeps the wheel as a distance from its centre of 8192, so vibratoBlock can add the vibrato to
// the player's bend instead of replacing it.
bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isPitchWheel())
    {
        midiBendOffset = message.getPitchWheelValue() - 8192.0;
        const int bend = std::clamp ((int) std::lround (midiBendOffset) + 8192, 0, 16383);
        return engine.queuePitchBend (message.getChannel(), bend, sampleOffset);
    }
    return melodic::Processor::handleMidiEvent (message, sampleOffset);
}

// Hands the engine the mask stored for this key, then reshapes the velocity. Dynamics scales its
// distance from 64 and Intensity shifts it by up to 25. With both at 50 it is unchanged; Dynamics
// 100 turns 80 into 96, and Dynamics 0 brings every velocity to 64.
void Processor::noteStarted (int note, int& velocity, int&, int)
{
    engine.settings.sourceMask = sectionMask[(std::size_t) std::clamp (note, 0, 127)];
    engine.settings.articulationIndex = articulationChoice();
    // Halves round away from zero.
    const double shaped =
        std::round (value (dynamics) / 50.0 * (velocity - 64) + 64.0 + (value (emotionsoft) - 50.0) * 0.5);
    // The floor is 1, since a note-on with velocity 0 means a note-off in MIDI.
    velocity = shaped <= 0.0 ? 1 : (shaped > 127.0 ? 127 : (int) shaped);
}

void Processor::beforeChunk (int, int length)
{
    engine.settings.articulationIndex = articulationChoice();
    engine.setSourceTune (1, violinsTwoTune);
    for (int s = 0; s < sectionCount; ++s)
    {
        const double level = value (levelOf (s));
        double gain = 0.0;
        // The lowest level of -60 dB means off, not merely quiet. Above it the section's gain and
        // level add up in dB: -6 and 0 give a factor of about 0.5.
        if (level > -59.9)
        {
            const double total = sourceGains[(std::size_t) s]->load() + level;
            gain = total > -100.0 ? std::pow (10.0, total / 20.0) : 0.0;
        }
        engine.setSourceGain ((std::size_t) s, (float) gain);
    }
    vibratoBlock (length);
}

// Queues one bend value per chunk, so shorter chunks give a smoother vibrato.
void Processor::vibratoBlock (int n)
{
    const double fromPad = 0.01 * value (vibrato) * value (emotionstill) / 50.0;
    // The stronger of mod wheel and panel wins; they do not add up. Vibrato 60 with Motion 100
    // gives 1.2, which is clamped to 1.
    const double depth = std::clamp (std::max (modWheel / 127.0, fromPad), 0.0, 1.0);
    double offset = 0.0;
    if (depth > 0.0)
    {
        vibratoPhase += 5.3 * n / rate;
        // The phase counts cycles at 5.3 Hz; dropping the whole part keeps it between 0 and 1 and
        // precise over long runs.
        vibratoPhase -= std::floor (vibratoPhase);
        // Full depth is 1024 wheel steps, an eighth of the wheel's travel to one side.
        offset = std::sin (2.0 * pi * vibratoPhase) * depth * 1024.0;
        vibratoActive = true;
    }
    else
    {
        if (!vibratoActive)
            return;
        vibratoActive = false; // one last message re-centres the pitch
    }
    const double bend = std::round ((pendingPitchWheel - 8192.0) + midiBendOffset + offset) + 8192.0;
    engine.queuePitchBend (1, (int) std::clamp (bend, 0.0, 16383.0), 0);
}

// A 32-bit xorshift: from a seed other than zero it never reaches zero, where it would stick.
std::uint32_t Processor::nextRandom()
{
    auto x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}

// Expects left and right to hold the sources already at unity gain, and adds just the difference
// that panning makes. The balance is constant power, scaled to 1 at the centre: a pan of 0 adds
// nothing, while -1 adds 0.414 of the source on the left and takes it out fully on the right.
void Processor::place (const sampler::StereoBus* sources, std::size_t count, float* left, float* right, int n)
{
    const double w = value (width) * 0.01;
    for (std::size_t k = 0; k < std::min (count, (std::size_t) sectionCount); ++k)
    {
        const float* sourceLeft = sources[k].left;
        const float* sourceRight = sources[k].right;
        if (sourceLeft == nullptr || sourceRight == nullptr)
            continue;
        const double target = std::clamp (w * spreads[k], -1.0, 1.0);
        double pan = pans[k];
        // Spreads the move over the chunk, so a width change does not click.
        const double step = (target - pan) / std::max (n, 1);
        const auto extraGains = [] (double p)
        {
            const double theta = (p + 1.0) * pi / 4.0;
            return std::pair<float, float> ((float) (std::cos (theta) * std::sqrt (2.0) - 1.0),
                                            (float) (std::sin (theta) * std::sqrt (2.0) - 1.0));
        };
        if (step == 0.0)
        {
            // Settled: one pair of gains for the block, nothing at all at the centre.
            const auto [gainLeft, gainRight] = extraGains (pan);
            if (gainLeft != 0.0f || gainRight != 0.0f)
            {
                juce::FloatVectorOperations::addWithMultiply (left, sourceLeft, gainLeft, n);
                juce::FloatVectorOperations::addWithMultiply (right, sourceRight, gainRight, n);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                pan += step;
                const auto [gainLeft, gainRight] = extraGains (pan);
                left[i] += gainLeft * sourceLeft[i];
                right[i] += gainRight * sourceRight[i];
            }
        }
        // Storing the exact target drops the ramp's rounding error and makes the next step zero
        // while the width rests.
        pans[k] = target;
    }
}

void Processor::expressAndBow (float* left, float* right, int n)
{
    const double target = value (expression) * 0.01;
    const double step = (target - expressionGain) / std::max (n, 1);
    const double bow = 0.01 * value (bownoise);
    // The square gives fine control at the low end: 50 percent yields 0.03 and 100 percent 0.12.
    const double amount = bow * bow * 0.12;
    // The level follower rises with a 5 ms time constant and falls with 120 ms.
    const double attack = 1.0 - std::exp (-1.0 / (rate * 0.005));
    const double release = 1.0 - std::exp (-1.0 / (rate * 0.12));
    // Two one-pole low-passes in series; their difference leaves a noise band between roughly 1800
    // and 7000 Hz.
    const double fastCoefficient = 1.0 - std::exp (-2.0 * pi * 7000.0 / rate);
    const double slowCoefficient = 1.0 - std::exp (-2.0 * pi * 1800.0 / rate);
    double gain = expressionGain;
    for (int i = 0; i < n; ++i)
    {
        gain += step;
        double l = left[i] * gain;
        double r = right != nullptr ? right[i] * gain : l;
        const double peak = std::max (std::abs (l), std::abs (r));
        // Runs with the bow noise off too, so the level is already right when it is turned up.
        follower += (peak - follower) * (peak > follower ? attack : release);
        if (amount > 0.0)
        {
            double noise[2] {};
            for (std::size_t c = 0; c < 2; ++c)
            {
                // Maps the 32-bit value to -1 up to just below 1.
                const double random = nextRandom() * (1.0 / 2147483648.0) - 1.0;
                noiseFast[c] += (random - noiseFast[c]) * fastCoefficient;
                noiseSlow[c] += (noiseFast[c] - noiseSlow[c]) * slowCoefficient;
                // The noise follows the playing: full strength from a level of 0.25 upwards,
                // nothing in silence.
                noise[c] = (noiseFast[c] - noiseSlow[c]) * amount * std::min (4.0 * follower, 1.0);
            }
            l += noise[0];
            r += noise[1];
        }
        left[i] = (float) l;
        if (right != nullptr)
            right[i] = (float) r;
    }
    expressionGain = target;
}

// From 50 upwards the cutoff stays at 20000; below that it falls to about 11832 at 25 and 7000 at
// 0.
dsp::ToneStage::Settings Processor::characterSettings (double characterValue)
{
    const double u = characterValue * 0.01;
    const double cutoff = u >= 0.5 ? 20000.0 : 20000.0 * std::pow (0.35, (0.5 - u) * 2.0);
    return { u, 0, cutoff, 0.1 };
}

SpaceSettings Processor::spaceSettings() const
{
    SpaceSettings settings;
    settings.type = std::clamp (choice (spacetype), 0, 3);
    settings.room = choice (spaceroom);
    settings.preDelayMs = value (spacepredelay);
    settings.size = value (spacesize);
    settings.damping = value (spacedamping);
    settings.mix = value (spacemix);
    return settings;
}

// Placement needs the untouched mix, so it comes first. Expression and bow noise come before tone
// and space, so a tail already ringing is not pulled down with the expression, and the noise gets
// the same colour and room as the strings. Without a right channel just expression and bow noise
// are applied.
void Processor::processEffects (const sampler::StereoBus* sources, std::size_t count, float* left,
                                float* right, int length, int)
{
    if (left == nullptr || length <= 0)
        return;
    if (right != nullptr)
        place (sources, count, left, right, length);
    expressAndBow (left, right, length);
    if (right == nullptr)
        return;
    tone.setParameters (characterSettings (value (character)));
    tone.process (left, right, length);

    const auto settings = spaceSettings();
    // Applied on change only, since setSettings recalculates its powers and loads the reverb
    // parameters anew.
    if (!spaceApplied || settings != appliedSpace)
    {
        space.setSettings (settings);
        appliedSpace = settings;
        spaceApplied = true;
    }
    space.process (left, right, length);
}
} // namespace corvane::strings
