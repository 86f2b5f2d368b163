/*
 * Reads and writes JSON files as juce::var, with nlohmann's parser for reading and JUCE's writer
 * for writing. A read passes through a size limit, a UTF-8 check, a parse with a depth limit and a
 * conversion to var; failure at any of these gives a void var, so callers need only test for the
 * type they expect.
 */
#include "plugin/presets/PresetJson.h"

#include "platform/BoundedFileRead.h"
#include "platform/ReplaceFile.h"
#include "platform/Utf8Check.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace corvane::presets
{
namespace
{
// Bounds the recursion in toVar, which calls itself once per nesting level.
constexpr int maximumDepth = 64;
// 4 × 1,048,576 = 4,194,304 bytes.
constexpr juce::int64 maximumFileBytes = 4 << 20;

juce::var toVar (const nlohmann::ordered_json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return (juce::int64) value.get<std::int64_t>();
        // The parser gives non-negative integers this type, so 5 arrives as the double 5.0 while
        // -5 stays an integer. A large unsigned value would not fit int64; a double holds it,
        // exactly up to 2^53.
        case nlohmann::json::value_t::number_unsigned:
            return (double) value.get<std::uint64_t>();
        case nlohmann::json::value_t::number_float:
            return value.get<double>();
        case nlohmann::json::value_t::string:
            return juce::String::fromUTF8 (value.get_ref<const std::string&>().c_str());
        case nlohmann::json::value_t::array:
        {
            juce::Array<juce::var> items;
            for (const auto& item : value)
                items.add (toVar (item));
            return items;
        }
        case nlohmann::json::value_t::object:
        {
            // The unique_ptr owns the object while its members are converted, so an exception
            // there does not leak it; release then hands it to the returned var.
            auto object = std::make_unique<juce::DynamicObject>();
            for (const auto& [key, item] : value.items())
                object->setProperty (juce::Identifier (juce::String::fromUTF8 (key.c_str())), toVar (item));
            return object.release();
        }
        default:
            return {};
    }
}
} // namespace

juce::var parseJson (const juce::String& text, size_t maximumBytes)
{
    // The limit counts UTF-8 bytes, not characters, and is applied before any parsing.
    const std::string bytes = text.toStdString();
    if (bytes.size() > maximumBytes)
        return {};
    try
    {
        const auto depthCheck = [] (int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&)
        {
            // Thrown from inside the parser and caught below together with its own syntax errors,
            // so too deep a text ends like a malformed one.
            if (depth > maximumDepth)
                throw std::runtime_error ("too deep");
            return true;
        };
        return toVar (nlohmann::ordered_json::parse (bytes, depthCheck));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

juce::var readJsonFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !platform::readFileUpTo (file, (size_t) maximumFileBytes, bytes) ||
        bytes.getSize() > (size_t) maximumFileBytes)
        return {};
    // Decoding malformed UTF-8 into a string reads past its end, so the bytes are checked first.
    if (!platform::isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};
    return parseJson (platform::textOfUtf8 (bytes.getData(), bytes.getSize()), (size_t) maximumFileBytes);
}

bool writeJsonFile (const juce::File& file, const juce::var& value)
{
    // JUCE's multi-line writer ends lines with CRLF.
    const auto text = juce::JSON::toString (value, false, 15).replace ("\r\n", "\n").toStdString();
    return platform::replaceFileWith (file, text.data(), text.size()).wasOk();
}

juce::String sanitiseName (const juce::String& name)
{
    // The second trim is needed because dropping characters can bare a space: "* Lead *" becomes "
    // Lead " and then "Lead". A name with no permitted character comes out empty, so callers must
    // expect that.
    return name.trim()
        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_().,'")
        .trim();
}
} // namespace corvane::presets
