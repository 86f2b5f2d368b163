/*
 * Builds the JSON of a small made-up face by joining strings and installs it. installSyntheticFace
 * joins one themeSection for each of three themes, and every section holds two knob entries. The
 * names near, saveArtifact and ThemeGuard are brought into the facetest namespace too, so one
 * using directive gives a test all of it. The functions are inline because several test sources
 * include this header.
 */
#pragma once

#include "design/tokens/Theme.h"
#include "effects/face/FaceValue.h"
#include "effects/face/tests/FaceResources.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::drawing::facetest
{
/** A paint knob on ring (0, 0, 100, 100) with body (25, 25, 50, 50): grey track, green arc, blue
    body, white pointer. */
inline std::string knob (const std::string& crosshair, bool pointerHidden)
{
    // The first literal is made a std::string because two plain literals cannot be added. The
    // crosshair is spliced in unquoted, so it must be valid JSON itself: null or an object.
    return std::string ("{\"ringBounds\": [0, 0, 100, 100], \"knobBounds\": [25, 25, 50, 50],") +
           " \"track\": {\"rgba\": [60, 60, 60, 255]}, \"arc\": {\"rgba\": [0, 255, 0, 255]}," +
           " \"ticks\": [{\"ink\": {\"rgba\": [255, 255, 0, 255]}, \"x1\": 50, \"y1\": 0, \"x2\": 50, "
           "\"y2\": 3, \"width\": 2}]," +
           " \"body\": {\"radius\": 25, \"background\": {\"rgba\": [0, 0, 255, 255]}}," +
           " \"crosshair\": " + crosshair +
           ", \"pointer\": {\"rgba\": [255, 255, 255, 255]}, \"pointerHidden\": " +
           (pointerHidden ? "true" : "false") + "}";
}

/** One theme section of the synthetic face: a marker, a graph transform and a box. */
inline std::string themeSection (const std::string& id, int marker)
{
    // The transform means x' = 2x + 10 and y' = 3y + 20, so (5, 5) maps to (20, 35), and unequal
    // factors reveal swapped axes. The first knob has a pointer and no crosshair, the second the
    // reverse.
    return "\"" + id + "\": {\"marker\": " + std::to_string (marker) +
           ", \"graph\": {\"transform\": [2, 0, 0, 3, 10, 20]}" +
           ", \"box\": {\"radius\": 12, \"background\": {\"role\": \"--panel\"}," +
           " \"shadows\": [{\"ink\": {\"rgba\": [0, 0, 0, 160]}, \"y\": 4, \"blur\": 12}]," +
           " \"borders\": [{\"width\": 2, \"ink\": {\"role\": \"--text\"}}, {\"width\": 2, \"ink\": "
           "{\"role\": \"--text\"}}," +
           " {\"width\": 2, \"ink\": {\"role\": \"--text\"}}, {\"width\": 2, \"ink\": {\"role\": "
           "\"--text\"}}]}," +
           " \"title\": {\"font\": \"Display Serif\", \"size\": 28, \"weight\": \"600\", \"spacing\": 1.4}," +
           " \"knobs\": [" + knob ("null", false) + ", " +
           knob ("{\"size\": 20, \"ink\": {\"rgba\": [255, 0, 0, 255]}}", true) + "]}";
}

inline void installSyntheticFace()
{
    // The sections differ in their marker alone, which tells which theme's section was read.
    installFace ({ { "paint_json", "{" + themeSection ("dorvik", 0) + ", " + themeSection ("dark", 1) + ", " +
                                       themeSection ("dorvik-dark", 2) + "}" } },
                 { "paint_json" });
}

using drawing::testing::near;
using drawing::testing::saveArtifact;
using drawing::testing::ThemeGuard;

} // namespace corvane::drawing::facetest
