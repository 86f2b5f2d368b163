#include "app/views/plugin/PluginDescriptionCache.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::PluginDescription effectNamed (const juce::String& name, int uniqueId, const juce::String& path)
{
    juce::PluginDescription description;
    description.pluginFormatName = "VST3";
    description.name = name;
    description.fileOrIdentifier = path;
    description.uniqueId = uniqueId;
    return description;
}

TEST (PluginDescriptionCache, SearchesTheListOncePerIdUntilTheListChanges)
{
    juce::KnownPluginList list;
    const auto verb = effectNamed ("Room Verb", 0x3c4d, "/a/Room Verb.vst3");
    list.addType (verb);
    PluginDescriptionCache cache;

    struct Case
    {
        juce::String id;
        bool found;
    };
    const Case cases[] = {
        { verb.createIdentifierString(), true },
        { "VST3-Room Verb-1a2b-3c4d", true }, // saved on another path: same format, name and id
        { "VST3-Room Verb-1a2b-9999", false },
        { "builtin:gain", false },
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases)
            EXPECT_EQ (cache.find (list, c.id).has_value(), c.found) << c.id;
    EXPECT_EQ (cache.searches(), 4);

    // A newly scanned plug-in is found before the list's change message arrives.
    list.addType (effectNamed ("Plate", 0x77, "/a/Plate.vst3"));
    EXPECT_TRUE (cache.find (list, "VST3-Plate-ffff-77").has_value());
    EXPECT_EQ (cache.find (list, "VST3-Plate-ffff-77")->name, "Plate");
}
} // namespace
} // namespace mirelo
