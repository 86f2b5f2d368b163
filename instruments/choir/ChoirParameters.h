#pragma once

#include "plugin/Base.h"

#include <array>
#include <string>
#include <vector>

namespace corvane::choir
{
inline constexpr int sourceCount = 16;
inline constexpr int registerCount = 4;
inline constexpr int marcatoArticulation = 3;

/** The choir parameters after the melodic base's output and source gains and switches, in the
    order the host lists them; also what a preset stores (the levels travel in its extra). */
inline constexpr std::array<const char*, 10> parameterIds {
    "articulation", "dynamics", "vibrato", "humanize", "release", "hall", "room", "delay", "mix", "spacetype",
};

/** Index of each id in parameterIds. */
enum Parameter : int
{
    articulation,
    dynamics,
    vibrato,
    humanize,
    release,
    hall,
    room,
    delay,
    mix,
    spacetype,
};

/** "Sustain", "Legato", "Staccato", "Marcato", "Phrase". */
const std::vector<std::string>& articulationNames();
/** "Studio", "Chamber", "Concert Hall", "Grand Hall". */
juce::StringArray spaceNames();
/** "Soprano", "Alto", "Tenor", "Bass". */
const std::array<const char*, registerCount>& registerNames();

/** The register a source of this name sings in: the first of the names it begins with, ignoring
    case; -1 for none. */
int registerOf (const juce::String& sourceName);

/** Appends the choir parameters to the melodic base's layout. */
void addParameters (plugin::Base::ParameterList& layout);

/** The ids a preset stores, in order. */
const std::vector<juce::String>& presetValueKeys();
} // namespace corvane::choir
