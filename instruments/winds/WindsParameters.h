#pragma once

#include "plugin/Base.h"

#include <array>
#include <string>
#include <vector>

namespace corvane::winds
{
inline constexpr int sourceCount = 5;
inline constexpr int articulationCount = 6;
/** The articulation the processor plays itself, by alternating notes. */
inline constexpr int trillArticulation = 5;
/** What the engine plays a trill's notes as: Legato. */
inline constexpr int legatoArticulation = 1;

/** The winds parameters after the melodic base's output and source gains and switches, in the
    order the processor's table and the host list them. */
inline constexpr std::array<const char*, 13> parameterIds {
    "instrument",   "breath", "expression", "vibrato",   "air",        "attack",   "release",
    "articulation", "hall",   "spacehall",  "spaceroom", "spacedelay", "spacemix",
};

/** Index of each id in parameterIds. */
enum Parameter : int
{
    instrument,
    breath,
    expression,
    vibrato,
    air,
    attack,
    release,
    articulation,
    hall,
    spacehall,
    spaceroom,
    spacedelay,
    spacemix,
};

/** "Flute", "Clarinet", "Oboe", "Bassoon", "Saxophone": the sources in pack order. */
const std::vector<std::string>& sourceNames();
/** "Sustain" … "Trill": the articulations by index. */
const std::vector<std::string>& articulationNames();
/** "Concert Hall", "Chamber", "Cathedral", "Studio": the hall send's rooms. */
juce::StringArray hallNames();

/** Appends the winds parameters to the melodic base's layout. */
void addParameters (plugin::Base::ParameterList& layout);

/** What a preset stores, in order: the five sources' switches and gains, then the winds ids. */
const std::vector<juce::String>& presetValueKeys();
} // namespace corvane::winds
