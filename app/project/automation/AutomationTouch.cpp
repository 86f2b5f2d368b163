/*
 * Records one automation gesture at a time and writes it into the target's lane. beginTouch opens
 * an undo step and switches on the overlay, recordTouchValue feeds it and collects samples,
 * flushTouchPass writes a pass while the touch goes on, and finishTouch writes the last one with a
 * glide back to the old curve. A finished overlay then waits in pending: stampPending gives it a
 * snapshot version and dropPending switches it off once that version is acknowledged. Helpers such
 * as buildPass and currentValue read active unchecked and need a running touch.
 */
#include "app/project/automation/AutomationTouch.h"

#include "app/project/automation/AutomationLanePoints.h"
#include "app/project/document/ProjectDocument.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
const char* const touchTransactionName = "Touch automation";

// The lane gets at most one recorded sample per this interval; the overlay gets every value.
constexpr double sampleIntervalMs = 20.0;

// After release the lane glides back to its old curve within this time.
constexpr double returnTimeMs = 200.0;

juce::ValueTree findLane (ProjectDocument& document, const std::string& path)
{
    const auto target = juce::String::fromUTF8 (path.c_str(), (int) path.size());
    for (auto lane : document.getTree().getChildWithName (ids::AUTOMATION))
        if (lane.hasType (ids::LANE) && lane[ids::target].toString() == target)
            return lane;
    return {};
}
} // namespace

AutomationTouchController::AutomationTouchController (ProjectDocument& doc)
    : document (doc)
{
}

bool AutomationTouchController::isActiveOn (const juce::String& targetPath) const
{
    return active.has_value() && active->targetPath == targetPath.toStdString();
}

TouchStartResult AutomationTouchController::beginTouch (const juce::String& targetPath,
                                                        const juce::String& laneName, double value,
                                                        juce::int64 tick, double nowMs)
{
    // A repeated begin on the running target changes nothing and reports started; another target
    // is refused until the first touch ends.
    if (active.has_value())
        return { isActiveOn (targetPath) ? TouchStartResult::started : TouchStartResult::otherTarget, false };

    const auto path = targetPath.toStdString();
    const auto target = parseAutomationTarget (path);
    if (target.targetKind == AutomationTargetKind::none || tick < 0 || !std::isfinite (value) ||
        !std::isfinite (nowMs))
        return { TouchStartResult::cannotStart, false };

    auto lane = findLane (document, path);
    if (lane.isValid() && !static_cast<bool> (lane.getProperty (ids::enabled, true)))
        return { TouchStartResult::laneDisabled, false };

    const double clamped = clampAutomationValue (target, value);
    bool laneCreated = false;
    if (lane.isValid())
    {
        // The gesture's undo step starts here, or in addAutomationLane for a new lane; later
        // writes pass an empty name and join it.
        document.getUndoManager().beginNewTransaction (touchTransactionName);
    }
    else
    {
        lane = document.addAutomationLane (targetPath, laneName, clamped, touchTransactionName);
        if (!lane.isValid())
            return { TouchStartResult::cannotStart, false };
        laneCreated = true;
    }

    auto overlay = overlayFor (path);
    // Overlays are reused per path, so the new value goes in before the switch-on; otherwise an
    // earlier touch's value could show for a moment.
    overlay->setValue (clamped);
    overlay->setActive (true);

    ActiveTouch touch;
    touch.targetPath = path;
    touch.lane = lane;
    touch.target = target;
    touch.overlay = overlay;
    // Flushes do not refresh this copy, so lead-ins and the glide back aim at the curve from
    // before the gesture. For a lane just created it holds the start point at tick 0.
    touch.priorPoints = readLanePoints (lane);
    touch.recordedPoints = { { tick, clamped } };
    touch.startTick = tick;
    touch.lastSampleMs = nowMs;
    touch.laneCreated = laneCreated;
    active = std::move (touch);
    return { TouchStartResult::started, laneCreated };
}

bool AutomationTouchController::recordTouchValue (const juce::String& targetPath, double value,
                                                  juce::int64 tick, double nowMs)
{
    if (!isActiveOn (targetPath) || !std::isfinite (value) || !std::isfinite (nowMs) ||
        tick < active->startTick)
        return false;

    const double clamped = clampAutomationValue (active->target, value);
    active->overlay->setValue (clamped);
    // Values in between still reach the overlay and return true: with the last sample at 1000 ms,
    // a call at 1012 is shown but not recorded, one at 1020 is recorded.
    if (nowMs - active->lastSampleMs >= sampleIntervalMs)
    {
        active->recordedPoints.push_back ({ tick, clamped });
        active->lastSampleMs = nowMs;
    }
    return true;
}

double AutomationTouchController::priorValueAt (juce::int64 tick, double touchedValue) const
{
    const auto& prior = active->priorPoints;
    const double fallback = prior.empty() ? touchedValue : prior.front().value;
    return clampAutomationValue (active->target,
                                 AutomationCurve::valueAt (prior, static_cast<double> (tick), fallback));
}

std::vector<automation_curve::Point> AutomationTouchController::buildPass (juce::int64 endTick, double value,
                                                                           juce::int64& leadInTick)
{
    // Samples taken after the pass end (the playhead was moved back during the gesture) cannot
    // belong to it; left in, they would lie outside the replaced range and lose the whole pass.
    auto& recorded = active->recordedPoints;
    recorded.erase (std::remove_if (recorded.begin(), recorded.end(),
                                    [endTick] (const automation_curve::Point& p)
                                    { return p.tick > endTick; }),
                    recorded.end());
    // The exact final value closes the pass, replacing a sample already taken at endTick.
    recorded.push_back ({ endTick, value });
    normalizeAutomationPoints (recorded);
    auto simplified =
        simplifyAutomationPoints (recorded, automationTouchTolerance (active->target.targetKind));

    std::vector<automation_curve::Point> points;
    // A touch from tick 100 to 500 writes the old value at 99 and the gesture from 100 on, so the
    // curve steps instead of ramping in from an earlier point. At tick 0 there is no room for a
    // lead-in and the range starts at the touch itself.
    leadInTick = active->startTick > 0 ? active->startTick - 1 : active->startTick;
    // The lead-in keeps the old curve up to the tick before the touch.
    if (active->startTick > 0)
        points.push_back ({ leadInTick, priorValueAt (leadInTick, value) });
    points.insert (points.end(), simplified.begin(), simplified.end());
    return points;
}

TouchWriteResult AutomationTouchController::flushTouchPass (const juce::String& targetPath, double value,
                                                            juce::int64 passEndTick,
                                                            juce::int64 nextStartTick, double nowMs)
{
    // The next pass has to start at or before the end of this one, as when playback jumps back in
    // a loop.
    if (!isActiveOn (targetPath) || nextStartTick < 0 || nextStartTick > passEndTick ||
        passEndTick < active->startTick || !std::isfinite (value) || !std::isfinite (nowMs))
        return {};

    const double clamped = clampAutomationValue (active->target, value);
    active->overlay->setValue (clamped);

    juce::int64 leadIn = 0;
    auto points = buildPass (passEndTick, clamped, leadIn);
    normalizeAutomationPoints (points);
    const bool ok = document.replaceAutomationRange (active->lane, leadIn, passEndTick, points, {});
    if (ok)
        active->wroteAny = true;

    // The next pass starts whether or not the write changed anything, opening with the current
    // value.
    active->recordedPoints = { { nextStartTick, clamped } };
    active->startTick = nextStartTick;
    active->lastSampleMs = nowMs;
    return { ok, ok };
}

TouchWriteResult AutomationTouchController::finishTouch (const juce::String& targetPath, double value,
                                                         juce::int64 tick, double ticksPerMs)
{
    if (!isActiveOn (targetPath) || tick < active->startTick || !std::isfinite (value) ||
        !std::isfinite (ticksPerMs) || ticksPerMs <= 0.0)
        return {};

    const double clamped = clampAutomationValue (active->target, value);
    active->overlay->setValue (clamped);

    juce::int64 leadIn = 0;
    auto points = buildPass (tick, clamped, leadIn);

    // Saturate: an absurd tempo must not overflow the tick arithmetic.
    const auto returnTicks =
        static_cast<juce::int64> (std::round (std::min (ticksPerMs * returnTimeMs, 1.0e15)));
    // At 0.96 ticks per ms the glide is 0.96 * 200 = 192 ticks, so a release at 1000 returns by
    // 1192. At least one tick is needed, because a point at the release tick would replace the
    // released value.
    juce::int64 returnTick = tick + std::max<juce::int64> (1, returnTicks);
    // priorPoints is sorted, so the first hit is the nearest. Ending the glide there, say at 1100,
    // leaves the old points after it in place.
    for (const auto& prior : active->priorPoints)
        if (prior.tick > tick && prior.tick < returnTick)
        {
            returnTick = prior.tick;
            break;
        }
    // Reads active through priorValueAt, so it has to come before the reset below.
    points.push_back ({ returnTick, priorValueAt (returnTick, clamped) });
    normalizeAutomationPoints (points);

    // The controller is idle from here on, whatever the write does.
    auto touch = std::move (*active);
    active.reset();

    const bool ok = document.replaceAutomationRange (touch.lane, leadIn, returnTick, points, {});
    // If the gesture changed nothing and created no lane, the overlay goes off at once. Otherwise
    // it is left for dropPending, so the value need not jump before a snapshot is acknowledged.
    // The 0 marks the entry as not yet stamped.
    if (!ok && !touch.wroteAny && !touch.laneCreated)
    {
        touch.overlay->setActive (false);
        return {};
    }
    pending.push_back ({ touch.overlay, 0 });
    return { ok || touch.wroteAny, true };
}

double AutomationTouchController::currentValue() const
{
    if (active->overlay->isActive())
        return active->overlay->getValue();
    if (!active->recordedPoints.empty())
        return active->recordedPoints.back().value;
    return 0.0;
}

TouchWriteResult AutomationTouchController::finishActiveTouch (juce::int64 tick, double ticksPerMs)
{
    if (!active.has_value())
        return {};
    const auto path = juce::String::fromUTF8 (active->targetPath.c_str(), (int) active->targetPath.size());
    // finishTouch refuses ticks before the start, so an earlier one is raised to it. A ticksPerMs
    // that is not positive and finite still leaves the touch running.
    return finishTouch (path, currentValue(), std::max (tick, active->startTick), ticksPerMs);
}

// Drops the running touch without writing its collected samples; passes already flushed and a lane
// already created stay in the document. Overlays in use are switched off before the map lets go of
// them, since others may still hold the shared pointers.
void AutomationTouchController::cancel (bool clearOverlays)
{
    if (active.has_value())
    {
        active->overlay->setActive (false);
        active.reset();
    }
    for (auto& entry : pending)
        entry.overlay->setActive (false);
    pending.clear();
    if (clearOverlays)
        overlays.clear();
}

bool AutomationTouchController::isTouchingTarget (const juce::String& targetPath) const
{
    return isActiveOn (targetPath);
}

std::optional<double> AutomationTouchController::liveValueFor (const juce::String& targetPath) const
{
    if (!isActiveOn (targetPath))
        return std::nullopt;
    return currentValue();
}

std::optional<juce::String> AutomationTouchController::activeTarget() const
{
    if (!active.has_value())
        return std::nullopt;
    return juce::String::fromUTF8 (active->targetPath.c_str(), (int) active->targetPath.size());
}

std::shared_ptr<AutomationTouchOverlay>
AutomationTouchController::overlayFor (const std::string& targetPathUtf8)
{
    // operator[] inserts a null pointer for a new path, filled here; later calls for that path get
    // the same object until cancel clears the map.
    auto& entry = overlays[targetPathUtf8];
    if (entry == nullptr)
        entry = std::make_shared<AutomationTouchOverlay>();
    return entry;
}

void AutomationTouchController::stampPending (juce::uint64 snapshotVersion)
{
    if (snapshotVersion == 0)
        return;
    for (auto& entry : pending)
        if (entry.snapshotVersion == 0)
            entry.snapshotVersion = snapshotVersion;
}

void AutomationTouchController::dropPending (juce::uint64 acknowledgedVersion)
{
    std::vector<PendingOverlay> kept;
    for (auto& entry : pending)
    {
        // For an entry stamped 7, an acknowledged 6 keeps it waiting and 7 or more switches its
        // overlay off. Entries still at 0 are kept, since no snapshot has been tied to them yet.
        if (entry.snapshotVersion != 0 && entry.snapshotVersion <= acknowledgedVersion)
            entry.overlay->setActive (false);
        else
            kept.push_back (std::move (entry));
    }
    pending = std::move (kept);
}
} // namespace mirelo
