/*
 * Checks how a pack's sources become families, hits, buttons and key rows, with no window or
 * processor. The static functions are tested first: names are split, sources grouped into families
 * and slots turned into sources. The later tests drive one SoundBrowser through rebuild, which
 * resets page and selection, then filter, page and select. A source is known by its place in the
 * list given to rebuild, so the expected numbers are indices into that list. The last test writes
 * small manifests to disk and scans them.
 */
#include "instruments/perk/editor/SoundBrowser.h"

#include <gtest/gtest.h>

namespace corvane::perk
{
namespace
{
using Source = SoundBrowser::Source;

/** Sources named in order, source i answering on key 36 + i. */
std::vector<Source> named (const juce::StringArray& names)
{
    // The one key serves both as the source's main key and as its only region key, so source 6
    // plays on 42 and nowhere else.
    std::vector<Source> out;
    for (int i = 0; i < names.size(); ++i)
        out.push_back ({ names[i], 36 + i, { 36 + i } });
    return out;
}

// Order matters here: sources 2j and 2j + 1 belong to family j. The last pair, tambo and
// tambourine, differ in their family part, so splitting by name would give seven families instead
// of six. That shows which of the two rules was used.
const juce::StringArray fixedKit { "conga-open",   "conga-slap",  "djembe-bass", "djembe-tone",
                                   "bongo-open",   "bongo-slap",  "cajon-bass",  "cajon-slap",
                                   "shaker-short", "shaker-long", "tambo-hit",   "tambourine-roll" };

juce::StringArray namesOf (const std::vector<SoundBrowser::Family>& families)
{
    juce::StringArray out;
    for (const auto& f : families)
        out.add (f.name);
    return out;
}
} // namespace

TEST (PerkSoundBrowser, PrettyNameAndSplit)
{
    EXPECT_EQ (SoundBrowser::prettyName ("low-conga_open"), "Low Conga Open");
    // Leading separators vanish and a run of them counts as one space.
    EXPECT_EQ (SoundBrowser::prettyName ("--a__b"), "A B");

    struct Case
    {
        const char* name;
        const char* family;
        const char* stroke;
    };
    // A closing -v with digits is a version and is dropped if a stroke remains: tom-high-v12
    // becomes tom-high, then splits at its last hyphen into tom and high. From kick-v1 that would
    // leave no stroke, so v1 itself is the stroke. A v without digits is an ordinary stroke. The
    // family keeps its capitals, while the stroke is put in lower case.
    const Case cases[] = {
        { "tom-high-v3", "tom", "high" },
        { "tom-high-v12", "tom", "high" },
        { "kick-v1", "kick", "v1" },
        { "Conga-OPEN", "Conga", "open" },
        { "snare", "snare", "" },
        { "low-tom-hit-v", "low-tom-hit", "v" },
        { "tom-high-vx", "tom-high", "vx" },
        { "ride-bell-2", "ride-bell", "2" },
    };
    for (const auto& c : cases)
    {
        const auto [family, stroke] = SoundBrowser::splitName (c.name);
        EXPECT_EQ (family, c.family) << c.name;
        EXPECT_EQ (stroke, c.stroke) << c.name;
    }
}

TEST (PerkSoundBrowser, TwelveFixedHitsMakeTheSixFamiliesElseNamesSplit)
{
    const auto fixed = SoundBrowser::buildFamilies (named (fixedKit));
    ASSERT_EQ (namesOf (fixed),
               juce::StringArray ({ "Congas", "Djembe", "Bongo", "Cajon", "Shaker", "Tambourine" }));
    for (int j = 0; j < 6; ++j)
    {
        EXPECT_EQ (fixed[(std::size_t) j].type, j);
        EXPECT_EQ (fixed[(std::size_t) j].sources, (std::vector<int> { 2 * j, 2 * j + 1 }));
    }

    // Source 5 must begin like the third family; a conga there sends the pack to the name split.
    auto moved = fixedKit;
    // Source 5 was bongo-slap. As conga-mute it joins sources 0 and 1 in the Conga family, and
    // tambo and tambourine now come out apart.
    moved.set (5, "conga-mute");
    const auto split = SoundBrowser::buildFamilies (named (moved));
    EXPECT_EQ (namesOf (split),
               juce::StringArray ({ "Conga", "Djembe", "Bongo", "Cajon", "Shaker", "Tambo", "Tambourine" }));
    EXPECT_EQ (split[0].sources, (std::vector<int> { 0, 1, 5 }));
    EXPECT_EQ (split[0].type, 0);
    EXPECT_EQ (split[5].type, 5);

    // Eleven in-order hits are not the fixed kit either.
    auto eleven = fixedKit;
    // With tambourine-roll gone, only tambo-hit is left of the last pair, so the name split gives
    // six families again but with short names.
    eleven.remove (11);
    EXPECT_EQ (namesOf (SoundBrowser::buildFamilies (named (eleven))),
               juce::StringArray ({ "Conga", "Djembe", "Bongo", "Cajon", "Shaker", "Tambo" }));
}

TEST (PerkSoundBrowser, NamedFamiliesMergeIgnoringCaseAndTakeTypes)
{
    // Families stand in the order of their first source, which also gives the shown name. Source
    // 7, TOM-high-v12, joins Tom despite its capitals, and the empty name at index 4 makes no
    // family.
    const auto families =
        SoundBrowser::buildFamilies (named ({ "tom-high-v3", "Tom-low", "tambourine_loop-hit", "shakers", "",
                                              "kick-v1", "cowbell", "TOM-high-v12" }));
    ASSERT_EQ (namesOf (families),
               juce::StringArray ({ "Tom", "Tambourine Loop", "Shakers", "Kick", "Cowbell" }));
    EXPECT_EQ (families[0].sources, (std::vector<int> { 0, 1, 7 }));
    // A longer name still takes its type: Tambourine Loop is 5 and Shakers is 4. Names that fit no
    // known family get -1.
    const int types[] = { -1, 5, 4, -1, -1 };
    for (std::size_t f = 0; f < families.size(); ++f)
        EXPECT_EQ (families[f].type, types[f]) << families[f].name;
}

TEST (PerkSoundBrowser, VariantsOnePerMappedKey)
{
    // Key 61 is claimed by both sources. The first source keeps it, so three variants remain out
    // of four mappings: source 0 on 60 and 61, source 1 on 62.
    std::vector<Source> sources { { "conga-open", 60, { 60, 61 } }, { "conga-slap", 61, { 61, 62 } } };
    const auto families = SoundBrowser::buildFamilies (sources);
    ASSERT_EQ (families.size(), 1u);
    const auto& v = families[0].variants;
    ASSERT_EQ (v.size(), 3u);
    EXPECT_EQ (v[0].source, 0);
    EXPECT_EQ (v[0].key, 60);
    EXPECT_EQ (v[1].source, 0);
    EXPECT_EQ (v[1].stroke, "open");
    EXPECT_EQ (v[1].key, 61);
    EXPECT_EQ (v[2].source, 1);
    EXPECT_EQ (v[2].key, 62);
}

TEST (PerkSoundBrowser, FaceSlotsBecomeSources)
{
    std::vector<melodic::FaceSlot> slots (2);
    // Two regions share key 60, yet it is listed once.
    slots[0] = { "conga-open", 60, 61, { { "a", 60 }, { "b", 61 }, { "c", 60 } } };
    // A slot whose first number is above its second, here 127 and 0, counts as unmapped. Its key
    // becomes -1 and the key of its region is dropped too.
    slots[1] = { "unmapped", 127, 0, { { "d", 127 } } };
    const auto sources = SoundBrowser::sourcesOf (slots);
    ASSERT_EQ (sources.size(), 2u);
    EXPECT_EQ (sources[0].key, 60);
    EXPECT_EQ (sources[0].regionKeys, (std::vector<int> { 60, 61 }));
    EXPECT_EQ (sources[1].key, -1);
    EXPECT_TRUE (sources[1].regionKeys.empty());
}

TEST (PerkSoundBrowser, CategoriesSearchAndPages)
{
    SoundBrowser browser;
    juce::StringArray names;
    // Thirteen families at six to a page fill two pages and leave one on the third, so the last
    // page is 2. Index 2 is then renamed to give the list one typed family.
    for (int i = 0; i < 13; ++i)
        names.add ("family" + juce::String::charToString ((juce::juce_wchar) ('a' + i)) + "-hit");
    names.set (2, "conga-SLAP");
    browser.rebuild (named (names));
    ASSERT_EQ (browser.families().size(), 13u);
    EXPECT_EQ (browser.selectedFamily(), 0);
    EXPECT_EQ (browser.lastPage(), 2);
    EXPECT_FALSE (browser.canGoPrevious());
    EXPECT_TRUE (browser.canGoNext());
    EXPECT_EQ (browser.pageFamilies(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));

    // A page past the end is brought back to the last one, which holds just family 12.
    browser.setPage (7);
    EXPECT_EQ (browser.page(), 2);
    EXPECT_EQ (browser.pageFamilies(), std::vector<int> { 12 });
    EXPECT_TRUE (browser.canGoPrevious());
    EXPECT_FALSE (browser.canGoNext());

    // Every category in turn: which families pass (family 2 is a conga, the rest have no type).
    struct Case
    {
        int category;
        std::size_t visible;
    };
    // Category 1 passes the conga, 7 passes the twelve families without a type, and 0, 2 and 4
    // pass all thirteen.
    const Case cases[] = {
        { 0, 13 }, { 1, 1 }, { 2, 13 }, { 3, 0 }, { 4, 13 }, { 5, 0 }, { 6, 0 }, { 7, 12 }
    };
    for (const auto& c : cases)
    {
        browser.setCategory (c.category);
        browser.setPage (0);
        EXPECT_EQ (browser.pageFamilies().size(), std::min<std::size_t> (c.visible, 6)) << c.category;
        // Twelve visible families give (12 - 1) / 6 = 1 as the last page; thirteen give 2. An
        // empty list still has page 0.
        EXPECT_EQ (browser.lastPage(), c.visible == 0 ? 0 : (int) (c.visible - 1) / 6) << c.category;
    }
    browser.setCategory (3);
    EXPECT_TRUE (browser.pageFamilies().empty());
    EXPECT_FALSE (browser.canGoNext());

    // The search matches family names and source names, ignoring case and outer blanks.
    browser.setCategory (0);
    // The family is shown as Conga, so this match can come only from the source name conga-SLAP.
    browser.setSearchText ("  SLAP ");
    EXPECT_EQ (browser.pageFamilies(), std::vector<int> { 2 });
    browser.setSearchText ("familyk");
    EXPECT_EQ (browser.pageFamilies(), std::vector<int> { 10 });

    // Category and search survive a rebuild; page and family go back to the first.
    browser.setSearchText ("");
    // Category 7 shows twelve families, so page 1 exists and the rebuild has something to reset.
    browser.setCategory (7);
    browser.setPage (1);
    browser.selectFamily (4);
    browser.rebuild (named (names));
    EXPECT_EQ (browser.category(), 7);
    EXPECT_EQ (browser.page(), 0);
    EXPECT_EQ (browser.selectedFamily(), 0);
}

TEST (PerkSoundBrowser, SelectionPicksTheFirstHitAndItsKey)
{
    SoundBrowser browser;
    browser.rebuild (named (fixedKit));
    // Family 3 holds sources 6 and 7. Selecting it takes the first, whose key is 36 + 6 = 42.
    browser.selectFamily (3);
    EXPECT_EQ (browser.selectedHit(), 6);
    EXPECT_EQ (browser.selectedNote(), 42);
    browser.selectHit (7);
    EXPECT_EQ (browser.selectedNote(), 43);
    // Twelve sources end at index 11. A hit out of range clears the selection and is not moved to
    // the nearest one, unlike a page.
    browser.selectHit (12);
    EXPECT_EQ (browser.selectedHit(), -1);
    EXPECT_EQ (browser.selectedNote(), -1);
    // Families end at index 5, so this clears the family as well. Buttons and key rows, which
    // follow the family, are then empty.
    browser.selectFamily (6);
    EXPECT_EQ (browser.selectedFamily(), -1);
    EXPECT_EQ (browser.selectedHit(), -1);
    EXPECT_FALSE (browser.articulationEntry (0));
    EXPECT_TRUE (browser.rowKeys().empty());

    SoundBrowser empty;
    empty.rebuild ({});
    EXPECT_EQ (empty.selectedFamily(), -1);
    EXPECT_TRUE (empty.pageFamilies().empty());
    // With no sources to name a key, the label falls back to the key number.
    EXPECT_EQ (empty.rowLabel (40), "Key 40");
}

TEST (PerkSoundBrowser, ArticulationsByStrokeNameElseByPosition)
{
    struct Case
    {
        juce::StringArray names;
        juce::StringArray texts;
        std::array<bool, 5> enabled;
    };
    // One stroke that matches a button's name is enough to place the whole family by name. So tip
    // takes the last button, and shuffle, which matches none, gets no button. If no stroke
    // matches, the strokes fill the buttons from the left, and a source without a stroke reads
    // Hit. Unused buttons keep their standard names and are disabled.
    const Case cases[] = {
        // Named: open and slap find their own buttons, wherever they sit in the pack.
        { { "conga-slap", "conga-open" },
          { "Open", "Slap", "Mute", "Heel", "Tip" },
          { true, true, false, false, false } },
        { { "conga-tip", "conga-shuffle" },
          { "Open", "Slap", "Mute", "Heel", "Tip" },
          { false, false, false, false, true } },
        // Positional: the strokes label the first buttons.
        { { "conga-hi", "conga-lo" },
          { "Hi", "Lo", "Mute", "Heel", "Tip" },
          { true, true, false, false, false } },
        { { "clap", "clap-x" }, { "Hit", "X", "Mute", "Heel", "Tip" }, { true, true, false, false, false } },
    };
    for (const auto& c : cases)
    {
        SoundBrowser browser;
        browser.rebuild (named (c.names));
        ASSERT_EQ (browser.families().size(), 1u) << c.names[0];
        for (int slot = 0; slot < 5; ++slot)
        {
            const auto a = browser.articulation (slot);
            EXPECT_EQ (a.text, c.texts[slot]) << c.names[0] << " slot " << slot;
            EXPECT_EQ (a.enabled, c.enabled[(std::size_t) slot]) << c.names[0] << " slot " << slot;
            EXPECT_EQ (a.tooltip, a.enabled ? "Select mapped one-shot" : "No mapped hit available");
        }
    }

    // A source mapped on two keys gives two variants of one stroke; the second button plays the
    // second key of the same source.
    {
        SoundBrowser twoKeys;
        twoKeys.rebuild ({ { "clave-hi", 60, { 60, 61 } } });
        EXPECT_EQ (twoKeys.articulation (0).text, "Hi");
        EXPECT_EQ (twoKeys.articulation (1).text, "Hi");
        EXPECT_TRUE (twoKeys.articulation (0).on);
        // The answer tells whether the button had a hit behind it. Choosing the second button
        // keeps source 0 but moves the note to 61, so the lit button depends on source and key
        // together.
        EXPECT_TRUE (twoKeys.chooseArticulation (1));
        EXPECT_EQ (twoKeys.selectedHit(), 0);
        EXPECT_EQ (twoKeys.selectedNote(), 61);
        EXPECT_FALSE (twoKeys.articulation (0).on);
        EXPECT_TRUE (twoKeys.articulation (1).on);
        // An empty button is refused and the selection stays as it was.
        EXPECT_FALSE (twoKeys.chooseArticulation (2));
        EXPECT_EQ (twoKeys.selectedNote(), 61);
    }

    // Only the button of the selected hit on its own key is on.
    SoundBrowser browser;
    browser.rebuild (named ({ "conga-slap", "conga-open" }));
    // Open is source 1 in this pack but has the first button. The rebuild selects source 0, the
    // slap, so the second button is lit.
    EXPECT_EQ (browser.articulationEntry (0)->source, 1);
    EXPECT_TRUE (browser.articulation (1).on);
    EXPECT_FALSE (browser.articulation (0).on);
    browser.selectHit (1);
    EXPECT_TRUE (browser.articulation (0).on);
    EXPECT_FALSE (browser.articulation (1).on);
}

TEST (PerkSoundBrowser, RowKeysAndLabelsFollowTheFamily)
{
    SoundBrowser browser;
    std::vector<Source> sources { { "tom-high", 50, { 50, 51, 52 } },
                                  { "tom-low", 53, { 53, 54 } },
                                  { "kick", 36, { 36 } } };
    browser.rebuild (sources);
    // The tom family covers five keys, 50 to 54, but the rows stop after four, so 54 gets none.
    EXPECT_EQ (browser.rowKeys(), (std::vector<int> { 50, 51, 52, 53 }));
    browser.selectFamily (1);
    EXPECT_EQ (browser.rowKeys(), std::vector<int> { 36 });

    struct Case
    {
        int key;
        const char* label;
    };
    // Kick is selected: its own label first, then the first family with the key.
    const Case cases[] = { { 36, "Kick Hit" }, { 54, "Tom Low" }, { 51, "Tom High" }, { 70, "Key 70" } };
    for (const auto& c : cases)
        EXPECT_EQ (browser.rowLabel (c.key), c.label) << c.key;
    // An empty label stands for a source that is not mapped on the key, and for an index with no
    // source.
    EXPECT_EQ (browser.hitLabel (1, 50), "");
    EXPECT_EQ (browser.hitLabel (5, 50), "");
}

TEST (PerkSoundBrowser, PacksScannedForQperkOncePerId)
{
    const juce::TemporaryFile temp;
    // The temporary file supplies just a free path, which becomes a folder here. Its contents have
    // to be removed by hand at the end.
    const auto base = temp.getFile();
    ASSERT_TRUE (base.createDirectory());
    const auto first = base.getChildFile ("first"), second = base.getChildFile ("second");
    // ASSERT macros return from the function they stand in, so a failure here leaves the lambda
    // and not the test. The lambda must return nothing for them to compile.
    const auto write = [] (const juce::File& folder, const juce::String& json)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("pack.json").replaceWithText (json));
    };
    write (first.getChildFile ("a"), R"({"id": "shared", "products": ["qperk"]})");
    write (first.getChildFile ("other"), R"({"id": "mine", "products": ["qbrass"]})");
    // An empty id, a missing one and the number 7 all give way to the folder's name, which makes
    // the two folders called b the same pack.
    write (first.getChildFile ("b"), R"({"id": "", "products": ["qperk"]})");
    ASSERT_TRUE (first.getChildFile ("nopack").createDirectory());
    write (second.getChildFile ("c"), R"({"id": "shared", "products": ["qperk"]})");
    write (second.getChildFile ("b"), R"({"products": ["qperk"]})");
    write (second.getChildFile ("d"), R"({"id": 7, "products": ["qperk"]})");

    // The empty root adds nothing, and the root given twice adds no second entries.
    const auto packs = SoundBrowser::scanPacks ({ first, juce::File(), second, first });
    juce::StringArray found;
    for (const auto& folder : packs)
        found.add (folder.getParentDirectory().getFileName() + "/" + folder.getFileName());
    found.sort (false);
    // "shared" once (the first root's); "b" by folder name once; "d" by folder name.
    EXPECT_EQ (found.size(), 3);
    EXPECT_TRUE (found.contains ("first/b"));
    EXPECT_TRUE (found.contains ("second/d"));
    EXPECT_TRUE (found.contains ("first/a"));
    EXPECT_FALSE (found.contains ("second/c"));
    // Roots are scanned in the order given, so packs of the first come ahead of those of the
    // second.
    EXPECT_TRUE (packs.indexOf (first.getChildFile ("a")) < packs.indexOf (second.getChildFile ("d")));

    // A manifest nested past any real one, or not JSON at all, counts by its folder's name.
    const auto deep = base.getChildFile ("deep"), broken = base.getChildFile ("broken");
    // A parser that calls itself for each bracket could run out of stack at 200000 levels. The
    // call has to return and keep the folder.
    write (deep, juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000));
    write (broken, "{\"id\": ");
    // The three identities are deep, broken and shared. None repeats, so all stay, in the order
    // given.
    const auto kept = SoundBrowser::dedupePacks ({ deep, broken, first.getChildFile ("a") });
    EXPECT_EQ (kept, (juce::Array<juce::File> { deep, broken, first.getChildFile ("a") }));
    base.deleteRecursively();
}
} // namespace corvane::perk
