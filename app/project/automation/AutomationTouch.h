#pragma once

#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationTarget.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirelo
{
class ProjectDocument;

/** The live value of a touched control, shared between the touch controller (message thread,
    writer) and the playback snapshots (audio thread, reader). While active, playback uses the
    value instead of evaluating the lane. */
struct AutomationTouchOverlay
{
    std::atomic<double> value { 0.0 };
    std::atomic<bool> active { false };

    /** Message thread: the value is stored before the overlay turns active. */
    void setValue (double newValue) noexcept { value.store (newValue, std::memory_order_release); }
    void setActive (bool isActive) noexcept { active.store (isActive, std::memory_order_release); }

    /** Any thread. */
    double getValue() const noexcept { return value.load (std::memory_order_acquire); }
    bool isActive() const noexcept { return active.load (std::memory_order_acquire); }
};

/** What the playback snapshot builder asks for each enabled lane it plays. */
class AutomationTouchResolver
{
public:
    virtual ~AutomationTouchResolver() = default;

    /** The overlay of a target path (UTF-8 bytes), made on first request. Message thread. */
    virtual std::shared_ptr<AutomationTouchOverlay> overlayFor (const std::string& targetPathUtf8) = 0;
};

/** Why a touch did or did not start. */
struct TouchStartResult
{
    enum Status
    {
        started = 0,      ///< also when the same target is already being touched
        otherTarget = 1,  ///< finish the other gesture first
        laneDisabled = 2, ///< the target's lane exists and is switched off
        cannotStart = 3,  ///< not a target, negative tick, non-finite value or time, or no lane
    };

    int status = cannotStart;
    bool laneCreated = false;
};

/** The outcome of writing a pass of a touch into its lane. */
struct TouchWriteResult
{
    bool written = false; ///< the lane received points from this touch
    bool pending = false; ///< the overlay stays active until playback has the written points
};

/** Records a control's movements into its automation lane while the song plays: one touch at a
    time, at most one sample per 20 ms, thinned, written at loop wraps and at release as one undo
    step "Touch automation", with the live value published through an overlay meanwhile.

    Times are milliseconds of a monotonic clock; ticks are timeline ticks. Message thread. */
class AutomationTouchController : public AutomationTouchResolver
{
public:
    explicit AutomationTouchController (ProjectDocument& document);

    TouchStartResult beginTouch (const juce::String& targetPath, const juce::String& laneName, double value,
                                 juce::int64 tick, double nowMs);

    /** False unless this target is being touched, the value and time are finite and the tick is
        not before the pass start. */
    bool recordTouchValue (const juce::String& targetPath, double value, juce::int64 tick, double nowMs);

    /** Playback wrapped from passEndTick (the loop end) to nextStartTick (the loop start). */
    TouchWriteResult flushTouchPass (const juce::String& targetPath, double value, juce::int64 passEndTick,
                                     juce::int64 nextStartTick, double nowMs);

    /** The control was let go; ticksPerMs is the tempo at the playhead times ppq / 60000. */
    TouchWriteResult finishTouch (const juce::String& targetPath, double value, juce::int64 tick,
                                  double ticksPerMs);

    /** Playback paused or stopped: finishes whatever touch is running at its current value. */
    TouchWriteResult finishActiveTouch (juce::int64 tick, double ticksPerMs);

    /** Drops the active touch without writing and releases pending overlays; clearOverlays also
        forgets every overlay (the project was replaced). */
    void cancel (bool clearOverlays);

    bool isTouchingTarget (const juce::String& targetPath) const;
    std::optional<double> liveValueFor (const juce::String& targetPath) const;
    std::optional<juce::String> activeTarget() const;

    std::shared_ptr<AutomationTouchOverlay> overlayFor (const std::string& targetPathUtf8) override;

    /** Gives the version of the snapshot just published to every finished touch not yet stamped. */
    void stampPending (juce::uint64 snapshotVersion);

    /** Releases the finished touches whose stamped snapshot the audio thread has taken over. */
    void dropPending (juce::uint64 acknowledgedVersion);

    struct ActiveTouch
    {
        std::string targetPath;
        juce::ValueTree lane;
        AutomationTarget target;
        std::shared_ptr<AutomationTouchOverlay> overlay;
        std::vector<automation_curve::Point> priorPoints;
        std::vector<automation_curve::Point> recordedPoints;
        juce::int64 startTick = 0;
        double lastSampleMs = 0.0;
        bool laneCreated = false;
        bool wroteAny = false;
    };

    struct PendingOverlay
    {
        std::shared_ptr<AutomationTouchOverlay> overlay;
        juce::uint64 snapshotVersion = 0; ///< 0: not stamped yet
    };

private:
    bool isActiveOn (const juce::String& targetPath) const;
    double priorValueAt (juce::int64 tick, double touchedValue) const;
    std::vector<automation_curve::Point> buildPass (juce::int64 endTick, double value,
                                                    juce::int64& leadInTick);
    double currentValue() const;

    ProjectDocument& document;
    std::map<std::string, std::shared_ptr<AutomationTouchOverlay>> overlays;
    std::optional<ActiveTouch> active;
    std::vector<PendingOverlay> pending;
};
} // namespace mirelo
