#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace mirelo
{
/** Turns SIGTERM and SIGINT (a logout, a service stop, a keyboard break) into one call on the
    message thread. The handler only writes a byte to a pipe that the message loop watches (or,
    where the loop cannot watch one, sets a flag a timer polls): nothing else is safe inside a
    signal handler, and an idle application wakes for nothing. One instance at a time; destroying
    it restores the previous handlers. Where the platform has no such signals it does nothing.
    Message thread. */
class QuitSignals final : private juce::Timer
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals() override;

private:
    void timerCallback() override;
    void quitOnce();

    std::function<void()> onQuit;
    bool asked = false;
};
} // namespace mirelo
