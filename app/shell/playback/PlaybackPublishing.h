#pragma once

#include "app/shell/playback/LaneRangeLabels.h"
#include "app/shell/playback/PoolDocument.h"
#include "app/shell/playback/SnapshotPublishing.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo
{
class AutomationTouchController;
class DevicePool;
class Engine;

/** The main component's publishing of the playback snapshot: brings the device pool in line
    with the document, builds and hands over the snapshot, and keeps the message-thread mirrors
    of what was published in step (the engine's maps, lane labels, the mixer status, open editor
    windows). The accepted generation is written last, so the audio callback resumes only with
    the new snapshot in place. Message thread. */
class PlaybackPublishing
{
public:
    /** What the main component does with the results; each may be empty. */
    struct Hooks
    {
        std::function<void (const juce::String& text, int milliseconds)> postStatus;
        std::function<void()> refreshArrange;
        /** Set only while the lower lanes exist; the labels replace all of theirs. */
        std::function<void (const std::vector<LaneRangeLabel>&)> setLaneRangeLabels;
        /** Closes the editor windows whose device the pool no longer holds, keeping the others
            in order; true when any closed. */
        std::function<bool (const DevicePool&)> closeEditorWindowsOutside;
        std::function<void()> repaintPatterns;
    };

    PlaybackPublishing (Engine& engine, DevicePool& pool, AutomationTouchController& touch);

    /** Builds and publishes one snapshot. The request's rate, touch resolver and document
        identity are taken from the engine, the touch controller and the document. */
    void publishPlaybackSnapshot (const PoolDocument& document, PlaybackPublishRequest request);

    /** The main timer's share: a new device start prepares the pool and asks for a snapshot;
        a dirty snapshot is published unless a typing-target switch is pending, which releases
        the audio callback itself once the pool is ready. */
    void timerTick (const PoolDocument& document, const PlaybackPublishRequest& request,
                    bool typingSwitchPending);

    Hooks hooks;
    bool snapshotDirty = true;
    juce::String mixerStatusText;       ///< "Mixer offline: " and the build error, or empty
    std::uint64_t pendingMidiFlush = 0; ///< a committed typing-target switch's flush, 0 for none
    juce::int64 poolGeneration = 0;     ///< the engine start the pool was last prepared for

    const SnapshotPublishing& getStep() const noexcept { return step; }

    /** Shared with touch writing, so both synchronise the pool once per document change. */
    PoolSync& getPoolSync() noexcept { return poolSync; }

private:
    Engine& engine;
    DevicePool& pool;
    AutomationTouchController& touch;
    std::int64_t publishedVersion = 0;
    PoolSync poolSync;
    SnapshotPublishing step;
};

/** Destroys the windows whose getDevice() the pool no longer holds; the others keep their
    order. True when any was destroyed. */
template <typename WindowList, typename Pool>
bool closeWindowsOutsidePool (WindowList& windows, const Pool& pool)
{
    const auto before = windows.size();
    windows.erase (std::remove_if (windows.begin(), windows.end(),
                                   [&pool] (const auto& window) {
                                       return window == nullptr ||
                                              !pool.containsDevice (window->getDevice().get());
                                   }),
                   windows.end());
    return windows.size() != before;
}
} // namespace mirelo
