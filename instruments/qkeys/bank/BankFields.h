#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace corvane::qkeys
{
/** Objects and arrays a bank file may nest. */
inline constexpr int maxBankNesting = 512;

/** A parser callback for nlohmann::json::parse that throws "duplicate object key: " + key when an
    object names a key twice, at any depth, and refuses nesting deeper than maxBankNesting. Each call
    gives a fresh callback with its own key sets. */
nlohmann::json::parser_callback_t rejectDuplicateKeys();

/** Throws ctx + " must be an object", or ctx + ": unknown or reserved field: " + key for the
    byte-wise first member not among the allowed names. */
void checkFields (const nlohmann::json& value, std::initializer_list<const char*> allowed,
                  const std::string& ctx);

/** The member's string; throws ctx + ": " + name + " must be a nonempty string" when the value is
    not an object or the member is missing, not a string or empty. */
std::string readNonEmptyString (const nlohmann::json& value, const char* name, const std::string& ctx);

/** A JSON integer within the bounds; throws ctx + " must be an integer" or
    ctx + " must be from " + lower + " to " + upper. */
std::int64_t readInt (const nlohmann::json& value, std::int64_t lower, std::int64_t upper,
                      const std::string& ctx);

/** A finite JSON number within the bounds; throws ctx + " must be a number" or
    ctx + " must be from " + lower + " to " + upper, the bounds with six decimals. */
double readNumber (const nlohmann::json& value, double lower, double upper, const std::string& ctx);

/** Four numbers 0 to 1; throws ctx + " must be four numbers" unless the value is an array of four. */
std::array<float, 4> readFourNumbers (const nlohmann::json& value, const std::string& ctx);
} // namespace corvane::qkeys
