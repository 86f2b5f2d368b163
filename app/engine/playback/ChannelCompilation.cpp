/*
 * Fills the snapshot's channels from the project, then attaches automation lanes to the channels,
 * strips and inserts they name. compileChannels has to run first, because compileAutomation turns
 * a target id into an index through build.channelIds; both also need the strips and masterIndex
 * already compiled. Channels and lanes hold plain pointers, while the snapshot's devices and
 * overlays lists hold the objects behind them.
 */
#include "app/engine/playback/AutomationLaneReading.h"
#include "app/engine/playback/SnapshotBuild.h"
#include "app/engine/pool/DeviceFactory.h"
#include "app/engine/pool/InstrumentLevels.h"
#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
using ParamLanes = std::vector<PlaybackSnapshot::ParamLane>;

bool hasLaneFor (const ParamLanes& lanes, int paramIndex)
{
    return std::any_of (lanes.begin(), lanes.end(),
                        [&] (const auto& lane) { return lane.paramIndex == paramIndex; });
}

/** The first usable lane of a target wins; later ones are ignored. */
void addParamLane (ParamLanes& lanes, int paramIndex, std::vector<automation_curve::Point>& points,
                   const std::shared_ptr<AutomationTouchOverlay>& overlay, PlaybackSnapshot& snapshot)
{
    // Returning before the move leaves both the points and the overlay of a later lane unused.
    if (hasLaneFor (lanes, paramIndex))
        return;
    lanes.push_back ({ paramIndex, std::move (points), overlay.get() });
    if (overlay != nullptr)
        snapshot.overlays.push_back (overlay);
}

// A curve that already has points counts as taken. This relies on compileAutomation skipping lanes
// without points.
void setCurve (std::vector<automation_curve::Point>& curve, AutomationTouchOverlay*& curveOverlay,
               std::vector<automation_curve::Point>& points,
               const std::shared_ptr<AutomationTouchOverlay>& overlay, PlaybackSnapshot& snapshot)
{
    if (!curve.empty())
        return;
    // The curve keeps a raw overlay pointer, so the shared one goes into the snapshot to keep the
    // overlay alive as long as the curve.
    curve = std::move (points);
    curveOverlay = overlay.get();
    if (overlay != nullptr)
        snapshot.overlays.push_back (overlay);
}
} // namespace

void compileChannels (SnapshotBuild& build, PlaybackSnapshot& snapshot)
{
    for (const auto& node : build.project.getChildWithName (ids::CHANNELS))
    {
        if (!node.hasType (ids::CHANNEL))
            continue;
        // The channel and its id are both added once per CHANNEL node, which keeps the position in
        // channelIds equal to the one in snapshot.channels.
        const int index = (int) snapshot.channels.size();
        PlaybackSnapshot::Channel channel;
        auto device = build.factory.makeInstrument (node);
        if (device != nullptr && !device->isBuiltIn())
        {
            const auto levels = readInstrumentLevels (node.getChildWithName (ids::INSTRUMENT));
            // Pan only lowers the opposite side: level 0.8 with pan 0.5 gives 0.4 on the left and
            // 0.8 on the right.
            channel.leftGain = levels.level * (levels.pan > 0.0f ? 1.0f - levels.pan : 1.0f);
            channel.rightGain = levels.level * (levels.pan < 0.0f ? 1.0f + levels.pan : 1.0f);
        }
        if (device != nullptr)
        {
            // The pointer must be taken before the move, which empties device.
            channel.device = device.get();
            snapshot.devices.push_back (std::move (device));
        }
        const int strip = build.stripIds.find (node[ids::mixer].toString());
        // An unknown mixer id falls back to the master strip; without a master the index is raised
        // to 0 so that it is never negative.
        channel.strip = std::max (0, strip >= 0 ? strip : snapshot.masterIndex);

        const auto id = node[ids::id].toString();
        build.channelIds.add (id);
        if (id == build.selectedInstrumentId)
            snapshot.liveChannel = index;
        snapshot.channels.push_back (std::move (channel));
    }
}

void compileAutomation (SnapshotBuild& build, PlaybackSnapshot& snapshot)
{
    for (const auto& lane : build.project.getChildWithName (ids::AUTOMATION))
    {
        if (!lane.hasType (ids::LANE) || !(bool) lane.getProperty (ids::enabled, true))
            continue;
        const auto path = lane[ids::target].toString().toStdString();
        const auto target = parseAutomationTarget (path);
        if (target.targetKind == AutomationTargetKind::none)
            continue;
        auto points = readLanePointsForKind (lane, target.targetKind);
        // Skipping an empty lane here lets a later lane for the same target still be used.
        if (points.empty())
            continue;
        const auto overlay = build.touchResolver != nullptr ? build.touchResolver->overlayFor (path)
                                                            : std::shared_ptr<AutomationTouchOverlay>();
        const auto targetId = juce::String::fromUTF8 (target.targetId.data(), (int) target.targetId.size());

        if (target.targetKind == AutomationTargetKind::channelParam)
        {
            const int c = build.channelIds.find (targetId);
            if (c >= 0)
                addParamLane (snapshot.channels[(size_t) c].paramLanes, target.paramIndex, points, overlay,
                              snapshot);
            continue;
        }

        const int s = build.stripIds.find (targetId);
        // A bypassed master is compiled without its inserts, gain and pan, so its automation is
        // dropped too.
        if (s < 0 || (build.bypassMaster && s == snapshot.masterIndex))
            continue;
        auto& strip = snapshot.strips[(size_t) s];
        // Whatever is neither gain nor pan is treated as an insert parameter. The index counts
        // INSERT children, including those without a device, and is checked because the lane may
        // name an insert that the strip does not have.
        if (target.targetKind == AutomationTargetKind::mixerGain)
            setCurve (strip.gainPoints, strip.gainOverlay, points, overlay, snapshot);
        else if (target.targetKind == AutomationTargetKind::mixerPan)
            setCurve (strip.panPoints, strip.panOverlay, points, overlay, snapshot);
        else if (target.insertIndex >= 0 && target.insertIndex < (int) strip.inserts.size())
            addParamLane (strip.inserts[(size_t) target.insertIndex].paramLanes, target.paramIndex, points,
                          overlay, snapshot);
    }
}
} // namespace mirelo
