/*
 * Builds the list of host parameters; width and balance are in percent here, and the processor
 * divides them by 100 for the engine.
 */
#include "effects/width/WidthParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::width
{
plugin::Base::ParameterList layout()
{
    plugin::Base::ParameterList list;
    plugin::addFloatParameter (list, "width", "Width", 0.0f, 200.0f, 100.0f, "%");
    // The chosen index reaches the engine as an int, so this order must stay that of Mode.
    plugin::addChoice (list, "mode", "Mode", { "Stereo", "Mid-Side", "Natural" }, 0);
    plugin::addFloatParameter (list, "balance", "Balance", -100.0f, 100.0f, 0.0f, "%");
    plugin::addFloatParameter (list, "bassFocus", "Bass focus", 20.0f, 500.0f, 120.0f, "Hz", 0.4f);
    plugin::addChoice (list, "lowEnd", "Low end", { "Mono", "Reduce", "Keep" }, 2);
    plugin::addFloatParameter (list, "output", "Output", -24.0f, 12.0f, 0.0f, "dB");
    plugin::addSwitch (list, "monoCheck", "Mono check", false);
    plugin::addSwitch (list, "bypass", "Bypass", false);
    return list;
}
} // namespace corvane::width
