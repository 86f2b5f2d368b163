/*
 * Builds the tape effect's parameter list, in the order the parameters are appended: each entry
 * pairs an id with a display name, a range or set of choices, and a starting value. The names for
 * tape type and bump frequency come from shared lists, so their order fixes what each index means
 * here.
 */
#include "effects/tape/TapeParameters.h"

#include "effects/tape/TapeNames.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::tape
{
plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList layout;
    plugin::addParameter (layout, ids::drive, "Drive", 0.0f, 1.0f, 0.2f, {});
    plugin::addParameter (layout, ids::wow, "Wow", 0.0f, 1.0f, 0.2f, {});
    plugin::addParameter (layout, ids::flutter, "Flutter", 0.0f, 1.0f, 0.15f, {});
    plugin::addParameter (layout, ids::bump, "Head bump", 0.0f, 1.0f, 0.3f, {});
    // Mix runs 0 to 100, unlike the 0 to 1 controls above, so its raw value is a percentage, not a
    // fraction.
    plugin::addParameter (layout, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%");
    plugin::addParameter (layout, ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB");
    plugin::addParameterWithStep (layout, ids::inputGain, "Input drive", -24.0f, 24.0f, 0.0f, "dB", 0.25f);
    plugin::addChoice (layout, ids::inputCharacter, "Input character", { "Clean", "Hot" }, 0);
    layout.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::autoGain, 1 },
                                                                  "Auto Gain", false));
    plugin::addChoice (layout, ids::tapeType, "Tape type", tapeTypeNames(), 0);
    plugin::addChoice (layout, ids::saturationMode, "Saturation character", { "Soft", "Medium", "Hard" }, 0);
    // Index 2 counts from zero, so the starting choice is "80 Hz"; inserting a name before it
    // would shift that.
    plugin::addChoice (layout, ids::bumpHz, "Head bump frequency", bumpFrequencyNames(), 2);
    // The step is 1/128, exact in binary: 256 steps span -1 to 1, and the centre 0 falls on step
    // 128.
    plugin::addParameterWithStep (layout, ids::bias, "Bias", -1.0f, 1.0f, 0.0f, {}, 0.0078125f);
    plugin::addChoice (layout, ids::biasMode, "Bias mode", { "Under", "Normal", "Over" }, 1);
    plugin::addParameterWithStep (layout, ids::noise, "Noise level", -90.0f, -30.0f, -60.0f, "dB", 0.25f);
    plugin::addChoice (layout, ids::noiseType, "Noise type", { "Off", "Tape", "Hiss" }, 0);
    plugin::addParameterWithStep (layout, ids::quality, "Tape quality", 0.0f, 1.0f, 0.5f, {}, 0.0078125f);
    plugin::addChoice (layout, ids::oversampling, "Oversampling", { "1x", "2x", "4x", "8x" }, 2);
    return layout;
}
} // namespace corvane::tape
