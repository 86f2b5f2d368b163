#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace corvane::platform
{
/** Stand-in for the MIDI device-list notification JUCE 7.0.5 lacks: polls the identifiers of
    the available inputs about once a second on the message thread and calls onChange when they
    differ from the last poll. Destroying it stops the polling. Message thread. */
class MidiDeviceListConnection : private juce::Timer
{
public:
    using ListIdentifiers = std::function<juce::StringArray()>;

    MidiDeviceListConnection (ListIdentifiers listIdentifiers, std::function<void()> onChange);
    ~MidiDeviceListConnection() override;

    static constexpr int pollIntervalMs = 1000;

private:
    void timerCallback() override;

    ListIdentifiers list;
    std::function<void()> changed;
    juce::StringArray last;
};
} // namespace corvane::platform
