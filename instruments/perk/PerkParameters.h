#pragma once

#include "plugin/Base.h"

#include <array>
#include <string>
#include <vector>

namespace corvane::perk
{
/** Twelve hits: six instruments of two strokes each, instrument k owning sources 2k and 2k + 1. */
inline constexpr int sourceCount = 12;
inline constexpr int instrumentCount = 6;

/** The sound and sequencer parameters after the per-source pans and pitches, in layout order. */
inline constexpr std::array<const char*, 18> parameterIds {
    "reverb",    "roomtype", "width",    "tone",     "humanize",   "velocity",
    "attack",    "decay",    "sustain",  "release",  "filtertype", "cutoff",
    "resonance", "seqrun",   "seqtempo", "seqswing", "seqfollow",  "seqdiv",
};

/** Index of each id in parameterIds. */
enum Parameter : int
{
    reverb,
    roomtype,
    width,
    tone,
    humanize,
    velocity,
    attack,
    decay,
    sustain,
    release,
    filtertype,
    cutoff,
    resonance,
    seqrun,
    seqtempo,
    seqswing,
    seqfollow,
    seqdiv,
};

/** The first sequencer parameter: presets stop before it. */
inline constexpr int firstSequencerParameter = seqrun;

/** "source" + (index + 1) + "pan" / "pitch". */
juce::String sourcePanId (std::size_t index);
juce::String sourcePitchId (std::size_t index);

/** "Congas", "Djembe", "Bongo", "Cajon", "Shaker", "Tambourine". */
const std::vector<std::string>& instrumentNames();
/** "Open", "Slap", "Mute", "Heel", "Tip". */
const std::vector<std::string>& strokeNames();
/** The engine's names of the twelve sources: each instrument's name and stroke number. */
const std::vector<std::string>& sourceNames();
juce::StringArray roomTypeNames();
juce::StringArray filterTypeNames();
/** "1/8", "1/8T", "1/16", "1/16T", "1/32". */
juce::StringArray stepSizeNames();
/** Steps per beat of each step size. */
inline constexpr std::array<int, 5> stepsPerBeat { 2, 3, 4, 6, 8 };

/** Appends the per-source pans and pitches, then the sound and sequencer parameters. */
void addParameters (plugin::Base::ParameterList& layout);

/** What a preset stores, in order: per source its switch, gain, pan and pitch, then the thirteen
    sound ids. */
const std::vector<juce::String>& presetValueKeys();
} // namespace corvane::perk
