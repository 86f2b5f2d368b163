#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"

#include <unordered_map>

// The working state of one PlaybackSnapshot::build, shared by its compilation steps. Lives only
// during the call, on the builder's thread.

namespace mirelo
{
/** First index of each id, as every lookup of the build takes the first equal entry. */
class IdIndex
{
public:
    void add (const juce::String& id) { byId.emplace (id, count++); }
    int find (const juce::String& id) const
    {
        const auto found = byId.find (id);
        return found != byId.end() ? found->second : -1;
    }

private:
    std::unordered_map<juce::String, int> byId;
    int count = 0;
};

struct SnapshotBuild
{
    const juce::ValueTree& project;
    double rate = 48000.0;   ///< the build rate, unrounded
    int maxCompensation = 0; ///< two seconds of samples
    DeviceFactory& factory;
    PlaybackMode playbackMode = PlaybackMode::SONG;
    const juce::String& selectedPatternId;
    const juce::String& selectedInstrumentId;
    const juce::StringArray& soloedStripIds;
    bool bypassMaster = false;
    AutomationTouchResolver* touchResolver = nullptr;
    const juce::StringArray& mutedChannelIds;
    const juce::StringArray& soloedChannelIds;

    IdIndex stripIds;
    std::vector<juce::String> stripRoles;
    std::vector<bool> stripMuted;
    IdIndex channelIds;
    IdIndex patternIds;
};

/** Strips, routing, strip count, processing order, solo and mute, and latency compensation. */
void compileMixer (SnapshotBuild& build, PlaybackSnapshot& snapshot);

/** Channels, then automation lanes. */
void compileChannels (SnapshotBuild& build, PlaybackSnapshot& snapshot);
void compileAutomation (SnapshotBuild& build, PlaybackSnapshot& snapshot);

/** Patterns, then the pattern-mode clip or the arrangement's clips. */
void compilePatterns (SnapshotBuild& build, PlaybackSnapshot& snapshot);
void compileClips (SnapshotBuild& build, PlaybackSnapshot& snapshot);

/** A dB value read from the tree: 0 when not finite, else clamped to the range, because nothing
    after the mixer limits what a file asks for. */
double clampedDb (const juce::var& value, double minimumDb, double maximumDb);
} // namespace mirelo
