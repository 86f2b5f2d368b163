// The preset bar's menus and the pack chooser.

#include "instruments/choir/editor/ChoirEditor.h"
#include "platform/UserDataFolder.h"
#include "plugin/presets/PresetMenu.h"

namespace corvane::choir
{
namespace
{
/** Runs act on the face for a positive result while the face still exists. */
std::function<void (int)> answerFor (juce::WeakReference<Editor::Face> face,
                                     std::function<void (Editor::Face&, int)> act)
{
    // Menus answer later, when the editor may already be closed, so the face is held by a weak
    // reference that turns null once it is destroyed.
    return [face, act = std::move (act)] (int result)
    {
        // A result of 0 means the menu was dismissed without a choice.
        if (face != nullptr && result > 0)
            act (*face.get(), result);
    };
}
} // namespace

void Editor::Face::showMenu (plugin::MenuWithAnswer menu, juce::Component& anchor)
{
    // When a menuShower is set it takes over the display and receives both menu and answer, so
    // choices can be handled without the usual popup.
    if (menuShower)
        menuShower (std::move (menu), anchor);
    else // in the suite's look, not the controls' own
        plugin::showMenuAsync (std::move (menu), anchor, &getLookAndFeel());
}

// Pairs the library's own menu with its handler. The item ids come from buildPresetMenu and mean
// something only to handlePresetMenuResult, so the two must be given the same library.
plugin::MenuWithAnswer Editor::Face::choosePresetMenu()
{
    plugin::MenuWithAnswer m;
    auto& library = processor.presetLibrary();
    m.menu = presets::buildPresetMenu (library, {});
    m.answer = answerFor (this,
                          [] (Face& f, int r)
                          {
                              // A second weak reference is needed because the handler's callback
                              // may run after this answer has returned, when f could be gone.
                              juce::WeakReference<Face> safe (&f);
                              presets::handlePresetMenuResult (r, &f, f.processor.presetLibrary(),
                                                               [safe]
                                                               {
                                                                   if (safe == nullptr)
                                                                       return;
                                                                   safe->refreshPresetName();
                                                                   safe->repaint();
                                                               });
                          });
    return m;
}

// Builds the menu behind the small button at the end of the preset bar. The item ids 1 to 10 are
// the cases of the switch below and must be changed on both sides. Ticks and enabled states are
// read once, as the menu is built, so a new menu is made for each click.
plugin::MenuWithAnswer Editor::Face::presetMenu()
{
    auto& library = processor.presetLibrary();
    const bool presetCurrent = library.current >= 0;
    const bool packLoaded = processor.loadedPackId().isNotEmpty();
    plugin::MenuWithAnswer m;
    m.menu.addItem (1, "Choose preset...");
    m.menu.addItem (2, "Save preset as...");
    // Enabled only with a current preset, and ticked when that preset is a favourite.
    m.menu.addItem (3, "Mark as a favourite", presetCurrent, currentIsFavourite());
    m.menu.addSeparator();
    // Slot 0 is A and slot 1 is B, which are ids 4 and 5.
    m.menu.addItem (4, "Compare A", true, compare->activeSlot() == 0);
    m.menu.addItem (5, "Compare B", true, compare->activeSlot() == 1);
    m.menu.addItem (6, "Copy to the other slot");
    m.menu.addItem (7, "Undo", history->canUndo());
    m.menu.addItem (8, "Redo", history->canRedo());
    m.menu.addSeparator();
    m.menu.addItem (9, "Open pack...");
    m.menu.addItem (10, "Unload", packLoaded);
    m.answer = answerFor (this,
                          [] (Face& f, int r)
                          {
                              // The same millisecond clock that the timer hands to history->tick,
                              // so that undo and redo times can be compared with the recorded
                              // ones.
                              const auto now = juce::Time::getMillisecondCounterHiRes();
                              switch (r)
                              {
                                  case 1:
                                      // Opens a second menu, anchored at the preset name instead
                                      // of the button that opened this one.
                                      f.showMenu (f.choosePresetMenu(), f.choosePreset);
                                      break;
                                  case 2:
                                  {
                                      // The dialog answers after this function has returned, so it
                                      // also gets a weak reference.
                                      juce::WeakReference<Face> safe (&f);
                                      presets::showSaveDialog (f, f.processor.presetLibrary(),
                                                               [safe]
                                                               {
                                                                   if (safe != nullptr)
                                                                       safe->refreshPresetName();
                                                               });
                                      break;
                                  }
                                  case 3:
                                      f.toggleFavourite();
                                      f.repaint();
                                      break;
                                  case 4:
                                  case 5:
                                      // Turns the id back into a slot: 4 - 4 = 0 for A, 5 - 4 = 1
                                      // for B.
                                      f.compare->choose (r - 4);
                                      f.refreshPresetName();
                                      f.repaint();
                                      break;
                                  case 6:
                                      f.compare->copyToOther();
                                      break;
                                  case 7:
                                  case 8:
                                      // Name and face are refreshed only if the history reports
                                      // that it moved.
                                      if (r == 7 ? f.history->undo (now) : f.history->redo (now))
                                      {
                                          f.refreshPresetName();
                                          f.repaint();
                                      }
                                      break;
                                  case 9:
                                      f.choosePackFolder();
                                      break;
                                  case 10:
                                      // An empty File stands for no pack, so this unloads. The
                                      // refresh after it updates cards and sliders at once instead
                                      // of on the next tick.
                                      f.processor.loadPackFromState (juce::File());
                                      f.refreshPackCards();
                                      break;
                                  default:
                                      break;
                              }
                          });
    return m;
}

// Asks for a pack folder and loads it. The chooser is kept in a member because the dialog stays
// open after this function returns and would close with a local object.
void Editor::Face::choosePackFolder()
{
    chooser = makeChooser();
    chooser->chooseFolder ("Open instrument pack",
                           platform::userDataFolder().getChildFile ("factory-library"),
                           [safe = juce::WeakReference<Face> (this)] (const juce::File& chosen)
                           {
                               // The editor can be closed while the dialog is open.
                               if (safe == nullptr)
                                   return;
                               // A cancelled dialog gives an empty File, which is no directory, so
                               // nothing is loaded. The cards are refreshed in either case.
                               if (chosen.isDirectory())
                                   safe->processor.loadPackFromState (chosen);
                               safe->refreshPackCards();
                           });
}
} // namespace corvane::choir
