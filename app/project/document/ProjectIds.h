/*
 * Gives each node type and property name one shared juce::Identifier, so that code reading and
 * writing the tree uses the same spelling; a mistyped constant fails to compile, where a mistyped
 * text would just find nothing. Node types are in capitals and property names are not, and since
 * identifiers are case-sensitive, MIXER and mixer are different names. The groups below show where
 * a property mainly belongs, but several, such as id and name, serve more than one node type.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Node types and property names of the project tree, made once at start-up. The texts are the
    ones stored in project files: never change them. */
namespace mirelo::ids
{
// Node types
inline const juce::Identifier PROJECT { "PROJECT" };
inline const juce::Identifier META { "META" };
inline const juce::Identifier TIMEBASE { "TIMEBASE" };
// Child order matters here: getBpm takes the first TEMPO under TIMEBASE, whatever its tick.
inline const juce::Identifier TEMPO { "TEMPO" };
inline const juce::Identifier TIMESIG { "TIMESIG" };
inline const juce::Identifier MARKERS { "MARKERS" };
inline const juce::Identifier MARKER { "MARKER" };
inline const juce::Identifier ASSETS { "ASSETS" };
// Can be shared: adding a sampled instrument reuses an audio asset with the same digest, and
// deleting an instrument leaves its asset in place.
inline const juce::Identifier ASSET { "ASSET" };
inline const juce::Identifier SOURCE { "SOURCE" };
inline const juce::Identifier CHANNELS { "CHANNELS" };
inline const juce::Identifier CHANNEL { "CHANNEL" };
inline const juce::Identifier INSTRUMENT { "INSTRUMENT" };
inline const juce::Identifier PATTERNS { "PATTERNS" };
inline const juce::Identifier PATTERN { "PATTERN" };
inline const juce::Identifier PART { "PART" };
inline const juce::Identifier NOTES { "NOTES" };
inline const juce::Identifier NOTE { "NOTE" };
inline const juce::Identifier CONTROLS { "CONTROLS" };
inline const juce::Identifier CC { "CC" };
inline const juce::Identifier ARRANGEMENT { "ARRANGEMENT" };
// Counts as placed only as a direct child of the ARRANGEMENT in the same project tree;
// isPlacedTrack turns down a detached track.
inline const juce::Identifier ARRTRACK { "ARRTRACK" };
inline const juce::Identifier ITEM { "ITEM" };
inline const juce::Identifier AUTOMATION { "AUTOMATION" };
inline const juce::Identifier LANE { "LANE" };
inline const juce::Identifier POINT { "POINT" };
inline const juce::Identifier MIXER { "MIXER" };
// Must sit directly under MIXER to pass isStripOfMixer. Deleting a bus or track also has to deal
// with the strips that play into it.
inline const juce::Identifier MIXTRACK { "MIXTRACK" };
// Its position counts INSERT siblings only, so other children of the strip do not shift it.
inline const juce::Identifier INSERT { "INSERT" };
inline const juce::Identifier SEND { "SEND" };

// PROJECT
inline const juce::Identifier formatVersion { "formatVersion" };
// Holds JSON as text, not child nodes. It is written without the undo manager, so undoing an edit
// leaves it as it is.
inline const juce::Identifier extensions { "extensions" };

// META
inline const juce::Identifier title { "title" };
inline const juce::Identifier artist { "artist" };
inline const juce::Identifier license { "license" };
inline const juce::Identifier created { "created" };
inline const juce::Identifier modified { "modified" };

// TIMEBASE, TEMPO, TIMESIG
inline const juce::Identifier ppq { "ppq" };
inline const juce::Identifier key { "key" };
inline const juce::Identifier tick { "tick" };
inline const juce::Identifier bpm { "bpm" };
// Used by the queries only from 1 to 32; anything else reads as 4.
inline const juce::Identifier num { "num" };
// Used only when 1, 2, 4, 8 or 16; a stored 3 reads as 4.
inline const juce::Identifier den { "den" };

// ASSET, SOURCE
inline const juce::Identifier id { "id" };
inline const juce::Identifier kind { "kind" };
inline const juce::Identifier hashAlgo { "hashAlgo" };
inline const juce::Identifier hashValue { "hashValue" };
inline const juce::Identifier sampleRate { "sampleRate" };
inline const juce::Identifier channels { "channels" };
inline const juce::Identifier frames { "frames" };
inline const juce::Identifier durationSec { "durationSec" };
inline const juce::Identifier codec { "codec" };
inline const juce::Identifier rel { "rel" };
inline const juce::Identifier embedded { "embedded" };
inline const juce::Identifier uri { "uri" };
// The stored text has a leading underscore that the constant's name lacks.
inline const juce::Identifier localPath { "_localPath" };

// CHANNEL, INSTRUMENT
inline const juce::Identifier name { "name" };
inline const juce::Identifier color { "color" };
inline const juce::Identifier mixer { "mixer" };
inline const juce::Identifier corvaneRackColourToken { "corvaneRackColourToken" };
inline const juce::Identifier corvaneRackRootNote { "corvaneRackRootNote" };
inline const juce::Identifier corvaneRackView { "corvaneRackView" };
inline const juce::Identifier corvaneRackAudioAsset { "corvaneRackAudioAsset" };
inline const juce::Identifier asset { "asset" };
inline const juce::Identifier rootNote { "rootNote" };
inline const juce::Identifier stretchMode { "stretchMode" };
inline const juce::Identifier uid { "uid" };
inline const juce::Identifier state { "state" };
inline const juce::Identifier params { "params" };

// PATTERN, PART, NOTE, CC
inline const juce::Identifier length { "length" };
inline const juce::Identifier swing { "swing" };
inline const juce::Identifier channel { "channel" };
inline const juce::Identifier sourceKind { "sourceKind" };
inline const juce::Identifier t { "t" };
inline const juce::Identifier d { "d" };
inline const juce::Identifier n { "n" };
inline const juce::Identifier v { "v" };
inline const juce::Identifier ch { "ch" };
inline const juce::Identifier val { "val" };

// MARKER
inline const juce::Identifier start { "start" };

// ARRTRACK, ITEM
inline const juce::Identifier mute { "mute" };
// Decides how a clip's numbers are read: lengths are ticks for pattern clips but frames of the
// asset for audio clips. isPlacedClipOfType compares the text exactly.
inline const juce::Identifier itemType { "itemType" };
inline const juce::Identifier ref { "ref" };
inline const juce::Identifier loop { "loop" };
// Absent means 0: setClipOffset removes the property instead of storing a zero, so read it with a
// default, as int64Property does.
inline const juce::Identifier clipStart { "clipStart" };
inline const juce::Identifier clipLength { "clipLength" };
inline const juce::Identifier gain { "gain" };
inline const juce::Identifier fadeIn { "fadeIn" };
inline const juce::Identifier fadeOut { "fadeOut" };

// LANE, POINT
inline const juce::Identifier target { "target" };
inline const juce::Identifier enabled { "enabled" };
inline const juce::Identifier value { "value" };

// MIXTRACK, INSERT, SEND
inline const juce::Identifier role { "role" };
inline const juce::Identifier pan { "pan" };
inline const juce::Identifier sendTo { "sendTo" };
inline const juce::Identifier bypassed { "bypassed" };
inline const juce::Identifier wet { "wet" };
// On an audio clip, stored only when not 0, so absent means unchanged level.
inline const juce::Identifier gainDb { "gainDb" };
} // namespace mirelo::ids
