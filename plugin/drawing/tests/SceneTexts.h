#pragma once

#include "plugin/drawing/Layers.h"
#include "testing/GuiTestSupport.h"

namespace corvane::drawing::testing
{
/** The texts of the list that the scene's layers and static texts, painted straight (as a face's
    cached backdrop holds them) with every value 0, do not show in every theme; empty when each
    shows. See corvane::testing::textsNotShown. */
inline juce::String sceneTextsNotShown (const Scene& scene, const juce::StringArray& texts)
{
    return corvane::testing::textsNotShown ([&scene] (juce::Graphics& g)
                                            { paintLayers (g, scene, themeOf (scene.root), {}); },
                                            Scene::designSize (scene.root).toInt(), texts);
}
} // namespace corvane::drawing::testing
