/*
 * Checks how a saved plug-in identifier is matched against a list of scanned plug-ins, using
 * made-up descriptions so that no bundle is loaded. A table pairs each identifier with the path
 * that should be found and the note that should be given, and one loop runs findKnownPlugin() over
 * it. An exact match gives no note, a match from another path explains itself in one, and a miss
 * gives neither a result nor a note.
 */
#include "app/engine/hosting/KnownPluginLookup.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::PluginDescription plugin (const juce::String& name, const juce::String& path, int uniqueId,
                                int deprecatedUid = 0)
{
    juce::PluginDescription description;
    description.pluginFormatName = "VST3";
    description.name = name;
    description.fileOrIdentifier = path;
    description.uniqueId = uniqueId;
    description.deprecatedUid = deprecatedUid;
    return description;
}

/** The uid the same plug-in had when saved from another path. */
juce::String savedElsewhere (juce::PluginDescription description)
{
    // JUCE's identifier string holds the format, the name, a hash of the path and the id in
    // hexadecimal. Changing the path alters just the hash, so an exact comparison fails while
    // format, name and id still agree.
    description.fileOrIdentifier = "/elsewhere/" + description.name + ".vst3";
    return description.createIdentifierString();
}

TEST (KnownPluginLookup, FindsTheSavedPluginExactlyOrByFormatNameAndId)
{
    // /b/ is listed before /a/ on purpose: a lookup that took the first entry in list order would
    // fail the "first by path" case.
    const auto gainB = plugin ("Gain", "/b/Gain.vst3", 0x1234);
    const auto gainA = plugin ("Gain", "/a/Gain.vst3", 0x1234);
    // Shares the number 0x1234 with Gain but not the name, so it must not be counted: the expected
    // note speaks of 2 matches, not 3.
    const auto other = plugin ("Gain Pro", "/a/Gain Pro.vst3", 0x99, 0x1234);
    const auto old = plugin ("Old", "/a/Old.vst3", 0x77, 0x55);
    const juce::Array<juce::PluginDescription> known { gainB, gainA, other, old };

    struct Case
    {
        const char* label;
        juce::String uid;
        juce::String path; ///< empty: no match
        juce::String note; ///< empty: none
    };
    const auto oldElsewhere = [&]
    {
        auto description = old;
        description.uniqueId = 0; // saved by a version that only had the older id
        return savedElsewhere (description);
    }();
    // The handwritten identifiers at the end each spoil one part of "VST3-Gain-1a2b-1234", which
    // would otherwise match Gain by format, name and id 0x1234.
    const Case cases[] = {
        { "exact", gainB.createIdentifierString(), "/b/Gain.vst3", {} },
        { "exact, the second by order", gainA.createIdentifierString(), "/a/Gain.vst3", {} },
        { "elsewhere, two candidates: the first by path", savedElsewhere (gainB), "/a/Gain.vst3",
          "plugin " + savedElsewhere (gainB) +
              " was saved on another system or path; using /a/Gain.vst3 (2 scanned plugins match; the first "
              "by path)" },
        { "elsewhere by the older id", oldElsewhere, "/a/Old.vst3",
          "plugin " + oldElsewhere + " was saved on another system or path; using /a/Old.vst3" },
        { "another name", "VST3-Gain X-1a2b-1234", {}, {} },
        { "no file hash", "VST3-Gain--1234", {}, {} },
        { "a file hash that is not hexadecimal", "VST3-Gain-12g4-1234", {}, {} },
        { "another id", "VST3-Gain-1a2b-1235", {}, {} },
        { "another format", "AU-Gain-1a2b-1234", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A marker rather than an empty string, so the test can tell a note left alone from one
        // overwritten with nothing.
        juce::String note = "untouched";
        const auto found = findKnownPlugin (known, c.uid, &note);
        if (c.path.isEmpty())
        {
            EXPECT_FALSE (found.has_value());
            EXPECT_EQ (note, "untouched");
            continue;
        }
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->fileOrIdentifier, c.path);
        EXPECT_EQ (note, c.note.isEmpty() ? juce::String ("untouched") : c.note);
    }
}
} // namespace
} // namespace mirelo
