/*
 * Turns timer ticks into published snapshots. A tick compares the generation the pool was prepared
 * for with the engine's latest start; a difference prepares the pool and marks the snapshot dirty,
 * so the same tick can go on to publish. The publishing step calls back with a finished snapshot,
 * and the version the engine returns is kept for stamping pending touches.
 */
#include "app/shell/playback/PlaybackPublishing.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTouch.h"

namespace mirelo
{
namespace
{
constexpr int noticeMs = 2400;
} // namespace

PlaybackPublishing::PlaybackPublishing (Engine& engineToUse, DevicePool& poolToUse,
                                        AutomationTouchController& touchToUse)
    : engine (engineToUse)
    , pool (poolToUse)
    , touch (touchToUse)
    , step ([this] (std::shared_ptr<PlaybackSnapshot> snapshot)
            { publishedVersion = engine.publisher.publish (std::move (snapshot)); })
{
}

void PlaybackPublishing::publishPlaybackSnapshot (const PoolDocument& document,
                                                  PlaybackPublishRequest request)
{
    // The snapshot is built from the pool's devices, so the pool has to match the document first.
    poolSync.sync (pool, document);

    request.documentIdentity = document.identity;
    request.deviceSampleRate = engine.deviceSampleRate;
    request.touchResolver = &touch;
    const auto outcome = step.publishPlaybackSnapshot (document.tree, pool, request);
    poolSync.devicesMayHaveChanged();
    mixerStatusText = outcome.statusText;
    if (outcome.silencedClipsReport.isNotEmpty() && hooks.postStatus)
        hooks.postStatus (outcome.silencedClipsReport, noticeMs);

    // A snapshot that plays the same is not handed over again; its maps are those running.
    if (const auto& snapshot = step.lastPublished())
    {
        engine.tempoMap = snapshot->tempoMap;
        engine.meterMap = snapshot->meterMap;
    }

    if (hooks.refreshArrange)
        hooks.refreshArrange();
    if (hooks.setLaneRangeLabels)
        hooks.setLaneRangeLabels (laneRangeLabels (document.tree, pool));

    // Still 0 until a first snapshot has been handed over; there is no version to stamp before
    // that.
    if (publishedVersion > 0)
        touch.stampPending ((juce::uint64) publishedVersion);
    // Released after the publishing step and then zeroed, so one flush is not released twice.
    if (pendingMidiFlush != 0)
    {
        engine.releaseMidiFlush (pendingMidiFlush);
        pendingMidiFlush = 0;
    }
    // If the device started again since the last tick, the numbers differ and nothing is accepted;
    // the next tick prepares the pool for the new start.
    if (poolGeneration == engine.startGeneration.load())
        engine.acceptedGeneration.store (poolGeneration);

    if (hooks.closeEditorWindowsOutside && hooks.closeEditorWindowsOutside (pool) && hooks.repaintPatterns)
        hooks.repaintPatterns();
}

void PlaybackPublishing::timerTick (const PoolDocument& document, const PlaybackPublishRequest& request,
                                    bool typingSwitchPending)
{
    if (const auto started = engine.startGeneration.load(); poolGeneration != started)
    {
        poolGeneration = started;
        pool.prepare (engine.deviceSampleRate, engine.deviceBlockSize);
        poolSync.devicesMayHaveChanged();
        snapshotDirty = true;
    }
    // Returns with snapshotDirty untouched, so a snapshot asked for now is published by a later
    // tick.
    if (typingSwitchPending)
    {
        if (poolGeneration == engine.startGeneration.load())
            engine.acceptedGeneration.store (poolGeneration);
        return;
    }
    if (!snapshotDirty)
        return;
    publishPlaybackSnapshot (document, request);
    snapshotDirty = false;
}
} // namespace mirelo
