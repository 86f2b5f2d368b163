/*
 * Turns a product's rack setup into the description its effect-rack page is built from. The
 * description can carry a painter that asks for the scene at each paint and draws it through a
 * transform, so that one stage's picture lands on the header.
 */
#include "instrument/orchestral/RackPage.h"

#include "plugin/drawing/Layers.h"

namespace corvane::orchestral
{
juce::Rectangle<float> stageHeaderSource (float designWidth, int stage)
{
    // On a 1536-wide design s is about 1.463, so stage 1 starts near (326.2, 829.4) and measures
    // about 169.7 × 33.6.
    const auto s = designWidth / 1050.0f;
    return { (70.0f + 153.0f * (float) stage) * s, 567.0f * s, 116.0f * s, 23.0f * s };
}

void paintStageHeader (juce::Graphics& g, const drawing::Scene& scene, const drawing::ValueSource& values,
                       int stage, juce::Rectangle<float> area)
{
    const auto source = stageHeaderSource (drawing::Scene::designSize (scene.root).x, stage);
    if (source.isEmpty() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // The whole scene is painted below, so the clip keeps the rest of the face off the page. It is
    // set before the transform because area is in the page's coordinates.
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.addTransform (juce::AffineTransform::fromTargetPoints (source.getTopLeft(), area.getTopLeft(),
                                                             source.getTopRight(), area.getTopRight(),
                                                             source.getBottomLeft(), area.getBottomLeft()));
    drawing::paintLayers (g, scene, drawing::themeOf (scene.root), values);
}

plugin::FxRackPage::Description rackDescription (const RackSetup& setup, drawing::SceneFunction scene,
                                                 drawing::ValueSource values)
{
    plugin::FxRackPage::Description description;
    description.nativeBody = setup.body;
    description.title = setup.title;
    description.rackPowerId = setup.powerId;
    description.rows = setup.stages;
    description.initialStage = setup.initialStage;
    description.showPowerInSummary = true;
    description.stacked = false;
    description.rowHeight = 100.0f;
    description.globalTitle = setup.selectorTitle;
    description.globalSelectorLabel = setup.selectorLabel;
    description.globalSelectorId = setup.selectorId;
    description.globalKnobs = setup.globalKnobs;
    // The painter runs after this function has returned, so it holds copies of scene and values.
    if (scene != nullptr && setup.stageHeaders)
        description.preview = [scene, values] (juce::Graphics& g, int stage, juce::Rectangle<float> area)
        { paintStageHeader (g, scene(), values, stage, area); };
    return description;
}
} // namespace corvane::orchestral
