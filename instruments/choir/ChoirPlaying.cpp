// The hooks around each rendered chunk: articulation envelopes, release, vibrato, note shaping
// and the space stage.

#include "instruments/choir/ChoirProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::choir
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double vibratoHz = 5.5;
/** A sixth of the bend range at full depth: at most 1365 steps either side. */
constexpr double vibratoSwing = 8192.0 / 6.0;

struct EnvelopeRow
{
    double attack, decay, sustain, release;
};

// Sustain, Legato, Staccato, Marcato, Phrase; -1 keeps the pack's value.
constexpr EnvelopeRow envelopes[] {
    { -1.0, -1.0, -1.0, -1.0 }, { 0.08, -1.0, -1.0, 0.3 }, { -1.0, 0.15, 0.0, 0.06 },
    { -1.0, 0.5, 0.55, -1.0 },  { 0.35, -1.0, -1.0, 0.6 },
};
} // namespace

Processor::Envelope Processor::envelopeFor (int index, double releaseMs)
{
    const auto& row = envelopes[std::clamp (index, 0, (int) std::size (envelopes) - 1)];
    // Below its top the release control replaces the articulation's release.
    const double releaseSeconds = releaseMs < 1999.5 ? releaseMs / 1000.0 : row.release;
    return { row.attack, row.decay, row.sustain, releaseSeconds };
}

void Processor::readSpaceSettings()
{
    spaceSettings.hall = value (hall);
    spaceSettings.room = value (room);
    spaceSettings.delay = value (delay);
    spaceSettings.mix = value (mix);
    spaceSettings.spaceType = (int) (value (spacetype) + 0.5f);
}

void Processor::prepareEffects (double sampleRate, int maximumBlock)
{
    rate = sampleRate;
    // Prepared and reset at the parameters' values, so a restored instance starts where a
    // playing one stands.
    readSpaceSettings();
    space.setSettings (spaceSettings);
    space.prepare (sampleRate, std::max (maximumBlock, 1));
    resetEffects();
}

void Processor::resetEffects()
{
    // The same performance humanises the same way after every prepare and reset.
    randomState = humanizeSeed;
    vibratoPhase = 0.0;
    vibratoActive = false;
    readSpaceSettings();
    space.setSettings (spaceSettings);
    space.reset();
}

int Processor::bendAround (double vibratoOffset) const
{
    const double bend =
        std::nearbyint ((pendingPitchWheel - 8192.0) + midiBendOffset + vibratoOffset) + 8192.0;
    return (int) std::clamp (bend, 0.0, 16383.0);
}

bool Processor::handleMidiEvent (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isPitchWheel())
    {
        midiBendOffset = message.getPitchWheelValue() - 8192.0;
        return engine.queuePitchBend (message.getChannel(), bendAround (0.0), sampleOffset);
    }
    return melodic::Processor::handleMidiEvent (message, sampleOffset);
}

void Processor::noteStarted (int, int& velocity, int& sampleOffset, int samples)
{
    const double h = value (humanize) / 100.0;
    if (h > 0.0)
    {
        const auto draw = [this]
        {
            randomState ^= randomState << 13;
            randomState ^= randomState >> 17;
            randomState ^= randomState << 5;
            return (double) (randomState >> 8) / 16777216.0;
        };
        const double r1 = draw();
        const double r2 = draw();
        velocity += (int) std::nearbyint ((2.0 * r1 - 1.0) * h * 0.25 * 127.0);
        sampleOffset = std::min (sampleOffset + (int) std::nearbyint (r2 * h * 0.012 * rate), samples);
    }
    const double d = value (dynamics) / 100.0;
    if (d < 1.0)
        velocity = (int) std::nearbyint (velocity * d + (1.0 - d) * 127.0);
    if (articulationIndex() == marcatoArticulation)
        velocity += 18;
    velocity = std::clamp (velocity, 1, 127);
}

void Processor::beforeChunk (int, int length)
{
    const auto envelope = envelopeFor (articulationIndex(), value (release));
    engine.setAttackRelease (envelope.attack, envelope.release);
    engine.setDecaySustain (envelope.decay, envelope.sustain);

    const double depth = std::clamp (std::max (modWheel / 127.0, value (vibrato) / 100.0), 0.0, 1.0);
    if (depth > 0.0)
    {
        vibratoPhase += length * vibratoHz / rate;
        vibratoPhase -= std::floor (vibratoPhase);
        vibratoActive = true;
        engine.queuePitchBend (
            1, bendAround (std::nearbyint (std::sin (2.0 * pi * vibratoPhase) * depth * vibratoSwing)), 0);
    }
    else if (vibratoActive)
    {
        // Back to where the wheels are, once.
        vibratoActive = false;
        engine.queuePitchBend (1, bendAround (0.0), 0);
    }
}

void Processor::processEffects (const sampler::StereoBus*, std::size_t, float* left, float* right, int length,
                                int)
{
    readSpaceSettings();
    space.setSettings (spaceSettings);
    space.process (left, right, length);
}
} // namespace corvane::choir
