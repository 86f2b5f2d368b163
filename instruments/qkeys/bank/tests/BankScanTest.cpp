/*
 * Builds bank folders in a temporary tree, scans them with scanBanks and checks which banks come
 * back, in which order and with which warnings. ownBank makes a manifest for an id, the tests bend
 * single fields of it, and idsOf and pathOf turn banks and folders into strings to compare. The
 * last test leaves the disk out and calls dropDuplicateSound on a Bank filled by hand.
 */
#include "instruments/qkeys/bank/BankScan.h"
#include "instruments/qkeys/bank/tests/BankFixtures.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using nlohmann::json;
using namespace fixtures;

std::vector<std::string> idsOf (const std::vector<Bank>& banks)
{
    std::vector<std::string> ids;
    for (const auto& bank : banks)
        ids.push_back (bank.id);
    return ids;
}

std::string pathOf (const juce::File& folder)
{
    return folder.getFullPathName().toStdString();
}

/** A bank whose sounds carry the bank's id as a prefix, so banks never share sound ids by accident. */
json ownBank (const std::string& id)
{
    auto bank = basicBank (id);
    bank["sounds"][0]["id"] = id + ".grand";
    bank["sounds"][1]["id"] = id + ".pad";
    // Layers name their sound by id, so they follow the renaming; left alone they would point at
    // ids the bank no longer holds.
    bank["presets"][0]["layers"]["A"]["sound"] = id + ".grand";
    bank["presets"][0]["layers"]["B"]["sound"] = id + ".pad";
    return bank;
}

TEST (BankScanTest, WalksRootsInOrderEachOwnBankFirstThenSubfoldersByCodePoint)
{
    TempFolder temp;
    const auto one = temp.folder.getChildFile ("one");
    const auto two = temp.folder.getChildFile ("two");
    writeBank (one.getChildFile ("b"), ownBank ("lower-b"));
    writeBank (one.getChildFile ("a"), ownBank ("lower-a"));
    writeBank (one.getChildFile ("B"), ownBank ("upper-b"));
    writeBank (one.getChildFile (".hidden"), ownBank ("hidden"));
    writeBank (one, ownBank ("root-one"));
    // This bank lies two levels below the root and is absent from the expected list: the scan
    // stops at a root's direct subfolders.
    writeBank (one.getChildFile ("a/deeper"), ownBank ("deeper"));
    writeBank (two.getChildFile ("z"), ownBank ("two-z"));
    // The link is made before its target holds a bank. The target lies outside both roots, so the
    // bank written next can be found only through two/linked.
    ASSERT_TRUE (makeLink (temp.folder.getChildFile ("linked"), two.getChildFile ("linked")));
    writeBank (temp.folder.getChildFile ("linked"), ownBank ("linked"));
    one.getChildFile ("empty").createDirectory();

    std::vector<std::string> warnings;
    const auto banks =
        scanBanks ({ juce::File(), temp.folder.getChildFile ("missing"), one, two }, {}, &warnings);

    // Subfolder names sort by code: '.' (0x2e), 'B' (0x42), 'a' (0x61), 'b' (0x62). The null root,
    // the missing root and the folder without a manifest add neither a bank nor a warning.
    EXPECT_EQ (idsOf (banks), (std::vector<std::string> { "root-one", "hidden", "upper-b", "lower-a",
                                                          "lower-b", "linked", "two-z" }));
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (banks[0].folder, one);
    EXPECT_EQ (banks[0].sounds.size(), 2u);
}

TEST (BankScanTest, TheFirstBankOfAnIdWinsAndARejectedBankNeverStopsTheScan)
{
    TempFolder temp;
    const auto one = temp.folder.getChildFile ("one");
    const auto two = temp.folder.getChildFile ("two");
    writeBank (one.getChildFile ("x"), ownBank ("shared"));
    auto bad = ownBank ("bad");
    bad["version"] = 2;
    writeBank (one.getChildFile ("y"), bad);
    writeText (one.getChildFile ("y2").getChildFile (bankFileName), "not json");
    writeBank (one.getChildFile ("z"), ownBank ("after"));
    auto again = ownBank ("shared");
    again["name"] = "Second";
    writeBank (two, again);

    std::vector<std::string> warnings;
    const auto banks = scanBanks ({ one, two }, {}, &warnings);

    EXPECT_EQ (idsOf (banks), (std::vector<std::string> { "shared", "after" }));
    EXPECT_EQ (banks[0].name, "Test Bank");
    ASSERT_EQ (warnings.size(), 3u);
    EXPECT_EQ (warnings[0], pathOf (one.getChildFile ("y")) + ": unsupported version 2");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the parser's own message open.
    EXPECT_EQ (
        warnings[1].rfind (pathOf (one.getChildFile ("y2")) + ": qkeys-bank.json is not valid JSON: ", 0),
        0u);
    EXPECT_EQ (warnings[2], pathOf (two) + ": duplicate bank id shared (the first one found is used)");

    // Without a list the same scan still returns the same banks.
    EXPECT_EQ (idsOf (scanBanks ({ one, two }, {})), idsOf (banks));
}

TEST (BankScanTest, ALaterBankLosesOnlyTheSoundsAnEarlierBankHolds)
{
    TempFolder temp;
    const auto first = temp.folder.getChildFile ("a");
    const auto second = temp.folder.getChildFile ("b");
    writeBank (first, ownBank ("first"));
    auto later = ownBank ("second");
    later["sounds"][0]["id"] = "first.grand";
    later["presets"][0]["layers"]["A"]["sound"] = "first.grand";
    writeBank (second, later);

    std::vector<std::string> warnings;
    const auto banks = scanBanks ({ temp.folder }, {}, &warnings);

    ASSERT_EQ (banks.size(), 2u);
    ASSERT_EQ (banks[1].sounds.size(), 1u);
    EXPECT_EQ (banks[1].sounds[0].id, "second.pad");
    ASSERT_EQ (banks[1].presets.size(), 1u);
    // The preset stays although its bank lost the sound: layer A still names first.grand, which
    // the earlier bank supplies.
    EXPECT_EQ (banks[1].presets[0].layerA.sound, "first.grand");
    EXPECT_EQ (warnings,
               (std::vector<std::string> {
                   pathOf (second) + ": duplicate sound id first.grand (the first one found is used)" }));
}

TEST (BankScanTest, DropDuplicateSoundKeepsTheOrderOfTheRest)
{
    Bank bank;
    for (const auto* id : { "a", "b", "c", "d" })
    {
        BankSound sound;
        sound.id = id;
        bank.sounds.push_back (sound);
    }
    std::set<std::string> seen { "b", "d" };

    // The set is both read and written: ids kept here are added to it, so a later bank can be
    // checked against them. A null warning list is accepted.
    dropDuplicateSound (bank, seen, nullptr);

    ASSERT_EQ (bank.sounds.size(), 2u);
    EXPECT_EQ (bank.sounds[0].id, "a");
    EXPECT_EQ (bank.sounds[1].id, "c");
    EXPECT_EQ (seen, (std::set<std::string> { "a", "b", "c", "d" }));
}
} // namespace
} // namespace corvane::qkeys
