#pragma once

#include "plugin/Base.h"

namespace corvane::dynamics
{
/** Turns the bus layout, "sidechainSource" and the listen request into the processor's
    routingStatus, once per block: bit 0 External key, bit 1 sidechain input enabled, bit 2
    monitor output enabled, bits 3 and 4 the listen mode in force. A request the layout cannot
    serve (1 without a monitor output, 2 with one, anything else but 0), reset (bypass) and
    offline rendering end listening. Returns the new status. Audio thread (and prepareToPlay);
    allocates nothing. */
int routingFlags (plugin::Base& processor, bool reset) noexcept;
} // namespace corvane::dynamics
