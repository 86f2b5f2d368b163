/*
 * Plays a stored sample at a speed that depends on the note, one voice per note-on. setSample()
 * and prepare() supply the source and device rates; startNote() combines them with the current
 * level and pan into a voice's step and gains, which stay fixed while it sounds. process() splits
 * the block at MIDI events, so a new voice starts at its own sample, and renderVoice() frees a
 * voice once its position passes the end.
 */
#include "app/engine/devices/SamplePlayer.h"

#include "app/engine/devices/MidiSpans.h"

#include <cmath>

namespace mirelo
{
void SamplePlayer::setSample (juce::AudioBuffer<float>&& newSample, double sampleRate, int newRootNote)
{
    // The voices are left as they are here; prepare() is what silences them.
    sample = std::move (newSample);
    sourceSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    rootNote = newRootNote;
}

void SamplePlayer::prepare (double sampleRate, int)
{
    deviceSampleRate = preparedSampleRate (sampleRate);
    voices.fill (Voice {});
}

void SamplePlayer::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBetweenMidiEvents (
        buffer.getNumSamples(), midi,
        [this] (const juce::MidiMessage& message)
        {
            if (message.isNoteOn())
                startNote (message.getNoteNumber(), message.getVelocity());
        },
        [this, &buffer] (int start, int count) { renderSpan (buffer, start, count); });
}

void SamplePlayer::startNote (int note, int velocity)
{
    auto* voice = &voices[0]; // all busy: the first slot is stolen
    for (auto& candidate : voices)
    {
        if (!candidate.active)
        {
            voice = &candidate;
            break;
        }
    }

    voice->positionFrames = 0.0;
    // A note 12 above the root, with a 44100 Hz source on a 48000 Hz device, steps 2 * 44100 /
    // 48000 = 1.8375 frames per sample.
    voice->rate = std::pow (2.0, (note - rootNote) / 12.0) * sourceSampleRate / deviceSampleRate;
    voice->gain = level * (float) velocity / 127.0f;
    // Pan acts as a balance that turns down only the far side: at 0.5 the left gain is halved and
    // the right stays full.
    voice->gainLeft = pan > 0.0f ? voice->gain * (1.0f - pan) : voice->gain;
    voice->gainRight = pan < 0.0f ? voice->gain * (pan + 1.0f) : voice->gain;
    voice->active = true;
}

void SamplePlayer::renderSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (auto& voice : voices)
        if (voice.active)
            renderVoice (voice, buffer, startSample, numSamples);
}

void SamplePlayer::renderVoice (Voice& voice, juce::AudioBuffer<float>& buffer, int startSample,
                                int numSamples) const
{
    const int sourceChannels = sample.getNumChannels();
    const int64_t sourceFrames = sample.getNumSamples();
    // Without source channels the channel lookup below would use index -1, so the voice ends here.
    if (sourceChannels == 0 || sourceFrames == 0)
    {
        voice.active = false;
        return;
    }

    const int outputChannels = buffer.getNumChannels();
    auto* const* output = buffer.getArrayOfWritePointers();
    const auto* const* source = sample.getArrayOfReadPointers();

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto frame = (int64_t) voice.positionFrames;
        // Steps above 1 can jump past the end, so the test is not for equality, and it comes
        // before any read.
        if (frame >= sourceFrames)
        {
            voice.active = false;
            return;
        }

        const auto fraction = (float) (voice.positionFrames - (double) frame);
        // The last frame has no successor to blend with; reading frame + 1 there would leave the
        // buffer.
        const bool lastFrame = frame + 1 >= sourceFrames;
        for (int channel = 0; channel < outputChannels; ++channel)
        {
            // A mono sample feeds every output channel; outputs beyond the source's last channel
            // repeat that channel.
            const float* data = source[juce::jmin (channel, sourceChannels - 1)];
            // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
            // quarter of frame 11.
            const float value =
                lastFrame ? data[frame] : data[frame] + (data[frame + 1] - data[frame]) * fraction;

            // Mono output and channels after the second ignore pan.
            float gain = voice.gain;
            if (outputChannels >= 2 && channel == 0)
                gain = voice.gainLeft;
            else if (outputChannels >= 2 && channel == 1)
                gain = voice.gainRight;

            output[channel][i] += value * gain;
        }
        voice.positionFrames += voice.rate;
    }
}

void SamplePlayer::setParameter (int index, float value)
{
    if (index == 0)
        level = value;
    else if (index == 1)
        pan = juce::jlimit (-1.0f, 1.0f, 2.0f * value - 1.0f);
}

std::vector<DeviceParameter> SamplePlayer::parameters() const
{
    // Inverts the mapping in setParameter(): pan 0.5 reads back as 0.75.
    return { { 0, "Level", level }, { 1, "Pan", pan * 0.5f + 0.5f } };
}
} // namespace mirelo
