/*
 * Tests the reading of pack manifests from JSON text to finished Instrument. The first test runs a
 * table of small changes to one basic manifest and compares the exact failure message, with an
 * empty string for a pack that loads. The second writes one rich manifest and checks the values
 * that come out, including names turned into indices and defaults for fields left out. The helpers
 * at the top build the changes, texts and profiles for the table, so that a case differs from a
 * loading pack in the one point it is about.
 */
#include "sampler/packs/tests/PackFixtures.h"

#include <functional>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;
using nlohmann::json;

/** A manifest text nesting a number `levels` deep (the top object is level 1). */
std::string nestedManifest (int levels)
{
    // The real regions are removed first, since a second "regions" key would be refused as a
    // duplicate before the depth mattered.
    auto manifest = basicManifest();
    manifest.erase ("regions");
    auto text = manifest.dump();
    // Dropping the closing brace lets another field be appended to the object. For 64 levels the
    // text gets 63 brackets, which with the top object make 64.
    text.pop_back();
    text += R"(, "regions": )" + std::string ((std::size_t) levels - 1, '[') + "1" +
            std::string ((std::size_t) levels - 1, ']') + "}";
    return text;
}

/** The basic manifest padded with spaces to exactly `bytes`. */
std::string manifestOfSize (std::size_t bytes)
{
    auto text = basicManifest().dump();
    // The spaces go in just before the last brace, where JSON ignores them. bytes must not be less
    // than the length of the dumped text, or the unsigned subtraction wraps.
    text.insert (text.size() - 1, bytes - text.size(), ' ');
    return text;
}

// Turns a change to the first source into a change to the whole manifest, the form the table
// needs. The inner function is captured by value because the returned one outlives this call.
std::function<void (json&)> source (std::function<void (json&)> change)
{
    return [change] (json& m) { change (m["sources"][0]); };
}

// Does the same for the first region.
std::function<void (json&)> region (std::function<void (json&)> change)
{
    return [change] (json& m) { change (m["regions"][0]); };
}

// The takes all name c4.wav with the same metadata, so any count of them passes the metadata check
// and opens a single sample.
json takes (int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back (
            { { "file", "c4.wav" }, { "sampleRate", 48000 }, { "frames", 100 }, { "channels", 1 } });
    return list;
}

// Turns a plain source into a round robin. The four file fields have to go, because readRoundRobin
// refuses a source that still has one of them.
void roundRobin (json& s, json settings)
{
    for (const char* key : { "file", "sampleRate", "frames", "channels" })
        s.erase (key);
    s["roundRobin"] = std::move (settings);
}

// One row of the table. Rows are written as brace lists that depend on the order of the members,
// so a new member belongs at the end, with a default.
struct ManifestCase
{
    const char* name;
    std::function<void (json&)> change; // applied to the basic manifest
    std::string error;                  // "" when the pack loads
    std::string text = {};              // a manifest text used instead of the changed one
    // Rows that need other product limits replace this profile; the rest leave it out.
    ProductProfile profile = keyboardProfile();
};

// Sets the product name that the manifest's products list is compared with. The plain keyboard
// profile names none, and then a products list does not stop the pack from loading.
ProductProfile profileFor (const char* product)
{
    auto profile = keyboardProfile();
    profile.productName = product;
    return profile;
}

// Adds the grid to the views the profile already offers, with 4 rows and 8 columns as the most a
// pack may require.
ProductProfile gridProfile()
{
    auto profile = keyboardProfile();
    profile.views.push_back ("grid");
    profile.gridRows = 4;
    profile.gridColumns = 8;
    return profile;
}

// Makes the manifest require a grid of the given size and moves the first region onto it. Position
// 0, 0 fits any grid with at least one row and column, so a failure comes from the size alone.
void useGrid (json& m, int rows, int cols)
{
    m["requires"]["views"] = { "grid" };
    m["requires"]["grid"] = { { "rows", rows }, { "cols", cols } };
    m["regions"][0]["position"] = { { "kind", "grid" }, { "row", 0 }, { "col", 0 } };
}

// For rows that expect the basic manifest to load, or that bring their own text or profile.
const auto unchanged = [] (json&) {};

TEST (PackManifest, RulesAndTheirMessages)
{
    // Messages are compared in full, so their form shows which stage refused the pack: manifest
    // rules begin with "Pack v1: ", a missing required key keeps the JSON library's own text, and
    // the rules of validateInstrument have no prefix. Changing the wording of a message means
    // changing its row here.
    const std::vector<ManifestCase> cases {
        { "the basic pack", unchanged, "" },
        { "exactly 4 MiB", unchanged, "", manifestOfSize (4194304) },
        { "one byte past 4 MiB", unchanged, "Pack v1: manifest exceeds 4 MiB", manifestOfSize (4194305) },
        { "nesting 64", unchanged, "Pack v1: expected an object", nestedManifest (64) },
        { "nesting 65", unchanged, "Pack v1: manifest nesting exceeds 64", nestedManifest (65) },
        { "a duplicate key", unchanged, "Pack v1: duplicate object key: name",
          R"({"formatVersion": 1, "name": "a", "id": "b", "name": "c"})" },
        { "source art that is not an image", source ([] (json& s) { s["art"] = "c4.wav"; }),
          "Pack v1: unsupported art extension" },
        { "not an object", unchanged, "Pack v1: expected an object", "[1]" },
        { "formatVersion 1.0", [] (json& m) { m["formatVersion"] = 1.0; },
          "Pack v1: expected a nonnegative integer" },
        { "formatVersion -1", [] (json& m) { m["formatVersion"] = -1; },
          "Pack v1: expected a nonnegative integer" },
        { "formatVersion 2", [] (json& m) { m["formatVersion"] = 2; },
          "Pack v1: unsupported formatVersion 2" },
        { "a field differing in case",
          [] (json& m)
          {
              // The value stays valid under the new key, so the case is the spelling alone. The
              // expected message shows that unknown fields are reported before the missing name.
              m["Name"] = m["name"];
              m.erase ("name");
          },
          "Pack v1: unknown or reserved field: Name" },
        { "no id", [] (json& m) { m.erase ("id"); }, "[json.exception.out_of_range.403] key 'id' not found" },
        { "an empty name", [] (json& m) { m["name"] = ""; }, "Pack v1: expected a nonempty string" },
        { "an unknown category", [] (json& m) { m["category"] = "grand"; },
          "Pack v1: invalid content category: grand" },
        { "this pack is for others",
          [] (json& m) {
              // Two plain strings in braces become a JSON array. The message lists them in
              // manifest order.
              m["products"] = { "qKeys", "qBrass" };
          },
          "Pack v1: this pack is for qKeys, qBrass, not qGuitar",
          {},
          profileFor ("qGuitar") },
        { "a pack for this product",
          [] (json& m) {
              // One match anywhere in the list is enough; here it is the second entry.
              m["products"] = { "qKeys", "qGuitar" };
          },
          "",
          {},
          profileFor ("qGuitar") },
        { "no products", unchanged, "", {}, profileFor ("qGuitar") },
        { "products when the profile names none", [] (json& m) { m["products"] = { "qKeys" }; }, "" },
        { "a repeated product",
          [] (json& m) {
              // This row uses the profile without a product name, so it shows that repeats are
              // refused even when there is no product to compare.
              m["products"] = { "qKeys", "qKeys" };
          },
          "Pack v1: duplicate product in products: qKeys" },
        { "empty products", [] (json& m) { m["products"] = json::array(); },
          "Pack v1: invalid array extent" },
        { "an unoffered view", [] (json& m) { m["requires"]["views"] = { "mixer" }; },
          "Pack v1: unsupported requirement: mixer" },
        { "no controls", [] (json& m) { m["requires"].erase ("controls"); },
          "[json.exception.out_of_range.403] key 'controls' not found" },
        { "a grid the product has", [] (json& m) { useGrid (m, 4, 8); }, "", {}, gridProfile() },
        { "a grid larger than the product's",
          [] (json& m) { useGrid (m, 5, 8); },
          "Pack v1: pack requires 5 rows by 8 columns; product provides 4 rows by 8 columns",
          {},
          gridProfile() },
        { "a grid row equal to the row count",
          [] (json& m)
          {
              // Rows count from 0, so a grid of 2 rows ends at row 1. The product has 4 rows,
              // which shows that the limit is the grid the pack declares and not the one the
              // product offers.
              useGrid (m, 2, 2);
              m["regions"][0]["position"]["row"] = 2;
          },
          "Pack v1: integer out of range",
          {},
          gridProfile() },
        { "a grid position without a grid view",
          region (
              [] (json& r) {
                  // Only the region changes here; the manifest's required views stay as they were,
                  // without a grid.
                  r["position"] = { { "kind", "grid" }, { "row", 0 }, { "col", 0 } };
              }),
          "Pack v1: a grid position needs a declared grid view" },
        { "a keyboard key outside the range", region ([] (json& r) { r["position"]["key"] = 73; }),
          "Pack v1: keyboard position key 73 is outside the region's key range" },
        { "an unknown position kind", region ([] (json& r) { r["position"]["kind"] = "wheel"; }),
          "Pack v1: unsupported position kind: wheel" },
        { "an empty groups array", [] (json& m) { m["groups"] = json::array(); }, "" },
        { "a repeated group id",
          [] (json& m)
          {
              // The two groups differ in exclusive, so the row shows that the id alone makes them
              // duplicates.
              m["groups"] = { { { "id", "hat" }, { "exclusive", true } },
                              { { "id", "hat" }, { "exclusive", false } } };
          },
          "Pack v1: duplicate group id: hat" },
        { "an unknown group", region ([] (json& r) { r["group"] = "hat"; }),
          "Pack v1: region refers to an unknown group" },
        { "no sources", [] (json& m) { m["sources"] = json::array(); }, "Pack v1: invalid array extent" },
        { "no regions", [] (json& m) { m["regions"] = json::array(); }, "Pack v1: invalid array extent" },
        { "a repeated source id", [] (json& m) { m["sources"].push_back (m["sources"][0]); },
          "Pack v1: duplicate source id: c4" },
        { "a generator source", source ([] (json& s) { s["kind"] = "generator"; }),
          "Pack v1: only sample sources are supported in version 1" },
        { "rootKey 128", source ([] (json& s) { s["rootKey"] = 128; }),
          "Pack v1: source c4: rootKey must be a MIDI note from 0 to 127" },
        { "a slot name", source ([] (json& s) { s["slot"] = "soft"; }),
          "Pack v1: source c4: slot \"soft\" is not one of the product's slots (the product names none)" },
        { "slot 16", source ([] (json& s) { s["slot"] = 16; }),
          "Pack v1: source c4: slot must be an integer from 0 to 15 or a slot name" },
        { "a slot past the product's count",
          source ([] (json& s) { s["slot"] = 2; }),
          "Pack v1: source c4: slot 2 is outside the product's 2 slots",
          {},
          []
          {
              // Two slots means 0 and 1. Slot 2 passes the general range of 0 to 15 and fails on
              // the profile's count, unlike slot 16 above. The lambda is called at once to build
              // the profile in place.
              auto p = keyboardProfile();
              p.slotCount = 2;
              return p;
          }() },
        { "a loop",
          source (
              [] (json& s) {
                  // From 10 to 90 is 80 frames, so 40 is the longest crossfade that loads.
                  s["loop"] = { { "mode", "sustain" }, { "start", 10 }, { "end", 90 }, { "crossfade", 40 } };
              }),
          "" },
        { "a loop mode of another name",
          source (
              [] (json& s) {
                  // Start and end are valid, which leaves the mode as the sole reason to fail.
                  s["loop"] = { { "mode", "pingpong" }, { "start", 0 }, { "end", 9 } };
              }),
          "Pack v1: source c4: loop mode must be \"sustain\" or \"continuous\"" },
        { "a loop crossfade past half the loop",
          source (
              [] (json& s) {
                  // One frame more than half of the 80. The manifest reader accepts the number and
                  // validateSource refuses it, hence the message without a prefix.
                  s["loop"] = {
                      { "mode", "continuous" }, { "start", 10 }, { "end", 90 }, { "crossfade", 41 }
                  };
              }),
          "Invalid sample loop" },
        { "metadata that differs from the file", source ([] (json& s) { s["frames"] = 99; }),
          "Pack v1: WAV metadata mismatch: c4" },
        { "round robin with file",
          source (
              [] (json& s) {
                  // Set directly instead of through roundRobin(), so that the file fields stay in
                  // place. "file" is the first one checked and so the one named.
                  s["roundRobin"] = { { "takes", takes (2) } };
              }),
          "Pack v1: source c4: a round robin source names its files in roundRobin.takes, not in file" },
        { "round robin with one take",
          source (
              [] (json& s) {
                  // One take is a valid array, so the failure comes from the minimum of two.
                  roundRobin (s, { { "takes", takes (1) } });
              }),
          "Pack v1: source c4: a round robin needs at least two takes" },
        { "round robin that loops",
          source (
              [] (json& s)
              {
                  // The loop is well formed, because readLoop runs before readRoundRobin and would
                  // otherwise report its own error first.
                  roundRobin (s, { { "takes", takes (2) } });
                  s["loop"] = { { "mode", "sustain" }, { "start", 0 }, { "end", 50 } };
              }),
          "Pack v1: source c4: a round robin source cannot loop, since each take would need its own loop "
          "points" },
        { "resetAfterSilence 3600",
          source (
              [] (json& s) {
                  // The upper limit itself is allowed, and a whole number is accepted where
                  // seconds are read.
                  roundRobin (s, { { "takes", takes (2) }, { "resetAfterSilence", 3600 } });
              }),
          "" },
        { "resetAfterSilence 3600.5",
          source (
              [] (json& s) {
                  // Half a second past the limit; together with the row above it fixes the bound
                  // as inclusive.
                  roundRobin (s, { { "takes", takes (2) }, { "resetAfterSilence", 3600.5 } });
              }),
          "Pack v1: source c4: roundRobin.resetAfterSilence is seconds from 0 to 3600" },
        { "an unknown repeat rule",
          source (
              [] (json& s) {
                  // The takes are valid, so reading gets as far as the repeat rule.
                  roundRobin (s, { { "takes", takes (2) }, { "repeat", "shuffle" } });
              }),
          "Pack v1: source c4: roundRobin.repeat must be \"cycle\" or \"randomNoRepeat\"" },
        { "a path climbing out", source ([] (json& s) { s["file"] = "../x.wav"; }),
          "Pack v1: asset escapes pack or is not a file: ../x.wav" },
        { "a path with a backslash", source ([] (json& s) { s["file"] = "a\\b.wav"; }),
          "Pack v1: invalid asset path" },
        { "an absolute path", source ([] (json& s) { s["file"] = "/x.wav"; }),
          "Pack v1: asset must be relative to pack" },
        { "a folder as the file", source ([] (json& s) { s["file"] = "art"; }),
          "Pack v1: asset escapes pack or is not a file: art" },
        { "a name beginning with two dots", source ([] (json& s) { s["file"] = "..kick.wav"; }), "" },
        { "art in upper case", [] (json& m) { m["art"] = "art/cover.PNG"; }, "" },
        { "light and dark art",
          [] (json& m) {
              // Art may be an object with a light and a dark image in place of a single path.
              m["art"] = { { "light", "art/cover.PNG" }, { "dark", "art/dark.jpeg" } };
          },
          "" },
        { "bitmap art",
          [] (json& m) {
              // The light image is valid, so the row shows that the dark one is checked too. The
              // .bmp file is created below, which makes the extension the reason and not a missing
              // file.
              m["art"] = { { "light", "art/cover.PNG" }, { "dark", "art/cover.bmp" } };
          },
          "Pack v1: unsupported art extension" },
        { "an unknown source", region ([] (json& r) { r["source"] = "d4"; }),
          "Pack v1: region refers to an unknown source" },
        { "an unknown trigger", region ([] (json& r) { r["trigger"] = "hold"; }),
          "Pack v1: unsupported region trigger: hold" },
        { "keyTracking without a root key", [] (json& m) { m["sources"][0].erase ("rootKey"); },
          "Pack v1: keyTracking needs a rootKey on source c4" },
        { "keyTracking with the profile's root key",
          [] (json& m) { m["sources"][0].erase ("rootKey"); },
          "",
          {},
          []
          {
              // The same change as in the row above, which fails; a default root key in the
              // profile is enough for keyTracking.
              auto p = keyboardProfile();
              p.defaultRootKey = 64;
              return p;
          }() },
        { "an articulation the product lacks",
          region ([] (json& r) { r["articulation"] = "legato"; }),
          "Pack v1: region articulation \"legato\" is not one of the product's articulations (sustain, "
          "staccato)",
          {},
          []
          {
              // The message lists the articulations in the profile's order.
              auto p = keyboardProfile();
              p.articulations = { "sustain", "staccato" };
              return p;
          }() },
        { "a piece with a capital", region ([] (json& r) { r["piece"] = "Hammer"; }),
          "Pack v1: region piece must be 1 to 32 characters from a-z, 0-9 and -" },
        { "a piece that is not a string", region ([] (json& r) { r["piece"] = 5; }),
          "Pack v1: expected a nonempty string" },
        { "an empty piece", region ([] (json& r) { r["piece"] = ""; }),
          "Pack v1: expected a nonempty string" },
        { "a gain out of range", region ([] (json& r) { r["gainDb"] = 49; }), "Invalid region processing" },
        { "a number as a string", region ([] (json& r) { r["pan"] = "left"; }),
          "Pack v1: expected a number" },
    };

    PackFolder folder;
    // Written outside the pack folder, so that "../x.wav" names a file that exists and is refused
    // for leaving the pack.
    countingWav (folder.root / "x.wav", 100, 1);
    // A name that merely begins with two dots stays inside the pack and must load. Its 100 frames
    // and one channel match the metadata in the basic manifest.
    countingWav (folder.pack / "..kick.wav", 100, 1);
    // This folder also serves the row that names a folder as a source's file.
    std::filesystem::create_directories (folder.pack / "art");
    // The three bytes are no real image, so the rows that load also show that art is not decoded
    // here.
    for (const char* art : { "cover.PNG", "dark.jpeg", "cover.bmp" })
        writeFile (folder.pack / "art" / art, { 1, 2, 3 });

    // The folder is shared by all rows, and each pass writes its own manifest before parsing.
    for (const auto& c : cases)
    {
        // Adds the row's name to a failure, which would otherwise point at the same line for each
        // row.
        SCOPED_TRACE (c.name);
        if (c.text.empty())
        {
            // A fresh copy for each row keeps one change from reaching the next.
            auto manifest = basicManifest();
            c.change (manifest);
            folder.writeManifest (manifest);
        }
        else
        {
            folder.writeManifest (c.text);
        }
        // EXPECT and not ASSERT, so one failing row does not hide the ones after it.
        EXPECT_EQ (folder.failureOf (c.profile), c.error);
    }
}

TEST (PackManifest, ReadsWhatTheManifestSays)
{
    PackFolder folder;
    auto manifest = basicManifest();
    // The extra pair of braces makes an array holding one group object.
    manifest["groups"] = { { { "id", "damper" }, { "exclusive", true } } };
    // The name resolves through the slotNames set below to slot 1. The second source takes slot 0
    // by number, and together they satisfy the rule that slots are contiguous from 0.
    manifest["sources"][0]["slot"] = "soft";
    manifest["sources"][0]["loop"] = {
        { "mode", "continuous" }, { "start", 5 }, { "end", 60 }, { "curve", "linear" }
    };
    // This source states no root key, which its region below has to allow for. Its id "soft" has
    // no link to the slot name of the same spelling.
    manifest["sources"].push_back (
        { { "id", "soft" },
          { "kind", "sample" },
          { "slot", 0 },
          { "roundRobin", { { "takes", takes (2) }, { "repeat", "randomNoRepeat" } } } });
    // update() merges these fields into the basic region and leaves its source, key range and
    // position alone.
    manifest["regions"][0].update ({ { "group", "damper" },
                                     { "articulation", "staccato" },
                                     { "piece", "key-60" },
                                     { "gainDb", -6.5 },
                                     { "pan", 0.25 } });
    // keyTracking is off because the source has no root key and the profile gives no default.
    // oneShot is allowed because this source does not loop.
    manifest["regions"].push_back ({ { "source", "soft" },
                                     { "keyLow", 0 },
                                     { "keyHigh", 127 },
                                     { "velLow", 1 },
                                     { "velHigh", 64 },
                                     { "trigger", "release" },
                                     { "oneShot", true },
                                     { "keyTracking", false },
                                     { "position", { { "kind", "keyboard" }, { "key", 0 } } } });
    folder.writeManifest (manifest);

    // The order of both lists matters, since names are turned into their positions: "soft" and
    // "staccato" both become 1.
    auto profile = keyboardProfile();
    profile.slotNames = { "loud", "soft" };
    profile.articulations = { "sustain", "staccato" };
    const auto instrument = parse (folder.pack, profile);

    EXPECT_EQ (instrument.id, "test.piano");
    EXPECT_EQ (instrument.name, "Test Piano");
    EXPECT_EQ (instrument.category, "Grand");
    EXPECT_EQ (instrument.requiredViews, std::vector<std::string> { "keyboard" });
    // The size checks use ASSERT where elements are read next, so a wrong count ends the test
    // before an index runs past the end.
    ASSERT_EQ (instrument.groups.size(), 1u);
    EXPECT_TRUE (instrument.groups[0].exclusive);
    ASSERT_EQ (instrument.samples.size(), 1u); // every take names c4.wav

    ASSERT_EQ (instrument.sources.size(), 2u);
    const auto& looped = instrument.sources[0];
    EXPECT_EQ (looped.slot, 1);
    EXPECT_EQ (looped.loopMode, 1);
    EXPECT_EQ (looped.loopStart, 5u);
    EXPECT_EQ (looped.loopEnd, 60u);
    EXPECT_EQ (looped.loopCurve, 1);
    // The manifest sets no reset time, so this is the default of Source.
    EXPECT_EQ (looped.resetAfterSilence, 1.0);
    const auto& takesSource = instrument.sources[1];
    // Both takes name c4.wav, which is also the first source's file, so they share sample index 0.
    EXPECT_EQ (takesSource.samples, (std::vector<std::size_t> { 0, 0 }));
    EXPECT_EQ (takesSource.repeat, 1);
    EXPECT_EQ (takesSource.slot, 0);

    ASSERT_EQ (instrument.regions.size(), 2u);
    const auto& first = instrument.regions[0];
    EXPECT_EQ (first.keyLow, 48);
    EXPECT_EQ (first.rootKey, 60);
    // The group is given by id in the manifest and stored as its index in groups.
    EXPECT_EQ (first.group, 0);
    EXPECT_EQ (first.articulation, 1);
    EXPECT_EQ (first.piece, "key-60");
    EXPECT_EQ (first.gainDb, -6.5);
    EXPECT_EQ (first.pan, 0.25);
    EXPECT_EQ (first.positionKind, "keyboard");
    EXPECT_EQ (first.keyboardKey, 60);
    const auto& release = instrument.regions[1];
    // The source id "soft" is likewise stored as the position of that source, and the trigger name
    // "release" as 1.
    EXPECT_EQ (release.source, 1u);
    EXPECT_EQ (release.trigger, 1);
    EXPECT_TRUE (release.oneShot);
    EXPECT_FALSE (release.keyTracking);
    // Neither the source nor the region states a root key, and 60 is what such a region gets when
    // keyTracking is off.
    EXPECT_EQ (release.rootKey, 60);
    EXPECT_EQ (release.velHigh, 64);
}
} // namespace
} // namespace corvane::sampler
