/*
 * Checks the qWinds face and editor from the scene data up to the painted pixels. The first tests
 * compare the embedded scene with literal tables of boxes, ids and flags, so an intended design
 * change means changing these tables too. The middle ones build a processor with its editor, click
 * targets by id and read the result from both and from the recorded menus; state changed directly
 * on the processor reaches the editor through refresh(), which reports whether anything changed.
 * The last one paints the face in several themes and sizes and looks for expected colours at
 * places worked out from the same boxes.
 */
#include "instruments/winds/editor/WindsEditor.h"
#include "instrument/orchestral/tests/ProductFixture.h"
#include "instruments/winds/WindsProcessor.h"
#include "instruments/winds/tests/WindsFixtures.h"
#include "plugin/drawing/Layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace corvane::winds
{
namespace
{
using orchestral::testing::FaceView;
using orchestral::testing::GestureLog;
using orchestral::testing::menuItems;
using orchestral::testing::near;
using orchestral::testing::OwnPresetFolder;
using orchestral::testing::saveArtifact;
using orchestral::testing::viewOf;

// What the recent list holds on a fresh processor, in row order. The ids of the row targets are
// derived from these names too, so the spelling and the spaces count.
const juce::StringArray firstFive { "Air Between Us", "Distant Voices", "Solo Flute - Expressive",
                                    "Woodwind Ensemble", "Winter Motion" };

/** A processor without a pack and its editor, with menus kept for the test to answer. */
struct WindsRig : orchestral::testing::ProductRig<Processor, Editor>
{
    using ProductRig::ProductRig;

    int presetIndex (const juce::String& name) const
    {
        const auto& entries = processor->presetLibrary().entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        return -1;
    }
};

juce::var themeNode (const juce::String& theme)
{
    // A theme the scene lacks gives a void var rather than an error, so callers assert isObject()
    // before reading on.
    return windsScene().root["themes"][juce::Identifier (theme)];
}

juce::String json (const juce::var& v)
{
    // The second argument asks JUCE for a single line, which lets a box be compared as one string
    // such as "[1448, 1086]".
    return juce::JSON::toString (v, true);
}

/** A box as "[x, y, w, h]" with at most three decimals, as the tables below write it. */
juce::String boxOf (const juce::var& v)
{
    juce::StringArray parts;
    if (const auto* values = v.getArray())
        for (const auto& x : *values)
        {
            // 71.75 is first written "71.750" and then cut to "71.75"; 48 goes from "48.000" by
            // way of "48." to "48". The zeros have to go before the point, and the check for a
            // point protects the last zero of a whole number like 130.
            auto t = juce::String ((double) x, 3);
            if (t.containsChar ('.'))
                t = t.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            parts.add (t);
        }
    return "[" + parts.joinIntoString (", ") + "]";
}

juce::String geometryOf (const juce::var& theme)
{
    // One line per item with its id, box and disabled flag, but no colours, texts or art: two
    // themes give equal text when they place the same things in the same spots, however
    // differently they look. The boxes go through json, without boxOf's rounding to three
    // decimals.
    juce::String text;
    for (const auto* key : { "targets", "regions", "displays" })
        for (const auto& r : *theme[key].getArray())
            text << r["id"].toString() << "|" << r["label"].toString() << "|" << json (r["bounds"]) << "|"
                 << (int) (bool) r["disabled"] << "|" << r["selector"].toString() << "\n";
    for (const auto& k : *theme["knobs"].getArray())
        text << k["id"].toString() << "|" << k["parameter"].toString() << "|" << json (k["bounds"])
             << json (k["ringBounds"]) << json (k["knobBounds"]) << (int) (bool) k["disabled"] << "\n";
    return text;
}

// Proves the other two themes equal to dark first, so that the long tables below need checking
// against dark alone. Each of the four lists has its length asserted before its loop, so an item
// added to the scene fails as surely as one removed.
TEST (WindsFace, HoldsTheDesignRegionsKnobsDisplaysAndTargetsInEveryTheme)
{
    const auto& root = windsScene().root;
    EXPECT_EQ (json (root["design"]), "[1448, 1086]");
    const auto dark = themeNode ("dark");
    ASSERT_TRUE (dark.isObject());
    for (const auto* other : { "dorvik", "dorvik-dark" })
    {
        ASSERT_TRUE (themeNode (other).isObject()) << other;
        EXPECT_EQ (geometryOf (themeNode (other)), geometryOf (dark)) << other;
    }

    const char* regions[][2] = {
        { "header", "[0, 0, 1448, 80]" },          { "sidebar", "[10, 100, 250, 700]" },
        { "hero", "[275, 78, 1157, 328]" },        { "cards", "[275, 412, 1157, 195]" },
        { "performance", "[275, 615, 566, 270]" }, { "articulations", "[848, 615, 271, 270]" },
        { "space", "[1127, 615, 305, 270]" },      { "keyboard", "[292, 902, 1012, 146]" },
        { "wheels", "[205, 905, 85, 130]" },       { "corner", "[0, 790, 178, 296]" },
    };
    ASSERT_EQ (dark["regions"].size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto r = drawing::at (dark["regions"], i);
        EXPECT_EQ (r["id"].toString(), "winds.region." + juce::String (regions[i][0]));
        EXPECT_EQ (boxOf (r["bounds"]), regions[i][1]) << regions[i][0];
    }

    struct KnobRow
    {
        const char *parameter, *bounds, *knob, *ring;
    };
    // Knob and ring are centred across their cell: breath starts at 288 and is 90 wide, so its
    // 54-wide knob starts at 288 + 18 = 306 and its 72-wide ring at 288 + 9 = 297. The space knobs
    // have cells of 71.75, which puts the first 48-wide knob at 1136 + 11.875 = 1147.875.
    const KnobRow knobs[] = {
        { "breath", "[288, 682, 90, 125]", "[306, 691, 54, 54]", "[297, 682, 72, 72]" },
        { "expression", "[378, 682, 90, 125]", "[396, 691, 54, 54]", "[387, 682, 72, 72]" },
        { "vibrato", "[468, 682, 90, 125]", "[486, 691, 54, 54]", "[477, 682, 72, 72]" },
        { "air", "[558, 682, 90, 125]", "[576, 691, 54, 54]", "[567, 682, 72, 72]" },
        { "attack", "[648, 682, 90, 125]", "[666, 691, 54, 54]", "[657, 682, 72, 72]" },
        { "release", "[738, 682, 90, 125]", "[756, 691, 54, 54]", "[747, 682, 72, 72]" },
        { "spacehall", "[1136, 742, 71.75, 117]", "[1147.875, 750, 48, 48]", "[1139.875, 742, 64, 64]" },
        { "spaceroom", "[1207.75, 742, 71.75, 117]", "[1219.625, 750, 48, 48]", "[1211.625, 742, 64, 64]" },
        { "spacedelay", "[1279.5, 742, 71.75, 117]", "[1291.375, 750, 48, 48]", "[1283.375, 742, 64, 64]" },
        { "spacemix", "[1351.25, 742, 71.75, 117]", "[1363.125, 750, 48, 48]", "[1355.125, 742, 64, 64]" },
    };
    ASSERT_EQ (dark["knobs"].size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto k = drawing::at (dark["knobs"], i);
        const auto& want = knobs[i];
        EXPECT_EQ (k["id"].toString(), "winds.parameter." + juce::String (want.parameter) + ".control");
        EXPECT_EQ (k["parameter"].toString(), want.parameter);
        EXPECT_EQ (boxOf (k["bounds"]), want.bounds) << want.parameter;
        EXPECT_EQ (boxOf (k["knobBounds"]), want.knob) << want.parameter;
        EXPECT_EQ (boxOf (k["ringBounds"]), want.ring) << want.parameter;
        EXPECT_FALSE ((bool) k["disabled"]) << want.parameter;
    }

    // The selector .inst-keyboard occurs twice. The editor builds its keyboard on the first
    // record, the one with an id and a height of 146, so the order of these rows matters beyond
    // this test.
    const char* displays[][4] = {
        { "", ".inst-brand h1", "[29, 97, 230, 64]" },
        { "winds.region.keyboard", ".inst-keyboard", "[292, 902, 1012, 146]" },
        { "", ".inst-keyboard", "[292, 902, 1012, 132]" },
        { "", ".inst-corner-shape", "[0, 790, 178, 296]" },
        { "", ".inst-corner-logo", "[22, 986, 130, 44]" },
    };
    ASSERT_EQ (dark["displays"].size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto d = drawing::at (dark["displays"], i);
        EXPECT_EQ (d["id"].toString(), displays[i][0]) << i;
        EXPECT_EQ (d["selector"].toString(), displays[i][1]) << i;
        EXPECT_EQ (boxOf (d["bounds"]), displays[i][2]) << i;
    }
    EXPECT_NEAR (drawing::readFloat (drawing::at (dark["displays"], 0)["fontSize"]), 49.6f, 1e-4f);

    // The order is the scene's, and it carries meaning: the five recent rows take their positions
    // from it, and the disabled flags below are checked by index. The names inside the recent ids
    // belong to the scene and stay fixed whatever preset a row shows.
    const char* targets[][3] = {
        { "winds.unmapped.instrument", "INSTRUMENT", "[278, 24, 135.39, 44]" },
        { "winds.unmapped.browse", "BROWSE", "[413.39, 24, 96.86, 44]" },
        { "winds.unmapped.mix", "MIX", "[510.25, 24, 59.13, 44]" },
        { "winds.unmapped.fx", "FX", "[569.38, 24, 46.89, 44]" },
        { "winds.unmapped.performance", "PERFORMANCE", "[616.27, 24, 149.8, 44]" },
        { "winds.unmapped.settings", "SETTINGS", "[766.06, 24, 106.61, 44]" },
        { "winds.unmapped.previous-preset", "Previous preset", "[1038, 20, 32, 46]" },
        { "winds.unmapped.preset", "Preset", "[1084, 20, 252, 46]" },
        { "winds.unmapped.next-preset", "Next preset", "[1350, 20, 32, 46]" },
        { "winds.unmapped.preset-options", "Preset options", "[1396, 20, 32, 46]" },
        { "winds.unmapped.all-presets", "All Presets", "[16, 230, 238, 42]" },
        { "winds.unmapped.solo-winds", "Solo Winds", "[16, 272, 238, 42]" },
        { "winds.unmapped.ensembles", "Ensembles", "[16, 314, 238, 42]" },
        { "winds.unmapped.textures", "Textures", "[16, 356, 238, 42]" },
        { "winds.unmapped.cinematic", "Cinematic", "[16, 398, 238, 42]" },
        { "winds.unmapped.orchestral", "Orchestral", "[16, 440, 238, 42]" },
        { "winds.unmapped.modern", "Modern", "[16, 482, 238, 42]" },
        { "winds.unmapped.user-presets", "User Presets", "[16, 524, 238, 42]" },
        { "winds.unmapped.preset-search", "Preset search", "[16, 585, 238, 44]" },
        { "winds.unmapped.recent-preset-air-between-us", "Recent preset Air Between Us",
          "[30, 686, 220, 25]" },
        { "winds.unmapped.recent-preset-distant-voices", "Recent preset Distant Voices",
          "[30, 711, 220, 25]" },
        { "winds.unmapped.recent-preset-solo-flute-expressive", "Recent preset Solo Flute - Expressive",
          "[30, 736, 220, 25]" },
        { "winds.unmapped.recent-preset-woodwind-ensemble", "Recent preset Woodwind Ensemble",
          "[30, 761, 220, 25]" },
        { "winds.unmapped.recent-preset-winter-motion", "Recent preset Winter Motion", "[30, 786, 220, 25]" },
        { "winds.parameter.instrument.previous", "Previous instrument", "[281, 492, 36, 36]" },
        { "winds.parameter.instrument.0", "Flute", "[314, 423, 202.39, 172]" },
        { "winds.parameter.instrument.1", "Clarinet", "[534.39, 422, 202.41, 174]" },
        { "winds.parameter.instrument.2", "Oboe", "[753.8, 422, 202.39, 174]" },
        { "winds.parameter.instrument.3", "Bassoon", "[973.19, 422, 202.41, 174]" },
        { "winds.parameter.instrument.4", "Saxophone", "[1192.59, 422, 202.41, 174]" },
        { "winds.parameter.instrument.next", "Next instrument", "[1390, 492, 36, 36]" },
        { "winds.parameter.articulation.0", "Sustain", "[865, 671, 115.5, 61]" },
        { "winds.parameter.articulation.1", "Legato", "[988.5, 671, 115.5, 61]" },
        { "winds.parameter.articulation.2", "Staccato", "[865, 740, 115.5, 61]" },
        { "winds.parameter.articulation.3", "Marcato", "[988.5, 740, 115.5, 61]" },
        { "winds.parameter.articulation.4", "Flutter", "[865, 809, 115.5, 61]" },
        { "winds.parameter.articulation.5", "Trill", "[988.5, 809, 115.5, 61]" },
        { "winds.parameter.hall.control", "Concert hall", "[1144, 674, 271, 48]" },
        { "winds.unmapped.pitch-wheel", "Pitch wheel", "[210.58, 905, 26, 96]" },
        { "winds.unmapped.mod-wheel", "Mod wheel", "[256.17, 905, 26, 96]" },
    };
    ASSERT_EQ (dark["targets"].size(), 40);
    for (int i = 0; i < 40; ++i)
    {
        const auto t = drawing::at (dark["targets"], i);
        EXPECT_EQ (t["id"].toString(), targets[i][0]) << i;
        EXPECT_EQ (t["label"].toString(), targets[i][1]) << i;
        EXPECT_EQ (boxOf (t["bounds"]), targets[i][2]) << targets[i][0];
        // The header, preset and library targets, the recent rows and the wheels come disabled.
        const bool disabled = i < 19 || (i >= 19 && i < 24) || i >= 38;
        // By index, 0 to 23 run from the tabs to the last recent row, 24 to 37 are the instrument,
        // articulation and hall targets, and 38 and 39 the wheels. The flag is only the scene's
        // starting point: the editor has the recent rows enabled, as expectedActions checks.
        EXPECT_EQ ((bool) t["disabled"], disabled) << targets[i][0];
    }
    EXPECT_EQ (drawing::at (dark["layers"], 0)["controlId"].toString(), "winds.face");

    std::set<juce::String> assets;
    for (const auto& a : *root["assets"].getArray())
        assets.insert (a.toString());
    EXPECT_EQ (assets,
               (std::set<juce::String> { "corvane-logo-dark.svg", "qwinds-hero-dark.jpg", "flute.png",
                                         "clarinet.png", "oboe.png", "bassoon.png", "saxophone.png",
                                         "concert-hall.png", "corvane-logo.svg", "qwinds-hero-light.jpg" }));
    // Resource names are the file names without hyphens and with the dot as an underscore:
    // corvane-logo-dark.svg is found as corvanelogodark_svg. The list is the scene itself and the
    // ten pictures.
    for (const auto* name : { "scene_json", "corvanelogo_svg", "corvanelogodark_svg", "qwindsherolight_jpg",
                              "qwindsherodark_jpg", "flute_png", "clarinet_png", "oboe_png", "bassoon_png",
                              "saxophone_png", "concerthall_png" })
    {
        int size = 0;
        EXPECT_NE (windsScene().resource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    int none = 0;
    EXPECT_EQ (windsScene().resource ("factorypresetsextra_json", none), nullptr);
}

TEST (WindsFace, ReadoutsNameTheKnobsThePresetAndTheRecentRows)
{
    // Splits the texts marked as readouts: one with a knob field goes into the first set, and one
    // without is known by its owner and class. The owner is the target id through which a recent
    // row finds its position.
    std::set<juce::String> knobs, owners;
    for (const auto& t : *themeNode ("dark")["texts"].getArray())
        if ((bool) t["readout"])
        {
            if (t["knob"].toString().isNotEmpty())
                knobs.insert (t["knob"].toString());
            else
                owners.insert (t["owner"].toString() + " " + t["class"].toString());
        }
    std::set<juce::String> wantKnobs;
    for (const auto* p : { "breath", "expression", "vibrato", "air", "attack", "release", "spacehall",
                           "spaceroom", "spacedelay", "spacemix" })
        wantKnobs.insert ("winds.parameter." + juce::String (p));
    EXPECT_EQ (knobs, wantKnobs);
    std::set<juce::String> wantOwners { "winds.unmapped.preset inst-presetname" };
    for (const auto* slug : { "air-between-us", "distant-voices", "solo-flute-expressive",
                              "woodwind-ensemble", "winter-motion" })
        wantOwners.insert ("winds.unmapped.recent-preset-" + juce::String (slug) + " inst-recent-row");
    EXPECT_EQ (owners, wantOwners);
}

TEST (WindsEditor, ConditionsAreListedInTheFacesOrder)
{
    WindsRig rig;
    rig.set ("instrument", 3.0f);
    rig.set ("articulation", 5.0f);
    rig.set ("hall", 2.0f);
    // The category leads and counts as 0 while no filter is set; the three choices follow with the
    // raw values set above. Knob values such as breath have no place in this string.
    EXPECT_EQ (rig.editor->describeParameters(), "category=0;instrument=3;articulation=5;hall=2;");
    // An id that names no parameter reads 0.
    EXPECT_EQ (rig.editor->conditionValue ("nothing"), 0);
}

using Checks = orchestral::testing::TargetChecks<WindsRig>;

/** What one target's click must do, checked on a fresh editor. */
struct Expected
{
    juce::String id;
    std::function<void (WindsRig&, drawing::Target&)> check;
};

std::function<void (WindsRig&, drawing::Target&)> setsTo (juce::String parameter, float value)
{
    return [parameter, value] (WindsRig& rig, drawing::Target& t)
    {
        // Starts listening before the click, so the log holds the whole gesture. A host records
        // automation between begin and end, hence the parameter has to be opened first and closed
        // last, even when the click picks the value already set, as card 0 does on a fresh editor.
        GestureLog log (*rig.processor);
        t.action();
        EXPECT_EQ (rig.value (parameter), value) << t.getComponentID();
        EXPECT_EQ (log.events.front(), "begin " + parameter);
        EXPECT_EQ (log.events.back(), "end " + parameter);
    };
}

std::function<void (WindsRig&, drawing::Target&)> steps (int direction)
{
    return [direction] (WindsRig& rig, drawing::Target& t)
    {
        // A reference, so library.current below is read after the click, while visible is a copy
        // of the list from before it.
        const auto& library = rig.processor->presetLibrary();
        const auto visible = rig.editor->visiblePresets();
        // With a single visible preset the first and the last would be the same, and the direction
        // would go unproven.
        ASSERT_GT (visible.size(), 1u);
        t.action();
        // From no preset, next loads the first visible and previous the last.
        EXPECT_EQ (library.current, direction > 0 ? visible.front() : visible.back());
        EXPECT_EQ (rig.editor->shownPresetName(), library.currentName());
        EXPECT_EQ (rig.processor->recentPresets()[0], library.currentName());
    };
}

std::vector<Expected> expectedActions()
{
    // Fourteen entries by hand, then 8 categories, 5 instruments, 6 articulations and 5 recent
    // rows added by the loops: 38 in all, the 40 targets of the scene less the two wheels.
    // Stepping wraps round: from instrument 0, previous goes to 4 and next to 1.
    std::vector<Expected> table {
        { "winds.unmapped.instrument", Checks::showsPage (0, 3) },
        { "winds.unmapped.browse", Checks::nothing() },
        { "winds.unmapped.mix", Checks::nothing() },
        { "winds.unmapped.fx", Checks::showsPage (3, 3) },
        { "winds.unmapped.performance", Checks::nothing() },
        { "winds.unmapped.settings", Checks::showsPage (5, 3) },
        { "winds.unmapped.previous-preset", steps (-1) },
        { "winds.unmapped.preset",
          [] (WindsRig& rig, drawing::Target& t)
          {
              t.action();
              ASSERT_EQ (rig.shown.size(), 1u);
              EXPECT_GT (rig.shown.back().request.menu.getNumItems(), 0);
              EXPECT_EQ (rig.shown.back().anchor, &t);
          } },
        { "winds.unmapped.next-preset", steps (+1) },
        { "winds.unmapped.preset-options",
          [] (WindsRig& rig, drawing::Target& t)
          {
              t.action();
              ASSERT_EQ (rig.shown.size(), 1u);
              EXPECT_EQ (menuItems (rig.shown.back().request.menu),
                         "Choose preset...|Save preset as...|Mark as a favourite|Compare A|Compare B|"
                         "Copy to the other slot|Undo|Redo");
          } },
        { "winds.unmapped.preset-search",
          [] (WindsRig& rig, drawing::Target& t)
          {
              // JUCE gives the keyboard focus only to a component that is showing, so the editor
              // needs a window of its own before the click.
              rig.editor->addToDesktop (0);
              rig.editor->setVisible (true);
              t.action();
              EXPECT_TRUE (rig.editor->search().hasKeyboardFocus (false));
              EXPECT_EQ (rig.editor->search().getComponentID(), "winds.preset.search");
          } },
        { "winds.parameter.instrument.previous", setsTo ("instrument", 4.0f) },
        { "winds.parameter.instrument.next", setsTo ("instrument", 1.0f) },
        { "winds.parameter.hall.control",
          [] (WindsRig& rig, drawing::Target& t)
          {
              t.action();
              ASSERT_EQ (rig.shown.size(), 1u);
              EXPECT_EQ (menuItems (rig.shown.back().request.menu), "Concert Hall|Chamber|Cathedral|Studio");
              // The answer is the item's number, counted from 1 because JUCE keeps 0 for a menu
              // closed without a choice; the third item is therefore hall value 2.
              rig.shown.back().request.answer (3);
              EXPECT_EQ (rig.value ("hall"), 2.0f);
          } },
    };
    // Target slug and the category name it filters by. They differ for "user-presets", which
    // filters by "User", and the empty name of "all-presets" shows everything.
    const char* categories[][2] = { { "all-presets", "" },        { "solo-winds", "Solo Winds" },
                                    { "ensembles", "Ensembles" }, { "textures", "Textures" },
                                    { "cinematic", "Cinematic" }, { "orchestral", "Orchestral" },
                                    { "modern", "Modern" },       { "user-presets", "User" } };
    for (const auto& c : categories)
        table.push_back ({ "winds.unmapped." + juce::String (c[0]), Checks::filters (c[1]) });
    for (int i = 0; i < 5; ++i)
        table.push_back (
            { "winds.parameter.instrument." + juce::String (i), setsTo ("instrument", (float) i) });
    for (int k = 0; k < 6; ++k)
        table.push_back (
            { "winds.parameter.articulation." + juce::String (k), setsTo ("articulation", (float) k) });
    // Builds the id from the name: "Solo Flute - Expressive" is lowered, " - " becomes "-", and
    // only then the remaining spaces do, giving solo-flute-expressive. Replacing the spaces first
    // would leave three hyphens in a row.
    for (int r = 0; r < 5; ++r)
        table.push_back ({ "winds.unmapped.recent-preset-" +
                               firstFive[r].toLowerCase().replace (" - ", "-").replace (" ", "-"),
                           [r] (WindsRig& rig, drawing::Target& t)
                           {
                               EXPECT_TRUE (t.isEnabled());
                               EXPECT_EQ (t.getTooltip(), "Recent preset " + firstFive[r]);
                               t.action();
                               // On a fresh processor row r shows the name at index r of
                               // firstFive, so the click has to load that preset, show its name
                               // and move it to the front of the list, whichever row it came from.
                               EXPECT_EQ (rig.processor->presetLibrary().currentName(), firstFive[r]);
                               EXPECT_EQ (rig.editor->shownPresetName(), firstFive[r]);
                               EXPECT_EQ (rig.processor->recentPresets()[0], firstFive[r]);
                           } });
    return table;
}

TEST (WindsEditor, EveryTargetGetsItsAction)
{
    const auto table = expectedActions();
    {
        // Every target of the face is in the table, and the wheels are no targets.
        WindsRig rig;
        // Equal counts together with a table entry for each target's id show that the two lists
        // agree in both directions, as long as no id is repeated.
        EXPECT_EQ (rig.editor->targetList().size(), table.size());
        for (auto& t : rig.editor->targetList())
            EXPECT_TRUE (std::any_of (table.begin(), table.end(),
                                      [&t] (const Expected& e) { return e.id == t->getComponentID(); }))
                << t->getComponentID();
        for (const auto* wheel : { "winds.unmapped.pitch-wheel", "winds.unmapped.mod-wheel" })
            EXPECT_EQ (rig.find (wheel), nullptr) << wheel;
    }
    for (const auto& e : table)
    {
        // A new rig for each entry, since clicks change parameters, pages, filters and the recent
        // list, and the expected results start from the defaults.
        WindsRig rig;
        auto* t = rig.find (e.id);
        ASSERT_NE (t, nullptr) << e.id;
        SCOPED_TRACE (e.id);
        e.check (rig, *t);
    }
}

TEST (WindsEditor, RecentRowsShowTheProcessorsListWhateverTheSceneSays)
{
    WindsRig rig;
    EXPECT_EQ (rig.editor->recentRows().size(), 5);
    const auto rowTexts = [&rig]
    {
        juce::StringArray shown;
        for (const auto& t : *themeNode ("dark")["texts"].getArray())
            if (t["class"].toString() == "inst-recent-row")
                shown.add (rig.editor->constants().readoutText (t));
        return shown;
    };
    // Opening the editor with no preset remembers nothing ("Init").
    EXPECT_EQ (rig.processor->parameterState().state.getProperty (Processor::recentPresetsKey).toString(),
               "");
    EXPECT_EQ (rowTexts(), firstFive);

    // A host-side load shows in the rows at the next tick.
    rig.processor->presetLibrary().load (rig.presetIndex ("Sax Smoky"));
    // The load went through the library rather than a click, so the editor learns of it here. The
    // new name pushes the others down, and with five rows Winter Motion is no longer shown.
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_EQ (rowTexts(), (juce::StringArray { "Sax Smoky", "Air Between Us", "Distant Voices",
                                                "Solo Flute - Expressive", "Woodwind Ensemble" }));
    EXPECT_FALSE (rig.editor->refresh());

    // The second row loads the name it shows, which moves to the front without a duplicate.
    rig.click ("winds.unmapped.recent-preset-distant-voices");
    // The id clicked says Distant Voices, but it is bound to position 1, where Air Between Us
    // stood by then.
    EXPECT_EQ (rig.processor->presetLibrary().currentName(), "Air Between Us");
    EXPECT_EQ (rowTexts(), (juce::StringArray { "Air Between Us", "Sax Smoky", "Distant Voices",
                                                "Solo Flute - Expressive", "Woodwind Ensemble" }));

    // A remembered name that is no factory preset loads nothing.
    rig.processor->rememberRecentPreset ("Someone's Own");
    rig.click ("winds.unmapped.recent-preset-air-between-us");
    EXPECT_EQ (rig.processor->presetLibrary().currentName(), "Air Between Us");
    EXPECT_EQ (rowTexts()[0], "Someone's Own");
    // Remembering the other name pushed Air Between Us down to row 1, the row this id is bound to;
    // loading it brings it to the front again.
    rig.click ("winds.unmapped.recent-preset-distant-voices");
    EXPECT_EQ (rowTexts()[0], "Air Between Us");

    // An edited preset reads "Custom", which is never remembered.
    rig.set ("breath", 3.0f);
    rig.editor->refresh();
    EXPECT_EQ (rig.editor->shownPresetName(), "Custom");
    EXPECT_EQ (rowTexts()[0], "Air Between Us");
}

TEST (WindsEditor, RecentRowPicturesFollowTheList)
{
    WindsRig rig;
    // At the design size the scale is 1, so the design units of the row's box are pixels of the
    // snapshot.
    rig.editor->setSize (1448, 1086);
    const auto row = juce::Rectangle<int> (44, 686, 200, 25);
    const auto before = rig.editor->createComponentSnapshot (row, true, 1.0f);
    const auto differs = [&before] (const juce::Image& after)
    {
        int n = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                n += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    // Two snapshots without a change must be identical, or a difference later would prove nothing.
    EXPECT_EQ (differs (rig.editor->createComponentSnapshot (row, true, 1.0f)), 0);
    // Only moves the library's position and loads nothing, so that the next-preset click steps
    // from Flutter Cloud to Trill Run.
    rig.processor->presetLibrary().current = rig.presetIndex ("Flutter Cloud");
    rig.click ("winds.unmapped.next-preset");
    EXPECT_EQ (rig.processor->presetLibrary().currentName(), "Trill Run");
    const auto recent = rig.processor->recentPresets();
    EXPECT_EQ (recent[0], "Trill Run");
    EXPECT_EQ (recent.size(), 5);
    EXPECT_EQ (differs (rig.editor->createComponentSnapshot (row, true, 1.0f)) > 40, true)
        << "the first row now reads \"Trill Run\"";
}

TEST (WindsEditor, ACategoryClickedAgainShowsAllPresets)
{
    WindsRig rig;
    const auto& library = rig.processor->presetLibrary();
    rig.click ("winds.unmapped.solo-winds");
    // The condition is the category's position among the names: 0 for all presets, 1 for Solo
    // Winds and 7 for User.
    EXPECT_EQ (rig.editor->conditionValue ("category"), 1);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (rig.editor->visiblePresets().empty());
    for (const auto index : rig.editor->visiblePresets())
        EXPECT_EQ (library.entries[(std::size_t) index].category, "Solo Winds");
    rig.click ("winds.unmapped.solo-winds");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 0);
    EXPECT_EQ (rig.editor->visiblePresets().size(), library.entries.size());

    rig.click ("winds.unmapped.user-presets");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 7);
    rig.click ("winds.unmapped.all-presets");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 0);
}

void collectTitles (juce::Component& component, juce::StringArray& titles)
{
    // Goes depth first and adds a child before its own children; components without a title are
    // passed over but still searched. The component handed in first is not listed itself.
    for (auto* child : component.getChildren())
    {
        if (child->getTitle().isNotEmpty())
            titles.add (child->getTitle());
        collectTitles (*child, titles);
    }
}

TEST (WindsEditor, TheFxTabShowsTheSpaceRack)
{
    WindsRig rig;
    // Set before the page exists, so the titles read at the end show that the page takes its
    // values from the parameters when it is made.
    rig.set ("spacehall", 40.0f);
    rig.set ("spaceroom", 25.0f);
    rig.set ("spacedelay", 0.0f);
    const auto description = orchestral::rackDescription (rig.editor->constants().rack, nullptr, {});
    EXPECT_EQ (description.title, "Space");
    EXPECT_EQ (description.nativeBody, juce::Rectangle<int> (177, 50, 746, 524));
    EXPECT_TRUE (description.rackPowerId.isEmpty());
    EXPECT_EQ (description.initialStage, 0);
    EXPECT_EQ (description.globalTitle, "Global");
    EXPECT_EQ (description.globalSelectorLabel, "Hall");
    EXPECT_EQ (description.globalSelectorId, "hall");
    ASSERT_EQ (description.globalKnobs.size(), 1u);
    EXPECT_EQ (description.globalKnobs[0].label, "Mix");
    EXPECT_EQ (description.globalKnobs[0].id, "spacemix");
    const char* stages[][2] = { { "Hall", "spacehall" }, { "Room", "spaceroom" }, { "Delay", "spacedelay" } };
    ASSERT_EQ (description.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& s = description.rows[i];
        EXPECT_EQ (s.label, stages[i][0]);
        EXPECT_TRUE (s.powerId.isEmpty() && s.typeId.isEmpty());
        ASSERT_EQ (s.knobs.size(), 1u);
        EXPECT_EQ (s.knobs[0].label, stages[i][0]);
        EXPECT_EQ (s.knobs[0].id, stages[i][1]);
        EXPECT_EQ (s.title, juce::String (stages[i][0]) + " send");
        EXPECT_EQ (s.typeLabel, "Space");
        EXPECT_EQ (s.summaryPrefix, "Send");
    }
    EXPECT_FALSE (rig.editor->constants().rack.stageHeaders);

    // The page itself, made on the first click, reads the sends.
    auto* cards = rig.editor->knobList()[0].get();
    // The page has an entry from the start but no component until its tab is first clicked, so
    // opening the editor does not pay for it.
    EXPECT_EQ (rig.editor->pages().pages.count (3), 1u);
    EXPECT_EQ (rig.editor->pages().pages[3].page, nullptr);
    rig.click ("winds.unmapped.fx");
    EXPECT_EQ (rig.editor->pages().current, 3);
    auto* page = dynamic_cast<plugin::FxRackPage*> (rig.editor->pages().pages[3].page.get());
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (cards->isVisible());
    rig.editor->setSize (933, 700);
    saveArtifact (viewOf (*rig.editor).image, "winds-space-rack");
    // The stages are read through their component titles. "Hall stage, Send 40, selected" joins
    // the stage's label, its summary prefix and the knob value, and Hall is the selected one
    // because initialStage is 0.
    juce::StringArray titles;
    collectTitles (*page, titles);
    const auto all = titles.joinIntoString ("\n");
    EXPECT_TRUE (all.contains ("Hall stage, Send 40, selected")) << all;
    EXPECT_TRUE (all.contains ("Room stage, Send 25")) << all;
    EXPECT_TRUE (all.contains ("Delay stage, Send 0")) << all;
    rig.click ("winds.unmapped.instrument");
    EXPECT_EQ (rig.editor->pages().current, 0);
    EXPECT_TRUE (cards->isVisible());
}

TEST (WindsEditor, KeyboardCoversThirtySixToNinetySixAndPlaysThroughTheQueue)
{
    // Declared before the rig, so that it outlives the processor and the editor.
    OwnPresetFolder presets;
    fixtures::LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto editor = std::make_unique<Editor> (*rig.winds);
    auto* keyboard = editor->keyboardDisplay();
    ASSERT_NE (keyboard, nullptr);
    int keyboards = 0;
    for (auto& d : editor->displayList())
        keyboards += dynamic_cast<Keyboard*> (d.get()) != nullptr ? 1 : 0;
    EXPECT_EQ (keyboards, 1);
    EXPECT_EQ (keyboard->getComponentID(), "winds.keyboard");
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (292, 902, 1012, 146));
    EXPECT_EQ (keyboard->lowestKey(), 36);
    EXPECT_EQ (keyboard->highestKey(), 96);
    const auto w = (float) keyboard->getWidth();
    const auto h = (float) keyboard->getHeight();
    // Probes two pixels above the bottom edge, where only white keys reach; 36 and 96 are both a
    // C, the outermost keys.
    EXPECT_EQ (keyboard->keyAt ({ 1.0f, h - 2.0f }), 36);
    EXPECT_EQ (keyboard->keyAt ({ w - 1.0f, h - 2.0f }), 96);
    EXPECT_EQ (keyboard->keyAt ({ w, h - 2.0f }), -1) << "the right edge plays nothing";

    // A press at middle C reaches the processor's own queue at 0.8.
    keyboard->pressAt ({ (float) keyboard->whiteKeysBelow (60) * w / 36.0f + 2.0f, h - 4.0f });
    // The range holds 36 white keys, 14 of them below 60, so the press landed at 14 × 1012 / 36 +
    // 2, about 395.6, just inside the key's left edge.
    EXPECT_EQ (keyboard->pressedKey(), 60);
    rig.render (256);
    bool played = false;
    // The velocity 0.8 arrives as MIDI value 102, since 0.8 × 127 is 101.6, rounded. The note is
    // looked for anywhere in the block, as other events may stand beside it.
    for (const auto metadata : rig.winds->rendered())
        played = played || (metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() == 60 &&
                            metadata.getMessage().getVelocity() == 102);
    EXPECT_TRUE (played);

    // Keys the engine holds light only inside the range.
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 30, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    rig.render (256, notes);
    // Confirms that the engine holds both notes, so the missing highlight at 30 comes from the
    // keyboard's range and not from a lost note.
    ASSERT_TRUE (rig.winds->isKeyDown (30));
    ASSERT_TRUE (rig.winds->isKeyDown (72));
    editor->refresh();
    EXPECT_FALSE (editor->highlightedKeys()[30]);
    EXPECT_TRUE (editor->highlightedKeys()[72]);
    EXPECT_TRUE (editor->highlightedKeys()[60]);

    // Closing the editor lets the held key go.
    editor.reset();
    rig.render (256);
    bool released = false;
    for (const auto metadata : rig.winds->rendered())
        released =
            released || (metadata.getMessage().isNoteOff() && metadata.getMessage().getNoteNumber() == 60);
    EXPECT_TRUE (released);
}

TEST (WindsEditor, WheelsWriteTheProcessorsWords)
{
    WindsRig rig;
    std::map<juce::String, orchestral::Wheel*> wheels;
    for (auto& d : rig.editor->displayList())
        if (auto* wheel = dynamic_cast<Wheel*> (d.get()))
            wheels[wheel->getComponentID()] = wheel;
    ASSERT_EQ (wheels.size(), 2u);
    auto* pitch = wheels["winds.unmapped.pitch-wheel"];
    auto* mod = wheels["winds.unmapped.mod-wheel"];
    // operator[] adds a null entry for an id that is absent, which this catches even when the
    // count is two.
    ASSERT_TRUE (pitch != nullptr && mod != nullptr);
    EXPECT_EQ (pitch->getTooltip(), "Pitch wheel");
    EXPECT_EQ (mod->getTooltip(), "Modulation wheel (deepens the vibrato)");
    EXPECT_EQ (mod->getBounds(), juce::Rectangle<int> (256, 905, 26, 96));

    // Drags from near the bottom of the 96-high wheel to near the top, which is enough for the
    // full value of 127.
    kit::testing::drag (*mod, { 13.0f, 90.0f }, { { 13.0f, 6.0f } });
    EXPECT_EQ (rig.processor->modulationWheel(), 127);
    EXPECT_TRUE (rig.editor->refresh());
    kit::testing::drag (*pitch, { 13.0f, 48.0f }, { { 13.0f, 6.0f } });
    // 8192 is the centre of the 14-bit range 0 to 16383.
    EXPECT_EQ (rig.processor->screenPitchWheel(), 8192) << "the pitch wheel springs back";
}

TEST (WindsEditor, IdleRefreshPaintsNothingAndAHostChangeRepaints)
{
    WindsRig rig;
    auto* limits = rig.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()),
               juce::Point<int> (600, 450));
    EXPECT_EQ (juce::Point<int> (limits->getMaximumWidth(), limits->getMaximumHeight()),
               juce::Point<int> (1448, 1086));
    EXPECT_TRUE (rig.editor->isResizable());
    EXPECT_EQ (rig.editor->getWidth(), 933);
    EXPECT_EQ (rig.editor->getHeight(), 700);

    // False from the very first call: the editor has already taken in the present state while
    // opening, so an idle tick causes no repaint.
    EXPECT_FALSE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    rig.set ("air", 40.0f);
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    rig.processor->setModulationWheel (90);
    EXPECT_TRUE (rig.editor->refresh());
    rig.processor->setScreenPitchWheel (100);
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    // A remembered name alone moves the recent rows.
    rig.processor->rememberRecentPreset ("Bassoon Low");
    // This works through the two hash values that playerOf appends to the compared state, with no
    // parameter touched.
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    rig.set ("instrument", 2.0f);
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
}

TEST (WindsEditor, OpensFromTheProcessorAndClosesWhileAudioRuns)
{
    {
        WindsRig rig;
        EXPECT_TRUE (rig.processor->hasEditor());
        // createEditor() hands over ownership; declared after the rig, the editor is destroyed
        // before its processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor->createEditor());
        EXPECT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
    }
    orchestral::testing::openAndCloseWhileAudioRuns<Processor> ({ 933, 700 });
}

/** Where, in design units, the keyboard paints the lower half of a white key. */
juce::Point<float> whiteKeyAt (int note)
{
    // Counts the white keys before the note and aims at the middle of its own: for 60 that is 14
    // before it and x = 292 + 14.5 × 1012 / 36, about 699.6. The note has to be a white key from
    // 36 up. At y 1030 the point lies near the keyboard's lower edge, below the black keys.
    int whites = 0;
    for (int n = 36; n < note; ++n)
        whites += orchestral::isBlackKey (n) ? 0 : 1;
    return { 292.0f + ((float) whites + 0.5f) * 1012.0f / 36.0f, 1030.0f };
}

class WindsFacePixels : public ::testing::TestWithParam<std::tuple<tokens::Theme, juce::Point<int>>>
{
};

TEST_P (WindsFacePixels, BrandSelectionCornerAndAKeyboardWithoutBand)
{
    const auto [theme, size] = GetParam();
    WindsRig rig (theme);
    rig.editor->setSize (size.x, size.y);
    EXPECT_NEAR (rig.editor->faceScale(), (float) size.x / 1448.0f, 1e-4f);
    const auto where =
        juce::String (tokens::themeId (theme)) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
    const auto& root = windsScene().root;
    // Expected colours are read from the theme's roles, so one set of checks serves all three
    // themes; the white of the keys and the colours of the corner are fixed.
    const auto ink = drawing::Scene::themeRole (root, "--kit-value-ink");
    const auto text = drawing::Scene::themeRole (root, "--text");
    const auto white = juce::Colour (255, 253, 248);

    // Fills away from the texts: below a card's caption, beside a button's label.
    const auto cardFoot = [] (int card)
    {
        // Left edges of the five cards, as in the targets table. The strip starts at 581 and ends
        // at 589, inside cards that reach down to 595 or 596.
        const float xs[] = { 314.0f, 534.39f, 753.8f, 973.19f, 1192.59f };
        return juce::Rectangle<float> (xs[card] + 16.0f, 581.0f, 170.0f, 8.0f);
    };
    const auto buttonSide = [] (int k)
    {
        // Two columns and three rows: button 5 is in column 1 and row 2, so it starts at x 988.5
        // and y 671 + 69 × 2 = 809.
        const float x = k % 2 == 0 ? 865.0f : 988.5f;
        const float y = 671.0f + 69.0f * (float) (k / 2);
        return juce::Rectangle<float> (x + 5.0f, y + 8.0f, 12.0f, 45.0f);
    };
    const auto cardFill = drawing::Scene::themeRole (root, "--card");
    const auto focusFill = drawing::Scene::themeRole (root, "--card-focus");
    const auto buttonFill = drawing::Scene::themeRole (root, "--panel-high");
    const auto litFill = drawing::Scene::themeRole (root, "--highlight");
    // Two settings, so that the lit card and button are seen to move: Flute with Sustain, then
    // Bassoon with Trill.
    for (const auto& [instrument, articulation] :
         { std::pair<int, int> { 0, 0 }, std::pair<int, int> { 3, 5 } })
    {
        rig.set ("instrument", (float) instrument);
        rig.set ("articulation", (float) articulation);
        rig.editor->refresh();
        const auto view = viewOf (*rig.editor);
        const auto shot = where + "-" + juce::String (instrument) + juce::String (articulation);
        saveArtifact (view.image, "winds-face-" + shot);
        SCOPED_TRACE (shot);

        // The brand's "q" in the value ink, "Winds" after it in the text colour.
        EXPECT_GT (view.count ({ 29, 105, 28, 50 }, ink, 40), 4);
        EXPECT_EQ (view.count ({ 62, 100, 190, 58 }, ink, 20), 0);
        EXPECT_GT (view.count ({ 62, 100, 190, 58 }, text, 40), 10);

        for (int card = 0; card < 5; ++card)
        {
            // Checks both ways: the strip has the fill of its own state and none of the other's,
            // so two lit cards or none lit fail alike. The button loop below works the same way.
            const auto lit = card == instrument;
            EXPECT_GT (view.count (cardFoot (card), lit ? focusFill : cardFill, 5), 20) << "card " << card;
            EXPECT_EQ (view.count (cardFoot (card), lit ? cardFill : focusFill, 5), 0) << "card " << card;
        }
        for (int k = 0; k < 6; ++k)
        {
            const auto lit = k == articulation;
            EXPECT_GT (view.count (buttonSide (k), lit ? litFill : buttonFill, 5), 5) << "articulation " << k;
            EXPECT_EQ (view.count (buttonSide (k), lit ? buttonFill : litFill, 5), 0) << "articulation " << k;
        }

        // Every white key is plain: no shaded band anywhere on the keyboard.
        for (int note = 36; note <= 96; ++note)
        {
            if (orchestral::isBlackKey (note))
                continue;
            EXPECT_TRUE (near (view.at (whiteKeyAt (note)), white, 4)) << "key " << note;
        }

        // The corner's shard over its wave, in every theme.
        EXPECT_TRUE (near (view.at ({ 104.0f, 857.0f }), juce::Colour (0xFF6FDDE6), 40));
        // With the corner's origin at (0, 790) taken off, the shard was probed at (104, 67) and
        // the wave here at (10, 285). That is about 0.68 along the wave's gradient, between its
        // middle and end colours, and the tolerance of 30 covers the gap to the end colour.
        EXPECT_TRUE (near (view.at ({ 10.0f, 1075.0f }), juce::Colour (0xFF0D1C24), 30));
    }
}

// Three themes times two sizes, the default and the smallest, make six runs of the pixel test.
INSTANTIATE_TEST_SUITE_P (ThemesAndSizes, WindsFacePixels,
                          ::testing::Combine (::testing::Values (0, 1, 2),
                                              ::testing::Values (juce::Point<int> (933, 700),
                                                                 juce::Point<int> (600, 450))));
} // namespace
} // namespace corvane::winds
