/*
 * Checks how kits are found and named, using folders that hold nothing but a pack.json. findKitsIn
 * gets whole root folders and is judged by the names it returns and their order; readKitName gets
 * one pack folder and is judged by its optional result. No audio is written, so neither may depend
 * on the samples of a pack.
 */
#include "instruments/qdrums/KitScan.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corvane::drums
{
namespace
{
// The text is stored as given, valid JSON or not. An existing folder is reused and its manifest
// replaced.
juce::File manifestFolder (const juce::File& root, const juce::String& name, const juce::String& manifest)
{
    const auto folder = root.getChildFile (name);
    folder.createDirectory();
    folder.getChildFile ("pack.json").replaceWithText (manifest);
    return folder;
}

juce::File freshRoot (const char* stem)
{
    return juce::File (juce::String (sampler::fixtures::freshFolder (stem).string()));
}

std::vector<juce::String> names (const std::vector<InstalledKit>& kits)
{
    std::vector<juce::String> out;
    for (const auto& kit : kits)
        out.push_back (kit.name);
    return out;
}
} // namespace

TEST (KitScan, TheUserFolderHidesAnInstalledPackOfTheSameId)
{
    const auto user = freshRoot ("qdrums-user"), installed = freshRoot ("qdrums-installed");
    const auto mine = manifestFolder (user, "my-boom", R"({ "id": "corvane.factory.kit.boom" })");
    manifestFolder (installed, "boom", R"({ "id": "corvane.factory.kit.boom" })");
    manifestFolder (installed, "rusty", R"({ "id": "corvane.factory.kit.rusty" })");
    // Roots are searched in order and the first folder with an id keeps it, so "boom" gives way to
    // "my-boom". Passing the user folder twice adds no entry, as its id is already taken.
    const auto kits = findKitsIn ({ user, installed, user });
    EXPECT_EQ (names (kits), (std::vector<juce::String> { "my-boom", "rusty" }));
    EXPECT_EQ (kits[0].path, mine);
}

TEST (KitScan, ProductsListsAndNaturalOrder)
{
    const auto root = freshRoot ("qdrums-products");
    // Only a products list that names others and not "qdrums" keeps a pack out. An empty list, no
    // list, no id or even broken JSON leaves it in, under its folder name; a folder without a
    // manifest is skipped.
    manifestFolder (root, "other", R"({ "id": "a", "products": ["qsynth"] })");
    manifestFolder (root, "ours", R"({ "id": "b", "products": ["qsynth", "qdrums"] })");
    manifestFolder (root, "empty", R"({ "id": "c", "products": [] })");
    manifestFolder (root, "kit10", R"({ "id": "d" })");
    manifestFolder (root, "Kit9", R"({ "id": "e" })");
    manifestFolder (root, "no id", R"({ "name": "x" })");
    root.getChildFile ("no manifest").createDirectory();
    manifestFolder (root, "broken", "{ nope");
    // Sorting ignores case and reads digits as numbers: Kit9 comes before kit10, where plain text
    // order would compare "1" with "9" and reverse them.
    EXPECT_EQ (names (findKitsIn ({ root })),
               (std::vector<juce::String> { "broken", "empty", "Kit9", "kit10", "no id", "ours" }));
}

TEST (KitScan, OnlyAGridDrumPackHasAKitName)
{
    const auto root = freshRoot ("qdrums-names");
    const struct
    {
        const char* manifest;
        const char* name; // null: no kit
    } cases[] {
        { R"({ "category": "Drums", "name": "Rusty", "requires": { "views": ["grid"] } })", "Rusty" },
        { R"({ "category": "Drums", "name": "", "requires": { "views": ["keyboard", "grid"] } })", "pack" },
        { R"({ "category": "Drums", "requires": { "views": ["keyboard"] } })", nullptr },
        { R"({ "category": "Drums" })", nullptr },
        { R"({ "category": "drums", "requires": { "views": ["grid"] } })", nullptr },
        { R"(["Drums"])", nullptr },
        { "not json", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.manifest);
        // Each case rewrites the same folder, "pack", which is the name an empty "name" falls back
        // to.
        const auto folder = manifestFolder (root, "pack", c.manifest);
        const auto name = readKitName (folder);
        if (c.name == nullptr)
            EXPECT_FALSE (name.has_value());
        else
            EXPECT_EQ (name, juce::String (c.name));
    }
    EXPECT_FALSE (readKitName (root.getChildFile ("missing")).has_value());
}
} // namespace corvane::drums
