/*
 * Turns single JSON values of a manifest into checked C++ values and watches the parse for deep
 * nesting and repeated keys. The readers test the JSON type before they convert, so a wrong type
 * ends in packError and not in the JSON library's own exception. No state is kept here: the stack
 * of open objects belongs to the caller, which hands it to manifestCheck on every parser event.
 */
#include "sampler/packs/ManifestValues.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::sampler
{
using nlohmann::json;

void packError (const std::string& text)
{
    throw std::runtime_error ("Pack v1: " + text);
}

// Refuses unknown names only. A required field that is missing surfaces later, when the caller
// reads it with at(), which throws.
void checkFields (const json& value, std::initializer_list<const char*> allowed)
{
    if (!value.is_object())
        packError ("expected an object");
    for (const auto& item : value.items())
    {
        const bool known =
            std::any_of (allowed.begin(), allowed.end(), [&] (const char* k) { return item.key() == k; });
        if (!known)
            packError ("unknown or reserved field: " + item.key());
    }
}

std::uint64_t readInteger (const json& value, std::uint64_t minimum, std::uint64_t maximum)
{
    // The parser stores every non-negative integer as unsigned; negatives and numbers with a
    // fraction or an exponent arrive as other types.
    if (!value.is_number_unsigned())
        packError ("expected a nonnegative integer");
    const auto number = value.get<std::uint64_t>();
    // Both bounds are inclusive: with 1 and 127, the values 0 and 128 fail. Callers that narrow
    // the result to 32 bits rely on the maximum they pass.
    if (number < minimum || number > maximum)
        packError ("integer out of range");
    return number;
}

double readNumber (const json& value)
{
    if (!value.is_number())
        packError ("expected a number");
    const auto number = value.get<double>();
    if (!std::isfinite (number))
        packError ("non-finite number");
    return number;
}

std::string readString (const json& value)
{
    // The type test must come first, since get_ref throws its own type error on anything but a
    // string.
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        packError ("expected a nonempty string");
    return value.get<std::string>();
}

bool readBoolean (const json& value)
{
    if (!value.is_boolean())
        packError ("expected a boolean");
    return value.get<bool>();
}

std::size_t checkArrayExtent (const json& value, bool mustNotBeEmpty)
{
    // is_array has to be tested as well as the size, because size() also answers for objects and
    // gives 1 for a number.
    if (!value.is_array() || value.size() > 65536 || (mustNotBeEmpty && value.empty()))
        packError ("invalid array extent");
    return value.size();
}

std::vector<std::string> readRequirements (const json& value, const std::vector<std::string>& offered)
{
    checkArrayExtent (value, false);
    std::vector<std::string> names;
    for (const auto& element : value)
    {
        auto name = readString (element);
        // Matching is exact. The manifest's order is kept and a name listed twice is returned
        // twice; an empty array gives an empty list.
        if (std::find (offered.begin(), offered.end(), name) == offered.end())
            packError ("unsupported requirement: " + name);
        names.push_back (std::move (name));
    }
    return names;
}

bool manifestCheck (ManifestKeys& openObjects, int depth, json::parse_event_t event, const json& parsed)
{
    if (depth > 64)
        packError ("manifest nesting exceeds 64");
    switch (event)
    {
        case json::parse_event_t::object_start:
            // One set per open object keeps back() on the innermost one, so {"a":{"a":1}} passes
            // while {"a":1,"a":2} fails. This must happen during the parse, as a finished object
            // holds one value per key.
            openObjects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            if (!openObjects.empty())
                openObjects.pop_back();
            break;
        case json::parse_event_t::key:
        {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!openObjects.empty() && !openObjects.back().insert (key).second)
                packError ("duplicate object key: " + key);
            break;
        }
        case json::parse_event_t::array_start:
        case json::parse_event_t::array_end:
        case json::parse_event_t::value:
            break;
    }
    return true;
}
} // namespace corvane::sampler
