/*
 * Declares the plug-in's parameters and turns one block of their plain values into guitar engine
 * settings. The same ids serve the declaration, the preset list and the processor's lookups by
 * name, so a renamed id has to change in all of them. Choices arrive as floats and become table
 * indexes; percentages are scaled to the range each engine setting takes.
 */
#include "instruments/keltoguitar/KeltoParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>
#include <cmath>

namespace corvane::keltoguitar
{
namespace
{
void addPercent (plugin::Base::ParameterList& list, const juce::String& id, const juce::String& name,
                 float defaultValue)
{
    plugin::addParameterWithStep (list, id, name, 0.0f, 100.0f, defaultValue, "%", 0.1f);
}

// Rounds before clamping, so 1.9 gives 2 and 7 gives 3. The result can index the four-entry tables
// below directly.
int choiceOf (float value)
{
    return std::clamp ((int) std::lround (value), 0, 3);
}
} // namespace

juce::String stepId (int index)
{
    return "step" + juce::String (index + 1);
}

const std::array<std::array<float, 8>, 4>& stepPatterns()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::array<std::array<float, 8>, 4> patterns { {
        { 60, 0, 85, 0, 60, 0, 85, 0 },
        { 75, 40, 0, 70, 0, 55, 40, 0 },
        { 85, 0, 50, 70, 0, 50, 85, 35 },
        { 70, 0, 60, 60, 0, 80, 0, 50 },
    } };
    return patterns;
}

void addParameters (plugin::Base::ParameterList& list)
{
    plugin::addChoice (list, "preset", "Preset",
                       { "Bright Kelto Lead", "Warm Rhythm", "Soft Mi-Solo", "Clean Chime", "Dusty Strum" },
                       0);
    plugin::addChoice (list, "mode", "Mode", { "Rhythm", "Mi-Solo", "Kelto", "Lead" }, 2);
    plugin::addChoice (list, "pattern", "Pattern",
                       { "Kelto Pattern 1", "Kelto Pattern 2", "Kelto Pattern 3", "Kelto Pattern 4" }, 0);
    plugin::addSwitch (list, "patternPlay", "Pattern Play", false);
    plugin::addSwitch (list, "sync", "Sync", true);
    plugin::addChoice (list, "division", "Division", { "1/4", "1/8", "1/16", "1/8T" }, 1);
    // The step defaults are the first pattern's row, in line with the "pattern" default of 0.
    for (int i = 0; i < 8; ++i)
        addPercent (list, stepId (i), "Step " + juce::String (i + 1), stepPatterns()[0][(std::size_t) i]);
    addPercent (list, "humanize", "Humanize", 30.0f);
    addPercent (list, "swing", "Swing", 20.0f);
    addPercent (list, "velocity", "Velocity", 70.0f);
    addPercent (list, "bite", "Bite", 50.0f);
    addPercent (list, "body", "Body", 55.0f);
    addPercent (list, "tone", "Tone", 50.0f);
    addPercent (list, "presence", "Presence", 45.0f);
    addPercent (list, "picking", "Picking", 50.0f);
    addPercent (list, "ghosts", "Ghosts", 30.0f);
    addPercent (list, "octaves", "Octaves", 0.0f);
    addPercent (list, "delay", "Delay", 20.0f);
    plugin::addChoice (list, "ampModel", "Amp",
                       { "Vintage Clean", "Bright Combo", "Warm Valve", "Crunch Stack" }, 0);
    addPercent (list, "drive", "Drive", 25.0f);
    addPercent (list, "space", "Space", 30.0f);
    addPercent (list, "air", "Air", 40.0f);
    addPercent (list, "dryWet", "Dry / Wet", 70.0f);
}

const std::vector<juce::String>& presetParameterIds()
{
    // "preset", "patternPlay", "sync" and the eight steps are not in the list, so they take no
    // part in storing or matching presets. "source1gain" is not added by addParameters above.
    static const std::vector<juce::String> ids {
        "source1gain", "mode",     "pattern", "division", "humanize", "swing",  "velocity",
        "bite",        "body",     "tone",    "presence", "picking",  "ghosts", "octaves",
        "delay",       "ampModel", "drive",   "space",    "air",      "dryWet",
    };
    return ids;
}

int stepVelocity (float step)
{
    // Written as a negated comparison so that a NaN also becomes a rest.
    if (!(step >= 1.0f))
        return 0;
    // A step of 60 gives 83 and one of 85 gives 109. Even 100 gives only 125, so the upper clamp
    // matters only for values beyond the parameter's range.
    return std::clamp ((int) std::lround (step * 1.05 + 20.0), 2, 127);
}

void fillEngineSettings (const Controls& c, guitar::EngineSettings& s)
{
    // These tables turn menu positions into engine numbers, so reordering a menu means reordering
    // its table. Amp choice 0 becomes model 4, modes 1 and 3 share play mode 3, and the triplet
    // division at index 3 gives three steps per beat.
    static constexpr std::array<int, 4> ampModels { 4, 1, 3, 2 };
    static constexpr std::array<int, 4> playModes { 0, 3, 1, 3 };
    static constexpr std::array<int, 4> stepsPerBeat { 1, 2, 4, 3 };
    const int mode = choiceOf (c.mode);

    s.ampOn = true;
    s.ampModel = ampModels[(std::size_t) choiceOf (c.ampModel)];
    s.ampDrive = c.drive;
    s.cab = 1;
    // The percentages move in steps of 0.1, so the delay is off up to 0.5 and on from 0.6.
    s.delayOn = c.delay > 0.5f;
    s.delayTime = 375.0;
    s.delayMix = c.delay * 0.6;
    // The tone controls are centred: body 55 gives 0.5 and body 50 gives 0. Air is neutral at 40
    // instead, so it runs from -4 to 6.
    s.eqLow = (c.body - 50.0) * 0.1;
    s.eqMid = (c.bite - 50.0) * 0.12;
    s.eqTone = (c.tone - 50.0) * 0.12;
    s.eqPresence = (c.presence - 50.0) * 0.12;
    s.eqAir = (c.air - 40.0) * 0.1;
    s.ampBlend = c.dryWet / 100.0;
    s.roomOn = c.space > 0.5f;
    s.room = 0;
    s.roomMix = c.space;

    s.playMode = playModes[(std::size_t) mode];
    s.dynamics = 50.0;
    s.accent = c.picking;
    s.humanize = c.humanize;
    s.timing = c.humanize;
    s.feel = 0;
    s.realistic = true;
    s.patternPlay = c.patternPlay > 0.5f;
    s.syncToHost = c.sync > 0.5f;
    s.tempo = 120.0;
    s.swing = c.swing;
    s.gate = 0.75;
    s.stepsPerBeat = stepsPerBeat[(std::size_t) choiceOf (c.division)];
    s.downOnly = false;
    // Rhythm strums straight, Mi-Solo and Lead answer as single lines; only Kelto follows "pattern".
    s.patternMode = mode == 0 ? 0 : mode == 2 ? choiceOf (c.pattern) + 1 : 6;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
        s.stepVelocity[i] = stepVelocity (c.steps[i]);
    s.ghostChance = c.ghosts;
    s.octaveChance = c.octaves;
    s.baseArticulation = 0;
    s.ghostArticulation = 1;
    // Velocity 0 to 100 maps to 0.45 to 1.25; the default of 70 gives 1.01.
    s.velocityScale = c.velocity / 100.0 * 0.8 + 0.45;
    // Picking sets both the accent above and this brightness, which runs from 0.3 to 0.9.
    s.brightness = c.picking / 100.0 * 0.6 + 0.3;
}
} // namespace corvane::keltoguitar
