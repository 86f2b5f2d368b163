#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace corvane::sampler
{
/** Throws the std::runtime_error of a pack rule: "Pack v1: " and the text. */
[[noreturn]] void packError (const std::string& text);

void checkFields (const nlohmann::json& value, std::initializer_list<const char*> allowed);
std::uint64_t readInteger (const nlohmann::json& value, std::uint64_t minimum,
                           std::uint64_t maximum = UINT64_MAX);
double readNumber (const nlohmann::json& value);
std::string readString (const nlohmann::json& value);
bool readBoolean (const nlohmann::json& value);
/** The element count of an array of at most 65536 elements (at least one when mustNotBeEmpty). */
std::size_t checkArrayExtent (const nlohmann::json& value, bool mustNotBeEmpty);
std::vector<std::string> readRequirements (const nlohmann::json& value,
                                           const std::vector<std::string>& offered);

/** The canonical path of a regular file inside the pack that the value names. */
std::filesystem::path resolveAsset (const std::filesystem::path& packDirectory, const nlohmann::json& value);
/** An art image or a light and dark pair: files inside the pack with an image extension. */
void checkArt (const std::filesystem::path& packDirectory, const nlohmann::json& value);

/** The open objects' keys while a manifest is parsed. */
using ManifestKeys = std::vector<std::set<std::string>>;

/** The parser callback: refuses nesting deeper than 64 and a key repeated in one object, and
    keeps every value. */
bool manifestCheck (ManifestKeys& openObjects, int depth, nlohmann::json::parse_event_t event,
                    const nlohmann::json& parsed);
} // namespace corvane::sampler
