// The token value grammar (colours, metrics, gradients, shadows) on arbitrary text, from every
// value the style sheet holds.

#include "design/tokens/ColourParser.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/MetricParser.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/TokenTable.h"
#include "testing/FuzzSupport.h"

#include <stdexcept>
#include <string_view>

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    int index = 0;
    for (const auto& row : tokens::tokenRows)
        writeFuzzSeed (folder, "value-" + juce::String (index++), row.value.data(), row.value.size());
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace corvane::tokens;
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const MetricContext context { 1280.0f, 800.0f, 16.0f, 16.0f, 100.0f };
    // Each parser reports a value it cannot read by throwing std::runtime_error.
    const auto attempt = [] (auto&& parse)
    {
        try
        {
            parse();
        }
        catch (const std::runtime_error&)
        {
        }
    };
    attempt ([&] { parseColour (text); });
    attempt ([&] { parseMetric (text, context); });
    attempt ([&] { parseGradientText (text, context); });
    attempt ([&] { parseShadowText (text, context); });
    return 0;
}
