/*
 * Builds the face's popup menus and carries out what the user picks. Each builder returns a menu
 * together with an answer callback, and show() passes the pair either to the face's own shower or
 * to the asynchronous default. The item ids link the two halves, so an id changed in a menu has to
 * change in its answer too. Answers arrive later, which is why they go through answerWhileAlive or
 * a SafePointer instead of a bare this.
 */
#include "instruments/perk/editor/Face.h"
#include "instruments/perk/editor/FaceFormats.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::perk
{
namespace
{
// When menuShower is set it receives the menu in place of the popup, so the anchor and the answer
// can be handled without opening a window.
void show (Editor::Face& face, plugin::MenuWithAnswer menu, juce::Component& anchor)
{
    if (face.menuShower)
        face.menuShower (std::move (menu), anchor);
    else
        plugin::showMenuAsync (std::move (menu), anchor, &face.look);
}
} // namespace

// Ids 1 to 10 are fixed commands and 100 + i is pack folder i. Ticks and enabled states are taken
// when the menu is built, so a new menu is needed to show a later state.
plugin::MenuWithAnswer Editor::Face::moreMenu()
{
    auto& library = processor.presetLibrary();
    const auto status = processor.snapshotStatus();
    const auto hasCurrent = library.current >= 0;

    plugin::MenuWithAnswer m;
    m.menu.addItem (1, "Choose preset...");
    m.menu.addItem (2, "Save preset as...");
    // The favourite lookup comes second in the condition, so it is not made with a negative index
    // when no preset is current.
    m.menu.addItem (3, "Mark as a favourite", hasCurrent,
                    hasCurrent && library.isFavourite (library.current));
    m.menu.addSeparator();
    m.menu.addItem (4, "Compare A", true, compare->activeSlot() == 0);
    m.menu.addItem (5, "Compare B", true, compare->activeSlot() == 1);
    m.menu.addItem (6, "Copy to the other slot");
    m.menu.addItem (7, "Undo", history->canUndo());
    m.menu.addItem (8, "Redo", history->canRedo());
    m.menu.addSeparator();
    // The answer captures this copy, so an id still points to the folder the user saw if
    // packFolders changes while the menu is open.
    const auto folders = packFolders;
    if (!folders.isEmpty())
    {
        juce::PopupMenu packs;
        for (int i = 0; i < folders.size(); ++i)
        {
            // The check for an empty path keeps a folder from being ticked while no pack is
            // loaded.
            const auto loaded = status.packPath.isNotEmpty() &&
                                folders[i].getFullPathName().equalsIgnoreCase (status.packPath);
            packs.addItem (100 + i,
                           loaded && !status.displayName.empty() ? juce::String (status.displayName)
                                                                 : folders[i].getFileName(),
                           true, loaded);
        }
        m.menu.addSubMenu ("Pack", packs);
    }
    m.menu.addItem (9, "Open pack...");
    m.menu.addItem (10, "Unload", status.packPath.isNotEmpty());

    m.answer = plugin::answerWhileAlive<Face> (
        *this,
        [folders] (Face& f, int r)
        {
            auto& lib = f.processor.presetLibrary();
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto refreshed = [&f]
            {
                f.refreshPresetName();
                f.repaint();
            };
            switch (r)
            {
                case 1:
                    f.choosePreset.triggerClick();
                    break;
                case 2:
                    // The dialog finishes after this answer has returned, so its callback needs
                    // its own SafePointer to the face.
                    presets::showSaveDialog (f, lib,
                                             [safe = juce::Component::SafePointer<Face> (&f)]
                                             {
                                                 if (safe != nullptr)
                                                     safe->refreshPresetName();
                                             });
                    break;
                case 3:
                    // The current preset is checked again, because it may have changed since the
                    // item was enabled.
                    if (lib.current >= 0)
                        lib.toggleFavourite (lib.current);
                    break;
                case 4:
                case 5:
                    // Ids 4 and 5 become slots 0 and 1.
                    f.compare->choose (r - 4);
                    refreshed();
                    break;
                case 6:
                    f.compare->copyToOther();
                    break;
                case 7:
                    // The face is redrawn only when a step was really undone; redo works alike.
                    if (f.history->undo (now))
                        refreshed();
                    break;
                case 8:
                    if (f.history->redo (now))
                        refreshed();
                    break;
                case 9:
                    f.openPack();
                    break;
                case 10:
                    // An empty path stands for no pack. The rebuild comes second so that it sees
                    // the processor's new state.
                    f.processor.loadPack ({});
                    f.rebuildFromPack();
                    break;
                default:
                    // Any other id ends here, including 0, JUCE's result for a dismissed menu.
                    // With three folders, 102 loads folders[2] and 103 does nothing.
                    if (r >= 100 && r - 100 < folders.size())
                    {
                        f.processor.loadPack (folders[r - 100].getFullPathName());
                        f.rebuildFromPack();
                    }
                    break;
            }
        });
    return m;
}

void Editor::Face::showMoreMenu()
{
    show (*this, moreMenu(), moreButton);
}

plugin::MenuWithAnswer Editor::Face::stepSizeMenu()
{
    const auto names = stepSizeNames();
    const auto current = juce::jlimit (0, names.size() - 1, (int) std::lround (rawValue ("seqdiv")));
    plugin::MenuWithAnswer m;
    // Ids start at 1 because JUCE keeps 0 for a dismissed menu; the answer subtracts it again.
    for (int i = 0; i < names.size(); ++i)
        m.menu.addItem (i + 1, names[i], true, i == current);
    m.answer = plugin::answerWhileAlive<Face> (*this,
                                               [] (Face& f, int r)
                                               {
                                                   f.setParameter ("seqdiv", (float) (r - 1));
                                                   f.repaint();
                                               });
    return m;
}

void Editor::Face::showStepSizeMenu()
{
    show (*this, stepSizeMenu(), stepSizeButton);
}

void Editor::Face::openPack()
{
    // The chooser is held in a member because it must outlive this call: JUCE drops the dialog
    // when its chooser is destroyed.
    packChooser = makeChooser();
    if (packChooser == nullptr)
        return;
    const auto roots = packRoots();
    packChooser->chooseFolder ("Open instrument pack", roots.empty() ? userLibraryRoot() : roots.front(),
                               [safe = juce::Component::SafePointer<Face> (this)] (const juce::File& folder)
                               {
                                   if (safe == nullptr)
                                       return;
                                   // A cancelled dialog gives no directory, so nothing is loaded,
                                   // yet the rebuild below runs in either case.
                                   if (folder.isDirectory())
                                       safe->processor.loadPack (folder.getFullPathName());
                                   safe->rebuildFromPack();
                               });
}

void Editor::Face::loadPatternPreset (int index)
{
    // The perk:: qualifier is needed, since the member of the same name hides the free function.
    perk::loadPatternPreset (processor, index);
    repaint();
}
} // namespace corvane::perk
