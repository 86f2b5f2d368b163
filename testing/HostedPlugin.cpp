/*
 * Loads a built VST3 bundle as a host would, drives it with audio and notes, and reports
 * mismatches as GoogleTest failures. tryLoadBundle finds the plug-in, settles its buses and only
 * then prepares it; loadBundle adds the test failure. render cuts audio into blocks laid over the
 * caller's own channel memory, so output replaces input. Notes reach processBlock through one
 * shared list, which a ScopedHostedNotes sets and clears and hostedNotesFor reads for each block.
 * The layout and comparison checks are built from these pieces.
 */
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace corvane::testing
{
namespace
{
// Null means no stimulus: hostedNotesFor then leaves the MIDI buffer empty. No lock guards the
// list, so the scope object and the rendering belong on the same thread.
std::unique_ptr<const std::vector<HostedNote>> currentNotes;

// getBus gives null for an index past the last bus, so a product with only a main bus answers
// false here.
bool busNamed (juce::AudioProcessor& processor, bool isInput, int index, const juce::String& name)
{
    const auto* bus = processor.getBus (isInput, index);
    return bus != nullptr && bus->getName() == name;
}

// Returns an empty string on success and otherwise the reason, which tryLoadBundle hands on as its
// error. It runs before prepareToPlay, so the instance is prepared for its final buses. Bus 0 is
// enabled in every layout, bus 1 only on request, and later buses are disabled.
juce::String applyLayout (juce::AudioPluginInstance& instance, HostedLayout wanted)
{
    if (wanted.channels != 1 && wanted.channels != 2)
        return "a layout has 1 or 2 channels, not " + juce::String (wanted.channels);
    if (wanted.sidechain && !busNamed (instance, true, 1, "Sidechain"))
        return "the product has no \"Sidechain\" bus";
    // Not every product with a sidechain has a monitor output.
    const bool monitor = busNamed (instance, false, 1, "Sidechain Monitor");

    const auto set = wanted.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // Starting from the current layout keeps the number of buses, since the loop below only
    // replaces the channel set of each entry.
    auto layout = instance.getBusesLayout();
    for (auto* buses : { &layout.inputBuses, &layout.outputBuses })
        for (int i = 0; i < buses->size(); ++i)
            buses->getReference (i) =
                (i == 0 || (i == 1 && wanted.sidechain && (buses == &layout.inputBuses || monitor)))
                    ? set
                    : juce::AudioChannelSet::disabled();
    if (!instance.setBusesLayout (layout))
        return "the product refused the layout";
    return {};
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> tryLoadBundle (const juce::String& bundlePath, double sampleRate,
                                                          int blockSize, HostedLayout layout,
                                                          juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    // None and several are refused alike, so found[0] below is the bundle's sole plug-in and not a
    // pick among many.
    if (found.size() != 1)
    {
        error = "expected one plug-in in " + bundlePath + ", found " + juce::String (found.size());
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        error = "could not instantiate: " + error;
        return nullptr;
    }
    // This overwrites error on success too: the empty string is what marks the layout as accepted.
    // Returning null afterwards destroys the instance before it was prepared.
    error = applyLayout (*instance, layout);
    if (error.isNotEmpty())
        return nullptr;
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, HostedLayout layout)
{
    juce::String error;
    auto instance = tryLoadBundle (bundlePath, sampleRate, blockSize, layout, error);
    // ADD_FAILURE does not stop the test, so a caller still has to check for null before using the
    // instance.
    if (instance == nullptr)
        ADD_FAILURE() << error;
    return instance;
}

// Compares decimal text, because getParameterID gives a string: a hash of -1 is 0xffffffff
// unsigned and is looked up as "2147483647". Returns null when nothing matches, without failing
// the test; that is left to the callers.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // The VST3 wrapper numbers a parameter by the hash of its id, kept positive for hosts that
    // mishandle negative numbers.
    const auto number = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == number)
                return parameter;
    return nullptr;
}

// After the null check these are all EXPECTs, so a wrong name or label is reported and the
// parameter is still returned. Start previousIndex below the first index expected: -1 lets index 0
// pass, 0 would not.
juce::AudioProcessorParameter* expectListedParameter (juce::AudioPluginInstance& instance,
                                                      const juce::String& id, const juce::String& name,
                                                      const juce::String& label, int& previousIndex)
{
    auto* parameter = findParameter (instance, id);
    EXPECT_NE (parameter, nullptr) << "no parameter " << id;
    if (parameter == nullptr)
        return nullptr;
    EXPECT_GT (parameter->getParameterIndex(), previousIndex) << id; // host order is layout order
    // Updated even when the order check failed, so the next parameter is measured from where this
    // one really is.
    previousIndex = parameter->getParameterIndex();
    EXPECT_EQ (parameter->getName (100), name) << id;
    EXPECT_EQ (parameter->getLabel(), label) << id;
    EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6) << id;
    return parameter;
}

// Only the normalised value crosses to the plug-in, so range has to match the product's own: 3 in
// an unskewed 0..12 is sent as 0.25. The ASSERT leaves this function only; the calling test runs
// on.
void setPlain (juce::AudioPluginInstance& instance, const juce::String& id,
               const juce::NormalisableRange<float>& range, float plainValue)
{
    auto* parameter = findParameter (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (range.convertTo0to1 (plainValue));
}

void expectMonoAndStereoOnly (const juce::String& bundlePath, double sampleRate, int blockSize,
                              const std::function<void (juce::AudioPluginInstance&)>& prepare,
                              const std::function<void (const std::vector<std::vector<float>>&)>& check)
{
    struct Case
    {
        const char* what;
        HostedLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        { "mono", HostedLayout::mono(), true },
        { "stereo", HostedLayout::stereo(), true },
        { "stereo with sidechain", HostedLayout::withSidechain (2), false },
        { "three channels", { 3, false }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto instance = tryLoadBundle (bundlePath, sampleRate, blockSize, c.layout, error);
        // A wrongly handled layout ends the whole function here, so the cases after it are not
        // tried.
        ASSERT_EQ (instance != nullptr, c.accepted) << error;
        if (instance == nullptr)
            continue;
        prepare (*instance);
        std::vector<std::vector<float>> signal ((size_t) c.layout.channels, std::vector<float> (4096));
        std::vector<float*> pointers;
        for (auto& channel : signal)
        {
            channel[50] = 0.5f;
            pointers.push_back (channel.data());
        }
        // 4096 samples in blocks of 300 make thirteen full blocks and a last one of 196, so the
        // plug-in also meets a short block. The 300 does not follow blockSize, which therefore has
        // to be at least that large.
        render (*instance, pointers.data(), c.layout.channels, 4096, 300);
        check (signal);
    }
}

// The first layout rendered supplies the reference and each later one is compared with it. Every
// layout gets a newly loaded instance, so nothing carries over from one to the next.
void expectMainOutputWhateverTheSideBuses (const juce::String& bundlePath, double sampleRate, int blockSize,
                                           const std::function<void (juce::AudioPluginInstance&)>& prepare)
{
    constexpr int length = 8192;
    const auto setOf = [] (int channels)
    {
        return channels == 0   ? juce::AudioChannelSet::disabled()
               : channels == 1 ? juce::AudioChannelSet::mono()
                               : juce::AudioChannelSet::stereo();
    };
    // Distinct channels, so a channel moved or lost shows; the sidechain carries something else.
    const auto sample = [] (int channel, int i)
    {
        const float at = (float) i;
        // From channel 2 on the channel number scales the frequency, 0.022 and 0.033 per sample
        // for channels 2 and 3, so the two sidechain channels differ from each other as well.
        return channel == 0   ? 0.5f * std::sin (0.031f * at) * std::sin (0.0007f * at)
               : channel == 1 ? 0.3f * std::sin (0.173f * at + 1.0f)
                              : 0.7f * std::sin (0.011f * at * (float) channel);
    };
    // Filled by the first call of expectSameMain. The loop below has to begin with sidechain 0 and
    // monitor 0 for this to be the plain stereo output.
    std::vector<std::vector<float>> expected;
    // Renders through the buffer's channels (the inputs as far as `inputs`), expects the main pair
    // to be the first layout's and the monitor's channels silent.
    const auto expectSameMain =
        [&] (juce::AudioPluginInstance& instance, int channels, int inputs, int monitor)
    {
        std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> (length));
        // Channels beyond the inputs start at 0.25, so a monitor channel the plug-in leaves
        // unwritten shows up as not silent. With a mono sidechain and a stereo monitor, channel 2
        // holds the sidechain, channel 3 holds 0.25, and both must come back as zero.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                signal[(size_t) c][(size_t) i] = c < inputs ? sample (c, i) : 0.25f;
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data());
        render (instance, pointers.data(), channels, length, blockSize);
        const std::vector<std::vector<float>> main (signal.begin(), signal.begin() + 2);
        if (expected.empty())
            expected = main;
        else
        {
            float largest = 0.0f;
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < main[c].size(); ++i)
                    largest = juce::jmax (largest, std::abs (main[c][i] - expected[c][i]));
            EXPECT_EQ (largest, 0.0f) << "the main output differs from the plain stereo layout's";
        }
        // Compares by magnitude, so a negative peak counts as much as a positive one.
        for (int c = 2; c < 2 + monitor; ++c)
            EXPECT_EQ (*std::max_element (signal[(size_t) c].begin(), signal[(size_t) c].end(),
                                          [] (float a, float b) { return std::abs (a) < std::abs (b); }),
                       0.0f)
                << "monitor channel " << c - 2;
    };
    for (const int sidechain : { 0, 1, 2 })
        for (const int monitor : { 0, 1, 2 })
        {
            SCOPED_TRACE ("sidechain " + juce::String (sidechain) + ", monitor " + juce::String (monitor));
            auto instance = loadBundle (bundlePath, sampleRate, blockSize);
            ASSERT_NE (instance, nullptr);
            // loadBundle returns a prepared instance, so it is released before its buses change
            // and prepared again afterwards.
            instance->releaseResources();
            auto layout = instance->getBusesLayout();
            // Both arrays need a second entry, or getReference (1) below would reach past the end.
            ASSERT_EQ (layout.inputBuses.size(), 2);
            ASSERT_EQ (layout.outputBuses.size(), 2);
            layout.inputBuses.getReference (1) = setOf (sidechain);
            layout.outputBuses.getReference (1) = setOf (monitor);
            ASSERT_TRUE (instance->setBusesLayout (layout));
            instance->prepareToPlay (sampleRate, blockSize);
            prepare (*instance);
            // The side buses share the channels after the main pair, so the wider one sets the
            // count: sidechain 1 and monitor 2 give four channels, of which three are inputs.
            expectSameMain (*instance, 2 + juce::jmax (sidechain, monitor), 2 + sidechain, monitor);
        }
    // A host that activated side buses but keeps the insert to two channels hands them none.
    for (const auto& [input, output] :
         { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
    {
        SCOPED_TRACE (juce::String ("activated behind the host:") + (input ? " sidechain" : "") +
                      (output ? " monitor" : ""));
        auto instance = loadBundle (bundlePath, sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        if (input)
        {
            ASSERT_TRUE (activateBusBehindTheHost (*instance, true, 1));
        }
        if (output)
        {
            ASSERT_TRUE (activateBusBehindTheHost (*instance, false, 1));
        }
        prepare (*instance);
        // Just the main pair is handed over, so there is no monitor channel to inspect; the
        // reference is still the one from the loop above.
        expectSameMain (*instance, 2, 2, 0);
    }
}

ScopedHostedNotes::ScopedHostedNotes (std::vector<HostedNote> notes)
{
    // A nested scope would replace the outer notes and, on ending, leave the outer scope with
    // none.
    jassert (currentNotes == nullptr);
    currentNotes = std::make_unique<const std::vector<HostedNote>> (std::move (notes));
}

ScopedHostedNotes::~ScopedHostedNotes()
{
    currentNotes.reset();
}

// The range is half open, so a note on a block boundary is sent once: with blocks of 512, sample
// 512 falls in the second block at offset 0, and sample 600 at offset 88. A note at or past the
// end of the stretch is not sent.
void hostedNotesFor (juce::MidiBuffer& midi, int start, int length)
{
    midi.clear();
    if (currentNotes == nullptr)
        return;
    for (const auto& note : *currentNotes)
        if (note.sample >= start && note.sample < start + length)
            midi.addEvent (note.velocity > 0
                               ? juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity)
                               : juce::MidiMessage::noteOff (1, note.note),
                           note.sample - start);
}

void render (juce::AudioProcessor& processor, float* const* channels, int numChannels, int numSamples,
             int blockSize)
{
    ASSERT_GT (blockSize, 0);
    juce::MidiBuffer midi;
    constexpr int mostChannels = 16;
    ASSERT_LE (numChannels, mostChannels);
    // Holds the channel pointers moved on to the current block. The AudioBuffer below refers to
    // that memory without copying, which is how the result lands in the caller's channels.
    std::array<float*, mostChannels> block {};
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        for (int c = 0; c < numChannels; ++c)
            block[(size_t) c] = channels[c] + start;
        juce::AudioBuffer<float> buffer (block.data(), numChannels, length);
        // Refilled for each block, which also drops whatever the processor left in midi during the
        // previous one.
        hostedNotesFor (midi, start, length);
        processor.processBlock (buffer, midi);
    }
}

std::vector<std::vector<float>> expectSameOutputAfresh (juce::AudioProcessor& first,
                                                        juce::AudioProcessor& second, double sampleRate,
                                                        int blockSize,
                                                        const std::vector<std::vector<float>>& input)
{
    // Two copies of the input, because render overwrites what it is given.
    std::vector<std::vector<float>> outputs[2] = { input, input };
    juce::AudioProcessor* instances[] = { &first, &second };
    for (int i = 0; i < 2; ++i)
    {
        instances[i]->releaseResources();
        instances[i]->prepareToPlay (sampleRate, blockSize);
        std::vector<float*> channels;
        for (auto& channel : outputs[i])
            channels.push_back (channel.data());
        // The length is taken from channel 0, so no other channel may be shorter. Without channels
        // nothing is rendered.
        render (*instances[i], channels.data(), (int) channels.size(),
                channels.empty() ? 0 : (int) outputs[i][0].size(), blockSize);
    }
    // The largest difference and where it is, rather than every sample of both.
    float largest = 0.0f;
    size_t channelAt = 0, sampleAt = 0;
    for (size_t c = 0; c < juce::jmin (outputs[0].size(), outputs[1].size()); ++c)
    {
        const auto& a = outputs[0][c];
        const auto& b = outputs[1][c];
        EXPECT_EQ (a.size(), b.size());
        // The negated comparisons let a NaN difference through, which is then recorded as
        // infinity. Testing for equality first keeps two equal infinities, whose difference is
        // NaN, from counting.
        for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            if (!(a[i] == b[i]) && !(std::abs (a[i] - b[i]) <= largest))
            {
                largest = std::isnan (a[i] - b[i]) ? std::numeric_limits<float>::infinity()
                                                   : std::abs (a[i] - b[i]);
                channelAt = c;
                sampleAt = i;
            }
    }
    // This decides the result; the loop above only gathers the message. A NaN in both outputs
    // fails too, since NaN never equals itself.
    EXPECT_TRUE (outputs[0] == outputs[1])
        << "largest difference " << largest << " at channel " << channelAt << ", sample " << sampleAt;
    return outputs[0];
}

void processFilledBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int count,
                          float value)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        // Filled again before each block, since processBlock writes its output over the same
        // buffer.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value,
                                               buffer.getNumSamples());
        hostedNotesFor (midi, i * buffer.getNumSamples(), buffer.getNumSamples());
        processor.processBlock (buffer, midi);
    }
}

// The condition is tested before any dispatching and once more at the end, so it must bear
// repeated calls. Messages run in slices of 20 ms, so it is noticed up to about a slice late.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return condition();
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace corvane::testing
