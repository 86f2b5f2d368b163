#pragma once

#include "sampler/packs/Instrument.h"

#include <filesystem>

namespace corvane::sampler
{
/** Reads and checks a pack folder's "pack.json" against what the product offers and opens every
    sample it names. Throws on the first violation ("Pack v1: " errors, validation, WAV, JSON and
    file-system errors); nothing is returned in part. Pack-loader thread. */
Instrument parse (const std::filesystem::path& packFolder, const ProductProfile& profile);

/** parse, with any failure rethrown as std::runtime_error "Cannot load <folder>: <reason>". */
Instrument loadPack (const std::filesystem::path& packFolder, const ProductProfile& profile);
} // namespace corvane::sampler
