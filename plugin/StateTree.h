#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin
{
/** The tree inside a state block a host hands back, in JUCE's binary XML form. Invalid unless the
    block is exactly one whole chunk (no cut, no bytes behind it) within the state limits, parses,
    and has `type` as its root. Stored values that are not finite numbers are dropped, so those
    parameters fall back to their defaults. Any thread. */
juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::Identifier& type);

/** Removes the "playback" children a product's tree may carry for the application. */
void removePlaybackChildren (juce::ValueTree& tree);

/** True for a tree naming `productName` in its "product" property or, without that property, one
    that sets at least one parameter of `parameters`. "sidechainSource" is shared by every product
    with a sidechain and tells nothing. */
bool isStateOfProduct (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters,
                       const juce::String& productName);
} // namespace corvane::plugin
