/*
 * Checks packListsProduct against a table of pack.json texts, each written into a folder of its
 * own and asked about "qGuitar". In these cases false comes only from an object whose "products"
 * is an array without that string; a manifest that is absent, broken or shaped otherwise counts as
 * listed.
 */
#include "sampler/packs/PackProducts.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

TEST (PackProducts, OnlyAListWithoutTheProductRefuses)
{
    struct Case
    {
        const char* name;
        const char* manifest; // nullptr: no pack.json
        bool listed;
    };
    const Case cases[] {
        { "a list without the product", R"({"products": ["qKeys", "qBrass"]})", false },
        { "a list naming the product", R"({"products": ["qKeys", "qGuitar"]})", true },
        { "an empty list", R"({"products": []})", false },
        { "a list of other kinds", R"({"products": [1, null, {"qGuitar": 1}]})", false },
        { "products as a string", R"({"products": "qGuitar, qKeys"})", true },
        { "no products", R"({"id": "x"})", true },
        { "a syntax error", R"({"products": ["qKeys"],})", true },
        { "a comment", "{\"products\": [\"qKeys\"] /* qGuitar */}", true },
        { "an array at the top", R"([{"products": ["qKeys"]}])", true },
        { "no manifest", nullptr, true },
    };
    // The million brackets are left open, so this text has a syntax error as well and true is the
    // expected answer however far parsing gets. Only the allocation count shows that it stopped
    // early.
    const auto deep = R"({"products": ["qKeys"], "deep": )" + std::string (1000000, '[');
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = freshFolder ("listed");
        if (c.manifest != nullptr)
            writeFile (folder / "pack.json", Bytes (c.manifest, c.manifest + std::strlen (c.manifest)));
        EXPECT_EQ (packListsProduct (folder, "qGuitar"), c.listed);
    }

    // Nesting past what any pack may have is treated as a manifest that does not parse.
    const auto folder = freshFolder ("deep");
    writeFile (folder / "pack.json", Bytes (deep.begin(), deep.end()));
    // Opened after the file is written, so building the fixture stays out of the count.
    testing::CountingScope scope;
    EXPECT_TRUE (packListsProduct (folder, "qGuitar"));
    // Far below one allocation per bracket, which would be 1,000,000.
    EXPECT_LT (scope.counts().allocations, 10000);
}
} // namespace
} // namespace corvane::sampler
