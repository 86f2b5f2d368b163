/*
 * Runs the de-esser in the plugin's audio callback. Both block entry points lead to process(),
 * which loads the parameters, picks the key bus and feeds the engine chunks of at most
 * Engine::chunkSize samples. The engine's per-sample results become the main output, the monitor
 * output and the input of the sibilance map, and the block's extremes go out as atomic meters.
 * Preparing, releasing and restoring state all end listening. The editor reads those meters and
 * the map, and steers what is heard through auditionSource.
 */
#include "effects/dynamics/deesser/DeEsserProcessor.h"

#include "effects/dynamics/deesser/editor/DeEsserEditor.h"

#include "effects/dynamics/listen/ListenRouting.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::deesser
{
namespace
{
// A plain store: an exchange is a locked instruction, and nothing reads the old value.
void publish (std::atomic<float>& meter, float value) noexcept
{
    // Relaxed order is enough because each meter stands alone; a reader may see one meter of this
    // block beside another of the block before.
    meter.store (value, std::memory_order_relaxed);
}
} // namespace

Processor::Processor()
    : Base ("Corvane DeEsser", makeDeEsserParameters(), false, sidechainMonitor, nullptr, false)
    , values (parameterState())
{
    engine.setParameters (readSettings());
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // jlimit passes a NaN through, so a non-finite rate becomes 48000 before any clamping; a
    // finite 4000 is raised to 8000.
    const double rate = std::isfinite (sampleRate) ? juce::jlimit (8000.0, 768000.0, sampleRate) : 48000.0;
    endListening();
    publish (keyLevel, 0.0f);
    dynamics::routingFlags (*this, false);
    engine.prepare (rate);
    engine.setParameters (readSettings());
    map.prepare (rate);
    // A gain of 1 means no reduction, so the editor's readout stands at 0 dB until the first
    // block.
    publish (published.smallestGain, 1.0f);
    publish (published.largestLevel, 0.0f);
    publish (published.largestRatio, 0.0f);
    setLatencySamples (0);
}

void Processor::releaseResources()
{
    endListening();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    engine.setParameters (readSettings());
    const bool bypassActive = bypassed || plugin::isOn (values.bypass->load (std::memory_order_relaxed));
    const int status = dynamics::routingFlags (*this, bypassActive);
    // Both bits must be set for bus 1 to be the key; if either is missing, the main input is its
    // own key.
    constexpr int externalKey = externalKeyBit | sidechainInputBit;
    const bool external = (status & externalKey) == externalKey;
    const int listenMode = (status >> listenModeShift) & 3;
    // Loaded once, so a change made during the block cannot switch the source halfway through it.
    const int source = auditionSource.load (std::memory_order_relaxed);

    auto main = getBusBuffer (buffer, false, 0);
    const auto key = getBusBuffer (buffer, true, external ? 1 : 0);
    auto monitor =
        (status & monitorOutputBit) != 0 ? getBusBuffer (buffer, false, 1) : juce::AudioBuffer<float>();

    const int samples = buffer.getNumSamples();
    const int mainChannels = main.getNumChannels(), keyChannels = key.getNumChannels();
    const int monitorChannels = monitor.getNumChannels();
    if (mainChannels == 0)
        return;
    float* mainLeft = main.getWritePointer (0);
    float* mainRight = mainChannels > 1 ? main.getWritePointer (1) : nullptr;
    const float* keyLeft = keyChannels > 0 ? key.getReadPointer (0) : nullptr;
    // A mono key serves both sides. With no key channel both pointers are null and the engine gets
    // the silence array.
    const float* keyRight = keyChannels > 1 ? key.getReadPointer (1) : keyLeft;
    float* monitorLeft = monitorChannels > 0 ? monitor.getWritePointer (0) : nullptr;
    float* monitorRight = monitorChannels > 1 ? monitor.getWritePointer (1) : nullptr;

    const float* inRight = mainRight != nullptr ? mainRight : mainLeft;
    static constexpr float silence[Engine::chunkSize] = {};
    SampleResult results[Engine::chunkSize];
    // The map takes each chunk at once: its inputs, its final outputs and the gains.
    float mapIn[2][Engine::chunkSize], mapOut[2][Engine::chunkSize], mapGain[Engine::chunkSize];
    float smallestGain = 1.0f, largestLevel = 0.0f, largestRatio = 0.0f;
    for (int from = 0; from < samples; from += Engine::chunkSize)
    {
        const int count = std::min (Engine::chunkSize, samples - from);
        // The key may share channels with the main bus or the monitor: the engine reads the whole
        // chunk before anything is written.
        engine.processChunk (mainLeft + from, inRight + from, keyLeft != nullptr ? keyLeft + from : silence,
                             keyRight != nullptr ? keyRight + from : silence, count, bypassActive, results);
        for (int j = 0; j < count; ++j)
        {
            const int i = from + j;
            const auto& r = results[j];
            // Both inputs are read before the stores below, because main holds the input until it
            // is overwritten; with a mono main, inRight is the same memory as mainLeft.
            const float inLeft = mainLeft[i];
            const float inRightSample = inRight[i];

            const float listenLeft = source == removed           ? r.removedLeft
                                     : source == scaledProgramme ? r.scaledLeft
                                                                 : r.keyBandLeft;
            const float listenRight = source == removed           ? r.removedRight
                                      : source == scaledProgramme ? r.scaledRight
                                                                  : r.keyBandRight;
            // Mode 2 replaces the main output with the listened signal; mode 1 leaves it alone and
            // uses the monitor bus.
            const float outLeft = listenMode == 2 ? listenLeft : r.outputLeft;
            const float outRight = listenMode == 2 ? listenRight : r.outputRight;
            mainLeft[i] = outLeft;
            if (mainRight != nullptr)
                mainRight[i] = outRight;

            if (monitorLeft != nullptr)
            {
                // Outside mode 1 the monitor gets zeros, which overwrite whatever its channels
                // held on entry.
                const bool heard = listenMode == 1;
                // A mono monitor gets the average, so equal sides keep their level: 0.4 and 0.4
                // give 0.4.
                if (monitorRight == nullptr)
                    monitorLeft[i] = heard ? 0.5f * (listenLeft + listenRight) : 0.0f;
                else
                {
                    monitorLeft[i] = heard ? listenLeft : 0.0f;
                    monitorRight[i] = heard ? listenRight : 0.0f;
                }
            }

            mapIn[0][j] = inLeft;
            mapIn[1][j] = inRightSample;
            // The map sees what really leaves the main bus, so in mode 2 its output side follows
            // the listened signal.
            mapOut[0][j] = outLeft;
            mapOut[1][j] = mainRight != nullptr ? outRight : outLeft;
            mapGain[j] = r.gain;
            smallestGain = juce::jmin (smallestGain, r.gain);
            largestLevel = juce::jmax (largestLevel, r.level);
            largestRatio = juce::jmax (largestRatio, r.ratio);
        }
        map.pushBlock (mapIn[0], mapIn[1], mapOut[0], mapOut[1], mapGain, count);
    }
    for (int c = 2; c < monitorChannels; ++c)
        monitor.clear (c, 0, samples);

    // Published once after the loop; a block of zero samples publishes the start values 1, 0 and
    // 0.
    publish (published.smallestGain, smallestGain);
    publish (published.largestLevel, largestLevel);
    publish (published.largestRatio, largestRatio);
    publish (keyLevel, largestLevel);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    endListening();
    Base::setStateInformation (data, sizeInBytes);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return createDeEsserEditor (*this);
}
} // namespace corvane::deesser
