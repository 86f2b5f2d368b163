/*
 * Checks a bank file's JSON at two stages. The callback from rejectDuplicateKeys runs inside the
 * parse, because the finished tree holds each key once and can no longer show a repeat. The other
 * functions work on that tree and start their messages with the caller's ctx, which says where in
 * the bank the fault lies. Failures are thrown as std::runtime_error, so a value that is returned
 * has passed its checks.
 */
#include "instruments/qkeys/bank/BankFields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace corvane::qkeys
{
nlohmann::json::parser_callback_t rejectDuplicateKeys()
{
    // One set of keys per object still open; the callback is copied by the parser, so the
    // stack is shared.
    auto open = std::make_shared<std::vector<std::set<std::string>>>();

    return [open] (int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed)
    {
        using Event = nlohmann::json::parse_event_t;

        // No bank needs more; a file of nothing but brackets would otherwise build millions of levels.
        if ((event == Event::object_start || event == Event::array_start) && depth >= maxBankNesting)
            throw std::runtime_error ("nesting deeper than " + std::to_string (maxBankNesting) + " levels");

        // The top set always belongs to the innermost open object. In {"a":{"b":1},"b":2} the
        // inner set is gone before the second "b" arrives, so the two do not clash.
        if (event == Event::object_start)
            open->emplace_back();
        else if (event == Event::object_end && !open->empty())
            open->pop_back();
        else if (event == Event::key && !open->empty())
        {
            const auto& key = parsed.get_ref<const std::string&>();
            // insert reports false when the key was already there, which makes the lookup and the
            // recording one step.
            if (!open->back().insert (key).second)
                throw std::runtime_error ("duplicate object key: " + key);
        }

        // Returning true keeps the value; false would make the parser silently drop it from the
        // tree.
        return true;
    };
}

void checkFields (const nlohmann::json& value, std::initializer_list<const char*> allowed,
                  const std::string& ctx)
{
    if (!value.is_object())
        throw std::runtime_error (ctx + " must be an object");

    // The object's map keeps its keys in byte-wise order, so the first stranger found is the
    // one that sorts first.
    for (const auto& member : value.items())
    {
        bool known = false;
        for (const auto* name : allowed)
            known = known || member.key() == name;

        if (!known)
            throw std::runtime_error (ctx + ": unknown or reserved field: " + member.key());
    }
}

std::string readNonEmptyString (const nlohmann::json& value, const char* name, const std::string& ctx)
{
    // Each failed test falls through to the one throw below, so a missing member, a wrong type and
    // an empty text give the same message.
    if (value.is_object())
        if (const auto found = value.find (name); found != value.end() && found->is_string())
            if (const auto& text = found->get_ref<const std::string&>(); !text.empty())
                return text;

    throw std::runtime_error (ctx + ": " + name + " must be a nonempty string");
}

std::int64_t readInt (const nlohmann::json& value, std::int64_t lower, std::int64_t upper,
                      const std::string& ctx)
{
    if (!value.is_number_integer())
        throw std::runtime_error (ctx + " must be an integer");

    const auto outside = [&]
    {
        return std::runtime_error (ctx + " must be from " + std::to_string (lower) + " to " +
                                   std::to_string (upper));
    };

    // The parser stores integers without a minus sign as unsigned. They are compared as unsigned,
    // since 18446744073709551615 read as int64_t would turn into -1. A negative upper bound is
    // tested first because its cast would give a huge limit.
    if (value.is_number_unsigned())
    {
        const auto number = value.get<std::uint64_t>();
        if (upper < 0 || number > static_cast<std::uint64_t> (upper))
            throw outside();
        return static_cast<std::int64_t> (number);
    }

    const auto number = value.get<std::int64_t>();
    if (number < lower || number > upper)
        throw outside();
    return number;
}

namespace
{
std::string sixDecimals (double number)
{
    // The longest double in %f has 309 digits before the point; with sign, point, six decimals and
    // the closing zero that is 318 characters, so nothing is cut off.
    char text[400];
    std::snprintf (text, sizeof (text), "%f", number);
    return text;
}
} // namespace

double readNumber (const nlohmann::json& value, double lower, double upper, const std::string& ctx)
{
    if (!value.is_number())
        throw std::runtime_error (ctx + " must be a number");

    const auto number = value.get<double>();
    // NaN gives false in both comparisons, so isfinite is what turns it away.
    if (!std::isfinite (number) || number < lower || number > upper)
        throw std::runtime_error (ctx + " must be from " + sixDecimals (lower) + " to " +
                                  sixDecimals (upper));

    return number;
}

std::array<float, 4> readFourNumbers (const nlohmann::json& value, const std::string& ctx)
{
    if (!value.is_array() || value.size() != 4)
        throw std::runtime_error (ctx + " must be four numbers");

    std::array<float, 4> numbers {};
    // The range is tested on the double, before it is narrowed to float.
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<float> (readNumber (value[i], 0.0, 1.0, ctx));
    return numbers;
}
} // namespace corvane::qkeys
