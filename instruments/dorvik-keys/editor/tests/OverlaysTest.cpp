/*
 * Exercises the overlays, the category menus and the preset controls of the face through the same
 * buttons a user clicks. A triggered click is delivered by a posted message, so each one is
 * followed by a dispatchUntil() on the state it should bring about. Tests that depend on modality
 * or keyboard focus use ShownRig, which puts the editor on the desktop; the preset tests do
 * without a window and call tick() where the processor was changed behind the editor's back.
 */
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"

namespace corvane::keys
{
namespace
{
using namespace fixtures;

/** A shown pop-up menu is modal. */
int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** The editor on screen, so overlays can become modal and take the focus. */
struct ShownRig : EditorRig
{
    ShownRig()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    // Runs before the base destructor, so the editor still exists when it is taken off the
    // desktop.
    ~ShownRig() { editor->removeFromDesktop(); }
};

TEST (KeysOverlays, OneOverlayAtATimeAndTheFaceTakesNoClicksBehindIt)
{
    ShownRig rig;
    auto& browser = rig.get<juce::Component> ("keys.region.browser");
    auto& settings = rig.get<juce::Component> ("keys.region.settings");
    auto& help = rig.get<juce::Component> ("keys.region.help");
    EXPECT_FALSE (browser.isVisible() || settings.isVisible() || help.isVisible());

    rig.button ("keys.preset.category.more").triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return browser.isVisible(); }));
    // Passing false accepts a modal component anywhere in JUCE's modal stack, not just the
    // foremost one.
    EXPECT_TRUE (browser.isCurrentlyModal (false));
    auto& search = rig.get<juce::Component> ("keys.preset.search");
    EXPECT_TRUE (EditorRig::dispatchUntil ([&] { return search.hasKeyboardFocus (false); }));
    EXPECT_TRUE (rig.button ("keys.mode.hybrid").isCurrentlyBlockedByAnotherModalComponent());

    // Settings is opened with the browser still up, so the call itself has to close the browser
    // and take over its modal state.
    rig.editor->showSettings (true);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (settings.isVisible());
    EXPECT_TRUE (settings.isCurrentlyModal (false));
    rig.button ("keys.settings.close").triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return !settings.isVisible(); }));
    EXPECT_FALSE (rig.button ("keys.mode.hybrid").isCurrentlyBlockedByAnotherModalComponent());

    // Opened and closed with no message loop between, so hiding must not depend on a message still
    // waiting to be delivered.
    rig.editor->showHelp (true);
    rig.editor->showHelp (false);
    EXPECT_FALSE (help.isVisible());
}

TEST (KeysOverlays, CategoryShortcutsOpenPresetMenusNotTheBrowser)
{
    ShownRig rig;
    for (const auto* id :
         { "keys.preset.category.pads", "keys.preset.category.keys", "keys.preset.category.textures" })
    {
        // A menu closes itself at once while no window of the process holds the focus, as after
        // the last menu's window went.
        auto& chip = rig.button (id);
        chip.grabKeyboardFocus();
        ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return chip.hasKeyboardFocus (false); })) << id;
        chip.triggerClick();
        ASSERT_TRUE (EditorRig::dispatchUntil ([] { return modalCount() > 0; })) << id;
        EXPECT_FALSE (rig.get<juce::Component> ("keys.region.browser").isVisible()) << id;
        juce::PopupMenu::dismissAllActiveMenus();
        // The next round waits for a count above zero, which a menu still closing would satisfy at
        // once; hence the wait for none.
        ASSERT_TRUE (EditorRig::dispatchUntil ([] { return modalCount() == 0; }));
    }
}

TEST (KeysPresets, CompareTwiceReturnsToSlotAWithItsValues)
{
    EditorRig rig;
    // Slot A gets 20 and slot B gets 80, so reading 20 after the second click proves that the
    // slots keep separate values. The button's text tells when each switch has happened.
    setPlain (*rig.processor, "warmth", 20.0f);
    auto& compare = rig.button ("keys.action.compare");
    compare.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return compare.getButtonText() == "B"; }));
    setPlain (*rig.processor, "warmth", 80.0f);
    compare.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return compare.getButtonText() == "A"; }));
    EXPECT_FLOAT_EQ (rig.value ("warmth"), 20.0f);
}

TEST (KeysPresets, AMovedMacroReadsCustomAndItsValueBackReadsTheName)
{
    EditorRig rig;
    auto& library = rig.processor->presetLibrary();
    ASSERT_TRUE (library.load (0));
    rig.editor->tick();
    auto& box = rig.button ("keys.action.browser");
    const auto name = library.entries[0].name;
    EXPECT_EQ (box.getButtonText(), name);
    const float stored = rig.value ("warmth");
    // Picks a value on the far side of 50, at least 40 away from the stored one whatever the
    // preset holds: 70 becomes 10, and 30 becomes 90.
    setPlain (*rig.processor, "warmth", stored > 50.0f ? 10.0f : 90.0f);
    rig.editor->tick();
    EXPECT_EQ (box.getButtonText(), "Custom");
    setPlain (*rig.processor, "warmth", stored);
    rig.editor->tick();
    EXPECT_EQ (box.getButtonText(), name);
}

TEST (KeysPresets, TheHeartNeedsACurrentPreset)
{
    EditorRig rig;
    auto& heart = rig.button ("keys.action.favourite");
    EXPECT_FALSE (heart.isEnabled());
    auto& library = rig.processor->presetLibrary();
    // Loads through the library rather than the editor, so the heart learns of the current preset
    // only at the next tick().
    ASSERT_TRUE (library.load (1));
    rig.editor->tick();
    EXPECT_TRUE (heart.isEnabled());
    heart.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return heart.getToggleState(); }));
    EXPECT_TRUE (library.isFavourite (1));
}

TEST (KeysPresets, PreviousAndNextStepPresetsWithNoPackListed)
{
    EditorRig rig;
    ASSERT_TRUE (EditorAccess::packs (*rig.editor).empty());
    auto& next = rig.button ("keys.action.next");
    auto& previous = rig.button ("keys.action.previous");
    ASSERT_TRUE (next.isEnabled());
    ASSERT_TRUE (previous.isEnabled());
    auto& library = rig.processor->presetLibrary();
    next.triggerClick();
    // An index of zero or more means that a preset is current. The later steps compare against the
    // index reached here instead of a fixed number, so they don't depend on where stepping begins.
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return library.current >= 0; }));
    const int first = library.current;
    next.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return library.current != first; }));
    previous.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return library.current == first; }));
    EXPECT_EQ (rig.button ("keys.action.browser").getButtonText(), library.currentName());
}
} // namespace
} // namespace corvane::keys
