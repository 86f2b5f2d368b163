/*
 * Builds the limiter's parameter list, one add call per parameter; the order of the calls is the
 * order hosts see, so moving a line changes it.
 */
#include "effects/dynamics/limiter/LimiterParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::limiter
{
plugin::Base::ParameterList makeParameters()
{
    // Steps of 0.01 make hosts show two decimals.
    constexpr float step = 0.01f;
    plugin::Base::ParameterList list;
    // The limits and defaults of the float parameters match those in Engine::setParameters, so its
    // clamp leaves an in-range value alone: a release of 2000 ms passes unchanged.
    plugin::addFloatParameter (list, ids::drive, "Input drive", -24.0f, 24.0f, 0.0f, "dB", 1.0f, step);
    plugin::addFloatParameter (list, ids::ceiling, "Sample ceiling", -24.0f, 0.0f, -1.0f, "dBFS", 1.0f, step);
    plugin::addFloatParameter (list, ids::release, "Release", 5.0f, 2000.0f, 100.0f, "ms", 0.3f, step);
    plugin::addSwitch (list, ids::bypass, "Bypass", false);
    plugin::addFloatParameter (list, ids::threshold, "Threshold", -48.0f, 0.0f, -6.0f, "dB", 1.0f, step);
    plugin::addFloatParameter (list, ids::outputTrim, "Output trim", -24.0f, 24.0f, 0.0f, "dB", 1.0f, step);
    // Index 0, "Hard", agrees with softKnee being false by default in Settings.
    plugin::addChoice (list, ids::knee, "Transfer knee", { "Hard", "Soft" }, 0);
    plugin::addSwitch (list, ids::truePeak, "True peak", false);
    plugin::addSwitch (list, ids::autoRelease, "Auto release", false);
    plugin::addSwitch (list, ids::softClip, "Soft clip", false);
    plugin::addSwitch (list, ids::delta, "Delta", false);
    return list;
}
} // namespace corvane::limiter
