/*
 * Compiles the project and the request into a fresh snapshot on each call, converts the loop from
 * ticks to samples, and hands the snapshot on only when it would play differently from the last
 * one handed on. That last snapshot is kept both for the comparison and as the source of the
 * running delay lines. Build errors and silenced clips are reported in the outcome whether or not
 * anything is handed on.
 */
#include "app/shell/playback/SnapshotPublishing.h"

#include "app/engine/pool/DeviceFactory.h"

namespace mirelo
{
SnapshotPublishing::SnapshotPublishing (PublishFunction publishFunction)
    : publish (std::move (publishFunction))
{
}

PlaybackPublishOutcome SnapshotPublishing::publishPlaybackSnapshot (const juce::ValueTree& project,
                                                                    DeviceFactory& pool,
                                                                    const PlaybackPublishRequest& request)
{
    auto snapshot = PlaybackSnapshot::build (project, request.deviceSampleRate, pool, request.playbackMode,
                                             request.selectedPatternId, request.selectedInstrumentId,
                                             request.soloedStripIds, false, request.touchResolver,
                                             request.mutedChannelIds, request.soloedChannelIds);
    // Set before the comparison below, so a moved loop alone is enough to publish. An empty or
    // negative range leaves the loop as the build made it.
    if (const auto& loop = request.loopRangeTicks;
        loop.has_value() && 0 <= loop->start && loop->start < loop->end)
    {
        const auto rate = (double) snapshot->sampleRate;
        snapshot->loopStartSample =
            std::max<juce::int64> (0, snapshot->tempoMap.ticksToSamples (loop->start, rate));
        snapshot->loopEndSample =
            std::max<juce::int64> (0, snapshot->tempoMap.ticksToSamples (loop->end, rate));
        // Two close ticks can land on the same sample; the loop then stays off rather than having
        // no length.
        snapshot->loopEnabled = snapshot->loopStartSample < snapshot->loopEndSample;
    }

    PlaybackPublishOutcome outcome;
    if (snapshot->error.isNotEmpty())
        outcome.statusText = "Mixer offline: " + snapshot->error;
    // Runs before the early return, so the remembered count stays current even on ticks that
    // publish nothing.
    outcome.silencedClipsReport = reportSilencedClips (*snapshot, request.documentIdentity);

    if (published != nullptr && snapshot->playsTheSameAs (*published))
        return outcome;
    // Must come before the hand-over, after which the snapshot may already be in use for
    // rendering.
    if (published != nullptr)
        snapshot->continueDelayStateFrom (*published);
    // Kept before the move below empties the local pointer.
    published = snapshot;
    outcome.published = true;
    if (publish)
        publish (std::move (snapshot));
    return outcome;
}

juce::String SnapshotPublishing::reportSilencedClips (const PlaybackSnapshot& snapshot,
                                                      juce::int64 documentIdentity)
{
    const int count = snapshot.omittedAudioClips;
    // With one document, counts of 2, 2, 1 give a report, silence and a new report.
    const bool isNew = count > 0 && (documentIdentity != reportedDocument || count != reportedClipCount);
    // Remembered even at 0, so clips that go missing again after a repair are reported again.
    reportedClipCount = count;
    reportedDocument = documentIdentity;
    return isNew ? silencedClipsText (count) : juce::String();
}

juce::String silencedClipsText (int count)
{
    return juce::String (count) + " audio clip" + (count == 1 ? "" : "s") +
           " silenced: missing or undecodable assets.";
}
} // namespace mirelo
