/*
 * Helpers that read names, numbers, flags and units from XML strictly and convert them to project
 * values. The attribute readers return false with a sentence for the user when a value is bad, and
 * leave the result untouched in that case. Optional readers accept an absent attribute and use the
 * caller's default, while the required ones treat absence as an error. Tag names and keywords are
 * matched without regard to case.
 */
#include "app/interchange/dawproject/ImportValues.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace mirelo::dawproject
{
namespace
{
// The application may run under a locale with a decimal comma; DAWproject numbers never do.
locale_t cLocale()
{
    // Created on first use and kept for the life of the process, so it is never freed.
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}
} // namespace

// Looks at direct children only and returns the first match, or null. The pointer belongs to the
// given element.
const juce::XmlElement* findChild (const juce::XmlElement& element, juce::StringRef name)
{
    for (const auto* child : element.getChildIterator())
        if (isNamed (*child, name))
            return child;
    return nullptr;
}

bool isNamed (const juce::XmlElement& element, juce::StringRef name)
{
    return !element.isTextElement() && element.getTagName().equalsIgnoreCase (name);
}

// A missing attribute gives empty text, the same as a blank one, so callers that care test for its
// presence first.
juce::String keyword (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getStringAttribute (name).trim().toLowerCase();
}

juce::String invalidValueSentence (const juce::XmlElement& element, juce::StringRef name)
{
    return "<" + element.getTagName() + "> has an invalid " + juce::String (name) + " value.";
}

// Accepts text only if all of it, apart from outer blanks, is one finite number.
bool parseStrictDouble (const juce::String& text, double& result)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    // strtod_l sets errno on a range error but does not clear it on success, so an older value
    // would look like a failure.
    errno = 0;
    const auto value = strtod_l (trimmed.c_str(), &end, cLocale());
    // For "1.5x" parsing stops before the "x", so end falls short and the text is refused, as is
    // "1,5". "1e999" fails with ERANGE, and "inf" and "nan" fail the finite test.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite (value))
        return false;
    result = value;
    return true;
}

// The default covers only an absent attribute; one that is present but empty is an error.
bool readBoolAttribute (const juce::XmlElement& element, juce::StringRef name, bool defaultValue,
                        bool& result, juce::String& error)
{
    if (!element.hasAttribute (name))
    {
        result = defaultValue;
        return true;
    }
    const auto value = keyword (element, name);
    if (value == "true" || value == "1")
        result = true;
    else if (value == "false" || value == "0")
        result = false;
    else
    {
        error = invalidValueSentence (element, name);
        return false;
    }
    return true;
}

bool readDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue,
                          double& result, juce::String& error)
{
    if (!element.hasAttribute (name))
    {
        result = defaultValue;
        return true;
    }
    return readRequiredDouble (element, name, result, error);
}

bool readRequiredDouble (const juce::XmlElement& element, juce::StringRef name, double& result,
                         juce::String& error)
{
    if (element.hasAttribute (name) && parseStrictDouble (element.getStringAttribute (name), result))
        return true;
    error = invalidValueSentence (element, name);
    return false;
}

// Reads plain decimal digits with an optional minus sign, so "+5", "1.0" and an empty value are
// refused.
bool readRequiredInt (const juce::XmlElement& element, juce::StringRef name, int& result, juce::String& error)
{
    const auto text = element.getStringAttribute (name).trim();
    const auto negative = text.startsWithChar ('-');
    const auto digits = negative ? text.substring (1) : text;
    auto valid = element.hasAttribute (name) && digits.isNotEmpty() && digits.containsOnly ("0123456789");
    juce::int64 magnitude = 0;
    for (auto p = digits.getCharPointer(); valid && !p.isEmpty(); ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');
        // Stopping at the first excess keeps the 64-bit sum from overflowing however many digits
        // follow. The limit is one above the largest int, so that -2147483648 can pass; the same
        // number without the minus fails the check below.
        valid = magnitude <= 2147483648LL;
    }
    const auto value = negative ? -magnitude : magnitude;
    if (valid && value <= std::numeric_limits<int>::max())
    {
        result = static_cast<int> (value);
        return true;
    }
    error = invalidValueSentence (element, name);
    return false;
}

// An absent attribute takes the unit the caller passes down from the enclosing element.
bool readTimeUnit (const juce::XmlElement& element, juce::StringRef name, TimeUnit inherited,
                   TimeUnit& result, juce::String& error)
{
    if (!element.hasAttribute (name))
    {
        result = inherited;
        return true;
    }
    const auto value = keyword (element, name);
    if (value == "beats")
        result = TimeUnit::Beats;
    else if (value == "seconds")
        result = TimeUnit::Seconds;
    else
    {
        error = "<" + element.getTagName() + "> uses an unsupported " + juce::String (name) + " value.";
        return false;
    }
    return true;
}

// The 1024 limit is in UTF-8 bytes, not characters, and applies to the fallback as well.
juce::String trimmedOrFallback (const juce::String& text, const juce::String& fallback)
{
    constexpr size_t maxBytes = 1024;
    auto result = text.trim();
    if (result.isEmpty())
        result = fallback;
    if (result.getNumBytesAsUTF8() <= maxBytes)
        return result;

    // Cut at the last character that still ends within the limit.
    auto p = result.getCharPointer();
    size_t bytes = 0;
    int characters = 0;
    while (!p.isEmpty())
    {
        const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (*p);
        // A character is taken whole or not at all: after 1023 bytes, one that needs two is
        // dropped and the text ends at 1023.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        ++characters;
        ++p;
    }
    return result.substring (0, characters);
}

bool isHexColour (const juce::String& text)
{
    // Six or eight hex digits after the "#"; the three-digit short form is refused.
    return (text.length() == 7 || text.length() == 9) && text.startsWithChar ('#') &&
           text.substring (1).containsOnly ("0123456789abcdefABCDEF");
}

double linearToDecibelsClamped (double gain, double minimumDb, double maximumDb)
{
    // The negated test sends NaN to the minimum along with zero and negative gains, so the
    // logarithm sees only positive values.
    if (!(gain > 0.0))
        return minimumDb;
    return juce::jlimit (minimumDb, maximumDb, 20.0 * std::log10 (gain));
}

// Maps a position from 0..100 for "percent", or 0..1 for any other unit, to -1..1. 75 percent
// gives 75 / 50 - 1 = 0.5, and 0.25 in the other range gives -0.5. A value outside its range
// yields no pan instead of being clamped.
std::optional<double> panFromUnit (const juce::String& unit, double value)
{
    const auto percent = unit == "percent";
    if (value < 0.0 || value > (percent ? 100.0 : 1.0))
        return std::nullopt;
    return juce::jlimit (-1.0, 1.0, percent ? value / 50.0 - 1.0 : 2.0 * value - 1.0);
}

double roundHalfAway (double value)
{
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::round (value);
}
} // namespace mirelo::dawproject
