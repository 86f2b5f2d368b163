/*
 * Turns the labels of the face's buttons into parameter changes and writes them to the processor.
 * optionChanges just reads and returns a list, which applyChanges then sets; an empty list also
 * tells the editor that a label is no option button. resetParameters goes its own way and writes
 * the defaults directly.
 */
#include "effects/flanger/editor/FaceActions.h"

#include "effects/flanger/FlangerParameters.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::flanger
{
ParameterChanges optionChanges (const juce::String& label,
                                const juce::AudioProcessorValueTreeState& parameters)
{
    const auto raw = [&] (const char* id)
    {
        const auto* value = parameters.getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    };
    const auto toggled = [&] (const char* id) { return raw (id) > 0.5f ? 0.0f : 1.0f; };
    // Buttons whose values don't depend on the current state. Sine and Triangle also set waveExtra
    // to 0, because a nonzero waveExtra outranks shape on the face; the other waveforms can leave
    // shape alone.
    static const std::map<juce::String, ParameterChanges> fixed {
        { "Classic", { { ids::variant, 0.0f }, { ids::throughZero, 0.0f } } },
        { "Through-Zero", { { ids::variant, 0.0f }, { ids::throughZero, 1.0f } } },
        { "Tape mode", { { ids::variant, 1.0f } } },
        { "Multi-Stage mode", { { ids::variant, 2.0f } } },
        { "Subtle voicing", { { ids::voicing, 0.0f } } },
        { "Wide voicing", { { ids::voicing, 1.0f } } },
        { "Extreme voicing", { { ids::voicing, 2.0f } } },
        { "Mono stereo mode", { { ids::stereoMode, 0.0f } } },
        { "Stereo stereo mode", { { ids::stereoMode, 1.0f } } },
        { "Cross stereo mode", { { ids::stereoMode, 2.0f } } },
        { "Sine", { { ids::waveExtra, 0.0f }, { ids::shape, 0.0f } } },
        { "Triangle", { { ids::waveExtra, 0.0f }, { ids::shape, 1.0f } } },
        { "Square waveform", { { ids::waveExtra, 1.0f } } },
        { "Saw waveform", { { ids::waveExtra, 2.0f } } },
        { "Random waveform", { { ids::waveExtra, 3.0f } } },
    };
    if (const auto found = fixed.find (label); found != fixed.end())
        return found->second;
    // A toggle reads the state at the time of the call, so its list must be applied at once and
    // not kept.
    if (label == "Auto Gain")
        return { { ids::autoGain, toggled (ids::autoGain) } };
    if (label == "Tempo sync")
        return { { ids::sync, toggled (ids::sync) } };
    if (label == "Inverted")
        return { { ids::invert, toggled (ids::invert) } };
    // The sign buttons keep the amount and change its sign: from -40 %, Positive gives 40 %. They
    // also clear invert, which the face would otherwise show in place of the sign.
    if (label == "Positive" || label == "Negative")
    {
        const float size = std::abs (raw (ids::feedback));
        return { { ids::invert, 0.0f }, { ids::feedback, label == "Positive" ? size : -size } };
    }
    return {};
}

void applyChanges (juce::AudioProcessor& processor, const ParameterChanges& changes)
{
    for (const auto& [id, value] : changes)
        drawing::setParameterFromUi (processor, id, value);
}

void resetParameters (juce::AudioProcessor& processor)
{
    const auto ids = plugin::parametersWithoutBypass (processor);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && std::find (ids.begin(), ids.end(), ranged->getParameterID()) != ids.end())
        {
            // getDefaultValue is already in the 0 to 1 range that setValueNotifyingHost expects,
            // so no conversion is needed. The gesture calls must stay paired around it.
            ranged->beginChangeGesture();
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
            ranged->endChangeGesture();
        }
}
} // namespace corvane::flanger
