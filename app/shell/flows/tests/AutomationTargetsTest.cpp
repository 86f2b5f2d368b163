/*
 * Tests which automation targets a track is offered: parameters of the inserts on its mixer strip,
 * of the channels routed to that strip, and of channels played by its pattern clips. Small
 * hand-built project trees go in together with a fake device factory that supplies parameter lists
 * by node id. The results are flattened into text lines, so one comparison checks path, label,
 * default value, owner and order together.
 */
#include "app/shell/flows/AutomationTargets.h"

#include "app/engine/pool/DeviceFactory.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

#include <map>

namespace mirelo
{
namespace
{
// A device that does nothing but report a fixed parameter list, which is the part of a device
// these tests vary.
class ParameterDevice final : public Device
{
public:
    explicit ParameterDevice (std::vector<DeviceParameter> parameterList)
        : list (std::move (parameterList))
    {
    }
    void prepare (double, int) override {}
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    int latencySamples() const override { return 0; }
    void setParameter (int, float) override {}
    void setParameterFromAutomation (int, float) override {}
    bool isBuiltIn() const override { return false; }
    void setPlayHeadInfo (const PlayHeadInfo&) override {}
    std::vector<DeviceParameter> parameters() const override { return list; }

private:
    std::vector<DeviceParameter> list;
};

/** Devices by node id; a node without an entry failed to load. Counts every request. */
class FakeDevices final : public DeviceFactory
{
public:
    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        return find (channel);
    }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override { return find (insert); }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree&) override { return {}; }

    void add (const juce::String& id, std::vector<DeviceParameter> list)
    {
        devices[id] = std::make_shared<ParameterDevice> (std::move (list));
    }

    int requests = 0;

private:
    // Requests are counted before the lookup, so a node without a device counts too. An unknown id
    // gives null, which is how a plugin that failed to load appears to the caller.
    std::shared_ptr<Device> find (const juce::ValueTree& node)
    {
        ++requests;
        const auto it = devices.find (node[ids::id].toString());
        return it == devices.end() ? nullptr : it->second;
    }

    std::map<juce::String, std::shared_ptr<Device>> devices;
};

// Builds a tree node in one expression. Properties are set without an undo manager, as these trees
// have no history.
juce::ValueTree node (const juce::Identifier& type,
                      std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree tree (type);
    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);
    return tree;
}

struct Fixture
{
    juce::ValueTree project { ids::PROJECT };
    // The id holds a space and a slash on purpose. Both must be escaped in a target path, as
    // "a%20b%2Fc", or the slash would split the id into two path parts.
    juce::ValueTree strip = node (ids::MIXTRACK, { { ids::id, "a b/c" } });
    juce::ValueTree channels { ids::CHANNELS };
    juce::ValueTree patterns { ids::PATTERNS };
    juce::ValueTree track = node (ids::ARRTRACK, { { ids::mixer, "a b/c" } });
    FakeDevices devices;

    // A ValueTree is a handle to a shared node, so whatever a test later appends to strip,
    // channels or patterns is also seen through project. The track stays outside the project and
    // is passed on its own.
    Fixture()
    {
        juce::ValueTree mixer (ids::MIXER);
        mixer.appendChild (strip, nullptr);
        project.appendChild (mixer, nullptr);
        project.appendChild (channels, nullptr);
        project.appendChild (patterns, nullptr);
    }

    // Writes one line per choice in the form path | label | default | owner, keeping the order in
    // which the choices were returned.
    juce::StringArray paths()
    {
        juce::StringArray out;
        for (const auto& choice : automationChoicesFor (project, track, devices))
            out.add (choice.targetPath + " | " + choice.label + " | " + juce::String (choice.defaultValue) +
                     " | " + choice.ownerId);
        return out;
    }
};

TEST (AutomationTargets, InsertPositionsCountOnlyInsertsAndSurviveAFailedDevice)
{
    Fixture f;
    f.strip.appendChild (node (ids::INSERT, { { ids::id, "failed" }, { ids::uid, "x" } }), nullptr);
    f.strip.appendChild (node (juce::Identifier ("SEND"), { { ids::id, "send" } }), nullptr);
    f.strip.appendChild (node (ids::INSERT, { { ids::id, "eq" }, { ids::name, "EQ" } }), nullptr);
    f.strip.appendChild (node (ids::INSERT, { { ids::id, "nameless" }, { ids::uid, "vst3-Comp" } }), nullptr);
    // Defaults outside 0 to 1 are clamped, so 1.7 becomes 1 and -0.2 becomes 0. The parameter with
    // index -1 cannot be addressed and is left out.
    f.devices.add ("eq", { { 0, "Low", 1.7f }, { -1, "hidden", 0.5f }, { 3, "High", -0.2f } });
    f.devices.add ("nameless", { { 2, "Ratio", 0.25f } });

    // The failed insert still takes position 0 while the send takes none, so EQ is 1 and the last
    // insert is 2. If a failed device were skipped in the count, saved paths would point at the
    // wrong insert. An insert without a name is labelled with its uid.
    EXPECT_EQ (f.paths(), juce::StringArray (
                              { "mixer/a%20b%2Fc/insert/1/param/0 | EQ - Low | 1 | eq",
                                "mixer/a%20b%2Fc/insert/1/param/3 | EQ - High | 0 | eq",
                                "mixer/a%20b%2Fc/insert/2/param/2 | vst3-Comp - Ratio | 0.25 | nameless" }));
}

TEST (AutomationTargets, ChannelsOfTheStripThenOfThePatternClipsEachOnce)
{
    Fixture f;
    // bass is routed to another strip and can be reached only through the pattern, while keys can
    // be reached both ways.
    f.channels.appendChild (node (ids::CHANNEL, { { ids::id, "bass" }, { ids::mixer, "other" } }), nullptr);
    f.channels.appendChild (
        node (ids::CHANNEL, { { ids::id, "keys" }, { ids::name, "Keys" }, { ids::mixer, "a b/c" } }),
        nullptr);
    auto pattern = node (ids::PATTERN, { { ids::id, "p1" } });
    pattern.appendChild (node (ids::PART, { { ids::channel, "bass" } }), nullptr);
    pattern.appendChild (node (ids::PART, { { ids::channel, "keys" } }), nullptr);
    // This part refers to a channel that does not exist and must be passed over.
    pattern.appendChild (node (ids::PART, { { ids::channel, "gone" } }), nullptr);
    f.patterns.appendChild (pattern, nullptr);
    f.track.appendChild (node (ids::ITEM, { { ids::itemType, "pattern" }, { ids::ref, "p1" } }), nullptr);
    // An audio item with the same ref must not be followed as if it were a pattern.
    f.track.appendChild (node (ids::ITEM, { { ids::itemType, "audio" }, { ids::ref, "p1" } }), nullptr);
    f.devices.add ("bass", { { 0, "Cutoff", 0.5f } });
    f.devices.add ("keys", { { 1, "Tone", 0.75f } });

    // keys comes first because it is on the track's strip, although bass precedes it in the
    // channel list, and its part in the pattern does not add it again. bass has no name, so its id
    // is the label.
    EXPECT_EQ (f.paths(), juce::StringArray ({ "channel/keys/param/1 | Keys - Tone | 0.75 | keys",
                                               "channel/bass/param/0 | bass - Cutoff | 0.5 | bass" }));
}

TEST (AutomationTargets, NodesOtherThanATrackGiveNothingWithoutAskingForDevices)
{
    Fixture f;
    f.strip.appendChild (node (ids::INSERT, { { ids::id, "eq" } }), nullptr);
    f.devices.add ("eq", { { 0, "Low", 0.5f } });
    // The clip carries the same mixer property as a track, so its node type alone has to rule it
    // out.
    const auto clip = node (ids::ITEM, { { ids::mixer, "a b/c" } });

    EXPECT_TRUE (automationChoicesFor (f.project, clip, f.devices).empty());
    // Making a device can be costly, so the type must be checked before the factory is asked for
    // anything.
    EXPECT_EQ (f.devices.requests, 0);
}
} // namespace
} // namespace mirelo
