/*
 * Turns one entry of the manifest's region list into a Region and appends it to the instrument.
 * Source, group and articulation names become indices here, looked up in PackReading and the
 * product's profile, so sources, groups and requirements must have been read before. The region is
 * built in a local and appended only after all its fields have passed.
 */
#include "sampler/packs/ManifestValues.h"
#include "sampler/packs/PackReading.h"

#include <algorithm>
#include <utility>

namespace corvane::sampler
{
using nlohmann::json;

namespace
{
bool contains (const std::vector<std::string>& names, const char* name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

/** A value of a closed list, such as a trigger or a position kind, for its message. */
std::string textOf (const json& value)
{
    // A value that is not a string becomes its JSON text, such as 5 or null. That matches no
    // position kind, so the unsupported-kind error covers wrong types too.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Expects the region's key range to be set already, since a keyboard key is compared with it.
void readPosition (const PackReading& reading, Region& region, const json& position)
{
    checkFields (position, { "kind", "row", "col", "key" });
    const auto kind = textOf (position.at ("kind"));
    const auto& instrument = reading.instrument;
    if (kind == "keyboard")
    {
        if (!contains (instrument.requiredViews, "keyboard"))
            packError ("a keyboard position needs a declared keyboard view");
        const auto key = (std::int32_t) readInteger (position.at ("key"), 0, 127);
        // Both ends belong to the range: with keys 36 to 40, position key 40 passes and 41 fails.
        if (key < region.keyLow || key > region.keyHigh)
            packError ("keyboard position key " + std::to_string (key) +
                       " is outside the region's key range");
        region.keyboardKey = key;
    }
    else if (kind == "grid")
    {
        if (!contains (instrument.requiredViews, "grid"))
            packError ("a grid position needs a declared grid view");
        // Rows count from 0, so a grid of 4 rows takes 0 to 3. The subtraction cannot wrap,
        // because a required grid view makes readRequires store at least 1 row and 1 column.
        region.row =
            (std::int32_t) readInteger (position.at ("row"), 0, (std::uint64_t) instrument.gridRows - 1);
        region.column =
            (std::int32_t) readInteger (position.at ("col"), 0, (std::uint64_t) instrument.gridColumns - 1);
    }
    else
    {
        packError ("unsupported position kind: " + kind);
    }
    region.positionKind = kind;
}

bool isPieceName (const std::string& text)
{
    // An empty text would pass; the caller's readString has already refused it.
    return text.size() <= 32 &&
           std::all_of (text.begin(), text.end(),
                        [] (char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}
} // namespace

void readRegion (PackReading& reading, const json& value)
{
    checkFields (value, { "source", "keyLow", "keyHigh", "velLow", "velHigh", "trigger", "oneShot",
                          "keyTracking", "group", "position", "gainDb", "pan", "articulation", "piece" });
    Region region;
    const auto sourceId = readString (value.at ("source"));
    const auto source = reading.sourceById.find (sourceId);
    if (source == reading.sourceById.end())
        packError ("region refers to an unknown source");
    region.source = source->second;

    region.keyLow = (std::int32_t) readInteger (value.at ("keyLow"), 0, 127);
    region.keyHigh = (std::int32_t) readInteger (value.at ("keyHigh"), 0, 127);
    // Velocity starts at 1 because a MIDI note-on with velocity 0 counts as a note-off.
    region.velLow = (std::int32_t) readInteger (value.at ("velLow"), 1, 127);
    region.velHigh = (std::int32_t) readInteger (value.at ("velHigh"), 1, 127);

    const auto& trigger = value.at ("trigger");
    // These numbers are the codes documented on Region::trigger, so the two must change together.
    region.trigger = readKeyword (trigger, { { "attack", 0 }, { "release", 1 }, { "legato", 2 } },
                                  "unsupported region trigger: " + textOf (trigger));

    region.oneShot = readBoolean (value.at ("oneShot"));
    region.keyTracking = readBoolean (value.at ("keyTracking"));
    // Without key tracking no root key is needed and the field keeps its default of 60.
    if (region.keyTracking)
    {
        const auto own = reading.sourceRootKeys[source->second];
        // The source's own key wins, and 0 is a valid key, hence the test for >= 0. With -1 on the
        // source and a product default of 48 the region gets 48; with -1 on both it is refused.
        const auto rootKey = own >= 0 ? own : reading.profile.defaultRootKey;
        if (rootKey < 0 || rootKey > 127)
            packError ("keyTracking needs a rootKey on source " + sourceId);
        region.rootKey = rootKey;
    }

    if (value.contains ("group"))
    {
        const auto group = reading.groupById.find (readString (value.at ("group")));
        if (group == reading.groupById.end())
            packError ("region refers to an unknown group");
        // The cast cannot overflow, since readGroups accepts at most 65536 groups. A region
        // without a group keeps -1.
        region.group = (std::int32_t) group->second;
    }

    // Has to follow keyLow and keyHigh, which it reads from the region.
    readPosition (reading, region, value.at ("position"));

    if (value.contains ("articulation"))
    {
        const auto name = readString (value.at ("articulation"));
        const auto& names = reading.profile.articulations;
        const auto found = std::find (names.begin(), names.end(), name);
        if (found == names.end())
            packError ("region articulation \"" + name + "\" is not one of the product's articulations" +
                       (names.empty() ? " (the product names none)" : " (" + joinNames (names) + ")"));
        // Stores the place in the product's list: with "sustain" and "staccato", the second gives
        // 1. A region that names none keeps -1 and answers to any articulation.
        region.articulation = (std::int32_t) (found - names.begin());
    }

    if (value.contains ("piece"))
    {
        auto piece = readString (value.at ("piece"));
        if (!isPieceName (piece))
            packError ("region piece must be 1 to 32 characters from a-z, 0-9 and -");
        region.piece = std::move (piece);
    }

    // Only finiteness is checked at this point; both fields are optional and default to 0.
    if (value.contains ("gainDb"))
        region.gainDb = readNumber (value.at ("gainDb"));
    if (value.contains ("pan"))
        region.pan = readNumber (value.at ("pan"));
    // Regions keep the manifest's order, which is also the order in which RegionTable::match
    // reports indices.
    reading.instrument.regions.push_back (std::move (region));
}
} // namespace corvane::sampler
