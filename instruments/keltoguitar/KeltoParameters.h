#pragma once

#include "instruments/guitar/EngineSettings.h"
#include "plugin/Base.h"

#include <array>
#include <vector>

namespace corvane::keltoguitar
{
/** Every parameter Kelto Guitar adds after the melodic base's output and source controls, in host
    order; percentages run 0..100 in steps of 0.1. */
void addParameters (plugin::Base::ParameterList& list);

/** "step1" .. "step8". */
juce::String stepId (int index);

/** The four step patterns, real step values of steps 1 to 8. */
const std::array<std::array<float, 8>, 4>& stepPatterns();

/** The ids a preset stores and loads, in order. */
const std::vector<juce::String>& presetParameterIds();

/** The plain values the engine reads, one block's worth. */
struct Controls
{
    float mode = 2, pattern = 0, patternPlay = 0, sync = 1, division = 1;
    std::array<float, 8> steps { 60, 0, 85, 0, 60, 0, 85, 0 };
    float humanize = 30, swing = 20, velocity = 70, bite = 50, body = 55, tone = 50, presence = 45,
          picking = 50, ghosts = 30, octaves = 0, delay = 20, ampModel = 0, drive = 25, space = 30, air = 40,
          dryWet = 70;
};

/** Writes the settings Kelto steers; the others keep what they hold. */
void fillEngineSettings (const Controls& controls, guitar::EngineSettings& settings);

/** A step's pattern velocity: 0 (a rest) below 1, else step × 1.05 + 20 rounded, within 2..127. */
int stepVelocity (float step);
} // namespace corvane::keltoguitar
