/*
 * Builds the face's popup menus and carries out the choices made in them. Each builder returns a
 * menu paired with an answer callback and shows nothing itself; showMenu() does the showing. Item
 * ids start at 1 because a result of 0 means the menu was dismissed, so callbacks subtract an
 * offset to get back to zero-based indices. Menus, dialogs and the folder chooser all answer
 * later, when the face may already be deleted, so their callbacks reach it through a SafePointer.
 */
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::qbass
{
namespace
{
/** Wraps an answer so that it does nothing once the face is gone or the menu was dismissed. */
std::function<void (int)> answerFor (juce::Component::SafePointer<Editor::Face> safe,
                                     std::function<void (Editor::Face&, int)> act)
{
    // The result is tested here once, so the act callbacks can take a live face and an id of at
    // least 1 for granted.
    return [safe, act = std::move (act)] (int result)
    {
        if (safe != nullptr && result > 0)
            act (*safe, result);
    };
}

/** The folder chooser as a native dialog. */
class NativeFolderChooser : public Editor::Face::FolderChooser
{
public:
    void choose (std::function<void (const juce::File&)> done) override
    {
        // launchAsync() returns at once and the FileChooser must outlive the dialog, so it is held
        // in a member. Choosing again replaces, and so destroys, the previous one.
        chooser = std::make_unique<juce::FileChooser> ("Open bass pack");
        chooser->launchAsync (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            [done = std::move (done)] (const juce::FileChooser& c) { done (c.getResult()); });
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

// An installed menuShower takes the menu in place of the real popup and then decides when, or
// whether, the answer runs.
void Editor::Face::showMenu (plugin::MenuWithAnswer menu)
{
    if (menuShower)
        menuShower (std::move (menu));
    else
        plugin::showMenuAsync (std::move (menu), *this);
}

plugin::MenuWithAnswer Editor::Face::libraryMenu()
{
    plugin::MenuWithAnswer m;
    m.menu.addItem (1, "Load instrument pack");
    m.menu.addItem (2, "Source mixer");
    m.answer = answerFor (this, [] (Face& f, int r) { r == 1 ? f.browse() : f.showMixer(); });
    return m;
}

void Editor::Face::showLibrary()
{
    showMenu (libraryMenu());
}

void Editor::Face::browse()
{
    // Created only when none is set, so a chooser installed beforehand stays in use.
    if (folderChooser == nullptr)
        folderChooser = std::make_unique<NativeFolderChooser>();
    juce::Component::SafePointer<Face> safe (this);
    folderChooser->choose (
        [safe] (const juce::File& folder)
        {
            if (safe == nullptr)
                return;
            // The preview note stops even when the dialog is cancelled. A cancelled dialog yields
            // an empty File, which is not a directory, so no pack is loaded.
            safe->stopPreviewNote();
            if (folder.isDirectory())
                safe->processor.loadPack (folder.getFullPathName());
        });
}

plugin::MenuWithAnswer Editor::Face::rateMenu()
{
    plugin::MenuWithAnswer m;
    // Adding 0.5 before the cast rounds to the nearest step, and the limit keeps the tick on one
    // of the four items: 1.6 becomes 2 and ticks "1/16", whose id is 3. The answer turns that 3
    // back into rate 2.
    const auto ticked = juce::jlimit (0, 3, (int) (parameter ("seqrate") + 0.5f));
    static const char* names[] = { "1/4", "1/8", "1/16", "1/32" };
    for (int i = 0; i < 4; ++i)
        m.menu.addItem (i + 1, names[i], true, i == ticked);
    m.answer = answerFor (this, [] (Face& f, int r) { f.processor.setRhythmRate (r - 1); });
    return m;
}

plugin::MenuWithAnswer Editor::Face::rhythmOptionsMenu()
{
    plugin::MenuWithAnswer m;
    int id = 1;
    for (auto* name : { "Clear", "Every step", "Off beats", "Four on the floor", "Every other step" })
        m.menu.addItem (id++, name);
    m.answer = answerFor (this,
                          [] (Face& f, int r)
                          {
                              // Ids 1 to 5 become presets 0 to 4 in the order of the names above,
                              // so reordering the names changes what each one applies.
                              f.processor.applyRhythmPreset (std::min (r, 5) - 1);
                              f.repaint();
                          });
    return m;
}

plugin::MenuWithAnswer Editor::Face::selectorMenu()
{
    plugin::MenuWithAnswer m;
    const auto items = processor.ampTabItems();
    const auto selected = processor.ampTabSelection();
    // The answer passes back only a position, so the processor must still list its items in the
    // order they had when the menu was built.
    for (int i = 0; i < items.size(); ++i)
        m.menu.addItem (i + 1, items[i], true, i == selected);
    m.answer = answerFor (this,
                          [] (Face& f, int r)
                          {
                              f.processor.applyAmpTabSelection (r - 1);
                              f.repaint();
                          });
    return m;
}

// Reads compare and history straight away, so both must exist before this is called. Ticks and the
// enabled state of Undo and Redo are fixed when the menu is built.
plugin::MenuWithAnswer Editor::Face::presetOptionsMenu()
{
    plugin::MenuWithAnswer m;
    // Undo and redo receive the moment the menu was built, not the moment of the click.
    const auto openedAt = juce::Time::getMillisecondCounterHiRes();
    m.menu.addItem (1, "Choose preset...");
    m.menu.addItem (2, "Save current as...");
    m.menu.addSeparator();
    m.menu.addItem (3, "Compare A", true, compare->activeSlot() == 0);
    m.menu.addItem (4, "Compare B", true, compare->activeSlot() == 1);
    m.menu.addItem (5, "Copy this slot to the other");
    m.menu.addSeparator();
    m.menu.addItem (6, "Undo", history->canUndo());
    m.menu.addItem (7, "Redo", history->canRedo());
    m.answer =
        answerFor (this,
                   [openedAt] (Face& f, int r)
                   {
                       // The preset menu and save dialog finish after this callback has returned,
                       // so refresh holds its own SafePointer instead of the reference f.
                       juce::Component::SafePointer<Face> safe (&f);
                       const auto refresh = [safe]
                       {
                           if (safe != nullptr)
                           {
                               safe->filterPresetList();
                               safe->repaint();
                           }
                       };
                       if (r == 1)
                           presets::showPresetMenu (f, f.processor.presetLibrary(), refresh, f.visibleRows);
                       else if (r == 2)
                           presets::showSaveDialog (f, f.processor.presetLibrary(), refresh);
                       else if (r == 3 || r == 4)
                           f.compare->choose (r - 3);
                       else if (r == 5)
                           f.compare->copyToOther();
                       else if (r == 6)
                           f.history->undo (openedAt);
                       else if (r == 7)
                           f.history->redo (openedAt);
                       // Choices 1 and 2 hand refresh on as their completion callback; the other
                       // choices have taken effect by now and refresh at once.
                       if (r != 1 && r != 2)
                           refresh();
                   });
    return m;
}

void Editor::Face::showPresetMenu (juce::Component& anchor)
{
    juce::Component::SafePointer<Face> safe (this);
    presets::showPresetMenu (
        anchor, processor.presetLibrary(),
        [safe]
        {
            if (safe != nullptr)
            {
                safe->filterPresetList();
                safe->repaint();
            }
        },
        visibleRows);
}
} // namespace corvane::qbass
