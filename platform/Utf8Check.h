#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane::platform
{
/** True when the bytes are well-formed UTF-8: no stray continuation byte, no sequence cut off by
    the end, no overlong form, no surrogate and nothing above U+10FFFF. JUCE 7.0.5's text classes
    trust the lead byte of a sequence and step over the bytes it announces, past the end of the
    buffer when the text is cut off, so text from outside is checked before JUCE decodes it.
    Any thread. */
inline bool isWellFormedUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint8_t low = 0x80, high = 0xbf; // the range of the byte after the lead
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        }
        else
            return false;

        if (size - i <= static_cast<std::size_t> (extra))
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((bytes[i + static_cast<std::size_t> (k)] & 0xc0) != 0x80)
                return false;
        i += static_cast<std::size_t> (extra) + 1;
    }
    return true;
}
} // namespace corvane::platform
