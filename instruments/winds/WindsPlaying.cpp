// The block flow and the hooks around each rendered chunk: note rules, the trill, breath,
// envelopes, trims, vibrato and the output stage of expression, air and space.

#include "instrument/orchestral/NoteOutput.h"
#include "instruments/winds/WindsProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::winds
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// Seconds between trill notes, fourteen a second: about 3429 samples at 48 kHz.
constexpr double trillStep = 1.0 / 14.0;
constexpr int trillVelocity = 84;
} // namespace

// Forgets the trill without sending a note-off, so a caller that needs the sounding note ended
// must emit that first, while trillSounding still names it.
void Processor::clearTrill()
{
    trillBase = -1;
    trillSounding = -1;
    trillPhase = 0;
    trillTime = 0.0;
}

// Puts the gliding and phase state back to rest. The two on-screen wheels keep their positions,
// and the noise generator is left running.
void Processor::clearPerformance()
{
    clearTrill();
    vibratoPhase = 0.0;
    vibratoActive = false;
    midiBendOffset = 0.0;
    expressionGain = 1.0;
    envelope = 0.0;
    noiseFilters.fill (0.0);
}

void Processor::prepareEffects (double sampleRate, int maximumBlock)
{
    rate = sampleRate;
    const int block = std::max (maximumBlock, 1);
    hallSend.prepare (rate, block);
    roomSend.prepare (rate, block);
    echo.prepare (rate);
    // A host preparing again starts the noise afresh, so a restored project renders as it was
    // saved; resets and restores let it run on.
    noiseState = noiseSeed;
    resetEffects();
}

void Processor::resetEffects()
{
    clearPerformance();
    hallSend.reset();
    roomSend.reset();
    echo.reset();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderOwnNotes (buffer, midi,
                    [this] (int samples, juce::MidiBuffer& host) -> juce::MidiBuffer&
                    { return collectNotes (samples, host); });
}

// On-screen notes go through the note rules before host notes, at position 0 on channel 1, and the
// trill is advanced last. The returned reference is either renderMidi or the caller's own buffer,
// so it lasts only as long as that buffer does.
juce::MidiBuffer& Processor::collectNotes (int samples, juce::MidiBuffer& midi)
{
    renderMidi.clear();

    // With no sources loaded, pending on-screen notes and the overflow flag are drained too, so
    // keys pressed now do not sound once a pack arrives.
    if (engine.faceSlots().empty())
    {
        discardUiNotes();
        takeUiOverflow();
        clearTrill();
        return midi;
    }
    // After an overflow the queued notes can no longer be matched up, so they are dropped and
    // everything is silenced at the start of the block, ahead of the host's events.
    if (takeUiOverflow())
    {
        discardUiNotes();
        clearTrill();
        renderMidi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    }

    // Notes queued under a different generation are taken off the queue but not played.
    const auto tag = generation();
    melodic::UiNote note;
    while (takeUiNote (note))
        if (note.generation == tag)
            noteRule (!note.noteOff, note.note, note.velocity, 0, 1);

    orchestral::routeHostMidi (
        midi, samples, renderMidi, maxPassedEvents,
        [this] (bool noteOn, int key, int velocity, int position, int channel)
        { noteRule (noteOn, key, velocity, position, channel); },
        [this] (const juce::MidiMessage& message)
        {
            if (message.isAllNotesOff() || message.isAllSoundOff())
                clearTrill();
        });
    // Runs after the note rules, so a key pressed in this block is already the trill's base and a
    // released one has already ended it.
    if (articulationIndex() == trillArticulation)
        runTrill (samples);
    return renderMidi;
}

// Keeps at most one trill alive. A new key ends the old trill and, in Trill, becomes the base of
// the next; the replaced key's later release then matches nothing. The first trill note keeps the
// player's velocity, while the alternations use trillVelocity.
void Processor::noteRule (bool noteOn, int note, int velocity, int position, int channel)
{
    const bool trill = articulationIndex() == trillArticulation;
    const auto endSounding = [this, position]
    {
        if (trillSounding >= 0)
            orchestral::emitNoteOff (renderMidi, trillSounding, position, trillSoundingChannel);
    };
    if (noteOn)
    {
        endSounding();
        clearTrill();
        if (trill)
        {
            trillBase = note;
            trillChannel = channel;
            trillSounding = note;
            trillSoundingChannel = channel;
        }
        orchestral::emitNoteOn (renderMidi, note, velocity, position, channel);
        return;
    }
    if (trill)
    {
        // A released key that is not the trill's own changes nothing.
        if (note == trillBase && channel == trillChannel)
        {
            endSounding();
            clearTrill();
        }
        return;
    }
    // A trill may still be sounding from before the articulation was changed, so its note is ended
    // along with the released key.
    endSounding();
    clearTrill();
    orchestral::emitNoteOff (renderMidi, note, position, channel);
}

// Adds the block's duration to trillTime and emits one alternation for each whole trillStep it
// holds, carrying the remainder into the next block so the tempo does not depend on block size.
void Processor::runTrill (int samples)
{
    if (trillBase < 0)
        return;
    trillTime += samples / rate;
    const int last = std::max (samples - 1, 0);
    while (trillTime >= trillStep)
    {
        trillTime -= trillStep;
        // Phase 0 goes a whole tone up, phase 1 back to the base. Base 60 gives 62, 60, 62; base
        // 126 is capped to 127, and base 127 has equal targets, so it simply holds.
        const int target = std::min (trillPhase == 0 ? trillBase + 2 : trillBase, 127);
        trillPhase ^= 1;
        // The time left after the step says how far before the block's end the change fell. With
        // 512 samples at 48 kHz, the seventh block leaves 0.00324 s, or 155 samples, so the change
        // lands at 357.
        const int position = std::clamp (samples - (int) (trillTime * rate), 0, last);
        if (target == trillSounding)
            continue;
        // The new note first, so the engine plays it as a legato step.
        orchestral::emitNoteOn (renderMidi, target, trillVelocity, position, trillChannel);
        if (trillSounding >= 0)
            orchestral::emitNoteOff (renderMidi, trillSounding, position, trillSoundingChannel);
        trillSounding = target;
        trillSoundingChannel = trillChannel;
    }
}

bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isPitchWheel())
    {
        // Kept as a distance from the centre, 8192, so that beforeChunk can add the vibrato and
        // the on-screen wheel to it. The event is queued here and does not reach the base's
        // handler.
        midiBendOffset = message.getPitchWheelValue() - 8192.0;
        const int bend = std::clamp ((int) std::lround (midiBendOffset) + 8192, 0, 16383);
        return engine.queuePitchBend (message.getChannel(), bend, sampleOffset);
    }
    return melodic::Processor::handleMidiEvent (message, sampleOffset);
}

void Processor::noteStarted (int, int& velocity, int&, int)
{
    // One bit per source: instrument 2, Oboe, gives mask 4, so the note starts on that source
    // alone.
    engine.settings.sourceMask = std::int32_t { 1 } << instrumentIndex();
    engine.settings.articulationIndex = currentArticulation();
    // Ties to even, as the default rounding mode has it.
    const double breathed = std::nearbyint ((value (breath) - 50.0) * 0.5 + velocity);
    // Breath 50 leaves the velocity alone and the ends shift it by 25: velocity 100 at breath 100
    // becomes 125, and velocity 20 at breath 0 comes to -5 and is raised to 1. A tie such as 64.5
    // becomes 64.
    velocity = breathed <= 0.0 ? 1 : (breathed > 127.0 ? 127 : (int) breathed);
}

// Both curves are exponential around the middle, where -1 is returned instead of the curve's 3 ms
// attack or 50 ms release. Moving release from 50 to 51 therefore goes from the pack's own time to
// about 52 ms.
Processor::EnvelopeTimes Processor::envelopeTimes (double a, double r)
{
    // Attack 0 is about 0.06 ms and 100 about 150 ms; release runs from 5 ms to 500 ms.
    return { std::abs (a - 50.0) < 0.5 ? -1.0 : 0.003 * std::pow (10.0, (a - 50.0) / 50.0 * 1.7),
             std::abs (r - 50.0) < 0.5 ? -1.0 : 0.05 * std::pow (10.0, (r - 50.0) / 50.0) };
}

double Processor::delayLevel (double amount)
{
    // The level is linear in decibels: 50 gives -15 dB, a factor of about 0.18. Zero needs its own
    // case, because the formula would still give -30 dB there.
    return amount <= 0.0 ? 0.0 : std::pow (10.0, (amount * 0.3 - 30.0) / 20.0);
}

// Refreshes the engine's settings before a chunk renders, so parameter changes take effect at
// chunk boundaries. Vibrato is likewise one bend value per chunk.
void Processor::beforeChunk (int, int length)
{
    engine.settings.articulationIndex = currentArticulation();

    const auto times = envelopeTimes (value (attack), value (release));
    engine.setAttackRelease (times.attackSeconds, times.releaseSeconds);

    for (std::size_t k = 0; k < (std::size_t) sourceCount; ++k)
    {
        const double gainDb = sourceGains[k]->load();
        // A gain of -100 dB or lower is full silence; -6 dB gives about 0.5.
        engine.setSourceGain (k, gainDb <= -100.0 ? 0.0f : (float) std::pow (10.0, gainDb * 0.05));
    }

    // The stronger of wheel and parameter wins; they do not add up. Wheel 64 with vibrato 30 gives
    // a depth of 0.504.
    const double depth = std::clamp (std::max (modWheel / 127.0, value (vibrato) / 100.0), 0.0, 1.0);
    double offset = 0.0;
    if (depth > 0.0)
    {
        // The phase counts cycles at 5.2 Hz, so 480 samples at 48 kHz advance it by 0.052.
        // Dropping the whole part keeps it within 0 to 1.
        vibratoPhase += length * 5.2 / rate;
        vibratoPhase -= std::floor (vibratoPhase);
        // A tenth of the bend range at full depth.
        offset = std::sin (2.0 * pi * vibratoPhase) * depth * 0.2 * 0.5 * 8192.0;
        vibratoActive = true;
    }
    else
    {
        // When the depth falls to zero, one more bend goes out without the offset to bring the
        // pitch back to rest. Later chunks return here and leave the engine's bend untouched.
        if (!vibratoActive)
            return;
        vibratoActive = false;
    }
    // The on-screen wheel, host wheel and vibrato are summed as distances from the centre: 0,
    // +1000 and +819 give 10011. The sum is limited to the 14-bit range afterwards.
    const double bend = std::nearbyint ((pendingPitchWheel - 8192.0) + midiBendOffset + offset) + 8192.0;
    engine.queuePitchBend (1, (int) std::clamp (bend, 0.0, 16383.0), 0);
}

// Mixes in noise that follows the signal's level. The follower rises with a 10 ms time constant
// and falls with 100 ms, taking the louder channel so both sides get the same noise level.
void Processor::addAir (float* left, float* right, int n)
{
    const double amount = value (air) / 100.0;
    // Squared for finer control at the low end: air 50 gives 0.025 and air 100 gives 0.1.
    const double g = amount * amount * 0.1;
    const double fs = rate;
    const double rise = 1.0 - std::exp (-1.0 / (fs * 0.01));
    const double fall = 1.0 - std::exp (-1.0 / (fs * 0.1));
    // Coefficients of two one-pole low-passes. Subtracting the 2.5 kHz stage's output from the 9
    // kHz stage's leaves roughly the band between them.
    const double c9 = 1.0 - std::exp (-2.0 * pi * 9000.0 / fs);
    const double c25 = 1.0 - std::exp (-2.0 * pi * 2500.0 / fs);
    // A xorshift generator, scaled to between -1 and 1. Its state must not be zero, since the
    // shifts would then yield zero for good.
    const auto draw = [this]
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        return noiseState * (1.0 / 2147483648.0) - 1.0;
    };
    auto& [firstLeft, secondLeft, firstRight, secondRight] = noiseFilters;
    for (int i = 0; i < n; ++i)
    {
        const double x = left[i];
        const double y = right != nullptr ? right[i] : x;
        const double peak = std::max (std::abs (x), std::abs (y));
        envelope += (peak - envelope) * (peak > envelope ? rise : fall);
        // The envelope is updated even with the air off, so turning it up starts from the current
        // level. The noise and its filters stand still meanwhile.
        if (g <= 0.0)
            continue;
        // The noise reaches its full level once the envelope is at 0.25.
        const double follow = g * std::min (4.0 * envelope, 1.0);
        const double noiseLeft = draw();
        // Drawn for mono output too, so the left channel gets the same noise sequence with or
        // without a right one.
        const double noiseRight = draw();
        firstLeft += (noiseLeft - firstLeft) * c9;
        secondLeft += (firstLeft - secondLeft) * c25;
        firstRight += (noiseRight - firstRight) * c9;
        secondRight += (firstRight - secondRight) * c25;
        left[i] = (float) (x + (firstLeft - secondLeft) * follow);
        if (right != nullptr)
            right[i] = (float) (y + (firstRight - secondRight) * follow);
    }
}

void Processor::runSpace (float* left, float* right, int n)
{
    // Mix scales the three send amounts rather than the dry signal: hall 60 at mix 50 is sent as
    // 30. The hall send's mode follows the hall choice, while the room send stays on mode 3.
    const double mix = value (spacemix) / 100.0;
    hallSend.setMode (choice (hall), value (spacehall) * mix);
    hallSend.process (left, right, n);
    roomSend.setMode (3, value (spaceroom) * mix);
    roomSend.process (left, right, n);
    echo.setParameters (delayLevel (value (spacedelay) * mix), 0.28, 0.3);
    echo.process (left, right, n);
}

// Expression comes first, so the air follows the scaled level and the space stage receives both.
// With no right channel the space stage is skipped.
void Processor::processEffects (const sampler::StereoBus*, std::size_t, float* left, float* right, int length,
                                int)
{
    if (left == nullptr || length <= 0)
        return;
    const double target = value (expression) / 100.0;
    // Ramps from the last chunk's gain to avoid a jump: 1.0 to 0.5 over 100 samples moves by
    // -0.005 a sample.
    const double step = (target - expressionGain) / std::max (length, 1);
    double gain = expressionGain;
    for (int i = 0; i < length; ++i)
    {
        gain += step;
        left[i] = (float) (left[i] * gain);
        if (right != nullptr)
            right[i] = (float) (right[i] * gain);
    }
    // Stored exactly, so rounding in the running sum does not carry into the next chunk.
    expressionGain = target;
    addAir (left, right, length);
    if (right != nullptr)
        runSpace (left, right, length);
}
} // namespace corvane::winds
