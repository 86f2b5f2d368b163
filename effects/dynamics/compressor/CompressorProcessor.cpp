/*
 * Runs one compressor engine in place over the main bus, with the sidechain bus as its key while
 * that bus is enabled, and publishes each block's peaks and gain change for the editor. Both
 * process entry points lead to one private method and differ just in a bypass flag: it takes
 * changed settings, lets the latency hand-over act, measures, compresses and measures again. The
 * values and flag last given to the engine are remembered, so a block without changes skips their
 * conversion. A saved state is checked before it replaces the live parameter tree.
 */
#include "effects/dynamics/compressor/CompressorProcessor.h"

#include "effects/dynamics/compressor/CompressorEditor.h"

#include "dsp/meters/FinitePeak.h"
#include "plugin/StateTree.h"
#include "plugin/TextInputWatcher.h"
#include "plugin/parameters/ParameterRows.h"

#include <cmath>

namespace corvane::compressor
{
namespace
{
constexpr const char* productName = "Corvane Compressor";
const juce::Identifier productProperty { "product" };

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

/** The block's largest finite magnitudes: overall, and of channels 0 and 1 (1 repeats 0 on a mono
    bus). */
struct BlockPeaks
{
    float overall = 0.0f, left = 0.0f, right = 0.0f;

    explicit BlockPeaks (const juce::AudioBuffer<float>& bus) noexcept
    {
        const int samples = bus.getNumSamples();
        for (int c = 0; c < bus.getNumChannels(); ++c)
        {
            // A channel past the second feeds the overall peak alone, as left and right come from
            // channels 0 and 1.
            const float peak = dsp::finitePeak (bus.getReadPointer (c), samples);
            overall = juce::jmax (overall, peak);
            if (c == 0)
                left = peak;
            else if (c == 1)
                right = peak;
        }
        if (bus.getNumChannels() < 2)
            right = left;
    }

    float decibels() const noexcept
    {
        // A peak of 0.5 gives about -6.02 dB and one of 1e-7 is raised from -140 to the floor of
        // -120; silence takes the floor without a logarithm of zero.
        return overall > 0.0f ? juce::jmax (-120.0f, 20.0f * std::log10 (overall)) : -120.0f;
    }
};

void store (std::atomic<float>& meter, float value) noexcept
{
    // Relaxed order is enough because each meter stands alone and no other data is published
    // through it.
    meter.store (value, std::memory_order_relaxed);
}
} // namespace

Processor::Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false))
    , parameters (*this, nullptr, "PARAMETERS", makeParameterLayout())
    , values (parameters)
{
    plugin::installTextInputWatcherAsync();
    startTimerHz (30);
}

Processor::~Processor()
{
    // The timer stops before the members go, since its callback uses the hand-over.
    stopTimer();
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // The settings in force first (a restored state's, say): the prepare starts every glide at them.
    takenValues = values.read();
    takenHostBypass = false;
    compressor.setParameters (settingsFrom (takenValues, takenHostBypass));
    compressor.prepare (sampleRate);
    handOver.prepareEngine (*this, compressor);
    // From here the hand-over alone moves the delay, so the same settings again would change nothing.
    settingsTaken = true;
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // New settings go in first, so the hand-over and the whole block work with the values in force
    // now.
    takeSettings (hostBypass);
    handOver.followInBlock (compressor);

    auto main = getBusBuffer (buffer, false, 0);
    const auto* keyBus = getBus (true, 1);
    const bool keyEnabled = keyBus != nullptr && keyBus->isEnabled();
    // With the key bus disabled the buffer stays empty, and its zero channels make the engine get
    // a null key pointer below.
    auto key = keyEnabled ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    const int samples = buffer.getNumSamples();

    // The engine writes its output over its input, so the input has to be measured here, before
    // the call.
    const BlockPeaks in (main);
    // The clamp keeps a negative sample count from turning into a huge unsigned one.
    compressor.process (
        main.getArrayOfWritePointers(), main.getNumChannels(), (std::uint64_t) juce::jmax (0, samples),
        key.getNumChannels() > 0 ? key.getArrayOfReadPointers() : nullptr, key.getNumChannels());
    const BlockPeaks out (main);

    store (published.inputPeakLeft, in.left);
    store (published.inputPeakRight, in.right);
    store (published.outputPeakLeft, out.left);
    store (published.outputPeakRight, out.right);
    store (published.inputPeakDb, in.decibels());
    store (published.outputPeakDb, out.decibels());
    // The larger change by magnitude is published with its sign: -3 and -5 dB give -5, +2 and -1
    // dB give +2, and a tie keeps channel 0.
    const double first = compressor.gainReductionDb (0), second = compressor.gainReductionDb (1);
    store (published.gainChangeDb, (float) (std::abs (second) > std::abs (first) ? second : first));
}

void Processor::takeSettings (bool hostBypass) noexcept
{
    // The same bits give the same settings: a block spares their record and the engine's compare.
    if (settingsTaken && hostBypass == takenHostBypass && plugin::stillHold (values.sources, takenValues))
        return;
    takenValues = values.read();
    takenHostBypass = hostBypass;
    compressor.setParameters (settingsFrom (takenValues, hostBypass));
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Main input and output must match because processing is in place: mono to stereo is refused,
    // while a mono main bus with a stereo sidechain passes.
    const auto& output = layout.getMainOutputChannelSet();
    if (!isMonoOrStereo (output) || layout.getMainInputChannelSet() != output)
        return false;
    // The bus count is checked before the sidechain is taken by index 1 below.
    if (layout.inputBuses.size() != 2 || layout.outputBuses.size() != 1)
        return false;
    const auto& sidechain = layout.inputBuses.getReference (1);
    return sidechain.isDisabled() || isMonoOrStereo (sidechain);
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameters.getParameter (ids::bypass);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

void Processor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto copy = parameters.copyState();
    // If no XML can be made, the destination is left as it was.
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = plugin::readStateTree (data, sizeInBytes, parameters.state.getType());
    if (!tree.isValid() || !plugin::isStateOfProduct (tree, parameters, productName))
        return;
    // Both removals work on the tree just read, before it goes live, so the running parameters
    // never hold what is dropped here.
    tree.removeProperty (productProperty, nullptr);
    plugin::removePlaybackChildren (tree);
    parameters.replaceState (tree);
}
} // namespace corvane::compressor
