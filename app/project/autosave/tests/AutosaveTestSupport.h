#pragma once

#include "app/project/archive/ProjectArchive.h"
#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/RecoverySidecar.h"
#include "app/project/document/ProjectTree.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
constexpr juce::int64 dayMs = 86400000;

/** An empty folder under the sandboxed temporary folder. */
inline juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** A readable project archive of a default project with that title, dated as given. */
inline juce::File writeProjectFile (const juce::File& file, const juce::String& title, juce::Time modified)
{
    EXPECT_TRUE (writeProjectArchive (makeDefaultProjectTree (title), file, {}, nullptr))
        << file.getFullPathName();
    file.setLastModificationTime (modified);
    return file;
}

/** An autosave with its sidecar naming the original (empty: a project never saved). */
inline juce::File writeAutosave (const juce::File& folder, const juce::String& name,
                                 const juce::String& title, juce::Time modified,
                                 const juce::String& originalPath = {})
{
    const auto file = writeProjectFile (folder.getChildFile (name + ".autosave.krv"), title, modified);
    juce::String error;
    EXPECT_TRUE (writeRecoverySidecar (file, originalPath, title, error)) << error;
    file.setLastModificationTime (modified);
    return file;
}

/** Now, in whole seconds: file times are set to the second, so tests date files in whole seconds. */
inline juce::Time wholeSecondsNow()
{
    return juce::Time ((juce::Time::currentTimeMillis() / 1000) * 1000);
}
} // namespace mirelo::testing
