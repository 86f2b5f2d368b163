/*
 * Exercises readBank on bank folders written to disk. Tests typically start from the basic bank,
 * alter it as JSON or as text, write it out, and then check either the fields that were read or
 * the message of the exception. Most messages are compared whole, so rewording one in the reader
 * means changing it here too. Links and packs are real files under the fixture's temporary folder,
 * and a test has to create them before it reads the bank.
 */
#include "instruments/qkeys/bank/BankReader.h"
#include "instruments/qkeys/bank/tests/BankFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::qkeys
{
namespace
{
using nlohmann::json;
using namespace fixtures;

// GoogleTest builds a new fixture for each test, so tests share no files. temp must stay declared
// before bankFolder, whose initialiser uses it. The bank folder itself does not exist until
// something is written into it.
struct BankReaderTest : ::testing::Test
{
    TempFolder temp;
    juce::File bankFolder = temp.folder.getChildFile ("bank");

    // Starts from a new basic bank on each call, so one change cannot leak into the next even
    // though the same file is rewritten. No factory roots are passed, so the pad's factory pack is
    // not found here, which by itself is no failure.
    std::string failureWith (const std::function<void (json&)>& change)
    {
        auto bank = basicBank();
        change (bank);
        writeBank (bankFolder, bank);
        return failureOf (bankFolder);
    }

    // Lets an exception from readBank escape, which GoogleTest reports as a failure of the calling
    // test.
    Bank readWith (const std::function<void (json&)>& change, const std::vector<juce::File>& roots = {})
    {
        auto bank = basicBank();
        change (bank);
        writeBank (bankFolder, bank);
        return readBank (bankFolder, roots);
    }
};

TEST_F (BankReaderTest, ReadsEveryFieldAndTheDefaults)
{
    // The pack has to be on disk before the read, because installed is expected to be true for the
    // first sound further down.
    writePack (bankFolder.getChildFile ("packs/grand"));
    const auto bank = readWith (
        [] (json& b)
        {
            // The changes go to the second sound, leaving the first without optional fields so
            // that it shows the defaults.
            b["sounds"][1]["gainDb"] = -3.5;
            // Equal ends make the smallest range, a single key, and must not be taken for a
            // reversed one.
            b["sounds"][1]["keyRange"] = { { "low", 60 }, { "high", 60 } };
            b["sounds"][1]["pack"]["hash"] = "sha256:" + std::string (64, 'a');
            // An arbitrary value shows that art is accepted whatever it contains.
            b["sounds"][1]["art"] = { { "anything", { 1, 2 } } };
            b["sounds"][1]["knobs"] = json::array();
            // Four different defaults make a swapped or repeated knob visible in the comparison
            // below.
            for (const auto value : { 0.1, 0.2, 0.3, 1.0 })
                b["sounds"][1]["knobs"].push_back (
                    { { "id", "k" }, { "label", "Knob" }, { "default", value } });
            // The layer's keyRange is deliberately text: a bank that still reads shows that the
            // field is tolerated there without a type check, whereas a sound's keyRange must be an
            // object. The gain of 12 and the knobs 0 and 1 sit exactly on their limits and must be
            // accepted.
            b["presets"].push_back (json::parse (R"({ "id": "split", "name": "Split", "category": "Pads",
            "mode": "split", "splitKey": 54, "singleLayer": "B",
            "layers": { "A": { "sound": "grand", "gainDb": 12, "enabled": false, "keyRange": "kept out",
                               "knobs": [0, 0.25, 0.75, 1] },
                        "B": { "sound": "pad" } } })"));
        });

    EXPECT_EQ (bank.id, "test.bank");
    EXPECT_EQ (bank.name, "Test Bank");
    EXPECT_EQ (bank.folder, bankFolder);
    ASSERT_EQ (bank.sounds.size(), 2u);

    const auto& grand = bank.sounds[0];
    EXPECT_EQ (grand.slot, 'A');
    EXPECT_EQ (grand.packPath, "packs/grand");
    EXPECT_EQ (grand.packId, "test.grand");
    EXPECT_EQ (grand.packFolder, bankFolder.getChildFile ("packs/grand"));
    EXPECT_TRUE (grand.installed);
    EXPECT_EQ (grand.gainDb, 0.0);
    // -1 stands for "no range given", since 0 is a valid key.
    EXPECT_EQ (grand.keyLow, -1);
    EXPECT_EQ (grand.keyHigh, -1);
    EXPECT_FALSE (grand.hasKnobs);
    // The knob defaults hold 0.5 even without knobs, so hasKnobs is what tells a given value from
    // a filled-in one.
    EXPECT_EQ (grand.knobDefaults, (std::array<float, 4> { 0.5f, 0.5f, 0.5f, 0.5f }));
    EXPECT_TRUE (grand.packHash.empty());

    const auto& pad = bank.sounds[1];
    EXPECT_EQ (pad.slot, 'B');
    EXPECT_EQ (pad.category, "Pad");
    EXPECT_EQ (pad.packFactory, "warm-pad");
    EXPECT_TRUE (pad.packId.empty());
    EXPECT_EQ (pad.packHash, "sha256:" + std::string (64, 'a'));
    EXPECT_EQ (pad.gainDb, -3.5);
    EXPECT_EQ (pad.keyLow, 60);
    EXPECT_EQ (pad.keyHigh, 60);
    EXPECT_TRUE (pad.hasKnobs);
    // The JSON holds doubles and the expected values are floats, so this exact comparison relies
    // on narrowing each double to its nearest float.
    EXPECT_EQ (pad.knobDefaults, (std::array<float, 4> { 0.1f, 0.2f, 0.3f, 1.0f }));

    ASSERT_EQ (bank.presets.size(), 2u);
    const auto& both = bank.presets[0];
    EXPECT_EQ (both.mode, "layer");
    // The basic preset names no singleLayer, and A is filled in even though the mode is "layer".
    EXPECT_EQ (both.singleLayer, "A");
    EXPECT_EQ (both.splitKey, -1);
    EXPECT_TRUE (both.layerA.present);
    EXPECT_TRUE (both.layerA.enabled);
    EXPECT_FALSE (both.layerA.hasKnobs);

    const auto& split = bank.presets[1];
    EXPECT_EQ (split.splitKey, 54);
    EXPECT_EQ (split.singleLayer, "B");
    EXPECT_EQ (split.layerA.sound, "grand");
    EXPECT_EQ (split.layerA.gainDb, 12.0);
    EXPECT_FALSE (split.layerA.enabled);
    EXPECT_TRUE (split.layerA.hasKnobs);
    EXPECT_EQ (split.layerA.knobs, (std::array<float, 4> { 0.0f, 0.25f, 0.75f, 1.0f }));
    EXPECT_EQ (split.layerB.sound, "pad");
}

TEST_F (BankReaderTest, ReadsUpToFourMebibytesAndRefusesOneByteMore)
{
    const auto text = basicBank().dump();
    const auto file = bankFolder.getChildFile (bankFileName);

    // Trailing spaces are valid JSON whitespace, so the padding changes the size and nothing else.
    // A text of n bytes gets 4194304 - n spaces and lands exactly on the limit.
    writeText (file, text + std::string (static_cast<size_t> (maxBankFileBytes) - text.size(), ' '));
    // An assertion, because the boundary checks mean nothing if the file does not have the
    // intended size.
    ASSERT_EQ (file.getSize(), 4194304);
    EXPECT_EQ (failureOf (bankFolder), "");

    // One more space makes 4194305 bytes, the smallest size that must be refused.
    writeText (file, text + std::string (static_cast<size_t> (maxBankFileBytes) - text.size() + 1, ' '));
    EXPECT_EQ (failureOf (bankFolder), "qkeys-bank.json is above the 4 MiB limit");
}

TEST_F (BankReaderTest, AcceptsAByteOrderMark)
{
    // The three bytes of the UTF-8 mark go in front of the opening brace, so the file does not
    // start with JSON.
    writeText (bankFolder.getChildFile (bankFileName), "\xEF\xBB\xBF" + basicBank().dump());
    EXPECT_EQ (failureOf (bankFolder), "");
}

TEST_F (BankReaderTest, RefusesAKeyRepeatedInsideOneObjectAtAnyDepth)
{
    // dump() without an indent writes no spaces, which the searches for "name":"Grand" below
    // depend on.
    const auto text = basicBank().dump();
    const auto file = bankFolder.getChildFile (bankFileName);
    const std::string prefix = "qkeys-bank.json is not valid JSON: duplicate object key: ";

    // The same key in two different objects is fine; the basic bank has "id" in every object.
    writeText (file, text);
    EXPECT_EQ (failureOf (bankFolder), "");

    auto inSound = text;
    // Inserting just after the opening quote turns "name":"Grand" into
    // "name":"Again","name":"Grand", so the first sound holds the key twice.
    inSound.insert (inSound.find ("\"name\":\"Grand\"") + 1, std::string ("name\":\"Again\",\""));
    writeText (file, inSound);
    EXPECT_EQ (failureOf (bankFolder), prefix + "name");

    // substr (1) drops the original brace, so the root gets format twice. The first one is a
    // number, and the repeated key is still what must be reported, not the wrong type.
    writeText (file, "{\"format\":1," + text.substr (1));
    EXPECT_EQ (failureOf (bankFolder), prefix + "format");
}

TEST_F (BankReaderTest, NamesWhatIsWrongWithTheFile)
{
    const auto file = bankFolder.getChildFile (bankFileName);
    // Has to come before the first write, while there is no bank file yet.
    EXPECT_EQ (failureOf (bankFolder), "no qkeys-bank.json in " + bankFolder.getFullPathName().toStdString());

    // Covers an empty file, an unclosed object, a comment, which standard JSON does not allow, and
    // an unclosed list.
    for (const auto* text : { "", "{", "{\"format\": \"corvane.qkeys.bank\" /* no */}", "[1, 2" })
    {
        writeText (file, text);
        // rfind with position 0 is a starts-with test. The rest of the message differs from text
        // to text, so just the common beginning is compared.
        EXPECT_EQ (failureOf (bankFolder).rfind ("qkeys-bank.json is not valid JSON: ", 0), 0u) << text;
    }

    // Valid JSON of the wrong kind must get past the parser and fail on its shape instead.
    writeText (file, "[]");
    EXPECT_EQ (failureOf (bankFolder), "bank must be an object");

    // Two million brackets stay below the 4 MiB limit, so the refusal has to come from the nesting
    // check and not from the size check.
    writeText (file, std::string (2000000, '['));
    EXPECT_EQ (failureOf (bankFolder), "qkeys-bank.json is not valid JSON: nesting deeper than 512 levels");

    // Deep but within the limit, under a member that is not read.
    auto bank = basicBank().dump();
    // The root object, the sounds list and the sound add three levels to the 500 lists, which
    // gives 503 and stays under 512.
    bank.insert (bank.find ("\"name\":\"Grand\""),
                 "\"art\":" + std::string (500, '[') + std::string (500, ']') + ",");
    writeText (file, bank);
    EXPECT_EQ (failureOf (bankFolder), "");
}

using Change = std::function<void (json&)>;

// One row of the table below: a label printed on failure, the change made to a new basic bank, and
// the exact message expected.
struct BadBank
{
    const char* what;
    Change change;
    std::string message;
};

// These three helpers return references into the document by position, not by id, so a change may
// rename or break the element and still reach it.
json& grand (json& b)
{
    return b["sounds"][0];
}
json& pad (json& b)
{
    return b["sounds"][1];
}
json& preset (json& b)
{
    return b["presets"][0];
}

// Each row is meant to break a single rule, with the other fields kept valid so that no other
// message can come first. When adding a row, start from the basic bank and fill in whatever the
// new value requires, as the split rows do with splitKey.
TEST_F (BankReaderTest, RefusesEachBadBankWithItsMessage)
{
    const std::vector<BadBank> cases {
        // The root
        { "capital member", [] (json& b) { b["Sounds"] = json::array(); },
          "bank: unknown or reserved field: Sounds" },
        { "two unknown members",
          [] (json& b)
          {
              // The library keeps object keys sorted, and "S" sorts before "z" in byte order, so
              // Sounds is the one named although zeta was added first.
              b["zeta"] = 1;
              b["Sounds"] = 1;
          },
          "bank: unknown or reserved field: Sounds" },
        { "no format", [] (json& b) { b.erase ("format"); }, "bank: format must be a nonempty string" },
        { "other format", [] (json& b) { b["format"] = "corvane.qkeys.banks"; },
          "format is not corvane.qkeys.bank" },
        { "version 1.0", [] (json& b) { b["version"] = 1.0; }, "version must be an integer" },
        { "version text", [] (json& b) { b["version"] = "1"; }, "version must be an integer" },
        { "no version", [] (json& b) { b.erase ("version"); }, "version must be an integer" },
        { "version 2", [] (json& b) { b["version"] = 2; }, "unsupported version 2" },
        { "version -1", [] (json& b) { b["version"] = -1; }, "unsupported version -1" },
        { "empty name", [] (json& b) { b["name"] = ""; }, "bank: name must be a nonempty string" },
        { "bank id", [] (json& b) { b["id"] = "Test"; }, "bank id is not well formed: Test" },
        { "sounds missing", [] (json& b) { b.erase ("sounds"); }, "sounds must be a list" },
        { "sounds object", [] (json& b) { b["sounds"] = json::object(); }, "sounds must be a list" },
        { "presets object", [] (json& b) { b["presets"] = json::object(); }, "presets must be a list" },

        // Sounds
        { "sound not an object", [] (json& b) { b["sounds"].push_back (3); }, "sound ? must be an object" },
        { "sound field", [] (json& b) { grand (b)["volume"] = 1; },
          "sound grand: unknown or reserved field: volume" },
        { "sound id not text", [] (json& b) { grand (b)["id"] = 7; },
          "sound ?: id must be a nonempty string" },
        { "empty sound id", [] (json& b) { grand (b)["id"] = ""; }, "sound : id must be a nonempty string" },
        { "Piano", [] (json& b) { grand (b)["id"] = "Piano"; }, "sound Piano: the id is not well formed" },
        { "piano_1", [] (json& b) { grand (b)["id"] = "piano_1"; },
          "sound piano_1: the id is not well formed" },
        { "97 characters", [] (json& b) { grand (b)["id"] = std::string (97, 'a'); },
          "sound " + std::string (97, 'a') + ": the id is not well formed" },
        { "duplicate sound", [] (json& b) { pad (b)["id"] = "grand"; }, "sound grand: duplicate sound id" },
        { "slot C", [] (json& b) { grand (b)["slot"] = "C"; }, "sound grand: slot must be \"A\" or \"B\"" },
        { "slot a", [] (json& b) { grand (b)["slot"] = "a"; }, "sound grand: slot must be \"A\" or \"B\"" },
        { "no name", [] (json& b) { grand (b).erase ("name"); },
          "sound grand: name must be a nonempty string" },
        { "Pad on A", [] (json& b) { grand (b)["category"] = "Pad"; },
          "sound grand: category Pad does not belong to layer A" },
        { "Grand on B", [] (json& b) { pad (b)["category"] = "Grand"; },
          "sound pad: category Grand does not belong to layer B" },
        { "Pads on A", [] (json& b) { grand (b)["category"] = "Pads"; },
          "sound grand: category Pads does not belong to layer A" },
        { "Pads on B", [] (json& b) { pad (b)["category"] = "Pads"; },
          "sound pad: category Pads does not belong to layer B" },

        // Packs
        { "no pack", [] (json& b) { grand (b).erase ("pack"); }, "sound grand: pack must be an object" },
        { "pack text", [] (json& b) { grand (b)["pack"] = "packs/grand"; },
          "sound grand: pack must be an object" },
        { "pack field", [] (json& b) { grand (b)["pack"]["url"] = "x"; },
          "sound grand.pack: unknown or reserved field: url" },
        { "path and factory", [] (json& b) { grand (b)["pack"]["factory"] = "x"; },
          "sound grand: pack needs exactly one of path or factory" },
        { "neither", [] (json& b) { pad (b)["pack"].erase ("factory"); },
          "sound pad: pack needs exactly one of path or factory" },
        { "63-digit hash", [] (json& b) { grand (b)["pack"]["hash"] = "sha256:" + std::string (63, '0'); },
          "sound grand: pack hash must be sha256: and 64 hex digits" },
        { "hash with g",
          [] (json& b) { grand (b)["pack"]["hash"] = "sha256:" + std::string (63, '0') + "g"; },
          "sound grand: pack hash must be sha256: and 64 hex digits" },
        { "hash other digest",
          [] (json& b) { grand (b)["pack"]["hash"] = "sha512:" + std::string (64, '0'); },
          "sound grand: pack hash must be sha256: and 64 hex digits" },
        { "empty hash", [] (json& b) { grand (b)["pack"]["hash"] = ""; },
          "sound grand.pack: hash must be a nonempty string" },
        { "path without id", [] (json& b) { grand (b)["pack"].erase ("id"); },
          "sound grand.pack: id must be a nonempty string" },
        { "empty factory", [] (json& b) { pad (b)["pack"]["factory"] = ""; },
          "sound pad.pack: factory must be a nonempty string" },
        { "empty factory id", [] (json& b) { pad (b)["pack"]["id"] = ""; },
          "sound pad.pack: id must be a nonempty string" },

        // Numbers, key range and knobs
        { "gain text", [] (json& b) { grand (b)["gainDb"] = "0"; }, "sound grand: gainDb must be a number" },
        { "gain low", [] (json& b) { grand (b)["gainDb"] = -24.5; },
          "sound grand: gainDb must be from -24.000000 to 12.000000" },
        { "gain high", [] (json& b) { grand (b)["gainDb"] = 13; },
          "sound grand: gainDb must be from -24.000000 to 12.000000" },
        { "key range field",
          [] (json& b) {
              // A braced list whose elements are all pairs starting with a string becomes a JSON
              // object, so this is a range with three members.
              grand (b)["keyRange"] = { { "low", 1 }, { "high", 2 }, { "root", 3 } };
          },
          "sound grand.keyRange: unknown or reserved field: root" },
        { "key range list",
          [] (json& b) {
              // Without string keys the same braces build a list, which gives the wrong type
              // wanted here.
              grand (b)["keyRange"] = { 1, 2 };
          },
          "sound grand.keyRange must be an object" },
        { "key 61 to 60",
          [] (json& b) {
              // Both ends lie within 0 to 127, so just their order is wrong.
              grand (b)["keyRange"] = { { "low", 61 }, { "high", 60 } };
          },
          "sound grand: keyRange.low is above high" },
        { "key 128",
          [] (json& b) {
              // The low end sits on its valid limit, so the message has to name high, which is one
              // above the range.
              grand (b)["keyRange"] = { { "low", 0 }, { "high", 128 } };
          },
          "sound grand: keyRange.high must be from 0 to 127" },
        { "key -1",
          [] (json& b) {
              // -1 is the reader's own mark for a missing range, so it must not be accepted from a
              // file.
              grand (b)["keyRange"] = { { "low", -1 }, { "high", 12 } };
          },
          "sound grand: keyRange.low must be from 0 to 127" },
        { "key 60.0",
          [] (json& b) {
              // The library stores 60.0 as a floating-point number, and it is refused despite its
              // whole value, just as version 1.0 is.
              grand (b)["keyRange"] = { { "low", 60.0 }, { "high", 62 } };
          },
          "sound grand: keyRange.low must be an integer" },
        { "three knobs",
          [] (json& b) {
              // The entries are empty objects, so getting the message about the count shows that
              // the number of knobs is checked before their fields.
              grand (b)["knobs"] = json::array ({ json::object(), json::object(), json::object() });
          },
          "sound grand: knobs must be four entries" },
        { "knob not an object",
          [] (json& b) {
              // Four entries satisfy the count, which lets the check on each entry's type be
              // reached.
              grand (b)["knobs"] = { 1, 2, 3, 4 };
          },
          "sound grand.knobs must be an object" },
        { "knob field",
          [] (json& b)
          {
              // knobs must be made a list first, so that the loop appends four entries and the
              // count is right.
              grand (b)["knobs"] = json::array();
              for (int i = 0; i < 4; ++i)
                  grand (b)["knobs"].push_back (
                      { { "id", "k" }, { "label", "K" }, { "default", 0 }, { "max", 1 } });
          },
          "sound grand.knobs: unknown or reserved field: max" },
        { "knob without label",
          [] (json& b)
          {
              grand (b)["knobs"] = json::array();
              for (int i = 0; i < 4; ++i)
                  grand (b)["knobs"].push_back ({ { "id", "k" }, { "default", 0 } });
          },
          "sound grand.knobs: label must be a nonempty string" },
        { "knob default 2",
          [] (json& b)
          {
              // The first three defaults are valid and the fourth is 2, so the check has to reach
              // the last knob.
              grand (b)["knobs"] = json::array();
              for (int i = 0; i < 4; ++i)
                  grand (b)["knobs"].push_back (
                      { { "id", "k" }, { "label", "K" }, { "default", i == 3 ? 2 : 0 } });
          },
          "sound grand: knob default must be from 0.000000 to 1.000000" },

        // Presets
        { "preset not an object", [] (json& b) { b["presets"].push_back (nullptr); },
          "preset ? must be an object" },
        { "preset field", [] (json& b) { preset (b)["tempo"] = 120; },
          "preset both: unknown or reserved field: tempo" },
        { "preset without category", [] (json& b) { preset (b).erase ("category"); },
          "preset both: category must be a nonempty string" },
        { "preset id", [] (json& b) { preset (b)["id"] = "Both"; },
          "preset Both: the id is not well formed" },
        { "duplicate preset", [] (json& b) { b["presets"].push_back (b["presets"][0]); },
          "preset both: duplicate preset id" },
        { "layer category", [] (json& b) { preset (b)["category"] = "Pad"; },
          "preset both: category Pad is not a content category" },
        { "mode", [] (json& b) { preset (b)["mode"] = "dual"; },
          "preset both: mode must be single, split or layer" },
        { "split key on layer", [] (json& b) { preset (b)["splitKey"] = 60; },
          "preset both: splitKey is only for split mode" },
        { "split key on single",
          [] (json& b)
          {
              // Layer A is present and is the default for a single preset, which leaves the split
              // key as the one thing wrong.
              preset (b)["mode"] = "single";
              preset (b)["splitKey"] = 60;
          },
          "preset both: splitKey is only for split mode" },
        { "split without key", [] (json& b) { preset (b)["mode"] = "split"; },
          "preset both: split mode needs a splitKey" },
        { "split key 128",
          [] (json& b)
          {
              // The mode has to change too, because a splitKey on the basic "layer" preset is
              // refused for another reason.
              preset (b)["mode"] = "split";
              preset (b)["splitKey"] = 128;
          },
          "preset both: splitKey must be from 0 to 127" },
        { "split key text",
          [] (json& b)
          {
              preset (b)["mode"] = "split";
              preset (b)["splitKey"] = "60";
          },
          "preset both: splitKey must be an integer" },
        { "single layer C", [] (json& b) { preset (b)["singleLayer"] = "C"; },
          "preset both: singleLayer must be A or B" },
        { "single layer empty", [] (json& b) { preset (b)["singleLayer"] = ""; },
          "preset both: singleLayer must be a nonempty string" },
        { "no layers", [] (json& b) { preset (b).erase ("layers"); },
          "preset both: layers must be an object" },
        { "layers list", [] (json& b) { preset (b)["layers"] = json::array(); },
          "preset both: layers must be an object" },
        { "layer C", [] (json& b) { preset (b)["layers"]["C"] = nullptr; },
          "preset both.layers: unknown or reserved field: C" },
        { "no layer B", [] (json& b) { preset (b)["layers"].erase ("B"); },
          "preset both: layers needs both A and B (null for an empty one)" },
        { "layer field", [] (json& b) { preset (b)["layers"]["A"]["pan"] = 0; },
          "preset both.layers.A: unknown or reserved field: pan" },
        { "layer text", [] (json& b) { preset (b)["layers"]["A"] = "grand"; },
          "preset both.layers.A must be an object" },
        { "layer without sound", [] (json& b) { preset (b)["layers"]["B"].erase ("sound"); },
          "preset both: sound must be a nonempty string" },
        { "unknown sound", [] (json& b) { preset (b)["layers"]["A"]["sound"] = "upright"; },
          "preset both: layer A names an unknown sound upright" },
        { "B sound on A", [] (json& b) { preset (b)["layers"]["A"]["sound"] = "pad"; },
          "preset both: sound pad cannot load into layer A" },
        { "A sound on B", [] (json& b) { preset (b)["layers"]["B"]["sound"] = "grand"; },
          "preset both: sound grand cannot load into layer B" },
        { "layer gain", [] (json& b) { preset (b)["layers"]["B"]["gainDb"] = -30; },
          "preset both: gainDb must be from -24.000000 to 12.000000" },
        { "enabled number", [] (json& b) { preset (b)["layers"]["B"]["enabled"] = 1; },
          "preset both: enabled must be a boolean" },
        { "three layer knobs",
          [] (json& b) {
              // A layer's knobs are plain numbers, unlike a sound's, which are objects with an id,
              // a label and a default.
              preset (b)["layers"]["B"]["knobs"] = { 0, 0, 0 };
          },
          "preset both: knobs must be four numbers" },
        { "layer knob text",
          [] (json& b) {
              preset (b)["layers"]["B"]["knobs"] = { 0, 0, "0", 0 };
          },
          "preset both: knobs must be a number" },
        { "layer knob above 1",
          [] (json& b) {
              // The outlier is third, between valid values, so checking the first or the last knob
              // alone would miss it.
              preset (b)["layers"]["B"]["knobs"] = { 0, 0, 1.5, 0 };
          },
          "preset both: knobs must be from 0.000000 to 1.000000" },
        { "single names an empty layer",
          [] (json& b)
          {
              // B is set to null and not erased, because a missing layer member is an error of its
              // own.
              preset (b)["mode"] = "single";
              preset (b)["singleLayer"] = "B";
              preset (b)["layers"]["B"] = nullptr;
          },
          "preset both: single preset names an empty layer" },
        { "single defaults to A",
          [] (json& b)
          {
              // No singleLayer is given, so the preset falls back to A, which is the layer emptied
              // here.
              preset (b)["mode"] = "single";
              preset (b)["layers"]["A"] = nullptr;
          },
          "preset both: single preset names an empty layer" },
        { "layer preset with an empty layer", [] (json& b) { preset (b)["layers"]["B"] = nullptr; },
          "preset both: a layer or split preset needs both layers" },
        { "split preset with an empty layer",
          [] (json& b)
          {
              // The split key is supplied so that its absence cannot be what the reader complains
              // about.
              preset (b)["mode"] = "split";
              preset (b)["splitKey"] = 60;
              preset (b)["layers"]["A"] = nullptr;
          },
          "preset both: a layer or split preset needs both layers" },
    };

    // EXPECT_EQ carries on after a mismatch, so one run shows every failing row with its label.
    for (const auto& bad : cases)
        EXPECT_EQ (failureWith (bad.change), bad.message) << bad.what;
}

// These two omissions are reported in the JSON library's words, so the test looks for the telling
// part of the message and does not pin down the rest.
TEST_F (BankReaderTest, AMissingRangeEndOrKnobDefaultGivesTheLibrarysOwnError)
{
    const auto noHigh = failureWith ([] (json& b) { grand (b)["keyRange"] = { { "low", 60 } }; });
    EXPECT_NE (noHigh.find ("key 'high' not found"), std::string::npos) << noHigh;

    const auto noDefault = failureWith (
        [] (json& b)
        {
            grand (b)["knobs"] = json::array();
            for (int i = 0; i < 4; ++i)
                grand (b)["knobs"].push_back ({ { "id", "k" }, { "label", "K" } });
        });
    EXPECT_NE (noDefault.find ("key 'default' not found"), std::string::npos) << noDefault;
}

TEST_F (BankReaderTest, AcceptsWellFormedIdsOnly)
{
    // The 96 character id is the longest accepted; 97 characters are refused below and in the
    // table above.
    for (const auto& id :
         { std::string ("piano.1-a"), std::string (96, 'z'), std::string ("0"), std::string ("a.b.c") })
        EXPECT_EQ (failureWith (
                       [&] (json& b)
                       {
                           grand (b)["id"] = id;
                           // The preset has to follow the renamed sound, or the bank would fail on
                           // an unknown sound and say nothing about the id.
                           preset (b)["layers"]["A"]["sound"] = id;
                       }),
                   "")
            << id;

    // Asks the id check directly, without a bank. The escaped bytes are "été" in UTF-8, so letters
    // beyond ASCII are refused along with capitals, underscores, slashes and spaces.
    for (const auto* id : { "Piano", "piano_1", "a/b", "a b", "\xC3\xA9t\xC3\xA9", "" })
        EXPECT_FALSE (isWellFormedId (id)) << id;
    EXPECT_FALSE (isWellFormedId (std::string (97, 'a')));
}

TEST_F (BankReaderTest, APresetMayNameSoundsInAnyOrderAndASinglePresetOneLayer)
{
    const auto bank = readWith (
        [] (json& b)
        {
            // Presets written before sounds still find them.
            auto text = b.dump();
            b = json::parse ("{\"presets\":" + b["presets"].dump() + "," + text.substr (1));
            preset (b)["mode"] = "single";
            preset (b)["singleLayer"] = "B";
            // An empty A is allowed here because a single preset needs just the layer it names,
            // and singleLayer was set to B above.
            preset (b)["layers"]["A"] = nullptr;
        });

    ASSERT_EQ (bank.presets.size(), 1u);
    EXPECT_FALSE (bank.presets[0].layerA.present);
    EXPECT_TRUE (bank.presets[0].layerB.present);
    EXPECT_EQ (bank.presets[0].layerB.sound, "pad");
}

// message holds what follows "sound grand" in the expected error; an empty one means the path must
// be accepted.
struct PathCase
{
    std::string path;
    std::string message;
};

TEST_F (BankReaderTest, KeepsBankRelativePathsInsideTheBank)
{
    // The accepted spellings include a leading "./", a doubled slash, a trailing slash and the
    // bank folder itself. "a/../b" is refused although it would end up inside, so any such step
    // counts, not just where it leads.
    const std::vector<PathCase> cases {
        { "packs/piano", "" },
        { "./packs//piano/", "" },
        { ".", "" },
        { "/packs/piano", ".pack: the path must be relative with forward slashes" },
        { "packs\\piano", ".pack: the path must be relative with forward slashes" },
        { "", ".pack: path must be a nonempty string" },
        { "a/../b", ".pack: the path must stay inside the bank" },
        { "..", ".pack: the path must stay inside the bank" },
        { "C:/packs", ".pack: the path leaves the bank" },
        { "c:packs", ".pack: the path leaves the bank" },
        { "~/packs", ".pack: the path leaves the bank" },
        { "outside/piano", ".pack: the path leaves the bank" },
        { "ghost/piano", ".pack: the path leaves the bank" },
        { "inside/piano", "" },
    };

    temp.folder.getChildFile ("elsewhere/piano").createDirectory();
    // By its text "outside/piano" stays inside the bank; following the link shows that it really
    // is elsewhere/piano.
    ASSERT_TRUE (makeLink (temp.folder.getChildFile ("elsewhere"), bankFolder.getChildFile ("outside")));
    // A link to a place outside that does not exist yet, and one inside.
    ASSERT_TRUE (makeLink (temp.folder.getChildFile ("not-yet"), bankFolder.getChildFile ("ghost")));
    // The target does not exist either, so being missing is not what gets a link refused; where it
    // points decides.
    ASSERT_TRUE (makeLink (bankFolder.getChildFile ("packs/later"), bankFolder.getChildFile ("inside")));
    for (const auto& c : cases)
    {
        // The links survive from case to case, because writing the bank replaces just its file.
        const auto failure = failureWith ([&] (json& b) { grand (b)["pack"]["path"] = c.path; });
        EXPECT_EQ (failure, c.message.empty() ? "" : "sound grand" + c.message) << c.path;
    }

    const auto bank = readWith ([] (json& b) { grand (b)["pack"]["path"] = "packs/piano"; });
    EXPECT_EQ (bank.sounds[0].packFolder, bankFolder.getChildFile ("packs/piano"));
    // A pack that is not there is no error: its folder is still recorded and the sound is marked
    // as not installed.
    EXPECT_FALSE (bank.sounds[0].installed);
}

TEST_F (BankReaderTest, ALinkThatStaysInsideTheBankIsFollowed)
{
    writePack (bankFolder.getChildFile ("real/grand"));
    // The basic bank's packs/grand now leads through the link to real/grand, where the pack was
    // written.
    ASSERT_TRUE (makeLink (bankFolder.getChildFile ("real"), bankFolder.getChildFile ("packs")));

    const auto bank = readWith ([] (json&) {});
    EXPECT_TRUE (bank.sounds[0].installed);
    // The folder keeps the path as the bank spells it, through the link, and not the resolved
    // location.
    EXPECT_EQ (bank.sounds[0].packFolder, bankFolder.getChildFile ("packs/grand"));
}

TEST_F (BankReaderTest, FindsAFactoryPackInTheFirstRootThatHoldsIt)
{
    const auto first = temp.folder.getChildFile ("first");
    const auto second = temp.folder.getChildFile ("second");
    first.getChildFile ("warm-pad").createDirectory(); // no pack.json: not this root
    writePack (second.getChildFile ("warm-pad"));
    // A complete pack one level above the two roots, so that "../warm-pad" would find something if
    // a factory name could climb out of its root.
    writePack (temp.folder.getChildFile ("warm-pad"));

    // The empty File stands for an unset root and must be passed over, and first holds the folder
    // but no manifest, so the search has to reach second.
    const auto found = readWith ([] (json&) {}, { juce::File(), first, second });
    EXPECT_EQ (found.sounds[1].packFolder, second.getChildFile ("warm-pad"));
    EXPECT_TRUE (found.sounds[1].installed);

    // Besides a name that does not exist, these are names that act as paths: one climbing out, one
    // going deeper, and the two dot names.
    for (const auto* name : { "missing", "../warm-pad", "first/warm-pad", ".", ".." })
    {
        const auto absent =
            readWith ([&] (json& b) { pad (b)["pack"]["factory"] = name; }, { temp.folder, first, second });
        // The bank still reads in each case; the sound is left with an empty folder.
        EXPECT_EQ (absent.sounds[1].packFolder, juce::File()) << name;
        EXPECT_FALSE (absent.sounds[1].installed) << name;
    }
}
} // namespace
} // namespace corvane::qkeys
