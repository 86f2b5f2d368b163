/*
 * Builds the mixer part of the snapshot: strips, their routing, a processing order, the active
 * flags and the compensation delays. compileMixer runs the steps in an order each of them depends
 * on: routes need all strip ids, the latency pass needs the order, and solo and latency both
 * follow the edges in Routing. One strip index is shared by snapshot.strips, stripIds, stripRoles,
 * stripMuted and the Routing lists. Problems are recorded with setError instead of stopping the
 * compile, and later steps look at snapshot.error.
 */
#include "app/engine/playback/SnapshotBuild.h"
#include "app/engine/pool/DeviceFactory.h"
#include "app/project/document/ProjectIds.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <queue>

namespace mirelo
{
namespace
{
constexpr int maxRealtimeStrips = 64;

// A connection between two strips, both given by index. A strip has at most one edge for its
// serial output and one for each accepted send.
struct Edge
{
    int from = 0;
    int to = 0;
    int send = -1; ///< index in the source's sends; -1 for the serial output
};

// Both lists hold indices into edges, so the graph can be followed either way without searching.
struct Routing
{
    std::vector<Edge> edges;
    std::vector<std::vector<int>> outgoing; ///< edge indices per strip, in edge order
    std::vector<std::vector<int>> incoming;
};

// Destinations are collected as text and resolved later by compileRoutes, because a strip may
// route to one that comes after it in the document.
void compileStrips (SnapshotBuild& build, PlaybackSnapshot& snapshot,
                    std::vector<std::pair<int, juce::String>>& outputRequests,
                    std::vector<std::tuple<int, juce::String, float>>& sendRequests)
{
    for (const auto& node : build.project.getChildWithName (ids::MIXER))
    {
        if (!node.hasType (ids::MIXTRACK))
            continue;
        const int index = (int) snapshot.strips.size();
        PlaybackSnapshot::Strip strip;
        const auto role = node[ids::role].toString();
        // A bypassed master still gets its entry, so indices line up and other strips can route to
        // it, but it keeps the Strip defaults and takes no inserts, sends or mute.
        const bool bypassedMaster = build.bypassMaster && role == "master";
        if (!bypassedMaster)
        {
            strip.gainDb = clampedDb (node[ids::gain], -60.0, 6.0);
            strip.gainLinear = dbToGain (strip.gainDb);
            strip.pan = (float) (double) node.getProperty (ids::pan, 0.0);
        }
        if (role == "master")
            snapshot.masterIndex = index;
        else
            outputRequests.emplace_back (index, node[ids::sendTo].toString());

        int latencySum = 0;
        for (const auto& child : node)
        {
            if (bypassedMaster)
                break;
            if (child.hasType (ids::INSERT))
            {
                PlaybackSnapshot::Insert insert;
                auto device = build.factory.makeInsert (child);
                insert.bypassed = (bool) child.getProperty (ids::bypassed, false);
                if (device != nullptr)
                {
                    insert.device = device.get();
                    // Capped at one above the limit: that is enough for compileLatency to see the
                    // limit exceeded, and it keeps the sum below small. With a limit of 96000, two
                    // inserts of 90000 add up to 96001.
                    insert.latency = juce::jlimit (0, build.maxCompensation + 1, device->latencySamples());
                    // A bypassed insert keeps its own latency value but adds nothing to the
                    // strip's.
                    if (!insert.bypassed)
                        latencySum = std::min (latencySum + insert.latency, build.maxCompensation + 1);
                    snapshot.devices.push_back (std::move (device));
                }
                // Added even when no device could be made, so that insert indices in automation
                // targets still count each INSERT child.
                strip.inserts.push_back (std::move (insert));
            }
            else if (child.hasType (ids::SEND))
            {
                sendRequests.emplace_back (index, child[ids::target].toString(),
                                           dbToGain (clampedDb (child[ids::gainDb], -60.0, 6.0)));
            }
        }
        strip.insertLatency = latencySum;
        snapshot.strips.push_back (std::move (strip));

        build.stripIds.add (node[ids::id].toString());
        build.stripRoles.push_back (role);
        build.stripMuted.push_back (!bypassedMaster && (bool) node.getProperty (ids::mute, false));
    }
}

Routing compileRoutes (SnapshotBuild& build, PlaybackSnapshot& snapshot,
                       const std::vector<std::pair<int, juce::String>>& outputRequests,
                       const std::vector<std::tuple<int, juce::String, float>>& sendRequests)
{
    Routing routing;
    for (const auto& [from, text] : outputRequests)
    {
        const int to = build.stripIds.find (text);
        // The serial output may lead to the master or a bus, but not to the strip itself. A bad
        // output sets an error, whereas a bad send below is only logged and dropped.
        if (to >= 0 && to != from &&
            (build.stripRoles[(size_t) to] == "master" || build.stripRoles[(size_t) to] == "bus"))
        {
            snapshot.strips[(size_t) from].output = to;
            routing.edges.push_back ({ from, to, -1 });
        }
        else
        {
            snapshot.setError ("A mixer strip has an invalid serial output.");
        }
    }
    for (const auto& [from, text, level] : sendRequests)
    {
        const int to = build.stripIds.find (text);
        if (to < 0 || to == from || build.stripRoles[(size_t) to] != "bus")
        {
            juce::Logger::writeToLog ("invalid aux send to '" + text + "' dropped");
            continue;
        }
        auto& sends = snapshot.strips[(size_t) from].sends;
        // The size is read before the push, so it is the index the new send is about to get.
        routing.edges.push_back ({ from, to, (int) sends.size() });
        sends.push_back ({ to, level, {} });
    }

    routing.outgoing.resize (snapshot.strips.size());
    routing.incoming.resize (snapshot.strips.size());
    for (int e = 0; e < (int) routing.edges.size(); ++e)
    {
        routing.outgoing[(size_t) routing.edges[(size_t) e].from].push_back (e);
        routing.incoming[(size_t) routing.edges[(size_t) e].to].push_back (e);
    }
    return routing;
}

// Kahn's algorithm, smallest ready index first, so the order is unique for a given mixer.
void compileOrder (const Routing& routing, PlaybackSnapshot& snapshot)
{
    const auto count = snapshot.strips.size();
    std::vector<int> inDegree (count, 0);
    // A strip with both its output and a send to the same bus counts twice here and is counted
    // down twice below, so the bus still waits for it correctly.
    for (const auto& edge : routing.edges)
        ++inDegree[(size_t) edge.to];
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (size_t k = 0; k < count; ++k)
        if (inDegree[k] == 0)
            ready.push ((int) k);
    snapshot.order.reserve (count);
    while (!ready.empty())
    {
        const int strip = ready.top();
        ready.pop();
        snapshot.order.push_back (strip);
        // A strip becomes ready only when its last incoming edge is counted down, which puts each
        // strip after all those that feed it.
        for (const int e : routing.outgoing[(size_t) strip])
            if (--inDegree[(size_t) routing.edges[(size_t) e].to] == 0)
                ready.push (routing.edges[(size_t) e].to);
    }
    // Strips on a cycle, and those fed by one, never reach zero and are missing from the order.
    if (snapshot.order.size() < count)
        snapshot.setError ("The mixer routing graph contains a cycle.");
}

void compileSoloAndMute (const SnapshotBuild& build, const Routing& routing, PlaybackSnapshot& snapshot)
{
    const auto count = snapshot.strips.size();
    std::vector<int> soloed;
    for (const auto& id : build.soloedStripIds)
    {
        const int index = build.stripIds.find (id);
        // Soloing the master has no effect, and an id listed twice is taken once.
        if (index >= 0 && build.stripRoles[(size_t) index] != "master" &&
            std::find (soloed.begin(), soloed.end(), index) == soloed.end())
            soloed.push_back (index);
    }

    const auto& muted = build.stripMuted;
    // Without a usable solo, or after an error, mute alone decides.
    if (soloed.empty() || snapshot.error.isNotEmpty())
    {
        for (size_t k = 0; k < count; ++k)
            snapshot.strips[k].active = !muted[k];
        return;
    }

    std::vector<bool> audible (count, false);
    // Marks each unmuted strip reachable from the queue in one direction. A muted strip stops the
    // walk, so nothing is reached through it. Strips are marked when queued, so none is queued
    // twice by a walk, and it ends even on a loop.
    const auto walk = [&] (std::deque<int> queue, bool upstream)
    {
        while (!queue.empty())
        {
            const int strip = queue.front();
            queue.pop_front();
            for (const int e : upstream ? routing.incoming[(size_t) strip] : routing.outgoing[(size_t) strip])
            {
                const auto& edge = routing.edges[(size_t) e];
                const int next = upstream ? edge.from : edge.to;
                if (!muted[(size_t) next] && !audible[(size_t) next])
                {
                    audible[(size_t) next] = true;
                    queue.push_back (next);
                }
            }
        }
    };
    for (const int s : soloed)
    {
        if (muted[(size_t) s])
            continue;
        audible[(size_t) s] = true;
        // A soloed bus would be silent without its sources, so these become audible too. Strips
        // that are not buses need no such walk.
        if (build.stripRoles[(size_t) s] == "bus")
            walk ({ s }, true);
    }
    // This second walk must follow the upstream one, because the sources found there need their
    // path to the master as well. If strips 0 and 1 feed bus 2 and strip 3 feeds the master
    // directly, soloing 2 keeps 0, 1, 2 and the master active and silences 3.
    std::deque<int> downstream;
    for (size_t k = 0; k < count; ++k)
        if (audible[k])
            downstream.push_back ((int) k);
    walk (std::move (downstream), false);

    for (size_t k = 0; k < count; ++k)
        snapshot.strips[k].active = audible[k] && !muted[k];
}

void compileLatency (const SnapshotBuild& build, const Routing& routing, PlaybackSnapshot& snapshot)
{
    // After a cycle the order is incomplete, and arrival times computed from it would be wrong.
    if (snapshot.error.isNotEmpty())
        return;
    const auto count = snapshot.strips.size();
    const std::int64_t cap = (std::int64_t) build.maxCompensation + 1;
    const auto latencyOf = [&] (size_t k) { return (std::int64_t) snapshot.strips[k].insertLatency; };

    // The arrival of a strip is the latest time at which one of its inputs reaches it, in samples;
    // its departure adds the strip's own inserts.
    std::vector<std::int64_t> arrival (count, 0);
    const auto departure = [&] (int k)
    { return std::min (latencyOf ((size_t) k) + arrival[(size_t) k], cap); };
    // Going through the strips in processing order means an arrival is final before its departure
    // is read.
    for (const int f : snapshot.order)
        for (const int e : routing.outgoing[(size_t) f])
        {
            const int t = routing.edges[(size_t) e].to;
            arrival[(size_t) t] = std::max (arrival[(size_t) t], departure (f));
        }

    const int master = snapshot.masterIndex;
    const std::int64_t outputLatency =
        master >= 0 ? latencyOf ((size_t) master) + arrival[(size_t) master] : 0;
    snapshot.outputLatency = (std::int32_t) std::min<std::int64_t> (outputLatency, INT32_MAX);

    std::vector<std::int64_t> edgeDelay (routing.edges.size(), 0);
    std::int64_t total = 0;
    // Arrivals count towards the total because each strip also gets an input delay of that length.
    for (const auto a : arrival)
        total += a;
    for (size_t e = 0; e < routing.edges.size(); ++e)
    {
        const auto& edge = routing.edges[e];
        // Each edge waits for the slowest one into the same strip. If strip 0 has 100 samples of
        // latency and strip 1 none, both feeding the master, the edge from 0 gets 0 and the edge
        // from 1 gets 100. It cannot be negative, as the arrival is the maximum of these
        // departures.
        edgeDelay[e] = arrival[(size_t) edge.to] - departure (edge.from);
        total += edgeDelay[e];
    }

    // Both limits are checked before a delay line is made, so a mixer over the limit allocates
    // none.
    if ((std::int64_t) build.maxCompensation < outputLatency)
    {
        snapshot.setError ("Mixer compensation exceeds the two-second safety limit.");
        return;
    }
    // The total is measured in samples per channel: a limit of 96000 allows 1536000 over all lines
    // together.
    if ((std::int64_t) build.maxCompensation * 16 < total)
    {
        snapshot.setError ("Mixer compensation graph exceeds the memory safety limit.");
        return;
    }

    for (size_t k = 0; k < count; ++k)
        snapshot.strips[k].inputDelay = DelayLine::zeroed ((int) arrival[k]);
    for (size_t e = 0; e < routing.edges.size(); ++e)
    {
        const auto& edge = routing.edges[e];
        auto& strip = snapshot.strips[(size_t) edge.from];
        // A send index of -1 selects the serial output's line; otherwise the edge leads back to
        // its own send.
        auto& line = edge.send < 0 ? strip.outputDelay : strip.sends[(size_t) edge.send].delay;
        line = DelayLine::zeroed ((int) edgeDelay[e]);
    }
}
} // namespace

// A missing property reads as 0 dB, and so does a value that is not finite; with a maximum of 6, a
// value of 20 becomes 6.
double clampedDb (const juce::var& value, double minimumDb, double maximumDb)
{
    const auto dB = (double) value;
    return std::isfinite (dB) ? juce::jlimit (minimumDb, maximumDb, dB) : 0.0;
}

void compileMixer (SnapshotBuild& build, PlaybackSnapshot& snapshot)
{
    std::vector<std::pair<int, juce::String>> outputRequests;
    std::vector<std::tuple<int, juce::String, float>> sendRequests;
    compileStrips (build, snapshot, outputRequests, sendRequests);

    // The compile goes on after this error, so the strips still get their active flags.
    if (snapshot.masterIndex < 0)
        snapshot.setError ("The mixer has no Master strip.");
    const auto routing = compileRoutes (build, snapshot, outputRequests, sendRequests);
    if (snapshot.strips.size() > (size_t) maxRealtimeStrips)
        snapshot.setError ("The mixer exceeds the 64-strip realtime safety limit.");
    compileOrder (routing, snapshot);
    compileSoloAndMute (build, routing, snapshot);
    compileLatency (build, routing, snapshot);
}
} // namespace mirelo
