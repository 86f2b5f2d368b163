#pragma once

#include "plugin/drawing/Scene.h"

namespace corvane::limiter
{
/** The face's design size in design pixels. */
inline constexpr float faceWidth = 1411.0f, faceHeight = 941.0f;

/** The face's embedded files by resource name ("scene_json", "logodark_svg", "logolight_svg",
    "herolandscape_png", "sidebarlandscape_png"); null and size 0 for any other name. */
const char* findFaceResource (const char* name, int& size);

/** The face, parsed on first use and kept for the module's lifetime. Message thread. */
const drawing::Scene& limiterScene();

/** The parameter a control the face marks unmapped stands for: "threshold" or "outputTrim" for
    ids beginning "limiter.unmapped.threshold" or "limiter.unmapped.output-trim"; empty for any
    other id, the lookahead among them. */
juce::String unmappedParameterId (const juce::String& controlId);
} // namespace corvane::limiter
