#pragma once

#include "plugin/Base.h"

#include <array>
#include <string>
#include <vector>

namespace corvane::strings
{
inline constexpr int sectionCount = 5;
inline constexpr int articulationCount = 8;
inline constexpr int patternCount = 6;
inline constexpr int patternSteps = 16;

/** The strings parameters after the melodic base's output and section gains and switches, in the
    order the processor's table and the host list them. */
inline constexpr std::array<const char*, 27> parameterIds {
    "articulation", "expression",  "vibrato",    "bownoise",      "width",      "dynamics",     "character",
    "emotionstill", "emotionsoft", "playmode",   "voices",        "mixviolins", "mixviolas",    "mixcelli",
    "mixbasses",    "spacetype",   "spaceroom",  "spacepredelay", "spacesize",  "spacedamping", "spacemix",
    "motionrun",    "motionrate",  "motionsync", "motionpattern", "octave",     "motiontempo",
};

/** Index of each id in parameterIds. */
enum Parameter : int
{
    articulation,
    expression,
    vibrato,
    bownoise,
    width,
    dynamics,
    character,
    emotionstill,
    emotionsoft,
    playmode,
    voices,
    mixviolins,
    mixviolas,
    mixcelli,
    mixbasses,
    spacetype,
    spaceroom,
    spacepredelay,
    spacesize,
    spacedamping,
    spacemix,
    motionrun,
    motionrate,
    motionsync,
    motionpattern,
    octave,
    motiontempo,
};

/** The play modes by index. */
enum PlayMode : int
{
    solo,
    section,
    divisi,
    stack,
};

/** "Violins I" … "Basses": the sections in source order. */
const std::vector<std::string>& sectionNames();
/** "Legato" … "Swell": the articulations by index. */
const std::vector<std::string>& articulationNames();
/** The articulation's factory pack id: "corvane.factory.strings." and its name in lower case. */
juce::String articulationPackId (int index);
/** The choices of "motionpattern". */
juce::StringArray patternNames();

/** Appends the strings parameters to the melodic base's layout. */
void addParameters (plugin::Base::ParameterList& layout);

/** What a preset stores, in order: the five sections' switches and gains, then every strings id
    but "motionrun", "motionsync" and "motiontempo". */
const std::vector<juce::String>& presetValueKeys();

/** The level parameter of a section: both violin sections share "mixviolins". */
Parameter levelOf (int section);
} // namespace corvane::strings
