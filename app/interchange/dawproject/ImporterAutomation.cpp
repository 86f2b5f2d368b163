/*
 * Turns a Points element aimed at a channel's volume or pan into an automation lane on the
 * matching mixer strip. The Target's parameter id is looked up in the parameters map filled by
 * readChannel, so the project structure must have been read before. Points are converted to ticks
 * and to dB or pan in local vectors, and the document receives them in one go at the end. A lane
 * the import does not support is counted and skipped with true; a bad value or time in a supported
 * one returns false.
 */
#include "app/interchange/dawproject/AutomationRefinement.h"
#include "app/interchange/dawproject/Importer.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"

#include <algorithm>
#include <cmath>

namespace mirelo::dawproject
{
namespace
{
constexpr int laneBudget = 20000;
} // namespace

bool Importer::readPoints (const juce::XmlElement& points, const TimelineScope& scope, juce::String& error)
{
    const auto* target = findChild (points, "Target");
    const auto parameterId =
        target != nullptr ? target->getStringAttribute ("parameter").trim() : juce::String();
    // Ids that readChannel did not register, such as one for a parameter other than volume or pan,
    // are not found here and the lane is counted as left out.
    const auto found = parameters.find (parameterId);
    if (target == nullptr || !target->hasAttribute ("parameter") || found == parameters.end())
    {
        ++report.automationLaneCount;
        return true;
    }
    const auto parameter = found->second;

    // Finds the strip to automate, creating it on demand: the master strip, a folder's group bus,
    // or the strip of the track's arrange track.
    juce::String stripId;
    if (parameter.isMaster)
        stripId = ProjectDocument::findMasterStripId (document.getTree());
    else
    {
        auto* track = findTrack (parameter.trackId, error);
        if (track == nullptr)
            return false;
        if (track->isFolder)
        {
            stripId = ensureGroupBus (*track, error);
            if (stripId.isEmpty())
                return false;
        }
        else
        {
            const auto arrangeTrack = ensureArrangeTrack (*track, error);
            if (!arrangeTrack.isValid())
                return false;
            stripId = arrangeTrack[ids::mixer].toString();
        }
    }
    const auto strip =
        document.getTree().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, stripId);
    if (stripId.isEmpty() || !strip.isValid())
    {
        error = "Automation targets a mixer channel that could not be created.";
        return false;
    }

    const auto volume = parameter.kind == MixerParameterKind::volume;
    const auto unit = keyword (points, "unit");
    // Decibels make sense for volume alone, so a pan lane in "decibel" is skipped like one in an
    // unknown unit.
    const auto linearUnit = unit == "linear" || unit == "normalized" || unit == "percent";
    if (!(linearUnit || (volume && unit == "decibel")))
    {
        ++report.automationLaneCount;
        return true;
    }

    // gathered holds the values to write; linear keeps the unconverted gains of the same points
    // for the refinement after the loop.
    std::vector<automation_curve::Point> gathered;
    std::vector<automation_curve::Point> linear;
    for (const auto* point : points.getChildIterator())
    {
        if (point->isTextElement() || point == target)
            continue;
        // One point of another kind, or with an interpolation other than linear, drops the whole
        // lane. Nothing has been written to the document yet, so there is no half lane to undo.
        if (!isNamed (*point, "RealPoint") ||
            (point->hasAttribute ("interpolation") && keyword (*point, "interpolation") != "linear"))
        {
            ++report.automationLaneCount;
            return true;
        }
        double time = 0.0;
        double value = 0.0;
        if (!readRequiredDouble (*point, "time", time, error) ||
            !readRequiredDouble (*point, "value", value, error))
            return false;
        if (time < 0.0)
        {
            error.clear();
            return false;
        }

        double converted = 0.0;
        double gain = 0.0;
        if (!volume)
        {
            const auto pan = panFromUnit (unit, value);
            if (!pan.has_value())
            {
                error = "A pan automation point is outside its declared range.";
                return false;
            }
            converted = *pan;
        }
        else if (linearUnit)
        {
            if (value < 0.0)
            {
                error = "A volume automation point has a negative linear value.";
                return false;
            }
            // 50 percent becomes gain 0.5, about -6 dB. The gain itself is not capped; the
            // conversion holds the dB value between -60 and 12.
            gain = unit == "percent" ? value / 100.0 : value;
            converted = linearToDecibelsClamped (gain, -60.0, 12.0);
        }
        else
            converted = juce::jlimit (-60.0, 12.0, value);

        const auto tick = timeToTicks (scope, scope.unit, time);
        if (!std::isfinite (tick) || tick < 0.0 || tick > 9.2233720368547758e18)
        {
            error = "Automation contains an out-of-range time.";
            return false;
        }
        // The range check lets 2^63 through, which does not fit a juce::int64. The cap is the next
        // lower double, 2^63 - 1024, so the cast stays defined.
        const auto rounded =
            static_cast<juce::int64> (juce::jmin (roundHalfAway (tick), 9.2233720368547748e18));
        gathered.push_back ({ rounded, converted });
        if (volume && linearUnit)
            linear.push_back ({ rounded, gain });
    }
    if (gathered.empty())
        return true;

    // A straight line in gain is a curve in dB. Halfway from gain 1 to 0 lies 0.5, about -6 dB,
    // whereas a line from 0 to -60 dB would pass through -30. The refinement therefore works from
    // the gains and replaces the directly converted points; a single point has no line to follow.
    if (volume && linearUnit && linear.size() >= 2)
    {
        // The stable sort keeps points on the same tick in file order, so a sudden jump keeps its
        // direction.
        std::stable_sort (linear.begin(), linear.end(),
                          [] (const auto& x, const auto& y) { return x.tick < y.tick; });
        gathered = dbAutomationFromLinear (linear, -60.0, 12.0, laneBudget);
    }

    // The strip id is percent-encoded so that a slash inside it cannot add a segment to the path.
    const auto path = "mixer/" + juce::String (percentEncodePathSegment (stripId.toStdString())) +
                      (volume ? "/gain" : "/pan");
    // applyStripSettings leaves a zero gain or pan unset, hence the 0.0 fallback for the lane's
    // initial value.
    const auto initial = static_cast<double> (strip.getProperty (volume ? ids::gain : ids::pan, 0.0));
    auto lane = document.addAutomationLane (path, volume ? "Volume" : "Pan", initial, {});
    if (!lane.isValid() || !document.replaceLanePoints (lane, gathered, "Import DAWproject automation"))
    {
        error = "A supported mixer automation lane could not be imported.";
        return false;
    }
    ++report.mixerLaneCount;
    return true;
}
} // namespace mirelo::dawproject
