#pragma once

#include "effects/stereo-shaper/ShaperSettings.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::shaper
{
/** The nine parameters in host order. */
plugin::Base::ParameterList buildLayout();

/** The parameters' raw values, looked up once. */
class ParameterRefs
{
public:
    explicit ParameterRefs (const juce::AudioProcessorValueTreeState& state);

    /** The engine's settings; stereoise overrides the chosen mode. Any thread. */
    Settings read() const noexcept;

private:
    const std::atomic<float>*width, *mode, *balance, *focus, *lowEnd, *output, *active, *monoCheck,
        *stereoise;
};
} // namespace corvane::shaper
