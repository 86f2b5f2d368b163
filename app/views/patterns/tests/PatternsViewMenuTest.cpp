/*
 * Checks the menus of the patterns view by content and by effect, without opening one on screen.
 * Built menus are flattened to text lines and compared, while answers go straight to the handlers
 * as an item id plus a context from menuContextFor. That context is taken before the answer
 * arrives, so the handlers have to cope with a document that has changed in between.
 */
#include "app/views/common/InlineNameEditor.h"
#include "app/views/patterns/StepNotes.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"

namespace mirelo::testing
{
namespace
{
/** The menu as text: one line per entry, "-" for separators, "#" before headers, ">" for sub-menus. */
juce::StringArray menuLines (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator does not descend into sub-menus, so a sub-menu shows up as one line and its
    // entries are not listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("-");
        else if (item.isSectionHeader)
            lines.add ("#" + item.text);
        else if (item.subMenu != nullptr)
            lines.add (">" + item.text);
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}

// KnownPluginList replaces an entry that has the same file and unique id, so callers pass a
// different uid for each plugin.
juce::PluginDescription plugin (const juce::String& name, const juce::String& maker, bool instrument, int uid)
{
    juce::PluginDescription d;
    d.pluginFormatName = "VST3";
    d.name = name;
    d.manufacturerName = maker;
    d.fileOrIdentifier = "/plugins/" + name + ".vst3";
    d.uniqueId = uid;
    d.isInstrument = instrument;
    return d;
}

using PatternsViewMenu = PatternsViewFixture;

TEST_F (PatternsViewMenu, DeviceMenusForInstrumentsAndEffects)
{
    // The character is not ASCII, so its bytes must be marked as UTF-8 for juce::String to read
    // them properly.
    const juce::String more = juce::CharPointer_UTF8 ("\xe2\x80\xa6");
    juce::KnownPluginList known;
    // The second argument selects instruments (1) or effects (0). With nothing known, the menu
    // offers a first scan and no third-party entry.
    EXPECT_EQ (menuLines (PatternsView::buildDeviceMenu (known.getTypes(), 1).menu).joinIntoString ("|"),
               "#Built-in|1 Sampler|-|3 Scan for plugins" + more);
    known.addType (plugin ("Verb", "Other", false, 1));
    // A known effect does not count here: the instrument menu still says Scan, while the effect
    // menu below already says Rescan.
    EXPECT_EQ (menuLines (PatternsView::buildDeviceMenu (known.getTypes(), 1).menu).joinIntoString ("|"),
               "#Built-in|1 Sampler|-|3 Scan for plugins" + more);
    EXPECT_EQ (menuLines (PatternsView::buildDeviceMenu (known.getTypes(), 0).menu).joinIntoString ("|"),
               "#Built-in|1 Gain (built-in)|2 Low-pass filter|-|>Third-party plugins|3 Rescan for plugins" +
                   more);

    known.addType (plugin ("pad", "Other", true, 2));
    known.addType (plugin ("Pad", "Other", true, 3));
    known.addType (plugin ("Bass", "  corvane ", true, 4));
    const auto built = PatternsView::buildDeviceMenu (known.getTypes(), 1);
    // The maker is matched regardless of case and surrounding spaces, so Bass gets its own
    // section. It is first in the sorted list and has id 100; the effect is left out of that list.
    EXPECT_EQ (menuLines (built.menu).joinIntoString ("|"),
               "#Built-in|1 Sampler|-|#Corvane|100 Bass|-|>Third-party plugins|3 Rescan for plugins" + more);
    ASSERT_EQ (built.sorted.size(), 3);
    // The two names differ only in case, and their order is fixed: Pad comes first although pad
    // was added earlier.
    EXPECT_EQ (built.sorted[1].name, "Pad");
    EXPECT_EQ (built.sorted[2].name, "pad");
}

TEST_F (PatternsViewMenu, APatternMenuAnswerAfterAnotherProjectOpenedDoesNothing)
{
    auto pattern = addPattern ("p1");
    // The context belongs to the first document. The new one gets a pattern with the same id, so
    // matching by id alone would let the answers change the wrong project.
    const auto context = view.menuContextFor (pattern);
    openNewProject();
    doc().addPattern ("p1", "P1", 3840, {});
    view.refreshFromProject();
    const auto before = doc().getTree().toXmlString();
    view.handlePatternMenu (1, context);
    view.handlePatternMenu (3, context);
    EXPECT_EQ (doc().getTree().toXmlString(), before);
}

TEST_F (PatternsViewMenu, PatternMenuActsWhileItsPatternHolds)
{
    auto pattern = addPattern ("p1");
    view.handlePatternMenu (1, view.menuContextFor (pattern));
    // Answer 1 places the pattern in the arrangement, which shows as one child of the track.
    EXPECT_EQ (
        doc().getTree().getChildWithName (ids::ARRANGEMENT).getChildWithName (ids::ARRTRACK).getNumChildren(),
        1);
    const auto lines = menuLines (view.buildPatternMenu (pattern));
    EXPECT_TRUE (lines.contains ("3 Delete Pattern"));
    EXPECT_TRUE (lines.contains ("4 Bounce to file" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) +
                                 " (off)"));
}

TEST_F (PatternsViewMenu, InstrumentPanItemsOnlyInTheDrawingShellAndNotWhileRecording)
{
    auto pattern = addPattern ("p1");
    auto channel = addInstrument (pattern, "ch-a");
    view.selectPattern ("p1");
    EXPECT_FALSE (menuLines (view.buildInstrumentMenu (channel)).contains ("7 Pan left"));
    view.drawingShell = true;
    view.layoutRack();
    EXPECT_TRUE (menuLines (view.buildInstrumentMenu (channel)).contains ("7 Pan left"));
    view.handleInstrumentMenu (9, view.menuContextFor (channel));
    EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (channel), 1.0);
    // The handler has to ask canEdit itself, because editing may become blocked while a menu is
    // already open. Answer 7 would pan left, yet the value stays at 1.0.
    view.canEdit = [] { return false; };
    view.handleInstrumentMenu (7, view.menuContextFor (channel));
    EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (channel), 1.0);
}
TEST_F (PatternsViewMenu, RenamingAnItemWithoutANameKeepsTheNewName)
{
    auto pattern = addPattern ("p1");
    auto channel = addInstrument (pattern, "ch-a");
    // With no stored name the editor offers the placeholder "Instrument". That difference from the
    // document must not be taken for a change made elsewhere, or the new name would be dropped.
    channel.removeProperty (ids::name, nullptr);
    view.refreshFromProject();
    InlineNameEditor editor;
    view.nameEditor = &editor;
    view.handleInstrumentMenu (1, view.menuContextFor (channel));
    ASSERT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getText(), "Instrument");
    editor.finishEditing (true, "Lead");
    EXPECT_EQ (channel[ids::name].toString(), "Lead");

    // A name changed elsewhere while the editor was open wins.
    view.startRename (channel, 2);
    channel.setProperty (ids::name, "Other", nullptr);
    editor.finishEditing (true, "Late");
    EXPECT_EQ (channel[ids::name].toString(), "Other");
}
} // namespace
} // namespace mirelo::testing
