#pragma once

#include <filesystem>
#include <string>

namespace corvane::sampler
{
/** False only when the folder's "pack.json" parses, is an object and has a "products" array that
    does not name the product; a pack that says nothing readable about products is offered to
    every product. Never throws. Message thread. */
bool packListsProduct (const std::filesystem::path& packFolder, const std::string& productName);
} // namespace corvane::sampler
