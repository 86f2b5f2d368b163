/*
 * Walks serialized tree bytes with a cursor, building nothing, and hands them to juce::ValueTree
 * only if the whole walk succeeds. A tree is a name, a property count, named values, a child count
 * and then the children, so tree() calls itself for children and value() calls itself for array
 * elements. Both advance one shared position, and the first false ends the walk.
 */
#include "platform/BoundedValueTree.h"

#include "platform/Utf8Check.h"

#include <cstdint>
#include <cstring>

namespace corvane::platform
{
namespace
{
// The markers of juce::var's binary form.
enum : std::uint8_t
{
    markerInt = 1,
    markerTrue = 2,
    markerFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

/** Walks the bytes as the framework's reader would and refuses what it should not be given. */
class TreeWalk
{
public:
    TreeWalk (const std::uint8_t* bytesToWalk, std::size_t byteCount, int deepest) noexcept
        : bytes (bytesToWalk)
        , size (byteCount)
        , maxDepth (deepest)
    {
    }

    // The root counts as depth 1. Bytes left over after it make the whole input fail.
    bool whole() noexcept { return tree (1) && pos == size; }

private:
    // Cannot wrap, because each step checks the bytes left before moving pos, which keeps pos at
    // or below size.
    std::size_t left() const noexcept { return size - pos; }

    /** A count or size as writeCompressedInt writes it; negative ones are refused. */
    bool count (std::size_t& value) noexcept
    {
        if (left() < 1)
            return false;
        const auto sizeByte = bytes[pos++];
        if (sizeByte == 0)
        {
            value = 0;
            return true;
        }
        // The first byte says how many little-endian bytes follow: 02 2C 01 gives 0x2C + 0x01 *
        // 256 = 300. A first byte with its top bit set, the writer's sign flag, is above 4 and
        // fails here.
        const auto length = static_cast<std::size_t> (sizeByte);
        if (length > 4 || left() < length)
            return false;
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < length; ++i)
            number |= static_cast<std::uint32_t> (bytes[pos + i]) << (8 * i);
        pos += length;
        if (number > 0x7fffffffu)
            return false;
        value = number;
        return true;
    }

    /** A zero-terminated, non-empty UTF-8 name. */
    bool name() noexcept
    {
        const auto* end = static_cast<const std::uint8_t*> (std::memchr (bytes + pos, 0, left()));
        if (end == nullptr || end == bytes + pos ||
            !isWellFormedUtf8 (bytes + pos, static_cast<std::size_t> (end - (bytes + pos))))
            return false;
        pos = static_cast<std::size_t> (end - bytes) + 1;
        return true;
    }

    bool skip (std::size_t length) noexcept
    {
        if (left() < length)
            return false;
        pos += length;
        return true;
    }

    bool value (int depth) noexcept
    {
        std::size_t length = 0;
        if (!count (length))
            return false;
        // A length of zero is a void value and has no marker byte after it.
        if (length == 0)
            return true;
        if (left() < 1)
            return false;
        const auto marker = bytes[pos++];
        // The stored length includes the marker byte, so an int has length 5 and payload 4.
        const auto payload = length - 1;
        switch (marker)
        {
            case markerInt:
                return payload == 4 && skip (4);
            case markerTrue:
            case markerFalse:
                return payload == 0;
            case markerDouble:
            case markerInt64:
                return payload == 8 && skip (8);
            case markerString:
            {
                // The writer ends the text with a zero byte; the reader stops at the first one.
                if (payload < 1 || left() < payload || bytes[pos + payload - 1] != 0)
                    return false;
                const auto textBytes = payload - 1;
                if (!isWellFormedUtf8 (bytes + pos, textBytes) ||
                    std::memchr (bytes + pos, 0, textBytes) != nullptr)
                    return false;
                pos += payload;
                return true;
            }
            case markerBinary:
                return skip (payload);
            case markerArray:
            {
                std::size_t elements = 0;
                // An array sits one level below its holder: with maxDepth 32, a tree at depth 31
                // may hold an array, but one at depth 32 may not. Each element takes at least one
                // byte, so a count above the bytes left cannot be genuine.
                if (depth >= maxDepth || left() < payload || !count (elements) || elements > left())
                    return false;
                for (std::size_t i = 0; i < elements; ++i)
                    if (!value (depth + 1))
                        return false;
                return true;
            }
            default:
                // A value with an unknown marker is stepped over by its stated length, provided
                // that many bytes are left.
                return skip (payload);
        }
    }

    bool tree (int depth) noexcept
    {
        std::size_t properties = 0;
        // The depth test comes first, so recursion stops before anything is read at a level that
        // is too deep.
        if (depth > maxDepth || !name() || !count (properties) || properties > left())
            return false;
        for (std::size_t i = 0; i < properties; ++i)
            if (!name() || !value (depth))
                return false;
        std::size_t children = 0;
        if (!count (children) || children > left())
            return false;
        // Siblings share one depth; only going down a level adds to it.
        for (std::size_t i = 0; i < children; ++i)
            if (!tree (depth + 1))
                return false;
        return true;
    }

    const std::uint8_t* bytes;
    std::size_t size;
    int maxDepth;
    std::size_t pos = 0;
};
} // namespace

bool isBoundedValueTreeData (const void* data, std::size_t size, int maxDepth) noexcept
{
    return data != nullptr && TreeWalk (static_cast<const std::uint8_t*> (data), size, maxDepth).whole();
}

juce::ValueTree readBoundedValueTree (const void* data, std::size_t size, int maxDepth)
{
    // The check has to finish before the framework sees a byte, since its reader trusts the counts
    // it finds.
    if (!isBoundedValueTreeData (data, size, maxDepth))
        return {};
    return juce::ValueTree::readFromData (data, size);
}
} // namespace corvane::platform
