/*
 * Turns note events into sine tones added to the buffer. process() cuts the block at its MIDI
 * events, so handleEvent() changes voice states only between two calls of renderSpan(), which
 * moves the envelopes and writes the sound. A voice runs from idle through attack and sustain to
 * release and back to idle, and its state decides whether it is rendered and whether its slot is
 * free. Envelope steps and pitch depend on the sample rate, so prepare() has to come first.
 */
#include "app/engine/devices/PolySynth.h"

#include "app/engine/devices/MidiSpans.h"

#include <cmath>

namespace mirelo
{
namespace
{
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;
} // namespace

void PolySynth::prepare (double newSampleRate, int)
{
    sampleRate = preparedSampleRate (newSampleRate);
    // Both steps are per sample: at 48000 Hz the attack spans 192 samples (a step of about 0.0052)
    // and the release 1920 (about 0.00052).
    attackStep = (float) (1.0 / (sampleRate * 0.004));
    releaseStep = (float) (1.0 / (sampleRate * 0.04));
    voices.fill (Voice {});
}

void PolySynth::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBetweenMidiEvents (
        buffer.getNumSamples(), midi, [this] (const juce::MidiMessage& message) { handleEvent (message); },
        [this, &buffer] (int start, int count) { renderSpan (buffer, start, count); });
}

void PolySynth::handleEvent (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();
    if (message.isController())
    {
        const int controller = message.getControllerNumber();
        for (auto& voice : voices)
        {
            // A voice cut by controller 120 keeps its envelope above 0, so moving an idle voice to
            // release would make it sound again.
            if (voice.state == VoiceState::idle || voice.channel != channel)
                continue;
            if (controller == allSoundOffController)
                voice.state = VoiceState::idle;
            else if (controller == allNotesOffController)
                voice.state = VoiceState::release;
        }
        return;
    }

    // By JUCE's default a note-on with velocity 0 fails this test and is taken as a note-off
    // below.
    if (message.isNoteOn())
    {
        startNote (channel, message.getNoteNumber(), message.getVelocity());
        return;
    }

    if (message.isNoteOff())
    {
        for (auto& voice : voices)
        {
            // A note struck twice holds two voices, and one note-off releases both.
            if (voice.channel == channel && voice.note == message.getNoteNumber() &&
                (voice.state == VoiceState::attack || voice.state == VoiceState::sustain))
                voice.state = VoiceState::release;
        }
    }
}

void PolySynth::startNote (int channel, int note, int velocity)
{
    auto* voice = &voices[0]; // all sounding: the oldest slot is stolen
    for (auto& candidate : voices)
    {
        if (candidate.state == VoiceState::idle)
        {
            voice = &candidate;
            break;
        }
    }

    voice->channel = channel;
    voice->note = note;
    voice->state = VoiceState::attack;
    voice->phaseRadians = 0.0;
    voice->envelope = 0.0f;
    voice->target = (float) velocity / 127.0f;
    // Equal temperament around note 69 at 440 Hz: note 81 doubles it to 880 Hz, about 0.115
    // radians per sample at 48000 Hz.
    voice->phaseIncrement =
        juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (note - 69) / 12.0) / sampleRate;
}

void PolySynth::renderSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (auto& voice : voices)
    {
        for (int i = startSample; i < startSample + numSamples && voice.state != VoiceState::idle; ++i)
        {
            if (voice.state == VoiceState::attack)
            {
                // Scaling by the target makes the attack last 4 ms at every velocity above 0.
                voice.envelope += voice.target * attackStep;
                if (voice.envelope >= voice.target)
                {
                    voice.envelope = voice.target;
                    voice.state = VoiceState::sustain;
                }
            }
            else if (voice.state == VoiceState::release)
            {
                // This step is not scaled, so a voice released at envelope 0.5 fades out in 20 ms
                // instead of 40.
                voice.envelope -= releaseStep;
                if (voice.envelope <= 0.0f)
                {
                    voice.envelope = 0.0f;
                    voice.state = VoiceState::idle;
                    break;
                }
            }

            // The level is read while rendering, so a change also reaches notes that already
            // sound.
            const float sample = (float) std::sin (voice.phaseRadians) * voice.envelope * level;
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] += sample;
            voice.phaseRadians += voice.phaseIncrement;
        }
    }
}

void PolySynth::setParameter (int index, float value)
{
    if (index == 0)
        level = value;
}

std::vector<DeviceParameter> PolySynth::parameters() const
{
    return { { 0, "Level", level } };
}
} // namespace mirelo
