/*
 * Packs the key source, the two optional second buses and the listen request into one integer that
 * is both stored in the processor and returned. The bus layout is read afresh on each call, so a
 * request that was servable in one block can be ended in the next.
 */
#include "effects/dynamics/listen/ListenRouting.h"

namespace corvane::dynamics
{
namespace
{
bool secondBusEnabled (const juce::AudioProcessor& processor, bool input)
{
    if (processor.getBusCount (input) < 2)
        return false;
    const auto* bus = processor.getBus (input, 1);
    return bus != nullptr && bus->isEnabled();
}
} // namespace

int routingFlags (plugin::Base& processor, bool reset) noexcept
{
    using plugin::Base;
    const auto* source = processor.sidechainSourceValue();
    const int external = source != nullptr && source->load() > 0.5f ? Base::externalKeyBit : 0;
    const int sidechain = secondBusEnabled (processor, true) ? Base::sidechainInputBit : 0;
    const bool monitor = secondBusEnabled (processor, false);

    int request = processor.listenRequest.load();
    const bool servable = (request == 1 && monitor) || (request == 2 && !monitor);
    if (reset || processor.isNonRealtime() || (request != 0 && !servable))
    {
        processor.endListening();
        request = 0;
    }

    // Monitor enabled and mode 1 in force give 4 + (1 << 3) = 12.
    const int status =
        (monitor ? Base::monitorOutputBit : 0) | (request << Base::listenModeShift) | sidechain | external;
    processor.routingStatus.exchange (status);
    return status;
}
} // namespace corvane::dynamics
