// project.json as the archive reader takes it: bounded parsing, then the tree built from it.

#include "app/project/archive/ArchiveEntryReading.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/json/tests/ProjectJsonSample.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    // The two seeds give mutation a filled project and one with nothing added. The byte count
    // leaves out the terminating null, so the seeds hold pure JSON text.
    const auto rich = juce::JSON::toString (mirelo::projectToJson (mirelo::testing::richProject()));
    writeFuzzSeed (folder, "rich.json", rich.toRawUTF8(), rich.getNumBytesAsUTF8());
    const auto empty =
        juce::JSON::toString (mirelo::projectToJson (mirelo::ProjectDocument ("Empty").getTree()));
    writeFuzzSeed (folder, "empty.json", empty.toRawUTF8(), empty.getNumBytesAsUTF8());
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    // The parser's result goes on without a check, so projectFromJson also meets whatever comes
    // back for text that was rejected.
    const auto json = mirelo::parseBoundedJson (mirelo::utf8Text (bytes));
    mirelo::projectFromJson (json);
    return 0;
}
