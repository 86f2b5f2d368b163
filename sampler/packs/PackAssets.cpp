/*
 * Maps asset names in a manifest to real files inside the pack folder. Art goes through
 * resolveAsset too, so images obey the same path rules as any other asset. The pack directory
 * passed in must already be canonical, because it is compared element by element with a canonical
 * path.
 */
#include "sampler/packs/ManifestValues.h"

#include <cctype>
#include <system_error>

namespace corvane::sampler
{
namespace fs = std::filesystem;

fs::path resolveAsset (const fs::path& packDirectory, const nlohmann::json& value)
{
    const auto text = readString (value);
    // Windows takes a backslash as a separator and other systems as part of a name, so it is
    // refused everywhere.
    if (text.find ('\0') != std::string::npos || text.find ('\\') != std::string::npos)
        packError ("invalid asset path");
    const auto relative = fs::u8path (text);
    if (relative.has_root_name() || relative.has_root_directory())
        packError ("asset must be relative to pack");

    // Resolves links and ".." before the containment test, so a link is judged by its target. A
    // missing file throws here.
    const auto full = fs::canonical (packDirectory / relative);
    const auto inside = full.lexically_relative (packDirectory);
    // Only a first element of ".." climbs out; a name such as "..kick.wav" stays inside.
    const bool escapes = inside.empty() || *inside.begin() == "..";

    std::error_code error;
    const auto status = fs::status (full, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error ("status", full, error);
    if (escapes || !fs::is_regular_file (status))
        packError ("asset escapes pack or is not a file: " + text);
    return full;
}

void checkArt (const fs::path& packDirectory, const nlohmann::json& value)
{
    const auto checkImage = [&] (const nlohmann::json& image)
    {
        auto extension = resolveAsset (packDirectory, image).filename().extension().u8string();
        // Lets ".PNG" pass. The cast matters because tolower is undefined for negative char
        // values, which UTF-8 bytes can be.
        for (auto& c : extension)
            c = (char) std::tolower ((unsigned char) c);
        if (extension != ".png" && extension != ".jpg" && extension != ".jpeg" && extension != ".gif")
            packError ("unsupported art extension");
    };
    if (value.is_string())
    {
        checkImage (value);
        return;
    }
    checkFields (value, { "light", "dark" });
    checkImage (value.at ("light"));
    checkImage (value.at ("dark"));
}
} // namespace corvane::sampler
