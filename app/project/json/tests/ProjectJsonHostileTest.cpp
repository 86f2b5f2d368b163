/*
 * Damages a sample project one member at a time and checks that reading still works. collectPaths
 * lists the way to each member and array element, replaceAt and removeAt change one of them in a
 * fresh clone, and expectReadableAfter sends the result through the reader, a document, the writer
 * and the reader again. Paths stay usable because the original they were taken from is left alone.
 */
#include "app/project/document/ProjectDocument.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/json/tests/ProjectJsonSample.h"

#include <gtest/gtest.h>

#include <limits>
#include <variant>
#include <vector>

namespace mirelo
{
namespace
{
using Step = std::variant<juce::Identifier, int>;
using Path = std::vector<Step>;

// Lists a container before its contents, using path as shared scratch: each step pushed is popped
// after the recursion, so path comes back as it was given. For {"a": [5]} out receives /a and then
// /a/0.
void collectPaths (const juce::var& value, Path& path, std::vector<Path>& out)
{
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
        {
            path.push_back (member.name);
            out.push_back (path);
            collectPaths (member.value, path, out);
            path.pop_back();
        }
    }
    else if (auto* array = value.getArray())
    {
        for (int i = 0; i < array->size(); ++i)
        {
            path.push_back (i);
            out.push_back (path);
            collectPaths (array->getReference (i), path, out);
            path.pop_back();
        }
    }
}

// Gives a pointer into the container's own storage, so it holds only until that container is
// changed. The step must come from a tree of the same shape, as the container pointers aren't
// checked.
juce::var* slotAt (juce::var& value, const Step& step)
{
    if (std::holds_alternative<int> (step))
        return &value.getArray()->getReference (std::get<int> (step));
    return value.getDynamicObject()->getProperties().getVarPointer (std::get<juce::Identifier> (step));
}

juce::var& parentOf (juce::var& root, const Path& path)
{
    juce::var* slot = &root;
    // Stops one step short of the end, so a path of one step gives the root itself.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        slot = slotAt (*slot, path[i]);
    return *slot;
}

void replaceAt (juce::var& root, const Path& path, const juce::var& replacement)
{
    *slotAt (parentOf (root, path), path.back()) = replacement;
}

void removeAt (juce::var& root, const Path& path)
{
    auto& parent = parentOf (root, path);
    if (std::holds_alternative<int> (path.back()))
        parent.getArray()->remove (std::get<int> (path.back()));
    else
        parent.getDynamicObject()->removeProperty (std::get<juce::Identifier> (path.back()));
}

juce::String describe (const Path& path)
{
    juce::String text;
    for (const auto& step : path)
        text << "/"
             << (std::holds_alternative<int> (step) ? juce::String (std::get<int> (step))
                                                    : std::get<juce::Identifier> (step).toString());
    return text;
}

juce::var deeplyNested (int levels)
{
    juce::var value = 1;
    for (int i = 0; i < levels; ++i)
        value = juce::Array<juce::var> { value };
    return value;
}

bool namesTheFormat (const Path& path)
{
    // path[0] can be read as a name because the sample's root is an object, and the size test
    // keeps an inner member called format from matching.
    return path.size() == 1 && std::get<juce::Identifier> (path[0]).toString() == "format";
}

// Whatever one member of a real document is replaced by or loses, reading gives a tree (or one
// of the three refusals), that tree is adopted by a document, and writing it gives a document
// that reads again.
void expectReadableAfter (const juce::var& document, const juce::String& what)
{
    const auto tree = projectFromJson (document);
    if (!tree.isValid())
        return;
    ProjectDocument adopted (tree.createCopy());
    const auto text = juce::JSON::toString (projectToJson (adopted.getTree()), false, 15);
    juce::var reparsed;
    // ASSERT leaves only this function, so the test's loops carry on with the next value.
    ASSERT_TRUE (parseBoundedJson (text, reparsed).wasOk()) << what;
    EXPECT_TRUE (projectFromJson (reparsed).isValid()) << what;
}

TEST (ProjectJsonHostile, EveryMemberReplacedByAHostileValueStillReads)
{
    const auto original = projectToJson (testing::richProject());
    Path scratch;
    std::vector<Path> paths;
    collectPaths (original, scratch, paths);
    ASSERT_GT (paths.size(), 200u);

    const juce::var hostile[] = {
        {},
        "text",
        juce::Array<juce::var>(),
        juce::var (new juce::DynamicObject()),
        1e300,
        -9.3e18,
        std::numeric_limits<juce::int64>::max(),
        std::numeric_limits<juce::int64>::min(),
        std::numeric_limits<int>::min(),
        true,
        deeplyNested (JsonLimits {}.maxDepth - 8),
    };
    for (const auto& path : paths)
    {
        for (const auto& value : hostile)
        {
            // A plain copy of the var would share its objects with original, and the damage would
            // build up from one round to the next.
            auto document = original.clone();
            replaceAt (document, path, value);
            const auto what = describe (path) + " = " + juce::JSON::toString (value, true).substring (0, 40);
            const bool mayBeRefused = namesTheFormat (path) || describe (path) == "/formatVersion";
            EXPECT_TRUE (mayBeRefused || projectFromJson (document).isValid()) << what;
            expectReadableAfter (document, what);
        }

        auto document = original.clone();
        removeAt (document, path);
        // Losing formatVersion isn't excused here, since a document without one is still accepted.
        EXPECT_TRUE (namesTheFormat (path) || projectFromJson (document).isValid())
            << describe (path) << " removed";
        expectReadableAfter (document, describe (path) + " removed");
    }
}
} // namespace
} // namespace mirelo
