/*
 * Tests pack identities and the index built on them with real folders on disk. A helper writes
 * each pack folder below one temporary root, then the tests compare readPackId or the index's
 * folder list with the expected result.
 */
#include "instrument/packs/PackIndex.h"
#include "testing/FuzzInputs.h"

#include <gtest/gtest.h>

namespace corvane::melodic
{
namespace
{
/** A pack folder under a fresh temporary folder, with the given manifest text (none when null). */
juce::File packFolder (const juce::String& name, const char* manifest)
{
    // One root serves the whole test run, so folder names must differ between cases: a null
    // manifest writes nothing and would leave an earlier pack.json in place.
    static const auto root = juce::File::createTempFile ("packs");
    auto folder = root.getChildFile (name);
    folder.createDirectory();
    if (manifest != nullptr)
        folder.getChildFile ("pack.json").replaceWithText (manifest);
    return folder;
}

TEST (PackIdentity, ManifestIdOrFolderName)
{
    struct Case
    {
        const char* folder;
        const char* manifest;
        const char* identity;
    };
    // Where the manifest gives no usable id, the expected identity equals the folder's name. The
    // number 7 is usable, since it is read as the text "7".
    const Case cases[] {
        { "with-id", R"({"id": "grand.piano"})", "grand.piano" },
        { "empty-id", R"({"id": ""})", "empty-id" },
        { "no-id", R"({"name": "Grand"})", "no-id" },
        { "number-id", R"({"id": 7})", "7" },
        { "no-manifest", nullptr, "no-manifest" },
        { "syntax-error", R"({"id": "grand.piano",,})", "syntax-error" },
        { "array-root", R"(["grand.piano"])", "array-root" },
        { "deep-nesting", nullptr, "deep-nesting" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        auto folder = packFolder (c.folder, c.manifest);
        // Built here because the text is computed. At about 100 kB it is far below the reader's
        // size limit of 4194304 bytes, so the refusal has to come from the 100000 open brackets.
        if (juce::String (c.folder) == "deep-nesting")
            folder.getChildFile ("pack.json")
                .replaceWithText ("{\"id\": \"x\", \"deep\": " + juce::String::repeatedString ("[", 100000) +
                                  "}");
        EXPECT_EQ (readPackId (folder), c.identity);
    }

    // Manifests that once broke the reader fall back to the folder's name too.
    for (const auto& input : corvane::testing::fuzzInputs ("pack-id-"))
    {
        SCOPED_TRACE (input.getFileName());
        const auto folder = packFolder (input.getFileNameWithoutExtension(), nullptr);
        // Copied as a file, so the bytes arrive unchanged; text passed through packFolder would
        // end at the first zero byte.
        ASSERT_TRUE (input.copyFileTo (folder.getChildFile ("pack.json")));
        EXPECT_EQ (readPackId (folder), input.getFileNameWithoutExtension().toStdString());
    }
}

TEST (PackIndex, EachIdentityListedOnce)
{
    // Shares its id with "newer", which makes the two folders one pack to the index.
    const auto first = packFolder ("first", R"({"id": "shared"})");
    const auto other = packFolder ("other", R"({"id": "other"})");
    const auto newer = packFolder ("newer", R"({"id": "shared"})");
    const auto nameless = packFolder ("nameless", R"({"products": "qKeys"})");

    PackIndex index;
    index.add (first);
    index.add (other);
    index.add (first);
    // Neither the repeated folder nor the empty file may add an entry.
    index.add (juce::File());
    EXPECT_EQ (index.folders(), (std::vector<juce::File> { first, other }));

    index.add (newer); // takes the place of the folder it replaces
    index.add (nameless);
    EXPECT_EQ (index.folders(), (std::vector<juce::File> { newer, other, nameless }));
}
} // namespace
} // namespace corvane::melodic
