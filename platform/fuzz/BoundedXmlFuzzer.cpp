// The bounded XML reader on arbitrary bytes: whatever its check passes, the framework's reader
// must parse without an error.

#include "platform/BoundedXml.h"
#include "testing/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace corvane::testing
{
// Writes starting inputs that are valid XML: the same tree once with header and line breaks, once
// on a single line without header, so both layouts get mutated.
void writeFuzzSeeds (const juce::File& folder)
{
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "theme");
    // The writer has to escape these characters, which puts entity references into the seeds.
    value->setAttribute ("val", "dark & \"light\" <auto>");
    auto* state = root.createNewChildElement ("VALUE");
    state->setAttribute ("name", "state");
    state->createNewChildElement ("DEVICESETUP")->addTextElement ("text");
    const auto text = root.toString();
    writeFuzzSeed (folder, "properties.xml", text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto line = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    writeFuzzSeed (folder, "single-line.xml", line.toRawUTF8(), line.getNumBytesAsUTF8());
    writeFuzzInputSeeds (folder, "");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Refused input ends the run here; only text that passes the check says anything about the
    // reader.
    if (corvane::platform::checkXmlText (data, size).failed())
        return 0;
    juce::String error;
    if (corvane::platform::parseBoundedXml (data, size, error) == nullptr)
    {
        std::fprintf (stderr, "passed the check but the reader failed: %s\n", error.toRawUTF8());
        // Aborting makes the fuzzer treat the disagreement as a crash and keep the input that
        // caused it.
        std::abort();
    }
    return 0;
}
