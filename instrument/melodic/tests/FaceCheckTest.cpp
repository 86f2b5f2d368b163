/*
 * Checks how an instrument's sources become the slots of a face, and which instruments are refused
 * with which sentence. Most cases run checkFace on instruments built in memory and compare either
 * the slot names or the error text. The later tests go through pack folders on disk, first with
 * loadInstrument and then with an Engine, where a failed load must leave the installed pack
 * playing.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"

namespace corvane::melodic
{
namespace
{
/** The face a check gives, or the sentence it throws. */
struct Checked
{
    std::vector<FaceSlot> slots;
    std::string error;
};

// Turns an exception into a value, so that one table can hold both accepted and refused
// instruments. One side of the result is always empty: error on success, slots on failure. The
// instrument is taken by value because checkFace consumes it.
Checked checked (sampler::Instrument instrument, std::size_t capacity, int allowUntracked = 0,
                 std::vector<std::string> slotNames = {})
{
    EngineSettings settings;
    settings.capacity = capacity;
    settings.allowUntracked = allowUntracked;
    settings.slotNames = std::move (slotNames);
    try
    {
        return { checkFace (settings, std::move (instrument), 48000.0, 512).faceSlots, {} };
    }
    catch (const std::exception& e)
    {
        return { {}, e.what() };
    }
}

// Builds one source per entry, the entry being its explicit slot: { 0, 0, 1 } puts sources 0 and 1
// in slot 0 and source 2 in slot 1. Sources straight from constantInstrument count as having
// implicit slots.
sampler::Instrument withSlots (std::vector<int> slots)
{
    auto instrument = fixtures::constantInstrument (slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        instrument.sources[i].slot = slots[i];
    return instrument;
}

std::vector<std::string> namesOf (const std::vector<FaceSlot>& slots)
{
    std::vector<std::string> names;
    for (const auto& slot : slots)
        names.push_back (slot.name);
    return names;
}

TEST (MelodicFace, MapsSourcesOntoSlotsOrRefusesThem)
{
    auto untracked = fixtures::constantInstrument (1);
    untracked.regions[0].keyTracking = false;
    auto untrackedOneShot = fixtures::constantInstrument (1);
    untrackedOneShot.regions[0].keyTracking = false;
    untrackedOneShot.regions[0].oneShot = true;
    auto strayRegion = fixtures::constantInstrument (1);
    // The instrument has a single source, index 0, so 3 refers to none.
    strayRegion.regions[0].source = 3;

    struct Case
    {
        const char* what;
        sampler::Instrument instrument;
        std::size_t capacity;
        int allowUntracked;
        std::vector<std::string> slotNames;
        std::vector<std::string> names;
        std::string error;
    };
    // With implicit slots each source needs its own slot, so 3 sources do not fit a capacity of 2.
    // With explicit slots the highest number counts: { 0, 4 } uses 4 + 1 = 5 slots. Two sources
    // sharing a slot give one slot, named after the first. Configured slot names apply to explicit
    // slots alone; implicit ones keep the names of their sources.
    Case cases[] = {
        { "implicit slots", fixtures::constantInstrument (3), 3, 0, {}, { "s0", "s1", "s2" }, "" },
        { "too many sources",
          fixtures::constantInstrument (3),
          2,
          0,
          {},
          {},
          "Melodic face requires between 1 and 2 sources" },
        { "no sources",
          sampler::Instrument {},
          3,
          0,
          {},
          {},
          "Melodic face requires between 1 and 3 sources" },
        { "explicit slots beyond",
          withSlots ({ 0, 4 }),
          3,
          0,
          {},
          {},
          "Melodic face has 3 slots; the pack uses 5" },
        { "shared slot", withSlots ({ 0, 0 }), 3, 0, {}, { "s0" }, "" },
        { "explicit slots take names",
          withSlots ({ 0, 1 }),
          3,
          0,
          { "Clean", "Drive" },
          { "Clean", "Drive" },
          "" },
        { "implicit slots ignore names",
          fixtures::constantInstrument (2),
          3,
          0,
          { "Clean", "Drive" },
          { "s0", "s1" },
          "" },
        { "untracked refused",
          std::move (untracked),
          1,
          0,
          {},
          {},
          "Melodic source 's0' requires key tracking" },
        { "tracked, untracked allowed", fixtures::constantInstrument (1), 1, 1, {}, { "s0" }, "" },
        { "untracked one-shot", std::move (untrackedOneShot), 1, 1, {}, { "s0" }, "" },
        { "stray region", std::move (strayRegion), 1, 0, {}, {}, "Invalid melodic source index" },
    };
    // Taken by reference and not const, because each instrument is moved out of its case.
    for (auto& c : cases)
    {
        const auto result = checked (std::move (c.instrument), c.capacity, c.allowUntracked, c.slotNames);
        EXPECT_EQ (result.error, c.error) << c.what;
        EXPECT_EQ (namesOf (result.slots), c.names) << c.what;
    }

    // Allowing untracked sources is not enough by itself: the region must also be one-shot. The
    // message differs from the one given when they are not allowed at all.
    auto notOneShot = fixtures::constantInstrument (1);
    notOneShot.regions[0].keyTracking = false;
    EXPECT_EQ (checked (std::move (notOneShot), 1, 1).error,
               "Untracked source 's0' requires one-shot playback");
}

TEST (MelodicFace, SlotsGatherTheirSourcesAndKeys)
{
    auto instrument = withSlots ({ 0, 0, 1 });
    // The two sources of slot 0 cover 40 to 60 and 30 to 50, so the slot spans 30 to 60 while each
    // source keeps its own lowest key.
    instrument.regions[0].keyLow = 40;
    instrument.regions[0].keyHigh = 60;
    instrument.regions[1].keyLow = 30;
    instrument.regions[1].keyHigh = 50;
    instrument.regions.pop_back(); // slot 1 keeps no region

    const auto slots = checked (std::move (instrument), 2).slots;
    ASSERT_EQ (slots.size(), 2u);
    EXPECT_EQ (slots[0].lowKey, 30);
    EXPECT_EQ (slots[0].highKey, 60);
    ASSERT_EQ (slots[0].sources.size(), 2u);
    EXPECT_EQ (slots[0].sources[0].id, "s0");
    EXPECT_EQ (slots[0].sources[0].lowestKey, 40);
    EXPECT_EQ (slots[0].sources[1].lowestKey, 30);
    // A slot without regions still exists and keeps its source. Its range stays at 127 to 0, low
    // above high, which no key can satisfy.
    EXPECT_EQ (slots[1].lowKey, 127);
    EXPECT_EQ (slots[1].highKey, 0);
    EXPECT_EQ (slots[1].sources[0].lowestKey, 127);
}

TEST (MelodicFace, LoadsAPackFolderOrNamesItInTheError)
{
    fixtures::PackShelf shelf;
    const auto folder = shelf.write ("pack", "test.two", 2, 1000);
    EngineSettings settings;
    settings.capacity = 2;
    const auto pack = loadInstrument (settings, folder, 48000.0, 256);
    EXPECT_EQ (pack.packId, "test.two");
    EXPECT_EQ (pack.displayName, "Pack test.two");
    EXPECT_EQ (pack.rowLength, 2u);
    EXPECT_EQ (pack.regionTable.size(), 512u);
    ASSERT_EQ (pack.faceSlots.size(), 2u);
    EXPECT_EQ (pack.faceSlots[1].name, "src1");

    // Only the manifest is replaced; the recordings stay in place, so the failure comes from
    // parsing.
    shelf.writeManifest ("pack", "{ not json");
    try
    {
        loadInstrument (settings, folder, 48000.0, 256);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. The reason after it comes from further down and is not pinned here.
        EXPECT_TRUE (std::string (e.what()).rfind ("Cannot load " + folder + ": ", 0) == 0) << e.what();
    }

    const auto options = loadOptionsFor (settings);
    EXPECT_EQ (options.views, std::vector<std::string> { "keyboard" });
    EXPECT_EQ (options.slotCount, 2u);
    EXPECT_EQ (options.memoryBudget, 268435456u);
}
} // namespace
} // namespace corvane::melodic

namespace corvane::melodic
{
namespace
{
TEST (MelodicFace, AnEngineLoadingAFolderKeepsItsPackWhenTheNextFails)
{
    fixtures::PackShelf shelf;
    Engine engine (2, 0);
    // The engine has not been prepared by the test, so loadPack has to do it before it can install
    // anything.
    engine.loadPack (shelf.write ("good", "test.good", 2, 500));
    EXPECT_TRUE (engine.isPrepared()) << "prepared at its stored settings first";
    EXPECT_EQ (engine.sourceCount(), 2u);
    // The load must fail before the installed pack is touched: afterwards the old id is still
    // reported and a note still starts.
    EXPECT_THROW (engine.loadPack (shelf.path ("missing")), std::runtime_error);
    EXPECT_EQ (engine.packId(), "test.good");
    EXPECT_TRUE (engine.startNote (60, 1, 100, 0));
}

TEST (MelodicFace, SubfoldersAreListedByPath)
{
    fixtures::PackShelf shelf;
    // Created out of order, so that a listing in creation order would fail. The plain file below
    // must be left out.
    for (const auto* name : { "b", "a", "c" })
        std::filesystem::create_directories (shelf.root / name);
    sampler::fixtures::writeFile (shelf.root / "file.txt", { 1 });
    std::vector<juce::String> names;
    for (const auto& folder : listSubfolders (juce::File (shelf.root.string())))
        names.push_back (folder.getFileName());
    EXPECT_EQ (names, (std::vector<juce::String> { "a", "b", "c" }));
    EXPECT_TRUE (listSubfolders (juce::File (shelf.path ("none"))).empty());
}
} // namespace
} // namespace corvane::melodic
