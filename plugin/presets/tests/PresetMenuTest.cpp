/*
 * Checks the preset menu, its save dialog and the wiring of preset actions to buttons, against a
 * library of three factory and two user presets. A menu item id is the entry's index plus one, so
 * index 1 comes back as id 2, while `saveCurrentAsId` opens the dialog instead. The fixture's
 * counting callback is handed to the code under test, and `changes` then tells how often a change
 * was reported. Modal dialogs finish asynchronously, so a test that closes one types a key, runs
 * the message loop for a while and only then looks at the library.
 */
#include "plugin/presets/PresetMenu.h"
#include "plugin/drawing/Target.h"
#include "plugin/presets/PresetButtons.h"
#include "plugin/presets/tests/PresetFixture.h"
#include "plugin/tests/MenuLines.h"

namespace corvane::presets::testing
{
namespace
{
using plugin::testing::menuLines;

/** Offered to the focused field first, then up the parents, as the window's peer would. */
bool typeKey (juce::AlertWindow& dialog, int keyCode)
{
    // Starts at the "name" editor, so a dialog without one yields false without offering the key
    // to anything.
    for (juce::Component* c = dialog.getTextEditor ("name"); c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (juce::KeyPress (keyCode)))
            return true;
    return false;
}

// Blocks the test for the given time while posted messages are delivered; modal results and other
// asynchronous callbacks arrive only during such a call.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

class PresetMenuTest : public PresetTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because `makeLibrary()` and the saves below build on it.
        PresetTest::SetUp();
        library = makeLibrary();
        // The order fixes the indices the tests rely on: Warm 0, Wide 1, Plain 2, then the user
        // presets Mine 3 and Yours 4. "Plain" has an empty category on purpose.
        library->addFactoryPresets ({ factoryPreset ("Warm", "Pads", 1.0f),
                                      factoryPreset ("Wide", "Pads", 2.0f),
                                      factoryPreset ("Plain", "", 3.0f) });
        ASSERT_TRUE (library->saveUserPreset ("Mine", {}));
        ASSERT_TRUE (library->saveUserPreset ("Yours", {}));
        // Tests start with nothing selected, whatever the two saves above left as current.
        library->current = -1;
        owner.setSize (300, 200);
        owner.addToDesktop (0);
    }

    void TearDown() override
    {
        // Closes dialogs a test left open. The loop must run here, while `library` and `owner`
        // still exist, because a dialog's result is delivered later and its handler may use both.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            runMessageLoop (20);
        }
        PresetTest::TearDown();
    }

    // Null when nothing is modal, and also when the modal component is not an alert window.
    juce::AlertWindow* modalDialog()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    std::unique_ptr<PresetLibrary> library;
    juce::Component owner;
    int changes = 0;
    // Copies of this function capture the same fixture, so they all add to the one `changes`
    // counter.
    std::function<void()> counted = [this] { ++changes; };
};
} // namespace

TEST_F (PresetMenuTest, HeadersFollowTheOrderGiven)
{
    // The list holds entry indices, yet each item keeps the id of its entry: index 3 is shown as
    // "Mine 4". A header is written when the category differs from the previous item's, so "Pads"
    // appears twice here. Index 2 is not in the list, so "Plain" is missing.
    EXPECT_EQ (menuLines (buildPresetMenu (*library, { 0, 3, 4, 1 })),
               (juce::StringArray { "# Pads", "Warm 1", "# User", "Mine 4", "Yours 5", "# Pads", "Wide 2",
                                    "---", "Save current as... 1000000" }));
    // An empty category starts no header of its own.
    EXPECT_EQ (menuLines (buildPresetMenu (*library, {})),
               (juce::StringArray { "# Pads", "Warm 1", "Wide 2", "Plain 3", "# User", "Mine 4", "Yours 5",
                                    "---", "Save current as... 1000000" }));
}

TEST_F (PresetMenuTest, OnlyTheCurrentEntryIsTicked)
{
    const auto ticked = [this]
    { return menuLines (buildPresetMenu (*library, {})).joinIntoString (",").contains ("[x]"); };
    EXPECT_FALSE (ticked());
    library->select (1);
    EXPECT_TRUE (menuLines (buildPresetMenu (*library, {})).contains ("[x] Wide 2"));
    // With `current` at -1, only `currentRetired` still points at an entry, and that must not put
    // a tick on index 0.
    library->current = -1;
    library->currentRetired = 0; // a retired selection after a host restore
    EXPECT_FALSE (ticked());
}

TEST_F (PresetMenuTest, ResultsLoadOrDoNothing)
{
    const struct
    {
        int itemId;
        int expectedCurrent;
        int expectedChanges;
    } cases[] = {
        { 0, -1, 0 }, { 2, 1, 1 }, { 99, -1, 0 }, // the list changed while the menu was open
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.itemId);
        // Reset for each case, so that a selection left by the case before cannot pass for a
        // result of this one.
        library->current = -1;
        changes = 0;
        handlePresetMenuResult (c.itemId, &owner, *library, counted);
        EXPECT_EQ (library->current, c.expectedCurrent);
        EXPECT_EQ (changes, c.expectedChanges);
    }

    auto gone = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> anchor (gone.get());
    // Deleting the component turns the anchor null. Id 2 would otherwise select index 1, as in the
    // table, so `current` staying at -1 shows that the result was dropped.
    gone.reset();
    handlePresetMenuResult (2, anchor, *library, counted);
    EXPECT_EQ (library->current, -1);
}

TEST_F (PresetMenuTest, SaveCurrentAsThenCancelChangesNothing)
{
    handlePresetMenuResult (saveCurrentAsId, &owner, *library, counted);
    auto* dialog = modalDialog();
    ASSERT_NE (dialog, nullptr);
    // With no current preset there is no name to suggest.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "");
    dialog->getTextEditor ("name")->setText ("Never");
    ASSERT_TRUE (typeKey (*dialog, juce::KeyPress::escapeKey));
    runMessageLoop (100);
    EXPECT_EQ (modalDialog(), nullptr);
    // Still three factory plus two user presets.
    EXPECT_EQ (library->entries.size(), 5u);
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetMenuTest, ReturnSavesFromTheDialog)
{
    // Selecting "Warm" gives the dialog a name to start with.
    library->select (0);
    auto* dialog = showSaveDialog (owner, *library, counted);
    ASSERT_EQ (modalDialog(), dialog);
    EXPECT_EQ (dialog->getName(), "Save preset");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Warm");
    // The outer spaces and the slash are dropped on saving, which turns this into "NewPad".
    dialog->getTextEditor ("name")->setText (" New/Pad ");
    ASSERT_TRUE (typeKey (*dialog, juce::KeyPress::returnKey));
    runMessageLoop (100);
    EXPECT_EQ (modalDialog(), nullptr);
    EXPECT_EQ (library->currentName(), "NewPad");
    // The selection at the top went straight to the library, so the one change counted here comes
    // from the save.
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetMenuTest, TheDialogDoesNothingWithoutItsOwnerOrAName)
{
    auto gone = std::make_unique<juce::Component>();
    auto* dialog = showSaveDialog (*gone, *library, counted);
    dialog->getTextEditor ("name")->setText ("Orphan");
    gone.reset();
    // Each of these three calls has a single reason to refuse. Here the name is valid and the
    // result is 1, but the owner is null.
    onSaveDialogResult ({ dialog, library.get(), counted, nullptr }, 1);
    // The owner and the name are valid, but the result is 0, a cancel.
    onSaveDialogResult ({ dialog, library.get(), counted, &owner }, 0);
    // Both characters are stripped from a name, so nothing is left to save under even though the
    // owner and the result are valid.
    dialog->getTextEditor ("name")->setText ("?/");
    onSaveDialogResult ({ dialog, library.get(), counted, &owner }, 1);
    EXPECT_EQ (library->entries.size(), 5u);
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetMenuTest, ActionsDriveTheLibraryAndTheCompareStore)
{
    CompareSlots compare (product.managed());
    History history (product.managed(), 100, 300.0);
    const PresetControls controls { library.get(), &compare, &history, counted };
    const PresetControls noHistory { library.get(), &compare, nullptr, counted };

    // An action that cannot be carried out comes back as an empty function, which tests false:
    // without a history there is no undo or redo. Labels are matched with their case, so "next
    // preset" finds nothing.
    EXPECT_FALSE (presetAction ("Undo", owner, owner, noHistory));
    EXPECT_FALSE (presetAction ("Redo", owner, owner, noHistory));
    EXPECT_FALSE (presetAction ("next preset", owner, owner, controls));
    EXPECT_TRUE (presetAction ("Undo", owner, owner, controls));

    // Stepping forward from no selection lands on index 0. Stepping back from there wraps round to
    // index 4, the last of the five.
    presetAction ("Next preset", owner, owner, controls)();
    EXPECT_EQ (library->current, 0);
    presetAction ("Previous preset", owner, owner, controls)();
    EXPECT_EQ (library->current, 4);
    EXPECT_EQ (changes, 2);

    // Nothing to undo: no change reported.
    presetAction ("Undo", owner, owner, controls)();
    EXPECT_EQ (changes, 2);

    // The first call switches to slot B. The second, made while B is already active, must keep the
    // edited gain of 4, yet it still reports a change, which takes the count from 2 to 4.
    const auto compareB = presetAction ("Compare B", owner, owner, controls);
    compareB();
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
    product.set ("gain", 4.0f);
    compareB();
    EXPECT_FLOAT_EQ (product.get ("gain"), 4.0f);
    EXPECT_EQ (compare.activeSlot(), 1);
    EXPECT_EQ (changes, 4);
    // Slot A has its own values, so the gain edited under B must not show here.
    presetAction ("Compare A", owner, owner, controls)();
    EXPECT_NE (product.get ("gain"), 4.0f);

    presetAction ("Save preset", owner, owner, controls)();
    ASSERT_NE (modalDialog(), nullptr);
    EXPECT_EQ (modalDialog()->getName(), "Save preset");
}
TEST_F (PresetMenuTest, ATargetTakesABoundActionOnly)
{
    CompareSlots compare (product.managed());
    const PresetControls controls { library.get(), &compare, nullptr, counted };
    // The record starts disabled, which lets the test tell a failed binding from a successful one.
    const auto record =
        juce::JSON::parse (R"({"id": "next", "label": "Next", "bounds": [0, 0, 40, 20], "disabled": true})");
    drawing::Target target (nullptr, record, {});

    // There is no history, so "Undo" has no action, and a refused binding must leave the target
    // disabled.
    EXPECT_FALSE (target.bindPresetAction ("Undo", owner, controls));
    EXPECT_FALSE (target.isEnabled());
    EXPECT_FALSE (target.action);

    ASSERT_TRUE (target.bindPresetAction ("Next preset", owner, controls));
    EXPECT_TRUE (target.isEnabled());
    EXPECT_TRUE (target.getWantsKeyboardFocus());
    EXPECT_EQ (target.getTooltip(), "Next preset");
    // The return key has to run the bound action, so the target works without a mouse.
    EXPECT_TRUE (target.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (library->current, 0);
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetMenuTest, SavePresetStoresANameSaverOnTheButton)
{
    CompareSlots compare (product.managed());
    const PresetControls controls { library.get(), &compare, nullptr, counted };
    juce::TextButton save;
    save.setEnabled (false);

    ASSERT_TRUE (wirePresetButton (save, "Save preset", owner, controls));
    EXPECT_TRUE (save.isEnabled());
    EXPECT_TRUE (save.getWantsKeyboardFocus());
    EXPECT_EQ (save.getTooltip(), "Save preset");
    // The button carries a scriptable object whose "choose" method saves under a given name
    // without opening the dialog.
    const auto saveName = save.getProperties()["saveName"];
    ASSERT_TRUE (saveName.isObject());

    EXPECT_TRUE ((bool) saveName.call ("choose", "Night Pad"));
    EXPECT_EQ (library->currentName(), "Night Pad");
    EXPECT_EQ (changes, 1);
    // A refused name returns false and reports nothing, so the count stays at 1.
    EXPECT_FALSE ((bool) saveName.call ("choose", "?/")) << "a name with nothing left to save under";
    EXPECT_EQ (changes, 1);

    save.onClick();
    ASSERT_NE (modalDialog(), nullptr) << "a click still asks for the name";
    EXPECT_EQ (modalDialog()->getName(), "Save preset");
}

TEST_F (PresetMenuTest, OnlySavePresetLeavesANameSaver)
{
    CompareSlots compare (product.managed());
    const PresetControls controls { library.get(), &compare, nullptr, counted };
    // A drawn target and an ordinary button must treat "saveName" alike: present for "Save
    // preset", absent for other actions.
    const auto record = juce::JSON::parse (R"({"id": "save", "label": "Save", "bounds": [0, 0, 40, 20]})");
    drawing::Target target (nullptr, record, {});
    ASSERT_TRUE (target.bindPresetAction ("Save preset", owner, controls));
    EXPECT_TRUE (target.getProperties()["saveName"].isObject());

    juce::TextButton next;
    ASSERT_TRUE (wirePresetButton (next, "Next preset", owner, controls));
    EXPECT_FALSE (next.getProperties().contains ("saveName"));
    next.onClick();
    EXPECT_EQ (library->current, 0);
}

TEST_F (PresetMenuTest, AnUnknownLabelLeavesTheButtonAsItWas)
{
    CompareSlots compare (product.managed());
    const PresetControls controls { library.get(), &compare, nullptr, counted };
    juce::TextButton button;
    button.setEnabled (false);
    button.setTooltip ("Mine");
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    // Three ways to be refused: a label that is no preset action, a known one in the wrong case,
    // and a known one that needs the history missing from `controls`.
    for (const auto* label : { "Appearance", "save preset", "Undo" })
    {
        SCOPED_TRACE (label);
        EXPECT_FALSE (wirePresetButton (button, label, owner, controls));
        EXPECT_FALSE (button.isEnabled());
        EXPECT_FALSE (button.getWantsKeyboardFocus());
        EXPECT_EQ (button.getTooltip(), "Mine");
        EXPECT_FALSE (button.getProperties().contains ("saveName"));
        // The original handler must still be in place, so one call adds exactly one click.
        button.onClick();
        EXPECT_EQ (clicks, 1);
        clicks = 0;
    }
}
} // namespace corvane::presets::testing
