/*
 * Runs the glue engine over each host block in place and hands its peaks and history to the editor
 * through atomics. Both block callbacks go through runBlock, which reads the parameters, processes
 * the buffer and then publishes; prepareToPlay clears what was published before. Snapshots and
 * presets take the other direction, writing to the parameters, which the next block picks up.
 */
#include "effects/dynamics/bus/BusProcessor.h"

#include "effects/dynamics/bus/editor/BusEditor.h"

#include <cmath>

namespace corvane::bus
{
namespace
{
float levelDb (double peak) noexcept
{
    // The floor of 1e-6 keeps the logarithm away from zero and makes silence exactly -120 dB; a
    // peak of 0.5 gives about -6.
    return (float) (20.0 * std::log10 (std::max (peak, 1e-6)));
}

void store (std::atomic<float>& word, float value) noexcept
{
    word.store (value, std::memory_order_relaxed);
}
} // namespace

Processor::Processor()
    : Base ("Corvane Bus", layout(), false, noSidechain, nullptr, false)
    , values (parameterState())
{
    glue.setParameters (readSettings());
    setLatencySamples (GlueEngine::latencySamples);
}

void Processor::prepareToPlay (double sampleRate, int)
{
    glue.setParameters (readSettings());
    glue.prepare (sampleRate);
    setLatencySamples (GlueEngine::latencySamples);
    publishedEnginePoints = 0;
    pointCount.store (0, std::memory_order_relaxed);
    // With the stamps at 0, entries left from the previous run read as empty instead of passing
    // for new points with the same index.
    for (auto& entry : history)
        entry.stamp.store (0, std::memory_order_relaxed);
    for (auto* meter :
         { &published.inputLeft, &published.inputRight, &published.outputLeft, &published.outputRight })
        store (*meter, -120.0f);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void Processor::runBlock (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto settings = readSettings();
    // Either bypass is enough, and neither skips the engine or the publishing after it.
    settings.bypass = settings.bypass || hostBypass;
    glue.setParameters (settings);
    buffer.setNotClear();
    // A host may hand over fewer channels than the layout has; the engine must not read past them.
    glue.process (buffer.getArrayOfWritePointers(),
                  juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()), buffer.getNumSamples());
    publish();
}

void Processor::publish() noexcept
{
    const auto produced = glue.historyCount();
    // More new points than the ring holds would overwrite each other, so only the newest 400 are
    // copied: with 500 published and 1000 produced, copying starts at 600.
    if (produced - publishedEnginePoints > (std::uint64_t) historySize)
        publishedEnginePoints = produced - historySize;
    for (; publishedEnginePoints < produced; ++publishedEnginePoints)
    {
        auto& entry = history[(size_t) (publishedEnginePoints % historySize)];
        const auto& point = glue.historyPoint (publishedEnginePoints);
        // Stamp 0 first, so a reader in the middle of these stores sees the entry as not ready.
        entry.stamp.store (0, std::memory_order_relaxed);
        // Keeps the 0 ahead of the value stores; it pairs with the acquire fence in
        // DrawingHistory::paintTraces.
        std::atomic_thread_fence (std::memory_order_release);
        store (entry.inputDb, point.inputDb);
        store (entry.outputDb, point.outputDb);
        store (entry.reductionDb, point.reductionDb);
        // Index + 1 tells apart points sharing an entry: point 0 leaves stamp 1, point 400 leaves
        // 401.
        entry.stamp.store (publishedEnginePoints + 1, std::memory_order_release);
    }
    // Relaxed, so a reader may see the count before the entries; it has to check the stamps.
    pointCount.store (produced, std::memory_order_relaxed);

    store (published.inputLeft, levelDb (glue.inputPeak (0)));
    store (published.inputRight, levelDb (glue.inputPeak (1)));
    store (published.outputLeft, levelDb (glue.outputPeak (0)));
    store (published.outputRight, levelDb (glue.outputPeak (1)));
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

Snapshot Processor::currentSnapshot() const noexcept
{
    const auto s = readSettings();
    return { s.threshold, s.ratio, s.glue, s.output, s.style };
}

void Processor::applySnapshot (const Snapshot& snapshot)
{
    const std::pair<const char*, double> targets[] = { { "threshold", snapshot.threshold },
                                                       { "ratio", snapshot.ratio },
                                                       { "glue", snapshot.glue },
                                                       { "output", snapshot.output },
                                                       { "style", (double) snapshot.style } };
    for (const auto& [id, value] : targets)
    {
        // Looked up by id without a null check, so these ids must exist in layout().
        auto* parameter = parameterState().getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
        parameter->endChangeGesture();
    }
}

bool Processor::loadPresetData (const juce::MemoryBlock& block)
{
    // Checked first, which also keeps the size well inside an int for the cast below.
    if (block.getSize() > maxPresetBytes)
        return false;
    const auto size = (int) block.getSize();
    if (!stateTreeOf (block.getData(), size).isValid())
        return false;
    setStateInformation (block.getData(), size);
    return true;
}
} // namespace corvane::bus
