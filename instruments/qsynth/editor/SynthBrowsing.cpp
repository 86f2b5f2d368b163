/*
 * Fills the editor's preset cards, category rows and selector, and turns a click on them into a
 * preset choice. The search text and the category filter yield filteredOrder, a list of library
 * indices that the cards, the selector, the step buttons and the preset menu all work from. After
 * a choice the label is read again first, then the list is refreshed and the face repainted, since
 * the list marks its entries by comparing names with that label. The rest supplies the preset menu
 * with its answers, and builds the settings and FX rack pages when the page stack asks for them.
 */
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/qsynth/SynthPresets.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::synth
{
// Runs once, from the constructor. The callbacks read cardPreset and filteredOrder when they fire,
// so a new search or category needs no rewiring of the controls.
void Editor::buildBrowsing()
{
    for (int i = 0; i < 6; ++i)
    {
        auto& card = cards[(size_t) i];
        card.setLookAndFeel (&look);
        card.onClick = [this, i]
        {
            // A card past the end of the filtered list holds -1 and must not choose anything.
            if (cardPreset[(size_t) i] >= 0)
                selectPreset (cardPreset[(size_t) i]);
        };
        addAndMakeVisible (card);
    }
    for (int i = 0; i < 10; ++i)
    {
        auto& row = categoryRows[(size_t) i];
        row.setButtonText (i < 9 ? presetCategories()[i] : juce::String ("User Presets"));
        row.setLookAndFeel (&look);
        row.onClick = [this, i]
        {
            // Row 0 clears the filter, rows 1 to 8 use their category's name, and row 9 filters by
            // "User" although its button reads "User Presets". refreshPresetList compares with the
            // same strings to light the chosen row.
            categoryFilter = i == 0 ? juce::String() : i > 8 ? juce::String ("User") : presetCategories()[i];
            refreshPresetList();
            repaintFace();
        };
        addAndMakeVisible (row);
    }
    searchField.onTextChange = [this] { refreshPresetList(); };
    presetSelector.setLookAndFeel (&look);
    presetSelector.setTitle ("Preset");
    presetSelector.onChange = [this]
    {
        // Ids are the library index plus one, because a combo box reports 0 when nothing is
        // selected: entry 12 has id 13, and id 13 chooses entry 12 again.
        if (presetSelector.getSelectedId() > 0)
            selectPreset (presetSelector.getSelectedId() - 1);
    };
    previousButton.setTooltip ("Previous preset");
    previousButton.setTitle ("Previous preset");
    nextButton.setTooltip ("Next preset");
    nextButton.setTitle ("Next preset");
    previousButton.setLookAndFeel (&look);
    nextButton.setLookAndFeel (&look);
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    moreButton.setTitle ("Preset menu");
    moreButton.setTooltip ("Choose or save a preset, Compare, Undo and Redo");
    moreButton.setLookAndFeel (&look);
    moreButton.onClick = [this] { showMoreMenu(); };
    addAndMakeVisible (moreButton);
}

void Editor::stepPreset (int direction)
{
    keyboard.stopHeldNote();
    auto& library = processor.presetLibrary();
    // Steps through the filtered list, so the arrows stay inside the current search and category.
    // Nothing is refreshed when the library reports no step.
    if (library.step (direction, filteredOrder))
    {
        processor.selectFactoryPreset (library.current);
        presetLabel = processor.currentPresetLabel();
        refreshPresetList();
        repaintFace();
    }
}

// An index outside the library also takes the processor's branch, where it does nothing; the
// label, list and face are refreshed all the same.
void Editor::selectPreset (int index)
{
    keyboard.stopHeldNote();
    auto& library = processor.presetLibrary();
    // The processor chooses factory presets only; a user's own is loaded as the preset menu loads it.
    if (index >= 0 && index < (int) library.entries.size() && !library.entries[(size_t) index].isFactory)
        library.load (index);
    else
        processor.selectFactoryPreset (index);
    presetLabel = processor.currentPresetLabel();
    refreshPresetList();
    repaintFace();
}

// Used after the preset menu, the save dialog, Compare, Undo and Redo, which change values without
// passing through selectPreset. The label comes first because refreshPresetList selects by it.
void Editor::syncAfterPresetAction()
{
    presetLabel = processor.currentPresetLabel();
    refreshPresetList();
    repaintFace();
}

// Rebuilds filteredOrder and then every control that shows it. presetLabel must be up to date
// before the call.
void Editor::refreshPresetList()
{
    const auto& library = processor.presetLibrary();
    filteredOrder = presets::PresetBrowserModel::entriesInCategory (library, searchField.getText().trim(),
                                                                    categoryFilter);
    // Clearing and selecting stay silent; a notification would reach onChange, which chooses a
    // preset and calls this method again.
    presetSelector.clear (juce::dontSendNotification);
    bool chosen = false;
    for (const auto index : filteredOrder)
    {
        const auto& name = library.entries[(size_t) index].name;
        presetSelector.addItem (name, index + 1);
        // Names may repeat, so the selector takes the first match only, while the cards below
        // light up wherever the name matches.
        if (!chosen && name == presetLabel)
        {
            presetSelector.setSelectedId (index + 1, juce::dontSendNotification);
            chosen = true;
        }
    }
    // The cards show the first six entries of the filtered list. With four matches, cards 4 and 5
    // are emptied, disabled and set to -1.
    for (size_t i = 0; i < cards.size(); ++i)
    {
        auto& card = cards[i];
        if (i < filteredOrder.size())
        {
            const auto& name = library.entries[(size_t) filteredOrder[i]].name;
            cardPreset[i] = filteredOrder[i];
            card.setEnabled (true);
            card.setButtonText (name);
            card.setToggleState (name == presetLabel, juce::dontSendNotification);
        }
        else
        {
            cardPreset[i] = -1;
            card.setEnabled (false);
            card.setButtonText ({});
            card.setToggleState (false, juce::dontSendNotification);
        }
    }
    // When the current label is not in the filtered list, as with "Custom" or a preset hidden by
    // the search, the selector still shows it as its idle text.
    presetSelector.setTextWhenNothingSelected (filteredOrder.empty() ? juce::String ("No matching preset")
                                                                     : presetLabel);
    previousButton.setEnabled (!filteredOrder.empty());
    nextButton.setEnabled (!filteredOrder.empty());
    for (int i = 0; i < 10; ++i)
    {
        const bool on = i == 0   ? categoryFilter.isEmpty()
                        : i == 9 ? categoryFilter == "User"
                                 : categoryFilter == presetCategories()[i];
        categoryRows[(size_t) i].setToggleState (on, juce::dontSendNotification);
    }
}

// Builds the menu and its answer without showing them, so the item ids here and the cases in the
// answer must be kept in step.
plugin::MenuWithAnswer Editor::moreMenu()
{
    plugin::MenuWithAnswer result;
    auto& menu = result.menu;
    menu.addItem (1, "Choose preset...");
    menu.addItem (2, "Save current as...");
    menu.addSeparator();
    menu.addItem (3, "Compare A", true, compare->activeSlot() == 0);
    menu.addItem (4, "Compare B", true, compare->activeSlot() == 1);
    menu.addItem (5, "Copy this slot to the other");
    menu.addSeparator();
    menu.addItem (6, "Undo", history->canUndo());
    menu.addItem (7, "Redo", history->canRedo());
    // Read once while the menu is built; Undo and Redo are given this time however long the menu
    // stays open.
    const auto now = clock();
    // The answer arrives after this method has returned and the editor may be closed by then,
    // hence the weak reference. An id of 0 means the menu was dismissed.
    result.answer = [safe = juce::WeakReference<Editor> (this), now] (int chosen)
    {
        auto* editor = safe.get();
        if (chosen == 0 || editor == nullptr)
            return;
        // Handed on to the preset menu and the save dialog, which may finish later still, so it
        // checks for the editor again by itself.
        const auto sync = [safe]
        {
            if (auto* e = safe.get())
                e->syncAfterPresetAction();
        };
        auto& library = editor->processor.presetLibrary();
        switch (chosen)
        {
            case 1:
                presets::showPresetMenu (editor->moreButton, library, sync, editor->filteredOrder);
                break;
            case 2:
                presets::showSaveDialog (*editor, library, sync);
                break;
            case 3:
            case 4:
                // Items 3 and 4 become slots 0 and 1, the numbers activeSlot is compared with
                // above.
                editor->compare->choose (chosen - 3);
                sync();
                break;
            case 5:
                editor->compare->copyToOther();
                break;
            case 6:
                editor->history->undo (now);
                sync();
                break;
            case 7:
                editor->history->redo (now);
                sync();
                break;
            default:
                break;
        }
    };
    return result;
}

void Editor::showMoreMenu()
{
    // An empty menus function makes the button do nothing.
    if (menus)
        menus (moreMenu(), moreButton);
}

// Both callbacks hold the editor weakly. The first refreshes the list under the current label; the
// second applies the theme colours again through lookAndFeelChanged.
std::unique_ptr<juce::Component> Editor::settingsPageFactory()
{
    auto context = plugin::settingsContextFor (
        "qSynth", processor.presetLibrary(), *editorSize,
        [safe = juce::WeakReference<Editor> (this)]
        {
            if (auto* editor = safe.get())
            {
                editor->refreshPresetList();
                editor->repaintFace();
            }
        },
        [safe = juce::WeakReference<Editor> (this)]
        {
            if (auto* editor = safe.get())
            {
                editor->lookAndFeelChanged();
                editor->repaintFace();
            }
        });
    // The page's own size equals pageArea in design units: 1526 - 297 = 1229 wide and 843 - 72 =
    // 771 high. Change them together.
    return std::make_unique<plugin::ScaledPage> (plugin::makeSettingsPage (context), 1229, 771);
}

std::unique_ptr<juce::Component> Editor::fxRackPageFactory()
{
    using Page = plugin::FxRackPage;
    // The unit is captured as a pointer, so pass string literals, which outlive the page. A rate
    // of 0.8 reads "0.8 Hz", a time of 375 reads "375 ms".
    const auto unitText = [] (int decimals, const char* unit)
    { return [decimals, unit] (float v) { return juce::String (v, decimals) + " " + unit; }; };
    // For values kept as 0 to 1: 0.35 reads "35%". Ties go to the even number, so 0.125 gives 12.5
    // and reads "12%".
    const auto percent = [] (float v)
    { return juce::String ((long long) std::nearbyint (100.0 * (double) v)) + "%"; };
    // The reverb mix is already kept in percent, so 25 reads "25%" with no factor of 100.
    const auto wholePercent = [] (float v)
    { return juce::String ((long long) std::nearbyint ((double) v)) + "%"; };
    Page::Description d;
    d.title = "FX rack";
    d.nativeBody = { 203, 49, 840, 527 };
    d.rackPowerId = "fxenabled";
    d.stacked = true;
    d.rowHeight = 108.0f;
    d.globalTitle = "Global";
    auto chorus = Page::makeStage ("Chorus", "chorusenabled", {},
                                   { { "Rate", "chorusrate", unitText (1, "Hz") },
                                     { "Depth", "chorusdepth", percent },
                                     { "Mix", "chorusmix", percent } });
    auto delay = Page::makeStage ("Delay", "delayenabled", {},
                                  { { "Time", "delaytime", unitText (0, "ms") },
                                    { "Feedback", "delayfeedback", percent },
                                    { "Mix", "delaymix", percent } });
    auto reverb = Page::makeStage ("Reverb", "reverbenabled", {}, { { "Mix", "reverbmix", wholePercent } });
    reverb.selectorLabel = "Hall";
    reverb.selectorId = "reverbhall";
    d.rows = { chorus, delay, reverb };
    return std::make_unique<Page> (processor.parameterState(), d);
}
} // namespace corvane::synth
