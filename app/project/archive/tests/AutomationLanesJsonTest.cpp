/*
 * Covers both directions between the AUTOMATION tree and its JSON form. The writer is compared as
 * exact text and the reader by the tree it builds, where an invalid tree means that the whole file
 * was refused. Each direction has its own data, so a fault in one cannot hide a fault in the
 * other.
 */
#include "app/project/archive/AutomationLanesJson.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectTree.h"

#include <limits>

namespace mirelo
{
namespace
{
using testing::withChildren;

// The tick is held as juce::int64, the type the reader produces too.
juce::ValueTree point (juce::int64 tick, double value)
{
    return juce::ValueTree (ids::POINT)
        .setProperty (ids::tick, tick, nullptr)
        .setProperty (ids::value, value, nullptr);
}

TEST (AutomationLanesJson, WritesNamesWhenGivenAndEnabledOnlyWhenOff)
{
    auto project = makeDefaultProjectTree ("Untitled");
    auto automation = project.getChildWithName (ids::AUTOMATION);
    // The CC child among the points must leave no trace in the output. This lane shows that
    // enabled is left out when true, the next one that name is left out when absent.
    automation.appendChild (withChildren (juce::ValueTree (ids::LANE)
                                              .setProperty (ids::target, "mixer/mix-master/gain", nullptr)
                                              .setProperty (ids::name, "Level", nullptr)
                                              .setProperty (ids::enabled, true, nullptr),
                                          { point (0, -6.0), juce::ValueTree (ids::CC), point (960, 0.5) }),
                            nullptr);
    automation.appendChild (withChildren (juce::ValueTree (ids::LANE)
                                              .setProperty (ids::target, "mixer/mix-master/pan", nullptr)
                                              .setProperty (ids::enabled, false, nullptr),
                                          { point (10, 0.0) }),
                            nullptr);

    // Compared as one line of text, so key order and number form count as well: name and enabled
    // stand before points, and whole values keep their decimal, as in 0.0.
    EXPECT_EQ (
        juce::JSON::toString (automationToJson (project), true),
        R"({"lanes": [{"target": "mixer/mix-master/gain", "name": "Level", "points": [{"tick": 0, "value": -6.0}, )"
        R"({"tick": 960, "value": 0.5}]}, {"target": "mixer/mix-master/pan", "enabled": false, "points": )"
        R"([{"tick": 10, "value": 0.0}]}]})");
}

TEST (AutomationLanesJson, ReadsLanesAndClampsStripGain)
{
    const auto automation = automationFromJson (juce::JSON::parse (
        R"({"lanes": [{"target": "mixer/m/gain", "name": "L", "points": [{"tick": 0, "value": 20}, {"tick": 5, "value": -100}]},
                      {"target": "mixer/m/pan", "enabled": false, "points": [{"tick": 0, "value": 20}]}]})"));
    ASSERT_TRUE (automation.isValid());
    ASSERT_EQ (automation.getNumChildren(), 2);
    // Only the gain lane is limited, to the range -60 to 12: 20 becomes 12 and -100 becomes -60,
    // whereas the pan lane keeps its 20. A lane that does not mention enabled is on.
    const auto gain = automation.getChild (0);
    EXPECT_EQ (gain[ids::name].toString(), "L");
    EXPECT_TRUE (static_cast<bool> (gain[ids::enabled]));
    EXPECT_EQ (static_cast<double> (gain.getChild (0)[ids::value]), 12.0);
    EXPECT_EQ (static_cast<double> (gain.getChild (1)[ids::value]), -60.0);
    // The parser gives a small number such as 5 as an int, so the reader has to widen it.
    EXPECT_TRUE (gain.getChild (1)[ids::tick].isInt64());
    const auto pan = automation.getChild (1);
    EXPECT_FALSE (static_cast<bool> (pan[ids::enabled]));
    EXPECT_EQ (static_cast<double> (pan.getChild (0)[ids::value]), 20.0);
}

TEST (AutomationLanesJson, RefusesFilesThatBreakARule)
{
    // An empty list of lanes is valid, but one bad lane or point refuses the whole file, even
    // beside a good lane as in the last row. 1e999 stands for a value beyond the range of a
    // double.
    const std::pair<const char*, bool> cases[] = {
        { R"({"lanes": []})", true },
        { R"({"lanes": {}})", false },
        { R"([])", false },
        { R"({"lanes": [5]})", false },
        { R"({"lanes": [{"target": "", "points": [{"tick": 0, "value": 0}]}]})", false },
        { R"({"lanes": [{"target": "a", "points": []}]})", false },
        { R"({"lanes": [{"target": "a", "points": [{"tick": 0}]}]})", false },
        { R"({"lanes": [{"target": "a", "points": [{"value": 0}]}]})", false },
        { R"({"lanes": [{"target": "a", "points": [{"tick": -1, "value": 0}]}]})", false },
        { R"({"lanes": [{"target": "a", "points": [{"tick": 0, "value": 1e999}]}]})", false },
        { R"({"lanes": [{"target": "a", "points": [{"tick": 0, "value": 0}]}, {"target": "a", "points": [{"tick": 0, "value": 0}]}]})",
          false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (automationFromJson (juce::JSON::parse (juce::String (text))).isValid(), valid) << text;

    // JSON has no way to write NaN, so the objects are built by hand. Each raw pointer passes to a
    // var, which counts references and frees the object.
    auto* point = new juce::DynamicObject();
    point->setProperty (ids::tick, 0);
    point->setProperty (ids::value, std::numeric_limits<double>::quiet_NaN());
    auto* lane = new juce::DynamicObject();
    lane->setProperty (ids::target, "a");
    lane->setProperty ("points", juce::Array<juce::var> { juce::var (point) });
    auto* file = new juce::DynamicObject();
    file->setProperty ("lanes", juce::Array<juce::var> { juce::var (lane) });
    EXPECT_FALSE (automationFromJson (juce::var (file)).isValid()) << "NaN value";
}
} // namespace
} // namespace mirelo
