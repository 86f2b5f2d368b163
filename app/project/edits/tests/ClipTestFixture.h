/*
 * Builds a project document with one track holding a pattern clip and an audio clip, for tests
 * that derive from the fixture. The members initialise in declaration order, so the pattern and
 * the asset exist before the clips that refer to them by id. The constructor body runs last and
 * clears the undo steps left by that set-up.
 */
#pragma once

#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo::testing
{
/** A track holding a pattern clip of "Drums" (3840 ticks) and an audio clip of a 96000-frame,
    48 kHz asset, with an empty undo history. */
struct ClipFixture : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    juce::ValueTree pattern = doc.addPattern ("pat-1", "Drums", 3840, {});
    juce::ValueTree track = doc.appendArrangeTrack ("Track", {});
    juce::ValueTree asset = makeAsset ("asset-1", 96000, 48000);
    juce::ValueTree patternClip = doc.addPatternClip (track, "pat-1", 1920, 3840, false);
    juce::ValueTree audioClip = doc.addAudioClip (track, "asset-1", 7680, 0, 48000, 0.0);

    ClipFixture() { doc.getUndoManager().clearUndoHistory(); }

    juce::ValueTree makeAsset (const juce::String& id, juce::int64 frames, double sampleRate)
    {
        juce::ValueTree node (ids::ASSET, { { ids::id, id },
                                            { ids::kind, "audio" },
                                            { ids::frames, frames },
                                            { ids::sampleRate, sampleRate } });
        // Passing no undo manager keeps the asset out of the undo history, so a test can make more
        // assets without adding a step.
        child (doc, ids::ASSETS).appendChild (node, nullptr);
        return node;
    }

    static juce::int64 get (const juce::ValueTree& clip, const juce::Identifier& property)
    {
        return static_cast<juce::int64> (clip.getProperty (property, juce::int64 { 0 }));
    }
};
} // namespace mirelo::testing
