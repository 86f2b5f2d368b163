/*
 * Keeps the browsing part of the face in line with the loaded pack: family tiles, hit list, knobs
 * and articulation buttons. Control runs downwards: rebuildFromPack fills the browser and selects
 * the first family, selectFamily picks that family's first hit, and selectHit binds the knobs to
 * the hit's parameters. The browser holds the selection, and the refresh methods only copy it to
 * the components. Selecting a family also reaches the processor, because assignSequencerRows puts
 * its keys on the sequencer rows.
 */
#include "instruments/perk/editor/Face.h"

namespace corvane::perk
{
std::vector<juce::File> Editor::Face::packRoots() const
{
    return processor.factoryLibraryRoots();
}

// Only builds the path; the folder is neither created nor checked.
juce::File Editor::Face::userLibraryRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Corvane")
        .getChildFile ("factory-library");
}

void Editor::Face::rebuildFromPack()
{
    // One snapshot serves the whole rebuild, so the generation, status text and slots belong
    // together.
    const auto status = processor.snapshotStatus();
    // A rebuild with an unchanged generation leaves a held note and the key marks alone.
    if ((std::int64_t) status.generation != cachedToken)
    {
        // Another pack: the marks of the old one go, the timer marks the new one's keys.
        keyboard.stopHeldNote();
        keyboard.clearMarkedKeys();
    }
    cachedToken = (std::int64_t) status.generation;
    cachedStatusText = status.statusText;

    packFolders = SoundBrowser::dedupePacks (SoundBrowser::scanPacks (packRoots()));
    refreshPresetName();
    browser.rebuild (SoundBrowser::sourcesOf (status.faceSlots));
    // Needs the rebuilt browser. It also overwrites the processor's row keys unless suppressRows
    // is set.
    selectFamily (0);
    // selectFamily refreshes the tiles itself only when the family exists. For a pack without
    // families this call is what hides the old tiles.
    refreshFamilyTiles();
    repaint();
}

void Editor::Face::refreshFamilyTiles()
{
    // Set before the page is read, so the tiles show the result of the current search.
    browser.setSearchText (searchField.getText());
    const auto& page = browser.pageFamilies();
    for (size_t k = 0; k < familyTiles.size(); ++k)
    {
        const auto exists = k < page.size();
        familyTiles[k].setVisible (exists);
        powerToggles[k].setVisible (exists);
        if (!exists)
            continue;
        // k is a place on the page, page[k] an index into all families. With a page of 4 and 5 and
        // family 5 selected, the second tile lights up and the tiles after it are hidden.
        const auto& family = browser.families()[(size_t) page[k]];
        familyTiles[k].setTitle (family.name);
        familyTiles[k].setToggleState (page[k] == browser.selectedFamily(), juce::dontSendNotification);
        powerToggles[k].setTitle ("Enable " + family.name);
    }
    previousSounds.setEnabled (browser.canGoPrevious());
    nextSounds.setEnabled (browser.canGoNext());
    repaint();
    hideUnderPage();
}

void Editor::Face::selectFamily (int index)
{
    sourceChoice.clear (juce::dontSendNotification);
    const auto& families = browser.families();
    // Leaves nothing selected and returns early, so the sequencer rows keep their keys.
    if (index < 0 || index >= (int) families.size())
    {
        browser.selectFamily (-1);
        selectHit (-1);
        return;
    }
    browser.selectFamily (index);
    const auto& family = families[(size_t) index];
    // Item ids are the source index plus one, because a combo box reserves id 0 for no selection.
    // An empty family has first = -1, which becomes id 0 and shows nothing.
    for (const auto s : family.sources)
        sourceChoice.addItem (SoundBrowser::prettyName (browser.sources()[(size_t) s].name), s + 1);
    const auto first = family.sources.empty() ? -1 : family.sources.front();
    sourceChoice.setSelectedId (first + 1, juce::dontSendNotification);
    selectHit (first);
    refreshFamilyTiles();
    assignSequencerRows();
}

void Editor::Face::selectHit (int index)
{
    browser.selectHit (index);
    // The attachment refers to the knob, so it must go before the knob is destroyed.
    volumeAttachment.reset();
    if (volumeKnob != nullptr)
    {
        volumeKnob->setLookAndFeel (nullptr);
        volumeKnob.reset();
    }
    // Asks the browser instead of testing index, so the controls follow the selection it actually
    // holds.
    const auto valid = browser.selectedHit() >= 0;
    auto& tree = processor.parameterState();
    if (valid)
    {
        const auto source = (std::size_t) browser.selectedHit();
        volumeKnob = std::make_unique<kit::ControlSlider>();
        volumeKnob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        volumeKnob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        volumeKnob->setMouseDragSensitivity (220);
        volumeKnob->getProperties().set ("domeRatio", 27.0 / 38.0);
        volumeKnob->setName ("source-volume");
        volumeKnob->setTitle ("Volume");
        volumeKnob->setLookAndFeel (&look);
        volumeAttachment = kit::makeSliderAttachment (tree, melodic::sourceGainId (source), *volumeKnob);
        addAndMakeVisible (*volumeKnob);
        // The new knob was added on top of its siblings, so the play button is raised above it
        // again, without taking the keyboard focus.
        playHit.toFront (false);
        sourceChoice.setSelectedId (browser.selectedHit() + 1, juce::dontSendNotification);
        panAttachment = kit::makeSliderAttachment (tree, sourcePanId (source), panKnob);
        pitchAttachment = kit::makeSliderAttachment (tree, sourcePitchId (source), pitchKnob);
    }
    else
    {
        panAttachment.reset();
        pitchAttachment.reset();
    }
    // The volume knob exists only while a hit is selected, so its presence decides whether the
    // other controls are enabled.
    for (auto* c : std::initializer_list<juce::Component*> { &panKnob, &pitchKnob, &playHit, &sourceChoice })
        c->setEnabled (volumeKnob != nullptr);
    refreshArticulations();
    // A new knob has empty bounds and stays invisible until the layout has run.
    resized();
    repaint();
}

void Editor::Face::refreshArticulations()
{
    for (int j = 0; j < SoundBrowser::articulationSlots; ++j)
    {
        const auto a = browser.articulation (j);
        auto& b = articulationButtons[(size_t) j];
        b.setEnabled (a.enabled);
        b.setTooltip (a.tooltip);
        b.setButtonText (a.text);
        // Sent without notification, so showing the state does not act like a click.
        b.setToggleState (a.on, juce::dontSendNotification);
    }
    repaint();
}

void Editor::Face::assignSequencerRows()
{
    // Rows keep their keys while suppressRows is set or no family is selected.
    if (suppressRows || browser.selectedFamily() < 0)
        return;
    const auto keys = browser.rowKeys();
    // Each call publishes the pattern and keys to the state tree, and setRowKey ignores keys
    // beyond the fourth row.
    for (size_t i = 0; i < keys.size(); ++i)
        processor.setRowKey ((int) i, keys[i]);
}
} // namespace corvane::perk
