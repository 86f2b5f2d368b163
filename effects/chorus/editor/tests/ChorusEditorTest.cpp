/*
 * Tests the editor with the real processor behind it: scaling, the controls built from the scene,
 * menus, presets, gestures, readouts and painting. Most tests press a target by its label or set a
 * plain parameter value, then read the other side, be it parameter, text or painted pixels. Pixel
 * tests call paintFace() on an image of their own, so their coordinates are design units; only the
 * theme test paints the scaled editor. Controls that follow parameters through messages need the
 * message loop to run before they are read.
 */
#include "effects/chorus/editor/ChorusEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/ChorusProcessor.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "testing/EditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::chorus
{
namespace
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;

/** The real processor with its editor at the default size. */
struct Fixture : testing::EditorFixture<Processor, Editor>
{
    Fixture()
        : EditorFixture (Editor::defaultWidth, Editor::defaultHeight)
    {
    }

    DrawingTarget& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    // A real click on the target's centre, so the test fails if wire() left the target disabled or
    // without an action.
    void press (const juce::String& label) { testing::clickCentre (target (label)); }

    /** The canvas painted at one pixel a design unit. */
    juce::Image paintFace()
    {
        // The image starts transparent and the canvas transform is not applied, so a design
        // coordinate is also a pixel coordinate.
        juce::Image image (juce::Image::ARGB, 1412, 941, true);
        juce::Graphics g (image);
        editor->paintFace (g);
        return image;
    }
};

/** How many pixels of the area are within 12 of the colour on every channel. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Each comparison adds 0 or 1. The limit is strict: a channel that differs by exactly
            // 12 does not count.
            count += std::abs (p.getRed() - colour.getRed()) < 12 &&
                     std::abs (p.getGreen() - colour.getGreen()) < 12 &&
                     std::abs (p.getBlue() - colour.getBlue()) < 12;
        }
    return count;
}

/** A layer's colour: the design token of the current theme. */
juce::Colour tokenColour (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik());
}

/** A text's colour: the role of the face's own table. */
juce::Colour roleColour (const char* role)
{
    const auto c = drawing::faceValue()["roles"][role];
    return corvane::testing::colourOfRgb (c);
}

TEST (ChorusEditor, TheFaceScalesIntoTheEditorAndStaysCentred)
{
    Fixture f;
    EXPECT_EQ (f.editor->face().getComponentID(), "chorus.face");
    EXPECT_EQ (f.editor->face().getBounds(), juce::Rectangle<int> (0, 0, 1412, 941));
    // The first and last sizes have exactly the face's proportions (1050 × 941 = 700 × 1411.5), so
    // nothing is left over and both offsets are 0. The middle one is limited by its width and
    // leaves 100 pixels of height, 50 above and 50 below.
    const struct
    {
        int width, height;
        float scale;
        int x, y;
    } cases[] = {
        { 1050, 700, 700.0f / 941.0f, 0, 0 },
        { 900, 700, 900.0f / 1411.5f, 0, 50 },
        { 600, 400, 400.0f / 941.0f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        const auto t = f.editor->face().getTransform();
        EXPECT_NEAR (t.mat00, c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR (t.mat11, c.scale, 1e-5f) << c.width << "x" << c.height;
        // Exact comparison works because resized() rounds the offsets to whole pixels; the scale
        // above needs a tolerance.
        EXPECT_EQ (t.mat02, (float) c.x) << c.width << "x" << c.height;
        EXPECT_EQ (t.mat12, (float) c.y) << c.width << "x" << c.height;
    }
}

TEST (ChorusEditor, TheSceneBuildsItsKnobsTargetsSliderAndRegions)
{
    Fixture f;
    int knobs = 0, targets = 0;
    for (auto* child : f.editor->face().getChildren())
    {
        // The cast yields null for any other kind of child, and the comparison adds 1 for a match.
        knobs += dynamic_cast<DrawingKnob*> (child) != nullptr;
        targets += dynamic_cast<DrawingTarget*> (child) != nullptr;
    }
    // These counts pin the scene: adding or removing a knob or target there means changing them
    // here.
    EXPECT_EQ (knobs, 16);
    EXPECT_EQ (targets, 28);
    // The Dry/Wet knob is the second control of the mix.
    auto* master =
        dynamic_cast<DrawingKnob*> (f.editor->face().findChildWithID ("chorus.parameter.mix.master"));
    ASSERT_NE (master, nullptr);
    setPlain (f.processor, ids::mix, 80.0f);
    // The knob's slider follows the parameter only once messages have run. The wait may end
    // without success, so the value is checked again after it.
    testing::runMessagesUntil ([master] { return std::abs (master->slider.getValue() - 80.0) < 1e-3; });
    EXPECT_NEAR (master->slider.getValue(), 80.0, 1e-3);
    for (const auto* region : { "chorus.region.hero", "chorus.region.meters" })
        EXPECT_NE (f.editor->face().findChildWithID (region), nullptr) << region;

    auto* colour = f.editor->findSlider ("chorus.parameter.colour.control");
    ASSERT_NE (colour, nullptr);
    EXPECT_EQ (colour->getBounds(), juce::Rectangle<int> (1060, 665, 220, 30));
    EXPECT_EQ (colour->getTooltip(), "Character colour");
    // Double-clicking returns it to 0 %.
    setPlain (f.processor, ids::colour, 60.0f);
    // Waits until the slider really shows the 60, so that the double click has something to reset.
    testing::runMessagesUntil ([colour] { return colour->getValue() > 59.0; });
    testing::doubleClick (*colour, colour->getLocalBounds().getCentre().toFloat());
    testing::runMessagesUntil ([&f] { return plainValue (f.processor, ids::colour) < 1.0f; });
    EXPECT_EQ (plainValue (f.processor, ids::colour), 0.0f);
}

TEST (ChorusEditor, ADisabledTargetSaysSoAndTakesNeitherClickNorFocus)
{
    Fixture f;
    // No rule in wire() matches these labels, so they keep their disabled state. "Sync" below is
    // the counterpart that has a rule.
    for (const auto* label : { "MODULATION tab", "MIX tab", "SPACE tab", "SETTINGS tab", "Master options" })
    {
        auto& target = f.target (label);
        EXPECT_EQ (target.getTooltip(), "Not connected yet") << label;
        EXPECT_FALSE (target.isEnabled()) << label;
        EXPECT_FALSE (target.getWantsKeyboardFocus()) << label;
        EXPECT_FALSE (testing::giveKeyboardFocus (target)) << label;
    }
    auto& sync = f.target ("Sync");
    EXPECT_TRUE (sync.isEnabled());
    EXPECT_EQ (sync.getTooltip(), "Sync");
}

TEST (ChorusEditor, TheVoicesMenuTicksTheCountSetsItAndSaves)
{
    Fixture f;
    bool saved = false;
    // The test calls the answer function itself with the result a choice would give, so no popup
    // has to open.
    auto menu = f.editor->voicesMenu ([&saved] { saved = true; });
    juce::StringArray ticked, items;
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        items.add (juce::String (item.itemID) + " " + item.text);
        if (item.isTicked)
            ticked.add (item.text);
    }
    // The item ids matter as much as the texts: 1 to 8 are used directly as the voice count, and
    // 100 stands apart for saving.
    EXPECT_EQ (items.joinIntoString ("|"), "1 Voices: 1|2 Voices: 2|3 Voices: 3|4 Voices: 4|5 Voices: 5|"
                                           "6 Voices: 6|7 Voices: 7|8 Voices: 8|100 Save preset...");
    EXPECT_EQ (ticked, juce::StringArray ("Voices: 3"));
    testing::ParameterGestures gestures (f.processor);
    menu.answer (6);
    EXPECT_EQ (plainValue (f.processor, ids::voices), 6.0f);
    // One answer must be one host gesture, or undo and automation would see several.
    EXPECT_EQ (gestures.begun.size(), 1u);
    // A result of 0 is a dismissed menu and must neither save nor change the count.
    menu.answer (0);
    EXPECT_FALSE (saved);
    menu.answer (Editor::saveItem);
    EXPECT_TRUE (saved);
    // The save item's id of 100 must not be taken for a voice count.
    EXPECT_EQ (plainValue (f.processor, ids::voices), 6.0f);
    // The More target saves through the shared preset action, which also answers by name.
    EXPECT_TRUE (f.target ("More native settings").getProperties().contains ("saveName"));
    ASSERT_TRUE (f.editor->saveAction());
    f.editor->addToDesktop (0);
    // This time the real save action runs, through the same menu item, and opens its dialog.
    f.editor->voicesMenu (f.editor->saveAction()).answer (Editor::saveItem);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr) << "the save dialog opens";
    EXPECT_NE (dialog->getTextEditor ("name"), nullptr);
    // Ends the dialog as a cancel and waits until it is gone, so that no modal window is left for
    // later tests.
    dialog->exitModalState (0);
    testing::runMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom") << "cancelled, nothing is saved";
}

TEST (ChorusEditor, TheDivisionMenuTicksTheCurrentOneAndTheTempoTargetChooses)
{
    Fixture f;
    auto menu = f.editor->divisionMenu();
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray ("1/4"));
    // Item 5 stands for index 4, because the menu counts from 1.
    menu.answer (5);
    EXPECT_EQ (plainValue (f.processor, ids::division), 4.0f);

    auto choice = f.target ("Tempo").getProperties()["menuChoice"];
    ASSERT_NE (choice.getDynamicObject(), nullptr);
    const juce::var argument (2);
    // Goes through the object's "choose" method, which counts from 0, so the argument 2 sets
    // division 2 and not 1.
    choice.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    EXPECT_EQ (plainValue (f.processor, ids::division), 2.0f);
}

TEST (ChorusEditor, CharacterPresetsLoadAndLightTheirButtonUntilAnEdit)
{
    Fixture f;
    // Relies on "sb" being the last key that variantState() returns.
    const auto sb = [&f] { return f.editor->variantState().back().value; };
    EXPECT_EQ (sb(), -1);
    f.press ("Character preset Ensemble");
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Ensemble");
    EXPECT_EQ (plainValue (f.processor, ids::voices), 6.0f);
    EXPECT_EQ (sb(), 1);
    auto lit = f.paintFace();
    // The area holds 200 × 108 = 21600 pixels, so more than 10000 means that the button's
    // background itself is lit and not just a few edge pixels. After the edit below, fewer than
    // 100 may remain.
    EXPECT_GT (pixelsNear (lit, { 40, 274, 200, 108 }, tokenColour ("--selected-strong-bg")), 10000);

    // A single parameter change is enough to make the preset count as edited, which puts the
    // button out and changes the name to "Custom".
    setPlain (f.processor, ids::rate, 1.0f);
    EXPECT_EQ (sb(), -1);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
    EXPECT_LT (pixelsNear (f.paintFace(), { 40, 274, 200, 108 }, tokenColour ("--selected-strong-bg")), 100);

    // Classic is no factory preset: its button sets the defaults.
    f.press ("Character preset Classic");
    // Compares the normalised values of all parameters, so one that the defaults skipped would
    // show up by name.
    for (auto* parameter : f.processor.getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6f) << parameter->getName (32);
}

TEST (ChorusEditor, ButtonsSetTheirParametersInOneGestureEach)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    f.press ("Sync");
    EXPECT_EQ (plainValue (f.processor, ids::sync), 1.0f);
    f.press ("Sync");
    EXPECT_EQ (plainValue (f.processor, ids::sync), 0.0f);
    // Two presses make two gestures, and the ended list must match the begun one entry for entry,
    // so none is left open.
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.ended, gestures.begun);

    // The order matters, since all cases share one editor: each press starts from the state the
    // last one left, and the second "Bypass" switches off what the first switched on.
    const struct
    {
        const char* label;
        const char* id;
        float value;
    } cases[] = {
        { "LFO Shape Square", ids::shape, 2.0f },
        { "LFO Shape Sine", ids::shape, 0.0f },
        { "Character Shimmer", ids::character, 3.0f },
        { "Character Clean", ids::character, 0.0f },
        { "Bypass", ids::bypass, 1.0f },
        { "Bypass", ids::bypass, 0.0f },
    };
    for (const auto& c : cases)
    {
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, c.id), c.value) << c.label;
    }
    // The six presses below the two of "Sync" bring the total to 8.
    EXPECT_EQ (gestures.begun.size(), 2u + std::size (cases));
}

TEST (ChorusEditor, TheFirstCompareAppliesSlotBsOpeningValues)
{
    Fixture f;
    // Moves depth away from its default of 3 so that the two slots can be told apart.
    setPlain (f.processor, ids::depth, 8.0f);
    f.press ("Compare");
    EXPECT_EQ (f.editor->compareSlots().activeSlot(), 1);
    // Slot 1 has not been edited and brings the depth it opened with, while slot 0 keeps the 8 for
    // the way back.
    EXPECT_NEAR (plainValue (f.processor, ids::depth), 3.0f, 1e-4f);
    f.press ("Compare");
    EXPECT_EQ (f.editor->compareSlots().activeSlot(), 0);
    EXPECT_NEAR (plainValue (f.processor, ids::depth), 8.0f, 1e-4f);
}

TEST (ChorusEditor, ReadoutsFormatTheirValues)
{
    // Chosen around the rules of formatValue(): both sides of the switch to kHz, a dB value that
    // keeps its zero decimal, units that drop it, a negative percentage and a plain count.
    const struct
    {
        const char* id;
        double value;
        const char* text;
    } cases[] = {
        { "tone", 20000.0, "20 kHz" }, { "tone", 6800.0, "6.8 kHz" }, { "tone", 999.4, "999 Hz" },
        { "input", 0.0, "0.0 dB" },    { "eqLow", -1.5, "-1.5 dB" },  { "rate", 0.6, "0.6 Hz" },
        { "delay", 12.0, "12 ms" },    { "delay", 12.5, "12.5 ms" },  { "feedback", -95.0, "-95 %" },
        { "mix", 50.0, "50 %" },       { "voices", 3.0, "3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatValue (c.id, c.value), juce::String (c.text)) << c.id << " " << c.value;
    // Kept out of the table because its texts are plain char strings, which juce::String takes as
    // ASCII, and the degree sign is not.
    EXPECT_EQ (formatValue ("phase", 90.0), juce::String ("90") + juce::String::charToString (0x00b0));
}

/** The face's text entry of that owner or readout parameter. */
juce::var textOf (const char* key, const juce::String& value)
{
    // Gives the first matching row. Without a match the result is a void var, for which isObject()
    // is false.
    for (const auto& text : *drawing::faceValue()["texts"].getArray())
        if (text[key].toString() == value)
            return text;
    return {};
}

TEST (ChorusEditor, LiveTextsShowTheMixThePresetNameAndTheDivision)
{
    Fixture f;
    const auto arrow = juce::String (" ") + juce::String::charToString (0x2304);
    const auto dryWet = textOf ("parameter", "chorus.parameter.mix.master.control");
    const auto mix = textOf ("parameter", "chorus.parameter.mix.control");
    const auto preset = textOf ("owner", "chorus.preset");
    const auto division = textOf ("owner", "chorus.parameter.division.control");
    setPlain (f.processor, ids::mix, 62.5f);
    // Two separate rows of the face show one parameter, so both must follow the same change.
    EXPECT_EQ (f.editor->faceText (dryWet), "62.5 %");
    EXPECT_EQ (f.editor->faceText (mix), "62.5 %");
    EXPECT_EQ (f.editor->faceText (division), "1/4" + arrow);
    setPlain (f.processor, ids::division, 4.0f);
    EXPECT_EQ (f.editor->faceText (division), "2/1" + arrow);
    // Entry 6 of the library has to be "Dream"; reordering the factory presets would break this
    // line.
    f.editor->presetLibrary().load (6);
    EXPECT_EQ (f.editor->faceText (preset), "Dream" + arrow);
    setPlain (f.processor, ids::depth, 1.0f);
    EXPECT_EQ (f.editor->faceText (preset), "Custom" + arrow);
}

TEST (ChorusEditor, AMeterBarFillsItsBodyAndCapByLevel)
{
    const juce::Rectangle<float> bar { 0.0f, 0.0f, 10.0f, 100.0f };
    const auto cap = juce::Colour (145, 115, 46);
    // The bar is 100 rows high, so rows read as percent. At -24 dB, halfway between -48 and 0, 50
    // rows are filled: 40 of body and 10 of cap. Levels beyond either end look the same as the end
    // itself.
    const struct
    {
        float level;
        int body, capRows;
    } cases[] = {
        { -60.0f, 0, 0 }, { -48.0f, 0, 0 }, { -24.0f, 40, 10 }, { 0.0f, 90, 10 }, { 6.0f, 90, 10 }
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 10, 100, true);
        {
            // The inner scope ends the Graphics before the pixels are read.
            juce::Graphics g (image);
            Editor::paintMeterBar (g, bar, c.level);
        }
        int body = 0, capRows = 0;
        for (int y = 0; y < 100; ++y)
        {
            // One column through the middle of the bar is enough; a transparent pixel there is a
            // row the meter left unpainted.
            const auto p = image.getPixelAt (5, y);
            if (p.getAlpha() == 0)
                continue;
            (p == cap ? capRows : body) += 1;
            if (p == cap)
            {
                // Rows count from the top, so a body of 40 fills rows 60 to 99 and each cap row
                // must be less than 60.
                EXPECT_LT (y, 100 - c.body) << c.level << " the cap sits above the body";
            }
        }
        EXPECT_EQ (body, c.body) << c.level;
        EXPECT_EQ (capRows, c.capRows) << c.level;
    }
}

TEST (ChorusEditor, WarmAndBypassRecolourTheirCaptions)
{
    Fixture f;
    const auto lit = roleColour ("--selected-strong-ink");
    // These areas are design units on the unscaled image and surround the three captions.
    const juce::Rectangle<int> warm { 762, 534, 78, 34 }, clean { 680, 534, 78, 34 },
        bypass { 1140, 40, 100, 40 };
    const auto before = f.paintFace();
    // Character 1 moves the highlight from Clean to Warm, so one caption must gain lit pixels and
    // the other lose them.
    setPlain (f.processor, ids::character, 1.0f);
    setPlain (f.processor, ids::bypass, 1.0f);
    const auto after = f.paintFace();
    // Before and after are compared with each other, so the test does not depend on how many
    // pixels a caption's letters cover.
    EXPECT_GT (pixelsNear (after, warm, tokenColour ("--selected-strong-bg")),
               pixelsNear (before, warm, tokenColour ("--selected-strong-bg")));
    EXPECT_LT (pixelsNear (before, warm, lit), pixelsNear (after, warm, lit));
    EXPECT_GT (pixelsNear (before, clean, lit), pixelsNear (after, clean, lit));
    EXPECT_LT (pixelsNear (before, bypass, lit), pixelsNear (after, bypass, lit));
}

TEST (ChorusEditor, TheColourThumbTravelsTheTrackLessItsWidth)
{
    Fixture f;
    const auto range = drawing::faceValue()["ranges"][0];
    const auto bounds = drawing::readRect (range["bounds"]);
    // The face gives the thumb's left edge relative to the track's bounds, so the track's own x is
    // added.
    const float left = (float) range["thumbLeft"] + bounds.getX(), width = (float) range["thumbWidth"];
    const auto thumb = roleColour ("--value-arc");
    // At 100 the thumb stops with its right edge at the track's end. On a track of 220, a thumb of
    // 16 would thus travel 204 units.
    for (const auto& [value, x] :
         { std::pair { 0.0f, left }, std::pair { 100.0f, left + bounds.getWidth() - width } })
    {
        setPlain (f.processor, ids::colour, value);
        const auto image = f.paintFace();
        const auto centreY = juce::roundToInt (bounds.getY() + (float) range["thumbTop"] +
                                               (float) range["thumbHeight"] / 2.0f);
        // The thumb's centre must have its colour, and a point 3 units left of its edge must not;
        // together they fix its position and not just its presence.
        EXPECT_TRUE (testing::pixelMatches (image, juce::roundToInt (x + width / 2.0f), centreY, thumb, 12))
            << value;
        EXPECT_FALSE (testing::pixelMatches (image, juce::roundToInt (x - 3.0f), centreY, thumb, 12))
            << value;
    }
}

TEST (ChorusEditor, AHostChangeRepaintsTheWholeFaceAndSilentMetersFallByTheTick)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    // The watch is called by each tick that repaints something, so the list records what was
    // repainted and how often.
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    setPlain (f.processor, ids::mix, 0.0f);
    f.processor.prepareToPlay (48000.0, 512); // dry from the first sample
    f.play (1.0f);
    EXPECT_EQ (areas.back(), f.editor->face().getLocalBounds());
    // With the mix fully dry, a full-scale input reaches the meter unchanged and reads 0 dB.
    EXPECT_EQ (f.editor->meters()[0], 0.0f);
    areas.clear();
    // Neither hash has changed since the last tick, so the timer returns before it repaints.
    f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "an idle face repaints nothing";

    for (int tick = 1; tick <= 4; ++tick)
    {
        f.play (0.0f);
        // Silence lets each bar fall by the full step: -1.5, -3, -4.5, then -6 dB.
        for (const float level : f.editor->meters())
            EXPECT_FLOAT_EQ (level, -1.5f * (float) tick);
        // One new area for each round, and only that of the meters, since no parameter moved.
        ASSERT_EQ (areas.size(), (size_t) tick);
        EXPECT_EQ (areas.back(), drawing::meterBounds());
    }
    setPlain (f.processor, ids::depth, 5.0f);
    f.editor->tick();
    EXPECT_EQ (areas.back(), f.editor->face().getLocalBounds());
    // The name shown changes the hash too.
    f.editor->presetLibrary().load (2);
    areas.clear();
    // A tick reports at most one area, however much has changed since the last: here a parameter
    // edit and a preset load are covered by a single repaint.
    setPlain (f.processor, ids::depth, 4.0f);
    f.editor->presetLibrary().load (2);
    f.editor->tick();
    EXPECT_EQ (areas.size(), 1u);
}

TEST (ChorusEditor, APressOnTheColourTrackSetsTheValueUnderIt)
{
    // The slider maps a press between its ends less the thumb's radius of 8 on each side.
    Fixture f;
    auto* colour = f.editor->findSlider ("chorus.parameter.colour.control");
    ASSERT_NE (colour, nullptr);
    // With the slider 220 wide the travel is 204, so a quarter lies at x = 8 + 51 = 59.
    const float travel = (float) colour->getWidth() - 16.0f;
    const float y = (float) colour->getHeight() / 2.0f;
    for (const float fraction : { 0.25f, 0.75f })
    {
        const juce::Point<float> at (8.0f + travel * fraction, y);
        testing::mouseDown (*colour, at);
        testing::mouseUp (*colour, at, at);
        // The parameter follows through messages; the tolerance of 1 % allows for the press
        // landing between two pixel positions.
        testing::runMessagesUntil (
            [&] { return std::abs (plainValue (f.processor, ids::colour) - 100.0f * fraction) < 1.0f; });
        EXPECT_NEAR (plainValue (f.processor, ids::colour), 100.0f * fraction, 1.0f) << fraction;
    }
}

TEST (ChorusEditor, AKnobDragIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    auto* rate = dynamic_cast<DrawingKnob*> (f.editor->face().findChildWithID ("chorus.parameter.rate"));
    ASSERT_NE (rate, nullptr);
    const auto from = rate->slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (rate->slider, from);
    // Five moves of 8 pixels each, 40 in all. Every move changes the value, yet the host must see
    // one begin and one end.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (rate->slider, from, from.translated (0.0f, -8.0f * (float) i));
    testing::mouseUp (rate->slider, from, from.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_GT (plainValue (f.processor, ids::rate), 0.6f);
}

TEST (ChorusEditor, EveryKnobShowsItsValueBelowIt)
{
    Fixture f;
    for (auto* child : f.editor->face().getChildren())
        if (dynamic_cast<DrawingKnob*> (child) != nullptr)
        {
            // A knob's component id is its face row's name less ".control".
            const auto id = child->getComponentID();
            // The knob "chorus.parameter.mix.master", for example, needs a text row for
            // "chorus.parameter.mix.master.control".
            EXPECT_TRUE (textOf ("parameter", id + ".control").isObject()) << id;
        }
}

TEST (ChorusEditor, TheFacePaintsFinishedInEveryTheme)
{
    Fixture f;
    // The folder comes from the build as a macro; one picture for each theme is written there for
    // viewing by eye.
    const juce::File artifacts (CORVANE_CHORUS_ARTIFACTS);
    artifacts.createDirectory();
    std::vector<juce::Colour> backgrounds;
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*f.editor, theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // tokenColour() asks for the current theme, so the painted one has to be current while the
        // expected colours are read.
        const testing::ScopedTheme scoped (theme);
        const auto face = tokenColour ("--bg");
        // A point near the bottom left corner of the 1050 × 700 editor, where only the face's
        // background shows.
        backgrounds.push_back (image.getPixelAt (5, 690));
        EXPECT_TRUE (testing::pixelMatches (image, 5, 690, face, 6)) << theme;
        // The hero's serif title is drawn in the text colour over its halo.
        const auto hero =
            juce::Rectangle<float> (330, 170, 300, 80).transformedBy (f.editor->face().getTransform());
        // This image is scaled, so the title's design rectangle goes through the canvas transform
        // first: x = 330 becomes about 245. Rounding outwards keeps the edge pixels.
        juce::Image title = image.getClippedImage (hero.getSmallestIntegerContainer());
        EXPECT_GT (pixelsNear (title, title.getBounds(), roleColour ("--text")), 100) << theme;
    }
    // Guards against a theme switch that has no effect, in which case each picture could still
    // match its own token.
    EXPECT_NE (backgrounds[0], backgrounds[1]);
}
} // namespace
} // namespace corvane::chorus
