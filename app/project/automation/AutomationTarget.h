#pragma once

#include <string>
#include <vector>

// Target paths name what a lane drives. Everything here is pure: any thread, on its own data.

namespace mirelo
{
/** What a lane's target path drives. The numbers are stable: snapshots and files compare them. */
enum class AutomationTargetKind : int
{
    none = 0,
    mixerGain = 1,    ///< "mixer/<strip>/gain", decibels
    mixerPan = 2,     ///< "mixer/<strip>/pan", -1 (left) to 1 (right)
    insertParam = 3,  ///< "mixer/<strip>/insert/<n>/param/<p>", normalised 0 to 1
    channelParam = 4, ///< "channel/<channel>/param/<p>", normalised 0 to 1
};

/** The parsed form of a target path. The other fields mean something only when the kind is
    not none. */
struct AutomationTarget
{
    AutomationTargetKind targetKind = AutomationTargetKind::none;
    std::string targetId; ///< decoded strip or channel id, UTF-8 bytes
    int insertIndex = -1; ///< position of the INSERT among the strip's inserts, insertParam only
    int paramIndex = -1;  ///< parameter index, insertParam and channelParam only
};

/** A closed range of values. */
struct AutomationValueRange
{
    double minimum = 0.0;
    double maximum = 0.0;

    /** True for a finite value inside the range, ends included. */
    bool contains (double value) const noexcept { return value >= minimum && value <= maximum; }
};

/** The values a lane of this kind may hold; lane edits refuse anything outside. For none, an
    empty range at 0. */
AutomationValueRange automationLaneRange (AutomationTargetKind kind) noexcept;

/** The values touch recording writes for this kind (gain stops at 6 dB, below the lane's 12). */
AutomationValueRange automationTouchRange (AutomationTargetKind kind) noexcept;

/** How far a recorded gesture of this kind may stray when it is thinned, in the kind's unit. */
double automationTouchTolerance (AutomationTargetKind kind) noexcept;

/** Copies unreserved bytes (A-Z a-z 0-9 - . _ ~) and writes every other byte, "/" and "%"
    included, as "%" and two upper-case hex digits. "Bus 1/2" gives "Bus%201%2F2". */
std::string percentEncodePathSegment (const std::string& idUtf8);

/** Decodes one segment. Fails on an empty segment, a raw reserved byte (blank, "/", "+", any
    byte of 0x80 and above), a "%" without two hex digits and "%00". The output is written only
    on success. */
bool decodePathSegment (const std::string& segment, std::string& decodedUtf8);

/** Parses a decimal index: digits only, no sign, no leading zero except "0" itself, at most
    2147483647. The output is written only on success. */
bool parsePathIndex (const std::string& segment, int& index);

/** Cuts at every "/", keeping empty segments: "a//b" has three, "" has one. */
std::vector<std::string> splitTargetPath (const std::string& path);

/** Parses one of the four path forms; keywords are lower-case and compared byte for byte.
    Anything else is none. */
AutomationTarget parseAutomationTarget (const std::string& pathUtf8);

/** The value forced into the touch range of the target's kind; unchanged for none. */
double clampAutomationValue (const AutomationTarget& target, double value) noexcept;
} // namespace mirelo
