/*
 * Turns the parameters into sound while the instrument plays: it generates sequencer notes, varies
 * the velocity and timing of started notes, sets the engine's envelope and tuning, and runs
 * panning, room and tone over the mix. Preparing and resetting both end in resetShaping, which
 * puts the sequencer, the random state and the two stages back to a known start. The modulation
 * wheel value is shared: updateEffects may replace it, roomLevelDb turns it into room level, and
 * afterBlock publishes it.
 */
#include "instruments/perk/PerkProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::perk
{
namespace
{
/** Nearest, ties to even, as the default rounding mode gives. */
int roundEven (double value)
{
    // Halves go to the even neighbour, so 62.5 gives 62 and 63.5 gives 64, unlike lround, which
    // choice uses.
    return (int) std::nearbyint (value);
}
} // namespace

// The result can index a table of count entries without a further check: with 5 entries, 7 becomes
// 4.
int Processor::choice (Parameter parameter, int count) const
{
    return std::clamp ((int) std::lround (value (parameter)), 0, count - 1);
}

// A field left at -1 means the pack's own value stays. Attack 0, decay 180, sustain 0.5 and
// release 2000 give a decay of 0.18 s and a sustain of 0.5, with attack and release still -1.
// Decay and sustain are set as a pair or not at all.
Processor::Envelope Processor::envelopeOf (float attackMs, float decayMs, float sustainLevel, float releaseMs)
{
    Envelope e { -1.0, -1.0, -1.0, -1.0 };
    // A full sustain keeps the pack's decay too: there is nothing to decay to.
    if (sustainLevel < 0.999f)
    {
        e.decaySeconds = decayMs * 0.001;
        e.sustainLevel = sustainLevel;
    }
    if (attackMs > 0.0f)
        e.attackSeconds = attackMs * 0.001;
    // The longest release is the pack's own.
    if (releaseMs < 1999.5f)
        e.releaseSeconds = releaseMs * 0.001;
    return e;
}

double Processor::roomLevelDb (float reverbPercent, int modulation)
{
    // The knob and the wheel do not add up; the larger one wins. 100 gives 0 dB, 50 gives -15 dB
    // and tiny amounts approach -30 dB, while exactly 0 drops to -60 dB.
    const double amount = std::max ((double) reverbPercent, modulation * 100.0 / 127.0);
    return amount > 0.0 ? amount * 0.3 - 30.0 : -60.0;
}

// Uses the same expressions as processEffects. If the two differed, the stages would start a reset
// at one setting and move to another in the first chunk.
void Processor::applyStageSettings()
{
    room.setParameters ({ roomLevelDb (value (reverb), modWheel), -60.0, (double) value (width),
                          choice (roomtype, dsp::RoomStage::modeCount) });
    toneStageState.setParameters (
        { value (tone) * 0.01, choice (filtertype, 3), (double) value (cutoff), (double) value (resonance) });
}

void Processor::updateEffects (int)
{
    // Only a moved wheel takes over: a host's pitch bend or controller 1 stays until it does.
    if (const auto p = wheelPitch.load (std::memory_order_relaxed); p != appliedWheelPitch)
        pendingPitchWheel = appliedWheelPitch = p;
    // Remembering the applied value makes an unmoved wheel do nothing in the next block. Relaxed
    // order is enough, as each wheel is a single value that guards no other data.
    if (const auto m = wheelModulation.load (std::memory_order_relaxed); m != appliedWheelModulation)
        modWheel = appliedWheelModulation = m;
}

void Processor::afterBlock (int)
{
    playedModulation.store (modWheel, std::memory_order_relaxed);
}

void Processor::resetShaping()
{
    sequencer.reset();
    // Reseeding makes humanizing repeatable: the same notes after a reset get the same variations.
    randomState = humanizeSeed;
    // The stages start at the current settings, so a restored project does not glide into them.
    applyStageSettings();
    room.reset();
    toneStageState.reset();
}

void Processor::prepareEffects (double sampleRate, int maximumBlock)
{
    // A rate that is zero, negative or not finite becomes 48000, since noteStarted multiplies by
    // it as well.
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    sequencer.prepare (rate);
    room.prepare (rate, std::max (1, maximumBlock));
    toneStageState.prepare (rate);
    // Comes last because the stages need their rate before they take settings and reset.
    resetShaping();
}

void Processor::resetEffects()
{
    resetShaping();
}

// A xorshift generator: it never reaches 0 from another value but would stay at 0 forever, so
// humanizeSeed must not be 0.
std::uint32_t Processor::nextRandom()
{
    auto x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}

void Processor::noteStarted (int, int& velocityValue, int& sampleOffset, int samples)
{
    const double h = value (humanize) / 100.0;
    const double s = value (velocity) / 100.0;
    if (h > 0.0)
    {
        // Scales the upper 24 bits by 2^-24, giving a value from 0 up to but not including 1. With
        // humanize at 0 nothing is drawn.
        constexpr double scale = 1.0 / 16777216.0;
        const double spread = (double) (nextRandom() >> 8) * scale;
        // Full humanize moves the velocity by at most 31.75 either way. This draw comes before the
        // one for the delay, and swapping them would change the results.
        velocityValue = roundEven (velocityValue + (spread - 0.5) * 2.0 * h * 0.25 * 127.0);
        const double delay = (double) (nextRandom() >> 8) * scale;
        // Notes are only ever delayed, by at most 12 ms or 576 samples at 48 kHz, and the offset
        // is capped at the block's length.
        sampleOffset = std::min (sampleOffset + roundEven (delay * h * 0.012 * rate), samples);
    }
    // Less than full velocity pulls notes up towards 127 instead of scaling them down: at 50
    // percent, 64 becomes 95.5 and so 96, and at 0 each note is 127.
    if (s < 1.0)
        velocityValue = roundEven (velocityValue * s + (1.0 - s) * 127.0);
    // The floor is 1 because a MIDI note-on with velocity 0 counts as a note-off.
    velocityValue = std::clamp (velocityValue, 1, 127);
}

int Processor::generateNotes (int samples, melodic::GeneratedNote* notes, int space)
{
    dsp::StepSequencer::Settings settings;
    settings.playing = value (seqrun) > 0.5f;
    settings.syncToHost = value (seqfollow) > 0.5f;
    settings.tempoBpm = value (seqtempo);
    settings.swingPercent = value (seqswing);
    settings.laneCount = sequencerRows;
    settings.gate = gate;
    settings.stepsPerBeat = stepsPerBeat[(std::size_t) choice (seqdiv, (int) stepsPerBeat.size())];

    // Stays at its defaults when there is no play head or no position. A host may also give a
    // tempo without a musical position, so valid is set only along with the quarter notes.
    dsp::StepSequencer::HostPosition host;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            host.playing = position->getIsPlaying();
            if (const auto quarters = position->getPpqPosition())
            {
                host.valid = true;
                host.quarterNotes = *quarters;
            }
            if (const auto bpm = position->getBpm())
                host.tempoBpm = *bpm;
        }

    // Bounded by the caller's space and by the event buffer, so neither array is overrun.
    const int fits = std::min (space, (int) stepEvents.size());
    const int made = sequencer.process (samples, settings, host, stepEvents.data(), fits);
    for (int i = 0; i < made; ++i)
    {
        const auto& event = stepEvents[(std::size_t) i];
        auto& note = notes[i];
        note.note = rowKey (event.lane);
        note.velocity = event.noteOff ? 0 : event.velocity;
        note.sampleOffset = event.offset;
        note.noteOff = event.noteOff;
    }
    return made;
}

void Processor::beforeChunk (int, int)
{
    // Read again for each chunk, so pitch changes reach the engine while notes play.
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        engine.setSourceTune (s, pitches[s]->load());
    const auto e = envelopeOf (value (attack), value (decay), value (sustain), value (release));
    engine.setDecaySustain (e.decaySeconds, e.sustainLevel);
    engine.setAttackRelease (e.attackSeconds, e.releaseSeconds);
}

void Processor::processEffects (const sampler::StereoBus* sources, std::size_t count, float* left,
                                float* right, int length, int)
{
    // With no left channel there is nothing to do. With only a left one, panning and room are
    // skipped and the tone stage still runs.
    if (left == nullptr)
        return;
    if (right != nullptr)
    {
        const auto panned = std::min (count, (std::size_t) sourceCount);
        for (std::size_t i = 0; i < panned; ++i)
        {
            const float p = pans[i]->load();
            // At centre both added gains would be 0, so skipping saves work without changing the
            // sound.
            if (p == 0.0f || sources[i].left == nullptr || sources[i].right == nullptr)
                continue;
            // The source is in the mix at unity already: add what takes it to equal power.
            const double theta = (p + 1.0) * juce::MathConstants<double>::pi / 4.0;
            // Hard right (p = 1) gives -1 on the left, which removes the source there, and about
            // +0.414 on the right; hard left mirrors this.
            const auto addLeft = (float) (std::cos (theta) * juce::MathConstants<double>::sqrt2 - 1.0);
            const auto addRight = (float) (std::sin (theta) * juce::MathConstants<double>::sqrt2 - 1.0);
            for (int n = 0; n < length; ++n)
            {
                left[n] += sources[i].left[n] * addLeft;
                right[n] += sources[i].right[n] * addRight;
            }
        }
    }

    // Runs after panning, so the room hears the sources at their panned positions.
    room.setParameters ({ roomLevelDb (value (reverb), modWheel), -60.0, (double) value (width),
                          choice (roomtype, dsp::RoomStage::modeCount) });
    if (right != nullptr)
        room.process (left, right, length);

    // The tone stage comes last, so its filter shapes the room's sound as well as the dry mix.
    toneStageState.setParameters (
        { value (tone) * 0.01, choice (filtertype, 3), (double) value (cutoff), (double) value (resonance) });
    toneStageState.process (left, right, length);
}
} // namespace corvane::perk
