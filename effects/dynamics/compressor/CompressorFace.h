#pragma once

#include "plugin/drawing/Scene.h"

namespace corvane::compressor
{
/** The face's design size in design pixels. */
inline constexpr float faceWidth = 1411.0f, faceHeight = 941.0f;

/** The face's embedded files by resource name ("scene_json", "logodark_svg", "logolight_svg"
    and its pictures); null and size 0 for any other name. */
const char* findFaceResource (const char* name, int& size);

/** The face, parsed on first use and kept for the module's lifetime. Message thread. */
const drawing::Scene& compressorScene();

/** The parameter a control the face marks unmapped stands for: "mix", "output", "slope" or
    "stereoLink" for ids beginning "compressor.unmapped.mix", ".output", ".slope" or
    ".stereo-link"; empty for any other id. Knob ids carry ".control" behind the prefix, readout
    keys do not. */
juce::String unmappedParameterId (const juce::String& controlId);
} // namespace corvane::compressor
