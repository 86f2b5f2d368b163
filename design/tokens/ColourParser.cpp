/*
 * Turns colour text into a juce::Colour: parseColour trims it and picks the keyword, hex or
 * function form, and unsupported text throws. Hex digits go through parseHex; rgb() and rgba()
 * arguments go through parseMetric, are held as fractions from 0 to 1 and become bytes in toByte.
 */
#include "design/tokens/ColourParser.h"

#include "design/tokens/MetricParser.h"
#include "design/tokens/TextSplit.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace corvane::tokens
{
namespace
{
int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

juce::Colour parseHex (std::string_view digits)
{
    // Short forms double each digit, so #f80 becomes ff8800, which is 255, 136, 0 with alpha 255.
    // Lengths other than 3, 4, 6 or 8 are refused below.
    std::string expanded;
    for (char c : digits)
    {
        if (hexDigit (c) < 0)
            throw std::runtime_error ("Invalid colour token");
        expanded += c;
        if (digits.size() == 3 || digits.size() == 4)
            expanded += c;
    }
    if (expanded.size() != 6 && expanded.size() != 8)
        throw std::runtime_error ("Invalid colour token");

    auto byteAt = [&expanded] (std::size_t i)
    { return (juce::uint8) (hexDigit (expanded[i]) * 16 + hexDigit (expanded[i + 1])); };
    const auto alpha = expanded.size() == 8 ? byteAt (6) : (juce::uint8) 0xff;
    return juce::Colour (byteAt (0), byteAt (2), byteAt (4), alpha);
}

juce::uint8 toByte (float fraction)
{
    if (fraction <= 0.0f)
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return (juce::uint8) std::lround (fraction * 255.0f);
}
} // namespace

juce::Colour parseColour (std::string_view rawText)
{
    const auto text = trimBlanks (rawText);
    if (text == "transparent")
        return juce::Colour (0x00000000);
    if (!text.empty() && text.front() == '#')
        return parseHex (text.substr (1));

    const bool isRgba = text.substr (0, 5) == "rgba(";
    const bool isRgb = text.substr (0, 4) == "rgb(";
    // The prefix tests run first, so back() is not reached for empty text.
    if ((!isRgb && !isRgba) || text.back() != ')')
        throw std::runtime_error ("Unsupported colour token: " + std::string (text));

    const auto open = text.find ('(');
    const auto pieces = splitTopLevel (text.substr (open + 1, text.size() - open - 2), ',');
    if (pieces.size() != (isRgba ? 4u : 3u))
        throw std::runtime_error ("Invalid colour arguments");

    float channels[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const bool alpha = i == 3;
        MetricContext context;
        // A 50% channel is 127.5 of 255, then 0.5, and toByte rounds it to 128. Alpha is already a
        // fraction, and for rgb() it keeps the initial 1.
        context.percentBase = alpha ? 1.0f : 255.0f;
        const float value = parseMetric (pieces[i], context);
        if (value < 0.0f || value > (alpha ? 1.0f : 255.0f))
            throw std::runtime_error ("Colour channel out of range");
        channels[i] = alpha ? value : value / 255.0f;
    }
    return juce::Colour (toByte (channels[0]), toByte (channels[1]), toByte (channels[2]),
                         toByte (channels[3]));
}
} // namespace corvane::tokens
