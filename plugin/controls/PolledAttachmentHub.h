#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace corvane::kit
{
/** The module's one 60 Hz message-thread poll of every control binding, alive from the first
    binding until the last one leaves outside a poll. Bindings only ever flag new values from
    other threads; this timer is where the controls change. Message thread. */
class PolledAttachmentHub : public juce::Timer
{
public:
    class Poller
    {
    public:
        virtual ~Poller() = default;
        virtual void poll() = 0;
    };

    ~PolledAttachmentHub() override;

    /** Creates the hub when needed and starts its timer. */
    static void add (Poller& poller);

    /** A poll in progress only forgets the entry, so the walk stays valid; otherwise the hub
        goes with its last poller. */
    static void remove (Poller& poller);

    /** The module's hub, or null when no binding exists. */
    static PolledAttachmentHub* instance();

    void timerCallback() override;

    /** Entries still registered, nulled ones included. */
    std::size_t entryCount() const noexcept { return pollers.size(); }

private:
    PolledAttachmentHub() = default;
    void dropRemoved();

    std::vector<Poller*> pollers;
    bool polling = false;
};
} // namespace corvane::kit
