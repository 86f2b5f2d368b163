/*
 * Tests the health store against real files: marks are written by one store, read as raw XML, then
 * loaded by a second store, so that both the file format and the reading of it are checked. Each
 * test has its own temporary folder, removed afterwards. A table of foreign and incomplete files
 * shows what loading keeps and what it drops.
 */
#include "app/engine/scan/PluginHealthStore.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
class PluginHealthStoreTest : public ::testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("health");
    juce::File file = folder.getChildFile ("Corvane").getChildFile ("plugin-health.xml");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (PluginHealthStoreTest, WritesEveryMarkInPlaceAndReadsItBack)
{
    const auto plugin = folder.getChildFile ("A.vst3");
    ASSERT_TRUE (plugin.getChildFile ("Contents").getChildFile ("a.so").create());
    // Five bytes, which the entry's size must later show as 5.
    ASSERT_TRUE (plugin.getChildFile ("Contents").getChildFile ("a.so").replaceWithText ("12345"));
    const auto path = plugin.getFullPathName();
    {
        PluginHealthStore store (file);
        store.beginScan (path);
        // Both marks for this path share one entry, the later replacing the earlier, so with B
        // there are two. No mark clears the in-progress path.
        store.markFailed (path, "no plug-in");
        store.markDenylisted (path, "crashed during scan");
        store.markOk (folder.getChildFile ("B.vst3").getFullPathName());
    }
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("inProgress"), path);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* first = xml->getChildElement (0);
    EXPECT_EQ (first->getAttributeName (0), "path");
    // Attribute positions count here: path comes first and state fourth.
    EXPECT_EQ (first->getAttributeName (3), "state");
    EXPECT_EQ (first->getStringAttribute ("state"), "denylisted");
    EXPECT_EQ (first->getStringAttribute ("size"), "5");
    EXPECT_EQ (first->getStringAttribute ("reason"), "crashed during scan");
    EXPECT_FALSE (xml->getChildElement (1)->hasAttribute ("reason"));

    PluginHealthStore reloaded (file);
    juce::String reason;
    EXPECT_TRUE (reloaded.isDenylisted (path, &reason));
    EXPECT_EQ (reason, "crashed during scan");
    // Taking the path also erases it from the file, so a second take gives nothing.
    EXPECT_EQ (reloaded.takeInProgress(), path);
    EXPECT_FALSE (juce::parseXML (file)->hasAttribute ("inProgress"));
    EXPECT_TRUE (reloaded.takeInProgress().isEmpty());

    // A bundle whose contents change is no longer the plug-in that was denylisted.
    ASSERT_TRUE (plugin.getChildFile ("Contents").getChildFile ("a.so").replaceWithText ("1234567"));
    // Grown from 5 to 7 bytes, the bundle no longer matches its entry.
    EXPECT_FALSE (reloaded.isDenylisted (path));
}

TEST_F (PluginHealthStoreTest, ForeignOrIncompleteFilesLoadAsFarAsTheyAreValid)
{
    struct Case
    {
        const char* label;
        const char* text;
        size_t entries;
    };
    const Case cases[] = {
        { "another root", R"(<pluginList><plugin path="/a" state="ok"/></pluginList>)", 0 },
        { "not XML", "pluginHealth", 0 },
        { "a plugin without path",
          R"(<pluginHealth><plugin state="ok"/><plugin path="/b" state="odd"/></pluginHealth>)", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The store's parent folder does not exist at first, since SetUp creates only the outer
        // one.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (c.text));
        PluginHealthStore store (file);
        ASSERT_EQ (store.getEntries().size(), c.entries);
        if (c.entries == 1)
        {
            // The plug-in without a path is dropped; the one with the unrecognised state "odd" is
            // kept as unknown.
            EXPECT_EQ (store.getEntries()[0].path, "/b");
            EXPECT_EQ (store.getEntries()[0].state, PluginHealthState::unknown);
        }
    }
}
} // namespace
} // namespace mirelo
