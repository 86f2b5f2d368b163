/*
 * Builds the parameter list a host sees, in list order, with defaults that match those of
 * DriveSettings once units and choice indices are converted. The drive type names sit behind their
 * own accessor, so the list and other callers share one set of labels.
 */
#include "effects/drive/DriveParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::drive
{
const juce::StringArray& driveTypeNames()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. A name's
    // position is its driveType index: "Diode" is 3.
    static const juce::StringArray names { "Tube", "Tape", "Transistor", "Diode", "Fuzz" };
    return names;
}

plugin::Base::ParameterList layout()
{
    using plugin::addChoice;
    using plugin::addFloatParameter;
    using plugin::addSwitch;
    // Both filters share this order, which must match designFilter: 0 high pass, 1 low pass, 2
    // band pass.
    const juce::StringArray filterTypes { "High Pass", "Low Pass", "Band Pass" };
    plugin::Base::ParameterList list;
    addFloatParameter (list, ids::drive, "Drive", 0.0f, 1.0f, 0.25f, "");
    // In percent, whereas DriveSettings holds a fraction: 100 here is 1.0 there.
    addFloatParameter (list, ids::mix, "Mix", 0.0f, 100.0f, 100.0f, "%");
    addFloatParameter (list, ids::output, "Output", -18.0f, 6.0f, 0.0f, "dB");
    addFloatParameter (list, ids::input, "Input", -24.0f, 24.0f, 0.0f, "dB", 1.0f, 0.25f);
    addChoice (list, ids::driveType, "Drive Type", driveTypeNames(), 0);
    addChoice (list, ids::character, "Character", { "Clean Boost", "Warm", "Aggressive" }, 1);
    // Index 1, Post, corresponds to outputPre being false.
    addChoice (list, ids::outputPosition, "Output Position", { "Pre", "Post" }, 1);
    addFloatParameter (list, ids::low, "Tone Low", -12.0f, 12.0f, 0.0f, "dB", 1.0f, 0.25f);
    addFloatParameter (list, ids::mid, "Tone Mid", -12.0f, 12.0f, 0.0f, "dB", 1.0f, 0.25f);
    addFloatParameter (list, ids::high, "Tone High", -12.0f, 12.0f, 0.0f, "dB", 1.0f, 0.25f);
    addFloatParameter (list, ids::mixDynamics, "Mix Dynamics", 0.0f, 100.0f, 0.0f, "%", 1.0f, 1.0f);
    addSwitch (list, ids::softClip, "Soft Clip", false);
    addSwitch (list, ids::preFilterOn, "Pre Filter", false);
    addChoice (list, ids::preFilterType, "Pre Filter Type", filterTypes, 0);
    addFloatParameter (list, ids::preFilterFrequency, "Pre Filter Frequency", 20.0f, 20000.0f, 80.0f, "Hz",
                       0.3f, 1.0f);
    addSwitch (list, ids::postFilterOn, "Post Filter", false);
    addChoice (list, ids::postFilterType, "Post Filter Type", filterTypes, 1);
    // designFilter caps the frequency at 0.45 of the sample rate, so at 44.1 kHz settings above
    // 19845 Hz sound alike.
    addFloatParameter (list, ids::postFilterFrequency, "Post Filter Frequency", 20.0f, 20000.0f, 12000.0f,
                       "Hz", 0.3f, 1.0f);
    addChoice (list, ids::oversampling, "Oversampling", { "1x", "4x" }, 1);
    addSwitch (list, ids::stereoLink, "Stereo Link", true);
    return list;
}
} // namespace corvane::drive
