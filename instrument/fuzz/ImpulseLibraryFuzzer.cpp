// The impulse libraries' reader and the impulse-file reader on arbitrary contents.

#include "instrument/impulses/Impulses.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const juce::String library = R"({"cabinets": [{"id": "open", "file": "cab.wav", "name": "Open"},)"
                                 R"( {"id": "closed", "file": "../cab.wav"}]})";
    writeFuzzSeed (folder, "cabs.json", library.toRawUTF8(), library.getNumBytesAsUTF8());
    writeFuzzInputSeeds (folder, "impulse-library-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = corvane::testing::scratchFile ("impulses");
    folder.createDirectory();
    folder.getChildFile ("cabs.json").replaceWithData (data, size);
    // The same bytes as an impulse file, so the audio readers see them too.
    folder.getChildFile ("cab.wav").replaceWithData (data, size);
    const auto entries =
        corvane::impulses::readImpulseLibrary (folder, "cabs.json", "cabinets", { "open", "closed" });
    for (const auto& entry : entries)
    {
        double rate = 0.0;
        corvane::impulses::readImpulseFile (entry.file, rate, 200704, -50.0f, 48000.0);
    }
    double rate = 0.0;
    corvane::impulses::readImpulseFile (folder.getChildFile ("cab.wav"), rate, 513, -50.0f);
    return 0;
}
