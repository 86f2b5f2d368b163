#include "plugin/controls/PolledAttachmentHub.h"

#include <algorithm>

namespace corvane::kit
{
namespace
{
/** The module-wide pointer; a hub whose last poller left during a poll goes at module unload. */
struct HubSlot
{
    ~HubSlot() { delete hub; }
    PolledAttachmentHub* hub = nullptr;
};

PolledAttachmentHub*& hubPointer()
{
    static HubSlot slot;
    return slot.hub;
}
} // namespace

PolledAttachmentHub::~PolledAttachmentHub()
{
    stopTimer();
}

PolledAttachmentHub* PolledAttachmentHub::instance()
{
    return hubPointer();
}

void PolledAttachmentHub::add (Poller& poller)
{
    auto*& hub = hubPointer();
    if (hub == nullptr)
        hub = new PolledAttachmentHub();
    hub->pollers.push_back (&poller);
    if (!hub->isTimerRunning())
        hub->startTimerHz (60);
}

void PolledAttachmentHub::remove (Poller& poller)
{
    auto*& hub = hubPointer();
    if (hub == nullptr)
        return;
    std::replace (hub->pollers.begin(), hub->pollers.end(), &poller, static_cast<Poller*> (nullptr));
    if (hub->polling)
        return;
    hub->dropRemoved();
    if (hub->pollers.empty())
    {
        delete hub;
        hub = nullptr;
    }
}

void PolledAttachmentHub::dropRemoved()
{
    pollers.erase (std::remove (pollers.begin(), pollers.end(), nullptr), pollers.end());
}

void PolledAttachmentHub::timerCallback()
{
    polling = true;
    // A poll may add or remove pollers: index afresh and re-read the length every step.
    for (std::size_t i = 0; i < pollers.size(); ++i)
        if (auto* poller = pollers[i])
            poller->poll();
    polling = false;
    dropRemoved();
    if (pollers.empty())
        stopTimer();
}
} // namespace corvane::kit
