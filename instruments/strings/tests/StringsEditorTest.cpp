/*
 * Checks the strings editor at three levels: the scene data that lays out its face, the live
 * widgets and their parameters, and the pixels they paint. Most tests build a StringsRig, set a
 * parameter, click a target by its id or send a mouse event to a widget, then read the result back
 * from the processor. Menus are recorded instead of shown, so a test opens one and then answers it
 * with an item number. Pixel tests take a snapshot and map design coordinates, 1448 by 1086, onto
 * it. Refresh brings changed parameters into the editor, so some tests call it before they look.
 */
#include "instruments/strings/editor/StringsEditor.h"
#include "instrument/orchestral/tests/ProductFixture.h"
#include "instruments/strings/StringsProcessor.h"
#include "instruments/strings/tests/StringsFixtures.h"
#include "plugin/drawing/Layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace corvane::strings
{
namespace
{
using orchestral::testing::GestureLog;
using orchestral::testing::menuItems;
using orchestral::testing::near;
using orchestral::testing::OwnPresetFolder;
using orchestral::testing::saveArtifact;
using orchestral::testing::ShownMenu;

/** A processor without a pack and its editor in a theme, with menus kept for the test to answer. */
struct StringsRig : orchestral::testing::ProductRig<Processor, Editor>
{
    using ProductRig::ProductRig;

    // Returns the first entry in the editor's display list that is a Widget, or null when there is
    // none. The editor keeps ownership, so the pointer is good only while the rig lives. With
    // several widgets of one type, such as the two wheels, it gives just the first, which is why
    // the wheel test walks the list itself.
    template <typename Widget>
    Widget* widget() const
    {
        for (auto& d : editor->displayList())
            if (auto* w = dynamic_cast<Widget*> (d.get()))
                return w;
        return nullptr;
    }

    // Finds a slider by the component id of its inner control, not of the LiveSlider around it.
    // For "mixviolas" the id sought is "strings.parameter.mixviolas.control". Returns null when no
    // slider carries that id, so callers assert on the result before they use it.
    LiveSlider* slider (const juce::String& parameter) const
    {
        for (auto& d : editor->displayList())
            if (auto* s = dynamic_cast<LiveSlider*> (d.get());
                s != nullptr &&
                s->control().getComponentID() == "strings.parameter." + parameter + ".control")
                return s;
        return nullptr;
    }
};

// Gives one theme's part of the scene. An unknown name yields a void var instead of an error, so
// the geometry test asserts isObject() before it reads the lists inside.
juce::var themeNode (const juce::String& theme)
{
    return stringsScene().root["themes"][juce::Identifier (theme)];
}

// Writes the value on a single line, so that rectangles can be compared as text with literals such
// as "[0, 0, 1448, 69]". Such a comparison is exact: a changed fraction, or another spacing in the
// literal, makes it fail.
juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

// Turns a literal such as "[30, 12, 272, 50]" into a rectangle through the same reader that is
// used on the scene. Both sides of a comparison are then floats, and the way a number is written
// no longer matters.
juce::Rectangle<float> rectOf (const char* text)
{
    return drawing::readRect (juce::JSON::parse (text));
}

// Flattens what must be equal between themes into one text: ids, labels, bounds, ring bounds,
// disabled flags, selectors, wording and conditions. Colours and picture files are left out
// because themes may differ there. The theme must hold all six lists as arrays, since the result
// of getArray() is dereferenced directly. The order of the entries counts too.
juce::String geometryOf (const juce::var& theme)
{
    juce::String text;
    // These four lists share one record shape here. A field that a record lacks reads as a void
    // var and adds the same text in each theme, so a target without ring bounds needs no special
    // case.
    for (const auto* key : { "targets", "regions", "displays", "knobs" })
        for (const auto& r : *theme[key].getArray())
            text << r["id"].toString() << "|" << r["label"].toString() << "|" << json (r["bounds"]) << "|"
                 << json (r["ringBounds"]) << (int) (bool) r["disabled"] << r["selector"].toString() << "\n";
    for (const auto* key : { "layers", "texts" })
        for (const auto& r : *theme[key].getArray())
            text << json (r["bounds"]) << r["text"].toString() << json (r["box"]) << json (r["when"]) << "\n";
    return text;
}

TEST (StringsFace, KeepsItsGeometryInEveryTheme)
{
    const auto& root = stringsScene().root;
    EXPECT_EQ (json (root["design"]), "[1448, 1086]");
    const auto dark = themeNode ("dark");
    ASSERT_TRUE (dark.isObject());
    EXPECT_EQ (dark["knobs"].size(), 9);
    EXPECT_EQ (dark["displays"].size(), 16);
    EXPECT_EQ (dark["targets"].size(), 76);
    EXPECT_EQ (dark["regions"].size(), 15);
    // Only the dark theme is compared with literal numbers below. Because the other two must give
    // the same flattened text, those numbers hold for them as well, and a layout change has to be
    // made in all three themes at once.
    for (const auto* other : { "dorvik", "dorvik-dark" })
        EXPECT_EQ (geometryOf (themeNode (other)), geometryOf (dark)) << other;

    const std::map<juce::String, juce::String> regions {
        { "header", "[0, 0, 1448, 69]" },      { "browser", "[10, 80, 190, 849]" },
        { "preset", "[209, 81, 894, 45]" },    { "stage", "[209, 135, 894, 393]" },
        { "artics", "[209, 538, 894, 110]" },  { "performance", "[209, 669, 544, 211]" },
        { "emotion", "[761, 669, 342, 211]" }, { "playmode", "[209, 888, 894, 36]" },
        { "mix", "[1113, 80, 327, 292]" },     { "space", "[1113, 382, 327, 287]" },
        { "motion", "[1113, 682, 327, 244]" }, { "range", "[172, 936, 937, 143]" },
        { "octave", "[1113, 936, 327, 38]" },  { "foot", "[1281, 979, 159, 100]" },
        { "wheels", "[21, 937, 140, 142]" }
    };
    for (const auto& r : *dark["regions"].getArray())
    {
        // An id without the prefix gives an empty name here. The assertion on the count then ends
        // the test before at() could throw for a key that the map does not hold.
        const auto name = r["id"].toString().fromFirstOccurrenceOf ("strings.region.", false, false);
        ASSERT_EQ (regions.count (name), 1u) << name;
        EXPECT_EQ (json (r["bounds"]), regions.at (name)) << name;
    }

    struct KnobRow
    {
        const char* parameter;
        const char* ring;
        // The upper end of the knob's range. Seven knobs end at 100; the width and the pre-delay
        // go to 200.
        float maximum;
    };
    const KnobRow knobs[] = { { "expression", "[237.390625, 718, 76, 76]", 100 },
                              { "vibrato", "[340.1875, 718, 76, 76]", 100 },
                              { "bownoise", "[442.984375, 718, 76, 76]", 100 },
                              { "width", "[545.796875, 718, 76, 76]", 200 },
                              { "dynamics", "[648.59375, 718, 76, 76]", 100 },
                              { "spacepredelay", "[1129.125, 579, 72, 72]", 200 },
                              { "spacesize", "[1203.375, 579, 72, 72]", 100 },
                              { "spacedamping", "[1277.625, 579, 72, 72]", 100 },
                              { "spacemix", "[1351.875, 579, 72, 72]", 100 } };
    // Knobs are matched by position, not by id, so the scene must list them in the order of this
    // table: the five performance knobs first, then the four space knobs.
    for (int i = 0; i < 9; ++i)
    {
        const auto k = drawing::at (dark["knobs"], i);
        EXPECT_EQ (k["id"].toString(), "strings.parameter." + juce::String (knobs[i].parameter) + ".control");
        EXPECT_EQ (k["parameter"].toString(), knobs[i].parameter);
        EXPECT_EQ (json (k["ringBounds"]), knobs[i].ring) << knobs[i].parameter;
        EXPECT_EQ (drawing::readFloat (k["maximum"]), knobs[i].maximum) << knobs[i].parameter;
    }

    // Each row holds the id, the selector and the bounds. An empty id marks a display that no
    // parameter or control id stands for, such as a title, an axis caption or the keyboard. Rows
    // are matched by position with the scene's list.
    const char* displays[][3] = {
        { "", ".inst-brand h1", "[559, -1, 330, 35.203125]" },
        { "strings.parameter.character", ".inst-slider", "[312.703125, 823, 372.484375, 34]" },
        { "strings.parameter.emotion.control", ".inst-pad", "[845, 706, 188, 146]" },
        { "", ".inst-pad-axes span", "[805.875, 762.125, 22, 29.75]" },
        { "", ".inst-pad-axes span", "[1043.3515625, 748.6484375, 22, 56.703125]" },
        { "", ".inst-pad-axes span", "[846, 854, 26.953125, 22]" },
        { "", ".inst-pad-axes span", "[912, 854, 53.671875, 22]" },
        { "", ".inst-pad-axes span", "[984, 854, 65.484375, 22]" },
        { "strings.parameter.mixviolins", ".inst-slider", "[1143, 167, 36, 128]" },
        { "strings.parameter.mixviolas", ".inst-slider", "[1220, 167, 36, 128]" },
        { "strings.parameter.mixcelli", ".inst-slider", "[1297, 167, 36, 128]" },
        { "strings.parameter.mixbasses", ".inst-slider", "[1374, 167, 36, 128]" },
        { "", ".inst-steps", "[1128, 783, 297, 97]" },
        { "", ".inst-keyboard", "[173, 987, 935, 76]" },
        { "", ".inst-tint", "[173, 987, 935, 76]" },
        { "", ".inst-foot-title", "[1291.75, 979, 148.25, 44]" },
    };
    for (int i = 0; i < 16; ++i)
    {
        const auto d = drawing::at (dark["displays"], i);
        EXPECT_EQ (d["id"].toString(), displays[i][0]) << i;
        EXPECT_EQ (d["selector"].toString(), displays[i][1]) << i;
        EXPECT_EQ (json (d["bounds"]), displays[i][2]) << i;
    }

    // Every target that no parameter backs comes disabled; every parameter target enabled.
    std::set<juce::String> ids;
    for (const auto& t : *dark["targets"].getArray())
    {
        const auto id = t["id"].toString();
        // One id may stand on the face twice under different labels, as the voices control does
        // with "Voices" and "Voices in the mix". Joining id and label keeps such pairs apart; a
        // set of ids alone would hold fewer than 76 entries.
        ids.insert (id + "|" + t["label"].toString());
        // The flag describes the scene data alone. The editor gives actions to many of the
        // unmapped targets, so next-preset is disabled here and yet enabled in the live editor, as
        // a later test checks.
        EXPECT_EQ ((bool) t["disabled"], id.startsWith ("strings.unmapped.")) << id;
    }
    EXPECT_EQ (ids.size(), 76u) << "every id and label pair once";
    EXPECT_EQ (ids.count ("strings.unmapped.preset-category-cinematic|Cinematic category, Not connected yet"),
               1u);
    EXPECT_EQ (ids.count ("strings.parameter.source2enabled.control|Violins II enabled"), 1u);
    EXPECT_EQ (ids.count ("strings.parameter.voices.control|Voices in the mix"), 1u);
}

TEST (StringsFace, HoldsTheRoleColoursKnobInksAndPicturesOfEachTheme)
{
    struct Row
    {
        const char* name;
        // One colour per theme, in the order of the themes array further down: dark, dorvik,
        // dorvik-dark. That is not the numeric order of the theme values, so a new column must be
        // added to both places in step.
        juce::uint8 rgb[3][3];
    };
    const Row roles[] = {
        { "--text", { { 212, 220, 229 }, { 38, 56, 60 }, { 242, 236, 226 } } },
        { "--muted", { { 146, 157, 169 }, { 78, 86, 80 }, { 203, 200, 191 } } },
        { "--raised", { { 33, 45, 54 }, { 232, 227, 222 }, { 52, 62, 61 } } },
        { "--surface", { { 21, 31, 39 }, { 227, 222, 217 }, { 48, 59, 59 } } },
        { "--edge-panel", { { 43, 54, 62 }, { 208, 203, 198 }, { 64, 74, 73 } } },
        { "--edge-control", { { 58, 69, 77 }, { 187, 182, 177 }, { 78, 88, 87 } } },
        { "--value-arc", { { 71, 219, 203 }, { 32, 77, 77 }, { 161, 213, 200 } } },
        { "--kit-value-ink", { { 71, 219, 203 }, { 40, 105, 99 }, { 45, 212, 200 } } },
    };
    // In the first two themes the expression ink equals --value-arc, but in dorvik-dark it equals
    // --kit-value-ink: 45, 212, 200 instead of 161, 213, 200. The two roles can therefore not
    // stand in for each other when an ink is looked up.
    const Row inks[] = {
        { "expression", { { 71, 219, 203 }, { 32, 77, 77 }, { 45, 212, 200 } } },
        { "vibrato", { { 184, 131, 255 }, { 101, 71, 123 }, { 209, 179, 228 } } },
        { "bownoise", { { 237, 72, 91 }, { 145, 66, 47 }, { 240, 173, 144 } } },
        { "dynamics", { { 85, 181, 244 }, { 41, 86, 93 }, { 155, 202, 209 } } },
    };
    const tokens::Theme themes[] = { 1, 0, 2 }; // dark, dorvik, dorvik-dark
    for (int t = 0; t < 3; ++t)
    {
        // The role lookup below is given the scene root but no theme, and still has to return a
        // different colour on each pass. The rig puts its theme in force, so it must exist before
        // a role or an ink is read.
        StringsRig rig (themes[t]);
        const auto where = juce::String (tokens::themeId (themes[t]));
        for (const auto& r : roles)
            EXPECT_EQ (drawing::Scene::themeRole (stringsScene().root, r.name),
                       juce::Colour (r.rgb[t][0], r.rgb[t][1], r.rgb[t][2]))
                << where << " " << r.name;
        for (const auto& r : inks)
            EXPECT_EQ (rig.editor->knobValueInk (r.name),
                       juce::Colour (r.rgb[t][0], r.rgb[t][1], r.rgb[t][2]))
                << where << " " << r.name;
        // A parameter without an ink of its own falls back to the general value ink. The octave
        // serves as the example.
        EXPECT_EQ (rig.editor->knobValueInk ("octave"),
                   drawing::Scene::themeRole (stringsScene().root, "--kit-value-ink"));
    }

    struct Art
    {
        const char* file;
        const char* bounds;
        const char* fit;
        const char* clip;
    };
    const char* stageClip = "[209, 135, 894, 393]";
    const Art art[] = { { "qstrings-stage.jpg", "[210, 186, 892, 341]", "cover", stageClip },
                        { "qstrings-violin.png", "[298.5, 268, 33, 96]", "fill", stageClip },
                        { "qstrings-violin.png", "[443.5, 200, 33, 96]", "fill", stageClip },
                        { "qstrings-viola.png", "[642, 188, 36, 96]", "fill", stageClip },
                        { "qstrings-cello.png", "[841.609375, 205, 38.765625, 100]", "fill", stageClip },
                        { "qstrings-bass.png", "[994.609375, 291, 38.765625, 100]", "fill", stageClip },
                        { "scoring-stage.png", "[1128, 479, 297, 62]", "cover", "[1128, 479, 297, 62]" } };
    for (const auto* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        // Pictures and logo are gathered apart because they are checked in different ways: the
        // seven pictures by position against the table, the logo by its own file name for each
        // theme.
        std::vector<juce::var> pictures;
        juce::var logo;
        for (const auto& layer : *themeNode (theme)["layers"].getArray())
            if (layer["kind"].toString() == "art")
            {
                if (layer["file"].toString().endsWith (".svg"))
                {
                    // Keeps the first SVG layer as the logo. Later SVG layers are passed over, and
                    // they do not count towards the seven pictures either.
                    if (!logo.isObject())
                        logo = layer;
                }
                else
                    pictures.push_back (layer);
            }
        // Has to be an assertion that ends the test, since the loop below indexes both the
        // pictures and the table up to 6.
        ASSERT_EQ (pictures.size(), 7u) << theme;
        for (std::size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ (pictures[i]["file"].toString(), art[i].file) << theme << i;
            EXPECT_EQ (drawing::readRect (pictures[i]["bounds"]), rectOf (art[i].bounds)) << theme << i;
            EXPECT_EQ (pictures[i]["fit"].toString(), art[i].fit) << theme << i;
            EXPECT_EQ (pictures[i]["position"].toString(), "50% 50%") << theme << i;
            EXPECT_EQ (drawing::readRect (pictures[i]["clip"]["bounds"]), rectOf (art[i].clip)) << theme << i;
            // Receives the byte count, which is not checked; a pointer other than null is enough
            // to show that the picture is built in. The resource name is a temporary string, whose
            // raw characters stay valid until the end of the whole expression and so for the
            // length of the call.
            int size = 0;
            EXPECT_NE (stringsScene().resource (drawing::artResourceName (art[i].file).toRawUTF8(), size),
                       nullptr);
        }
        EXPECT_EQ (logo["file"].toString(),
                   juce::String (theme) == "dorvik" ? "corvane-logo.svg" : "corvane-logo-dark.svg");
        EXPECT_EQ (drawing::readRect (logo["bounds"]), rectOf ("[30, 12, 272, 50]"));
        EXPECT_EQ (logo["fit"].toString(), "contain");
        EXPECT_EQ (logo["position"].toString(), "0% 50%");
    }
}

TEST (StringsFace, HasFiveReadoutsBesideThePresetNameAndTheSearchPlaceholder)
{
    StringsRig rig;
    std::vector<juce::var> readouts;
    int others = 0;
    // Sorts the texts marked as readouts into two groups. The preset name is known by its owner
    // and the search placeholder by its class; what remains must be the four mix levels and the
    // octave, in scene order.
    for (const auto& t : *themeNode ("dark")["texts"].getArray())
        if ((bool) t["readout"])
        {
            const auto owner = t["owner"].toString();
            if (owner.endsWith ("choose-preset") || t["class"].toString().contains ("inst-search"))
                ++others;
            else
                readouts.push_back (t);
        }
    EXPECT_EQ (others, 2);
    ASSERT_EQ (readouts.size(), 5u);
    rig.set ("mixviolas", -2.5f);
    // Shows the rounding to one decimal: -12.34 must read "-12.3 dB". The octave, set next, is
    // shown as a whole number without a unit.
    rig.set ("mixcelli", -12.34f);
    rig.set ("octave", -1.0f);
    juce::StringArray shown;
    for (const auto& t : readouts)
        shown.add (readoutText (*rig.editor, t));
    EXPECT_EQ (shown.joinIntoString ("|"), "0.0 dB|-2.5 dB|-12.3 dB|0.0 dB|-1");
}

TEST (StringsFace, ConditionsReadTheirParametersAndTheEditorsOwnValues)
{
    StringsRig rig;
    const auto description = rig.editor->describeParameters();
    for (const auto* p :
         { "category", "articulation", "playmode", "voices", "spacetype", "compare", "motionrate",
           "motionpattern", "spaceroom", "motionrun", "motionsync", "source1enabled", "source5enabled" })
        EXPECT_TRUE (description.contains (juce::String (p) + "=")) << p;
    // Twelve is the value for no category filter. The closing semicolon is part of the search, so
    // that a longer number beginning with 12 could not pass.
    EXPECT_TRUE (description.contains ("category=12;")) << description;
    // Compare and category are not sound parameters but states the editor keeps. The scene's
    // conditions read them through the same call as real parameters, with 0 for slot A and 1 for
    // slot B.
    EXPECT_EQ (rig.editor->conditionValue ("compare"), 0);
    rig.click ("strings.unmapped.compare-b");
    EXPECT_EQ (rig.editor->conditionValue ("compare"), 1);
    rig.set ("spaceroom", 3.0f);
    EXPECT_EQ (rig.editor->conditionValue ("spaceroom"), 3);
}

// ---------------------------------------------------------------------------------------------
TEST (StringsEditor, StepsAndWrapsTheRoomAndPatternAndHoldsTheOctave)
{
    StringsRig rig;
    struct Case
    {
        const char* target;
        const char* parameter;
        float before, after;
    };
    // The room has five choices and the pattern six, and both wrap: next from room 4 gives 0,
    // previous from pattern 0 gives 5. The octave stops at its ends instead, so up from 2 stays at
    // 2 and down from -2 stays at -2. The remaining rows choose a value directly or switch one
    // over.
    const Case cases[] = {
        { "strings.parameter.spaceroom.next", "spaceroom", 4, 0 },
        { "strings.parameter.spaceroom.previous", "spaceroom", 0, 4 },
        { "strings.parameter.motionpattern.previous", "motionpattern", 0, 5 },
        { "strings.parameter.motionpattern.next", "motionpattern", 2, 3 },
        { "strings.parameter.octave.up", "octave", 2, 2 },
        { "strings.parameter.octave.up", "octave", 0, 1 },
        { "strings.parameter.octave.down", "octave", -2, -2 },
        { "strings.parameter.octave.down", "octave", 1, 0 },
        { "strings.parameter.articulation.3", "articulation", 0, 3 },
        { "strings.parameter.playmode.2", "playmode", 1, 2 },
        { "strings.parameter.spacetype.3", "spacetype", 0, 3 },
        { "strings.parameter.motionrun.play", "motionrun", 0, 1 },
        { "strings.parameter.motionrun.stop", "motionrun", 1, 0 },
        { "strings.parameter.motionsync.control", "motionsync", 0, 1 },
        { "strings.parameter.motionsync.control", "motionsync", 1, 0 },
        { "strings.parameter.source4enabled.control", "source4enabled", 1, 0 },
    };
    for (const auto& c : cases)
    {
        rig.set (c.parameter, c.before);
        // Made after the starting value is set, so that the log holds just what the click causes.
        GestureLog log (*rig.processor);
        rig.click (c.target);
        EXPECT_EQ (rig.value (c.parameter), c.after) << c.target << " from " << c.before;
        // This also holds for the octave clicks at 2 and -2 that change nothing: a click opens and
        // closes a gesture even when the value stays where it is.
        ASSERT_FALSE (log.events.empty()) << c.target;
        EXPECT_EQ (log.events.front(), juce::String ("begin ") + c.parameter) << c.target;
        EXPECT_EQ (log.events.back(), juce::String ("end ") + c.parameter) << c.target;
    }
    const auto room = dynamic_cast<juce::AudioParameterChoice*> (
        rig.processor->parameterState().getParameter ("spaceroom"));
    ASSERT_NE (room, nullptr);
    rig.set ("spaceroom", 4.0f);
    EXPECT_EQ (room->getCurrentChoiceName(), "Chamber");
    // Wraps from index 4 to index 0, checked here by name as well, so that a reordered list of
    // rooms would be noticed.
    rig.click ("strings.parameter.spaceroom.next");
    EXPECT_EQ (room->getCurrentChoiceName(), "Scoring Stage");
}

TEST (StringsEditor, MenusOpenAtTheTargetsOwnWidthAndSetTheChoice)
{
    StringsRig rig;
    for (const auto* label : { "Voices", "Voices in the mix" })
    {
        // Both targets have the same id, and the label decides which one is found. They must open
        // the same menu, each at its own width of 112 or 178.
        auto* t = rig.find ("strings.parameter.voices.control", label);
        ASSERT_NE (t, nullptr) << label;
        t->action();
        // On the second pass this count holds only because answer() has taken the first menu away.
        ASSERT_EQ (rig.shown.size(), 1u);
        EXPECT_EQ (menuItems (rig.shown.back().request.menu), "Auto|1|2|3|4|6|8|12|16");
        EXPECT_EQ (rig.shown.back().anchor, t);
        EXPECT_EQ (rig.shown.back().minimumWidth, t->getWidth());
        EXPECT_EQ (rig.shown.back().minimumWidth, juce::String (label) == "Voices" ? 112 : 178);
        // Menu results count from 1, since JUCE reports 0 for a dismissed menu. Item 6 is the
        // entry "6", the sixth in the list, and so it sets choice index 5. The value of the
        // parameter is this index, not the number of voices.
        rig.answer (6);
        EXPECT_EQ (rig.value ("voices"), 5.0f);
        rig.set ("voices", 0.0f);
    }
    struct Case
    {
        const char* target;
        const char* items;
    };
    const Case menus[] = {
        { "strings.parameter.spaceroom.control", "Scoring Stage|Concert Hall|Cathedral|Studio|Chamber" },
        { "strings.parameter.motionrate.control", "1/4|1/8|1/16|1/32" },
        { "strings.parameter.motionpattern.control",
          "String Ostinato 01|String Ostinato 02|Driving Eighths|Syncopated Pulse|Long Swells|Staccato Run" },
        { "strings.unmapped.stage-options",
          "All sections on|All sections off|Violins only|Violas only|Celli only|Basses only" },
        { "strings.unmapped.articulation-options", "Reset to Sustain" },
        { "strings.unmapped.play-mode-options", "Reset Play Mode and Voices|Octave back to 0" },
        { "strings.unmapped.mix-options", "Reset levels" },
        { "strings.unmapped.space-options", "Reset Space" },
        { "strings.unmapped.motion-options", "Follow the host's tempo|Reset motion" },
        { "strings.unmapped.pattern-options", "Reset this pattern|Clear the steps|All steps on|Randomise" },
        { "strings.unmapped.preset-options",
          "Choose preset...|Save preset as...|Compare A|Compare B|Copy to the other slot|Undo|Redo" },
    };
    for (const auto& m : menus)
    {
        rig.shown.clear();
        rig.click (m.target);
        ASSERT_EQ (rig.shown.size(), 1u) << m.target;
        EXPECT_EQ (menuItems (rig.shown.back().request.menu), m.items) << m.target;
    }
    // A dismissed menu changes nothing.
    rig.shown.clear();
    rig.click ("strings.parameter.spaceroom.control");
    // Zero is what a dismissed menu reports. Taken as an item it would mean choice index -1, so it
    // has to be caught before the index is worked out.
    rig.answer (0);
    EXPECT_EQ (rig.value ("spaceroom"), 0.0f);
}

TEST (StringsEditor, OptionMenusSetSourcesOneGestureEachAndReset)
{
    StringsRig rig;
    GestureLog log (*rig.processor);
    rig.click ("strings.unmapped.stage-options");
    // Violins fill sources 1 and 2, which is why the check splits at 2: those read 1, and sources
    // 3 to 5 read 0.
    rig.answer (3); // Violins only
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ (rig.value ("source" + juce::String (s) + "enabled"), s <= 2 ? 1.0f : 0.0f) << s;
    // Checks that the gestures follow one another without overlap. Each end must name the begin
    // that came last, and the five begins must come in source order, so a host can record every
    // section as a change of its own.
    std::vector<juce::String> begins;
    for (const auto& e : log.events)
    {
        if (e.startsWith ("begin "))
            begins.push_back (e.substring (6));
        else if (e.startsWith ("end "))
        {
            EXPECT_EQ (e.substring (4), begins.back());
        }
    }
    EXPECT_EQ (begins, (std::vector<juce::String> { "source1enabled", "source2enabled", "source3enabled",
                                                    "source4enabled", "source5enabled" }));

    rig.set ("spacetype", 3.0f);
    rig.set ("spacemix", 80.0f);
    rig.set ("mixcelli", -20.0f);
    rig.click ("strings.unmapped.space-options");
    rig.answer (1);
    rig.click ("strings.unmapped.mix-options");
    rig.answer (1);
    // Parameters hold their default in the normalised range from 0 to 1, while rig.value gives
    // real units. The conversion puts both on the same scale.
    const auto defaultOf = [&rig] (const char* id)
    {
        auto* p = rig.processor->parameterState().getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    };
    for (const auto* id : { "spacetype", "spacemix", "mixcelli" })
        EXPECT_EQ (rig.value (id), defaultOf (id)) << id;
    // Guards the checks above: if a default were ever changed to the value set before the reset,
    // the reset would seem to work without doing anything.
    EXPECT_NE (defaultOf ("spacetype"), 3.0f);
    EXPECT_NE (defaultOf ("spacemix"), 80.0f);
    EXPECT_NE (defaultOf ("mixcelli"), -20.0f);

    // The pattern menu acts on the pattern shown when it opened.
    rig.set ("motionpattern", 2.0f);
    rig.click ("strings.unmapped.pattern-options");
    // The switch falls between opening the menu and answering it. A handler that read the pattern
    // only when answered would clear pattern 0, whose first step starts at 90 percent, and the
    // last check would fail.
    rig.set ("motionpattern", 0.0f);
    rig.answer (2); // Clear the steps
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (rig.processor->motionStep (2, i), 0.0f) << i;
    EXPECT_GT (rig.processor->motionStep (0, 0), 0.0f);
}

TEST (StringsEditor, CategoriesFilterAndASecondClickClears)
{
    StringsRig rig;
    const auto before = rig.processor->presetLibrary().current;
    rig.click ("strings.unmapped.preset-category-pizzicato");
    EXPECT_EQ (rig.editor->categoryFilter(), "Pizzicato");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 6);
    // The visible list holds indices into the library's entries, not the entries themselves, so a
    // filter changes what can be browsed and leaves the library's order alone.
    for (const auto index : rig.editor->visiblePresets())
        EXPECT_EQ (rig.processor->presetLibrary().entries[(std::size_t) index].category, "Pizzicato");
    // Filtering must not load a preset. The current one stays, even if the filter hides it.
    EXPECT_EQ (rig.processor->presetLibrary().current, before);
    // Choosing another category replaces the filter; only a second click on the active one clears
    // it. The target id is spelt "favorites" while the filter is named "Favourites", so one cannot
    // be formed from the other.
    rig.click ("strings.unmapped.preset-category-favorites");
    EXPECT_EQ (rig.editor->categoryFilter(), "Favourites");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 11);
    rig.click ("strings.unmapped.preset-category-favorites");
    EXPECT_EQ (rig.editor->categoryFilter(), "");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 12);
}

TEST (StringsEditor, PresetTargetsBrowseSaveCompareAndMarkFavourites)
{
    StringsRig rig;
    auto& library = rig.processor->presetLibrary();
    rig.click ("strings.unmapped.next-preset");
    const auto visible = rig.editor->visiblePresets();
    ASSERT_FALSE (visible.empty());
    // The first step forward from a fresh start lands on the first visible preset. The step back
    // that follows then wraps to the last one.
    EXPECT_EQ (library.current, visible.front());
    EXPECT_EQ (rig.editor->shownPresetName(), library.currentName());
    rig.click ("strings.unmapped.previous-preset");
    EXPECT_EQ (library.current, visible.back());

    rig.click ("strings.unmapped.favourite-preset");
    EXPECT_TRUE (library.isFavourite (library.current));
    rig.click ("strings.unmapped.favourite-preset");
    EXPECT_FALSE (library.isFavourite (library.current));

    rig.click ("strings.unmapped.choose-preset");
    ASSERT_EQ (rig.shown.size(), 1u);
    EXPECT_GT (rig.shown.back().request.menu.getNumItems(), 0);
    rig.shown.clear();

    int saves = 0;
    // Replaces the editor's save step with a counter, so that the test opens no dialog and writes
    // no preset. The completion callback is ignored, which means that nothing after a finished
    // save is tested here.
    rig.editor->saves = [&saves] (juce::Component&, presets::PresetLibrary&, std::function<void()>)
    { ++saves; };
    rig.click ("strings.unmapped.save-preset");
    EXPECT_EQ (saves, 1);

    // Compare B keeps its own values; copying A into it brings them back.
    rig.set ("vibrato", 10.0f);
    rig.click ("strings.unmapped.compare-b");
    EXPECT_EQ (rig.editor->conditionValue ("compare"), 1);
    rig.set ("vibrato", 90.0f);
    rig.click ("strings.unmapped.compare-a");
    EXPECT_EQ (rig.editor->conditionValue ("compare"), 0);
    EXPECT_EQ (rig.value ("vibrato"), 10.0f);
    // Slot A is active with a vibrato of 10, so the copy overwrites the 90 that was left in slot
    // B. Without it the next switch to B would bring back 90.
    rig.click ("strings.unmapped.copy-to-other-slot");
    rig.click ("strings.unmapped.compare-b");
    EXPECT_EQ (rig.value ("vibrato"), 10.0f);

    // A JUCE component can take the keyboard focus only while it is showing, so the editor needs a
    // window before the search target is clicked.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    rig.click ("strings.unmapped.preset-search");
    EXPECT_TRUE (rig.editor->search().hasKeyboardFocus (false));
}

TEST (StringsEditor, UnconnectedTargetsStayDisabledAndThePageTabsSwitch)
{
    StringsRig rig;
    for (const auto* id :
         { "engine-page", "artics-page", "motion-page", "corvane-daw", "stage-view-orchestral-seating",
           "stage-view-section-view", "stage-view-mixer-view" })
    {
        auto* t = rig.find ("strings.unmapped." + juce::String (id));
        ASSERT_NE (t, nullptr) << id;
        // Both are checked because they are separate: the action is an empty function, and the
        // component itself is disabled.
        EXPECT_FALSE (t->action) << id;
        EXPECT_FALSE (t->isEnabled()) << id;
        EXPECT_EQ (t->getTooltip(), "Not connected yet") << id;
    }
    auto* next = rig.find ("strings.unmapped.next-preset");
    ASSERT_NE (next, nullptr);
    EXPECT_TRUE (next->isEnabled());
    EXPECT_EQ (next->getTooltip(), "Next preset");

    rig.click ("strings.unmapped.fx-page");
    EXPECT_EQ (rig.editor->pages().current, 4);
    rig.click ("strings.unmapped.settings-page");
    EXPECT_EQ (rig.editor->pages().current, 5);
    rig.click ("strings.unmapped.library");
    EXPECT_EQ (rig.editor->pages().current, 0);
    EXPECT_EQ (rig.editor->search().getComponentID(), "strings.preset.search");
    EXPECT_EQ (rig.editor->search().getTextToShowWhenEmpty(), "Search presets");
}

// ---------------------------------------------------------------------------------------------
/** A mouse event at a whole-number point of the component. */
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at, bool dragged = false)
{
    // The same point is passed as the position and as the place where the button went down, so
    // even an event marked as dragged reports no distance from its start. It therefore suits
    // widgets that work from the pointer's position, not ones that add up an offset.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at,
                             now, 1, dragged);
}

TEST (StringsPad, SetsMotionAndIntensityRoundedAndClamped)
{
    StringsRig rig;
    auto* pad = rig.widget<Pad>();
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (pad->getComponentID(), "strings.parameter.emotion.control");
    EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (845, 706, 188, 146));
    EXPECT_EQ (pad->getTooltip(), "Emotion: Motion across, Intensity up");

    // The log spans one press, two drags and one release. Each of the two parameters must show
    // exactly one begin and one end in that time, so the gesture stays open across the drags
    // instead of being reopened by each.
    GestureLog log (*rig.processor);
    pad->mouseDown (eventAt (*pad, { 63.0f, 73.0f }));
    // The pad is 188 wide and 146 high. A press at x 63 gives 63 / 188 = 33.51 percent, rounded to
    // 33.5. Height counts from the bottom, and y 73 is half of 146, so the intensity is 50.
    EXPECT_FLOAT_EQ (rig.value ("emotionstill"), 33.5f);
    EXPECT_FLOAT_EQ (rig.value ("emotionsoft"), 50.0f);
    // Outside the pad both axes are held at their limits: right of and above it gives 100 and 100,
    // left of and below it gives 0 and 0.
    pad->mouseDrag (eventAt (*pad, { 400.0f, -50.0f }, true));
    EXPECT_EQ (rig.value ("emotionstill"), 100.0f);
    EXPECT_EQ (rig.value ("emotionsoft"), 100.0f);
    pad->mouseDrag (eventAt (*pad, { -20.0f, 300.0f }, true));
    EXPECT_EQ (rig.value ("emotionstill"), 0.0f);
    EXPECT_EQ (rig.value ("emotionsoft"), 0.0f);
    pad->mouseUp (eventAt (*pad, { -20.0f, 300.0f }, true));
    const auto count = [&log] (const juce::String& e)
    { return (int) std::count (log.events.begin(), log.events.end(), e); };
    EXPECT_EQ (log.events.front(), "begin emotionstill");
    for (const auto* id : { "emotionstill", "emotionsoft" })
    {
        EXPECT_EQ (count ("begin " + juce::String (id)), 1) << id;
        EXPECT_EQ (count ("end " + juce::String (id)), 1) << id;
    }

    struct Key
    {
        int code;
        float still, soft, wantStill, wantSoft;
    };
    // An arrow key moves one axis by 5 and holds it between 0 and 100: 98 goes up to 100, 2 goes
    // down to 0 and 97 goes right to 100. The third row shows that the axis that is not moved is
    // rounded as well, from 33.33 to 33.3.
    const Key keys[] = { { juce::KeyPress::upKey, 40, 98, 40, 100 },
                         { juce::KeyPress::downKey, 40, 2, 40, 0 },
                         { juce::KeyPress::leftKey, 40, 33.33f, 35, 33.3f },
                         { juce::KeyPress::rightKey, 97, 20, 100, 20 } };
    for (const auto& k : keys)
    {
        rig.set ("emotionstill", k.still);
        rig.set ("emotionsoft", k.soft);
        GestureLog keyLog (*rig.processor);
        EXPECT_TRUE (pad->keyPressed (juce::KeyPress (k.code)));
        EXPECT_NEAR (rig.value ("emotionstill"), k.wantStill, 1e-4f) << k.code;
        EXPECT_NEAR (rig.value ("emotionsoft"), k.wantSoft, 1e-4f) << k.code;
        // A key press wraps both parameters in a gesture, motion first and intensity last,
        // although the key moves only one of them.
        EXPECT_EQ (keyLog.events.front(), "begin emotionstill");
        EXPECT_EQ (keyLog.events.back(), "end emotionsoft");
    }
    // With the keyboard focus the pad rings itself in the value arc's colour.
    const auto arc = drawing::Scene::themeRole (stringsScene().root, "--value-arc");
    // Takes a new snapshot on each call and reads a pixel at the left border, halfway down, where
    // the focus ring runs. The same function can so be used before and after the focus is taken.
    const auto edge = [pad]
    { return pad->createComponentSnapshot (pad->getLocalBounds(), true, 1.0f).getPixelAt (1, 73); };
    EXPECT_FALSE (near (edge(), arc, 6));
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    pad->grabKeyboardFocus();
    ASSERT_TRUE (pad->hasKeyboardFocus (false));
    EXPECT_TRUE (near (edge(), arc, 6));
    // Keys the pad has no use for must return false; JUCE then offers them to the parent
    // components.
    EXPECT_FALSE (pad->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (pad->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (StringsSteps, ClickAndDragSetLevelsOfTheShownPattern)
{
    StringsRig rig;
    auto* steps = rig.widget<Steps>();
    ASSERT_NE (steps, nullptr);
    EXPECT_EQ (steps->getComponentID(), "strings.motion.steps");
    EXPECT_EQ (steps->getBounds(), juce::Rectangle<int> (1128, 783, 297, 97));
    // Sixteen cells share the width with fifteen gaps of 2 pixels, so a cell is 267 / 16 = 16.6875
    // wide and the next one starts 18.6875 further on. The centre of cell 1 is 18.6875 + 8.34, cut
    // to 27.
    const auto d = (297.0f - 30.0f) / 16.0f;
    const auto centre = [d] (int i) { return (float) (int) ((d + 2.0f) * (float) i + d / 2.0f); };

    rig.set ("motionpattern", 1.0f);
    // Cuts the first 16 numbers out of the text that holds the steps of the patterns, which is
    // pattern 0. Levels stand there in percent, so 90 means a step of 0.9.
    const auto firstPattern = [&rig]
    {
        auto levels = juce::StringArray::fromTokens (rig.processor->motionStepsText(), ",", "");
        levels.removeRange (16, levels.size());
        return levels.joinIntoString (",");
    };
    const auto pattern0 = firstPattern();
    struct Case
    {
        juce::Point<float> at;
        int step;
        float level;
    };
    // The points at 20, 40 and 60 lie on 1 - y / 80. At 77 that line would give 0.0375, yet 0 is
    // expected, so the foot of a cell counts as empty. Points above or below are held at 1 and 0,
    // and points beside the grid go to the nearest end: x 500 to step 15, x -10 to step 0.
    const Case cases[] = { { { centre (0), 0.0f }, 0, 1.0f },  { { centre (1), 77.0f }, 1, 0.0f },
                           { { centre (2), 40.0f }, 2, 0.5f }, { { centre (3), -30.0f }, 3, 1.0f },
                           { { centre (4), 90.0f }, 4, 0.0f }, { { 500.0f, 20.0f }, 15, 0.75f },
                           { { -10.0f, 60.0f }, 0, 0.25f } };
    for (const auto& c : cases)
    {
        steps->mouseDown (eventAt (*steps, c.at));
        EXPECT_NEAR (rig.processor->motionStep (1, c.step), c.level, 0.006f) << c.at.toString();
    }
    // A drag paints every crossed cell at the pointer's height.
    kit::testing::drag (*steps, { centre (5), 20.0f },
                        { { centre (6), 20.0f }, { centre (7), 20.0f }, { centre (8), 20.0f } });
    for (int i = 5; i <= 8; ++i)
        EXPECT_NEAR (rig.processor->motionStep (1, i), 0.75f, 0.006f) << i;
    // Pattern 0 was not touched; switching shows and edits it.
    EXPECT_EQ (pattern0, "90,22,35,62,25,40,90,22,20,62,30,40,20,90,30,62");
    EXPECT_EQ (firstPattern(), pattern0);
    rig.set ("motionpattern", 0.0f);
    steps->mouseDown (eventAt (*steps, { centre (9), 0.0f }));
    EXPECT_EQ (rig.processor->motionStep (0, 9), 1.0f);
}

TEST (StringsSteps, BarsTakeTheVibratoInkFromThirtyFiveToSeventyFive)
{
    StringsRig rig;
    auto* steps = rig.widget<Steps>();
    ASSERT_NE (steps, nullptr);
    // Tests both limits from either side. The vibrato ink starts at 0.35 and ends before 0.75, so
    // the first and the last of these levels take the expression ink.
    const float levels[] = { 0.34f, 0.35f, 0.74f, 0.75f };
    for (int i = 0; i < 4; ++i)
        rig.processor->setMotionStep (0, i, levels[i]);
    const auto image = steps->createComponentSnapshot (steps->getLocalBounds(), true, 1.0f);
    const auto d = (297.0f - 30.0f) / 16.0f;
    const auto expression = rig.editor->knobValueInk ("expression"),
               vibrato = rig.editor->knobValueInk ("vibrato");
    for (int i = 0; i < 4; ++i)
    {
        // Row 76 is near the foot of the bars, so even the shortest of the four covers it, and the
        // pixel shows the bar's ink and not the background.
        const auto pixel = image.getPixelAt ((int) ((d + 2.0f) * (float) i + d / 2.0f), 76);
        EXPECT_TRUE (near (pixel, i == 0 || i == 3 ? expression : vibrato, 3)) << levels[i];
    }
}

TEST (StringsKeyboard, UpperBlackKeysAndLowerWhiteKeysPlay)
{
    StringsRig rig;
    // A pack makes the note queue take events; without one the keyboard still picks its keys.
    auto* keys = rig.widget<Keyboard>();
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->getComponentID(), "strings.range.keyboard");
    EXPECT_EQ (keys->lowestKey(), 12);
    EXPECT_EQ (keys->highestKey(), 100);
    // The 52 white keys share the width evenly. Keys 12 to 100 are seven full octaves of seven
    // white keys, which makes 49, and three more: C, D and E.
    const auto kw = (float) keys->getWidth() / 52.0f;
    const auto h = (float) keys->getHeight();
    // C#0 (13) sits on the boundary after the first white key.
    EXPECT_EQ (keys->keyAt ({ kw, 0.59f * h }), 13);
    // The black keys end between 59 and 61 percent of the height. Below that, a point exactly on
    // the boundary belongs to the white key on its right, here D, which is 14; one pixel further
    // left it is C, which is 12.
    EXPECT_EQ (keys->keyAt ({ kw, 0.61f * h }), 14);
    EXPECT_EQ (keys->keyAt ({ kw - 1.0f, 0.9f * h }), 12);
    EXPECT_EQ (keys->keyAt ({ 51.5f * kw, 0.9f * h }), 100);
    keys->mouseDown (eventAt (*keys, { kw, 0.3f * h }));
    EXPECT_EQ (keys->pressedKey(), 13);
    // Two pixels past the boundary is still within the black key, so the pressed key must not
    // change. The next drag goes below the black keys and must move on to 14, and the release
    // leaves -1, which stands for no key.
    keys->mouseDrag (eventAt (*keys, { kw + 2.0f, 0.3f * h }, true));
    EXPECT_EQ (keys->pressedKey(), 13);
    keys->mouseDrag (eventAt (*keys, { kw * 1.5f, 0.8f * h }, true));
    EXPECT_EQ (keys->pressedKey(), 14);
    keys->mouseUp (eventAt (*keys, { kw * 1.5f, 0.8f * h }, true));
    EXPECT_EQ (keys->pressedKey(), -1);
}

TEST (StringsWheels, ThePitchWheelSpringsBackToMidTravel)
{
    StringsRig rig;
    Wheel* pitch = nullptr;
    Wheel* mod = nullptr;
    // Both wheels have the same type and differ only in isPitch(), which picks the pointer that is
    // assigned.
    for (auto& d : rig.editor->displayList())
        if (auto* w = dynamic_cast<Wheel*> (d.get()))
            (w->isPitch() ? pitch : mod) = w;
    ASSERT_NE (pitch, nullptr);
    ASSERT_NE (mod, nullptr);
    EXPECT_EQ (pitch->getTooltip(), "Pitch wheel");
    EXPECT_EQ (mod->getTooltip(), "Modulation wheel (deepens the vibrato)");
    const auto h = pitch->getHeight();
    // The wheel's travel leaves 6 pixels free at each end, so y 6 is the very top. That is 16383,
    // the largest 14-bit pitch bend value in MIDI; the release puts it back to 8192, the centre.
    pitch->mouseDown (eventAt (*pitch, { 10.0f, 6.0f }));
    EXPECT_EQ (rig.processor->screenPitchWheel(), 16383);
    pitch->mouseUp (eventAt (*pitch, { 10.0f, 6.0f }));
    EXPECT_EQ (rig.processor->screenPitchWheel(), 8192);
    mod->mouseDown (eventAt (*mod, { 10.0f, (float) h - 6.0f }));
    mod->mouseUp (eventAt (*mod, { 10.0f, (float) h - 6.0f }));
    // Unlike the pitch wheel, the modulation wheel keeps its place. Both its values are read after
    // the button is released: 0 at the bottom and 127 at the top.
    EXPECT_EQ (rig.processor->modulationWheel(), 0);
    mod->mouseDown (eventAt (*mod, { 10.0f, 6.0f }));
    mod->mouseUp (eventAt (*mod, { 10.0f, 6.0f }));
    EXPECT_EQ (rig.processor->modulationWheel(), 127);

    // At rest the thumb's centre is at mid-travel: 6 + f / 2 with f = h - 12.
    const auto ink = rig.editor->knobValueInk ("expression");
    const auto image = pitch->createComponentSnapshot (pitch->getLocalBounds(), true, 1.0f);
    const auto middle = 6 + (h - 12) / 2;
    EXPECT_TRUE (near (image.getPixelAt (pitch->getWidth() / 2, middle), ink, 40));
    // The rows 4 pixels above and below must not show the ink. This keeps the thumb narrow and
    // would also catch one that is drawn a few pixels off the middle.
    EXPECT_FALSE (near (image.getPixelAt (pitch->getWidth() / 2, middle + 4), ink, 40));
    EXPECT_FALSE (near (image.getPixelAt (pitch->getWidth() / 2, middle - 4), ink, 40));
}

TEST (StringsSliders, FadersTakeTheirSectionInkAndReturnToTheDefault)
{
    StringsRig rig;
    const char* inks[] = { "expression", "vibrato", "bownoise", "dynamics" };
    const char* faders[] = { "mixviolins", "mixviolas", "mixcelli", "mixbasses" };
    for (int i = 0; i < 4; ++i)
    {
        auto* live = rig.slider (faders[i]);
        ASSERT_NE (live, nullptr) << faders[i];
        EXPECT_TRUE (live->control().isVertical());
        // The inks are paired by section: violins with expression, violas with vibrato, celli with
        // bow noise and basses with dynamics. The pixel tests look for the same colours in the
        // faders.
        EXPECT_EQ (live->sliderLook().sectionInk(), rig.editor->knobValueInk (inks[i])) << faders[i];
        EXPECT_TRUE (live->control().isDoubleClickReturnEnabled());
        EXPECT_EQ (live->control().getDoubleClickReturnValue(), 0.0);
    }
    auto* character = rig.slider ("character");
    ASSERT_NE (character, nullptr);
    EXPECT_TRUE (character->control().isHorizontal());

    // At the bottom of the range the thumb straddles the bottom edge: its upper half shows.
    auto* violas = rig.slider ("mixviolas");
    rig.set ("mixviolas", -60.0f);
    // The parameter and the control are both set by hand, because no refresh runs between here and
    // the snapshot.
    violas->control().setValue (-60.0, juce::sendNotificationSync);
    const auto image = violas->createComponentSnapshot (violas->getLocalBounds(), true, 1.0f);
    const auto raised = drawing::Scene::themeRole (stringsScene().root, "--raised");
    const auto h = violas->getHeight();
    EXPECT_TRUE (near (image.getPixelAt (4, h - 4), raised, 3));
    EXPECT_FALSE (near (image.getPixelAt (4, h - 12), raised, 3));

    // A double-click through the slider's own handling returns the default.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto& slider = violas->control();
    const juce::MouseEvent event (source, { 17.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider,
                                  &slider, now, { 17.0f, 20.0f }, now, 2, false);
    // Called directly with an event that carries a click count of 2. The return value enabled on
    // the slider, 0 dB, must take the place of the -60 set above.
    slider.mouseDoubleClick (event);
    rig.editor->refresh();
    EXPECT_EQ (rig.value ("mixviolas"), 0.0f);
}

// ---------------------------------------------------------------------------------------------
TEST (StringsSpacePage, DescribesTheFourTypesTheRoomAndTheWidth)
{
    const auto rack = spaceDescription();
    EXPECT_EQ (rack.title, "Space");
    EXPECT_TRUE (rack.rackPowerId.isEmpty());
    EXPECT_EQ (rack.stageParamId, "spacetype");
    EXPECT_EQ (rack.nativeBody, juce::Rectangle<int> (135, 84, 791, 514));
    EXPECT_FALSE (rack.preview);
    EXPECT_TRUE (rack.showPowerInSummary);
    EXPECT_FALSE (rack.stacked);
    EXPECT_EQ (rack.globalTitle, "Global");
    EXPECT_EQ (rack.globalSelectorLabel, "Room");
    EXPECT_EQ (rack.globalSelectorId, "spaceroom");
    ASSERT_EQ (rack.rows.size(), 4u);
    const char* labels[] = { "Hall", "Room", "Delay", "Shimmer" };
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& stage = rack.rows[i];
        EXPECT_EQ (stage.label, labels[i]);
        // The stages have no power switch and no type list of their own. The choice of stage, held
        // in "spacetype", already says which one is heard.
        EXPECT_TRUE (stage.powerId.isEmpty() && stage.typeId.isEmpty());
        EXPECT_EQ (stage.typeLabel, "Space type");
        ASSERT_EQ (stage.knobs.size(), 4u);
        // Each stage starts with the same pre-delay and ends with the same mix parameter, so these
        // settings carry over when another space type is chosen.
        EXPECT_EQ (stage.knobs[0].id, "spacepredelay");
        EXPECT_EQ (stage.knobs[3].id, "spacemix");
    }
    const auto& knobs = rack.rows[0].knobs;
    // Values are rounded, not cut: 49.6 becomes 50. A value exactly halfway goes to the even
    // number, so 50.5 gives 50 and 12.5 gives 12.
    EXPECT_EQ (knobs[0].formatter (49.6f), "50 ms");
    EXPECT_EQ (knobs[0].formatter (50.5f), "50 ms");
    EXPECT_EQ (knobs[3].formatter (37.4f), "37%");
    EXPECT_EQ (knobs[1].formatter (12.5f), "12%");
    ASSERT_EQ (rack.globalKnobs.size(), 1u);
    EXPECT_EQ (rack.globalKnobs[0].id, "width");
    EXPECT_EQ (rack.globalKnobs[0].formatter (100.0f), "100%");
}

TEST (StringsSpacePage, ThePageAndTheFaceShareTheSpaceType)
{
    StringsRig rig;
    rig.click ("strings.unmapped.fx-page");
    ASSERT_EQ (rig.editor->pages().current, 4);
    plugin::FxRackPage* page = nullptr;
    // The page is a child of the face, not of the editor. The visibility test picks the rack that
    // is open now, should the face hold others of the same type.
    for (auto* child : rig.editor->face().getChildren())
        if (auto* p = dynamic_cast<plugin::FxRackPage*> (child); p != nullptr && p->isVisible())
            page = p;
    ASSERT_NE (page, nullptr);
    page->setChoice ("spacetype", 2);
    EXPECT_EQ (rig.value ("spacetype"), 2.0f);
    EXPECT_EQ (rig.editor->conditionValue ("spacetype"), 2);
    rig.click ("strings.parameter.spacetype.3");
    // The click on the face changes only the parameter. The refresh then brings the new type to
    // the page, so the selected stage is read after it.
    rig.editor->refresh();
    EXPECT_EQ (page->selectedStageIndex(), 3);
}

// ---------------------------------------------------------------------------------------------
TEST (StringsEditor, IdleRefreshPaintsNothingAndTheStepsRepaintOnAStepChange)
{
    // Declared first, so that it is in place before the processor is built and is taken down after
    // it.
    OwnPresetFolder presets;
    fixtures::LoadedStrings s ({ 1 }, 48000.0, 512);
    ASSERT_TRUE (s.loaded);
    Editor editor (*s.strings);
    // Refresh returns whether something changed. A new editor already shows the present state, so
    // even the first call has nothing to do; after a change one call returns true and the next one
    // false.
    EXPECT_FALSE (editor.refresh());
    EXPECT_FALSE (editor.refresh());
    fixtures::set (*s.strings, "motionrun", 1.0f);
    fixtures::set (*s.strings, "motionrate", 2.0f);
    EXPECT_TRUE (editor.refresh());
    EXPECT_FALSE (editor.refresh());
    // The step moves with the audio; the face follows once, then stays idle.
    const auto before = s.strings->currentMotionStep();
    // The limit of 20 blocks keeps a stuck sequencer from hanging the test. It is 20 * 512 = 10240
    // samples, or about 213 ms at 48 kHz; a sixteenth at 120 beats per minute, for example, lasts
    // 125 ms.
    for (int i = 0; i < 20 && s.strings->currentMotionStep() == before; ++i)
        s.render (512);
    ASSERT_NE (s.strings->currentMotionStep(), before);
    EXPECT_TRUE (editor.refresh());
    EXPECT_FALSE (editor.refresh());
}

// ---------------------------------------------------------------------------------------------
struct FaceView
{
    juce::Image image;
    float scale;
    // Where the top left corner of the design lies in the image, in image pixels. It differs from
    // zero when the window's shape leaves a margin around the face.
    juce::Point<float> origin;

    juce::Rectangle<int> map (juce::Rectangle<float> design) const
    {
        // Grows to whole pixels so that no edge is lost, then clips to the image. The brand box
        // needs the clipping, as it starts at y -1, and the loops in count() and extent() rely on
        // it to stay inside the image.
        return (design * scale + origin).getSmallestIntegerContainer().getIntersection (image.getBounds());
    }
    juce::Colour at (juce::Point<float> design) const
    {
        const auto p = design * scale + origin;
        return image.getPixelAt ((int) p.x, (int) p.y);
    }
    int count (juce::Rectangle<float> design, juce::Colour colour, int tolerance) const
    {
        const auto area = map (design);
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
    /** The leftmost and rightmost design x where the colour shows in the area. */
    juce::Range<float> extent (juce::Rectangle<float> design, juce::Colour colour, int tolerance) const
    {
        const auto area = map (design);
        // The limits start out crossed. If no pixel matches, low stays at the right edge and high
        // at the left one, and the juce::Range built from them is empty and sits at the right
        // edge.
        int low = area.getRight(), high = area.getX();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                {
                    low = std::min (low, x);
                    high = std::max (high, x);
                }
        return { ((float) low - origin.x) / scale, ((float) high - origin.x) / scale };
    }
};

FaceView viewOf (Editor& editor)
{
    // The face keeps its shape and is centred in the window. At 933 by 700 the scale is 933 / 1448
    // = 0.6443, the face is 699.75 high, and the origin lies 0.125 pixels down.
    const auto s = editor.faceScale();
    return { editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f),
             s,
             { ((float) editor.getWidth() - 1448.0f * s) / 2.0f,
               ((float) editor.getHeight() - 1086.0f * s) / 2.0f } };
}

class StringsFacePixels : public ::testing::TestWithParam<std::tuple<tokens::Theme, juce::Point<int>>>
{
};

TEST_P (StringsFacePixels, TitlesPadStepsFadersAndKeyboardInTheirInks)
{
    const auto [theme, size] = GetParam();
    StringsRig rig (theme);
    rig.editor->setSize (size.x, size.y);
    EXPECT_NEAR (rig.editor->faceScale(), (float) size.x / 1448.0f, 1e-4f);
    if (size.x == 600)
    {
        EXPECT_NEAR (rig.editor->faceScale(), 0.41436f, 1e-4f);
    }
    const auto where =
        juce::String (tokens::themeId (theme)) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
    const auto& root = stringsScene().root;
    const auto ink = drawing::Scene::themeRole (root, "--kit-value-ink");
    const auto text = drawing::Scene::themeRole (root, "--text");

    // A lit key, a set fader and a pattern step so each section ink shows.
    rig.set ("mixviolins", 0.0f);
    rig.set ("mixbasses", 0.0f);
    // Must come after the values are set and before the snapshot, so that the picture shows them.
    rig.editor->refresh();
    const auto view = viewOf (*rig.editor);
    saveArtifact (view.image, "strings-face-" + where);
    const auto tolerance = 16;

    // The brand: "q" in the value ink, "Strings" in the text colour, the pair centred in its box.
    const juce::Rectangle<float> brand (559, -1, 330, 36);
    const auto q = view.extent (brand, ink, tolerance);
    const auto word = view.extent (brand, text, tolerance);
    EXPECT_LT (q.getStart(), word.getStart()) << where;
    EXPECT_LT (q.getEnd(), word.getStart() + 4.0f) << where;
    // The box is 330 wide from x 559, so its middle is 724. The pair is measured from the left end
    // of the "q" to the right end of the word.
    EXPECT_NEAR ((q.getStart() + word.getEnd()) / 2.0f, 559.0f + 165.0f, 6.0f) << where;
    // The foot title: right-aligned to its box's right edge.
    const juce::Rectangle<float> foot (1291.75f, 979, 148.25f, 44);
    const auto footWord = view.extent (foot, text, tolerance);
    const auto footQ = view.extent (foot, ink, tolerance);
    // The box ends at 1291.75 + 148.25 = 1440, and the word has to end there within 5 design
    // pixels.
    EXPECT_NEAR (footWord.getEnd(), 1440.0f, 5.0f) << where;
    EXPECT_LT (footQ.getStart(), footWord.getStart()) << where;

    // The pad's glow around the puck in the expression ink, the steps and faders in their inks,
    // the keyboard's bands over white keys.
    const auto puck = juce::Point<float> (845.0f + 1.88f * rig.value ("emotionstill"),
                                          706.0f + 1.46f * (100.0f - rig.value ("emotionsoft")));
    // The puck's centre reverses the pad's mouse mapping: one percent is 1.88 pixels across and
    // 1.46 pixels up. A motion of 33.5 lies 62.98 pixels from the left edge, next to the press at
    // 63 in the pad test. The puck itself is filled with the raised colour.
    EXPECT_TRUE (near (view.at (puck), drawing::Scene::themeRole (root, "--raised"), 6)) << where;
    const auto surface = drawing::Scene::themeRole (root, "--surface");
    const auto glow = view.at ({ 845.0f + 0.8f * 188.0f, 706.0f + 0.3f * 146.0f });
    EXPECT_FALSE (near (glow, surface, 8)) << where << " the vibrato glow shows at the right";
    EXPECT_GT (view.count ({ 1128, 783, 297, 80 }, rig.editor->knobValueInk ("expression"), 10), 20) << where;
    // A strip 6 pixels wide that starts 14 pixels inside the fader's bounds, at 1143 + 14 = 1157.
    // The basses fader is read at the same offset, 1374 + 14 = 1388.
    EXPECT_GT (view.count ({ 1157, 180, 6, 100 }, rig.editor->knobValueInk ("expression"), 10), 5) << where;
    EXPECT_GT (view.count ({ 1388, 180, 6, 100 }, rig.editor->knobValueInk ("dynamics"), 10), 5) << where;
    const auto white = juce::Colour (255, 253, 248);
    // Reads a white key by its number from the left; adding .5 gives its middle. Row 1055 is 68 of
    // 76 pixels down the keyboard and so below the black keys. 16.5 is key 40, 29.5 is key 62 and
    // 8.5 is key 26, which has no band and must stay plain white.
    const auto band = [&] (float whiteKeys) {
        return view.at ({ 173.0f + whiteKeys * 935.0f / 52.0f, 1055.0f });
    };
    EXPECT_TRUE (
        near (band (16.5f), white.interpolatedWith (rig.editor->knobValueInk ("expression"), 0.28f), 14))
        << where;
    EXPECT_TRUE (
        near (band (29.5f), white.interpolatedWith (rig.editor->knobValueInk ("bownoise"), 0.28f), 14))
        << where;
    EXPECT_TRUE (near (band (8.5f), white, 4)) << where;

    // The Space page over the face, with the strip beside the header blanked in the rack colour.
    rig.click ("strings.unmapped.fx-page");
    rig.editor->refresh();
    const auto page = viewOf (*rig.editor);
    saveArtifact (page.image, "strings-space-" + where);
    const juce::Rectangle<float> strip (1120, 85, 310, 40);
    // The area is counted in image pixels, so the shares below mean the same at both window sizes.
    const auto area = page.map (strip).getWidth() * page.map (strip).getHeight();
    EXPECT_GT (page.count (strip, plugin::rackColours()[0], 2), area * 9 / 10) << where;
    // Measured on the snapshot taken before the page was opened. It shows that the rack colour
    // came with the page and did not fill the strip already.
    EXPECT_LT (view.count (strip, plugin::rackColours()[0], 2), area / 2) << where;
}

// Runs the test six times, for three themes at two sizes. The smaller size is the least the editor
// allows, where the scale is 0.41436.
INSTANTIATE_TEST_SUITE_P (
    ThemesAndSizes, StringsFacePixels,
    ::testing::Combine (::testing::Values (tokens::Theme (0), tokens::Theme (1), tokens::Theme (2)),
                        ::testing::Values (juce::Point<int> (933, 700), juce::Point<int> (600, 450))));

TEST (StringsEditor, OpensAndClosesWhileAudioRuns)
{
    orchestral::testing::openAndCloseWhileAudioRuns<Processor> ({ 933, 700 });

    OwnPresetFolder presets;
    fixtures::LoadedStrings s ({ 1 }, 48000.0, 256);
    ASSERT_TRUE (s.loaded);
    s.strings->capture = false;
    fixtures::set (*s.strings, "motionrun", 1.0f);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            while (running.load())
            {
                s.render (256, fixtures::midiOf ({ { 0, 60, 100 } }));
                blocks.fetch_add (1);
            }
        });
    for (int i = 0; i < 3; ++i)
    {
        // In JUCE this call hands back the active editor if there is one, so each round must sign
        // the old editor off to get a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (s.strings->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        dynamic_cast<Editor&> (*editor).refresh();
        // Has to come before the unique_ptr deletes the editor at the end of the round. Otherwise
        // the processor would still hold it as active, and the next createEditorIfNeeded() would
        // return a pointer to a deleted object.
        s.strings->editorBeingDeleted (editor.get());
    }
    // Three editors may open and close before the new thread gets going. Waiting for two blocks
    // makes sure that audio has really been rendered before the thread is stopped.
    while (blocks.load() < 2)
        std::this_thread::yield();
    running.store (false);
    // The thread holds references to the processor fixture and to both atomics, so it must have
    // ended before these go out of scope.
    audio.join();
}

TEST (StringsEditor, OpensAtItsDefaultSizeWithinItsLimits)
{
    OwnPresetFolder presets;
    const auto root = juce::File::createTempFile ("strings-editor-size");
    {
        // The inner scope ends the processor before its folder is deleted below. Inside it the
        // editor is declared later and is therefore destroyed first.
        Processor processor (root);
        EXPECT_TRUE (processor.hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        auto* limits = editor->getConstrainer();
        ASSERT_NE (limits, nullptr);
        // The limits keep the 4 to 3 shape of the design: 600 by 450 is the smallest size, and
        // 1448 by 1086 shows the design at its full scale of 1.
        EXPECT_EQ (limits->getMinimumWidth(), 600);
        EXPECT_EQ (limits->getMinimumHeight(), 450);
        EXPECT_EQ (limits->getMaximumWidth(), 1448);
        EXPECT_EQ (limits->getMaximumHeight(), 1086);
        EXPECT_TRUE (editor->isResizable());
        processor.editorBeingDeleted (editor.get());
    }
    root.deleteRecursively();
}
} // namespace
} // namespace corvane::strings
