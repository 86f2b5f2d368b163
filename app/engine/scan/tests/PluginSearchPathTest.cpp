#include "app/engine/scan/PluginSearchPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirelo
{
namespace
{
/** HOME pointed at a fresh folder for the scope, then back. */
struct TemporaryHome
{
    juce::File folder = juce::File::createTempFile ("home");
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    TemporaryHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
};

// Only the folders are read here, never what they hold: the machine's own stay unscanned.
TEST (ApplicationPluginSearchPath, LooksInTheUsersAndTheMachinesVst3Folders)
{
    const TemporaryHome home;
    juce::VST3PluginFormat vst3;
    const auto path = applicationPluginSearchPath (vst3);
    juce::Array<juce::File> folders;
    for (int i = 0; i < path.getNumPaths(); ++i)
        folders.add (path[i]);
    EXPECT_EQ (folders,
               (juce::Array<juce::File> { home.folder.getChildFile (".vst3"), juce::File ("/usr/lib/vst3"),
                                          juce::File ("/usr/local/lib/vst3") }));
}
} // namespace
} // namespace mirelo
