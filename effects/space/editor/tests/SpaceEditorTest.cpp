/*
 * Drives the real processor and its editor through gtest cases and checks the outcome in parameter
 * values, preset files, repaint areas and rendered pixels. Tests of the whole editor build a fresh
 * fixture, change state through parameters, labels, menus or the pad, and read the result back
 * from the same processor or editor. Message boxes and call-outs open asynchronously, so those
 * tests pump the message loop until the window appears or goes. Painting tests render into an
 * image and compare pixels with colours taken from the same styles and tokens the painter uses.
 * The theme is shared by the whole process, so tests that depend on it set it explicitly.
 */
#include "effects/space/editor/SpaceEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/space/SpaceParameters.h"
#include "effects/space/presets/SpacePresetFile.h"
#include "platform/TextInputWindowMark.h"
#include "plugin/editor/Appearance.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::space
{
namespace
{
// The numbers also end up in the file names PaintsInEveryTheme writes: dark gives face-1.png.
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;

// Reads the parameter in its own units, such as 78 for a size, not as the host's 0 to 1. The id
// must exist in the tree, because the pointer is dereferenced unchecked.
float plain (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Takes a value in the parameter's own units and converts it, since setValueNotifyingHost expects
// 0 to 1. No begin or end of a gesture surrounds the change, so it acts like automation rather
// than a user's drag.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, so it is built first and destroyed last; the editor refers to it
    // for its whole life.
    Processor processor;
    std::unique_ptr<Editor> editor;

    // Prepares the processor for stereo at 48 kHz in blocks of 512 before the editor exists;
    // process() relies on that same layout and block size. 1050 x 700 scales the 1536 x 1024 face
    // by the same 0.68359375 in both directions, so no margin appears.
    Fixture()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
    }
    ~Fixture() { editor.reset(); }

    // Clicks the centre of the target with this label. A missing label fails the test, but the
    // ASSERT returns from press() alone, so the calling test carries on with its next line.
    void press (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        testing::click (*target, target->getLocalBounds().getCentre().toFloat());
    }

    // Runs blocks of a constant level through the processor. Eight blocks are 4096 samples, about
    // 85 ms at 48 kHz.
    void process (float level, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Filled again for each block: processBlock writes its output into the same buffer,
            // which would otherwise become the next block's input.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
            processor.processBlock (buffer, midi);
        }
    }
};

/** The asynchronous message box on the desktop, if one is showing. */
juce::AlertWindow* shownAlert()
{
    // A message box is a top-level window, so it is found among the desktop's components and not
    // among the editor's children. The first match is returned, which is enough while one box
    // shows at a time.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}

/** Waits for the message box, checks its title and the text it was given, and answers it with a
    button's result. */
void answerAlert (const juce::String& shownText, const juce::String& message, int result)
{
    // The box opens from the message loop, so looking for it straight after the call that causes
    // it could find nothing. The ASSERT also keeps the lines below from using a null alert.
    ASSERT_TRUE (testing::runMessagesUntil ([] { return shownAlert() != nullptr; }));
    auto* alert = shownAlert();
    EXPECT_EQ (alert->getName(), "Space preset");
    EXPECT_TRUE (shownText.contains (message)) << shownText;
    // Ends the modal state as a click on the button with this result would, which hands the result
    // to whoever opened the box.
    alert->exitModalState (result);
    // The box goes asynchronously too. Without this wait a second answerAlert() in the same test
    // could find the old box and answer that one.
    ASSERT_TRUE (testing::runMessagesUntil ([] { return shownAlert() == nullptr; }));
}

// Gives an empty folder under the system's temporary directory. The path is the same on each run,
// so leftovers are deleted first; two tests must not pass the same name, or one would wipe the
// other's files.
juce::File sandbox (const juce::String& name)
{
    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("space-editor-" + name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Checks the face's real description: the number of controls it yields, and that their component
// IDs lead to existing parameters. An ID with no parameter behind it would leave a control that
// moves nothing.
TEST (SpaceFace, TheFaceBuildsItsControlsOnParameters)
{
    Fixture f;
    const auto& controls = f.editor->controls();
    EXPECT_EQ (controls.knobs.size(), 4u);
    EXPECT_EQ (controls.targets.size(), 18u);
    EXPECT_EQ (controls.sliders.size(), 6u);
    auto& tree = f.processor.parameterState();
    // A knob carries its component ID on its inner slider, while the plain sliders below carry it
    // themselves.
    for (const auto& knob : controls.knobs)
        EXPECT_NE (tree.getParameter (corvane::drawing::faceParameterId (knob->slider.getComponentID())),
                   nullptr);
    for (const auto& slider : controls.sliders)
    {
        EXPECT_NE (tree.getParameter (corvane::drawing::faceParameterId (slider->getComponentID())), nullptr);
        EXPECT_NE (slider->getTooltip(), "");
    }
    // early, late and mix stand upright; the pad sits over the plot.
    EXPECT_EQ (controls.sliders[2]->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (controls.sliders[0]->getSliderStyle(), juce::Slider::LinearHorizontal);
    // Bounds are in face units, on the 1536 x 1024 canvas, so they do not depend on the window's
    // size.
    EXPECT_EQ (f.editor->pad().getBounds(), juce::Rectangle<int> (324, 200, 760, 575));
    EXPECT_EQ (f.editor->pad().getComponentID(), "space.parameter.listener.position.control");
    EXPECT_EQ (f.editor->face().getComponentID(), "space.face");
}

/** A face of one disabled knob, a vertical slider, a range target and a plot region. */
juce::var smallFace (const char* part)
{
    // The knob is disabled and the range target shares its parameter, so one small scene covers
    // both the controls that may be skipped and those that are built.
    const auto scene = juce::JSON::parse (R"({
        "knobs": [ { "index": 0, "id": "space.parameter.size.control", "disabled": true,
                     "ringBounds": [10, 10, 100, 100], "knobBounds": [35, 35, 50, 50] } ],
        "targets": [ { "label": "Size", "id": "space.parameter.size.control", "type": "range",
                       "bounds": [0, 0, 10, 10] },
                     { "label": "Hall", "id": "space.algorithm.hall", "bounds": [20, 0, 10, 10] } ],
        "regions": [ { "id": "space.region.plot", "bounds": [200, 200, 100, 80] } ] })");
    // The slider is 24 wide and 200 high and marked vertical, which lets the test tell whether
    // that mark is honoured.
    const auto paint = juce::JSON::parse (R"({
        "sliders": [ { "id": "space.parameter.mix.control", "bounds": [400, 100, 24, 200], "vertical": true } ] })");
    return juce::String (part) == "scene" ? scene : paint;
}

// Builds the same small face under two sets of switches and compares what comes out, so a change
// to the shared builder that suits one editor and breaks the other shows up here.
TEST (SpaceFace, TheConstructionSwitchesGiveBothEditorsTheirControls)
{
    struct Case
    {
        const char* what;
        corvane::drawing::FaceConstructionSwitches switches;
        size_t knobs;
        juce::Slider::SliderStyle style;
        juce::Rectangle<int> sliderBounds;
        // Whether build() places the pad on the canvas in place of the plot region's marker.
        bool padTaken;
    };
    // Keeps disabled knobs, lays sliders out flat and names no plot region, so the pad is left
    // alone.
    corvane::drawing::FaceConstructionSwitches shimmer;
    shimmer.skipDisabledKnobs = false;
    shimmer.verticalSliders = false;
    // Leaves the other switches at their defaults, which the table expects to drop the disabled
    // knob and keep the slider upright.
    corvane::drawing::FaceConstructionSwitches space;
    space.plotRegionId = "space.region.plot";
    // The slider's bounds are [400, 100, 24, 200]. Across its track it becomes 30 units thick
    // around its centre: upright, the centre x is 412, so it starts at 397; flat, the centre y is
    // 200, so it starts at 185.
    const Case cases[] = {
        { "space", space, 0, juce::Slider::LinearVertical, { 397, 100, 30, 200 }, true },
        { "shimmer", shimmer, 1, juce::Slider::LinearHorizontal, { 400, 185, 24, 30 }, false },
    };
    Processor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component canvas, pad;
        // getComponentAt() below answers null for a component that is invisible or does not
        // contain the point, so the canvas needs both a size and visibility even though it is
        // never on screen.
        canvas.setSize (1536, 1024);
        canvas.setVisible (true);
        // Declared before the set, so it outlives the sliders that are drawn with it.
        SliderLook look;
        corvane::drawing::FaceControlSet<DrawingKnob, DrawingTarget> set;
        int wired = 0;
        // The callback runs once for each target built, which wired counts; the range target must
        // not reach it.
        set.build (
            processor, canvas, smallFace ("scene"), smallFace ("paint"), c.switches, look,
            [&wired] (DrawingTarget&, const juce::String&) { ++wired; }, &pad);
        EXPECT_EQ (set.knobs.size(), c.knobs);
        EXPECT_EQ (set.targets.size(), 1u); // the range target gives none
        EXPECT_EQ (wired, 1);
        ASSERT_EQ (set.sliders.size(), 1u);
        EXPECT_EQ (set.sliders[0]->getSliderStyle(), c.style);
        EXPECT_EQ (set.sliders[0]->getBounds(), c.sliderBounds);
        // The pad and the region marker exclude each other: a region that matches plotRegionId
        // takes the pad, and any other gets a marker.
        EXPECT_EQ (pad.getParentComponent() == &canvas, c.padTaken);
        EXPECT_EQ (set.regions.size(), c.padTaken ? 0u : 1u);
        if (!c.padTaken)
        {
            // The marker lets the click through to the canvas.
            EXPECT_EQ (canvas.getComponentAt (250, 240), &canvas);
        }
        // Takes the controls down while the canvas, the pad and the look are still alive.
        set.clear();
    }
}

// The scale is the smaller of width / 1536 and height / 1024, and the spare room is split evenly.
// At 1050 x 600 the height decides: 600 / 1024 = 0.5859375, the face becomes 900 wide, and (1050 -
// 900) / 2 = 75 is left on each side.
TEST (SpaceFace, TheFaceScalesIntoTheWindowAndStaysCentred)
{
    Fixture f;
    struct Case
    {
        int width, height;
        float scale;
        float x, y;
    };
    const Case cases[] = { { 1050, 700, 0.68359375f, 0, 0 },
                           { 600, 400, 0.390625f, 0, 0 },
                           { 1050, 600, 0.5859375f, 75, 0 } };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        const auto t = f.editor->face().getTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_FLOAT_EQ (t.mat02, c.x);
        EXPECT_FLOAT_EQ (t.mat12, c.y);
    }
}

// Separates two costs: a change of state repaints the whole canvas, while moving levels repaint
// the graph's area alone.
TEST (SpaceFace, TheTimerRepaintsTheCanvasOnChangesAndOnlyTheGraphForLevels)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&repainted] (juce::Rectangle<int> area) { repainted.push_back (area); };
    // The first tick takes in whatever the new editor still has pending; the second shows that
    // nothing more follows.
    f.editor->tick();
    repainted.clear();
    f.editor->tick();
    EXPECT_TRUE (repainted.empty()); // an idle face paints nothing

    const juce::Rectangle<int> whole (0, 0, 1536, 1024);
    setPlain (f.processor, ids::size, 40.0f);
    // Two ticks but one expected repaint: the change must be remembered once painted, not reported
    // again on the next tick.
    f.editor->tick();
    f.editor->tick();
    EXPECT_EQ (repainted, std::vector<juce::Rectangle<int>> { whole });

    repainted.clear();
    f.editor->setView (1);
    f.editor->tick();
    ASSERT_FALSE (repainted.empty());
    EXPECT_EQ (repainted.front(), whole);

    // Loud, then silent: the bars fall and only the graph repaints while they move.
    f.process (0.5f, 8);
    // Takes in the loud level, whose repaint is then cleared away, so that just the fall is
    // recorded.
    f.editor->tick();
    repainted.clear();
    f.process (0.0f, 1);
    // Each turn is one silent block and one tick, since the bars fall as ticks pass. The limit of
    // 400 turns, about 4.3 s of audio, ends the loop if the level never gets down to -119 dB.
    for (int i = 0; i < 400 && f.editor->shownLevels()[2] > -119.0f; ++i)
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        juce::MidiBuffer midi;
        f.processor.processBlock (silence, midi);
        f.editor->tick();
    }
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (repainted.empty());
    for (const auto& area : repainted)
        EXPECT_EQ (area, f.editor->graphArea());
    // The pad's bounds grown by 2 units on each side: 324 - 2 = 322 and 760 + 4 = 764.
    EXPECT_EQ (f.editor->graphArea(), juce::Rectangle<int> (322, 198, 764, 579));
}

TEST (SpaceFace, ValueTextsAndNumbers)
{
    struct Case
    {
        const char* id;
        double value;
        const char* text;
    };
    // The unit follows from the value before rounding: 999.96 is below 1000 and stays in Hz, then
    // rounds to "1000 Hz" instead of "1 kHz".
    const Case cases[] = { { "damping", 4200, "4.2 kHz" }, { "highHz", 20000, "20 kHz" },
                           { "predelay", 32, "32 ms" },    { "width", 135, "135 %" },
                           { "lowHz", 999.96, "1000 Hz" }, { "output", -6, "-6 dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.id, c.value), c.text) << c.id;
    // Rounding -0.04 to one decimal gives a negative zero, which must lose its sign; 100.0 must
    // lose its ".0" but keep its own zeros.
    EXPECT_EQ (corvane::drawing::formatNumber (-0.04, 1), "0");
    EXPECT_EQ (corvane::drawing::formatNumber (100.0, 1), "100");
}

// A typed number is read with an optional k, then limited to the range of its parameter: "2k" for
// lowHz is 2000 and ends at 1000, "5" for highHz is raised to 1000, and "0.5" for lowHz to 20.
// Text with no digits, or zero, sets nothing.
TEST (SpaceFace, TypedFrequencies)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value; ///< 0: nothing is set
    };
    const Case cases[] = { { "lowHz", "2k", 1000.0f },      { "highHz", "5", 1000.0f },
                           { "highHz", "15khz", 15000.0f }, { "lowHz", "0.5", 20.0f },
                           { "lowHz", "", 0.0f },           { "lowHz", "k", 0.0f },
                           { "highHz", "0", 0.0f },         { "lowHz", "250 Hz", 250.0f } };
    for (const auto& c : cases)
    {
        const auto typed = typedFrequency (c.id, c.text);
        // An empty result becomes 0, which is how the table writes it.
        EXPECT_EQ (typed.value_or (0.0f), c.value) << c.id << " '" << c.text << "'";
    }
}

TEST (SpaceFace, TheFrequencyEntryOpensOnlyWhileItsCutIsOn)
{
    Fixture f;
    auto& desktop = juce::Desktop::getInstance();
    // Looks for the call-out among the desktop's top-level windows and answers null while none is
    // open.
    const auto callOut = [&desktop]() -> juce::CallOutBox*
    {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;
        return nullptr;
    };
    f.press ("Low cut frequency");
    // The entry would open from the message loop, so the loop has to run for a while before its
    // absence means anything.
    testing::runMessages (50);
    EXPECT_EQ (callOut(), nullptr);

    f.press ("Low Cut");
    EXPECT_NEAR (plain (f.processor, ids::lowCut), 1.0f, 1e-3f);
    f.press ("Low cut frequency");
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return callOut() != nullptr; }));
    // The call-out box holds its content as a child component, here the text editor itself.
    auto* entry = dynamic_cast<juce::TextEditor*> (callOut()->getChildComponent (0));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getText(), "20 Hz");
    // The entry's own window is marked for the host's keyboard while the entry has the focus.
    ASSERT_NE (callOut()->getPeer(), nullptr);
    // Taken from the call-out's own peer, because the box is a separate native window and the mark
    // belongs to that one, not to the editor's.
    auto* window = callOut()->getPeer()->getNativeHandle();
    ASSERT_TRUE (testing::giveKeyboardFocus (*entry));
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return platform::hasTextInputMark (window); }));
    entry->setText ("2k");
    // Called directly in place of a key event. The text "2k" goes through the same limit as in
    // TypedFrequencies and ends at 1000.
    entry->onReturnKey();
    EXPECT_NEAR (plain (f.processor, ids::lowHz), 1000.0f, 1e-3f);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return callOut() == nullptr; }));
}

// Labels reach three kinds of state: the editor's view, a parameter, and the compare slot.
TEST (SpaceFace, LabelsSetViewsAlgorithmsAndCompareSlots)
{
    Fixture f;
    f.press ("FREQUENCY");
    EXPECT_EQ (f.editor->currentView(), 2);
    f.press ("EARLY / LATE");
    EXPECT_EQ (f.editor->currentView(), 1);
    f.press ("Chamber");
    EXPECT_NEAR (plain (f.processor, ids::algorithm), 3.0f, 1e-3f);
    f.press ("High Cut");
    EXPECT_NEAR (plain (f.processor, ids::highCut), 1.0f, 1e-3f);

    // The first visit to B starts from A's sound, so the algorithm is still 3. From then on each
    // slot keeps its own values: size 10 is set in B, A still has 78, and B has 10 again on
    // return.
    f.press ("Compare B");
    EXPECT_NEAR (plain (f.processor, ids::algorithm), 3.0f, 1e-3f); // the sound carries over
    setPlain (f.processor, ids::size, 10.0f);
    f.press ("Compare A");
    EXPECT_NEAR (plain (f.processor, ids::size), 78.0f, 1e-3f);
    f.press ("Compare B");
    EXPECT_NEAR (plain (f.processor, ids::size), 10.0f, 1e-3f);
}

// The same choices are reached in two ways, through the menu's answer and through the hook on the
// button; both must act alike.
TEST (SpaceFace, MoreMenuBypassResetAndItsHook)
{
    Fixture f;
    setPlain (f.processor, ids::bypass, 1.0f);
    const auto menu = f.editor->moreMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    juce::StringArray texts;
    while (items.next())
    {
        texts.add (items.getItem().text);
        // With bypass on, item 3 is the one that carries a tick.
        EXPECT_EQ (items.getItem().isTicked, items.getItem().itemID == 3);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "Load Space preset...", "Reset parameters", "Bypass" }));
    menu.answer (3);
    EXPECT_NEAR (plain (f.processor, ids::bypass), 0.0f, 1e-3f);

    setPlain (f.processor, ids::size, 12.0f);
    setPlain (f.processor, ids::bypass, 1.0f);
    auto* more = f.editor->findTarget ("More options");
    ASSERT_NE (more, nullptr);
    // The hook is an object stored as a property of the button; its "choose" method takes the
    // item's ID as its argument.
    auto hook = more->getProperties()["menuChoice"];
    ASSERT_NE (hook.getDynamicObject(), nullptr);
    hook.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (hook, nullptr, 0));
    EXPECT_NEAR (plain (f.processor, ids::size), 12.0f, 1e-3f); // no argument does nothing
    // Choice 2 resets the parameters. Size returns to 78 and the preset name to "Large Hall", but
    // bypass stays on, since a reset concerns the sound and not whether it is heard.
    const juce::var two (2);
    hook.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (hook, &two, 1));
    EXPECT_NEAR (plain (f.processor, ids::size), 78.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::bypass), 1.0f, 1e-3f);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Large Hall");
    f.editor->appearanceMenu().answer (10);
}

// Any edit away from the preset's values changes the shown name to "Custom". Choice 10 then brings
// both listener coordinates back to 50.
TEST (SpaceFace, CentreListenerAndThePresetNameAfterAnEdit)
{
    Fixture f;
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Large Hall");
    setPlain (f.processor, ids::listenerX, 5.0f);
    setPlain (f.processor, ids::listenerY, 95.0f);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
    f.editor->appearanceMenu().answer (10);
    EXPECT_NEAR (plain (f.processor, ids::listenerX), 50.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::listenerY), 50.0f, 1e-3f);
}

TEST (SpacePresetFiles, SavingAsATextFileWritesTheSpacePresetAndLoadingSetsAllButBypass)
{
    const auto folder = sandbox ("save");
    Fixture f;
    setPlain (f.processor, ids::size, 33.0f);
    setPlain (f.processor, ids::algorithm, 2.0f);
    setPlain (f.processor, ids::bypass, 1.0f);
    // The second argument is true to save and false to load. The chosen .txt ending is replaced by
    // .spacepreset, not appended to.
    f.editor->finishPresetFile (folder.getChildFile ("room.txt"), true);
    const auto written = folder.getChildFile ("room.spacepreset");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("room.txt").exists());
    const auto xml = juce::parseXML (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    // The parameters are numbered from zero, so 18 of them end at p17.
    EXPECT_EQ (xml->getIntAttribute ("count"), 18);
    EXPECT_TRUE (xml->hasAttribute ("p17"));
    EXPECT_FALSE (xml->hasAttribute ("p18"));

    // A second processor still at its defaults, so the values found in it can only have come from
    // the file.
    Fixture other;
    testing::ParameterGestures gestures (other.processor);
    other.editor->finishPresetFile (written, false);
    EXPECT_NEAR (plain (other.processor, ids::size), 33.0f, 1e-3f);
    EXPECT_NEAR (plain (other.processor, ids::algorithm), 2.0f, 1e-3f);
    // The file was saved with bypass on, yet loading leaves it off here.
    EXPECT_NEAR (plain (other.processor, ids::bypass), 0.0f, 1e-3f);
    // 18 parameters without bypass make 17 gestures, and each one begun must also end, or a host
    // would go on treating the parameter as held.
    EXPECT_EQ (gestures.begun.size(), 17u);
    EXPECT_EQ (gestures.begun, gestures.ended);
}

TEST (SpacePresetFiles, AnExistingTargetIsReplacedOnlyWhenTheAnswerSaysSo)
{
    const auto folder = sandbox ("overwrite");
    const auto existing = folder.getChildFile ("room.spacepreset");
    // Not a valid preset, so untouched content is easy to tell from a written one.
    existing.replaceWithText ("kept");
    Fixture f;
    juce::String shown;
    f.editor->messageWatch = [&shown] (const juce::String& text) { shown = text; };
    // Chosen as room.txt, the file written would be room.spacepreset: the question is about it.
    f.editor->finishPresetFile (folder.getChildFile ("room.txt"), true);
    // Checked before the question is answered: nothing may be written while the box is still open.
    EXPECT_EQ (existing.loadFileAsString(), "kept");
    answerAlert (shown, "room.spacepreset", 0);
    EXPECT_EQ (existing.loadFileAsString(), "kept");

    f.editor->finishPresetFile (folder.getChildFile ("room.txt"), true);
    // Result 1 replaces the file; 0 above left it as it was.
    answerAlert (shown, "room.spacepreset", 1);
    const auto xml = juce::parseXML (existing);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SpacePreset");
}

TEST (SpacePresetFiles, BadFilesAndUnwritableFoldersSayWhy)
{
    const auto folder = sandbox ("bad");
    Fixture f;
    juce::String shown;
    f.editor->messageWatch = [&shown] (const juce::String& text) { shown = text; };
    // Starts from a complete valid preset and breaks a single value, so the refusal can be put
    // down to p3 alone.
    auto bad = makeSpacePreset (f.editor->collectParameterValues());
    bad->setAttribute ("p3", "nan");
    const auto file = folder.getChildFile ("bad.spacepreset");
    ASSERT_TRUE (bad->writeTo (file));
    // Set after the preset was collected, so the file holds another size. If the load applied some
    // values before it met the bad one, 44 would not survive.
    setPlain (f.processor, ids::size, 44.0f);
    f.editor->finishPresetFile (file, false);
    answerAlert (shown, "This preset has an unsupported version or invalid parameter values.", 1);
    EXPECT_NEAR (plain (f.processor, ids::size), 44.0f, 1e-3f);

    // A folder that is a file cannot be written into, whoever runs the test.
    const auto notAFolder = folder.getChildFile ("plain");
    notAFolder.replaceWithText ("x");
    f.editor->finishPresetFile (notAFolder.getChildFile ("room"), true);
    answerAlert (shown, "The preset could not be saved.", 1);

    f.editor->finishPresetFile ({}, true); // cancelled
    // Gives a box the time to open, so that finding none has a meaning.
    testing::runMessages (30);
    EXPECT_EQ (shownAlert(), nullptr);
}

// A file chooser can finish after its editor is gone. The completion holds a SafePointer, which
// turns null when the component is deleted, and has to check it before any use.
TEST (SpacePresetFiles, ACompletionAfterTheEditorClosedDoesNothing)
{
    const auto folder = sandbox ("closed");
    juce::Component::SafePointer<Editor> gone;
    {
        Fixture f;
        gone = f.editor.get();
    }
    // Never launched; it serves as the argument the completion expects.
    juce::FileChooser chooser ("Save Space preset", folder.getChildFile ("room.spacepreset"));
    Editor::presetFileCompletion (gone, true) (chooser);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (SpacePad, DragsKeysAndDoubleClicksMoveTheListener)
{
    Fixture f;
    auto& pad = f.editor->pad();
    testing::ParameterGestures gestures (f.processor);
    testing::mouseDown (pad, { 10.0f, 10.0f });
    // The drag ends far outside the 760 x 575 pad, past its left and bottom edges, so the position
    // is limited to 0 and 100 instead of running on.
    testing::mouseDrag (pad, { 10.0f, 10.0f }, { -200.0f, 900.0f });
    testing::mouseUp (pad, { 10.0f, 10.0f }, { -200.0f, 900.0f });
    EXPECT_NEAR (plain (f.processor, ids::listenerX), 0.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::listenerY), 100.0f, 1e-3f);
    EXPECT_EQ (gestures.begun.size(), 2u); // one gesture per parameter for the whole drag
    EXPECT_EQ (gestures.ended.size(), 2u);

    struct Case
    {
        juce::KeyPress key;
        float x, y;
    };
    // The rows build on each other, and x and y are the position after the key. Home gives 0, 0,
    // then shift and right add 6, a plain down adds 1, and End goes to 100, 100.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::homeKey), 0, 0 },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 6, 0 },
        { juce::KeyPress (juce::KeyPress::downKey), 6, 1 },
        { juce::KeyPress (juce::KeyPress::endKey), 100, 100 },
        { juce::KeyPress (juce::KeyPress::rightKey), 100, 100 },
    };
    for (const auto& c : cases)
    {
        // A key counts as handled even when the listener is already at the edge and cannot move,
        // as in the last row.
        EXPECT_TRUE (pad.keyPressed (c.key)) << c.key.getTextDescription();
        EXPECT_NEAR (plain (f.processor, ids::listenerX), c.x, 1e-3f) << c.key.getTextDescription();
        EXPECT_NEAR (plain (f.processor, ids::listenerY), c.y, 1e-3f) << c.key.getTextDescription();
    }
    // Hit away from the middle on purpose: the listener must return to 50, 50 and not go to the
    // point clicked.
    testing::doubleClick (pad, { 40.0f, 40.0f });
    EXPECT_NEAR (plain (f.processor, ids::listenerX), 50.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::listenerY), 50.0f, 1e-3f);
}

// The pad stays over the plot in all three views, so it has to refuse the hit itself; the click
// then falls through to what lies behind it.
TEST (SpacePad, InTheOtherViewsAClickOnThePlotMovesNothing)
{
    Fixture f;
    auto& pad = f.editor->pad();
    for (const int view : { 1, 2 })
    {
        f.editor->setView (view);
        EXPECT_FALSE (pad.hitTest (100, 100)) << view;
    }
    f.editor->setView (0);
    EXPECT_TRUE (pad.hitTest (100, 100));
}

TEST (SpaceFace, PaintsInEveryTheme)
{
    Fixture f;
    // The folder is a macro set by the build; the images are kept there for a look by eye.
    const juce::File artifacts (CORVANE_SPACE_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : { dark, dorvik, dorvikDark })
    {
        const auto image = testing::paintInTheme (*f.editor, theme);
        EXPECT_EQ (image.getWidth(), 1050);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        // Read after the painting, since a glyph is found missing when its text is drawn.
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
}
} // namespace
} // namespace corvane::space

namespace corvane::space
{
namespace
{
/** One view of the graph painted alone, in graph units, one pixel a unit. */
juce::Image paintGraph (Editor& editor, void (Editor::*view) (juce::Graphics&))
{
    // Cleared to transparent, so a pixel the view did not paint keeps alpha 0. The image's origin
    // is the graph's own, not the face's, so the coordinates in the tests below are graph units.
    juce::Image image (juce::Image::ARGB, 760, 576, true);
    juce::Graphics g (image);
    (editor.*view) (g);
    return image;
}

// Reads the style at the moment of the call, so it has to run under the same theme as the painting
// it is compared with.
juce::Colour graphFill (const char* style)
{
    return drawing::fillColour (drawing::graphStyle (style));
}

// Variants nest as state name, state value, layer index. With both cuts on, layer 3 has two
// candidates and lowcut wins because its key comes first. Layer 4 has no entry and keeps its
// written form, as does any layer when there are no variants.
TEST (SpacePainting, VariantsAreLookedUpInStateOrder)
{
    const auto variants = juce::JSON::parse (R"({ "lowcut": { "1": { "3": { "name": "low" } } },
                                                  "highcut": { "1": { "3": { "name": "high" } } } })");
    const juce::var layer = juce::JSON::parse (R"({ "name": "plain" })");
    drawing::LayerState both;
    both.lowcut = both.highcut = 1;
    drawing::LayerState highOnly;
    highOnly.highcut = 1;
    struct Case
    {
        const char* what;
        juce::var variants;
        drawing::LayerState state;
        int index;
        const char* name;
    };
    const Case cases[] = { { "both cuts", variants, both, 3, "low" },
                           { "high cut", variants, highOnly, 3, "high" },
                           { "another layer", variants, both, 4, "plain" },
                           { "no variants", juce::var(), both, 3, "plain" } };
    for (const auto& c : cases)
        EXPECT_EQ (
            corvane::drawing::variantLayer (c.variants, layer, c.index, c.state.keys())["name"].toString(),
            c.name)
            << c.what;
    // The alpha is dropped, not blended in, and spaces after the commas are optional.
    EXPECT_EQ (drawing::opaqueColour ("rgba(10, 20, 30, 0.5)"), juce::Colour (10, 20, 30));
    EXPECT_EQ (drawing::opaqueColour ("rgb(200,100, 0)"), juce::Colour (200, 100, 0));
}

TEST (SpacePainting, SlidersShowTheirValueAlongTheirTrack)
{
    Fixture f;
    const auto style = corvane::drawing::faceValue()["sliderStyle"];
    const auto accent = corvane::drawing::colourFromSpec (style["accent"]);
    const auto track = corvane::drawing::colourFromSpec (style["track"]);
    const auto sliderBounds = [] (int i)
    { return corvane::drawing::readRect (corvane::drawing::faceValue()["sliders"][i]["bounds"]); };
    // The two ends of the range: predelay empty, mix full.
    setPlain (f.processor, ids::predelay, 0.0f);
    setPlain (f.processor, ids::mix, 100.0f);
    // As large as the face, so bounds read from its description serve directly as pixel positions.
    juce::Image image (juce::Image::ARGB, 1536, 1024, true);
    {
        juce::Graphics g (image);
        f.editor->paintSlider (g, 0);
        f.editor->paintSlider (g, 4);
    }
    // Predelay at 0: the far end of its track holds no accent.
    const auto predelay = sliderBounds (0);
    EXPECT_TRUE (
        testing::pixelMatches (image, (int) predelay.getRight() - 30, (int) predelay.getCentreY(), track, 3));
    // Mix at 1, upright: its thumb sits at the top and the accent fills the track below it.
    const auto mix = sliderBounds (4);
    // The thumb's size. At the full value it sits inside the top of the bounds, so its centre is
    // half of that below the top edge.
    const float thumb = (float) style["thumb"];
    const auto thumbCentre = image.getPixelAt ((int) mix.getCentreX(), (int) (mix.getY() + thumb / 2.0f));
    EXPECT_NE (thumbCentre.getAlpha(), 0);
    EXPECT_TRUE (testing::pixelMatches (image, (int) mix.getCentreX(), (int) mix.getBottom() - 5, accent, 3));
    // Nothing is painted above the bounds, so the thumb does not stick out at the full value.
    EXPECT_EQ (image.getPixelAt ((int) mix.getCentreX(), (int) mix.getY() - 4).getAlpha(), 0);
}

TEST (SpacePainting, LevelBarsRestUntilThereIsOutput)
{
    struct Case
    {
        std::array<float, 3> levels;
        std::array<float, 3> shown;
    };
    // The third level, the output, decides for all bars. At exactly -119 dB they still rest, even
    // with the others at -30; at -118.9 they go live, and the output's own bar is raised to the
    // floor of -60. Live values are limited to -60 to 0, so 4 shows as 0 and -75 as -60.
    const Case cases[] = {
        { { -120.0f, -120.0f, -120.0f }, { -18.0f, -12.0f, -10.0f } },
        { { -30.0f, -30.0f, -119.0f }, { -18.0f, -12.0f, -10.0f } },
        { { -30.0f, -30.0f, -118.9f }, { -30.0f, -30.0f, -60.0f } },
        { { 4.0f, -75.0f, -20.0f }, { 0.0f, -60.0f, -20.0f } },
    };
    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (drawing::shownBarLevel (c.levels, i), c.shown[(size_t) i])
                << i << " of " << c.levels[2];

    Fixture f;
    f.editor->setShownLevels ({ -120.0f, -120.0f, -120.0f });
    auto image = paintGraph (*f.editor, &Editor::drawLevelsView);
    // The early bar rests at -18 dB: 245 of its 350 units filled from 450 up.
    EXPECT_TRUE (testing::pixelMatches (image, 120, 215, graphFill ("fill"), 3));
    // The fill reaches from 450 up to 450 - 245 = 205, so y 215 lies just inside it and y 195 in
    // the empty well.
    EXPECT_TRUE (testing::pixelMatches (image, 120, 195, graphFill ("well"), 3));
    // The output at -6 dB makes the bars live, and the other two lie beyond either end of the
    // scale.
    f.editor->setShownLevels ({ 3.0f, -80.0f, -6.0f });
    image = paintGraph (*f.editor, &Editor::drawLevelsView);
    EXPECT_TRUE (testing::pixelMatches (image, 120, 110, graphFill ("fill"), 3)); // full above 0 dB
    EXPECT_TRUE (testing::pixelMatches (image, 340, 440, graphFill ("well"), 3)); // empty below -60 dB
}

TEST (SpacePainting, TheFrequencyAxisAndTheRestingCurve)
{
    EXPECT_FLOAT_EQ (drawing::frequencyX (20.0), 64.0f);
    EXPECT_FLOAT_EQ (drawing::frequencyX (20000.0), 720.0f);
    EXPECT_FLOAT_EQ (drawing::restingCurveDb (0), -20.0f);
    // The curve must stay in a band 15 dB deep that falls by 0.25 dB a point: at point 200 it lies
    // between -85 and -70 dB. The small tolerance is for the upper edge, which the curve touches
    // at point 0.
    for (int i = 0; i <= 200; ++i)
    {
        EXPECT_LE (drawing::restingCurveDb (i), -20.0f - 0.25f * (float) i + 1e-4f) << i;
        EXPECT_GE (drawing::restingCurveDb (i), -35.0f - 0.25f * (float) i) << i;
    }

    // Bypassed, the curve is dashed: fewer of its pixels are painted.
    Fixture f;
    const auto response = drawing::strokeColour (drawing::graphStyle ("response"));
    // Counts the pixels near the curve's colour, with a wide tolerance of 40 to take in its
    // softened edges. The columns stay inside the axis, which runs from 64 to 720.
    const auto curvePixels = [&]
    {
        const auto image = paintGraph (*f.editor, &Editor::drawFrequencyView);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 70; x < 715; ++x)
                count += testing::pixelMatches (image, x, y, response, 40) ? 1 : 0;
        return count;
    };
    const int solid = curvePixels();
    setPlain (f.processor, ids::bypass, 1.0f);
    const int dashed = curvePixels();
    // 645 columns are scanned, so over 600 matches means a curve with hardly a gap. The dashed one
    // must keep between 40 and 80 percent of that, which tells dashes from both a solid line and a
    // missing one.
    EXPECT_GT (solid, 600);
    EXPECT_LT (dashed, solid * 8 / 10);
    EXPECT_GT (dashed, solid * 4 / 10);
}

// At size 100 the first source grows from radius 20 to 22 and moves 13 units outwards, from x 68
// to 55. At size 0 it shrinks to 12 and moves 52 inwards, to 120. Its right twin mirrors x across
// the width of 760, giving 705 and 640.
TEST (SpaceRoom, SourcesGrowAndMoveOutWithTheRoom)
{
    const auto large = drawing::roomSpheres (100.0f), small = drawing::roomSpheres (0.0f);
    // Row 0 of the table: (68, 192) with radius 20, its right twin 5 units higher.
    EXPECT_FLOAT_EQ (large[0].radius, 22.0f);
    EXPECT_FLOAT_EQ (large[0].x, 68.0f - 13.0f);
    EXPECT_FLOAT_EQ (large[1].x, 760.0f - 68.0f + 13.0f);
    EXPECT_FLOAT_EQ (large[1].y, 187.0f);
    EXPECT_FLOAT_EQ (small[0].radius, 12.0f);
    EXPECT_FLOAT_EQ (small[0].x, 68.0f + 52.0f);
    EXPECT_FLOAT_EQ (small[1].x, 760.0f - 68.0f - 52.0f);
    EXPECT_TRUE (large[0].left);
    EXPECT_FALSE (large[1].left);
    // Both sources of a pair share an order, so 24 sources end at order 11.
    EXPECT_EQ (large[23].order, 11);
}

// Counts are totals since the editor was made, so all steps must share one fixture and keep their
// order. A new size renders the glow again but not the shell, whose key holds no size; a new theme
// changes the colours in both keys.
TEST (SpaceRoom, TheCachedLayersRenderOnlyWhenTheirKeyMoves)
{
    Fixture f;
    struct Step
    {
        const char* what;
        float size;
        corvane::tokens::Theme theme;
        int shell, glow;
    };
    const Step steps[] = {
        { "first paint", 78.0f, dark, 1, 1 },
        { "unchanged", 78.0f, dark, 1, 1 },
        { "size 79", 79.0f, dark, 1, 2 },
        { "another theme", 79.0f, dorvik, 2, 3 },
    };
    for (const auto& step : steps)
    {
        setPlain (f.processor, ids::size, step.size);
        testing::paintInTheme (*f.editor, step.theme);
        EXPECT_EQ (f.editor->shellRenders, step.shell) << step.what;
        EXPECT_EQ (f.editor->glowRenders, step.glow) << step.what;
    }
}

TEST (SpaceFace, EveryThemePaintsItsOwnSurface)
{
    Fixture f;
    for (const auto theme : { dark, dorvik, dorvikDark })
    {
        // The point lies near the left edge of the window, where the face's bare surface shows.
        const auto image = testing::paintInTheme (*f.editor, theme);
        // The expected colour is looked up after the painting, so the theme has to be in force
        // here too, or the token would come from another one.
        const testing::ScopedTheme scoped (theme);
        EXPECT_TRUE (
            testing::pixelMatches (image, 5, 300, tokens::colour ("--surface", kit::themeIsDorvik()), 3))
            << theme;
    }
}
} // namespace
} // namespace corvane::space

namespace corvane::space
{
namespace
{
TEST (SpaceFace, DarkIsStoredForEveryPlugInAndShown)
{
    Fixture f;
    // The menu changes the theme of the whole process, which would leak into later tests. Declared
    // after the fixture, so it ends before the editor is destroyed.
    const testing::ScopedTheme restoreAfterwards (dorvik);
    // The menu's IDs are not theme numbers: choice 1 gives dark, which is 1, but choice 3 gives
    // dorvikDark, which is 2.
    f.editor->appearanceMenu().answer (1);
    // Checks both places, the stored setting that is loaded again and the theme in force now;
    // either could be updated without the other.
    EXPECT_EQ (plugin::loadAppearance().theme, dark);
    EXPECT_EQ (tokens::currentTheme(), dark);
    f.editor->appearanceMenu().answer (3);
    EXPECT_EQ (plugin::loadAppearance().theme, dorvikDark);
}
} // namespace
} // namespace corvane::space
