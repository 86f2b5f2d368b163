#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace corvane::plugin
{
/** What a plug-in plays, for readers of its saved state: written as the "playback" child of the
    state and never read back by the plug-in itself. An empty product means there is nothing to
    describe. */
struct PlaybackInfo
{
    /** One sound the plug-in plays from a sound pack. */
    struct Sound
    {
        juce::String pack;
        juce::String product;
        juce::String slot; ///< the source slot inside the pack
        juce::String articulation;
        double gainDb = 0.0;
        int keyLow = 0;
        int keyHigh = 127;
        juce::String packHash;
    };

    /** One named synthesis value. */
    struct SynthValue
    {
        juce::String name;
        double value = 0.0;
    };

    juce::String product;
    std::vector<Sound> sounds;
    std::vector<SynthValue> synthValues;
    int generalMidiProgram = -1; ///< -1: none
    bool percussion = false;

    /** The versioned "playback" tree of this description. */
    static juce::ValueTree toValueTree (const PlaybackInfo& info);
};
} // namespace corvane::plugin
