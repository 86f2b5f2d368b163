/*
 * Tests the catalogue from disk scan to filtered list. The fixture tests build small pack folders
 * in a scratch place, load them and compare the entries, while the name and filter tests run
 * tables of cases without touching the disk. SetUp makes one short WAV that addWav copies wherever
 * a pack needs a real file. Lists are mostly compared through titlesOf, which checks the choice of
 * entries and their order at once.
 */
#include "app/library/catalogue/Catalogue.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** A library folder of packs holding real WAV files made by sox. */
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creating the library folder also creates the scratch folder above it, which must exist
        // before sox can write the WAV there.
        ASSERT_TRUE (library.createDirectory());
        juce::ChildProcess sox;
        // 0.01 seconds at 8000 Hz is 80 mono samples, enough for a real file that is quick to
        // copy.
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "8000", "-c", "1", "-b", "16",
                                                    wav.getFullPathName(), "trim", "0", "0.01" }));
        sox.waitForProcessToFinish (20000);
        // The file itself is the proof that sox worked; the wait's result and the exit code are
        // not looked at.
        ASSERT_TRUE (wav.existsAsFile()) << "sox made no WAV";
    }

    // The scratch path is used as a folder, and TemporaryFile's own clean-up would not remove a
    // folder that still has content.
    void TearDown() override { scratch.getFile().deleteRecursively(); }

    juce::File pack (const juce::String& name) const { return library.getChildFile (name); }

    void addWav (const juce::File& file) const
    {
        // A failed ASSERT returns from this helper alone. The test is marked as failed but carries
        // on, so later failures may be just its consequences.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (wav.copyFileTo (file));
    }

    static void writeJson (const juce::File& file, const juce::String& json)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (json));
    }

    // Must stay declared before library and wav, because members are initialised in order of
    // declaration and both paths are built from it.
    juce::TemporaryFile scratch;
    juce::File library = scratch.getFile().getChildFile ("factory-library");
    juce::File wav = scratch.getFile().getChildFile ("tone.wav");
};

// The pointer leads into the vector passed in, so callers keep the loaded list in a variable for
// as long as they use the entry. With equal titles the first is returned.
const CatalogueEntry* findTitle (const std::vector<CatalogueEntry>& entries, const juce::String& title)
{
    for (const auto& entry : entries)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

/** The titles joined with "|", so a mismatch prints readably. */
std::string titlesOf (const std::vector<CatalogueEntry>& entries)
{
    juce::StringArray titles;
    for (const auto& entry : entries)
        titles.add (entry.title);
    return titles.joinIntoString ("|").toStdString();
}

TEST_F (LibraryFixture, PacksTakeTheirFieldsFromThePackFiles)
{
    // Neither a.wav nor b.wav is created, yet the count expected below is 2, since a pack.json
    // pack is counted by its list.
    const auto kit = pack ("corvane.factory.kit.acoustic");
    writeJson (
        kit.getChildFile ("pack.json"),
        R"({"name": "Acoustic Kit", "sources": [{"file": "a.wav", "id": "Kick"}, {"file": "b.wav", "id": "Snare"}]})");
    // Without a pack.json the WAV files are counted, and "Rain 1.wav" in a subfolder shows that
    // the count goes below the top level.
    const auto browserOnly = pack ("field-recordings");
    writeJson (browserOnly.getChildFile ("browser.json"), R"({"name": "field recordings"})");
    addWav (browserOnly.getChildFile ("rain/Rain 1.wav"));
    addWav (browserOnly.getChildFile ("Wind.wav"));
    const auto keys = pack ("corvane.factory.keys.grand");
    writeJson (keys.getChildFile ("pack.json"),
               R"({"name": "Grand", "products": ["QKeys"], "category": "Piano"})");
    const auto unknownProduct = pack ("corvane.factory.keys.upright");
    writeJson (unknownProduct.getChildFile ("pack.json"), R"({"name": "Upright", "products": ["nothing"]})");
    // Both files are present and disagree: the title and the detail must come from browser.json,
    // and its family "Pads" must win over both categories.
    const auto browserCategory = pack ("pads");
    writeJson (browserCategory.getChildFile ("browser.json"),
               R"({"name": "Airy", "family": "Pads", "category": "Keys"})");
    writeJson (browserCategory.getChildFile ("pack.json"),
               R"({"name": "Ignored for the title", "category": "Bass"})");
    // Three folders that must not appear: one with text that does not parse, one whose JSON is an
    // array, and one with a WAV but no description.
    writeJson (pack ("broken").getChildFile ("pack.json"), "{ not json");
    writeJson (pack ("array").getChildFile ("browser.json"), "[1, 2]");
    addWav (pack ("no-description").getChildFile ("x.wav"));

    const auto packs = loadPackCatalogue (library);
    // "field recordings" stands before "Grand" because case is ignored; plain character order
    // would put the lower-case title last.
    EXPECT_EQ (titlesOf (packs), "Acoustic Kit|Airy|field recordings|Grand|Upright");

    struct Expected
    {
        const char* title;
        juce::File folder;
        const char* category;
        const char* detail;
        int count;
        const char* product;
    };
    const std::vector<Expected> expected {
        { "Acoustic Kit", kit, "Drums", "", 2, "qDrums" },
        { "field recordings", browserOnly, "One Shots", "", 2, "" },
        { "Grand", keys, "Keys", "Piano", 0, "qKeys" },
        { "Upright", unknownProduct, "Keys", "", 0, "" },
        { "Airy", browserCategory, "Pads", "Keys", 0, "" },
    };
    for (const auto& want : expected)
    {
        SCOPED_TRACE (want.title);
        const auto* entry = findTitle (packs, want.title);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->kind, CatalogueKind::pack);
        EXPECT_EQ (entry->id, want.folder.getFullPathName());
        EXPECT_EQ (entry->category, want.category);
        EXPECT_EQ (entry->detail, want.detail);
        EXPECT_EQ (entry->count, want.count);
        EXPECT_EQ (entry->product, want.product);
    }

    EXPECT_TRUE (loadPackCatalogue (library.getChildFile ("missing")).empty());
    // A library path that names a file is treated like a missing one and gives an empty list.
    EXPECT_TRUE (loadPackCatalogue (wav).empty());
}

TEST_F (LibraryFixture, SamplesComeFromSoundsThenSourcesThenTheWavFiles)
{
    // Five sounds are described and two are expected: the missing file, the empty path and the
    // folder named as a file are dropped. "Groove" has its tempo and key in the file name, "Plain"
    // has them in the JSON and takes its title from the file name.
    const auto described = pack ("corvane.factory.bass.sub");
    writeJson (described.getChildFile ("browser.json"), R"({"name": "Sub Bass", "sounds": [
        {"file": "loops/Groove_120bpm_Am.wav", "name": "Groove", "family": "Loops"},
        {"file": "loops/Plain.wav", "tempo": 98, "key": "Eb"},
        {"file": "loops/missing.wav", "name": "Missing"},
        {"file": "", "name": "No file"},
        {"file": "loops", "name": "A folder"}]})");
    addWav (described.getChildFile ("loops/Groove_120bpm_Am.wav"));
    addWav (described.getChildFile ("loops/Plain.wav"));

    const auto sourced = pack ("corvane.factory.kit.dry");
    writeJson (
        sourced.getChildFile ("pack.json"),
        R"({"name": "Dry Kit", "sources": [{"file": "Kick 90.wav", "id": "Deep Kick", "tempo": 140}]})");
    addWav (sourced.getChildFile ("Kick 90.wav"));

    // With neither "sounds" nor "sources", the WAV files themselves are listed. They are created
    // in the opposite order to the one expected, so the sort by path is what puts "first" before
    // "Second".
    const auto plain = pack ("zz-loose");
    writeJson (plain.getChildFile ("browser.json"), R"({"name": "Loose"})");
    addWav (plain.getChildFile ("b/Second.wav"));
    addWav (plain.getChildFile ("A/first.wav"));

    const auto samples = loadSampleCatalogue (library);
    // Packs come in title order, Dry Kit, Loose, Sub Bass, not in folder-name order, where the
    // bass pack would lead. Inside a described pack the JSON's own order holds.
    EXPECT_EQ (titlesOf (samples), "Deep Kick|first|Second|Groove|Plain");

    const auto* groove = findTitle (samples, "Groove");
    ASSERT_NE (groove, nullptr);
    EXPECT_EQ (groove->kind, CatalogueKind::sample);
    EXPECT_EQ (groove->id, described.getChildFile ("loops/Groove_120bpm_Am.wav").getFullPathName());
    EXPECT_EQ (groove->category, "Loops");
    EXPECT_EQ (groove->detail, "Sub Bass");
    EXPECT_EQ (groove->packId, described.getFullPathName());
    EXPECT_EQ (groove->tempo, 120);
    EXPECT_EQ (groove->key, "Am");

    const auto* named = findTitle (samples, "Plain");
    ASSERT_NE (named, nullptr);
    // This sound has no family, so it takes the pack's category, which here comes from "bass" in
    // the folder name.
    EXPECT_EQ (named->category, "Bass");
    EXPECT_EQ (named->tempo, 98);
    EXPECT_EQ (named->key, "Eb");

    const auto* kick = findTitle (samples, "Deep Kick");
    ASSERT_NE (kick, nullptr);
    EXPECT_EQ (kick->category, "Drums");
    EXPECT_EQ (kick->tempo, 90); // a source's own "tempo" is not read
}

TEST_F (LibraryFixture, EntriesReachingOutsideTheirPackListNothing)
{
    // A real file outside the library, so the climbing and absolute paths in the first pack are
    // turned down for their form and not because nothing is there.
    const auto outside = scratch.getFile().getChildFile ("outside");
    addWav (outside.getChildFile ("secret.wav"));
    const auto escaping = pack ("escaping");
    addWav (escaping.getChildFile ("inside.wav"));
    const auto absolute = outside.getChildFile ("secret.wav").getFullPathName();
    // The last path climbs out and returns to an existing file of this very pack, and is still
    // refused for its "..". As "sounds" is an array, inside.wav is not picked up by the WAV search
    // either.
    writeJson (escaping.getChildFile ("browser.json"),
               R"({"name": "Escaping", "sounds": [{"file": "../../outside/secret.wav"}, {"file": ")" +
                   absolute + R"("}, {"file": "~/secret.wav"}, {"file": "sub/../../escaping/inside.wav"}]})");
    const auto sourced = pack ("sourced");
    writeJson (sourced.getChildFile ("pack.json"),
               R"({"name": "Sourced", "sources": [{"file": "../outside/secret.wav", "id": "x"}]})");

    EXPECT_TRUE (loadSampleCatalogue (library).empty());

    // A link inside a pack is followed, but a link back up does not loop.
    const auto looping = pack ("looping");
    writeJson (looping.getChildFile ("browser.json"), R"({"name": "Looping"})");
    addWav (looping.getChildFile ("real.wav"));
    // Two kinds of loop: "again" leads back to the pack itself, and "library" leads to the folder
    // that contains the pack. Without a guard against cycles the recursive WAV search would not
    // come to an end.
    ASSERT_TRUE (looping.createSymbolicLink (looping.getChildFile ("again"), false));
    ASSERT_TRUE (library.createSymbolicLink (looping.getChildFile ("library"), false));
    const auto catalogue = loadPackCatalogue (library);
    const auto* entry = findTitle (catalogue, "Looping");
    ASSERT_NE (entry, nullptr);
    // A lower bound, because a followed link can show real.wav a second time under another path.
    EXPECT_GE (entry->count, 1);
}

TEST (CatalogueNames, TempoAndKeyFromFileNames)
{
    struct Case
    {
        const char* name;
        int tempo;
        const char* key;
    };
    // A marker outside 40..240 is passed over, so "250bpm 128" falls back to the trailing 128,
    // while "300 BPM" has no trailing number and gives 0. In "Stab bpm 200" no number precedes the
    // marker and the trailing one counts; 45 is below the 60 needed there, and 99999999999 is too
    // large to be a tempo. For keys, the "C" of "C_Hit" is the first token and does not count, "H"
    // is no key, and "Dm7" and "Cmaj" do not pass as keys, though "B" does.
    const std::vector<Case> cases {
        { "Loop_120bpm_Am.wav", 120, "Am" },
        { "Pad-Cm-90.wav", 90, "Cm" },
        { "Kick 300 BPM.wav", 0, "" },
        { "C_Hit.wav", 0, "" },
        { "Bass F# 45.wav", 0, "F#" },
        { "Riff 250bpm 128.wav", 128, "" },
        { "Arp (Gbm) [100 bpm].wav", 100, "Gbm" },
        { "Lead.H.Ab.70.wav", 70, "Ab" },
        { "Stab bpm 200.wav", 200, "" },
        { "Chord Cmaj 99999999999.wav", 0, "" },
        { "Vox Dm7 B.wav", 0, "B" },
    };
    for (const auto& test : cases)
    {
        // Starting from values that are wrong in every case shows that both outputs are written
        // even when the name holds no tempo or key.
        std::int32_t tempo = -1;
        juce::String key = "stale";
        tempoAndKeyFromFileName (test.name, tempo, key);
        EXPECT_EQ (tempo, test.tempo) << test.name;
        EXPECT_EQ (key, test.key) << test.name;
    }
}

TEST (CatalogueNames, CategoriesAndProducts)
{
    // An unknown family falls back to the raw text, where "drums" is matched without regard to
    // case but "Bass" still ends as "Synths". The prefix is stricter: "Corvane" with a capital, or
    // an empty middle part, does not count as a factory folder.
    const std::vector<std::tuple<const char*, const char*, const char*>> families {
        { "corvane.factory.kit.a", "", "Drums" },      { "corvane.factory.perk", "", "Drums" },
        { "corvane.factory.choir.x", "", "Vocals" },   { "corvane.factory.guitar.y", "", "Guitars" },
        { "corvane.factory.other", "drums", "Drums" }, { "corvane.factory.other", "Bass", "Synths" },
        { "Corvane.factory.kit", "", "Synths" },       { "corvane..kit", "", "Synths" },
    };
    for (const auto& [folder, raw, category] : families)
        EXPECT_EQ (categoryForFamily (folder, raw), category) << folder << " " << raw;
    EXPECT_EQ (factoryFamilyOf ("corvane.factory..x"), "");
    EXPECT_EQ (factoryFamilyOf ("corvane.factory.strings.solo"), "strings");

    // Names with two hints fix which one wins: "String Pad" is Strings and not Pads, "Brass Kit"
    // is Brass and not Drums. "Windy" shows that part of a word is enough, and "Wavetable", with
    // no hint, gets "Synths".
    const std::vector<std::pair<const char*, const char*>> plugins {
        { "Bass Station", "Bass" }, { "Drum Perk Synth", "Drums" }, { "Angel Voice", "Vocals" },
        { "Grand Piano", "Keys" },  { "Steel Guitar", "Guitars" },  { "String Pad", "Strings" },
        { "Brass Kit", "Brass" },   { "Windy", "Winds" },           { "Pad Maker", "Pads" },
        { "Wavetable", "Synths" },
    };
    for (const auto& [name, category] : plugins)
    {
        juce::PluginDescription description;
        description.name = name;
        description.isInstrument = true;
        EXPECT_EQ (categoryForPlugin (description), category) << name;
    }
    // isInstrument is false by default, so this is an effect, and "Bass" in its name must not
    // matter.
    juce::PluginDescription effect;
    effect.name = "Bass Enhancer";
    effect.manufacturerName = "Maker";
    effect.fileOrIdentifier = "/plugins/enhancer.vst3";
    EXPECT_EQ (categoryForPlugin (effect), "FX");

    juce::PluginDescription zeta, alpha;
    zeta.name = "zeta";
    alpha.name = "Alpha";
    zeta.isInstrument = alpha.isInstrument = true;
    // The same mixed list is passed twice with the flag turned round, so each plug-in has to
    // appear in exactly one of the two results.
    const auto instruments = catalogueEntriesForPlugins ({ zeta, effect, alpha }, true);
    EXPECT_EQ (titlesOf (instruments), "Alpha|zeta");
    EXPECT_EQ (instruments[0].kind, CatalogueKind::instrumentPlugin);
    const auto effects = catalogueEntriesForPlugins ({ zeta, effect, alpha }, false);
    ASSERT_EQ (effects.size(), 1u);
    EXPECT_EQ (effects[0].kind, CatalogueKind::effectPlugin);
    EXPECT_EQ (effects[0].id, effect.createIdentifierString());
    EXPECT_EQ (effects[0].detail, "Maker");

    EXPECT_EQ (productNameForId ("KeltoGuitar"), "Kelto Guitar");
    EXPECT_EQ (productNameForId ("dorvik"), "Dorvik Keys");
    EXPECT_EQ (productNameForId ("qsynth"), "");
    // The tab count test further down depends on this number.
    EXPECT_EQ (catalogueCategories().size(), 13);
    EXPECT_TRUE (isCatalogueCategory ("One Shots"));
    // The category check respects case, so a pack with category "drums" does not pass it in
    // scanPack and goes on to categoryForFamily.
    EXPECT_FALSE (isCatalogueCategory ("drums"));
}

// Five entries of two packs, with paths that need not exist. The pack's entry has no packId; its
// own id equals the packId of its samples, so choosing a pack has to compare both. The odd tempo
// 1120 and the title "Other 120 Hit" are there for the search cases.
std::vector<CatalogueEntry> filterFixture()
{
    auto sample = [] (const char* id, const char* title, const char* category, int tempo, const char* key)
    {
        CatalogueEntry entry;
        entry.id = id;
        entry.title = title;
        entry.category = category;
        entry.detail = "Pack One";
        entry.packId = "/lib/one";
        entry.tempo = tempo;
        entry.key = key;
        return entry;
    };
    CatalogueEntry packEntry;
    packEntry.kind = CatalogueKind::pack;
    packEntry.id = "/lib/one";
    packEntry.title = "Pack One";
    packEntry.category = "Loops";
    CatalogueEntry other = sample ("/lib/two/x.wav", "Other 120 Hit", "Drums", 0, "");
    other.packId = "/lib/two";
    other.detail = "Pack Two";
    return { packEntry, sample ("/lib/one/a.wav", "Groove", "Loops", 120, "Am"),
             sample ("/lib/one/b.wav", "Kick", "Drums", 0, ""),
             sample ("/lib/one/c.wav", "Slow", "Loops", 1120, "F#m"), other };
}

TEST (CatalogueFilter, TabsSearchAndPackSelection)
{
    const auto entries = filterFixture();
    struct Case
    {
        const char* what;
        CatalogueFilter filter;
        std::string titles;
    };
    // The filter's values are tab, search text, pack id, favourite ids and recent ids. Searching
    // "120" finds Groove by its tempo, Slow because 1120 contains it, and the last entry by its
    // title, so tempos are matched as text. The Recent tab follows the order of the recent ids and
    // not that of the entries. Conditions add up: with a pack chosen, the recent x.wav of the
    // other pack drops out.
    const std::vector<Case> cases {
        { "home", { "Home", "", "", {}, {} }, "Pack One|Groove|Kick|Slow|Other 120 Hit" },
        { "unknown tab", { "Whatever", "", "", {}, {} }, "Pack One|Groove|Kick|Slow|Other 120 Hit" },
        { "category", { "Drums", "", "", {}, {} }, "Kick|Other 120 Hit" },
        { "search by tempo and title", { "Home", "120", "", {}, {} }, "Groove|Slow|Other 120 Hit" },
        { "search ignores case", { "Home", "kIcK", "", {}, {} }, "Kick" },
        { "search by detail", { "Home", "pack two", "", {}, {} }, "Other 120 Hit" },
        { "search by key", { "Home", "f#M", "", {}, {} }, "Slow" },
        { "pack", { "Home", "", "/lib/one", {}, {} }, "Pack One|Groove|Kick|Slow" },
        { "pack and category", { "Drums", "", "/lib/one", {}, {} }, "Kick" },
        { "favourites", { "Favorites", "", "", { "/lib/one/b.wav", "/lib/one" }, {} }, "Pack One|Kick" },
        { "recent, most recent first",
          { "Recent", "", "", {}, { "/lib/two/x.wav", "/lib/one/b.wav", "/lib/one/a.wav" } },
          "Other 120 Hit|Kick|Groove" },
        { "recent in a pack",
          { "Recent", "", "/lib/one", {}, { "/lib/two/x.wav", "/lib/one/b.wav" } },
          "Kick" },
    };
    for (const auto& test : cases)
        EXPECT_EQ (titlesOf (filterCatalogueForTab (entries, test.filter)), test.titles) << test.what;
}

TEST (CatalogueFilter, TabCounts)
{
    // The favourite "/nowhere" matches no entry and must not be counted, which leaves 1.
    const auto counts =
        catalogueTabCounts (filterFixture(), { "/lib/one/a.wav", "/nowhere" }, { "/lib/one" });
    // The 13 categories plus Home, Favorites and Recent. Categories without entries are kept with
    // a count of 0, as "Keys" shows.
    EXPECT_EQ (counts.size(), 16u);
    EXPECT_EQ (counts.at ("Home"), 5);
    // Groove, Slow and the pack's own entry, since packs count in their category as well.
    EXPECT_EQ (counts.at ("Loops"), 3);
    EXPECT_EQ (counts.at ("Drums"), 2);
    EXPECT_EQ (counts.at ("Keys"), 0);
    EXPECT_EQ (counts.at ("Favorites"), 1);
    EXPECT_EQ (counts.at ("Recent"), 1);
    EXPECT_EQ (counts.begin()->first, "Bass"); // case-sensitive text order
}

TEST_F (LibraryFixture, KeysBankSoundsBelongToTheirPack)
{
    // The bank lies in a folder of its own and names the packs it serves. The first sound fits the
    // grand pack but has an empty id, so the search has to move on to "grand-soft", whose
    // lower-case "b" is read as slot "A".
    writeJson (library.getChildFile ("corvane.factory.keys.bank/qkeys-bank.json"), R"({"sounds": [
        {"id": "", "slot": "B", "pack": {"factory": "corvane.factory.keys.grand"}},
        {"id": "grand-soft", "slot": "b", "pack": {"factory": "corvane.factory.keys.grand"}},
        {"id": "epiano", "slot": "B", "pack": {"factory": "corvane.factory.keys.ep"}}]})");
    KeysBankSound sound;
    ASSERT_TRUE (findKeysBankSound (library, "corvane.factory.keys.grand", sound));
    EXPECT_EQ (sound.id, "grand-soft");
    EXPECT_EQ (sound.slot, "A");
    ASSERT_TRUE (findKeysBankSound (library, "corvane.factory.keys.ep", sound));
    EXPECT_EQ (sound.slot, "B");
    // Folder names are compared with case, so this spelling finds nothing.
    EXPECT_FALSE (findKeysBankSound (library, "CORVANE.factory.keys.ep", sound));
    EXPECT_FALSE (findKeysBankSound (library.getChildFile ("missing"), "corvane.factory.keys.ep", sound));
}
} // namespace
} // namespace mirelo
