#pragma once

// Archives the DAWproject export writes, for the import's fuzzers to start from.

#include "app/interchange/DawProjectInterop.h"
#include "app/project/document/ProjectDocument.h"
#include "testing/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace mirelo::testing
{
/** Two tracks, a looped pattern with notes and a pan automation lane. */
inline juce::ValueTree seedProject()
{
    ProjectDocument document ("Seed \"One\"");
    auto keys = document.appendArrangeTrack ("Keys", {});
    document.appendArrangeTrack ("Bass & <Low>", {});
    auto pattern = document.addPattern ("pat-1", "Riff", 3840, {});
    auto part = document.findOrAddPart (pattern, "ch-pat-1");
    document.addNote (part, 0, 240, 60, 100);
    document.addNote (part, 960, 480, 64, 90);
    document.addPatternClip (keys, "pat-1", 0, 7680, true);
    document.addAutomationLane ("mixer/mix-master/pan", {}, 0.0, {});
    return document.getTree();
}

/** Exports the seed project and an empty one; fails the seed run when either is refused. */
inline juce::Array<juce::File> exportedSeedArchives()
{
    juce::Array<juce::File> archives;
    const std::pair<const char*, juce::ValueTree> projects[] = {
        { "seed.dawproject", seedProject() },
        { "empty.dawproject", ProjectDocument ("Empty").getTree() },
    };
    for (const auto& [name, project] : projects)
    {
        DawProjectExportResult result;
        const auto target = corvane::testing::scratchFile (name);
        dawproject::exportToFile (result, project, {}, target, "0.3.0");
        if (!result.ok)
        {
            std::fprintf (stderr, "the seed %s was not exported: %s\n", name, result.message.toRawUTF8());
            std::exit (1);
        }
        archives.add (target);
    }
    return archives;
}

/** A fresh scratch file for the fuzzed archive, one name per process. */
inline juce::File fuzzedArchive()
{
    return corvane::testing::scratchFile ("fuzz.dawproject");
}

/** The staging folder the import writes its media into, emptied before each run. */
inline juce::File freshStaging()
{
    const auto staging = corvane::testing::scratchFile ("staging");
    staging.deleteRecursively();
    staging.createDirectory();
    return staging;
}
} // namespace mirelo::testing
