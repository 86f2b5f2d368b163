/*
 * Turns note, pitch and envelope calls into changes on the voices that rendering plays. A note-on
 * filters the caller's region indexes into a shared candidate list, a note-off fills the same list
 * from the region table, and both hand it to one trigger step that cuts exclusive groups and
 * starts one voice per candidate. A voice slot is described twice, by the pool (note and channel)
 * and by the voice array (playback state), under the same index, so both must change together. The
 * engine object holds the held notes, overrides and round-robin state, and prepare replaces it, so
 * settings made earlier have to be made again.
 */
#include "sampler/engine/SamplerImpl.h"

#include <algorithm>
#include <cmath>

namespace corvane::sampler
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Channels count from 1 here, so the tables indexed by channel subtract one after this check.
bool inRange (int note, int channel)
{
    return note >= 0 && note < Sampler::Impl::notes && channel >= 1 && channel <= Sampler::Impl::channels;
}

/** A time or level that overrides the pack's, or none for a negative or non-finite one. */
double kept (double value)
{
    // Folding every unusable value, NaN included, into the one sentinel lets callers compare
    // settings with == to detect a change.
    return std::isfinite (value) && value >= 0.0 ? value : Sampler::Impl::none;
}

// Zero counts as a real override, for instance an instant attack; only the negative sentinel
// leaves the value alone.
void applyOverride (double& value, double overrideValue)
{
    if (overrideValue >= 0.0)
        value = overrideValue;
}
} // namespace

void Sampler::noteOn (const std::uint64_t* given, std::size_t givenCount, int note, int channel,
                      float velocity, float amount)
{
    if (!impl)
        return;
    auto& engine = *impl;
    if (inRange (note, channel) && std::isfinite (velocity) && velocity > 0.0f && velocity <= 1.0f &&
        std::isfinite (amount) && amount >= 0.0f && amount <= 1.0f)
    {
        engine.candidateCount = 0;
        for (std::size_t i = 0; given != nullptr && i < givenCount; ++i)
        {
            // The listed flags drop repeated regions, so the list cannot outgrow candidates, which
            // prepare sized to one entry per region. Indexes 3, 3, 900 in a ten-region instrument
            // leave just 3.
            const auto index = given[i];
            if (index >= engine.regions.size() || engine.listed[(std::size_t) index])
                continue;
            engine.listed[(std::size_t) index] = 1;
            engine.candidates[engine.candidateCount++] = index;
        }
        // The flags must be all zero again before the next call; undoing only the entries set
        // avoids sweeping the whole region table.
        for (std::size_t i = 0; i < engine.candidateCount; ++i)
            engine.listed[(std::size_t) engine.candidates[i]] = 0;

        if (engine.candidateCount > 0)
        {
            // In the held table 0 means not held, so a very soft note is raised to 1: velocity
            // 0.001 gives 0.127, which rounds to 0.
            const int v = std::max (1, (int) std::lround (velocity * 127.0f));
            auto& entry = engine.held[(std::size_t) channel - 1][(std::size_t) note];
            // Striking a key that is already held replaces its velocity but counts once, matching
            // the single decrement in releaseNote.
            if (entry == 0)
                ++engine.heldCount;
            entry = v;
            engine.trigger (note, channel, v, velocity, amount);
        }
    }
    // Cleared even when the note was rejected or had no candidates, so the one-note values cannot
    // leak into a later note.
    engine.nextAttack = engine.nextDecay = engine.nextSustain = Impl::none;
}

void Sampler::Impl::trigger (int note, int channel, int velocity, float unitVelocity, float amount)
{
    // Takes are remembered per trigger: regions sharing a source in one note then play the same
    // take and advance its round robin once.
    std::fill (chosenTake.begin(), chosenTake.end(), -1);

    // Every exclusive cut happens before any new voice starts, so candidates never cut each other.
    for (std::size_t c = 0; c < candidateCount; ++c)
    {
        const auto group = regions[(std::size_t) candidates[c]].group;
        if (group < 0 || !groups[(std::size_t) group].exclusive)
            continue;
        for (std::size_t slot = 0; slot < voices.size(); ++slot)
            if (voices[slot].active && regions[voices[slot].region].group == group)
                stopVoice (slot);
    }

    for (std::size_t c = 0; c < candidateCount; ++c)
        startVoice ((std::size_t) candidates[c], note, channel, velocity, unitVelocity, amount);
}

void Sampler::Impl::startVoice (std::size_t regionIndex, int note, int channel, int velocity,
                                float unitVelocity, float amount)
{
    // A negative slot means the pool gave no voice; this region is skipped while the other
    // candidates still get their try.
    const int slot = pool.allocate (note, channel, velocity, clock, (std::uint32_t) regionIndex);
    if (slot < 0)
        return;
    const auto& region = regions[regionIndex];
    const auto& source = sources[(std::size_t) region.source];
    auto& voice = voices[(std::size_t) slot];
    voice.active = true;
    voice.released = region.trigger == 1;
    voice.region = regionIndex;
    voice.channel = channel;
    // Slots are reused, so the read position and filter memory of the previous note have to be
    // wiped.
    voice.position = 0.0;
    voice.filterLeft = voice.filterRight = 0.0;

    const double transpose =
        region.slot >= 0 && region.slot < 16 ? slotTranspose[(std::size_t) region.slot] : 0.0;
    // Without key tracking the root key stands in for the note, leaving only tune and transpose to
    // shift the pitch.
    const double key = (region.keyTracking ? note : region.rootKey) + region.tune + transpose;
    // Each voice owns one generator per generator source, built in prepare, so starting one here
    // needs no allocation; a null entry marks a source that plays samples.
    if (auto& generator = voice.generators[(std::size_t) region.source])
    {
        generator->start (sampleRate, key, unitVelocity);
    }
    else
    {
        const auto take = chooseTake ((std::size_t) region.source);
        voice.sample = source.samples[take];
        const double rate = samples[voice.sample]->info().sampleRate;
        // Source frames advanced per output frame. Key 72 on root 60 with a 44100 Hz sample at
        // 48000 Hz gives 2 * 0.91875 = 1.8375.
        voice.increment = std::exp2 ((key - region.rootKey) / 12.0) * rate / sampleRate;
        voice.baseIncrement = voice.increment;
    }

    const double gain = region.gainFor (note, velocity) * std::pow (10.0, region.gainDb / 20.0) * amount;
    // Pan only lowers the far side: 0.5 halves the left gain and leaves the right at full gain.
    voice.gainLeft = gain * (region.pan > 0.0 ? 1.0 - region.pan : 1.0);
    voice.gainRight = gain * (region.pan < 0.0 ? 1.0 + region.pan : 1.0);
    // One-pole coefficient; the cutoff is held just under half the sample rate, and 0 stands for
    // no filter.
    voice.filterCoefficient =
        region.lowpassHz > 0.0
            ? std::exp (-2.0 * pi * std::min (region.lowpassHz, 0.49 * sampleRate) / sampleRate)
            : 0.0;

    // Order decides precedence: pack values first, then the standing overrides, then the one-note
    // values on top.
    auto settings = envelopeOf (region);
    applyOverride (settings.attack, nextAttack);
    applyOverride (settings.decay, nextDecay);
    applyOverride (settings.sustain, nextSustain);
    voice.envelope.reset();
    voice.envelope.setParameters (settings.delay, settings.attack, settings.hold, settings.decay,
                                  settings.sustain, settings.release);
    voice.envelope.noteOn();
}

Envelope::Settings Sampler::Impl::envelopeOf (const Region& region) const
{
    Envelope::Settings settings { region.delay, region.attack,  region.hold,
                                  region.decay, region.sustain, region.release };
    applyOverride (settings.attack, attackOverride);
    applyOverride (settings.release, releaseOverride);
    applyOverride (settings.decay, decayOverride);
    applyOverride (settings.sustain, sustainOverride);
    return settings;
}

std::uint32_t Sampler::Impl::chooseTake (std::size_t sourceIndex)
{
    const auto takes = (std::uint32_t) sources[sourceIndex].samples.size();
    if (takes <= 1)
        return 0;
    // This must come before the state is touched, or a second region on the same source would
    // advance the rotation again.
    if (chosenTake[sourceIndex] >= 0)
        return (std::uint32_t) chosenTake[sourceIndex];
    if (!roundRobinOn)
        return 0;

    auto& state = roundRobin[sourceIndex];
    // The interval is in clock frames, 0.5 s at 48000 Hz being 24000, and is measured from the
    // last take choice, not from the end of its sound. Zero turns the restart off.
    const auto interval = (std::uint64_t) std::ceil (sampleRate * sources[sourceIndex].resetAfterSilence);
    std::uint32_t take = 0;
    if (state.played && interval != 0 && clock - state.lastTime >= interval)
    {
        // Starting over leaves take at 0, and the lines below then record it, so the following
        // note gets take 1.
        state = RoundRobin {};
    }
    else
    {
        take = (std::uint32_t) (state.next % takes);
        if (state.played && sources[sourceIndex].repeat == 1)
        {
            random = random * 1664525u + 1013904223u;
            // Draws from one take fewer and steps over the last one, so no take repeats directly.
            // With 3 takes and last = 1, a draw of 0 stays 0 and a draw of 1 becomes 2. At least
            // two takes are certain here, so the divisor is not zero.
            take = random % (takes - 1);
            if (take >= state.last)
                ++take;
        }
    }
    state.next = (take + 1) % takes;
    state.last = take;
    state.played = true;
    state.lastTime = clock;
    chosenTake[sourceIndex] = (std::int32_t) take;
    return take;
}

void Sampler::Impl::stopVoice (std::size_t slot)
{
    voices[slot].active = false;
    pool.stop ((int) slot);
}

void Sampler::noteOff (int note, int channel, int releaseVelocity)
{
    if (!impl || !inRange (note, channel) || releaseVelocity < 0 || releaseVelocity > 127)
        return;
    impl->releaseNote (note, channel, releaseVelocity);
}

void Sampler::Impl::releaseNote (int note, int channel, int releaseVelocity)
{
    auto& entry = held[(std::size_t) channel - 1][(std::size_t) note];
    if (entry == 0)
        return;
    // A note struck at 0.5 is held as 64; released with velocity 0 it uses 64, otherwise the
    // release velocity given.
    const int r = releaseVelocity >= 1 ? releaseVelocity : entry;
    entry = 0;
    --heldCount;
    pool.release (note, channel);

    for (std::size_t slot = 0; slot < voices.size(); ++slot)
    {
        auto& voice = voices[slot];
        const auto& owner = pool.at ((int) slot);
        // One-shot regions are passed over, so a key release does not end them early.
        if (!voice.active || owner.note != note || owner.channel != channel || regions[voice.region].oneShot)
            continue;
        voice.released = true;
        voice.envelope.noteOff();
        const auto source = (std::size_t) regions[voice.region].source;
        if (auto& generator = voice.generators[source])
            generator->release (source);
    }

    const RegionTable table { regions.data(), regions.size() };
    // Release regions are matched only after the loop above, so the voices they start are not
    // released by this same note-off. The cap keeps the count within the buffer whatever match
    // returns.
    candidateCount = std::min (candidates.size(),
                               table.match (note, r, candidates.data(), candidates.size(), 1, false, -1));
    if (candidateCount > 0)
        trigger (note, channel, r, (float) r / 127.0f, (float) r / 127.0f);
}

void Sampler::allNotesOff()
{
    if (!impl)
        return;
    for (int channel = 1; channel <= Impl::channels; ++channel)
        for (int note = 0; note < Impl::notes; ++note)
        {
            // Passing the stored velocity gives the same result as a note-off with velocity 0,
            // including any release regions it triggers.
            const int velocity = impl->held[(std::size_t) channel - 1][(std::size_t) note];
            if (velocity != 0)
                impl->releaseNote (note, channel, velocity);
        }
}

void Sampler::reset()
{
    if (!impl)
        return;
    auto& engine = *impl;
    engine.pool.clear();
    for (auto& voice : engine.voices)
        voice.active = false;
    for (auto& channel : engine.held)
        channel.fill (0);
    engine.heldCount = 0;
    engine.clock = 0;
    engine.pitch.fill (ChannelPitch {});
    engine.pitchMoved = false;
    // Needed because the clock went back to zero: with an old lastTime the unsigned difference in
    // chooseTake would wrap to a huge silence. Overrides, slot transposes and the round-robin
    // switch survive a reset.
    std::fill (engine.roundRobin.begin(), engine.roundRobin.end(), RoundRobin {});
}

void Sampler::setNextNoteEnvelope (double attackSeconds, double decaySeconds, double sustain)
{
    if (!impl)
        return;
    impl->nextAttack = kept (attackSeconds);
    impl->nextDecay = kept (decaySeconds);
    impl->nextSustain = std::isfinite (sustain) && sustain >= 0.0 ? std::min (sustain, 1.0) : Impl::none;
}

void Sampler::setRoundRobin (bool on)
{
    if (impl)
        impl->roundRobinOn = on;
}

void Sampler::setSlotTranspose (int slot, double semitones)
{
    if (impl && slot >= 0 && slot < 16)
        impl->slotTranspose[(std::size_t) slot] = semitones;
}

bool Sampler::roundRobin() const
{
    // Before prepare this reports the default a new engine starts with.
    return !impl || impl->roundRobinOn;
}

void Sampler::setEnvelopeOverride (double attackSeconds, double releaseSeconds)
{
    if (!impl)
        return;
    auto& engine = *impl;
    const double attack = kept (attackSeconds), release = kept (releaseSeconds);
    if (attack == engine.attackOverride && release == engine.releaseOverride)
        return;
    engine.attackOverride = attack;
    engine.releaseOverride = release;
    // Settings are rebuilt from each voice's region, so dropping an override brings the pack's
    // time back.
    for (auto& voice : engine.voices)
        if (voice.active)
            voice.envelope.retime (engine.envelopeOf (engine.regions[voice.region]));
}

void Sampler::setDecaySustain (double decaySeconds, double sustainLevel)
{
    if (!impl)
        return;
    impl->decayOverride = kept (decaySeconds);
    const double sustain = kept (sustainLevel);
    impl->sustainOverride = sustain >= 0.0 ? std::min (sustain, 1.0) : sustain;
}

void Sampler::glidePitch (int channel, double semitones, double glideSeconds)
{
    if (!impl || channel < 1 || channel > Impl::channels || !std::isfinite (semitones))
        return;
    auto& engine = *impl;
    auto& state = engine.pitch[(std::size_t) channel - 1];
    const double target = std::clamp (semitones, -24.0, 24.0);
    // A channel resting at zero stays untouched, so repeated centre messages do not set
    // pitchMoved. The target is checked too, since a glide may be pending while the offset is
    // still zero.
    if (target == 0.0 && state.offset == 0.0 && state.target == 0.0)
        return;
    engine.pitchMoved = true;
    state.target = target;
    double time = std::isfinite (glideSeconds) ? glideSeconds : 0.005;
    if (time <= 0.0)
    {
        state.offset = target;
        state.remaining = 0;
        state.step = 0.0;
        return;
    }
    time = std::min (time, 5.0);
    // At least one frame, so the division below is defined. 0.005 s at 48000 Hz is 240 frames, and
    // gliding from 0 to 2 semitones steps by about 0.0083. Starting from the current offset lets a
    // new glide take over midway without a jump.
    state.remaining = std::max (1, (int) std::lround (time * engine.sampleRate));
    state.step = (target - state.offset) / state.remaining;
}

void Sampler::pitchBend (int channel, int value)
{
    const int bend = std::clamp (value, 0, 16383);
    // The centre is 8192, leaving 8191 steps above and 8192 below; separate divisors make 16383
    // exactly +2 and 0 exactly -2.
    const double semitones = bend > 8192 ? (bend - 8192) * 2.0 / 8191.0 : (bend - 8192) * 2.0 / 8192.0;
    glidePitch (channel, semitones, 0.005);
}
} // namespace corvane::sampler
