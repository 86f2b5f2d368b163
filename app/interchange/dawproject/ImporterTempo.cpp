/*
 * Sets the song's starting tempo and time signature, then turns their automation into tick-based
 * changes under the document's TIMEBASE node. Automation points at song start replace the
 * transport's values, so readTransport has to run first. Both automation readers follow one path:
 * parse and check, stable-sort by time, settle the value at song start, convert to ticks and write
 * only real changes. The tempo reader also fills timeBase.steps, the importer's own tempo map in
 * beats. Failure is a false return, and document edits made before it stay in place.
 */
#include "app/interchange/dawproject/Importer.h"

#include "app/project/document/ProjectIds.h"

#include <algorithm>
#include <cmath>

namespace mirelo::dawproject
{
namespace
{
// Counts entries after ramps are expanded, so a single ramp can use up to 64 of them.
constexpr int maxTempoEntries = 20000;
constexpr int maxRampSteps = 64;

bool validTempo (double bpm)
{
    // Both bounds are inclusive, and NaN fails the comparisons, so it is refused as well.
    return bpm >= 20.0 && bpm <= 999.0;
}

bool validSignature (int numerator, int denominator)
{
    // 7/8 passes, while 4/32 and 33/4 are refused.
    return numerator >= 1 && numerator <= 32 &&
           (denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8 ||
            denominator == 16);
}

bool atSongStart (double time)
{
    return std::abs (time) <= 1e-9;
}

// One automation point. With hold set, bpm lasts until the next point; otherwise the tempo ramps
// linearly towards it.
struct TempoPoint
{
    double time = 0.0; ///< beats or seconds, as the timeline counts
    double bpm = 0.0;
    bool hold = false;
};
} // namespace

// A missing Transport, Tempo or TimeSignature is accepted and leaves the current values alone.
bool Importer::readTransport (const juce::XmlElement& project, juce::String& error)
{
    const auto* transport = findChild (project, "Transport");
    if (transport == nullptr)
        return true;

    if (const auto* tempo = findChild (*transport, "Tempo"))
    {
        double bpm = 0.0;
        if (tempo->getStringAttribute ("unit").trim() == "bpm" &&
            !readRequiredDouble (*tempo, "value", bpm, error))
            return false;
        // With a missing or different unit the value is never parsed, so the unit is tested again
        // here and gives the range message.
        if (tempo->getStringAttribute ("unit").trim() != "bpm" || !validTempo (bpm))
        {
            error = juce::String::fromUTF8 ("The initial DAWproject tempo is outside Corvane's 20\xe2\x80\x93"
                                            "999 BPM range.");
            return false;
        }
        timeBase.initialBpm = bpm;
        document.setBpm (bpm);
    }

    if (const auto* signature = findChild (*transport, "TimeSignature"))
    {
        int num = 0;
        int den = 0;
        if (!readRequiredInt (*signature, "numerator", num, error) ||
            !readRequiredInt (*signature, "denominator", den, error))
            return false;
        if (!validSignature (num, den))
        {
            error = "The initial DAWproject time signature is not supported by Corvane.";
            return false;
        }
        // Also the baseline that readTimeSignatureAutomation compares its points with.
        numerator = num;
        denominator = den;
        document.setTimeSignature (num, den);
    }
    return true;
}

bool Importer::readTimelineAutomation (const juce::XmlElement& project, juce::String& error)
{
    const auto* arrangement = findChild (project, "Arrangement");
    if (arrangement == nullptr)
        return true;
    // Tempo goes first, because signature points on a seconds timeline are placed with
    // secondsToTicks, which depends on the tempo.
    if (const auto* tempo = findChild (*arrangement, "TempoAutomation"))
        if (!readTempoAutomation (*tempo, error))
            return false;
    if (const auto* signature = findChild (*arrangement, "TimeSignatureAutomation"))
        return readTimeSignatureAutomation (*signature, error);
    return true;
}

// Works in stages: points as read, list in beats, expanded with ramps cut into steps, then ticks
// reduced to real changes. A constant tempo leaves timeBase.steps empty, which readClip and
// readWarps take to mean one tempo for the whole song.
bool Importer::readTempoAutomation (const juce::XmlElement& automation, juce::String& error)
{
    auto unit = TimeUnit::Beats;
    if (!readTimeUnit (automation, "timeUnit", TimeUnit::Beats, unit, error))
        return false;

    std::vector<TempoPoint> points;
    for (const auto* child : automation.getChildIterator())
    {
        if (!isNamed (*child, "RealPoint"))
            continue;
        TempoPoint point;
        if (!readRequiredDouble (*child, "time", point.time, error) ||
            !readRequiredDouble (*child, "value", point.bpm, error))
            return false;
        if (point.time < 0.0 || !validTempo (point.bpm))
        {
            error = "Tempo automation contains an invalid point.";
            return false;
        }
        point.hold = keyword (*child, "interpolation") == "hold";
        points.push_back (point);
    }
    // Stable, so points sharing a time keep their file order and the last one wins when ticks are
    // merged below.
    std::stable_sort (points.begin(), points.end(),
                      [] (const auto& a, const auto& b) { return a.time < b.time; });

    // A reference, so assigning to it updates the importer's starting tempo too.
    auto& initial = timeBase.initialBpm;
    if (!points.empty() && atSongStart (points.front().time))
    {
        initial = points.front().bpm;
        document.setBpm (initial);
    }
    // Points of 120 and 125 BPM that both sit at time 0 are refused. The same pair at a later time
    // is a jump and passes.
    for (const auto& point : points)
        if (atSongStart (point.time) && std::abs (point.bpm - initial) > 1e-6)
        {
            error = "Tempo automation has conflicting points at song start.";
            return false;
        }

    // Positions in beats. A seconds timeline is measured segment by segment: a held segment at
    // its own tempo, a linear ramp at the mean of its two tempi, which is where the ramp's
    // beats actually fall.
    std::vector<TempoPoint> list;
    // Without a point at the start, the initial tempo is held up to the first point instead of
    // ramping into it.
    if (points.empty() || !atSongStart (points.front().time))
        list.push_back ({ 0.0, initial, true });
    double beats = 0.0;
    // Stays in the timeline's own unit, unlike list, because the seconds branch needs elapsed
    // seconds.
    TempoPoint previous { 0.0, initial, true };
    for (const auto& point : points)
    {
        if (unit == TimeUnit::Beats)
            beats = point.time;
        else
        {
            // Over 4 seconds from 120 to 60 BPM, a ramp covers 4 * 90 / 60 = 6 beats and a hold 4
            // * 120 / 60 = 8.
            const auto bpm = previous.hold ? previous.bpm : (previous.bpm + point.bpm) / 2.0;
            beats += (point.time - previous.time) * bpm / 60.0;
        }
        // Beyond the last tick the step count and tick conversions below overflow.
        if (!(beats * importPpq <= longestTick))
        {
            error = "Tempo automation contains an invalid point.";
            return false;
        }
        list.push_back ({ beats, point.bpm, point.hold });
        previous = point;
    }

    std::vector<std::pair<double, double>> expanded;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& entry = list[i];
        expanded.emplace_back (entry.time, entry.bpm);
        if (i + 1 < list.size() && !entry.hold && std::abs (list[i + 1].bpm - entry.bpm) > 1e-6)
        {
            const auto& next = list[i + 1];
            const auto span = next.time - entry.time;
            // Four steps per beat, at most 64. A 2-beat ramp from 120 to 140 gives count 8: seven
            // entries from 122.5 to 137.5 are added here, and 140 comes with the next point. A
            // zero span gives count 1 and stays a plain jump.
            const auto count = juce::jlimit (1, maxRampSteps, static_cast<int> (std::ceil (4.0 * span)));
            for (int k = 1; k < count; ++k)
                expanded.emplace_back (entry.time + k * span / count,
                                       entry.bpm + (next.bpm - entry.bpm) * k / count);
            report.tempoRampsConverted = true;
        }
        if (static_cast<int> (expanded.size()) > maxTempoEntries)
        {
            error = "Tempo automation has too many points.";
            return false;
        }
    }

    std::vector<std::pair<juce::int64, double>> ticks;
    for (const auto& [position, bpm] : expanded)
    {
        const auto tick = std::llround (position * importPpq);
        // One tick can hold only one tempo, so the later entry replaces the earlier.
        if (!ticks.empty() && ticks.back().first == tick)
            ticks.back().second = bpm;
        else
            ticks.emplace_back (tick, bpm);
    }
    std::vector<std::pair<juce::int64, double>> kept;
    // Compared with the last kept entry, so 120, 120, 130 shrinks to 120, 130.
    for (const auto& entry : ticks)
        if (kept.empty() || std::abs (entry.second - kept.back().second) > 1e-6)
            kept.push_back (entry);
    if (kept.empty())
        return true;
    kept.front().first = 0;

    // A ValueTree is a shared handle, so appending to this local edits the document. The member
    // timeBase is separate and receives the same changes in beats.
    auto timebase = document.getTree().getChildWithName (ids::TIMEBASE);
    timeBase.steps.clear();
    // Entry 0 is the starting tempo, not a change, so it gets no node.
    for (size_t i = 1; i < kept.size(); ++i)
    {
        juce::ValueTree node (ids::TEMPO);
        node.setProperty (ids::tick, kept[i].first, nullptr);
        node.setProperty (ids::bpm, kept[i].second, nullptr);
        timebase.appendChild (node, nullptr);
        timeBase.steps.emplace_back (static_cast<double> (kept[i].first) / importPpq, kept[i].second);
    }
    // A non-empty map begins at beat 0, so each position from there on has a step at or before it.
    if (!timeBase.steps.empty())
        timeBase.steps.insert (timeBase.steps.begin(), { 0.0, kept.front().second });
    report.tempoChangeCount = static_cast<int> (kept.size()) - 1;
    return true;
}

bool Importer::readTimeSignatureAutomation (const juce::XmlElement& automation, juce::String& error)
{
    auto unit = TimeUnit::Beats;
    if (!readTimeUnit (automation, "timeUnit", TimeUnit::Beats, unit, error))
        return false;

    struct SignaturePoint
    {
        double time = 0.0;
        int numerator = 4;
        int denominator = 4;
    };
    std::vector<SignaturePoint> points;
    for (const auto* child : automation.getChildIterator())
    {
        if (!isNamed (*child, "TimeSignaturePoint"))
            continue;
        SignaturePoint point;
        if (!readRequiredDouble (*child, "time", point.time, error) ||
            !readRequiredInt (*child, "numerator", point.numerator, error) ||
            !readRequiredInt (*child, "denominator", point.denominator, error))
            return false;
        if (point.time < 0.0 || !validSignature (point.numerator, point.denominator))
        {
            error = "Time-signature automation contains an invalid point.";
            return false;
        }
        points.push_back (point);
    }
    std::stable_sort (points.begin(), points.end(),
                      [] (const auto& a, const auto& b) { return a.time < b.time; });

    // Replaces the transport's signature before the conflict test, so further points at the start
    // have to agree with this one.
    if (!points.empty() && atSongStart (points.front().time))
    {
        numerator = points.front().numerator;
        denominator = points.front().denominator;
        document.setTimeSignature (numerator, denominator);
    }
    for (const auto& point : points)
        if (atSongStart (point.time) && (point.numerator != numerator || point.denominator != denominator))
        {
            error = "Time-signature automation has conflicting points at song start.";
            return false;
        }

    std::vector<std::pair<juce::int64, SignaturePoint>> placed;
    for (const auto& point : points)
    {
        const auto position = unit == TimeUnit::Beats ? point.time * importPpq : secondsToTicks (point.time);
        // The negated test also catches NaN, before llround gets a value it cannot convert.
        if (!(position <= longestTick))
        {
            error = "Time-signature automation contains an invalid point.";
            return false;
        }
        const auto tick = std::llround (position);
        if (!placed.empty() && placed.back().first == tick)
            placed.back().second = point;
        else
            placed.emplace_back (tick, point);
    }

    auto timebase = document.getTree().getChildWithName (ids::TIMEBASE);
    // Tracks the signature in force so that repeats are dropped: 4/4 at the start, then 3/4 at
    // beats 4 and 8, writes one node, at beat 4.
    auto running = std::make_pair (numerator, denominator);
    for (const auto& [tick, point] : placed)
    {
        const auto pair = std::make_pair (point.numerator, point.denominator);
        if (tick == 0)
            running = pair;
        else if (pair != running)
        {
            juce::ValueTree node (ids::TIMESIG);
            node.setProperty (ids::tick, tick, nullptr);
            node.setProperty (ids::num, point.numerator, nullptr);
            node.setProperty (ids::den, point.denominator, nullptr);
            timebase.appendChild (node, nullptr);
            ++report.timeSignatureChangeCount;
            running = pair;
        }
    }
    return true;
}
} // namespace mirelo::dawproject
