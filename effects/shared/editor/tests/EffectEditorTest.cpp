// Two effects' editor bases in one binary, as two products' editors can share one process.
#define CORVANE_FACE_NAMESPACE menuone
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE
// EffectEditor.h has no include guard, so including it again declares a second, separate class in
// the namespace that the macro names at that moment. The macro has to be undefined between the
// two, or this definition would clash with the first.
#define CORVANE_FACE_NAMESPACE menutwo
#include "effects/shared/editor/EffectEditor.h"
#undef CORVANE_FACE_NAMESPACE

#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/tests/MenuLines.h"
#include "plugin/tests/TestProduct.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace corvane::plugin::testing
{
void ignoreXErrors();
} // namespace corvane::plugin::testing

namespace corvane
{
namespace
{
struct XErrorsIgnored : ::testing::Environment
{
    void SetUp() override { plugin::testing::ignoreXErrors(); }
};
// Registered during static initialisation, so its SetUp runs before the first test. GoogleTest
// takes ownership of the environment and deletes it.
const auto* const xErrors = ::testing::AddGlobalTestEnvironment (new XErrorsIgnored());

using kit::testing::HostWatch;
using plugin::testing::menuLines;

/** The test product's "level" (0 to 1) and "shape" ("Sine", "Saw"), then "bypass". */
class SnapshotProduct : public plugin::testing::TestProduct
{
public:
    SnapshotProduct()
        : TestProduct (false, noSidechain, &extend)
    {
    }

    // The id must name an existing parameter, because the lookup's result is dereferenced
    // directly.
    juce::RangedAudioParameter& parameter (const char* id) { return *parameterState().getParameter (id); }

    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Takes the plain value, so index 1 of the two-entry "shape" becomes 1.0 normalised. It opens
    // no gesture, unlike the changes the editor makes.
    void set (const char* id, float plainValue)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (plainValue));
    }

private:
    // Static, so that its address can go to the base constructor before this object's own part
    // exists.
    static void extend (ParameterList& list)
    {
        list.push_back (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    }
};

struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** A face-drawn effect's editor at its smallest: a canvas with one target, its own look and a
    main library of three factory presets. */
class MenuEditor : public menuone::EffectEditor
{
public:
    // The base class copies the parameter values into both snapshots before the library member is
    // built. The library is given the parameters without bypass, while the snapshots hold bypass
    // too.
    explicit MenuEditor (SnapshotProduct& product)
        : EffectEditor (product)
        , library (
              presets::ParameterSet (product.parameterState(), plugin::parametersWithoutBypass (product)),
              "Menu Test")
    {
        // Each preset has its own level, so a test can tell from the level alone which one was
        // loaded.
        library.parseFactoryList (R"({"presets": [
            {"name": "First", "category": "Warm", "values": {"level": 0.1, "shape": 1}},
            {"name": "Second", "category": "Warm", "values": {"level": 0.2, "shape": 0}},
            {"name": "Third", "category": "Cold", "values": {"level": 0.3, "shape": 1}}]})");
        setLookAndFeel (&look);
        // The target draws in a look of its own, which the menus must not take.
        target.setLookAndFeel (&targetLook);
        canvas.addAndMakeVisible (target);
        addAndMakeVisible (canvas);
        setSize (300, 200);
        canvas.setBounds (getLocalBounds());
        target.setBounds (10, 10, 80, 24);
    }

    ~MenuEditor() override
    {
        target.setLookAndFeel (nullptr);
        // The base class is destroyed after the members, so the editor must let go of its look
        // before that member dies.
        setLookAndFeel (nullptr);
    }

    juce::Component& faceCanvas() override { return canvas; }
    presets::PresetLibrary& mainPresetLibrary() override { return library; }

    // Declared before the components, so both looks are destroyed after the canvas and the target.
    juce::LookAndFeel_V4 look, targetLook;
    presets::PresetLibrary library;
    PaintCounter canvas;
    juce::TextButton target { "Target" };
};

// Runs the message loop in 10 ms slices for up to 20 seconds, on the message thread. A condition
// that already holds pumps nothing, and the final check counts one that came true in the last
// slice.
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

/** The pop-up menu window: the desktop's one component besides the editor, until it is deleted. */
juce::Component* openMenu (const juce::Component* editor)
{
    auto& desktop = juce::Desktop::getInstance();
    // A null editor excludes nothing, so any component on the desktop is returned.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i); component != editor)
            return component;
    return nullptr;
}

class EffectEditorTest : public ::testing::Test
{
protected:
    // Runs while the fixture's members still exist, so open menus go away before the editor whose
    // look they draw with. Dismissal only starts the closing; the windows disappear as messages
    // are pumped.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpUntil ([this] { return openMenu (editor.get()) == nullptr; }));
    }

    std::vector<float> values() const { return drawing::collectChildValues (product); }

    // Components are painted only once they have a window, so tests that wait for a paint call
    // this first.
    void showOnDesktop()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // Must stay above the editor, which is built from it and has to be destroyed before it.
    SnapshotProduct product;
    std::unique_ptr<MenuEditor> editor = std::make_unique<MenuEditor> (product);
};

TEST_F (EffectEditorTest, PresetStepsGoToTheNextPresetOrBackToTheFirstOne)
{
    EXPECT_EQ (menuLines (editor->presetStepMenu().menu),
               (juce::StringArray { "Next preset 1", "Reset to first preset 2" }));

    const struct
    {
        const char* label;
        int startPreset;
        float editedLevel; // below 0: not edited after loading
        int item;
        int expectedPreset;
        float expectedLevel;
    } cases[] = {
        { "reset while the first is selected and edited", 0, 0.9f, 2, 0, 0.1f },
        { "reset from a later preset", 2, -1.0f, 2, 0, 0.1f },
        { "next", 0, -1.0f, 1, 1, 0.2f },
        { "next from the last wraps", 2, 0.9f, 1, 0, 0.1f },
        { "dismissed", 1, 0.9f, 0, 1, 0.9f },
    };
    for (const auto& c : cases)
    {
        auto& library = editor->library;
        ASSERT_TRUE (library.load (c.startPreset)) << c.label;
        // The edit makes a reload visible: with preset 0 selected and level moved to 0.9, item 2
        // must bring back 0.1. When dismissed with 0, the 0.9 has to survive.
        if (c.editedLevel >= 0.0f)
            product.set ("level", c.editedLevel);
        editor->presetStepMenu().answer (c.item);
        EXPECT_EQ (library.current, c.expectedPreset) << c.label;
        EXPECT_NEAR (product.plain ("level"), c.expectedLevel, 1.0e-6f) << c.label;
    }
}

TEST_F (EffectEditorTest, AChoiceMenuTicksTheCurrentIndexAndSetsTheAnsweredOneInOneGesture)
{
    product.set ("shape", 1.0f);
    // Built once and answered three times. Its tick stays as it was when built, while each answer
    // sets the index to the item minus 1.
    auto menu = editor->choiceMenu ("shape");
    ASSERT_TRUE (menu.has_value());
    EXPECT_EQ (menuLines (menu->menu), (juce::StringArray { "Sine 1", "[x] Saw 2" }));

    const struct
    {
        int item;
        float expectedShape;
        int expectedGestures;
    } cases[] = {
        { 2, 1.0f, 1 }, // the ticked one again: same value, still a gesture
        { 1, 0.0f, 1 },
        { 0, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        // A new watch for each case starts the gesture counts at zero.
        HostWatch host (product);
        menu->answer (c.item);
        EXPECT_EQ (product.plain ("shape"), c.expectedShape) << c.item;
        EXPECT_EQ (host.begins, c.expectedGestures) << c.item;
        EXPECT_EQ (host.ends, c.expectedGestures) << c.item;
        EXPECT_EQ ((int) host.values.size(), c.expectedGestures) << c.item;
    }
}

TEST_F (EffectEditorTest, OnlyAChoiceParameterOpensAMenuAndItIsDrawnInTheEditorsLook)
{
    showOnDesktop();
    const struct
    {
        const char* id;
        bool opens;
    } cases[] = { { "shape", true }, { "level", false }, { "bypass", false }, { "missing", false } };
    for (const auto& c : cases)
    {
        // Neither a float nor a bool parameter passes the cast to a choice parameter, and an
        // unknown id gives a null that fails it as well.
        EXPECT_EQ (editor->choiceMenu (c.id).has_value(), c.opens) << c.id;
        editor->choiceClick (c.id, editor->target)();
        auto* menu = openMenu (editor.get());
        EXPECT_EQ (menu != nullptr, c.opens) << c.id;
        if (menu != nullptr)
        {
            EXPECT_EQ (&menu->getLookAndFeel(), &editor->look);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        // A menu still closing would be taken for the next case's own, so the test stops here if
        // it does not go.
        ASSERT_TRUE (pumpUntil ([this] { return openMenu (editor.get()) == nullptr; })) << c.id;
    }

    editor->showPresetStepMenu (editor->target);
    auto* menu = openMenu (editor.get());
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (&menu->getLookAndFeel(), &editor->look);
}

TEST_F (EffectEditorTest, AnswersAndCallbacksAfterTheEditorClosedDoNothing)
{
    // Starting from the second preset, a reset that still got through would show as level falling
    // from 0.2 to 0.1.
    editor->library.load (1);
    auto step = editor->presetStepMenu();
    auto choice = *editor->choiceMenu ("shape");
    auto click = editor->choiceClick ("shape", editor->target);
    auto repaint = editor->repaintCallback();
    int handled = 0;
    auto forward = editor->forwardMenuResult ([&handled] (int) { ++handled; });
    const auto before = values();

    // Destroying the editor clears the safe pointers held by the answers and callbacks. The watch
    // starts afterwards, so its log holds only what they do, including a gesture that leaves the
    // value unchanged.
    editor.reset();
    HostWatch host (product);
    step.answer (2);
    step.answer (1);
    choice.answer (1);
    click();
    repaint();
    forward (3);
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_EQ (handled, 0);
    EXPECT_EQ (openMenu (nullptr), nullptr);
}

TEST_F (EffectEditorTest, TheForwarderHandsOnItemsAboveZeroUnchanged)
{
    std::vector<int> handled;
    auto forward = editor->forwardMenuResult ([&handled] (int item) { handled.push_back (item); });
    for (const int item : { 3, 0, -1, 1 })
        forward (item);
    EXPECT_EQ (handled, (std::vector<int> { 3, 1 }));
}

TEST_F (EffectEditorTest, TheRepaintCallbackRepaintsTheCanvas)
{
    showOnDesktop();
    ASSERT_TRUE (pumpUntil ([this] { return editor->canvas.paints > 0; }));
    // The first paint after showing has to be over before the count is cleared, or it could pass
    // for the one the callback asks for.
    editor->canvas.paints = 0;
    editor->repaintCallback()();
    EXPECT_TRUE (pumpUntil ([this] { return editor->canvas.paints > 0; }));
}

TEST_F (EffectEditorTest, RightAfterConstructionSnapshotBChangesNothing)
{
    editor.reset();
    product.set ("level", 0.7f);
    product.set ("bypass", 1.0f);
    // The fixture's editor took its snapshots before these edits, so its B would undo them. A new
    // one holds 0.7 and the bypass in both slots.
    editor = std::make_unique<MenuEditor> (product);
    const auto before = values();
    editor->switchSnapshot (1);
    EXPECT_EQ (editor->snapshotIndex(), 1);
    EXPECT_EQ (values(), before);
}

TEST_F (EffectEditorTest, BBringsBackTheConstructionValuesAndAThenTheEditOneGestureEach)
{
    const auto built = values();
    product.set ("level", 0.9f);
    product.set ("shape", 1.0f);
    product.set ("bypass", 1.0f);
    const auto edited = values();
    ASSERT_NE (edited, built);

    HostWatch host (product);
    // Stores the edited values in slot 0 before applying slot 1, which still holds the values from
    // construction.
    editor->switchSnapshot (1);
    EXPECT_EQ (values(), built);
    juce::StringArray expected;
    // Three log entries for each parameter in order, since switching writes every value without
    // comparing it to the current one.
    for (size_t i = 0; i < built.size(); ++i)
        expected.addArray ({ "begin " + juce::String (i), juce::String (i) + " = " + juce::String (built[i]),
                             "end " + juce::String (i) });
    EXPECT_EQ (host.log, expected);

    editor->switchSnapshot (0);
    EXPECT_EQ (editor->snapshotIndex(), 0);
    EXPECT_EQ (values(), edited);
    // The same watch covers both switches, so each parameter has had two gestures.
    EXPECT_EQ (host.begins, 2 * (int) built.size());
    EXPECT_EQ (host.ends, 2 * (int) built.size());
}

TEST_F (EffectEditorTest, TheCurrentSnapshotOrNoSnapshotChangesNothing)
{
    product.set ("level", 0.9f);
    const auto edited = values();
    bool hookRan = false;
    editor->onSnapshotChanged = [&hookRan] { hookRan = true; };
    HostWatch host (product);
    // 0 is already current, and -1 and 2 fail the range check. All three return before anything is
    // stored or the hook runs.
    for (const int slot : { 0, -1, 2 })
    {
        editor->switchSnapshot (slot);
        EXPECT_EQ (editor->snapshotIndex(), 0) << slot;
    }
    EXPECT_EQ (values(), edited);
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_FALSE (hookRan);
}

TEST_F (EffectEditorTest, TheSnapshotHookRunsAfterTheIndexChangesAndBeforeTheValuesApply)
{
    // As the Vocoder fills it: listening ends, the bus bits stay.
    product.set ("level", 0.9f);
    product.listenRequest = 2;
    product.routingStatus = (1 << plugin::Base::listenModeShift) | plugin::Base::monitorOutputBit;
    std::vector<std::pair<int, float>> seen;
    editor->onSnapshotChanged = [this, &seen]
    {
        // Records index 1 together with the old level of 0.9, which places the call between the
        // two changes.
        seen.emplace_back (editor->snapshotIndex(), product.plain ("level"));
        product.endListening();
    };
    editor->switchSnapshot (1);
    EXPECT_EQ (seen, (std::vector<std::pair<int, float>> { { 1, 0.9f } }));
    // 0.5 is the level at construction, which B has held since then.
    EXPECT_FLOAT_EQ (product.plain ("level"), 0.5f);
    EXPECT_EQ (product.listenRequest.load(), 0);
    EXPECT_EQ (product.routingStatus.load(), plugin::Base::monitorOutputBit);
}

TEST_F (EffectEditorTest, EachEffectHasItsOwnEditorBase)
{
    // The namespace is part of the type's identity, so code for one effect's base cannot be merged
    // with the other's when both are linked together.
    EXPECT_NE (typeid (menuone::EffectEditor), typeid (menutwo::EffectEditor));
}
} // namespace
} // namespace corvane
