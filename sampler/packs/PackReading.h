#pragma once

#include "sampler/packs/Instrument.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane::sampler
{
/** What the reader of one pack carries from step to step. */
struct PackReading
{
    std::filesystem::path directory; // canonical
    const ProductProfile& profile;
    Instrument instrument;
    std::uint64_t budget = 0;                        // bytes left for samples
    std::map<std::string, std::size_t> sampleByPath; // canonical path, UTF-8
    std::map<std::string, std::size_t> sourceById;
    std::map<std::string, std::size_t> groupById;
    std::vector<std::int32_t> sourceRootKeys; // -1 where a source names none
};

void readSource (PackReading& reading, const nlohmann::json& value);
void readRegion (PackReading& reading, const nlohmann::json& value);

/** The number a closed list gives a string value; any other value fails with the sentence. */
std::int32_t readKeyword (const nlohmann::json& value,
                          std::initializer_list<std::pair<const char*, std::int32_t>> choices,
                          const std::string& sentence);

/** Names joined by ", ". */
std::string joinNames (const std::vector<std::string>& names);
} // namespace corvane::sampler
