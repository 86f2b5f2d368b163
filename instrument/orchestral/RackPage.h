#pragma once

#include "instrument/pages/FxRackPage.h"
#include "plugin/drawing/Scene.h"

#include <vector>

namespace corvane::orchestral
{
/** What a product puts on its effect-rack page; the layout values every orchestral rack shares are
    added by rackDescription. */
struct RackSetup
{
    juce::String powerId; ///< the rack's power switch
    std::vector<plugin::FxRackPage::Stage> stages;
    int initialStage = 0;
    juce::String selectorTitle, selectorLabel, selectorId;
    std::vector<plugin::FxRackPage::Knob> globalKnobs;
    juce::Rectangle<int> body { 212, 42, 832, 494 };
    juce::String title = "FX rack";
    /** Whether the selected stage's header shows the face's picture of that stage. */
    bool stageHeaders = true;
};

/** The stage's area of the face's effect strip in face units: (70 + 153 i, 567) sized 116 × 23 on
    a 1050-wide design, scaled to the design's width. */
juce::Rectangle<float> stageHeaderSource (float designWidth, int stage);

/** Draws the face's effect-strip picture of the stage stretched onto area, with the face's
    condition values, so the rack's header looks like the face. */
void paintStageHeader (juce::Graphics& g, const drawing::Scene& scene, const drawing::ValueSource& values,
                       int stage, juce::Rectangle<float> area);

/** The full rack description of a setup: its body, title and row layout, and a header painter
    over the scene. */
plugin::FxRackPage::Description rackDescription (const RackSetup& setup, drawing::SceneFunction scene,
                                                 drawing::ValueSource values);
} // namespace corvane::orchestral
