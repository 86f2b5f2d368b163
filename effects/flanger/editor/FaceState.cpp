/*
 * Derives what the face shows from the parameters: the state numbers that pick its layers, and the
 * texts of its readouts. layerStateOf folds several parameters into one state where they share a
 * group of buttons, and keys names those states for the layer lookup. Nothing here writes a
 * parameter.
 */
#include "effects/flanger/editor/FaceState.h"

#include "effects/face/FaceTextHelpers.h"
#include "effects/flanger/FlangerParameters.h"

#include <cmath>

namespace corvane::flanger::drawing
{
namespace
{
// An unknown id reads as 0, so a misspelt one shows up as a switch that stays off.
float rawValue (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

std::vector<corvane::drawing::VariantKey> LayerState::keys() const
{
    return { { "mode", mode },       { "polarity", polarity }, { "shape", shape },
             { "sync", sync },       { "view", view },         { "ab", ab },
             { "voicing", voicing }, { "stereo", stereo },     { "gain", gain } };
}

LayerState layerStateOf (const juce::AudioProcessorValueTreeState& parameters, int view, int compareSlot)
{
    const auto choice = [&] (const char* id) { return (int) std::lround (rawValue (parameters, id)); };
    const auto on = [&] (const char* id) { return rawValue (parameters, id) > 0.5f; };
    LayerState s;
    const int variant = choice (ids::variant);
    // Variant outranks through-zero: tape with through-zero on is still mode 2.
    s.mode = variant == 1 ? 2 : variant == 2 ? 3 : on (ids::throughZero) ? 0 : 1;
    // Inversion outranks the feedback's sign: with invert on and feedback at -40 % the state is 2,
    // not 1.
    s.polarity = on (ids::invert) ? 2 : rawValue (parameters, ids::feedback) < 0.0f ? 1 : 0;
    // An extra waveform hides shape and is moved up by one to follow sine and triangle: waveExtra
    // 1 becomes 2, square.
    s.shape =
        rawValue (parameters, ids::waveExtra) > 0.5f ? choice (ids::waveExtra) + 1 : choice (ids::shape);
    s.sync = on (ids::sync) ? 1 : 0;
    s.view = view;
    s.ab = compareSlot;
    s.voicing = choice (ids::voicing);
    s.stereo = choice (ids::stereoMode);
    s.gain = on (ids::autoGain) ? 1 : 0;
    return s;
}

juce::String valueText (const juce::String& id, double value)
{
    using corvane::drawing::formatNumber;
    if (id == ids::rate)
        return formatNumber (value, 3) + " Hz";
    if (id == ids::lowCut || id == ids::highCut)
        return value >= 1000.0 ? formatNumber (value / 1000.0, 3) + " kHz" : formatNumber (value, 3) + " Hz";
    if (id == ids::phase)
        return formatNumber (value, 3) + juce::String::fromUTF8 ("\xc2\xb0");
    if (id == ids::manual)
        return formatNumber (value, 3) + " ms";
    if (id == ids::output)
        return formatNumber (value, 3) + " dB";
    // Any id not named above is shown in percent, so a parameter with another unit needs its own
    // branch.
    return formatNumber (value, 3) + " %";
}

juce::String stagesText (double choice)
{
    static const char* const counts[] = { "2", "3", "4", "6", "8" };
    // Converting NaN or infinity to int is undefined, so the finite test comes first and falls
    // back to index 2, the text "4". Out-of-range choices go to the nearest end.
    const int index = std::isfinite (choice) ? juce::jlimit (0, 4, (int) choice) : 2;
    return juce::String (counts[index]) + juce::String::fromUTF8 (" \xe2\x8c\x83\xe2\x8c\x84");
}

juce::String stereoOffsetText (double value)
{
    return "Stereo Offset  " + corvane::drawing::formatNumber (value, 3) + " %";
}
} // namespace corvane::flanger::drawing
