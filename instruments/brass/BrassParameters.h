#pragma once

#include "plugin/Base.h"

#include <array>
#include <string>
#include <vector>

namespace corvane::brass
{
inline constexpr int sourceCount = 4;
inline constexpr int articulationCount = 7;

/** The brass parameters after the melodic base's output and source gains and switches, in the
    order the processor's table and the host list them. */
inline constexpr std::array<const char*, 29> parameterIds {
    "focus",      "layer1",      "layer2",   "layer3",       "layer4",      "dynamics",
    "expression", "attack",      "release",  "articulation", "keyswitches", "legato",
    "roundrobin", "autovibrato", "reverb",   "width",        "tone",        "fxpower",
    "fxeq",       "fxeqtype",    "fxcomp",   "fxcomptype",   "fxchorus",    "fxchorustype",
    "fxdelay",    "fxdelaytype", "fxreverb", "fxreverbtype", "hall",
};

/** Index of each id in parameterIds. */
enum Parameter : int
{
    focus,
    layer1,
    layer2,
    layer3,
    layer4,
    dynamics,
    expression,
    attack,
    release,
    articulation,
    keyswitches,
    legato,
    roundrobin,
    autovibrato,
    reverb,
    width,
    tone,
    fxpower,
    fxeq,
    fxeqtype,
    fxcomp,
    fxcomptype,
    fxchorus,
    fxchorustype,
    fxdelay,
    fxdelaytype,
    fxreverb,
    fxreverbtype,
    hall,
};

/** The rack stages' switch and type parameters, in stage order. */
inline constexpr std::array<Parameter, 5> stageSwitches { fxeq, fxcomp, fxchorus, fxdelay, fxreverb };
inline constexpr std::array<Parameter, 5> stageTypes { fxeqtype, fxcomptype, fxchorustype, fxdelaytype,
                                                       fxreverbtype };

/** "Trumpet", "Trombone", "French Horn", "Tuba": the sources in pack order. */
const std::vector<std::string>& sourceNames();
/** "Sustain" … "Mute": the articulations by index. */
const std::vector<std::string>& articulationNames();
/** "Concert Hall" … "Scoring Stage": the hall send's rooms. */
juce::StringArray hallNames();

/** Appends the brass parameters to the melodic base's layout. */
void addParameters (plugin::Base::ParameterList& layout);

/** What a preset stores, in order: the four sources' switches and gains, the brass ids but
    `focus`, then `focus`. */
const std::vector<juce::String>& presetValueKeys();

/** The keys the focus instrument plays (inclusive), the index clamped to 0..3. */
struct NoteRange
{
    int low, high;
};
NoteRange focusRange (int focusIndex);
} // namespace corvane::brass
