#include "sampler/packs/PackProducts.h"

#include "platform/BoundedFileRead.h"

#include <nlohmann/json.hpp>

namespace corvane::sampler
{
bool packListsProduct (const std::filesystem::path& packFolder, const std::string& productName)
{
    // A manifest past the loader's limit cannot load anyway; its message comes at load time.
    constexpr std::size_t maxBytes = 4194304;
    juce::MemoryBlock bytes;
    if (!platform::readFileUpTo (packFolder / "pack.json", maxBytes, bytes) || bytes.getSize() > maxBytes)
        return true;
    const auto* text = static_cast<const char*> (bytes.getData());

    // Nesting that no loadable manifest has would only cost memory: a text of nothing but
    // brackets builds a value per byte.
    struct TooDeep
    {
    };
    nlohmann::json manifest;
    try
    {
        manifest = nlohmann::json::parse (
            text, text + bytes.getSize(),
            [] (int depth, nlohmann::json::parse_event_t, nlohmann::json&)
            {
                if (depth > 64)
                    throw TooDeep {};
                return true;
            },
            false, false);
    }
    catch (const TooDeep&)
    {
        return true;
    }
    if (manifest.is_discarded() || !manifest.is_object())
        return true;
    const auto products = manifest.find ("products");
    if (products == manifest.end() || !products->is_array())
        return true;
    for (const auto& element : *products)
        if (element.is_string() && element.get_ref<const std::string&>() == productName)
            return true;
    return false;
}
} // namespace corvane::sampler
