/*
 * Parses target paths into typed targets, encodes ids for use in them, and holds the value ranges
 * and tolerances per target kind. parseAutomationTarget cuts the path at the slashes before it
 * decodes the id, so an id containing a slash survives as %2F. The result keeps the kind none
 * until the required parts have passed, so a caller can go by the kind alone. The touch range must
 * stay inside the lane range, because lane edits refuse values outside the latter.
 */
#include "app/project/automation/AutomationTarget.h"

#include <algorithm>
#include <limits>

namespace mirelo
{
namespace
{
bool isUnreserved (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Takes both letter cases, although percentEncodePathSegment writes upper case; -1 marks any other
// byte.
int hexDigitValue (unsigned char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

AutomationValueRange automationLaneRange (AutomationTargetKind kind) noexcept
{
    switch (kind)
    {
        case AutomationTargetKind::mixerGain:
            return { -60.0, 12.0 };
        case AutomationTargetKind::mixerPan:
            return { -1.0, 1.0 };
        case AutomationTargetKind::insertParam:
        case AutomationTargetKind::channelParam:
            return { 0.0, 1.0 };
        case AutomationTargetKind::none:
            break;
    }
    return {};
}

AutomationValueRange automationTouchRange (AutomationTargetKind kind) noexcept
{
    // Gain is the one kind whose touch range differs: a touched 9 dB is written as 6, while a lane
    // edit may store 9.
    if (kind == AutomationTargetKind::mixerGain)
        return { -60.0, 6.0 };
    return automationLaneRange (kind);
}

double automationTouchTolerance (AutomationTargetKind kind) noexcept
{
    switch (kind)
    {
        case AutomationTargetKind::mixerGain:
            return 0.1;
        case AutomationTargetKind::mixerPan:
            return 0.01;
        case AutomationTargetKind::insertParam:
        case AutomationTargetKind::channelParam:
            return 0.002;
        case AutomationTargetKind::none:
            break;
    }
    return 0.0;
}

std::string percentEncodePathSegment (const std::string& idUtf8)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve (idUtf8.size());
    for (const char ch : idUtf8)
    {
        // char may be signed, and a negative value would give a wrong table index below. The byte
        // 0x2F becomes %2F: high half 2, low half 15.
        const auto c = static_cast<unsigned char> (ch);
        if (isUnreserved (c))
        {
            encoded.push_back (ch);
            continue;
        }
        encoded.push_back ('%');
        encoded.push_back (hexDigits[c >> 4]);
        encoded.push_back (hexDigits[c & 0x0f]);
    }
    return encoded;
}

bool decodePathSegment (const std::string& segment, std::string& decodedUtf8)
{
    if (segment.empty())
        return false;

    // Built in a local so that a failure halfway leaves the output as it was.
    std::string decoded;
    decoded.reserve (segment.size());
    for (size_t i = 0; i < segment.size(); ++i)
    {
        const auto c = static_cast<unsigned char> (segment[i]);
        if (isUnreserved (c))
        {
            decoded.push_back (static_cast<char> (c));
            continue;
        }
        // Both digits must exist: "%2" has i + 2 equal to its size and fails, "%2F" passes.
        if (c != '%' || i + 2 >= segment.size())
            return false;
        const int high = hexDigitValue (static_cast<unsigned char> (segment[i + 1]));
        const int low = hexDigitValue (static_cast<unsigned char> (segment[i + 2]));
        const int byte = high * 16 + low;
        // A zero byte would cut the id short wherever it is handled as C text.
        if (high < 0 || low < 0 || byte == 0)
            return false;
        decoded.push_back (static_cast<char> (byte));
        // Skips the two digits; the loop itself steps past the "%".
        i += 2;
    }
    decodedUtf8 = std::move (decoded);
    return true;
}

bool parsePathIndex (const std::string& segment, int& index)
{
    if (segment.empty() || (segment.size() > 1 && segment[0] == '0'))
        return false;

    long long value = 0;
    for (const char c : segment)
    {
        if (c < '0' || c > '9')
            return false;
        // The limit is tested after each digit, so value cannot overflow long long however long
        // the segment is; 2147483648 is refused at its last digit.
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    index = static_cast<int> (value);
    return true;
}

std::vector<std::string> splitTargetPath (const std::string& path)
{
    std::vector<std::string> segments;
    size_t begin = 0;
    for (;;)
    {
        const auto slash = path.find ('/', begin);
        if (slash == std::string::npos)
        {
            // After a trailing slash begin equals the size, for which substr gives an empty
            // string: "a/" yields "a" and "".
            segments.push_back (path.substr (begin));
            return segments;
        }
        segments.push_back (path.substr (begin, slash - begin));
        begin = slash + 1;
    }
}

AutomationTarget parseAutomationTarget (const std::string& pathUtf8)
{
    AutomationTarget target;
    // No form has more than six segments; a path from a file could hold millions of slashes, and
    // splitting it would cost far more memory than the text itself.
    if (std::count (pathUtf8.begin(), pathUtf8.end(), '/') > 5)
        return target;
    const auto segments = splitTargetPath (pathUtf8);
    std::string id;

    if (segments.size() == 3 && segments[0] == "mixer")
    {
        if (!decodePathSegment (segments[1], id))
            return target;
        if (segments[2] == "gain")
            target.targetKind = AutomationTargetKind::mixerGain;
        else if (segments[2] == "pan")
            target.targetKind = AutomationTargetKind::mixerPan;
        else
            return target;
        target.targetId = std::move (id);
        return target;
    }

    if (segments.size() == 6 && segments[0] == "mixer" && segments[2] == "insert" && segments[4] == "param")
    {
        int insertIndex = -1, paramIndex = -1;
        // "mixer/A/insert/2/param/14" gives insertParam with id A, insert 2 and parameter 14. The
        // fields are filled after all three parts have passed, so a bad index leaves the target
        // untouched.
        if (decodePathSegment (segments[1], id) && parsePathIndex (segments[3], insertIndex) &&
            parsePathIndex (segments[5], paramIndex))
        {
            target.targetKind = AutomationTargetKind::insertParam;
            target.targetId = std::move (id);
            target.insertIndex = insertIndex;
            target.paramIndex = paramIndex;
        }
        return target;
    }

    if (segments.size() == 4 && segments[0] == "channel" && segments[2] == "param")
    {
        int paramIndex = -1;
        if (decodePathSegment (segments[1], id) && parsePathIndex (segments[3], paramIndex))
        {
            target.targetKind = AutomationTargetKind::channelParam;
            target.targetId = std::move (id);
            target.paramIndex = paramIndex;
        }
    }
    return target;
}

double clampAutomationValue (const AutomationTarget& target, double value) noexcept
{
    if (target.targetKind == AutomationTargetKind::none)
        return value;
    // std::clamp returns NaN unchanged, so callers have to refuse values that are not finite
    // beforehand.
    const auto range = automationTouchRange (target.targetKind);
    return std::clamp (value, range.minimum, range.maximum);
}
} // namespace mirelo
