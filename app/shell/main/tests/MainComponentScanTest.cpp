#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/engine/scan/PluginDenylist.h"

#include <cstdlib>

namespace mirelo::testing
{
namespace
{
/** The suite's Gain bundle in a folder of its own, the one the main component's scan is told to
    look in; gone afterwards. */
struct GainOnTheScanPath
{
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("plugins-under-test");
    juce::File bundle = folder.getChildFile ("Corvane Gain.vst3");
    GainOnTheScanPath()
    {
        folder.createDirectory();
        juce::File (CORVANE_GAIN_BUNDLE).copyDirectoryTo (bundle);
    }
    ~GainOnTheScanPath() { folder.deleteRecursively(); }
};

std::unique_ptr<MainComponent> startMain (const GainOnTheScanPath& gain)
{
    return std::make_unique<MainComponent> (onlyIn (gain.folder), std::make_unique<QueuedDialogs>());
}

bool waitForScan (MainComponent& main)
{
    // The worker process describes the bundle, which takes longer than a message round.
    for (int i = 0; i < 12 && main.isScanRunning(); ++i)
        runMessagesUntil ([&] { return !main.isScanRunning(); });
    return !main.isScanRunning();
}
} // namespace

TEST (MainScan, AskedForOrWithASavedListTheStartScansWithThisExecutableAndSavesTheList)
{
    const GainOnTheScanPath gain;
    ASSERT_TRUE (gain.bundle.isDirectory());
    const auto list = knownPluginsFile();
    const auto bundlePath = gain.bundle.getFullPathName();

    struct Case
    {
        const char* scanVariable;
        bool savedListBefore;
    };
    for (const auto& c : { Case { "1", false }, Case { nullptr, true } })
    {
        SCOPED_TRACE (c.savedListBefore ? "saved list" : "CORVANE_SCAN=1");
        list.deleteFile();
        if (c.savedListBefore)
            list.replaceWithText ("<KNOWNPLUGINS/>");
        if (c.scanVariable != nullptr)
            ::setenv ("CORVANE_SCAN", c.scanVariable, 1);
        else
            ::unsetenv ("CORVANE_SCAN");

        auto main = startMain (gain);
        ASSERT_TRUE (main->isScanRunning());
        main->startPluginScan(); // a second start while one runs changes nothing
        EXPECT_TRUE (main->isScanRunning());
        ASSERT_TRUE (waitForScan (*main));

        EXPECT_TRUE (list.loadFileAsString().contains (bundlePath)) << list.loadFileAsString();
        const auto& known = main->getPluginHost().getKnownPlugins();
        ASSERT_EQ (known.getNumTypes(), 1);
        EXPECT_EQ (known.getTypes()[0].name, "Corvane Gain");
        // Whatever the user's or the machine's plug-in folders hold, only the one folder was scanned.
        const PluginHealthStore health (pluginHealthFile());
        for (const auto& entry : health.getEntries())
            EXPECT_TRUE (juce::File (entry.path).isAChildOf (gain.folder)) << "scanned " << entry.path;

        // Finished, a scan can start again; with the list up to date it ends at once.
        list.deleteFile();
        main->startPluginScan();
        EXPECT_TRUE (waitForScan (*main));
        EXPECT_TRUE (list.loadFileAsString().contains (bundlePath));
    }
    ::unsetenv ("CORVANE_SCAN");
    list.deleteFile();
}
} // namespace mirelo::testing
