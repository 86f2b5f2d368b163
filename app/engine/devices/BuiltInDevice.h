#pragma once

#include "app/engine/devices/Device.h"

namespace mirelo
{
/** What the four built-in devices share: no latency, no use for the transport, and automation
    that sets parameters exactly like the mixer does. */
class BuiltInDevice : public Device
{
public:
    int latencySamples() const override { return 0; }
    bool isBuiltIn() const override { return true; }

    // audio thread
    void setParameterFromAutomation (int index, float value) override { setParameter (index, value); }
    void setPlayHeadInfo (const PlayHeadInfo&) override {}
};

/** The rate prepare() uses: 48000 unless the given rate is above 0. */
inline double preparedSampleRate (double sampleRate)
{
    return sampleRate > 0.0 ? sampleRate : 48000.0;
}
} // namespace mirelo
