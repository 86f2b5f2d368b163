/*
 * Drives a real tape processor and its editor through the editor's public surface and checks what
 * comes out: component bounds, parameter values, gesture counts, preset names and pixels. Tests
 * mostly build a Fixture, act by pressing a labelled target, answering a menu or calling a
 * target's scripted choice, then read the plain parameter value back. Gesture recorders are
 * created after the starting values are set, so the setup is not counted. The editor can be closed
 * and reopened on the same processor, whose state carries the size over. The face source is shared
 * between editors, so a test that swaps it puts the shipped one back.
 */
#include "effects/tape/editor/TapeEditor.h"
#include "effects/tape/editor/tests/TapeEditorFixture.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceValue.h"
#include "effects/tape/TapeNames.h"
#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeProcessor.h"
#include "effects/tape/TapeResources.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace corvane::tape
{
namespace
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;

using editortest::Fixture;

// Calls the "choose" method of the object a target keeps in its "menuChoice" property, which makes
// a menu choice without showing a menu. The arguments are passed on as given, so an empty array
// exercises the call without an argument.
juce::var choose (juce::Component& target, const juce::Array<juce::var>& arguments)
{
    auto* object = target.getProperties()["menuChoice"].getDynamicObject();
    EXPECT_NE (object, nullptr) << target.getName();
    // EXPECT_NE records the failure but carries on, so this return keeps the null object from
    // being called.
    if (object == nullptr)
        return {};
    return object->invokeMethod ("choose",
                                 juce::var::NativeFunctionArgs ({}, arguments.begin(), arguments.size()));
}

TEST (TapeEditor, TheFaceScalesToFitNeverAboveItsDefaultSizeAndStaysCentred)
{
    Fixture f;
    EXPECT_EQ (f.editor->face().getComponentID(), "tape.face");
    EXPECT_EQ (f.editor->face().getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    // The scale is the smallest of width / 1536, height / 1024 and 0.68359375, which is 1050 /
    // 1536. At 900 x 700 the width decides: 900 / 1536 makes the face 600 tall, leaving (700 -
    // 600) / 2 = 50 above it. At 1050 x 500 the height decides: the face is 750 wide, leaving 150
    // on the left.
    const struct
    {
        int width, height;
        float scale;
        int x, y;
    } cases[] = {
        { 1050, 700, 0.68359375f, 0, 0 },
        { 600, 400, 0.390625f, 0, 0 },
        { 900, 700, 900.0f / 1536.0f, 0, 50 },
        { 1050, 500, 500.0f / 1024.0f, 150, 0 },
    };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        const auto t = f.editor->face().getTransform();
        const auto where = juce::String (c.width) + "x" + juce::String (c.height);
        // Exact float comparison holds here because these scales are all fractions over a power of
        // two, such as 900 / 1536 = 75 / 128.
        EXPECT_EQ (f.editor->faceScale(), c.scale) << where;
        EXPECT_EQ (t.mat00, c.scale) << where;
        EXPECT_EQ (t.mat11, c.scale) << where;
        EXPECT_EQ (t.mat02, (float) c.x) << where;
        EXPECT_EQ (t.mat12, (float) c.y) << where;
    }
}

TEST (TapeEditor, ARestoredSizeIsClampedToTheLimitsBeforeTheFaceIsLaidOut)
{
    Fixture f;
    // Width is held to 600 to 1050 and height to 400 to 700, independently of each other, so a
    // stored size may come back with another aspect ratio. 2000 x 300 becomes 1050 x 400, where
    // the height gives a scale of 0.390625 and a left margin of (1050 - 600) / 2 = 225.
    const struct
    {
        int storedWidth, storedHeight, width, height;
    } cases[] = { { 2000, 300, 1050, 400 }, { 100, 5000, 600, 700 }, { 800, 600, 800, 600 } };
    for (const auto& c : cases)
    {
        // The old editor has to go first: open() creates the new one before its reset() deletes
        // the one held, so two editors would otherwise exist at once.
        f.editor.reset();
        f.processor.parameterState().state.setProperty ("editorWidth", c.storedWidth, nullptr);
        f.processor.parameterState().state.setProperty ("editorHeight", c.storedHeight, nullptr);
        f.open();
        EXPECT_EQ (f.editor->getWidth(), c.width) << c.storedWidth;
        EXPECT_EQ (f.editor->getHeight(), c.height) << c.storedWidth;
        const auto scale = std::min ({ (float) c.width / 1536.0f, (float) c.height / 1024.0f, 0.68359375f });
        EXPECT_EQ (f.editor->face().getTransform().mat00, scale) << c.storedWidth;
        // The offset is rounded to a whole pixel, so the expected value goes through lrint as
        // well.
        EXPECT_EQ (f.editor->face().getTransform().mat02,
                   (float) std::lrint (((float) c.width - 1536.0f * scale) / 2.0f))
            << c.storedWidth;
    }
}

TEST (TapeEditor, TheFaceBuildsNineKnobsItsTargetsTheQualitySliderAndRegions)
{
    Fixture f;
    for (const float level : f.editor->meters())
        EXPECT_EQ (level, -120.0f) << "the meters start silent";
    const auto scene = drawing::descriptionValue ("scene_json");
    const auto& knobs = f.editor->knobControls();
    ASSERT_EQ (knobs.size(), 9u);
    const juce::StringArray knobParameters { "inputGain", "output", "drive", "wow", "flutter",
                                             "bump",      "bias",   "noise", "mix" };
    // Collects the parameter ids in scene order. Both lists are sorted before they are compared,
    // so the test fixes which knobs exist but not the order they are listed in.
    juce::StringArray seen;
    for (int i = 0; i < (int) knobs.size(); ++i)
    {
        const auto entry = scene["knobs"][i];
        EXPECT_FALSE ((bool) entry["disabled"]);
        // Knob i belongs to scene entry i, and its component covers the entry's ring bounds
        // rounded to whole units.
        EXPECT_EQ (knobs[(size_t) i]->getBounds(), drawing::readRect (entry["ringBounds"]).toNearestInt());
        seen.add (drawing::faceParameterId (entry["id"].toString()));
    }
    seen.sort (true);
    auto expected = knobParameters;
    expected.sort (true);
    EXPECT_EQ (seen, expected);

    // Every target of the face but the quality strip, which the slider serves.
    EXPECT_EQ (scene["targets"].size(), 28);
    EXPECT_EQ (f.editor->targetControls().size(), 27u);
    EXPECT_EQ (f.editor->findTarget ("Tape quality"), nullptr);
    // These two stay on the face as targets but are disabled, and their tooltip gives the reason
    // in place of the label.
    for (const auto* label : { "2x", "8x" })
    {
        EXPECT_FALSE (f.target (label).isEnabled()) << label;
        EXPECT_EQ (f.target (label).getTooltip(), "Not connected yet") << label;
    }

    ASSERT_EQ (f.editor->sliderControls().size(), 1u);
    auto& quality = *f.editor->sliderControls()[0];
    EXPECT_EQ (quality.getComponentID(), "tape.parameter.quality.control");
    EXPECT_EQ (quality.getTooltip(), "Tape quality");
    EXPECT_EQ (quality.getBounds(), juce::Rectangle<int> (1172, 845, 320, 30))
        << "30 tall, centred on its strip";

    ASSERT_EQ (f.editor->regionControls().size(), 14u);
    for (const auto& region : f.editor->regionControls())
    {
        // Both flags start true, so they read false only if the region really reports that neither
        // it nor its children take clicks. A region that took them would cover the controls
        // beneath it.
        bool self = true, children = true;
        region->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << region->getComponentID();
        EXPECT_TRUE (region->getComponentID().startsWith ("tape.region.")) << region->getComponentID();
    }
    // A click on the input character button reaches it through the region over its panel.
    EXPECT_EQ (f.editor->face().getComponentAt (juce::Point<int> (420, 420)), f.editor->findTarget ("Clean"));
}

/** The module's face with its first knob disabled in both descriptions and a "range" target
    added. */
const char* faceWithADisabledKnobAndARange (const char* name, int& size)
{
    // Parses a shipped description, edits it in each theme's section and writes it back as text. A
    // var holding an object shares it by reference, so changes made through section show up in
    // face.
    const auto changed = [] (const char* description, bool addRange)
    {
        int length = 0;
        const char* data = findResource (description, length);
        auto face = juce::JSON::parse (juce::String::fromUTF8 (data, length));
        for (const auto* theme : { "dark", "dorvik", "dorvik-dark" })
        {
            const auto section = face[theme];
            section["knobs"][0].getDynamicObject()->setProperty ("disabled", true);
            if (!addRange)
                continue;
            auto* range = new juce::DynamicObject();
            range->setProperty ("label", "Colour range");
            range->setProperty ("id", "tape.range");
            range->setProperty ("type", "range");
            range->setProperty ("bounds", juce::Array<juce::var> { 10, 10, 40, 40 });
            // The var takes over the raw DynamicObject by reference count, and the array then
            // keeps it alive.
            section["targets"].getArray()->add (juce::var (range));
        }
        return juce::JSON::toString (face, true).toStdString();
    };
    // Static, because the caller gets a bare pointer into these strings that must stay valid after
    // the return. They are built on the first call. The range target goes into the scene alone,
    // while the disabled knob is in both descriptions.
    static const std::string scene = changed ("scene_json", true), paint = changed ("paint_json", false);
    const auto* served = juce::String (name) == "scene_json"   ? &scene
                         : juce::String (name) == "paint_json" ? &paint
                                                               : nullptr;
    // Names other than the two descriptions are served from the shipped resources unchanged.
    if (served == nullptr)
        return findResource (name, size);
    size = (int) served->size();
    return served->data();
}

TEST (TapeEditor, ADisabledKnobIsPaintedNotBuiltAndARangeTargetGetsNoComponent)
{
    // Declared outside the inner block so that it outlives both editors made from it.
    Processor processor;
    {
        Editor editor (processor, &faceWithADisabledKnobAndARange);
        // Read through the installed source, so this also shows that the editor's constructor put
        // the altered face in place.
        const auto disabled = drawing::descriptionValue ("scene_json")["knobs"][0];
        ASSERT_TRUE ((bool) disabled["disabled"]);
        // One fewer than the nine knobs of the shipped face. The target count below stays at 27
        // although the scene now lists one target more.
        EXPECT_EQ (editor.knobControls().size(), 8u);
        for (const auto& knob : editor.knobControls())
            EXPECT_NE (knob->slider.getComponentID(), disabled["id"].toString());
        EXPECT_EQ (editor.findTarget ("Colour range"), nullptr);
        EXPECT_EQ (editor.targetControls().size(), 27u);

        // The face draws the disabled knob where the component would have been.
        juce::Image image (juce::Image::ARGB, 1536, 1024, true),
            reference (juce::Image::ARGB, 1536, 1024, true);
        {
            juce::Graphics g (image);
            editor.paintFace (g);
        }
        const auto ring = drawing::readRect (disabled["ringBounds"]).toNearestInt();
        int differing = 0;
        {
            // The shipped face leaves this knob to a component, so its paintFace draws none inside
            // the ring. The altered face was painted before this editor was built, so its image
            // cannot pick up the shipped description.
            Editor plain (processor);
            juce::Graphics g (reference);
            plain.paintFace (g);
        }
        for (int y = ring.getY(); y < ring.getBottom(); ++y)
            for (int x = ring.getX(); x < ring.getRight(); ++x)
                differing += image.getPixelAt (x, y) != reference.getPixelAt (x, y);
        // Counts differing pixels within the ring's bounds; the threshold asks for a drawn knob
        // rather than a few stray pixels.
        EXPECT_GT (differing, 100);
    }
    // Puts the shipped face back, since the source outlives the editors and later tests read their
    // layers through it.
    drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });
}

TEST (TapeEditor, TheQualitySliderResetsOnADoubleClickAndDragsInOneGesture)
{
    Fixture f;
    auto& slider = *f.editor->sliderControls()[0];
    testing::ParameterGestures gestures (f.processor);
    const float y = (float) slider.getHeight() / 2.0f;
    // The drag runs from x = 60 to 210 in five steps of 30 on a slider 320 wide. That ends at
    // about two thirds of the strip, hence the bound of 0.6 below.
    const juce::Point<float> from (60.0f, y);
    testing::mouseDown (slider, from);
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (slider, from, from.translated (30.0f * (float) i, 0.0f));
    testing::mouseUp (slider, from, from.translated (150.0f, 0.0f));
    // Five moves between one press and one release must reach the host as a single gesture, begun
    // and ended once.
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    // The value is awaited while messages run, because it need not have arrived when the mouse
    // call returns.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return f.value (ids::quality) > 0.6f; }));

    testing::doubleClick (slider, from);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return f.value (ids::quality) == 0.5f; }));
    EXPECT_EQ (f.value (ids::quality), 0.5f);
}

TEST (TapeEditor, ButtonsSetTheirParametersInOneGestureEach)
{
    Fixture f;
    // Mix starts between its ends and oversampling at 3, so the first press on either has to move
    // the value to pass.
    setPlain (f.processor, ids::mix, 50.0f);
    setPlain (f.processor, ids::oversampling, 3.0f);
    testing::ParameterGestures gestures (f.processor);
    // The rows run in order on one editor, and later ones rely on earlier ones: the second Auto
    // Gain press turns off what the first turned on. Choice parameters hold an index, so "4x" is 2
    // and "1x" is 0.
    const struct
    {
        const char* label;
        const char* id;
        float value;
    } cases[] = {
        { "Wet", ids::mix, 100.0f },           { "Dry", ids::mix, 0.0f },
        { "4x", ids::oversampling, 2.0f },     { "1x", ids::oversampling, 0.0f },
        { "Hot", ids::inputCharacter, 1.0f },  { "Clean", ids::inputCharacter, 0.0f },
        { "Hard", ids::saturationMode, 2.0f }, { "Medium", ids::saturationMode, 1.0f },
        { "Under", ids::biasMode, 0.0f },      { "Over", ids::biasMode, 2.0f },
        { "Hiss", ids::noiseType, 2.0f },      { "Tape", ids::noiseType, 1.0f },
        { "Auto Gain", ids::autoGain, 1.0f },  { "Auto Gain", ids::autoGain, 0.0f },
    };
    size_t presses = 0;
    for (const auto& c : cases)
    {
        f.press (c.label);
        ++presses;
        EXPECT_EQ (f.value (c.id), c.value) << c.label;
        // The recorder is never cleared, so the total must grow by exactly one with each press.
        EXPECT_EQ (gestures.begun.size(), presses) << c.label;
    }
    EXPECT_EQ (gestures.ended, gestures.begun);

    // The unconnected oversampling choices do nothing.
    for (const auto* label : { "2x", "8x" })
        f.press (label);
    // "1x" left this at 0, and pressing a disabled target neither moves it nor begins a gesture.
    EXPECT_EQ (f.value (ids::oversampling), 0.0f);
    EXPECT_EQ (gestures.begun.size(), presses);
}

TEST (TapeEditor, AutoGainTogglesFromAnyRawValue)
{
    Fixture f;
    // 0.7 counts as on, so a press gives 0; 0.3 counts as off, so a press gives 1. Flipping by 1 -
    // value would leave 0.3 and 0.7 instead.
    for (const auto& [from, to] : { std::pair { 0.7f, 0.0f }, std::pair { 0.3f, 1.0f } })
    {
        // A host may write any position of the switch.
        f.processor.parameterState().getParameter (ids::autoGain)->setValueNotifyingHost (from);
        // Written directly as well, so the raw value holds exactly this number whatever setting
        // the parameter left there.
        f.processor.parameterState().getRawParameterValue (ids::autoGain)->store (from);
        f.press ("Auto Gain");
        EXPECT_EQ (f.value (ids::autoGain), to) << from;
    }
}

TEST (TapeEditor, TheChoiceMenusListTheirNamesTickTheCurrentOneAndSetTheChosen)
{
    Fixture f;
    // Menu items count from 1 because PopupMenu keeps 0 for a dismissed menu, so item 3 sets
    // choice 2 and item 5 sets choice 4.
    const struct
    {
        const char* id;
        const juce::StringArray& names;
        int item;
        float chosen;
    } cases[] = { { ids::tapeType, tapeTypeNames(), 3, 2.0f },
                  { ids::bumpHz, bumpFrequencyNames(), 5, 4.0f } };
    for (const auto& c : cases)
    {
        auto menu = f.editor->listMenu (c.id, c.names);
        juce::StringArray items, ticked;
        for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
        {
            items.add (it.getItem().text);
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        }
        EXPECT_EQ (items, c.names) << c.id;
        // Comparing whole lists also proves that no second item is ticked.
        EXPECT_EQ (ticked, juce::StringArray (c.names[juce::roundToInt (f.value (c.id))])) << c.id;
        testing::ParameterGestures gestures (f.processor);
        menu.answer (0);
        EXPECT_TRUE (gestures.begun.empty()) << "a dismissed menu changes nothing";
        menu.answer (c.item);
        EXPECT_EQ (f.value (c.id), c.chosen) << c.id;
        EXPECT_EQ (gestures.begun.size(), 1u) << c.id;
        EXPECT_EQ (gestures.ended, gestures.begun) << c.id;
    }
    // Their targets take a choice index from a script; no argument does nothing.
    choose (f.target ("Tape type"), {});
    EXPECT_EQ (f.value (ids::tapeType), 2.0f);
    // A script passes the choice index itself, so 3 gives 3, whereas the menu reaches the same
    // choice with item 4.
    choose (f.target ("Tape type"), { 3 });
    EXPECT_EQ (f.value (ids::tapeType), 3.0f);
    // Moves the value away from 3 first, so the answer below has to change it.
    setPlain (f.processor, ids::tapeType, 0.0f);
    f.editor->listMenu (ids::tapeType, tapeTypeNames()).answer (4);
    EXPECT_EQ (f.value (ids::tapeType), 3.0f) << "item 4 is Cassette too";
    choose (f.target ("Head bump frequency"), { 1 });
    EXPECT_EQ (f.value (ids::bumpHz), 1.0f);
}

TEST (TapeEditor, MenuResultsDoNothingWhenDismissedOrAfterTheEditorClosed)
{
    Fixture f;
    setPlain (f.processor, ids::drive, 0.9f);
    // The value is read back rather than taken as 0.9, since the parameter may round what it is
    // given.
    const float drive = f.value (ids::drive);
    auto step = f.editor->presetStepMenu();
    auto type = f.editor->listMenu (ids::tapeType, tapeTypeNames());
    step.answer (0);
    choose (f.target ("More options"), {});
    choose (f.target ("More options"), { 0 });
    EXPECT_EQ (f.value (ids::drive), drive);

    // Holding this var keeps the reference-counted object alive after its target is destroyed, as
    // a script still holding it would.
    auto more = f.target ("More options").getProperties()["menuChoice"];
    f.editor.reset();
    // With the editor open, these answers would reset the presets' parameters and pick tape type
    // 1. The menus outlive the editor here, so their callbacks must notice that it is gone.
    step.answer (2);
    type.answer (2);
    const juce::var argument (2);
    more.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs ({}, &argument, 1));
    EXPECT_EQ (f.value (ids::drive), drive);
    EXPECT_EQ (f.value (ids::tapeType), 0.0f);
}

TEST (TapeEditor, ResetToTheFirstPresetSetsEveryDefaultEvenWithInitSelected)
{
    Fixture f;
    // Init is already the current preset, so a reset that skipped reloading the selected one would
    // leave the three changes below in place.
    ASSERT_EQ (f.editor->presetLibrary().currentName(), "Init");
    setPlain (f.processor, ids::drive, 0.9f);
    setPlain (f.processor, ids::tapeType, 3.0f);
    setPlain (f.processor, ids::mix, 40.0f);
    testing::ParameterGestures gestures (f.processor);
    choose (f.target ("More options"), { 2 });
    for (auto* parameter : f.processor.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (40);
    // Parameters already at their default get a gesture too, so the count equals the number of
    // parameters, not the three that were moved.
    EXPECT_EQ (gestures.begun.size(), (size_t) f.processor.getParameters().size());
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Init");

    // Item 1 steps on from "Init".
    f.editor->presetStepMenu().answer (1);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Warm Studio Tape");
}

TEST (TapeEditor, ThePresetBarIsBoundAndTheDisabledOnesBecomeUsable)
{
    Fixture f;
    for (const auto* label :
         { "Previous preset", "Choose preset", "Save preset", "Undo", "Redo", "More options" })
    {
        EXPECT_TRUE (f.target (label).isEnabled()) << label;
        // A working target shows its own label as tooltip, unlike the "Not connected yet" of the
        // unconnected ones.
        EXPECT_EQ (f.target (label).getTooltip(), label) << label;
        EXPECT_TRUE ((bool) f.target (label).onClick) << label;
    }
}

TEST (TapeEditor, TheFacePaintInstallsItsMaskAndPutsThePreviousBackWhenItThrows)
{
    Fixture f;
    // Stands in for a mask installed by an enclosing paint. It is never set up, since only its
    // address is compared.
    const drawing::PaintMask outer;
    const drawing::PaintMask::Scope outside (&outer);
    auto& canvas = f.editor->face();
    const drawing::PaintMask* during = nullptr;
    // Copied before the callback is replaced, so the wrapper can run the real painting and then
    // throw from within it.
    auto painter = canvas.paintCallback;
    canvas.paintCallback = [&] (juce::Graphics& g)
    {
        during = drawing::PaintMask::current();
        painter (g);
        throw std::runtime_error ("paint failed");
    };
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    // paint() is called directly so the exception travels straight back to the test. Unwinding
    // must then restore the outer mask.
    EXPECT_THROW (canvas.paint (g), std::runtime_error);
    EXPECT_EQ (during, &f.editor->paintMask());
    EXPECT_EQ (drawing::PaintMask::current(), &outer);
}

TEST (TapeEditor, OpeningAndClosingLogsNoAssertionWithAMenuOpenOrNot)
{
    // The log is shared by the whole run, so lines from earlier tests are dropped before counting.
    testing::LogCapture::instance().clear();
    for (const bool menuOpen : { false, true })
    {
        // Built inside the loop, so the editor closes at the end of each pass, in the second one
        // after both menu buttons were pressed.
        Fixture f;
        f.editor->addToDesktop (0);
        f.editor->setVisible (true);
        if (menuOpen)
        {
            f.press ("More options");
            f.press ("Tape type");
        }
        testing::runMessages (20);
    }
    // Menus are closed and messages run once more, so that late callbacks are logged before the
    // count.
    juce::PopupMenu::dismissAllActiveMenus();
    testing::runMessages (20);
    EXPECT_EQ (testing::LogCapture::instance().countStartingWith ("JUCE Assertion"), 0)
        << testing::LogCapture::instance().lines().joinIntoString ("\n");
}
} // namespace
} // namespace corvane::tape

namespace corvane::tape
{
namespace
{
TEST (TapeEditor, TheFacePaintsItsBackdropInEveryTheme)
{
    Fixture f;
    const juce::File artifacts (CORVANE_TAPE_ARTIFACTS);
    artifacts.createDirectory();
    std::vector<juce::Colour> backgrounds;
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*f.editor, theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // The expected colour is looked up by role in the current theme, so the theme must be set
        // again here for the comparison.
        const testing::ScopedTheme scoped (theme);
        const auto background = drawing::colourFromSpec (drawing::faceValue()["layers"][0]["background"]);
        // A spot near the bottom left corner, where the backdrop shows. At the full scale of
        // 0.68359375 it lies near (7, 1009) on the face.
        backgrounds.push_back (image.getPixelAt (5, 690));
        EXPECT_TRUE (testing::pixelMatches (image, 5, 690, background, 3)) << theme;
    }
    EXPECT_NE (backgrounds[0], backgrounds[1]);
    EXPECT_NE (backgrounds[1], backgrounds[2]);
}
} // namespace
} // namespace corvane::tape
