#pragma once

#include "plugin/Base.h"
#include "plugin/presets/Preset.h"

#include <array>
#include <vector>

namespace corvane::qguitar
{
/** Appends qGuitar's own parameters after the melodic base's "output" and source parameters. */
void extendLayout (plugin::Base::ParameterList& list);

/** One row of the pattern styles: how a "pattern" index plays. */
struct PatternStyle
{
    int stepsPerBeat;
    double gate;
    int strumNoteChoice; ///< the pattern mode in Strum play mode
    bool downOnly;
    std::array<float, 8> levels; ///< also what applyPatternSteps writes into step1..step8
};

/** The eight styles by "pattern" index. */
const std::array<PatternStyle, 8>& patternStyles();

/** The fret range choices' first and last fret, by "fretRange" index. */
struct FretRange
{
    int first, last;
};
const std::array<FretRange, 5>& fretRanges();

/** The 22 ids the effect-chain presets store. */
const std::vector<juce::String>& chainPresetIds();
/** The 38 ids the tone presets and the compare store cover: the chain's, the sources', playing. */
const std::vector<juce::String>& tonePresetIds();

/** The five factory chain presets, category "Chain". */
std::vector<presets::Preset> factoryChainPresets();
/** The eight built-in tone presets, each on a chain preset with its own source and playing. */
std::vector<presets::Preset> factoryTonePresets();
} // namespace corvane::qguitar
