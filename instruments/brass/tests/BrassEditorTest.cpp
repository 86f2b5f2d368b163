/*
 * Checks the qBrass editor from its scene data up to its painted pixels. The BrassFace tests read
 * the parsed scene and compare its geometry, assets and readouts with fixed values. The
 * BrassEditor tests build a rig of processor and editor, click targets or change parameters, and
 * read back the parameter values, menus, pages and gestures. The pixel tests render the face in
 * several themes and sizes and count pixels of an expected colour in areas given in design units
 * of 1536 × 1024. Most tests build their own rig, so a value set in one does not reach another.
 */
#include "instruments/brass/editor/BrassEditor.h"
#include "instrument/orchestral/tests/ProductFixture.h"
#include "instruments/brass/BrassProcessor.h"
#include "plugin/drawing/Layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace corvane::brass
{
namespace
{
using orchestral::testing::FaceView;
using orchestral::testing::GestureLog;
using orchestral::testing::menuItems;
using orchestral::testing::near;
using orchestral::testing::OwnPresetFolder;
using orchestral::testing::saveArtifact;
using orchestral::testing::ShownMenu;
using orchestral::testing::viewOf;

using BrassRig = orchestral::testing::ProductRig<Processor, Editor>;
using Checks = orchestral::testing::TargetChecks<BrassRig>;

// A name the scene does not have gives a var that is not an object, which the first test checks
// before it reads further.
juce::var themeNode (const juce::String& theme)
{
    return brassScene().root["themes"][juce::Identifier (theme)];
}

// Flattens a theme's layout into one text, so that two themes can be compared in a single
// expectation. Ids, labels, bounds, the disabled flag and selectors go in, and so does their
// order; colours and fonts stay out, since themes may differ there.
juce::String geometryOf (const juce::var& theme)
{
    juce::String text;
    // getArray returns null for a var that is not an array, so the theme must hold all three of
    // these lists, and "knobs" as well.
    for (const auto* key : { "targets", "regions", "displays" })
        for (const auto& r : *theme[key].getArray())
            text << r["id"].toString() << "|" << r["label"].toString() << "|"
                 << juce::JSON::toString (r["bounds"], true) << "|" << (int) (bool) r["disabled"] << "|"
                 << r["selector"].toString() << "\n";
    // Knobs are written separately because they carry a parameter and three rectangles in place of
    // a label and one.
    for (const auto& k : *theme["knobs"].getArray())
        text << k["id"].toString() << "|" << k["parameter"].toString() << "|"
             << juce::JSON::toString (k["bounds"], true) << juce::JSON::toString (k["ringBounds"], true)
             << juce::JSON::toString (k["knobBounds"], true) << "\n";
    return text;
}

TEST (BrassFace, HoldsTheRegionsKnobsDisplaysAndTargetsInEveryTheme)
{
    const auto& root = brassScene().root;
    // Rectangles and sizes are compared as one-line JSON text, so the expected strings must keep
    // JUCE's spacing, with a space after each comma.
    EXPECT_EQ (juce::JSON::toString (root["design"], true), "[1536, 1024]");
    const auto dark = themeNode ("dark");
    ASSERT_TRUE (dark.isObject());
    EXPECT_EQ (dark["knobs"].size(), 6);
    EXPECT_EQ (dark["displays"].size(), 8);
    EXPECT_EQ (dark["targets"].size(), 61);
    EXPECT_EQ (dark["regions"].size(), 14);
    // The other themes are only compared with the dark one, so the fixed numbers below are checked
    // once and hold for all three.
    for (const auto* other : { "dorvik", "dorvik-dark" })
        EXPECT_EQ (geometryOf (themeNode (other)), geometryOf (dark)) << other;

    // Keyed by the part of the id after "brass.region.", with bounds as x, y, width and height in
    // design units.
    const std::map<juce::String, juce::String> regions { { "header", "[0, 0, 1536, 62]" },
                                                         { "library", "[8, 68, 293, 704]" },
                                                         { "hero", "[313, 63, 959, 340]" },
                                                         { "cards", "[313, 413, 959, 170]" },
                                                         { "layer", "[315, 601, 305, 170]" },
                                                         { "performance", "[624, 601, 372, 170]" },
                                                         { "global", "[1000, 601, 268, 170]" },
                                                         { "dynamics", "[1283, 70, 244, 348]" },
                                                         { "articulation", "[1283, 428, 244, 343]" },
                                                         { "fx", "[8, 790, 1185, 80]" },
                                                         { "hall", "[1193, 790, 334, 80]" },
                                                         { "keyboard", "[130, 886, 1185, 122]" },
                                                         { "wheels", "[30, 886, 80, 122]" },
                                                         { "foot", "[1330, 886, 200, 122]" } };
    for (const auto& r : *dark["regions"].getArray())
    {
        const auto name = r["id"].toString().fromFirstOccurrenceOf ("brass.region.", false, false);
        // Asserted before the lookup, because std::map::at throws on a missing name and would hide
        // which region was unexpected.
        ASSERT_EQ (regions.count (name), 1u) << name;
        EXPECT_EQ (juce::JSON::toString (r["bounds"], true), regions.at (name)) << name;
    }

    // Each pair holds the knob's whole bounds first and its ring second. For the small knobs the
    // whole includes the caption and readout around the ring: reverb is 76 × 116 around a ring of
    // 68 × 68.
    const std::map<juce::String, std::pair<juce::String, juce::String>> knobs {
        { "reverb", { "[1019, 660, 76, 116]", "[1023, 684, 68, 68]" } },
        { "width", { "[1096, 660, 76, 116]", "[1100, 684, 68, 68]" } },
        { "tone", { "[1173, 660, 76, 116]", "[1177, 684, 68, 68]" } },
        { "dynamics", { "[1336, 115, 140, 132]", "[1340, 115, 132, 132]" } },
        { "attack", { "[1310.5, 301, 80, 108]", "[1320.5, 325, 60, 60]" } },
        { "release", { "[1419.5, 301, 80, 108]", "[1429.5, 325, 60, 60]" } },
    };
    for (const auto& k : *dark["knobs"].getArray())
    {
        const auto parameter = k["parameter"].toString();
        ASSERT_EQ (knobs.count (parameter), 1u) << parameter;
        EXPECT_EQ (k["id"].toString(), "brass.parameter." + parameter + ".control");
        EXPECT_EQ (juce::JSON::toString (k["bounds"], true), knobs.at (parameter).first) << parameter;
        EXPECT_EQ (juce::JSON::toString (k["ringBounds"], true), knobs.at (parameter).second) << parameter;
    }

    // Id, selector and bounds in the scene's own order, which the loop relies on. The keyboard is
    // listed twice with the same bounds, once with an id and once without.
    const char* displays[][3] = { { "", ".inst-brand h1", "[26, 74, 263, 67.2]" },
                                  { "brass.parameter.layer1", ".inst-slider", "[341, 678, 34, 56]" },
                                  { "brass.parameter.layer2", ".inst-slider", "[415.8, 678, 34, 56]" },
                                  { "brass.parameter.layer3", ".inst-slider", "[487, 678, 34, 56]" },
                                  { "brass.parameter.layer4", ".inst-slider", "[560, 678, 34, 56]" },
                                  { "brass.parameter.expression", ".inst-slider", "[1302, 275, 206, 30]" },
                                  { "brass.region.keyboard", ".inst-keyboard", "[130, 886, 1185, 122]" },
                                  { "", ".inst-keyboard", "[130, 886, 1185, 122]" } };
    for (int i = 0; i < 8; ++i)
    {
        const auto d = drawing::at (dark["displays"], i);
        EXPECT_EQ (d["id"].toString(), displays[i][0]) << i;
        EXPECT_EQ (d["selector"].toString(), displays[i][1]) << i;
        EXPECT_EQ (juce::JSON::toString (d["bounds"], true), displays[i][2]) << i;
    }
    EXPECT_NEAR (drawing::readFloat (drawing::at (dark["displays"], 0)["fontSize"]), 51.2f, 1e-4f);

    // Each listed asset must also be found under its resource name with a size above zero, so a
    // picture that is listed but not built into the binary fails here. The set comparison
    // afterwards ignores the order of the list.
    std::set<juce::String> assets;
    for (const auto& a : *root["assets"].getArray())
    {
        assets.insert (a.toString());
        int size = 0;
        EXPECT_NE (brassScene().resource (drawing::artResourceName (a.toString()).toRawUTF8(), size), nullptr)
            << a.toString();
        EXPECT_GT (size, 0) << a.toString();
    }
    EXPECT_EQ (assets, (std::set<juce::String> { "corvane-logo-dark.svg", "qbrass-hero-dark.jpg",
                                                 "qbrass-trumpet.png", "qbrass-trombone.png",
                                                 "qbrass-horn.png", "qbrass-tuba.png", "concert-hall.png",
                                                 "corvane-logo.svg", "qbrass-hero-light.jpg" }));
    EXPECT_EQ (drawing::at (dark["layers"], 0)["controlId"].toString(), "brass.face");
}

// The expected text fixes both the order of the entries and their defaults. Focus and hall are
// moved to 2 and 4 first, so the text also shows that current values are used. The leading
// category entry is the editor's preset filter, not a parameter.
TEST (BrassFace, ConditionsAreListedInTheFacesOrder)
{
    BrassRig rig;
    rig.set ("focus", 2.0f);
    rig.set ("hall", 4.0f);
    EXPECT_EQ (rig.editor->describeParameters(),
               "category=0;focus=2;source1enabled=1;source2enabled=1;source3enabled=1;source4enabled=1;"
               "keyswitches=0;legato=0;roundrobin=1;autovibrato=0;articulation=0;fxpower=1;fxeq=0;fxeqtype=0;"
               "fxcomp=0;fxcomptype=0;fxchorus=0;fxchorustype=0;fxdelay=0;fxdelaytype=0;fxreverb=0;"
               "fxreverbtype=0;hall=4;");
}

/** What one target's click must do, checked on a fresh editor. */
struct Expected
{
    // The label is needed where two targets share an id, as the SETTINGS tab and the Settings
    // button do; rows with an empty label rely on the id alone.
    juce::String id, label;
    std::function<void (BrassRig&, drawing::Target&)> check;
};

// Makes a check that clicks the target and expects the parameter to hold exactly this value. Exact
// comparison of floats is sound here because the values are small whole numbers.
std::function<void (BrassRig&, drawing::Target&)> setsTo (juce::String parameter, float value)
{
    return [parameter, value] (BrassRig& rig, drawing::Target& t)
    {
        t.action();
        EXPECT_EQ (rig.value (parameter), value) << t.getComponentID();
    };
}

// Reads the switch first and expects the opposite, so the same check serves switches that start
// off, such as legato, and those that start on, such as roundrobin.
std::function<void (BrassRig&, drawing::Target&)> flips (juce::String parameter)
{
    return [parameter] (BrassRig& rig, drawing::Target& t)
    {
        const auto before = rig.value (parameter);
        t.action();
        EXPECT_EQ (rig.value (parameter), before > 0.5f ? 0.0f : 1.0f) << parameter;
    };
}

std::function<void (BrassRig&, drawing::Target&)> steps (int direction)
{
    return [direction] (BrassRig& rig, drawing::Target& t)
    {
        // Held by reference, so current shows the new preset once the action has run; the visible
        // list is a copy taken before the click.
        const auto& library = rig.processor->presetLibrary();
        const auto visible = rig.editor->visiblePresets();
        // With a single preset a step would land on the same entry and show nothing.
        ASSERT_GT (visible.size(), 1u);
        const auto n = (int) visible.size();
        // Equals n when the current preset is not in the visible list. Adding n before the
        // remainder keeps a step back from going negative: with n = 5 and at = 0, (0 - 1 + 5) % 5
        // gives 4, the last entry.
        const auto at = (int) (std::find (visible.begin(), visible.end(), library.current) - visible.begin());
        // Outside the list, next loads its first entry and previous its last.
        const auto expected = at < n ? visible[(std::size_t) ((at + direction + n) % n)]
                                     : (direction > 0 ? visible.front() : visible.back());
        t.action();
        EXPECT_EQ (library.current, expected) << t.getComponentID();
        EXPECT_EQ (rig.editor->shownPresetName(), library.currentName());
    };
}

// One row per target of the face. A row is only a description: its check runs later, against a rig
// made for that row.
std::vector<Expected> expectedActions()
{
    // Menu items joined by "|" in the order of the hall choices. With five halls and the first one
    // selected, the previous arrow wraps round to 4 and the next arrow gives 1, as the rows for
    // the two arrows expect.
    const juce::String hallMenu = "Concert Hall|Chamber|Cathedral|Studio|Scoring Stage";
    std::vector<Expected> table {
        { "brass.unmapped.instrument", "INSTRUMENT", Checks::showsPage (0, 2) },
        { "brass.unmapped.mix", "MIX", Checks::nothing() },
        { "brass.unmapped.fx", "FX", Checks::showsPage (2, 2) },
        { "brass.unmapped.performance", "PERFORMANCE", Checks::nothing() },
        { "brass.unmapped.settings", "SETTINGS", Checks::showsPage (4, 2) },
        { "brass.unmapped.previous-preset", "Previous preset", steps (-1) },
        { "brass.unmapped.preset", "Preset",
          [] (BrassRig& rig, drawing::Target& t)
          {
              t.action();
              ASSERT_EQ (rig.shown.size(), 1u);
              EXPECT_EQ (rig.shown.back().request.menu.getNumItems() > 0, true);
          } },
        { "brass.unmapped.next-preset", "Next preset", steps (+1) },
        { "brass.unmapped.panic", "Panic",
          [] (BrassRig& rig, drawing::Target& t)
          {
              t.action();
              EXPECT_TRUE (rig.processor->panicPending());
          } },
        { "brass.unmapped.settings", "Settings",
          [] (BrassRig& rig, drawing::Target& t)
          {
              t.action();
              ASSERT_EQ (rig.shown.size(), 1u);
              EXPECT_EQ (rig.shown.back().request.menu.getNumItems(), 8);
          } },
        { "brass.unmapped.preset-search", "Preset search",
          [] (BrassRig& rig, drawing::Target& t)
          {
              // JUCE gives keyboard focus only to a component that is showing, so the editor needs
              // a window of its own before the click.
              rig.editor->addToDesktop (0);
              rig.editor->setVisible (true);
              t.action();
              EXPECT_TRUE (rig.editor->search().hasKeyboardFocus (false));
              EXPECT_EQ (rig.editor->search().getComponentID(), "brass.preset.search");
          } },
        { "brass.parameter.fxpower.control", "Effects on", flips ("fxpower") },
        { "brass.parameter.hall.previous", "Previous hall", setsTo ("hall", 4.0f) },
        { "brass.parameter.hall.next", "Next hall", setsTo ("hall", 1.0f) },
        { "brass.parameter.hall.control", "Concert hall", Checks::menuOf (hallMenu) },
    };
    // Slug in the target id, then the preset category that the click must filter by. The factory
    // library maps to the empty name, which stands for no filter.
    const char* categories[][2] = { { "factory-library", "" },
                                    { "solo-instruments", "Solo Instruments" },
                                    { "brass-sections", "Brass Sections" },
                                    { "ensemble", "Ensemble" },
                                    { "cinematic", "Cinematic" },
                                    { "pop-funk", "Pop & Funk" },
                                    { "jazz", "Jazz" },
                                    { "stabs-hits", "Stabs & Hits" },
                                    { "swells-risers", "Swells & Risers" },
                                    { "ethnic-world", "Ethnic & World" },
                                    { "user-presets", "User" } };
    for (const auto& c : categories)
        table.push_back ({ "brass.unmapped." + juce::String (c[0]), {}, Checks::filters (c[1]) });
    // The label's first word decides which instrument a settings target belongs to, so these names
    // must keep the prefixes that instrumentOfLabel looks for.
    const char* names[] = { "Trumpet", "Trombone", "French Horn", "Tuba" };
    const char* slugs[] = { "trumpet", "trombone", "french-horn", "tuba" };
    for (int i = 0; i < 4; ++i)
    {
        const auto n = juce::String (i + 1);
        table.push_back ({ "brass.parameter.focus." + juce::String (i), names[i],
                           setsTo ("focus", (float) (i == 0 ? 0 : i)) });
        table.push_back ({ "brass.parameter.source" + n + "enabled.control", juce::String (names[i]) + " on",
                           flips ("source" + n + "enabled") });
        table.push_back (
            { "brass.unmapped." + juce::String (slugs[i]) + "-settings",
              juce::String (names[i]) + " settings",
              Checks::menuOf ("Play this instrument alone|All instruments on|Reset this blend") });
    }
    for (const auto* p : { "keyswitches", "legato", "roundrobin", "autovibrato" })
        table.push_back ({ "brass.parameter." + juce::String (p) + ".control", {}, flips (p) });
    // Seven articulations, 0 to 6; the number at the end of the id is the value the click must
    // set.
    for (int k = 0; k < 7; ++k)
        table.push_back (
            { "brass.parameter.articulation." + juce::String (k), {}, setsTo ("articulation", (float) k) });
    const char* stages[] = { "fxeq", "fxcomp", "fxchorus", "fxdelay", "fxreverb" };
    // Entry s lists the menu of stages[s], in the order of that stage's type numbers.
    const char* types[] = { "Warm|Bright|Mellow|Presence", "Gentle|Punch|Limiter", "Light|Wide|Lush",
                            "Slap|Eighth|Dotted", "Room|Plate|Hall" };
    for (int s = 0; s < 5; ++s)
    {
        table.push_back (
            { "brass.parameter." + juce::String (stages[s]) + ".control", {}, flips (stages[s]) });
        table.push_back ({ "brass.parameter." + juce::String (stages[s]) + "type.control",
                           {},
                           Checks::menuOf (types[s]) });
    }
    return table;
}

TEST (BrassEditor, EveryTargetGetsItsAction)
{
    const auto table = expectedActions();
    {
        // Every target of the face is in the table, and the wheels are no targets.
        BrassRig rig;
        // The table has 15 fixed rows, 11 categories, 12 instrument rows, 4 performance switches,
        // 7 articulations and 10 stage rows. That makes 59, which is the face's 61 targets without
        // the two wheels.
        EXPECT_EQ (rig.editor->targetList().size(), table.size());
        for (auto& t : rig.editor->targetList())
        {
            int matches = 0;
            for (const auto& e : table)
                matches += e.id == t->getComponentID() ? 1 : 0;
            // At least one rather than exactly one, because the two settings rows have the same id
            // and so match twice.
            EXPECT_GE (matches, 1) << t->getComponentID();
        }
        for (const auto* wheel : { "brass.unmapped.pitch-wheel", "brass.unmapped.mod-wheel" })
        {
            // The wheels are live components instead: missing from the targets and present once
            // among the displays.
            EXPECT_EQ (rig.find (wheel), nullptr);
            int found = 0;
            for (auto& d : rig.editor->displayList())
                found += d->getComponentID() == wheel ? 1 : 0;
            EXPECT_EQ (found, 1) << wheel;
        }
    }
    for (const auto& e : table)
    {
        // A new rig for each row, so that a page opened or a switch flipped by one click cannot
        // change what the next one does.
        BrassRig rig;
        auto* t = rig.find (e.id, e.label);
        ASSERT_NE (t, nullptr) << e.id << " " << e.label;
        // The checks are shared between rows, so the trace adds the row's id and label to a
        // failure reported inside them.
        SCOPED_TRACE (e.id + " " + e.label);
        e.check (rig, *t);
    }
}

TEST (BrassEditor, ASecondClickOnTheSelectedCategoryShowsAllPresets)
{
    BrassRig rig;
    rig.click ("brass.unmapped.jazz");
    EXPECT_EQ (rig.editor->categoryFilter(), "Jazz");
    // The condition's value is the category's position in the slug table, where "jazz" stands at
    // 6.
    EXPECT_EQ (rig.editor->conditionValue ("category"), 6);
    for (const auto index : rig.editor->visiblePresets())
        EXPECT_EQ (rig.processor->presetLibrary().entries[(std::size_t) index].category, "Jazz");
    // The second click clears the filter instead of setting it again. The condition returns to 0,
    // the position of the factory library, and the list holds the whole library once more.
    rig.click ("brass.unmapped.jazz");
    EXPECT_EQ (rig.editor->categoryFilter(), "");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 0);
    EXPECT_EQ (rig.editor->visiblePresets().size(), rig.processor->presetLibrary().entries.size());
}

TEST (BrassEditor, InstrumentMenuPlaysAloneTurnsAllOnAndResetsTheBlend)
{
    BrassRig rig;
    // Attached before the first click, so that its first entries come from the menu item under
    // test.
    GestureLog log (*rig.processor);
    rig.click ("brass.unmapped.french-horn-settings");
    // Answers count from one, so this is "Play this instrument alone". The French horn has index
    // 2, hence source3enabled is the switch left on.
    rig.answer (1);
    EXPECT_EQ (rig.value ("source1enabled"), 0.0f);
    EXPECT_EQ (rig.value ("source2enabled"), 0.0f);
    EXPECT_EQ (rig.value ("source3enabled"), 1.0f);
    EXPECT_EQ (rig.value ("source4enabled"), 0.0f);
    // Each change is one begin-set-end gesture of its own.
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events[0], "begin source1enabled");
    EXPECT_EQ (log.events[1], "set source1enabled");
    EXPECT_EQ (log.events[2], "end source1enabled");

    // All four come back on although the menu belongs to the trumpet: this item acts on every
    // instrument, whichever card opened it.
    rig.click ("brass.unmapped.trumpet-settings");
    rig.answer (2);
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ (rig.value ("source" + juce::String (s) + "enabled"), 1.0f) << s;

    // Two blends and one switch are moved off their defaults, so the test can tell a reset of the
    // tuba's blend alone from one that also touches other layers or the switch.
    rig.set ("layer4", 20.0f);
    rig.set ("layer1", 30.0f);
    rig.set ("source4enabled", 0.0f);
    rig.click ("brass.unmapped.tuba-settings");
    rig.answer (3);
    EXPECT_EQ (rig.value ("layer4"), 100.0f);
    EXPECT_EQ (rig.value ("layer1"), 30.0f);
    EXPECT_EQ (rig.value ("source4enabled"), 0.0f);
}

// Finds the slider by the id of its inner control. The cast skips displays of other kinds, such as
// the keyboard and wheels. The pointer belongs to the editor's display list, and is null when no
// slider carries the parameter.
LiveSlider* sliderFor (Editor& editor, const juce::String& parameter)
{
    for (auto& d : editor.displayList())
        if (auto* s = dynamic_cast<LiveSlider*> (d.get());
            s != nullptr && s->control().getComponentID() == "brass.parameter." + parameter + ".control")
            return s;
    return nullptr;
}

TEST (BrassEditor, SlidersTakeTheirStyleAndInk)
{
    BrassRig rig;
    const auto dynamicsInk = rig.editor->knobValueInk ("dynamics");
    const auto attackInk = rig.editor->knobValueInk ("attack");
    // If the theme gave both knobs the same ink, the colour checks below could not tell the plain
    // sliders from the alternate ones.
    ASSERT_NE (dynamicsInk, attackInk);
    EXPECT_EQ (rig.editor->knobValueInk ("reverb"), dynamicsInk);
    EXPECT_EQ (rig.editor->knobValueInk ("width"), attackInk);

    struct Case
    {
        const char* parameter;
        bool horizontal, alternate;
    };
    // The same choices as in buildDisplay: only expression lies flat, and the second and fourth
    // blends take the other ink.
    for (const auto& c :
         { Case { "layer1", false, false }, Case { "layer2", false, true }, Case { "layer3", false, false },
           Case { "layer4", false, true }, Case { "expression", true, false } })
    {
        auto* live = sliderFor (*rig.editor, c.parameter);
        ASSERT_NE (live, nullptr) << c.parameter;
        auto& slider = live->control();
        EXPECT_EQ (slider.isHorizontal(), c.horizontal) << c.parameter;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << c.parameter;
        EXPECT_EQ (slider.getBounds(), live->getLocalBounds()) << c.parameter;
        const auto* parameter = rig.processor->parameterState().getParameter (c.parameter);
        EXPECT_EQ (slider.getTooltip(), parameter->getName (100)) << c.parameter;
        // The thumb is painted in the ink at the slider's value.
        const auto ink = c.alternate ? attackInk : dynamicsInk;
        EXPECT_EQ (live->sliderLook().ink(), ink) << c.parameter;
        // Drawn at scale 1, so a pixel position in the image is a position in the component.
        const auto image = live->createComponentSnapshot (live->getLocalBounds(), true, 1.0f);
        const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
        // Aims at the thumb but off its centre, since at the top of the travel half of the thumb
        // is cut off. For a vertical slider at p = 1 the centre is at y = 0 and the sample at y =
        // 6, well inside the radius of 12. The fixed 17 and 15 are the middle of the track across
        // its direction, and the limits keep the sample inside the image.
        const auto centre =
            c.horizontal
                ? juce::Point<int> ((int) (p * (float) live->getWidth()), 15)
                : juce::Point<int> (17, juce::jlimit (0, live->getHeight() - 1,
                                                      (int) ((1.0f - p) * (float) live->getHeight()) + 6));
        // A flat slider is sampled 6 pixels left of the thumb's centre, for the same reason: at p
        // = 1 the centre lies on the right edge of the image.
        EXPECT_TRUE (
            near (image.getPixelAt (juce::jlimit (0, live->getWidth() - 1, centre.x - (c.horizontal ? 6 : 0)),
                                    centre.y),
                  ink, 3))
            << c.parameter;
    }
}

TEST (BrassEditor, DoubleClickResetsABlendAndADragIsOneGesture)
{
    BrassRig rig;
    auto& slider = sliderFor (*rig.editor, "layer2")->control();
    rig.set ("layer2", 30.0f);
    // Brings the control to the parameter's value without telling listeners, so the drag starts
    // from 30 in both places.
    slider.setValue (30.0, juce::dontSendNotification);
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 100.0);

    GestureLog log (*rig.processor);
    // Moves upwards, from y 40 to y 10, which raises a vertical slider.
    kit::testing::drag (slider, { 17.0f, 40.0f }, { { 17.0f, 30.0f }, { 17.0f, 10.0f } });
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin layer2");
    EXPECT_EQ (log.events.back(), "end layer2");
    // Everything between the first and last event must be a plain set, which rules out a second
    // gesture starting halfway through the drag.
    for (std::size_t i = 1; i + 1 < log.events.size(); ++i)
        EXPECT_EQ (log.events[i], "set layer2");
    EXPECT_GT (rig.value ("layer2"), 30.0f);

    // A double-click through the slider's own mouse handling returns the default.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // A hand-made event with a click count of 2, aimed at the slider itself, so no real mouse or
    // double-click timing is needed.
    const juce::MouseEvent event (source, { 17.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider,
                                  &slider, now, { 17.0f, 20.0f }, now, 2, false);
    slider.mouseDoubleClick (event);
    // The default is read back after a refresh, which shows that the editor does not put the
    // dragged value back.
    rig.editor->refresh();
    EXPECT_EQ (rig.value ("layer2"), 100.0f);
}
// Works on the note's place in its octave, with C at 0: 61 gives 1 and is black, 60 gives 0 and is
// white. Notes must not be negative.
bool isBlack (int note)
{
    const int n = note % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

/** Where, in design units, the keyboard paints the lower half of a white key. */
juce::Point<float> whiteKeyAt (int note)
{
    // Counts the white keys from the lowest key, 21, up to but not including the note. Middle C
    // has 23 below it, so its centre is at 130 + 23.5 * 1185 / 52, about 665.5. The note itself
    // has to be a white key, or the point falls on its neighbour.
    int whites = 0;
    for (int n = 21; n < note; ++n)
        whites += isBlack (n) ? 0 : 1;
    return { 130.0f + ((float) whites + 0.5f) * 1185.0f / 52.0f, 990.0f };
}

TEST (BrassEditor, RackPageDescribesTheFiveStagesTheHallAndTheGlobalKnobs)
{
    BrassRig rig;
    const auto& rack = rig.editor->constants().rack;
    EXPECT_EQ (rack.powerId, "fxpower");
    EXPECT_EQ (rack.initialStage, 4);
    EXPECT_EQ (rack.selectorTitle, "Hall and stage");
    EXPECT_EQ (rack.selectorLabel, "Hall");
    EXPECT_EQ (rack.selectorId, "hall");
    const char* rows[][3] = { { "EQ", "fxeq", "fxeqtype" },
                              { "Compressor", "fxcomp", "fxcomptype" },
                              { "Chorus", "fxchorus", "fxchorustype" },
                              { "Delay", "fxdelay", "fxdelaytype" },
                              { "Reverb", "fxreverb", "fxreverbtype" } };
    ASSERT_EQ (rack.stages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (rack.stages[i].label, rows[i][0]);
        EXPECT_EQ (rack.stages[i].powerId, rows[i][1]);
        EXPECT_EQ (rack.stages[i].typeId, rows[i][2]);
        EXPECT_TRUE (rack.stages[i].knobs.empty());
        // Only the reverb, the last stage, has subtitles for its types.
        EXPECT_EQ (rack.stages[i].typeSubtitles.isEmpty(), i < 4) << i;
    }
    EXPECT_EQ (rack.stages[4].typeSubtitles.joinIntoString ("|"),
               "Short, compact room|Longer, brighter reflections|Long, darker tail");
    ASSERT_EQ (rack.globalKnobs.size(), 3u);
    const char* knobs[][2] = { { "Reverb", "reverb" }, { "Width", "width" }, { "Tone", "tone" } };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rack.globalKnobs[i].label, knobs[i][0]);
        EXPECT_EQ (rack.globalKnobs[i].id, knobs[i][1]);
    }

    // The FX tab opens the page over the face's controls; the instrument tab brings them back.
    auto* dynamics = rig.editor->knobList()[3].get();
    // The knobs follow the scene's order, in which dynamics is the fourth. The id is asserted so
    // that a change of order fails here and not in the visibility checks.
    ASSERT_EQ (dynamics->getComponentID(), "brass.parameter.dynamics");
    rig.click ("brass.unmapped.fx");
    EXPECT_EQ (rig.editor->pages().current, 2);
    EXPECT_FALSE (dynamics->isVisible());
    rig.click ("brass.unmapped.instrument");
    EXPECT_EQ (rig.editor->pages().current, 0);
    EXPECT_TRUE (dynamics->isVisible());
}

TEST (BrassFace, ReadoutsNameTheLayersKnobsPresetAndDynamics)
{
    std::set<juce::String> owners, knobs;
    for (const auto& t : *themeNode ("dark")["texts"].getArray())
        if ((bool) t["readout"])
        {
            // A readout of this class is recorded even when its owner is empty, so one without an
            // owner puts an empty string in the set and fails the comparison below.
            if (t["class"].toString() == "inst-readout" || t["owner"].toString().isNotEmpty())
                owners.insert (t["owner"].toString());
            if (t["knob"].toString().isNotEmpty())
                knobs.insert (t["knob"].toString());
        }
    // Sets are compared, so a readout that is missing and one that is unexpected both fail, while
    // their order in the scene does not matter.
    EXPECT_EQ (owners, (std::set<juce::String> { "brass.parameter.layer1.unit", "brass.parameter.layer2.unit",
                                                 "brass.parameter.layer3.unit", "brass.parameter.layer4.unit",
                                                 "brass.unmapped.preset" }));
    EXPECT_EQ (knobs, (std::set<juce::String> { "brass.parameter.reverb", "brass.parameter.width",
                                                "brass.parameter.tone", "brass.parameter.attack",
                                                "brass.parameter.release", "brass.parameter.dynamics" }));
}

TEST (BrassEditor, ReadoutsAndTheDynamicsOverlayShowTheValues)
{
    BrassRig rig;
    // The design size, where one design unit is one pixel, so the digits are drawn large enough to
    // count.
    rig.editor->setSize (1536, 1024);
    const auto text = drawing::Scene::themeRole (brassScene().root, "--text");
    const auto readoutInk = [&] (juce::Rectangle<float> box)
    {
        // The face is rendered anew on each call, so a count belongs to the values set just before
        // it.
        const auto view = viewOf (*rig.editor);
        return view.count (box, text, 60);
    };
    // The Tone readout above its ring and the dynamics value over its knob.
    const juce::Rectangle<float> tone (1177, 658, 68, 24), dynamics (1370, 163, 72, 36);
    // Both start with a one-digit value, since more digits later must cover more pixels. Dynamics
    // starts from 1 and tone from 0.
    rig.set ("tone", 0.0f);
    rig.set ("dynamics", 1.0f);
    rig.editor->refresh();
    // Counted before the values change; the later counts must exceed these by more than 10 pixels,
    // so small differences in edge smoothing do not pass as a longer number.
    const auto narrowTone = readoutInk (tone), narrowDynamics = readoutInk (dynamics);
    rig.set ("tone", 100.0f);
    rig.set ("dynamics", 100.0f);
    rig.editor->refresh();
    EXPECT_GT (readoutInk (tone), narrowTone + 10) << "\"100\" covers more than \"0\"";
    EXPECT_GT (readoutInk (dynamics), narrowDynamics + 10);
}

TEST (BrassEditor, IdleRefreshPaintsNothingAndAHostChangeRepaints)
{
    BrassRig rig;
    auto* limits = rig.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()),
               juce::Point<int> (700, 467));
    EXPECT_EQ (juce::Point<int> (limits->getMaximumWidth(), limits->getMaximumHeight()),
               juce::Point<int> (1536, 1024));
    EXPECT_TRUE (rig.editor->isResizable());

    // refresh returns whether there was something to repaint, and a freshly built rig must already
    // be up to date.
    EXPECT_FALSE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    // A change is reported once: the next refresh finds the editor level with the processor again.
    rig.set ("expression", 40.0f);
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
    // The modulation wheel is set through the processor's own call and not through a parameter,
    // yet it must wake the editor in the same way.
    rig.processor->setModulationWheel (90);
    EXPECT_TRUE (rig.editor->refresh());
    EXPECT_FALSE (rig.editor->refresh());
}

TEST (BrassEditor, OpensAndClosesWhileAudioRuns)
{
    orchestral::testing::openAndCloseWhileAudioRuns<Processor> ({ 1050, 700 });
}

// The parameter is a theme with a window size, and each combination runs as a test of its own.
class BrassFacePixels : public ::testing::TestWithParam<std::tuple<tokens::Theme, juce::Point<int>>>
{
};

TEST_P (BrassFacePixels, BrandFocusedCardAndKeyboardBand)
{
    const auto [theme, size] = GetParam();
    BrassRig rig (theme);
    rig.editor->setSize (size.x, size.y);
    // The scale follows the width: 1050 / 1536 is about 0.684 and 700 / 1536 about 0.456.
    EXPECT_NEAR (rig.editor->faceScale(), (float) size.x / 1536.0f, 1e-4f);
    // Names both the saved image and the failure messages, so a failed check can be matched to its
    // picture.
    const auto where =
        juce::String (tokens::themeId (theme)) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
    const auto ink = drawing::Scene::themeRole (brassScene().root, "--kit-value-ink");
    const auto text = drawing::Scene::themeRole (brassScene().root, "--text");
    // The colour of a white key without the band, so a key that differs from it counts as covered.
    const auto white = juce::Colour (255, 253, 248);

    auto view = viewOf (*rig.editor);
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    saveArtifact (view.image, "brass-face-" + where);
    // The brand's "q" in the value ink, "Brass" after it in the text colour.
    EXPECT_GT (view.count ({ 26, 80, 30, 60 }, ink, 40), 6) << where;
    // The strip from x 70 holds only the rest of the word, so ink found here would mean that the
    // colour runs on past the first letter.
    EXPECT_EQ (view.count ({ 70, 80, 200, 60 }, ink, 20), 0) << where;
    EXPECT_GT (view.count ({ 70, 80, 200, 60 }, text, 40), 20) << where;

    // A strip 8 units high across a card's top edge, where the focus outline is drawn. Cards stand
    // 242.25 units apart, so the fourth strip starts at 330 + 3 * 242.25 = 1056.75.
    const auto cardEdge = [] (int card)
    { return juce::Rectangle<float> (330.0f + 242.25f * (float) card, 409.0f, 180.0f, 8.0f); };
    EXPECT_GT (view.count (cardEdge (0), ink, 60), 20) << where << " the Trumpet card is focused";
    // The cards without focus must show none of the ink, and are tested with a smaller third
    // argument than the focused one.
    for (int card : { 1, 2, 3 })
        EXPECT_EQ (view.count (cardEdge (card), ink, 30), 0) << where << " card " << card;
    // Trumpet plays 54 to 84: the band covers middle C, not the low E.
    EXPECT_FALSE (near (view.at (whiteKeyAt (60)), white, 4)) << where;
    EXPECT_TRUE (near (view.at (whiteKeyAt (40)), white, 4)) << where;

    // Moves the focus from the first card to the last, so both the outline and the keyboard band
    // have to move.
    rig.set ("focus", 3.0f);
    rig.editor->refresh();
    // The earlier view is a picture of the old state, so a new one is taken after the refresh.
    view = viewOf (*rig.editor);
    saveArtifact (view.image, "brass-face-tuba-" + where);
    EXPECT_GT (view.count (cardEdge (3), ink, 60), 20) << where << " the Tuba card is focused";
    EXPECT_EQ (view.count (cardEdge (0), ink, 30), 0) << where;
    // Tuba plays 29 to 62.
    EXPECT_FALSE (near (view.at (whiteKeyAt (40)), white, 4)) << where;
    // Note 79 lies above the tuba's range, so its key must be plain white again.
    EXPECT_TRUE (near (view.at (whiteKeyAt (79)), white, 4)) << where;
}

// Three themes by two sizes make six runs: the default window and the smallest one the editor
// allows.
INSTANTIATE_TEST_SUITE_P (ThemesAndSizes, BrassFacePixels,
                          ::testing::Combine (::testing::Values (0, 1, 2),
                                              ::testing::Values (juce::Point<int> (1050, 700),
                                                                 juce::Point<int> (700, 467))));
} // namespace
} // namespace corvane::brass
