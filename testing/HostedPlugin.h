#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** A product as a host sees it: its built VST3 bundle loaded through JUCE's VST3 hosting, in the
    application side's test library; corvane_add_hosted_test gives a test the bundle's path.
    Message thread. */
namespace corvane::testing
{
/** The buses a test asks the hosted product for. */
struct HostedLayout
{
    int channels = 2;       ///< 1 mono or 2 stereo, on every enabled bus
    bool sidechain = false; ///< also enable the "Sidechain" input and any "Sidechain Monitor" output

    static HostedLayout mono() { return { 1, false }; }
    static HostedLayout stereo() { return { 2, false }; }
    static HostedLayout withSidechain (int channelCount) { return { channelCount, true }; }
};

/** A note a hosted instrument is played: at a sample of every stretch of audio the helpers below
    render, count or fill; a velocity of 0 releases it. */
struct HostedNote
{
    int sample = 0;
    int note = 60;
    int velocity = 100;
};

/** While alive, render, processFilledBlocks and the checks of HostedChecks.h hand these notes to
    the processor with its audio, timed from the start of each stretch; without one they send no
    MIDI, as an effect wants. One at a time. */
class ScopedHostedNotes
{
public:
    explicit ScopedHostedNotes (std::vector<HostedNote> notes);
    ~ScopedHostedNotes();
    ScopedHostedNotes (const ScopedHostedNotes&) = delete;
    ScopedHostedNotes& operator= (const ScopedHostedNotes&) = delete;
};

/** Replaces midi with the current notes that fall into [start, start + length) of a stretch, at
    offsets from start. */
void hostedNotesFor (juce::MidiBuffer& midi, int start, int length);

/** Loads the bundle, applies the layout and prepares it. Null with the reason in error when the
    bundle does not hold exactly one plug-in, cannot be instantiated, lacks the sidechain input
    or refuses the layout. */
std::unique_ptr<juce::AudioPluginInstance> tryLoadBundle (const juce::String& bundlePath, double sampleRate,
                                                          int blockSize, HostedLayout layout,
                                                          juce::String& error);

/** tryLoadBundle that fails the current test with the reason when it returns null. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, HostedLayout layout = {});

/** The hosted parameter with this id; VST3 hosts know parameters by a number derived from it. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

/** The hosted parameter with this id, checked as a host lists it: after previousIndex in host
    order (previousIndex becomes its index), with this name and label, and at its default value.
    Null, failing the current test, when there is no such parameter. */
juce::AudioProcessorParameter* expectListedParameter (juce::AudioPluginInstance& instance,
                                                      const juce::String& id, const juce::String& name,
                                                      const juce::String& label, int& previousIndex);

/** Sets a parameter to a plain value of its range; the plug-in sees it at the next block. Fails
    the current test when there is no such parameter. */
void setPlain (juce::AudioPluginInstance& instance, const juce::String& id,
               const juce::NormalisableRange<float>& range, float plainValue);

/** Processes numChannels channels of numSamples in place, in blocks of at most blockSize: the
    enabled buses' channels in order, inputs and outputs sharing them as a host does. */
void render (juce::AudioProcessor& processor, float* const* channels, int numChannels, int numSamples,
             int blockSize);

/** Loads the bundle in the layouts every mono-or-stereo effect is offered: mono and stereo must be
    accepted, stereo with a sidechain and three channels refused. Each accepted instance is
    prepared (set it up in `prepare`), then gets a half-scale impulse at sample 50 of 4096 on every
    channel in blocks of 300; the channels come back for `check`. Fails the current test on a
    layout taken or refused wrongly. */
void expectMonoAndStereoOnly (const juce::String& bundlePath, double sampleRate, int blockSize,
                              const std::function<void (juce::AudioPluginInstance&)>& prepare,
                              const std::function<void (const std::vector<std::vector<float>>&)>& check);

/** Activates a bus of the loaded module through its VST3 component, as a host does that keeps the
    insert to two channels but activates the side buses: the plug-in sees the bus active, the
    host hands it no channels. False when the module refuses. */
bool activateBusBehindTheHost (juce::AudioPluginInstance& instance, bool isInput, int bus);

/** Loads a bundle with a "Sidechain" input and a "Sidechain Monitor" output beside stereo main
    buses, each of the two disabled, mono or stereo, sets each instance up with `prepare`, and
    renders the same main input through every layout, the sidechain carrying another signal: the
    main output is the plain stereo layout's sample for sample, and the monitor output is silent,
    since nothing is listened to; so also where the host activated either side bus, or both, and
    hands it no channels. Fails the current test otherwise. */
void expectMainOutputWhateverTheSideBuses (const juce::String& bundlePath, double sampleRate, int blockSize,
                                           const std::function<void (juce::AudioPluginInstance&)>& prepare);

/** Prepares both afresh, as a host does after releasing them, renders the same channels through
    each in blocks of blockSize and expects the same samples; returns the first one's output. */
std::vector<std::vector<float>> expectSameOutputAfresh (juce::AudioProcessor& first,
                                                        juce::AudioProcessor& second, double sampleRate,
                                                        int blockSize,
                                                        const std::vector<std::vector<float>>& input);

/** Processes `count` blocks straight through processBlock, the buffer filled with `value` on every
    channel before each, as an allocation count wants it. */
void processFilledBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int count,
                          float value);

/** The entry of a table of parameter descriptions (anything with an `id`) for that id; fails the
    current test and gives the first entry when there is none. */
template <typename Spec>
const Spec& specWithId (const std::vector<Spec>& specs, const juce::String& id)
{
    for (const auto& spec : specs)
        if (id == spec.id)
            return spec;
    ADD_FAILURE() << "no parameter " << id;
    return specs.front();
}

/** Runs the message loop until the condition holds or the time-out passes; returns the condition.
    What a hosted product reports from the message thread (a latency change) arrives so. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 240000);

/** The state the host would store, and that state given back. */
juce::MemoryBlock saveState (juce::AudioProcessor& processor);
void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& state);
} // namespace corvane::testing
