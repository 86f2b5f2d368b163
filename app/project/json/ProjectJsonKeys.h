/*
 * Holds the JSON key texts that the project reader and writer share, so both directions agree on
 * one spelling. The texts are part of the file format: changing one makes the reader ignore that
 * entry in existing documents.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Keys of project.json that are not also property names of the tree (those are mirelo::ids). */
namespace mirelo::json_keys
{
inline const juce::Identifier format { "format" };
inline const juce::Identifier meta { "meta" };
inline const juce::Identifier timebase { "timebase" };
inline const juce::Identifier tempoMap { "tempoMap" };
inline const juce::Identifier timeSignatures { "timeSignatures" };
inline const juce::Identifier patterns { "patterns" };
// The text in the file differs from the constant's name, unlike most keys here.
inline const juce::Identifier sectionMarkers { "corvaneSectionMarkers" };
inline const juce::Identifier arrangement { "arrangement" };
inline const juce::Identifier automation { "automation" };
inline const juce::Identifier instrument { "instrument" };
inline const juce::Identifier parts { "parts" };
inline const juce::Identifier source { "source" };
inline const juce::Identifier notes { "notes" };
inline const juce::Identifier cc { "cc" };
// Used twice: for the track list of the arrangement and for the strip list of the mixer.
inline const juce::Identifier tracks { "tracks" };
inline const juce::Identifier items { "items" };
inline const juce::Identifier type { "type" };
inline const juce::Identifier inserts { "inserts" };
inline const juce::Identifier sends { "sends" };
// Names the application's own entry inside the extensions object; playback and hostedRowGain are
// written within it.
inline const juce::Identifier appExtension { "com.corvane.app" };
inline const juce::Identifier playback { "playback" };
inline const juce::Identifier hostedRowGain { "hostedRowGain" };
} // namespace mirelo::json_keys
