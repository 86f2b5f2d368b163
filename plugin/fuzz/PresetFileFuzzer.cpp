// A user preset file on arbitrary contents, read as the preset library reads its folder, from
// presets the library's writer wrote.

#include "plugin/presets/PresetJson.h"
#include "plugin/presets/PresetLibrary.h"
#include "testing/FuzzSupport.h"

#include <cstdlib>

namespace corvane::testing
{
// The seed gives mutations a valid start: a name whose quotes JSON must escape, a nested object,
// and an array mixing a number with a text.
void writeFuzzSeeds (const juce::File& folder)
{
    auto values = std::make_unique<juce::DynamicObject>();
    values->setProperty ("gain", 0.5);
    values->setProperty ("mix", 1.0);
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("product", "Gain");
    object->setProperty ("name", "Warm \"One\"");
    object->setProperty ("category", "Basics");
    // The var takes over the released object and counts its references, so the unique_ptr must let
    // go of it.
    object->setProperty ("values", juce::var (values.release()));
    object->setProperty ("extra", juce::Array<juce::var> { 1, "two" });
    const auto file = folder.getChildFile ("warm.cvpreset");
    if (!corvane::presets::writeJsonFile (file, juce::var (object.release())))
        std::exit (1);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = corvane::testing::scratchFile ("presets");
    folder.createDirectory();
    // Each input overwrites the same file, so presets from earlier inputs do not pile up.
    folder.getChildFile ("fuzz.cvpreset").replaceWithData (data, size);
    // The product matches the seed's "Gain"; the result is dropped, since only a crash or
    // sanitizer report counts.
    corvane::presets::readUserPresets (folder, "Gain");
    return 0;
}
