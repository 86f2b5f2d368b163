/*
 * Checks the phaser's editor against its scene data, parameter values and painted pixels, with a
 * real processor behind it. Most tests build a Fixture, act through clicks, menu choices or direct
 * parameter writes, then read back plain values, recorded gestures, repaint areas or an image.
 * Positions are given in the face's 1448 by 1086 design space and mapped to editor pixels before a
 * pixel is read. Audio reaches the meters in two steps: a processed block leaves its peaks in the
 * processor, and a hand-called tick brings them into the editor, so the order of those calls
 * matters.
 */
#include "effects/phaser/editor/PhaserEditor.h"

#include "effects/face/FaceScene.h"
#include "effects/face/FaceValue.h"
#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/editor/PhaserPainter.h"
#include "plugin/drawing/tests/SceneTexts.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::phaser
{
namespace
{
// These numbers also end up in the names of the saved images: the dark face is written as
// face-twelve-1.png.
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;

// Reads the value in the parameter's own units, or the index for a choice: 75 for a depth of 75 %,
// 3 for the twelve-stage option. The id must name an existing parameter, as the pointer is used
// unchecked.
float plainValue (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// The host-facing setter takes 0 to 1, so the plain value is converted through the parameter's
// range first. No gesture is opened around the write, unlike a control's edit.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, so it is built first and destroyed last; the editor works on it
    // for its whole life.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        // The block size of 512 matches the buffers that process() sends.
        processor.prepareToPlay (48000.0, 512);
        // createEditor hands ownership to its caller. If the result were of another type the cast
        // would leave editor null, and the first use in a test would fail.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    }
    ~Fixture() { editor.reset(); }

    // Clicks the middle of the target with this label. A fatal assertion here returns only from
    // press(), so the calling test runs on after an unknown label.
    void press (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        testing::click (*target, target->getLocalBounds().getCentre().toFloat());
    }

    /** Chooses a menu item through the target's "menuChoice" object, as a scene script would. */
    void choose (const juce::String& label, int item)
    {
        // item is the menu's item ID, not its position: 10 is Bypass although it stands seventh in
        // the list, after the separator.
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        auto choice = target->getProperties()["menuChoice"];
        ASSERT_TRUE (choice.getDynamicObject() != nullptr) << label;
        const juce::var argument (item);
        choice.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (choice, &argument, 1));
    }

    juce::Image paint (corvane::tokens::Theme theme) { return testing::paintInTheme (*editor, theme); }

    // Maps a point of the design space to the nearest editor pixel through the face's transform.
    // At the default size the scale is about 0.644, so (1448, 1086) lands on (933, 700).
    juce::Point<int> at (float x, float y) const
    {
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    // Sends one block with the same constant on both channels, so with no wet signal the block's
    // peak is simply the level.
    void process (float level)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
        processor.processBlock (buffer, midi);
    }

    // Normalised values in the processor's own parameter order, which makes two snapshots
    // comparable with one equality check.
    std::vector<float> values() const
    {
        std::vector<float> all;
        for (auto* parameter : processor.getParameters())
            all.push_back (parameter->getValue());
        return all;
    }
};

// No theme is passed in; the test that asks for colours holds a ScopedTheme meanwhile.
juce::Colour paletteColour (const char* name)
{
    const auto node = drawing::faceValue()[name];
    return corvane::testing::colourOfRgb (node);
}

TEST (PhaserFace, TheSceneHoldsTheFaceInEveryTheme)
{
    // Ring bounds in design units, in the order the scene must list the knobs. The first six sit
    // 170 apart; the output knob stands alone near the right edge.
    const std::pair<const char*, juce::Rectangle<float>> knobs[] = {
        { "rate", { 52, 831, 142, 142 } },      { "depth", { 222, 831, 142, 142 } },
        { "feedback", { 392, 831, 142, 142 } }, { "centre", { 562, 831, 142, 142 } },
        { "spread", { 732, 831, 142, 142 } },   { "mix", { 902, 831, 142, 142 } },
        { "output", { 1264, 835, 142, 142 } },
    };
    for (const auto* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto node = phaserScene().root["themes"][theme];
        EXPECT_EQ (drawing::Scene::designSize (phaserScene().root), juce::Point<float> (1448, 1086));
        // Fatal, because the loop below indexes seven entries.
        ASSERT_EQ (node["knobs"].size(), 7);
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ (node["knobs"][i]["id"].toString(),
                       "phaser.parameter." + juce::String (knobs[i].first) + ".control");
            EXPECT_EQ (drawing::readRect (node["knobs"][i]["ringBounds"]), knobs[i].second);
        }
        EXPECT_EQ (node["targets"].size(), 21);
        EXPECT_EQ (node["regions"].size(), 5);
        ASSERT_EQ (node["displays"].size(), 2);
        EXPECT_EQ (node["displays"][0]["selector"].toString(), ".ph-orbit svg");
        EXPECT_EQ (drawing::readRect (node["displays"][0]["bounds"]),
                   juce::Rectangle<float> (19, 113, 778, 644));
        EXPECT_EQ (node["displays"][1]["selector"].toString(), ".ph-meters");
        EXPECT_EQ (drawing::readRect (node["displays"][1]["bounds"]),
                   juce::Rectangle<float> (1124, 843, 104, 162));
        // Each comparison adds 0 or 1, so this counts the layers of kind "art"; exactly one is
        // allowed per theme.
        int art = 0;
        for (const auto& layer : *node["layers"].getArray())
            art += layer["kind"].toString() == "art";
        EXPECT_EQ (art, 1);
    }
}

TEST (PhaserFace, TheHeaderShowsTheTitleInEveryTheme)
{
    // Static texts of the face, which the editor draws from its cached backdrop.
    EXPECT_EQ (drawing::testing::sceneTextsNotShown (phaserScene(), { "Phaser" }), "");
}

TEST (PhaserFace, TheEditorBuildsItsControlsFromTheScene)
{
    Fixture f;
    EXPECT_EQ (f.editor->getWidth(), 933);
    EXPECT_EQ (f.editor->getHeight(), 700);
    auto& face = f.editor->face();
    EXPECT_EQ (face.getComponentID(), "phaser.face");
    // The face keeps its design size whatever the editor's size; scaling is done by its transform,
    // which at() relies on.
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 1448, 1086));
    int knobs = 0, targets = 0;
    for (auto* child : face.getChildren())
    {
        knobs += dynamic_cast<drawing::Knob*> (child) != nullptr;
        targets += dynamic_cast<drawing::Target*> (child) != nullptr;
    }
    EXPECT_EQ (knobs, 7);
    EXPECT_EQ (targets, 21);
    for (const auto* region :
         { "phaser.region.header", "phaser.region.phase-orbit", "phaser.region.stage-bank",
           "phaser.region.mode-lfo", "phaser.region.performance-levels" })
        EXPECT_NE (face.findChildWithID (region), nullptr) << region;
    EXPECT_EQ (f.editor->tempoArea(), juce::Rectangle<float> (1311, 672, 94, 44));
    auto names = f.editor->conditionNames();
    // Sorted so the check does not depend on the order in which the editor reports its conditions.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "ab,mode,shape,stages,sync");
}

TEST (PhaserFace, TheFaceScalesToTheEditorAndStaysCentred)
{
    Fixture f;
    // The scale follows the tighter side. At 933 by 700 the width gives 0.6443 and the height
    // 0.6446, so the width decides; 600 by 450 has the face's exact 4:3 shape and both sides
    // agree.
    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 933, 700, 933.0f / 1448.0f }, { 600, 450, 600.0f / 1448.0f } };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        EXPECT_NEAR (f.editor->faceScale(), c.scale, 1.0e-5f);
        const auto origin = f.at (0, 0), end = f.at (1448, 1086);
        // The left margin must equal the right one. A pixel of difference is allowed since both
        // ends were rounded separately.
        EXPECT_LE (std::abs (origin.x - (c.width - end.x)), 1);
        EXPECT_LE (std::abs (origin.y - (c.height - end.y)), 1);
    }
}

TEST (PhaserFace, SnapshotsSwapEveryParameterBypassIncludedOneGestureEach)
{
    Fixture f;
    EXPECT_EQ (f.editor->currentSnapshot(), 0);
    EXPECT_EQ (f.editor->whenValue ("ab"), 0);
    const auto opening = f.values();
    f.press ("Snapshot B");
    EXPECT_EQ (f.editor->currentSnapshot(), 1);
    EXPECT_EQ (f.values(), opening); // B starts as the opening values: nothing audible changes

    setPlain (f.processor, ids::depth, 20.0f);
    setPlain (f.processor, ids::stages, 3.0f);
    setPlain (f.processor, ids::bypass, 1.0f);
    // Created after the direct writes above, so only what the snapshot press does is recorded.
    testing::ParameterGestures gestures (f.processor);
    f.press ("Snapshot A");
    EXPECT_EQ (plainValue (f.processor, ids::depth), 75.0f);
    EXPECT_EQ (plainValue (f.processor, ids::stages), 2.0f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
    // Only three parameters differ between the snapshots, yet 14 gestures are expected: the
    // unchanged ones are written in a gesture too.
    EXPECT_EQ (gestures.begun.size(), 14u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    // Going back to B must return the edits made while B was current, which shows that leaving a
    // snapshot stores it.
    f.press ("Snapshot B");
    EXPECT_EQ (plainValue (f.processor, ids::depth), 20.0f);
    EXPECT_EQ (plainValue (f.processor, ids::stages), 3.0f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
}

TEST (PhaserFace, OptionTargetsSetTheirChoiceInOneGesture)
{
    Fixture f;
    // The rows run in order on one editor and build on each other: the first SYNC press turns sync
    // on and the second turns it off. Expected values are choice indices, so "12" gives 3 and "4"
    // gives 0.
    const struct
    {
        const char* label;
        const char* id;
        float expected;
    } cases[] = { { "12", ids::stages, 3.0f },     { "4", ids::stages, 0.0f },
                  { "Bi-Phase", ids::mode, 2.0f }, { "Classic", ids::mode, 0.0f },
                  { "Random", ids::shape, 3.0f },  { "SYNC", ids::sync, 1.0f },
                  { "SYNC", ids::sync, 0.0f } };
    for (const auto& c : cases)
    {
        // A new recorder for each row, so the count of one covers a single press.
        testing::ParameterGestures gestures (f.processor);
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, c.id), c.expected) << c.label;
        EXPECT_EQ (gestures.begun.size(), 1u) << c.label;
        EXPECT_EQ (gestures.ended, gestures.begun) << c.label;
    }
}

TEST (PhaserFace, TheMoreMenuListsTheDivisionsThenBypass)
{
    Fixture f;
    // Index 2 is the division 1/2, which the menu lists as item 3: the IDs of the divisions are
    // their indices plus one, leaving 0 free for a dismissed menu.
    setPlain (f.processor, ids::division, 2.0f);
    const auto menu = f.editor->moreControlsMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    juce::StringArray texts;
    int ticked = 0;
    while (items.next())
    {
        const auto& item = items.getItem();
        texts.add (item.isSeparator ? "-" : juce::String (item.itemID) + " " + item.text);
        // Sums the IDs of ticked items, so a stray tick on Bypass would turn the expected 3 into
        // 13.
        ticked += item.isTicked ? item.itemID : 0;
    }
    EXPECT_EQ (texts.joinIntoString ("|"),
               "1 Cycle division: 1/8|2 Cycle division: 1/4|3 Cycle division: 1/2|"
               "4 Cycle division: 1/1|5 Cycle division: 2/1|-|10 Bypass");
    EXPECT_EQ (ticked, 3);

    const auto before = f.values();
    // Zero is what a popup menu returns when it is closed without a choice, so nothing may change.
    menu.answer (0);
    EXPECT_EQ (f.values(), before);
    menu.answer (5);
    EXPECT_EQ (plainValue (f.processor, ids::division), 4.0f);
    menu.answer (10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
    f.choose ("More controls", 10); // a script's choose is the same toggle
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
    f.choose ("More controls", 1);
    EXPECT_EQ (plainValue (f.processor, ids::division), 0.0f);
}

using corvane::testing::openCallOut;

TEST (PhaserFace, TheTypedTempoIsClamped)
{
    Fixture f;
    // Tempo is held to 30 to 300: 999 becomes 300, 12 becomes 30, and 97.5 is inside the range and
    // keeps its fraction.
    const std::pair<const char*, float> cases[] = { { "999", 300.0f }, { "12", 30.0f }, { "97.5", 97.5f } };
    for (const auto& [typed, expected] : cases)
    {
        f.press ("BPM");
        // The entry box appears through the message loop, so messages have to run before it can be
        // found.
        ASSERT_TRUE (testing::runMessagesUntil ([] { return openCallOut() != nullptr; }));
        auto* entry = dynamic_cast<juce::TextEditor*> (openCallOut()->getChildComponent (0));
        ASSERT_NE (entry, nullptr);
        entry->setText (typed);
        testing::pressKey (*entry, juce::KeyPress (juce::KeyPress::returnKey));
        // Waits for the box to go before the next round, which would otherwise find the old one
        // still open and type into it.
        ASSERT_TRUE (testing::runMessagesUntil ([] { return openCallOut() == nullptr; }));
        EXPECT_NEAR (plainValue (f.processor, ids::tempo), expected, 1e-3f) << typed;
    }
}

TEST (PhaserDisplays, StageDotsStartAtTwelveOClock)
{
    const auto four = stageDots (0.0f);
    ASSERT_EQ (four.size(), 4u);
    // Four points on a circle of radius 202 around (417, 291), clockwise from the top: 291 - 202 =
    // 89 for the first, 417 + 202 = 619 for the second.
    const juce::Point<float> expected[] = { { 417, 89 }, { 619, 291 }, { 417, 493 }, { 215, 291 } };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (four[k].x, expected[k].x, 1e-3f) << k;
        EXPECT_NEAR (four[k].y, expected[k].y, 1e-3f) << k;
    }
    const auto twelve = stageDots (3.0f);
    ASSERT_EQ (twelve.size(), 12u);
    EXPECT_NEAR (twelve[0].y, 89.0f, 1e-3f);
    // Twelve dots stand 30 degrees apart, so the fourth is a quarter turn on, at the rightmost
    // point.
    EXPECT_NEAR (twelve[3].x, 619.0f, 1e-3f);
    // The argument is a choice index, not a number of stages. An index past the last option gives
    // twelve dots, and one that is not a number falls back to four.
    EXPECT_EQ (stageDots (7.0f).size(), 12u);
    EXPECT_EQ (stageDots (std::nanf ("")).size(), 4u);
}

TEST (PhaserDisplays, ReadoutsAndMeterFill)
{
    Processor processor;
    auto& state = processor.parameterState();
    EXPECT_EQ (readoutText (state, ids::rate), "0.35 Hz");
    EXPECT_EQ (readoutText (state, ids::centre), "1.2 kHz");
    EXPECT_EQ (readoutText (state, ids::output), "0.0 dB");
    EXPECT_EQ (readoutText (state, ids::depth), "75 %");
    setPlain (processor, ids::output, -18.0f);
    EXPECT_EQ (readoutText (state, ids::output), "-18.0 dB");
    // The fill is linear in decibels from -60 dB to 0 dB and clamped at both ends. A level of 0.1
    // is -20 dB, which fills 40 of the 60 dB, or two thirds; silence gives 0 although its
    // logarithm has no finite value.
    EXPECT_EQ (meterFill (0.001f), 0.0f);
    EXPECT_EQ (meterFill (1.0f), 1.0f);
    EXPECT_EQ (meterFill (4.0f), 1.0f);
    EXPECT_EQ (meterFill (0.0f), 0.0f);
    EXPECT_NEAR (meterFill (0.1f), 2.0f / 3.0f, 1e-5f);
}

TEST (PhaserDisplays, OnlyThePresetNameThatPassesFirstIsDrawn)
{
    // Two preset-name texts whose conditions both hold, in boxes side by side.
    const auto text = [] (float x)
    {
        // The var returned below takes a counted reference to this object and frees it with the
        // last one.
        auto* node = new juce::DynamicObject();
        node->setProperty ("readout", true);
        node->setProperty ("class", "preset-name");
        node->setProperty ("x", x);
        node->setProperty ("y", 10);
        node->setProperty ("width", 80);
        node->setProperty ("height", 30);
        node->setProperty ("box", juce::Array<juce::var> { x, 10, 80, 30 });
        node->setProperty ("colour", "rgb(255, 255, 255)");
        node->setProperty ("size", 20);
        node->setProperty ("weight", "700");
        return juce::var (node);
    };
    const juce::var texts (juce::Array<juce::var> { text (0), text (200) });
    drawing::Canvas canvas;
    // Starts fully transparent, so any pixel with alpha was drawn by the call under test.
    juce::Image image (juce::Image::ARGB, 300, 50, true);
    {
        // The inner scope ends the Graphics object, and with it the drawing, before pixels are
        // read.
        juce::Graphics g (image);
        drawing::paintSceneReadouts (g, canvas, texts, {}, "Init");
    }
    // Searches the columns from "from" up to but not including "to", over the full height of 50.
    const auto inked = [&image] (int from, int to)
    {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 50; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE (inked (0, 100));
    EXPECT_FALSE (inked (200, 300));
}

// Keeps the picture for inspection and checks that no character lacked a glyph, so it has to
// follow a paint.
void save (const juce::Image& image, const juce::String& name, corvane::tokens::Theme theme)
{
    const juce::File artifacts (CORVANE_PHASER_ARTIFACTS);
    artifacts.createDirectory();
    testing::writePng (image, artifacts.getChildFile ("face-" + name + "-" + juce::String (theme) + ".png"));
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
}

TEST (PhaserDisplays, TheOrbitAndMetersShowTheirValuesInEveryTheme)
{
    for (const auto theme : { dark, dorvik, dorvikDark })
    {
        SCOPED_TRACE (theme);
        Fixture f;
        testing::ScopedTheme scoped (theme);
        // The orbit's 780 by 646 drawing is fitted into its 778 by 644 box at (19, 113). Height is
        // the tighter side, with a scale of 0.9969, so the drawing is 777.6 wide and the spare 0.4
        // is split left and right.
        const juce::Point<float> orbit { 19.0f + (778.0f - 780.0f * (644.0f / 646.0f)) / 2.0f, 113.0f };
        const float s = 644.0f / 646.0f;
        const auto inOrbit = [&] (juce::Point<float> p)
        { return f.at (orbit.x + p.x * s, orbit.y + p.y * s); };

        setPlain (f.processor, ids::stages, 3.0f);
        auto image = f.paint (theme);
        for (const auto& dot : stageDots (3.0f))
        {
            const auto p = inOrbit (dot);
            EXPECT_TRUE (testing::pixelMatches (image, p.x, p.y, paletteColour ("arc"), 40))
                << dot.toString();
        }
        // Halfway between the first two of twelve dots, the dashed orbit only.
        const auto between =
            inOrbit ({ 417.0f + 202.0f * std::sin (0.2618f), 291.0f - 202.0f * std::cos (0.2618f) });
        // 0.2618 radians is 15 degrees, half the step between neighbouring dots. A match here
        // would mean the dot colour had spread along the ring.
        EXPECT_FALSE (testing::pixelMatches (image, between.x, between.y, paletteColour ("arc"), 40));
        save (image, "twelve", theme);

        // A full input fills the IN bar to its top; at -60 dB it is empty.
        for (const auto& [level, full] : { std::pair { 1.0f, true }, std::pair { 0.001f, false } })
        {
            Fixture g;
            const testing::ScopedTheme again (theme); // a new editor reads the stored theme
            // With no wet signal the output does not add the phaser's own peaks to the picture.
            setPlain (g.processor, ids::mix, 0.0f);
            g.process (level);
            // Brings the processed block's peak into the meters; painting before it would show
            // them without the new level.
            g.editor->tick();
            image = g.paint (theme);
            // A point just inside the top of the IN bar, offset from the corner of the meter
            // display at (1124, 843). It shows the fill colour only when the bar is full.
            const auto top = g.at (1124.0f + 23.0f, 843.0f + 8.0f);
            EXPECT_TRUE (
                testing::pixelMatches (image, top.x, top.y, paletteColour (full ? "arc" : "well"), 30))
                << level;
        }
        setPlain (f.processor, ids::depth, 0.0f);
        save (f.paint (theme), "depth0", theme);
    }
}

TEST (PhaserDisplays, TheMarkIsParsedOncePerFile)
{
    Fixture f;
    f.paint (dark);
    f.paint (dorvik);
    // Taken after two themes have been painted. Painting the third must add no parse, so its mark
    // has to come from a file that is already loaded.
    const auto parsed = markParses();
    EXPECT_GE (parsed, 1);
    for (const auto theme : { dark, dorvik, dorvikDark, dark })
        f.paint (theme);
    EXPECT_EQ (markParses(), parsed);
    EXPECT_NE (markDrawable (phaserScene(), "mark-dark.svg"), nullptr);
    EXPECT_EQ (markDrawable (phaserScene(), "missing.svg"), nullptr);
}

TEST (PhaserRefresh, SilentMetersDecayAndStopRepainting)
{
    Fixture f;
    setPlain (f.processor, ids::mix, 0.0f); // no wet tail: a silent block peaks at 0
    // Prepared again once mix is 0, because the fixture prepared with the default mix.
    f.processor.prepareToPlay (48000.0, 512);
    f.process (0.5f);
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    // Repaint areas are reported in design units, so the whole face is 1448 by 1086 rather than
    // the editor's 933 by 700.
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1448, 1086));
    const float start = f.editor->meter (0);
    ASSERT_GT (start, 0.4f);
    f.process (0.0f);
    areas.clear();
    int lastRepaint = -1;
    std::vector<float> loudest;
    for (int tick = 0; tick < 400; ++tick)
    {
        const float before = f.editor->meter (0);
        f.editor->tick();
        // With a silent block the meter loses 12 % per tick. From 0.5 it passes below 1e-6 after
        // about 103 ticks, well within the 400 run here.
        EXPECT_FLOAT_EQ (f.editor->meter (0), before * 0.88f);
        loudest.push_back (juce::jmax (f.editor->meter (0), f.editor->meter (1)));
        if (!areas.empty())
        {
            // The meter display's box, 104 by 162 at (1124, 843), grown by 14 on each side.
            // Nothing outside it may be repainted while the meters fall.
            EXPECT_EQ (areas.back(), juce::Rectangle<int> (1110, 829, 132, 190));
            lastRepaint = tick;
            areas.clear();
        }
    }
    // Repaints go on while a meter moves above -120 dB and stop once both are below it.
    ASSERT_GT (lastRepaint, 0);
    // Well short of the loop's end, so repainting stopped by itself and not because the ticks ran
    // out.
    EXPECT_LT (lastRepaint, 390);
    // The last repaint is the one that carries the louder meter below the threshold: the tick
    // before it is still at or above 1e-6. Stopping one tick sooner would leave a stale bar on
    // screen.
    EXPECT_LT (loudest[(size_t) lastRepaint], 1.0e-6f);
    EXPECT_GE (loudest[(size_t) lastRepaint - 1], 1.0e-6f);
}

TEST (PhaserRefresh, OnlyTheTempoFallbackRepaintsTheWholeFaceOnce)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    // Uses up the opening repaint, so the areas collected afterwards belong to the tempo change
    // alone.
    f.editor->tick();
    areas.clear();
    setPlain (f.processor, ids::tempo, 140.0f);
    f.editor->tick();
    f.editor->tick();
    // Two ticks but one area: the first tick notices the new tempo and the second finds nothing
    // changed.
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1448, 1086));
    areas.clear();
    for (int i = 0; i < 5; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()); // an idle face paints nothing
}

TEST (PhaserRefresh, AKnobDragIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    drawing::Knob* depth = nullptr;
    for (auto* child : f.editor->face().getChildren())
        if (auto* knob = dynamic_cast<drawing::Knob*> (child);
            knob != nullptr && knob->parameterId == ids::depth)
            depth = knob;
    ASSERT_NE (depth, nullptr);
    const auto from = depth->slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (depth->slider, from);
    // Five moves of 8 pixels upwards, 40 in total. Each may change the value, yet they must share
    // the gesture opened by the press and closed by the release.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (depth->slider, from, from.translated (0.0f, -8.0f * (float) i));
    testing::mouseUp (depth->slider, from, from.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_GT (plainValue (f.processor, ids::depth), 75.0f);
}

TEST (PhaserFace, OpensAndClosesRepeatedly)
{
    Processor processor;
    for (int i = 0; i < 3; ++i)
    {
        // Returns the active editor if the processor still has one, so a new editor in each round
        // depends on the previous one having been reported as deleted.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        // Has to come before the unique_ptr frees the editor at the end of the round; otherwise
        // the processor would keep a pointer to a destroyed editor and hand it out next time.
        processor.editorBeingDeleted (editor.get());
    }
}
} // namespace
} // namespace corvane::phaser
