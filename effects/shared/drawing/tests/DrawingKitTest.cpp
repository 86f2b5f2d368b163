// Two products' kits in one binary, as a host loading Drive and Utility holds them.
#define CORVANE_KIT_NAMESPACE drive
#include "effects/shared/drawing/DrawingKit.h"
#undef CORVANE_KIT_NAMESPACE
// The header takes its namespace from this macro, so including it again declares a second,
// separate set of types. The #undef after each inclusion lets the name be defined anew with
// another value.
#define CORVANE_KIT_NAMESPACE utility
#include "effects/shared/drawing/DrawingKit.h"
#undef CORVANE_KIT_NAMESPACE

#include "effects/shared/drawing/tests/KitFace.h"
#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/controls/tests/MouseDrag.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/VectorElement.h"
#include "plugin/presets/tests/PresetFixture.h"
#include "testing/GuiTestSupport.h"

#include <typeinfo>

namespace corvane
{
namespace
{
using namespace drawing::kittest;

/** A product on the framework's base with a three-way "mode" choice and an "other" knob. */
using KitProduct = presets::testing::PresetProduct;

/** One theme of the face: a panel, an enabled and a disabled knob, a dropdown, a button, a
    disabled target, the search field and a meter region. */
std::string kitTheme (const std::string& themeId)
{
    // "mode" appears twice on purpose of the tests: as a disabled knob, which is only painted, and
    // as a target, which acts as the dropdown. The search target's height of 40.4 makes the
    // field's rounding to 40 visible, and the "texts" entry holds the placeholder and the size 18
    // that the field is checked for.
    const auto p = drawing::testing::paletteFor (themeId);
    return "\"" + themeId + "\": {\"layers\": [" + roleSurface ({ 0, 0, 1536, 1024 }, "--panel") +
           R"(, {"kind": "vector", "tag": "circle", "attributes": {"cx": "1200", "cy": "800", "r": "40"},)"
           R"("fill": {"role": "--value-arc"}})" +
           "], \"knobs\": [" +
           drawing::testing::knobRecord ("kit.parameter.other.control", { 100, 100, 100, 100 }, p) + ", " +
           drawing::testing::knobRecord ("kit.parameter.mode.control", { 250, 100, 100, 100 }, p,
                                         "\"disabled\": true") +
           "], \"targets\": ["
           R"({"label": "Mode", "id": "kit.parameter.mode.control", "bounds": [400, 100, 120, 40]},)"
           R"({"label": "Bypass", "id": "kit.bypass", "bounds": [400, 200, 120, 40]},)"
           R"({"label": "Later", "id": "kit.later", "bounds": [400, 300, 120, 40], "disabled": true},)"
           R"({"label": "Search presets", "id": "kit.search.target", "bounds": [600, 100, 300, 40.4]}],)"
           R"("regions": [{"id": "kit.region.meters", "bounds": [1000, 100, 60, 300]}],)"
           R"("texts": [{"text": "Search presets...", "owner": "kit.unmapped.search", "x": 600, "y": 100,)"
           R"("size": 18, "weight": "400", "font": "Noto Sans", "spacing": 0}]})";
}

const drawing::Scene& kitScene()
{
    // Built on the first call and kept for the whole run, so the returned reference outlives every
    // editor that reads it.
    static const drawing::Scene scene ("{\"design\": [1536, 1024], \"themes\": {" + kitTheme ("dark") + ", " +
                                           kitTheme ("dorvik") + ", " + kitTheme ("dorvik-dark") + "}}",
                                       nullptr, false);
    return scene;
}

// A minimal product editor around one kit, templated so that the same face runs on either
// namespace's kit. It counts target actions and face paints and records the mask in force during a
// paint. The mask is declared before the kit because members are destroyed in reverse order: the
// kit, which is handed the mask, goes first.
template <typename Kit>
struct TestEditor : juce::AudioProcessorEditor
{
    explicit TestEditor (KitProduct& product)
        : juce::AudioProcessorEditor (product)
        , kit (*this, product, kitScene, "kit")
    {
        // The callback gives each target its action by label: "Mode" opens the choice menu, and
        // the others raise the counter that the click and key tests read.
        kit.build (
            [this] (auto& target, const juce::String& label, const juce::String&)
            {
                if (label == "Mode")
                {
                    target.action = [this, &target] { kit.choice ("mode", target); };
                    // Without this the target has no "menuChoice" property, and chooseWith reports
                    // it as missing.
                    kit.addMenuChoice (target, "mode");
                }
                else
                    target.action = [this] { ++actions; };
            });
        // The lambda runs inside the canvas's paint, so the mask it reads there is the one the kit
        // has installed for the face.
        kit.paintFaceWith (mask,
                           [this] (juce::Graphics& g)
                           {
                               ++facePaints;
                               maskWhilePainting = drawing::PaintMask::current();
                               kit.canvas.paintVariantLayers (g, kit.face(), {});
                           });
        // The size comes last because setSize calls resized, which lays out the children that
        // build has made. 1050 / 1536 and 700 / 1024 are both 0.68359375, so the face fills the
        // editor without margins.
        setSize (1050, 700);
    }

    void paint (juce::Graphics& g) override
    {
        // JUCE paints a parent before its children, so the mask holds this repaint's clip by the
        // time the canvas paints.
        mask.setUp (g, getWidth(), getHeight(), kit.placement.origin, kit.placement.scale);
    }
    void resized() override { kit.layout(); }
    void lookAndFeelChanged() override { kit.refreshSearchColours(); }

    juce::Component& target (const juce::String& id)
    {
        // Only direct children of the canvas are searched, by component id. An unknown id fails
        // the test but still returns a component, since a reference cannot be null.
        for (auto* child : kit.canvas.getChildren())
            if (child->getComponentID() == id)
                return *child;
        ADD_FAILURE() << "no " << id;
        return kit.canvas;
    }

    drawing::PaintMask mask;
    Kit kit;
    int actions = 0, facePaints = 0;
    const drawing::PaintMask* maskWhilePainting = nullptr;
};

using DriveEditor = TestEditor<drive::DrawingEditorKit>;

/** Runs the message loop until the condition holds or ten seconds pass. */
template <typename Condition>
bool waitFor (Condition&& condition)
{
    // The condition is tested before any waiting and once more after the loop, so one that turns
    // true in the last 10 ms slice still counts. It is called repeatedly and should have no side
    // effects.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

// Calls the "choose" method that the target carries in its properties, with the given arguments. A
// missing object returns a text, so a caller expecting a void result fails instead of passing by
// accident.
juce::var chooseWith (juce::Component& target, const juce::Array<juce::var>& arguments)
{
    auto* object = target.getProperties()["menuChoice"].getDynamicObject();
    if (object == nullptr)
        return juce::var ("no menuChoice");
    return object->invokeMethod ("choose",
                                 juce::var::NativeFunctionArgs ({}, arguments.begin(), arguments.size()));
}

// The raw value is the choice's index, not its normalised value: 0, 1 and 2 for "Soft", "Warm" and
// "Hard".
float modeIndex (KitProduct& product)
{
    return product.parameterState().getRawParameterValue ("mode")->load();
}

TEST (DrawingKit, TheFaceBuildsKnobsTargetsRegionsAndTheSearchField)
{
    KitProduct product;
    DriveEditor editor (product);
    ASSERT_EQ (editor.kit.knobs.size(), 1u) << "the disabled knob is painted, not built";
    EXPECT_EQ (editor.kit.knobs[0]->getBounds(), juce::Rectangle<int> (100, 100, 100, 100));
    EXPECT_EQ (editor.kit.knobs[0]->slider.getBounds(), juce::Rectangle<int> (25, 25, 50, 50));
    // The description lists four targets; the search one becomes the text field, which leaves
    // "Mode", "Bypass" and the disabled "Later".
    EXPECT_EQ (editor.kit.targets.size(), 3u);
    ASSERT_NE (editor.kit.search, nullptr);
    EXPECT_EQ (editor.kit.search->getComponentID(), "kit.search");
    EXPECT_EQ (editor.kit.search->getBounds(), juce::Rectangle<int> (600, 100, 300, 40));
    EXPECT_EQ (editor.kit.search->getTextToShowWhenEmpty(), "Search presets...");
    EXPECT_FLOAT_EQ (editor.kit.search->getFont().getHeight(), 18.0f);
    const auto& region = editor.target ("kit.region.meters");
    // Both flags start true so that the check passes only if the call has set them to false.
    bool self = true, children = true;
    region.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "a region passes clicks through";
}

TEST (DrawingKit, ADisabledTargetSaysSoAndIgnoresClicksAndKeys)
{
    KitProduct product;
    DriveEditor editor (product);
    auto& later = dynamic_cast<drive::DrawingTarget&> (editor.target ("kit.later"));
    EXPECT_EQ (later.getTooltip(), "Not connected yet");
    EXPECT_FALSE (later.getWantsKeyboardFocus());
    EXPECT_FALSE (later.isEnabled());
    testing::click (later, { 10.0f, 10.0f });
    // A false return tells JUCE that the key was not used, so it can travel on to the parent.
    EXPECT_FALSE (later.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (later.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (editor.actions, 0);

    // The enabled target gets the same click as a control, which shows that the counter does move
    // when an action runs.
    auto& bypass = dynamic_cast<drive::DrawingTarget&> (editor.target ("kit.bypass"));
    EXPECT_EQ (bypass.getTooltip(), "Bypass");
    testing::click (bypass, { 10.0f, 10.0f });
    EXPECT_EQ (editor.actions, 1);

    // Screen readers see buttons; pressing the disabled one does nothing.
    for (auto* target : { &later, &bypass })
    {
        const auto handler = target->createAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
        handler->getActions().invoke (juce::AccessibilityActionType::press);
    }
    // One action came from the click and one from the accessible press on "Bypass"; the press on
    // "Later" added none.
    EXPECT_EQ (editor.actions, 2);
}

TEST (DrawingKit, SpaceOnAFocusedTargetRunsItOnceAndTabPassesOn)
{
    KitProduct product;
    DriveEditor editor (product);
    // JUCE gives keyboard focus only to a component that is showing, so the editor needs a window
    // of its own here.
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& bypass = editor.target ("kit.bypass");
    ASSERT_TRUE (testing::giveKeyboardFocus (bypass));
    EXPECT_TRUE (testing::pressKey (bypass, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (editor.actions, 1);
    // Tab has to come back unused, or JUCE would not move the focus to the next component.
    EXPECT_FALSE (bypass.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (editor.actions, 1);
}

TEST (DrawingKit, AFocusedTargetShowsItsRingInTheTheme)
{
    KitProduct product;
    DriveEditor editor (product);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& bypass = editor.target ("kit.bypass");
    const drawing::testing::ThemeGuard guard;
    for (const auto* theme : themeIds)
    {
        tokens::setTheme (tokens::parseTheme (theme));
        // Moving the focus to the canvas clears the ring left by the previous theme's pass, so the
        // first snapshot shows the unfocused target.
        editor.kit.canvas.grabKeyboardFocus();
        auto image = bypass.createComponentSnapshot (bypass.getLocalBounds());
        // The target is 120 by 40, so (60, 20) is its centre. It stays transparent because the
        // canvas paints the face beneath it.
        EXPECT_EQ (image.getPixelAt (60, 20).getAlpha(), 0) << theme << ": without the focus";
        ASSERT_TRUE (testing::giveKeyboardFocus (bypass));
        image = bypass.createComponentSnapshot (bypass.getLocalBounds());
        // The pixel lies in the middle of the top edge, one row down, where the ring's colour has
        // to follow the current theme.
        EXPECT_TRUE (isNear (image.getPixelAt (60, 1), role ("--value-arc"), 40))
            << theme << ": the top edge";
        EXPECT_EQ (image.getPixelAt (60, 20).getAlpha(), 0) << theme << ": the inside";
    }
}

TEST (DrawingKit, TheChoicePopupAndMenuChoiceSetTheChoiceInOneGesture)
{
    KitProduct product;
    // The editor is held by pointer so that the last part of the test can destroy it while a
    // menu's answer is still held.
    auto editor = std::make_unique<DriveEditor> (product);
    // The value is set before the watch exists, so this gesture is not in its counts.
    drawing::setParameterFromUi (product, "mode", 2.0f);
    kit::testing::ParameterWatch watch (*product.parameterState().getParameter ("mode"));

    auto menu = editor->kit.choiceMenu ("mode");
    std::vector<std::pair<juce::String, bool>> items;
    // The first item is the menu's title, "Mode"; the choices follow, and index 2, "Hard", carries
    // the tick.
    for (juce::PopupMenu::MenuItemIterator item (menu.menu); item.next();)
        items.emplace_back (item.getItem().text, item.getItem().isTicked);
    const std::vector<std::pair<juce::String, bool>> expected {
        { "Mode", false }, { "Soft", false }, { "Warm", false }, { "Hard", true }
    };
    EXPECT_EQ (items, expected);
    // Menu answers count from 1, so 3 means index 2. JUCE reports a dismissed menu as 0, which is
    // why 0 must change nothing.
    menu.answer (3);
    EXPECT_EQ (watch.begins, 1) << "the ticked item sets its value again";
    EXPECT_EQ (modeIndex (product), 2.0f);
    menu.answer (0);
    EXPECT_EQ (watch.begins, 1) << "a dismissed menu changes nothing";

    auto& dropdown = editor->target ("kit.parameter.mode.control");
    EXPECT_TRUE (chooseWith (dropdown, {}).isVoid());
    EXPECT_EQ (watch.begins, 1) << "choose without an argument does nothing";
    // Unlike the menu's answer, "choose" takes the index itself, counted from 0: 1 selects "Warm".
    chooseWith (dropdown, { 1 });
    EXPECT_EQ (modeIndex (product), 1.0f);
    EXPECT_TRUE (chooseWith (dropdown, { 2 }).isVoid());
    EXPECT_EQ (modeIndex (product), 2.0f);
    // One gesture came from the menu's answer and two from "choose"; equal counts of begins and
    // ends show that each gesture was closed.
    EXPECT_EQ (watch.begins, 3);
    EXPECT_EQ (watch.ends, 3);

    EXPECT_FALSE (editor->kit.choiceMenu ("other").answer)
        << "a parameter that is not a choice opens nothing";

    // The answer is called after its editor is gone. Had it still acted, 1 would have selected
    // index 0 and changed the value from 2.
    auto late = editor->kit.choiceMenu ("mode");
    editor.reset();
    late.answer (1);
    EXPECT_EQ (modeIndex (product), 2.0f) << "an answer after the editor closed";
}

TEST (DrawingKit, ASearchTextChangeRepaintsTheCanvasAtOnce)
{
    KitProduct product;
    DriveEditor editor (product);
    editor.addToDesktop (0);
    editor.setVisible (true);
    // The first paint has to be over before the count is taken, or it could be mistaken for the
    // repaint that the text causes.
    ASSERT_TRUE (waitFor ([&] { return editor.facePaints > 0; }));
    const auto before = editor.facePaints;
    editor.kit.search->setText ("warm");
    EXPECT_TRUE (waitFor ([&] { return editor.facePaints > before; }));
}

TEST (DrawingKit, TheCanvasPaintsUnderTheEditorsMaskAndPutsThePreviousOneBack)
{
    KitProduct product;
    DriveEditor editor (product);
    // A real outer mask, rather than none, tells putting the previous mask back apart from merely
    // clearing it.
    const drawing::PaintMask outer;
    const drawing::PaintMask::Scope installed (&outer);
    editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (editor.maskWhilePainting, &editor.mask);
    EXPECT_EQ (drawing::PaintMask::current(), &outer);
}

TEST (DrawingKit, AKnobDragChangesItsParameterInsideOneGesture)
{
    KitProduct product;
    DriveEditor editor (product);
    kit::testing::ParameterWatch watch (*product.parameterState().getParameter ("other"));
    // The drag starts at the centre of the 50 by 50 slider and moves up in three steps, the last
    // one outside its bounds. Several values must arrive, yet inside a single gesture.
    kit::testing::drag (editor.kit.knobs[0]->slider, { 25.0f, 25.0f },
                        { { 25.0f, 20.0f }, { 25.0f, 10.0f }, { 25.0f, -30.0f } });
    EXPECT_EQ (watch.begins, 1);
    EXPECT_EQ (watch.ends, 1);
    EXPECT_GE (watch.values.size(), 2u);
    EXPECT_GT (product.parameterState().getRawParameterValue ("other")->load(), 0.5f);
}

TEST (DrawingKit, TheFaceIsScaledToFitAndCentred)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Point<int> origin;
    };
    KitProduct product;
    DriveEditor editor (product);
    // The smaller ratio sets the scale: at 1050 x 500 it is 500 / 1024 = 0.48828125, the face is
    // 750 wide, and (1050 - 750) / 2 = 150 is left on each side. At 2000 x 1000 the scale stops at
    // 0.68359375, so a 1050 x 700 face sits at (475, 150). These scales are exact binary
    // fractions, which allows the comparison without a tolerance.
    for (const auto& c :
         { Case { 1050, 500, 0.48828125f, { 150, 0 } }, Case { 600, 400, 0.390625f, { 0, 0 } },
           Case { 2000, 1000, 0.68359375f, { 475, 150 } } })
    {
        editor.setSize (c.width, c.height);
        EXPECT_EQ (editor.kit.placement.scale, c.scale) << c.width << " x " << c.height;
        EXPECT_EQ (editor.kit.placement.origin, c.origin) << c.width << " x " << c.height;
        // The canvas keeps its design size and is scaled by a transform, so its bounds in the
        // parent are the scaled face rounded outwards to whole pixels.
        EXPECT_EQ (
            editor.kit.canvas.getBoundsInParent(),
            juce::Rectangle<float> ((float) c.origin.x, (float) c.origin.y, 1536 * c.scale, 1024 * c.scale)
                .getSmallestIntegerContainer());
    }
}

TEST (DrawingKit, ThemeChangesRecolourTheTypedSearchText)
{
    KitProduct product;
    DriveEditor editor (product);
    auto& search = *editor.kit.search;
    // The text is typed before the theme changes because a JUCE text editor stores a colour with
    // text already entered; setting the colour id alone would leave these glyphs as they were.
    search.setText ("warm tape");
    const drawing::testing::ThemeGuard guard;
    for (const auto* theme : themeIds)
    {
        tokens::setTheme (tokens::parseTheme (theme));
        // This call reaches lookAndFeelChanged, where the editor has the kit refresh the search
        // colours.
        editor.sendLookAndFeelChange();
        const auto expected = role ("--text");
        EXPECT_EQ (search.findColour (juce::TextEditor::textColourId), expected) << theme;
        // The darkest or lightest glyph pixel is the typed text's own colour.
        const auto image = search.createComponentSnapshot (search.getLocalBounds());
        bool found = false;
        for (int y = 0; y < image.getHeight() && !found; ++y)
            for (int x = 0; x < image.getWidth() && !found; ++x)
                found = image.getPixelAt (x, y).getAlpha() == 255 &&
                        isNear (image.getPixelAt (x, y), expected, 8);
        EXPECT_TRUE (found) << "no glyph in " << theme;
    }
}

TEST (DrawingKit, DriveAndUtilityKitsLiveSideBySideAndPaintTheSameFace)
{
    // Different type ids show that the two kits' classes are separate, so both can be linked into
    // one program without clashing definitions.
    EXPECT_NE (typeid (drive::DrawingCanvas), typeid (utility::DrawingCanvas));
    EXPECT_NE (typeid (drive::DrawingTarget), typeid (utility::DrawingTarget));
    EXPECT_NE (typeid (drive::DrawingLook), typeid (utility::DrawingLook));
    KitProduct driveProduct, utilityProduct;
    DriveEditor driveEditor (driveProduct);
    TestEditor<utility::DrawingEditorKit> utilityEditor (utilityProduct);
    const drawing::testing::ThemeGuard guard;
    for (const auto* theme : themeIds)
    {
        tokens::setTheme (tokens::parseTheme (theme));
        const auto a = driveEditor.createComponentSnapshot (driveEditor.getLocalBounds());
        const auto b = utilityEditor.createComponentSnapshot (utilityEditor.getLocalBounds());
        // At the editor's scale (20, 600) is about (29, 878) in design units, where only the panel
        // is painted.
        EXPECT_TRUE (isNear (a.getPixelAt (20, 600), role ("--panel"), 2)) << theme;
        EXPECT_EQ (a.getPixelAt (20, 600), b.getPixelAt (20, 600)) << theme;
        // The pixel is about (146, 146) in design units, near the centre of the enabled knob at
        // (100, 100, 100, 100).
        EXPECT_EQ (a.getPixelAt (100, 100), b.getPixelAt (100, 100)) << theme << ": the knob";
        // The circle at (1200, 800) sits at (820, 547) at the editor's scale.
        EXPECT_TRUE (isNear (a.getPixelAt (820, 547), role ("--value-arc"), 2)) << theme;
        EXPECT_EQ (a.getPixelAt (820, 547), b.getPixelAt (820, 547)) << theme;
    }
    // Both editors have painted every theme by now, so the counter is read with the cache filled.
    // A second round over the same themes must not raise it.
    const auto builds = drawing::preparedVectorBuilds();
    for (const auto* theme : themeIds)
    {
        tokens::setTheme (tokens::parseTheme (theme));
        driveEditor.createComponentSnapshot (driveEditor.getLocalBounds());
        utilityEditor.createComponentSnapshot (utilityEditor.getLocalBounds());
    }
    EXPECT_EQ (drawing::preparedVectorBuilds(), builds) << "each vector layer is built once for every editor";
}
} // namespace
} // namespace corvane
