/*
 * Builds an Instrument from a pack's manifest: the JSON is parsed under limits, then products,
 * requirements, art, groups, sources and regions are read in turn. The steps share one
 * PackReading, where earlier ones leave what later ones look up, so their order in parse matters.
 * A failure at any step is an exception that discards the half-built instrument. loadPack runs
 * parse and puts the folder into the message.
 */
#include "sampler/packs/PackReader.h"

#include "platform/BoundedFileRead.h"
#include "sampler/packs/ManifestValues.h"
#include "sampler/packs/PackReading.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace corvane::sampler
{
namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
// Equals 4 * 1024 * 1024. packListsProduct holds the same number and must change with it, as must
// the error texts below.
constexpr std::uintmax_t maxManifestBytes = 4194304;

// Matching is exact, so "drums" is refused. Keep the length equal to the list: a larger one would
// leave null pointers for the search to compare with a string.
constexpr std::array<const char*, 12> categories { "Grand", "Upright",    "Electric",   "Hybrid",
                                                   "Synth", "Orchestral", "Pads",       "Energy",
                                                   "World", "Drums",      "Electronic", "Cinematic" };

json readManifest (const fs::path& manifestPath)
{
    if (fs::file_size (manifestPath) > maxManifestBytes)
        packError ("manifest exceeds 4 MiB");

    // Read no more than the limit allows, even if the file grew since it was measured.
    // One that cannot be opened reads as empty and fails to parse.
    juce::MemoryBlock bytes;
    platform::readFileUpTo (manifestPath, maxManifestBytes, bytes);
    if (bytes.getSize() > maxManifestBytes)
        packError ("manifest exceeds 4 MiB");
    const auto* text = static_cast<const char*> (bytes.getData());

    // Lives outside the callback and is captured by reference, so one stack serves all events of
    // the parse.
    ManifestKeys openObjects;
    // The last two arguments make syntax errors throw and leave comments in the JSON an error.
    return json::parse (
        text, text + bytes.getSize(),
        [&openObjects] (int depth, json::parse_event_t event, json& parsed)
        { return manifestCheck (openObjects, depth, event, parsed); },
        true, false);
}

// Without a list any product may load the pack; a list that is present must be nonempty and free
// of duplicates. A profile with an empty productName skips the final match but not those checks.
void readProducts (PackReading& reading, const json& root)
{
    if (!root.contains ("products"))
        return;
    const auto& list = root.at ("products");
    checkArrayExtent (list, true);
    auto& products = reading.instrument.products;
    for (const auto& element : list)
    {
        auto name = readString (element);
        if (std::find (products.begin(), products.end(), name) != products.end())
            packError ("duplicate product in products: " + name);
        products.push_back (std::move (name));
    }
    const auto& wanted = reading.profile.productName;
    if (!wanted.empty() && std::find (products.begin(), products.end(), wanted) == products.end())
        packError ("this pack is for " + joinNames (products) + ", not " + wanted);
}

void readRequires (PackReading& reading, const json& root)
{
    const auto& requirements = root.at ("requires");
    checkFields (requirements, { "views", "controls", "destinations", "grid" });
    auto& instrument = reading.instrument;
    const auto& profile = reading.profile;
    instrument.requiredViews = readRequirements (requirements.at ("views"), profile.views);
    instrument.requiredControls = readRequirements (requirements.at ("controls"), profile.controls);
    instrument.requiredDestinations =
        readRequirements (requirements.at ("destinations"), profile.destinations);

    const auto& views = instrument.requiredViews;
    // A grid view without a "grid" object goes on to at(), which throws, and a "grid" object
    // without the view is still checked. With neither, rows and columns stay 0.
    if (std::find (views.begin(), views.end(), "grid") == views.end() && !requirements.contains ("grid"))
        return;
    const auto& grid = requirements.at ("grid");
    checkFields (grid, { "rows", "cols" });
    instrument.gridRows = (std::int32_t) readInteger (grid.at ("rows"), 1, 65536);
    instrument.gridColumns = (std::int32_t) readInteger (grid.at ("cols"), 1, 65536);
    // The pack may ask for less than the product has: 4 by 4 fits 8 by 8, but 9 by 4 does not. A
    // product that keeps the default 0 by 0 refuses any grid.
    if (profile.gridRows < instrument.gridRows || profile.gridColumns < instrument.gridColumns)
        packError ("pack requires " + std::to_string (instrument.gridRows) + " rows by " +
                   std::to_string (instrument.gridColumns) + " columns; product provides " +
                   std::to_string (profile.gridRows) + " rows by " + std::to_string (profile.gridColumns) +
                   " columns");
}

void readGroups (PackReading& reading, const json& root)
{
    if (!root.contains ("groups"))
        return;
    const auto& groups = root.at ("groups");
    checkArrayExtent (groups, false);
    for (const auto& element : groups)
    {
        checkFields (element, { "id", "exclusive" });
        Group group;
        group.id = readString (element.at ("id"));
        // The index is the list's size before the push_back below, so the first group gets 0.
        // Regions store this index, so groups must not be reordered afterwards.
        if (!reading.groupById.emplace (group.id, reading.instrument.groups.size()).second)
            packError ("duplicate group id: " + group.id);
        group.exclusive = readBoolean (element.at ("exclusive"));
        reading.instrument.groups.push_back (std::move (group));
    }
}
} // namespace

std::int32_t readKeyword (const json& value,
                          std::initializer_list<std::pair<const char*, std::int32_t>> choices,
                          const std::string& sentence)
{
    // A value that is not a string falls through to the same sentence. No return follows it
    // because packError never returns.
    if (value.is_string())
        for (const auto& [name, number] : choices)
            if (value.get_ref<const std::string&>() == name)
                return number;
    packError (sentence);
}

std::string joinNames (const std::vector<std::string>& names)
{
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

Instrument parse (const fs::path& packFolder, const ProductProfile& profile)
{
    // The directory is made canonical because resolveAsset depends on it. The initializers follow
    // the member order of PackReading, and the sample budget starts at the product's full
    // memoryBudget.
    PackReading reading { fs::canonical (packFolder), profile, {}, profile.memoryBudget, {}, {}, {}, {} };
    // The manifest's own name obeys the asset rules, so a "pack.json" that links out of the folder
    // is refused.
    const auto root = readManifest (resolveAsset (reading.directory, json ("pack.json")));

    // Runs before the version check, so an unfamiliar field is what gets reported even when the
    // version is not 1.
    checkFields (root, { "formatVersion", "id", "name", "category", "requires", "groups", "sources",
                         "regions", "art", "products" });
    const auto version = readInteger (root.at ("formatVersion"), 0);
    if (version != 1)
        packError ("unsupported formatVersion " + std::to_string (version));

    auto& instrument = reading.instrument;
    instrument.id = readString (root.at ("id"));
    instrument.name = readString (root.at ("name"));
    instrument.category = readString (root.at ("category"));
    // Comes before the category and requirement checks, so a pack made for another product fails
    // with the message that names its products, not with a missing view.
    readProducts (reading, root);
    if (std::find (categories.begin(), categories.end(), instrument.category) == categories.end())
        packError ("invalid content category: " + instrument.category);
    // Must precede the regions, whose positions are checked against the required views and the
    // grid size.
    readRequires (reading, root);
    if (root.contains ("art"))
        checkArt (reading.directory, root.at ("art"));
    readGroups (reading, root);

    const auto& sources = root.at ("sources");
    checkArrayExtent (sources, true);
    // All sources are read before any region, because regions find them by id and use their root
    // keys.
    for (const auto& source : sources)
        readSource (reading, source);

    const auto& regions = root.at ("regions");
    checkArrayExtent (regions, true);
    for (const auto& region : regions)
        readRegion (reading, region);

    // validateInstrument receives no profile, so the product's permission is copied in before the
    // call.
    instrument.allowSlotGaps = profile.allowSlotGaps;
    validateInstrument (instrument);
    // The move is required: a member is not moved implicitly on return, and the unique_ptrs in
    // samples make Instrument impossible to copy.
    return std::move (reading.instrument);
}

Instrument loadPack (const fs::path& packFolder, const ProductProfile& profile)
{
    try
    {
        return parse (packFolder, profile);
    }
    catch (const std::exception& error)
    {
        // The original exception type is lost here; a caller that must tell failures apart needs
        // parse.
        throw std::runtime_error ("Cannot load " + packFolder.u8string() + ": " + error.what());
    }
}
} // namespace corvane::sampler
