// The block flow and the hooks around each rendered chunk: note rules, articulations, velocities,
// envelopes, levels, vibrato and the output stages.

#include "instrument/orchestral/NoteOutput.h"
#include "instruments/brass/BrassProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::brass
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Pan per source at width 50, from -1 for left to 1 for right, in source order; place() scales it
// by the width.
constexpr std::array<double, sourceCount> tablePans { -0.4, 0.4, -0.15, 0.15 };

juce::MidiMessage allNotesOffMessage()
{
    return juce::MidiMessage::allNotesOff (1);
}
} // namespace

// Besides returning the parameter, this notices when it has changed. A negative previous value
// means nothing was read before, so the first reading does not cancel a keyswitch.
int Processor::readArticulation()
{
    const int reading = choice (articulation);
    const int previous = lastArticulation.load (std::memory_order_relaxed);
    if (reading != previous)
    {
        // A changed parameter overrides a keyswitch.
        if (previous >= 0)
            keyswitchArticulation.store (-1, std::memory_order_relaxed);
        lastArticulation.store (reading, std::memory_order_relaxed);
    }
    return reading;
}

// Forgets the held keys but sends nothing; callers that also want silence add an all-notes-off
// themselves.
void Processor::emptyLegato()
{
    legatoCount = 0;
    currentLegatoKey = -1;
}

// Pans return to the centre and expression to full, so the first chunk afterwards glides from
// there to the current settings.
void Processor::clearNoteState()
{
    emptyLegato();
    legatoFlags.fill (0);
    pans.fill (0.0);
    expressionGain = 1.0;
    vibratoPhase = 0.0;
    vibratoActive = false;
    heldSeconds = 0.0;
    midiBendOffset = 0.0;
}

// The stages are prepared before resetEffects() configures and clears them. The stored rate is
// what beforeChunk() divides by, and a block size of zero or less becomes 1.
void Processor::prepareEffects (double sampleRate, int maximumBlock)
{
    rate = sampleRate;
    const int block = maximumBlock < 2 ? 1 : maximumBlock;
    hallSend.prepare (rate, block);
    rack.prepare (rate, block);
    toneStage.prepare (rate);
    resetEffects();
}

void Processor::resetEffects()
{
    clearNoteState();
    // Settled on the current settings, so a restored instance starts where a running one stands.
    hallSend.setMode (choice (hall), value (reverb));
    hallSend.reset();
    rack.setSettings (rackSettings());
    rack.reset();
    toneStage.setParameters (toneSettings());
    toneStage.reset();
}

dsp::ToneStage::Settings Processor::toneSettings() const
{
    // With the filter open only the tilt acts: 50 is neutral, 0 and 100 tilt 6 dB either way.
    return { value (tone) / 100.0, 0, 20000.0, 0.2 };
}

RackSettings Processor::rackSettings() const
{
    RackSettings settings;
    settings.power = on (fxpower);
    for (std::size_t stage = 0; stage < stageSwitches.size(); ++stage)
    {
        settings.on[stage] = on (stageSwitches[stage]);
        settings.type[stage] = choice (stageTypes[stage]);
    }
    return settings;
}

// The callback returns the events to be rendered: normally renderMidi, or the host's own buffer
// when there are no face slots.
void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderOwnNotes (buffer, midi,
                    [this] (int samples, juce::MidiBuffer& host) -> juce::MidiBuffer&
                    { return collectNotes (samples, host); });
}

juce::MidiBuffer& Processor::collectNotes (int samples, juce::MidiBuffer& midi)
{
    // Read once per block even without notes, so a changed parameter cancels a keyswitch right
    // away.
    readArticulation();
    renderMidi.clear();
    passedEvents = 0;

    // With nothing to play, waiting interface notes and the overflow mark are cleared as well, so
    // they do not sound once slots appear.
    if (engine.faceSlots().empty())
    {
        discardUiNotes();
        takeUiOverflow();
        emptyLegato();
        return midi;
    }
    // The exchange reads and clears the request in one step, so each is answered once. The
    // all-notes-off goes in before this block's notes and does not cut them.
    if (panicRequest.exchange (0) != 0)
    {
        emptyLegato();
        renderMidi.addEvent (allNotesOffMessage(), 0);
    }
    // After an overflow the queue is incomplete and a note-off may be among the lost events, so
    // the rest is dropped and whatever sounds is released.
    if (takeUiOverflow())
    {
        discardUiNotes();
        emptyLegato();
        renderMidi.addEvent (allNotesOffMessage(), 0);
    }

    // Notes queued under another generation are still taken from the queue but not played.
    // Accepted ones start at sample 0 on channel 1, ahead of the host's events.
    const auto tag = generation();
    melodic::UiNote note;
    while (takeUiNote (note))
        if (note.generation == tag)
            noteRule (!note.noteOff, note.note, note.velocity, 0, 1);

    // Host notes pass through the same noteRule() as interface notes. An all-notes-off or
    // all-sound-off silences the keys on the legato stack, so the stack is emptied with them.
    passedEvents = orchestral::routeHostMidi (
        midi, samples, renderMidi, maxPassedEvents,
        [this] (bool noteOn, int key, int velocity, int position, int channel)
        { noteRule (noteOn, key, velocity, position, channel); },
        [this] (const juce::MidiMessage& message)
        {
            if (message.isAllNotesOff() || message.isAllSoundOff())
                emptyLegato();
        });
    return renderMidi;
}

// Turns one key event into the events the engine gets: a keyswitch is consumed, a plain note is
// passed on, and with legato on one line is played from a stack of held keys.
void Processor::noteRule (bool noteOn, int note, int velocity, int position, int channel)
{
    // Notes 12 to 18 map to articulations 0 to 6, so 14 selects 2, Marcato. The note-off is
    // swallowed too, as its note-on never reached the engine.
    if (on (keyswitches) && note >= 12 && note <= 18)
    {
        if (noteOn)
            keyswitchArticulation.store (note - 12, std::memory_order_relaxed);
        return;
    }
    if (!on (legato))
    {
        // Emptied on each note while legato is off, so that switching it on later starts without
        // old keys.
        emptyLegato();
        if (noteOn)
            orchestral::emitNoteOn (renderMidi, note, velocity, position, channel);
        else
            orchestral::emitNoteOff (renderMidi, note, position, channel);
        return;
    }

    // Channel and note share one number: note 60 on channel 2 is 128 + 60 = 188, from which 188 &
    // 127 gives 60 and (188 >> 7) + 1 gives 2. The mask holds 16 channels of 128 notes.
    const int key = ((channel - 1) * 128 + note) & 0x7ff;
    const auto noteOf = [] (int k) { return k & 127; };
    const auto channelOf = [] (int k) { return (k >> 7) + 1; };
    if (noteOn)
    {
        // With the stack full the note is not played at all, since its release could not be
        // tracked.
        if (legatoCount >= legatoCapacity)
            return;
        legatoStack[(std::size_t) legatoCount++] = key;
        const int previous = currentLegatoKey;
        // Marks the key for noteStarted(), which then takes the transition samples. Only a note
        // that follows a sounding one is marked.
        legatoFlags[(std::size_t) (note & 127)] = previous >= 0 ? 1 : 0;
        // The new note starts before the old one is released, so the two overlap at the same
        // position.
        orchestral::emitNoteOn (renderMidi, note, velocity, position, channel);
        if (previous >= 0)
            orchestral::emitNoteOff (renderMidi, noteOf (previous), position, channelOf (previous));
        currentLegatoKey = key;
        return;
    }

    // Searched from the newest entry, so a key held twice loses its latest press first.
    int found = -1;
    for (int i = legatoCount - 1; i >= 0 && found < 0; --i)
        if (legatoStack[(std::size_t) i] == key)
            found = i;
    if (found < 0)
        return;
    // Closes the gap and keeps the order of pressing: releasing B from A, B, C leaves A, C.
    std::copy (legatoStack.begin() + found + 1, legatoStack.begin() + legatoCount,
               legatoStack.begin() + found);
    --legatoCount;
    // Another key had already taken over from this one and sent its note-off then, so only the
    // stack changes.
    if (key != currentLegatoKey)
        return;
    if (legatoCount > 0)
    {
        // The most recently pressed key still held sounds again. Hold 60, add 64, release 64: 60
        // restarts and then 64 ends. The velocity is a fixed 90 because the stack keeps no
        // velocities.
        const int top = legatoStack[(std::size_t) legatoCount - 1];
        currentLegatoKey = top;
        legatoFlags[(std::size_t) noteOf (top)] = 1;
        orchestral::emitNoteOn (renderMidi, noteOf (top), 90, position, channelOf (top));
    }
    else
    {
        currentLegatoKey = -1;
    }
    orchestral::emitNoteOff (renderMidi, note, position, channel);
}

bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isPitchWheel())
    {
        // Kept as a distance from the centre 8192, so 12288 is stored as 4096 and beforeChunk()
        // can add vibrato to it. The bend itself is also queued at once, at its exact sample.
        midiBendOffset = message.getPitchWheelValue() - 8192.0;
        const int bend = std::clamp ((int) std::lround (midiBendOffset) + 8192, 0, 16383);
        return engine.queuePitchBend (message.getChannel(), bend, sampleOffset);
    }
    return melodic::Processor::handleMidiEvent (message, sampleOffset);
}

// Chooses the articulation and reshapes the velocity of a starting note. A legato mark comes
// first, then a keyswitch, then the parameter.
void Processor::noteStarted (int note, int& velocity, int&, int)
{
    const auto index = (std::size_t) std::clamp (note, 0, 127);
    int chosen = 3; // the legato transition's samples
    if (legatoFlags[index] == 0)
    {
        // Must come before the keyswitch is loaded, because a changed parameter clears it in this
        // call.
        const int reading = readArticulation();
        const int keyswitch = keyswitchArticulation.load (std::memory_order_relaxed);
        chosen = keyswitch >= 0 ? keyswitch : reading;
    }
    // The mark serves one start only; the next start of the same key chooses afresh unless it is
    // marked again.
    legatoFlags[index] = 0;
    engine.settings.articulationIndex = std::clamp (chosen, 0, articulationCount - 1);

    // Ties to even, as the default rounding mode has it.
    const double spread = std::nearbyint (value (dynamics) / 50.0 * (velocity - 64) + 64.0);
    // Dynamics stretch the velocity around 64: 50 leaves it alone, 0 makes each note 64, and 100
    // turns 100 into 2 * 36 + 64 = 136, cut to 127. The floor is 1 because velocity 0 means
    // note-off in MIDI.
    velocity = spread <= 0.0 ? 1 : (spread > 127.0 ? 127 : (int) spread);
}

// Both scales are exponential around the middle: attack 75 gives about 21 ms and release 75 about
// 158 ms. Within half a unit of 50 the result is -1 instead of a time.
Processor::EnvelopeTimes Processor::envelopeTimes (double a, double r)
{
    // Attack 0 is about 0.06 ms and 100 about 150 ms; release runs from 5 ms to 500 ms.
    return { std::abs (a - 50.0) < 0.5 ? -1.0 : 0.003 * std::pow (10.0, (a - 50.0) / 50.0 * 1.7),
             std::abs (r - 50.0) < 0.5 ? -1.0 : 0.05 * std::pow (10.0, (r - 50.0) / 50.0) };
}

void Processor::beforeChunk (int, int length)
{
    engine.setRoundRobin (on (roundrobin));

    const auto times = envelopeTimes (value (attack), value (release));
    engine.setAttackRelease (times.attackSeconds, times.releaseSeconds);

    for (std::size_t k = 0; k < (std::size_t) sourceCount; ++k)
    {
        // Adding k to layer1 relies on the four layer parameters being consecutive and in source
        // order.
        const double blend = value ((Parameter) (layer1 + (int) k)) / 100.0;
        const double gainDb = sourceGains[k]->load();
        // Zero blend or -100 dB and below is true silence rather than a tiny gain. A blend of 50
        // at -6 dB gives 0.5 * 0.501, about 0.25.
        const double gain = blend <= 0.0 || gainDb <= -100.0 ? 0.0 : blend * std::pow (10.0, gainDb * 0.05);
        engine.setSourceGain (k, (float) gain);
    }

    const double dt = length / rate;
    const int voices = engine.activeVoiceCount();
    // Time runs on while any voice sounds, so overlapping notes do not restart the automatic
    // vibrato; it returns to zero once no voice is left.
    heldSeconds = voices >= 1 ? heldSeconds + dt : 0.0;
    // Fades in from 0.35 s to 0.95 s up to a depth of 0.7; at 0.65 s it is half way, 0.35. The
    // larger of this and the mod wheel applies, not their sum.
    const double autoDepth =
        on (autovibrato) && voices >= 1 ? std::clamp ((heldSeconds - 0.35) / 0.6, 0.0, 1.0) * 0.7 : 0.0;
    const double depth = std::max (modWheel / 127.0, autoDepth);
    double offset = 0.0;
    if (depth > 0.0)
    {
        vibratoPhase += 5.0 * dt;
        // Keeps the phase within one turn, so it loses no precision over a long session.
        vibratoPhase -= std::floor (vibratoPhase);
        // A tenth of the bend range at full depth.
        offset = std::sin (2.0 * pi * vibratoPhase) * depth * 0.2 * 0.5 * 8192.0;
        vibratoActive = true;
    }
    else
    {
        // When vibrato has just stopped, one more bend is sent with no offset to bring the pitch
        // back; after that the chunk sends none.
        if (!vibratoActive)
            return;
        vibratoActive = false;
    }
    // Both bend sources and the vibrato add up as distances from the centre. With both at rest the
    // vibrato peaks at 8192 + 819 = 9011, and the clamp keeps the sum within 14 bits.
    const double bend = std::round ((pendingPitchWheel - 8192.0) + midiBendOffset + offset) + 8192.0;
    engine.queuePitchBend (1, (int) std::clamp (bend, 0.0, 16383.0), 0);
}

// Adds only the difference that panning makes, on the basis that left and right already hold each
// source at unity. For pan -0.4 the constant-power gains are about 1.260 and 0.642, so 0.260 of
// the source is added on the left and 0.358 taken away on the right.
void Processor::place (const sampler::StereoBus* sources, std::size_t count, float* left, float* right, int n)
{
    const double w = value (width) / 50.0;
    for (std::size_t k = 0; k < std::min (count, (std::size_t) sourceCount); ++k)
    {
        const float* sourceLeft = sources[k].left;
        const float* sourceRight = sources[k].right;
        if (sourceLeft == nullptr || sourceRight == nullptr)
            continue;
        const double target = std::clamp (w * tablePans[k], -1.0, 1.0);
        double pan = pans[k];
        // A changed pan glides over the whole chunk, which avoids a jump in level.
        const double step = (target - pan) / std::max (n, 1);
        if (step == 0.0)
        {
            // A settled pan: one pair of gains for the whole chunk.
            const double theta = (pan + 1.0) * pi / 4.0;
            const auto gainLeft = (float) (std::sqrt (2.0) * std::cos (theta) - 1.0);
            const auto gainRight = (float) (std::sqrt (2.0) * std::sin (theta) - 1.0);
            if (gainLeft != 0.0f || gainRight != 0.0f)
                for (int i = 0; i < n; ++i)
                {
                    left[i] += gainLeft * sourceLeft[i];
                    right[i] += gainRight * sourceRight[i];
                }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                pan += step;
                const double theta = (pan + 1.0) * pi / 4.0;
                left[i] += (float) (std::sqrt (2.0) * std::cos (theta) - 1.0) * sourceLeft[i];
                right[i] += (float) (std::sqrt (2.0) * std::sin (theta) - 1.0) * sourceRight[i];
            }
        }
        // Stores the exact target rather than the summed steps, so with unchanged width the next
        // step is exactly zero and the settled branch applies.
        pans[k] = target;
    }
}

void Processor::processEffects (const sampler::StereoBus* sources, std::size_t count, float* left,
                                float* right, int length, int)
{
    if (left == nullptr || length <= 0)
        return;
    // Placement comes before expression because it works with the unscaled sources; after the gain
    // its corrections would no longer match the mix.
    if (right != nullptr)
        place (sources, count, left, right, length);

    const double target = value (expression) / 100.0;
    // Expression also glides across the chunk and ends on its target. A mono output gets this gain
    // only and skips the stereo stages below.
    const double step = (target - expressionGain) / std::max (length, 1);
    double gain = expressionGain;
    for (int i = 0; i < length; ++i)
    {
        gain += step;
        left[i] *= (float) gain;
        if (right != nullptr)
            right[i] *= (float) gain;
    }
    expressionGain = target;
    if (right == nullptr)
        return;

    toneStage.setParameters (toneSettings());
    toneStage.process (left, right, length);

    hallSend.setMode (choice (hall), value (reverb));
    hallSend.process (left, right, length);

    rack.setSettings (rackSettings());
    rack.process (left, right, length);
}
} // namespace corvane::brass
