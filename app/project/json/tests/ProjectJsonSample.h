/*
 * Builds one juce::ValueTree project in memory for tests that convert between trees and JSON.
 * Small builders nest so that the code has the shape of the tree: node() makes an element from
 * properties and children, ticks() and note() fix number types, and drumsState() gives the state
 * text of a hosted plug-in. richProject() joins them, then runs its own result through
 * projectToJson once to complete the extensions. The value types are part of the sample, since a
 * position stored as int where the reader gives int64 could fail a comparison.
 */
#pragma once

// A project holding every kind of content project.json carries, shared by the file tests.

#include "app/project/document/ProjectIds.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/json/tests/PlaybackStateFixture.h"

namespace mirelo::testing
{
using Properties = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

// Children are finished before their parent, since the innermost calls run first and each result
// is appended as it stands. A juce::ValueTree is a handle to a shared node, and a node has one
// parent at a time, so a child passed here must be fresh and not already sit in another tree. The
// order of the children is kept and matters, since isEquivalentTo compares them by position.
inline juce::ValueTree node (const juce::Identifier& type, Properties properties,
                             std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree (type);
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}

// Fixes the stored type of a song position or length. A bare 3840 would become a juce::var holding
// int; the parameter widens it first, so isInt64() is true for the result. Tempo ticks, pattern
// lengths and item starts go through here, while ppq, clipStart, clipLength and the fades stay
// plain int. A new field has to follow the type the reader gives it, since equalsWithSameType
// looks at the type as well as the number.
inline juce::var ticks (juce::int64 value)
{
    return value;
}

// The wide first parameter does for t what ticks() does elsewhere: note (960, 240, 36, 96) stores
// 960 as int64 and the other three as int. A note that also carries ids::ch, like the one at 1920
// in pat-1, is built with node() directly because there is no parameter for it.
inline juce::ValueTree note (juce::int64 t, int d, int n, int v)
{
    return node (ids::NOTE, { { ids::t, t }, { ids::d, d }, { ids::n, n }, { ids::v, v } });
}

// The text becomes the state of channel ch-5e6f7a8b, from which projectToJson lists the sounds
// under playback in the extensions. The round-trip test compares that entry as literal text, so a
// changed value here needs the same change in the expected string there.
inline juce::String drumsState()
{
    PlaybackDescription d;
    d.product = "qdrums";
    d.percussion = true;
    // The three strings appear in the playback entry as pack, product and slot, with the slot text
    // 0 written as the number 0. No gain is given here, and the entry still shows gainDb 0.0.
    d.sounds.add ({ "corvane.factory.kit.boom", "qdrums", "0" });
    return instrumentStateText (d);
}

// A project in the shape the reader builds (its child order, its value types), holding every
// kind of content the file carries. ASSETS and the automation lanes travel in entries of their
// own, so they are not part of it.
inline juce::ValueTree richProject()
{
    // The tree holds params as a string, but the writer puts the parsed object into the JSON, so
    // reading back has to make the text anew. Parsing and printing the literal here gives the
    // sample the spelling of toOneLineJson instead of one typed by hand. With other spacing the
    // strings would differ although the values 0.8 and -0.25 are the same.
    const auto params = toOneLineJson (parseBoundedJson (R"({"level": 0.8, "pan": -0.25})"));
    // The values tie together, so a change in one place can need another. At 960 ppq a 4/4 bar is
    // 3840 ticks: pat-1 is one bar and loops in an item of 15360, four bars, and the pat-2 item
    // starts right there. The four channels cover the instrument kinds sampler, plugin, none and
    // external. Strip mix-track-0000aa01 feeds bus mix-track-0000bb01, which feeds mix-master.
    // Stored zeros and false values, such as v 0 or mute false, would expose a conversion that
    // confuses them with absent properties.
    auto project = node (
        ids::PROJECT, { { ids::formatVersion, "1.3.0" } },
        {
            node (ids::META, { { ids::title, "Night Drive" },
                               { ids::artist, "Ada Lin" },
                               { ids::license, "CC-BY-4.0" },
                               { ids::created, "2026-11-02T20:15:00Z" },
                               { ids::modified, "2026-12-20T23:01:12Z" } }),
            node (
                ids::TIMEBASE, { { ids::ppq, 960 }, { ids::key, "F#m" } },
                { node (ids::TEMPO, { { ids::tick, ticks (0) }, { ids::bpm, 118.0 } }),
                  node (ids::TEMPO, { { ids::tick, ticks (61440) }, { ids::bpm, 132.25 } }),
                  node (ids::TIMESIG, { { ids::tick, ticks (0) }, { ids::num, 4 }, { ids::den, 4 } }),
                  node (ids::TIMESIG, { { ids::tick, ticks (122880) }, { ids::num, 7 }, { ids::den, 8 } }) }),
            node (ids::CHANNELS, {},
                  {
                      node (ids::CHANNEL,
                            { { ids::id, "ch-1a2b3c4d" },
                              { ids::name, "Kick" },
                              { ids::color, "#E0533A" },
                              { ids::corvaneRackRootNote, 36 },
                              { ids::corvaneRackColourToken, "rack-coral" },
                              { ids::corvaneRackView, "step" },
                              { ids::mixer, "mix-track-0000aa01" } },
                            { node (ids::INSTRUMENT, { { ids::kind, "sampler" },
                                                       { ids::asset, "asset-0123456789abcdef" },
                                                       { ids::rootNote, 36 },
                                                       { ids::stretchMode, "resample" } }) }),
                      node (ids::CHANNEL,
                            { { ids::id, "ch-5e6f7a8b" },
                              { ids::name, "Drums" },
                              { ids::corvaneRackView, "melodic" },
                              { ids::mixer, "mix-track-0000aa01" } },
                            { node (ids::INSTRUMENT, { { ids::kind, "plugin" },
                                                       { ids::uid, "VST3-qDrums-1a2b3c4d-51447264" },
                                                       { ids::state, drumsState() },
                                                       { ids::params, params } }) }),
                      node (ids::CHANNEL,
                            { { ids::id, "ch-3" },
                              { ids::name, "Vox chop" },
                              { ids::corvaneRackView, "audio" },
                              { ids::corvaneRackAudioAsset, "asset-fedcba9876543210" } },
                            { node (ids::INSTRUMENT, { { ids::kind, "none" } }) }),
                      node (ids::CHANNEL, { { ids::id, "ch-4" }, { ids::name, "Outboard" } },
                            { node (ids::INSTRUMENT,
                                    { { ids::kind, "external" }, { ids::uid, "MIDI-Out-2" } }) }),
                  }),
            node (
                ids::PATTERNS, {},
                {
                    node (
                        ids::PATTERN,
                        { { ids::id, "pat-1" },
                          { ids::name, "Pattern 1" },
                          { ids::length, ticks (3840) },
                          { ids::color, "#4A90D9" },
                          { ids::swing, 62.5 } },
                        {
                            node (
                                ids::PART, { { ids::channel, "ch-1a2b3c4d" }, { ids::sourceKind, "inline" } },
                                { node (ids::NOTES, {},
                                        { note (0, 240, 36, 110), note (960, 240, 36, 96),
                                          node (ids::NOTE, { { ids::t, ticks (1920) },
                                                             { ids::d, 120 },
                                                             { ids::n, 38 },
                                                             { ids::v, 0 },
                                                             { ids::ch, 9 } }) }) }),
                            node (
                                ids::PART, { { ids::channel, "ch-5e6f7a8b" }, { ids::sourceKind, "inline" } },
                                { node (ids::NOTES, {}, { note (0, 3840, 60, 100) }),
                                  node (ids::CONTROLS, {},
                                        { node (ids::CC,
                                                { { ids::t, ticks (0) }, { ids::num, 1 }, { ids::val, 0 } }),
                                          node (ids::CC, { { ids::t, ticks (1920) },
                                                           { ids::num, 1 },
                                                           { ids::val, 127 },
                                                           { ids::ch, 2 } }) }) }),
                        }),
                    node (ids::PATTERN,
                          { { ids::id, "pat-2" }, { ids::name, "Imported" }, { ids::length, ticks (15360) } },
                          { node (ids::PART, { { ids::channel, "ch-5e6f7a8b" },
                                               { ids::sourceKind, "smf" },
                                               { ids::rel, "midi/pat-2-ch-5e6f7a8b.mid" } }) }),
                }),
            node (ids::MARKERS, {},
                  { node (ids::MARKER, { { ids::id, "mk-1" },
                                         { ids::name, "Verse" },
                                         { ids::color, "#88AA33" },
                                         { ids::start, ticks (0) },
                                         { ids::length, ticks (61440) } }) }),
            node (ids::ARRANGEMENT, {},
                  {
                      node (ids::ARRTRACK,
                            { { ids::name, "Drums" },
                              { ids::mute, false },
                              { ids::color, "#E0533A" },
                              { ids::mixer, "mix-track-0000aa01" } },
                            { node (ids::ITEM, { { ids::itemType, "pattern" },
                                                 { ids::ref, "pat-1" },
                                                 { ids::start, ticks (0) },
                                                 { ids::length, ticks (15360) },
                                                 { ids::loop, true },
                                                 { ids::clipStart, 960 } }),
                              node (ids::ITEM, { { ids::itemType, "pattern" },
                                                 { ids::ref, "pat-2" },
                                                 { ids::start, ticks (15360) },
                                                 { ids::mute, true },
                                                 { ids::color, "#222222" } }) }),
                      node (ids::ARRTRACK, { { ids::name, "Vocals" }, { ids::mixer, "mix-track-0000aa02" } },
                            { node (ids::ITEM, { { ids::itemType, "audio" },
                                                 { ids::ref, "asset-fedcba9876543210" },
                                                 { ids::start, ticks (7680) },
                                                 { ids::length, ticks (30720) },
                                                 { ids::loop, false },
                                                 { ids::clipStart, 480 },
                                                 { ids::clipLength, 96000 },
                                                 { ids::gain, -3.5 },
                                                 { ids::fadeIn, 240 },
                                                 { ids::fadeOut, 960 } }) }),
                  }),
            node (ids::MIXER, {},
                  {
                      node (ids::MIXTRACK, { { ids::id, "mix-master" },
                                             { ids::name, "Master" },
                                             { ids::role, "master" },
                                             { ids::gain, -1.5 } }),
                      node (ids::MIXTRACK,
                            { { ids::id, "mix-track-0000aa01" },
                              { ids::name, "Drums" },
                              { ids::role, "track" },
                              { ids::gain, -6.25 },
                              { ids::pan, -0.25 },
                              { ids::mute, false },
                              { ids::sendTo, "mix-track-0000bb01" } },
                            { node (ids::INSERT, { { ids::uid, "builtin:gain" },
                                                   { ids::bypassed, false },
                                                   { ids::wet, 0.75 } }),
                              node (ids::INSERT, { { ids::uid, "VST3-Corvane Compressor-99-aa" },
                                                   { ids::state, "12.Abcdefghijklmnop" },
                                                   { ids::bypassed, true } }),
                              node (ids::SEND,
                                    { { ids::target, "mix-track-0000bb02" }, { ids::gainDb, -12.5 } }) }),
                      node (ids::MIXTRACK,
                            { { ids::id, "mix-track-0000aa02" },
                              { ids::name, "Vocals" },
                              { ids::role, "track" },
                              { ids::sendTo, "mix-master" } },
                            { node (ids::SEND,
                                    { { ids::target, "mix-track-0000bb02" }, { ids::gainDb, -20.0 } }) }),
                      node (ids::MIXTRACK, { { ids::id, "mix-track-0000bb01" },
                                             { ids::name, "Drum bus" },
                                             { ids::role, "bus" },
                                             { ids::sendTo, "mix-master" } }),
                      node (ids::MIXTRACK, { { ids::id, "mix-track-0000bb02" },
                                             { ids::name, "Reverb" },
                                             { ids::role, "bus" },
                                             { ids::sendTo, "mix-master" },
                                             { ids::mute, true } }),
                  }),
            node (ids::AUTOMATION, {}),
        });

    // The writer adds its own application settings; a tree saved once already holds them.
    project.setProperty (ids::extensions,
                         R"({"com.corvane.app": {"playbackMode": "song"}, "org.example": [1, 2]})", nullptr);
    // One pass through the writer completes the extensions: the stored text has playbackMode and
    // org.example, and the result also has hostedRowGain 1 and a playback entry for ch-5e6f7a8b.
    // Without it the JSON would hold members the tree lacks, and the tree read back would not
    // match. The channels must be in place by now, as the playback entry comes from them, and so
    // must the text set above, whose members the writer carries over. projectToJson does not
    // change the project, so the result is stored explicitly.
    project.setProperty (ids::extensions, toOneLineJson (projectToJson (project)["extensions"]), nullptr);
    return project;
}
} // namespace mirelo::testing
