#pragma once

#include "app/engine/recording/AudioTake.h"

#include <optional>

namespace mirelo
{
/** The WAV's file name followed by ".corvane-take.json" beside it; empty for an empty path. */
juce::File takeSidecarPath (const juce::File& wav);

/** The WAV's file name followed by ".corvane-placement.json" beside it; empty for an empty path. */
juce::File placementSidecarPath (const juce::File& wav);

/** Writes the take recovery sidecar of a complete valid take, or of an aborted take that wrote
    frames (marked "aborted"), through a temporary file. */
bool writeTakeSidecar (const AudioTake& take, juce::String& error);

/** Reads a take recovery sidecar and checks its WAV. An aborted take is returned as such; it is
    never complete and valid. */
std::optional<AudioTake> readTakeSidecar (const juce::File& sidecar, juce::String& error);

/** True when the sidecar does not exist or was deleted. */
bool removeTakeSidecar (const juce::File& wav);
bool removeTakePlacement (const juce::File& wav);

bool writeTakePlacement (const AudioTakePlacementContext& context, juce::String& error);
std::optional<AudioTakePlacementContext> readTakePlacement (const juce::File& sidecar, juce::String& error);
} // namespace mirelo
