/*
 * Wraps one plug-in instance so that the engine can prepare it, run blocks through it and learn
 * what the user changed. Callbacks stamp per-parameter atomic slots from one shared counter, and
 * takeParameterEvents later turns the stamps that have grown into an ordered list. Automation
 * writes are marked per thread so that their callbacks are dropped, and the values a restore
 * leaves are remembered so that their echo does not count as an edit. Until prepare has got the
 * bus layout accepted, process does nothing.
 */
#include "app/engine/hosting/HostedDevice.h"

#include "app/engine/hosting/BusLayout.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
// The device whose automation write is running on this thread. Callbacks the plug-in makes from
// inside that write are echoes of automation; the same callbacks on any other thread, or outside
// the write, are the user's and must not be lost.
thread_local const HostedDevice* automationWriter = nullptr;

constexpr int maximumParameterNameLength = 80;
} // namespace

HostedDevice::HostedDevice (std::unique_ptr<juce::AudioPluginInstance> instance, int insert)
    : plugin (std::move (instance))
    , isInsert (insert)
{
    const auto& list = plugin->getParameters();
    // The count is fixed here and the callbacks check indices against it, so a parameter added
    // later gets no slot instead of running past the arrays.
    trackedCount = list.size();
    parameterTrack = std::make_unique<TrackedParameter[]> ((size_t) trackedCount);
    restoredValues = std::make_unique<std::atomic<float>[]> ((size_t) trackedCount);
    for (int i = 0; i < trackedCount; ++i)
        parameterTrack[(size_t) i].value = juce::jlimit (0.0f, 1.0f, list[i]->getValue());
    reportedBegin.assign ((size_t) trackedCount, 0);
    reportedValue.assign ((size_t) trackedCount, 0);
    reportedEnd.assign ((size_t) trackedCount, 0);
    // Registration comes last: a callback may arrive at once and needs the arrays above.
    plugin->addListener (this);
    plugin->setPlayHead (this);
}

HostedDevice::~HostedDevice()
{
    // Detaching comes first so that neither releaseResources nor the plug-in's own destruction
    // calls back into this object.
    plugin->setPlayHead (nullptr);
    plugin->removeListener (this);
    if (prepared)
        plugin->releaseResources();
    plugin.reset();
}

void HostedDevice::prepare (double newSampleRate, int newBlockSize)
{
    // The layout is negotiated with the plug-in released. If it is refused this time, prepared
    // stays false even though an earlier call succeeded.
    if (prepared)
    {
        plugin->releaseResources();
        prepared = false;
    }
    // Unusable settings fall back: a rate of 0 becomes 48000 and a block size of 0 becomes 512.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = newBlockSize >= 1 ? newBlockSize : 512;
    layoutOk = applyHostBusLayout (*plugin, isInsert != 0);
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    if (layoutOk)
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        prepared = true;
    }
    else
    {
        juce::Logger::writeToLog ("plugin does not support the required host bus layout");
    }
    // Read after prepareToPlay, where a plug-in may set a latency that depends on the rate or
    // block size.
    latency = plugin->getLatencySamples();
}

void HostedDevice::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // An unprepared device leaves the buffer and the MIDI as they came.
    if (prepared)
        plugin->processBlock (buffer, midi);
}

void HostedDevice::setParameter (int index, float value)
{
    const auto& list = plugin->getParameters();
    if (!juce::isPositiveAndBelow (index, list.size()))
        return;
    // setValue does not itself notify listeners, so the edit is recorded by hand.
    list[index]->setValue (value);
    stateChanged.store (true);
}

void HostedDevice::setParameterFromAutomation (int index, float value)
{
    const auto& list = plugin->getParameters();
    if (!juce::isPositiveAndBelow (index, list.size()))
        return;
    // Keeping the outer marker lets a write nested inside another device's write hand the mark
    // back instead of clearing it.
    const auto* outer = automationWriter;
    automationWriter = this;
    list[index]->setValue (value);
    automationWriter = outer;
}

bool HostedDevice::suppressed() const noexcept
{
    // Comparing with this device lets another device's callbacks on the same thread still count.
    return automationWriter == this;
}

std::vector<DeviceParameter> HostedDevice::parameters() const
{
    std::vector<DeviceParameter> result;
    const auto& list = plugin->getParameters();
    for (int i = 0; i < list.size(); ++i)
    {
        const auto* parameter = list[i];
        if (parameter == nullptr || !parameter->isAutomatable())
            continue;
        auto name =
            parameter->getName (maximumParameterNameLength).substring (0, maximumParameterNameLength).trim();
        // A name that is empty after trimming is replaced by its position: index 0 becomes
        // "Parameter 1".
        if (name.isEmpty())
            name = "Parameter " + juce::String (i + 1);
        result.push_back ({ i, name, juce::jlimit (0.0f, 1.0f, parameter->getValue()) });
    }
    return result;
}

void HostedDevice::getState (juce::MemoryBlock& destination)
{
    plugin->getStateInformation (destination);
}

void HostedDevice::restoreState (const juce::MemoryBlock& state)
{
    echoingRestore.store (false);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    const auto& list = plugin->getParameters();
    for (int i = 0; i < trackedCount && i < list.size(); ++i)
        restoredValues[(size_t) i].store (list[i]->getValue());
    // Switched on only when all the values are stored, so no callback compares against a
    // half-filled set.
    echoingRestore.store (true);
    latency = plugin->getLatencySamples();
    latencyChanged.store (true);
    // Cleared last, because callbacks made during setStateInformation have set it.
    stateChanged.store (false);
}

std::vector<HostedDevice::ParameterEvent> HostedDevice::takeParameterEvents()
{
    std::vector<ParameterEvent> events;
    events.reserve ((size_t) trackedCount * 3);
    for (int i = 0; i < trackedCount; ++i)
    {
        auto& track = parameterTrack[(size_t) i];
        const juce::uint64 current[] = { track.beginSequence.load(), track.valueSequence.load(),
                                         track.endSequence.load() };
        juce::uint64* reported[] = { &reportedBegin[(size_t) i], &reportedValue[(size_t) i],
                                     &reportedEnd[(size_t) i] };
        // Read after the sequences: the value a callback stores before its sequence is then at
        // least as new as every event taken here.
        const auto value = track.value.load();
        // Repeated reports collapse into one event per kind: with 3 already reported and value
        // stamps 4, 5 and 6 since, a single event with sequence 6 comes out.
        for (int kind = 0; kind < 3; ++kind)
            if (current[kind] > *reported[kind])
            {
                events.push_back ({ kind, i, value, current[kind] });
                *reported[kind] = current[kind];
            }
    }
    // The counter hands out each number once, so no two events tie and the order is that of the
    // stamps.
    std::sort (events.begin(), events.end(),
               [] (const auto& a, const auto& b) { return a.sequence < b.sequence; });
    return events;
}

void HostedDevice::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (suppressed())
        return;
    // A restore's values coming back are no change; the first other value ends the echo.
    const bool echo = echoingRestore.load() && juce::isPositiveAndBelow (index, trackedCount) &&
                      std::abs (value - restoredValues[(size_t) index].load()) < 1.0e-6f;
    // After a restore to 0.5, a report of 0.5 is an echo. A report of 0.6 ends the echo, and a
    // later return to 0.5 then counts as an edit.
    if (!echo)
    {
        echoingRestore.store (false);
        stateChanged.store (true);
    }
    if (juce::isPositiveAndBelow (index, trackedCount))
    {
        auto& track = parameterTrack[(size_t) index];
        track.value = juce::jlimit (0.0f, 1.0f, value);
        // fetch_add returns the old count, so adding 1 makes the first stamp 1, above the 0 that
        // the reported lists start from.
        track.valueSequence.store (sequence.fetch_add (1) + 1);
    }
}

void HostedDevice::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // A restore reports itself as a program change too.
    if (details.nonParameterStateChanged || (details.programChanged && !echoingRestore.load()))
        stateChanged.store (true);
    if (details.latencyChanged)
    {
        // The new latency is stored before the flag, so whoever takes the flag reads a value at
        // least that new.
        latency = plugin->getLatencySamples();
        latencyChanged.store (true);
    }
}

void HostedDevice::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (!suppressed() && juce::isPositiveAndBelow (index, trackedCount))
        parameterTrack[(size_t) index].beginSequence.store (sequence.fetch_add (1) + 1);
}

void HostedDevice::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (!suppressed() && juce::isPositiveAndBelow (index, trackedCount))
        parameterTrack[(size_t) index].endSequence.store (sequence.fetch_add (1) + 1);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostedDevice::getPosition() const
{
    PositionInfo position;
    position.setTimeSignature (TimeSignature { transport.timeSigNumerator, transport.timeSigDenominator });
    position.setBpm (transport.bpm);
    position.setTimeInSamples (transport.timeInSamples);
    if (sampleRate > 0.0)
        position.setTimeInSeconds ((double) transport.timeInSamples / sampleRate);
    position.setPpqPosition (transport.ppqPosition);
    position.setPpqPositionOfLastBarStart (transport.ppqPositionOfLastBarStart);
    position.setIsPlaying (transport.isPlaying);
    return position;
}
} // namespace mirelo
