/*
 * Wires the instrument page's controls to the processor and keeps them up to date. The constructor
 * lays the controls out, ties them to parameters, fills the sound list and last starts the timer.
 * After that, clicks write to the processor, while the timer reads its state back and repaints the
 * areas whose cached values differ. The sound browser stands between the two and turns tile and
 * articulation slots into families and sources. The destructor cuts the callbacks before the
 * members they use are destroyed.
 */
#include "instruments/perk/editor/Face.h"

#include "design/tokens/Palette.h"
#include "instrument/faces/FacePrimitives.h"
#include "instrument/shell/Sidebar.h"
#include "instruments/perk/editor/FaceFormats.h"
#include "instruments/perk/editor/FaceHash.h"
#include "instruments/perk/editor/PatternCells.h"
#include "plugin/presets/PresetMenu.h"

#include <algorithm>
#include <cmath>

namespace corvane::perk
{
// A row's index is also the index into knobs, knobAttachments and the first eleven entries of
// knobValues, while its parameter field decides what the knob controls.
const std::array<KnobPlace, 11>& knobPlaces()
{
    static const std::array<KnobPlace, 11> places { {
        { reverb, "Reverb", 910.0f, 269.0f, 38.0f, 26.0f, 236.0f, 289.0f },
        { width, "Width", 961.0f, 269.0f, 38.0f, 26.0f, 236.0f, 289.0f },
        { tone, "Tone", 1012.0f, 269.0f, 38.0f, 26.0f, 236.0f, 289.0f },
        { humanize, "Humanize", 911.0f, 397.0f, 38.0f, 26.0f, 364.0f, 418.0f },
        { velocity, "Velocity", 961.0f, 397.0f, 38.0f, 26.0f, 364.0f, 418.0f },
        { attack, "Attack", 601.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
        { decay, "Decay", 660.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
        { sustain, "Sustain", 720.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
        { release, "Release", 780.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
        { cutoff, "Cutoff", 950.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
        { resonance, "Resonance", 1007.5f, 545.5f, 29.0f, 21.0f, 517.0f, 561.0f },
    } };
    return places;
}

namespace
{
// The dome is passed as a share of the diameter, so it holds at any knob size: 26 over 38 is about
// 0.68. A drag of 220 pixels covers the full range.
void setUpKnob (kit::ControlSlider& knob, const juce::String& title, double domeRatio)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setMouseDragSensitivity (220);
    knob.getProperties().set ("domeRatio", domeRatio);
    knob.setTitle (title);
}

// Works back from the centre to a corner: Attack, centred on 601.5 and 545.5 with diameter 29,
// lands at 587, 531. Only the corner is rounded, so the knob stays exactly as wide as it is high.
juce::Rectangle<int> knobBounds (const KnobPlace& k)
{
    return { juce::roundToInt (k.centreX - k.diameter / 2.0f),
             juce::roundToInt (k.centreY - k.diameter / 2.0f), (int) k.diameter, (int) k.diameter };
}

void titled (juce::Component& c, const juce::String& title, const juce::String& tooltip = {})
{
    c.setTitle (title);
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c);
        client != nullptr && tooltip.isNotEmpty())
        client->setTooltip (tooltip);
}
} // namespace

Editor::Face::TabHit::TabHit (const juce::String& title, std::function<void()> onClick)
    : clicked (std::move (onClick))
{
    setTitle (title);
    setName (title);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Editor::Face::TabHit::~TabHit() = default;

// JUCE sends the release to the component that took the press, even when the mouse has left it.
// The bounds test lets a user drag off the label to cancel.
void Editor::Face::TabHit::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && clicked)
        clicked();
}

Editor::Face::Face (Processor& owner)
    : processor (owner)
{
    auto& tree = processor.parameterState();
    auto& library = processor.presetLibrary();
    // Each control added here is also noted in styled, because it refers to the face's own look
    // and the destructor has to clear that link.
    const auto add = [this] (juce::Component& c, juce::Rectangle<int> bounds)
    {
        c.setBounds (bounds);
        c.setLookAndFeel (&look);
        styled.push_back (&c);
        addAndMakeVisible (c);
    };

    instrumentButton.setToggleState (true, juce::dontSendNotification);
    add (instrumentButton, { 202, 9, 82, 28 });
    browseButton.onClick = [this] { openPack(); };
    add (browseButton, { 298, 10, 57, 27 });

    const auto& categories = browserCategoryNames();
    for (int i = 0; i < 8; ++i)
    {
        auto& b = categoryButtons[(size_t) i];
        b.setButtonText (categories[i]);
        b.setToggleState (i == 0, juce::dontSendNotification);
        b.onClick = [this, i]
        {
            category = i;
            for (int k = 0; k < 8; ++k)
                categoryButtons[(size_t) k].setToggleState (k == i, juce::dontSendNotification);
            browser.setCategory (i);
            refreshFamilyTiles();
        };
        add (b, { 11, 135 + (int) (30.6 * i), 176, 31 });
    }

    shell::makeSearchField (searchField);
    searchField.setTextToShowWhenEmpty ("Search presets...", mirelo::palette::faint);
    searchField.onTextChange = [this]
    {
        browser.setSearchText (searchField.getText());
        refreshFamilyTiles();
    };
    searchField.setBounds (14, 405, 176, 30);
    addAndMakeVisible (searchField);

    presetNameBox.getProperties().set ("olive", true);
    // This box only shows the name. choosePreset has the same bounds and is added after it, so it
    // lies on top and takes the click that opens the menu.
    presetNameBox.setInterceptsMouseClicks (false, false);
    presetNameBox.setWantsKeyboardFocus (false);
    add (presetNameBox, { 821, 10, 174, 27 });
    // This callback is handed to the preset menu. It holds a SafePointer so that a call made after
    // the face is deleted does nothing.
    const auto refreshed = [safe = juce::Component::SafePointer<Face> (this)]
    {
        if (safe != nullptr)
        {
            safe->refreshPresetName();
            safe->repaint();
        }
    };
    titled (choosePreset, "Choose preset", "Choose preset");
    choosePreset.onClick = [this, refreshed]
    { presets::showPresetMenu (choosePreset, processor.presetLibrary(), refreshed, {}); };
    add (choosePreset, { 821, 10, 174, 27 });
    titled (previousPreset, "Previous preset", "Previous preset");
    previousPreset.onClick = [this, refreshed]
    {
        if (processor.presetLibrary().previous ({}))
            refreshed();
    };
    add (previousPreset, { 799, 10, 19, 27 });
    titled (nextPreset, "Next preset", "Next preset");
    nextPreset.onClick = [this, refreshed]
    {
        if (processor.presetLibrary().next ({}))
            refreshed();
    };
    add (nextPreset, { 1000, 10, 19, 27 });
    moreButton.setTooltip ("Presets, Compare, Undo and packs");
    moreButton.onClick = [this] { showMoreMenu(); };
    add (moreButton, { 1023, 10, 20, 27 });

    previousSounds.setTooltip ("Previous sounds");
    previousSounds.setTitle ("Previous sounds");
    previousSounds.onClick = [this]
    {
        browser.setPage (std::max (0, browser.page() - 1));
        refreshFamilyTiles();
    };
    add (previousSounds, { 204, 250, 19, 29 });
    nextSounds.setTooltip ("Next sounds");
    nextSounds.setTitle ("Next sounds");
    nextSounds.onClick = [this]
    {
        browser.setPage (browser.page() + 1);
        refreshFamilyTiles();
    };
    add (nextSounds, { 853, 250, 19, 29 });

    for (int i = 0; i < SoundBrowser::tilesPerPage; ++i)
    {
        const auto x = 229 + (int) (104.9 * i);
        auto& tile = familyTiles[(size_t) i];
        tile.setComponentID ("family-" + juce::String (i));
        // A tile knows only its slot. The family is looked up at the click, so turning the page
        // needs no new handlers, and a slot past the end of a short page does nothing.
        tile.onClick = [this, i]
        {
            const auto& page = browser.pageFamilies();
            if (i < (int) page.size())
                selectFamily (page[(size_t) i]);
        };
        add (tile, { x, 220, 101, 96 });
    }
    // Each toggle lies inside its tile, at y 291 to 310 within 220 to 316, so it has to be added
    // after the tile. Below it, a click would select the family instead of switching its power.
    for (int i = 0; i < SoundBrowser::tilesPerPage; ++i)
    {
        auto& toggle = powerToggles[(size_t) i];
        toggle.setComponentID ("family-power-" + juce::String (i));
        toggle.onClick = [this, i]
        {
            const auto& page = browser.pageFamilies();
            if (i >= (int) page.size())
                return;
            // ToggleButton has already flipped when onClick runs, so this is the state the user
            // wants. It goes to every source of the family, one gesture for each.
            const auto on = powerToggles[(size_t) i].getToggleState();
            for (const auto s : browser.families()[(size_t) page[(size_t) i]].sources)
                setParameter (melodic::sourceEnabledId ((std::size_t) s), on ? 1.0f : 0.0f);
        };
        add (toggle, { familyTiles[(size_t) i].getX() + 7, 291, 19, 19 });
    }
    for (int j = 0; j < SoundBrowser::articulationSlots; ++j)
    {
        auto& b = articulationButtons[(size_t) j];
        b.onClick = [this, j]
        {
            if (const auto entry = browser.articulationEntry (j))
            {
                selectHit (entry->source);
                browser.chooseArticulation (j);
                refreshArticulations();
            }
        };
        add (b, { 214 + (int) (63.5 * j), 523, 58, 48 });
    }
    sourceChoice.setComponentID ("source-choice");
    sourceChoice.getProperties().set ("thumb", true);
    sourceChoice.onChange = [this]
    {
        // JUCE keeps item id 0 for no selection, so ids are the source index plus one: source 0 is
        // item 1.
        if (sourceChoice.getSelectedId() > 0)
            selectHit (sourceChoice.getSelectedId() - 1);
    };
    add (sourceChoice, { 214, 359, 235, 44 });
    playHit.setTooltip ("Play the selected hit");
    playHit.setTitle ("Play the selected hit");
    playHit.onClick = [this] { playSelectedHit(); };

    placeholderKnob.getProperties().set ("domeRatio", 27.0 / 38.0);
    setUpKnob (masterKnob, "Master output", 56.0 / 81.0);
    masterKnob.setName ("master-output");
    add (masterKnob, { 921, 87, 81, 81 });
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& place = knobPlaces()[k];
        setUpKnob (knobs[k], place.title, place.dome / place.diameter);
        add (knobs[k], knobBounds (place));
        knobAttachments[k] =
            kit::makeSliderAttachment (tree, parameterIds[(size_t) place.parameter], knobs[k]);
    }
    setUpKnob (panKnob, "Pan", 27.0 / 38.0);
    add (panKnob, { 312, 425, 38, 38 });
    setUpKnob (pitchKnob, "Pitch", 27.0 / 38.0);
    add (pitchKnob, { 396, 425, 38, 38 });

    roomBox.setTitle ("Reverb room");
    roomBox.addItemList (roomTypeNames(), 1);
    add (roomBox, { 889, 193, 146, 26 });
    roomAttachment = kit::PolledComboBoxAttachment::attach (tree, "roomtype", roomBox);
    filterBox.setTitle ("Filter type");
    filterBox.addItemList (filterTypeNames(), 1);
    add (filterBox, { 833, 526, 88, 27 });
    filterAttachment = kit::PolledComboBoxAttachment::attach (tree, "filtertype", filterBox);
    masterAttachment = kit::makeSliderAttachment (tree, "output", masterKnob);

    bindPatternCells (stepGrid, processor);
    // Wraps the setter installed by bindPatternCells so that an edit also repaints the sequencer
    // panel around the grid. The old setter is copied into write before the new one replaces it,
    // so the binding must come first.
    stepGrid.setCell = [this, write = stepGrid.setCell] (int row, int step, bool on)
    {
        write (row, step, on);
        repaint (465, 323, 407, 161);
    };
    stepGrid.setTitle ("Step grid");
    add (stepGrid, { 545, 396, 315, 65 });
    titled (playButton, "Play", "Play the pattern");
    playButton.onClick = [this]
    {
        setParameter ("seqrun", rawValue ("seqrun") > 0.5f ? 0.0f : 1.0f);
        repaint();
    };
    add (playButton, { 476, 355, 26, 26 });
    const auto stepPattern = [this] (int by)
    {
        const auto count = patternBox.getNumItems();
        // Adding count before the remainder keeps a step back from going negative: with 10
        // patterns, index 0 and by -1 give (0 + 10 - 1) % 10 = 9, the last one. The notification
        // makes onChange load the pattern, as a pick by hand does.
        patternBox.setSelectedItemIndex ((patternBox.getSelectedItemIndex() + count + by) % count,
                                         juce::sendNotificationAsync);
    };
    titled (previousPattern, "Previous pattern");
    previousPattern.onClick = [stepPattern] { stepPattern (-1); };
    add (previousPattern, { 508, 355, 12, 26 });
    patternBox.setTitle ("Pattern");
    for (int i = 0; i < (int) patternPresets().size(); ++i)
        patternBox.addItem (patternPresets()[(size_t) i].name, i + 1);
    // Shows the first name without a notification, since onChange would load that preset over the
    // pattern the processor already holds.
    patternBox.setSelectedId (1, juce::dontSendNotification);
    patternBox.onChange = [this]
    {
        if (patternBox.getSelectedId() > 0)
            loadPatternPreset (patternBox.getSelectedId() - 1);
    };
    add (patternBox, { 525, 355, 179, 26 });
    titled (nextPattern, "Next pattern");
    nextPattern.onClick = [stepPattern] { stepPattern (1); };
    add (nextPattern, { 710, 355, 12, 26 });
    titled (stepSizeButton, "Step size", "Step size of the pattern");
    stepSizeButton.onClick = [this] { showStepSizeMenu(); };
    add (stepSizeButton, { 727, 355, 40, 26 });
    titled (clearPatternButton, "Clear pattern", "Clear the pattern");
    clearPatternButton.onClick = [this]
    {
        processor.clearPattern();
        patternBox.setSelectedId (emptyPatternIndex + 1, juce::dontSendNotification);
        repaint();
    };
    add (clearPatternButton, { 823, 355, 15, 26 });
    setUpKnob (swingKnob, "Swing", 26.0 / 38.0);
    add (swingKnob, { 993, 378, 38, 38 });
    swingAttachment = kit::makeSliderAttachment (tree, "seqswing", swingKnob);
    titled (followButton, "Follow Host Tempo", "Follow the host's tempo and position while it plays");
    followButton.onClick = [this]
    {
        setParameter ("seqfollow", rawValue ("seqfollow") > 0.5f ? 0.0f : 1.0f);
        repaint();
    };
    add (followButton, { 1000, 436, 40, 28 });

    pitchWheel.setTitle ("Pitch wheel");
    pitchWheel.onChange = [this] (int v) { processor.setWheelPitch (v); };
    add (pitchWheel, { 159, 593, 16, 64 });
    modWheel.setTitle ("Modulation wheel");
    modWheel.onChange = [this] (int v) { processor.setWheelModulation (v); };
    add (modWheel, { 188, 593, 16, 64 });
    keyboardArea.setBounds (219, 593, 686, 88);
    addAndMakeVisible (keyboardArea);
    // The strip is larger than keyboardArea, which clips it: 11 units are cut off on each side,
    // since 708 - 11 - 686 = 11, and 8 at the top and bottom, since 104 - 8 - 88 = 8.
    keyboard.setBounds (-11, -8, 708, 104);
    keyboard.setScale (0.77f);
    // The face paints its own wheel wells beside the bay.
    keyboard.showWheels = false;
    keyboardArea.addAndMakeVisible (keyboard);
    bindKeys();

    // Play-hit goes last among the sound controls' neighbours, at bounds nothing else covers.
    add (playHit, playHitBounds());

    // Undo and compare are taken once every control shows its value.
    compare = std::make_unique<presets::CompareSlots> (library.parameters);
    history = std::make_unique<presets::History> (library.parameters, 100, 300.0);

    addHints();
    rebuildFromPack();
    // Opens on the family that has the first sequencer row's key among its variants, turning to
    // its page before selecting it. The first match wins. With no match, or a match in family 0,
    // the selection left by rebuildFromPack stands.
    const auto rowKey = processor.rowKey (0);
    const auto& families = browser.families();
    for (int f = 0; f < (int) families.size(); ++f)
    {
        const auto& variants = families[(size_t) f].variants;
        if (std::any_of (variants.begin(), variants.end(),
                         [rowKey] (const auto& v) { return v.key == rowKey; }))
        {
            if (f != 0)
            {
                browser.setPage (f / SoundBrowser::tilesPerPage);
                selectFamily (f);
            }
            break;
        }
    }
    // The flag starts true and is lowered only here, after the selections made while building.
    // Rows are then assigned only if they still hold their default keys, so rows from a project
    // are kept.
    suppressRows = false;
    if (rowsAreDefaults())
        assignSequencerRows();

    setSize (designWidth, designHeight);
    registerPages();
    // Comes last because the callback uses history without a null test and expects the browser to
    // be filled.
    startTimer (timerMs);
}

// The order matters. The timer stops first so that no tick meets a half-cleared face, and the held
// note is stopped while noteOff is still connected, so that its release can reach the processor.
// The handlers, which capture this, are emptied next.
Editor::Face::~Face()
{
    stopTimer();
    keyboard.stopHeldNote();
    keyboard.noteOn = nullptr;
    keyboard.noteOff = nullptr;
    packChooser.reset();
    menuShower = nullptr;
    for (auto* b : std::initializer_list<juce::Button*> {
             &instrumentButton, &browseButton, &moreButton, &previousSounds, &nextSounds, &playHit,
             &previousPreset, &nextPreset, &choosePreset, &playButton, &previousPattern, &nextPattern,
             &clearPatternButton, &followButton, &stepSizeButton })
        b->onClick = nullptr;
    for (auto& b : categoryButtons)
        b.onClick = nullptr;
    for (auto& b : articulationButtons)
        b.onClick = nullptr;
    for (auto& b : familyTiles)
        b.onClick = nullptr;
    for (auto& b : powerToggles)
        b.onClick = nullptr;
    searchField.onTextChange = nullptr;
    sourceChoice.onChange = nullptr;
    patternBox.onChange = nullptr;
    pitchWheel.onChange = nullptr;
    modWheel.onChange = nullptr;
    stepGrid.isOn = nullptr;
    stepGrid.setCell = nullptr;
    tabHits.clear();
    for (auto& hint : hints)
        hint->colour = nullptr;
    pageStack.pageChanged = nullptr;
    volumeAttachment.reset();
    if (volumeKnob != nullptr)
        volumeKnob->setLookAndFeel (nullptr);
    for (auto* c : styled)
        c->setLookAndFeel (nullptr);
}

// One differing row is enough to count as changed. Rows that were set back to the starting keys
// can't be told from untouched ones.
bool Editor::Face::rowsAreDefaults() const
{
    for (int r = 0; r < Processor::sequencerRows; ++r)
        if (processor.rowKey (r) != Processor::defaultRowKeys[(size_t) r])
            return false;
    return true;
}

// The value comes back in the parameter's real units, not 0 to 1. An unknown id reads as 0, so the
// on/off tests against 0.5 take it as off.
float Editor::Face::rawValue (const juce::String& id) const
{
    const auto* raw = processor.parameterState().getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

// The host expects 0 to 1, so the real value is converted first. The null test stands ahead of the
// gesture so that a begin is never left without its end.
void Editor::Face::setParameter (const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

void Editor::Face::bindKeys()
{
    keyboard.noteOn = [this] (int note, float velocity) { processor.pushNoteEvent (note, velocity, false); };
    keyboard.noteOff = [this] (int note) { processor.pushNoteEvent (note, 0.0f, true); };
}

void Editor::Face::playSelectedHit()
{
    const auto status = processor.snapshotStatus();
    const auto hit = browser.selectedHit();
    if (hit < 0 || hit >= (int) status.faceSlots.size())
        return;
    auto note = browser.selectedNote();
    // Without a chosen note the source's own key is played. Its release follows at once, so a
    // click leaves no note held.
    if (note < 0)
        note = browser.sources()[(size_t) hit].key;
    processor.pushNoteEvent (note, 0.8f, false);
    processor.pushNoteEvent (note, 0.0f, true);
}

void Editor::Face::addHints()
{
    static constexpr struct
    {
        const char* text;
        int x, y, w, h;
    } places[] { { "Mix tab", 369, 9, 32, 28 },
                 { "Performance tab", 451, 9, 92, 28 },
                 { "Close Master", 882, 57, 20, 24 },
                 { "Copy pattern", 775, 355, 22, 26 },
                 { "Paste pattern", 800, 355, 18, 26 },
                 { "Pattern options", 843, 355, 17, 26 },
                 { "Articulation options", 528, 523, 22, 48 } };
    for (const auto& p : places)
    {
        const juce::String text (p.text);
        // The ending of the text picks the colour rule, so rewording a hint can change how it is
        // drawn. The two tab hints turn transparent while a page other than 0 is current.
        auto hint = std::make_unique<plugin::DisabledHint> (
            text,
            [this, tab = text.endsWith (" tab")]() -> juce::Colour {
                return tab && pageStack.current != 0 ? juce::Colours::transparentBlack
                                                     : faceColour ("--panel");
            },
            3.0f);
        hint->setBounds (p.x, p.y, p.w, p.h);
        addAndMakeVisible (*hint);
        hints.push_back (std::move (hint));
    }
}

void Editor::Face::refreshPresetName()
{
    const auto name = processor.presetLibrary().currentName();
    if (presetNameBox.getText() != name)
    {
        presetNameBox.clear (juce::dontSendNotification);
        presetNameBox.setText (name, juce::dontSendNotification);
    }
}

void Editor::Face::lookAndFeelChanged()
{
    shell::makeSearchField (searchField);
    searchField.setTextToShowWhenEmpty ("Search presets...", mirelo::palette::faint);
}

// Other controls keep the fixed bounds they were given, as the window scales the face by a
// transform. The volume knob can be missing, so it is tested first.
void Editor::Face::resized()
{
    if (volumeKnob != nullptr)
        volumeKnob->setBounds (229, 425, 38, 38);
}

void Editor::Face::timerCallback()
{
    hideUnderPage();
    history->tick (juce::Time::getMillisecondCounterHiRes());
    refreshPresetName();

    const auto status = processor.snapshotStatus();
    // A new generation or status text is taken as a changed pack, so the sound list is rebuilt
    // only then and not on each tick.
    if ((std::int64_t) status.generation != cachedToken || status.statusText != cachedStatusText)
    {
        // A pack the face did not choose (a restored project's, a host's) keeps the rows a
        // project or preset set; only the default rows follow its first family.
        const juce::ScopedValueSetter<bool> keepRows (suppressRows, suppressRows || !rowsAreDefaults());
        rebuildFromPack();
    }

    for (int key = 0; key < 128; ++key)
        keyboard.setKeyActive (key, processor.isKeyDown (key));

    auto& tree = processor.parameterState();
    const auto& page = browser.pageFamilies();
    for (size_t i = 0; i < page.size(); ++i)
    {
        // A family shows as on only when all its sources are on. With one of three switched off it
        // shows off, and the next click then turns all three on.
        const auto& family = browser.families()[(size_t) page[i]];
        const auto on = std::all_of (family.sources.begin(), family.sources.end(),
                                     [&tree] (int s)
                                     {
                                         const auto* v = tree.getRawParameterValue (
                                             melodic::sourceEnabledId ((std::size_t) s));
                                         return v != nullptr && v->load() > 0.5f;
                                     });
        powerToggles[i].setToggleState (on, juce::dontSendNotification);
    }

    // One level drives all five bars, each a tenth of it lower than the last and capped at 1. A
    // level of 1.2 gives 1, 1, 0.96, 0.84 and 0.72.
    float loudest = 0.0f;
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        loudest = std::max (loudest, processor.sourceMeter (s));
    std::array<float, 5> bars {};
    for (size_t l = 0; l < bars.size(); ++l)
        bars[l] = std::min (loudest * (1.0f - 0.1f * (float) l), 1.0f);
    if (bars != meterBars)
    {
        meterBars = bars;
        repaint (916, 598, 60, 74);
    }

    normalised.clear();
    for (auto* parameter : processor.getParameters())
        normalised.push_back (parameter->getValue());
    const auto h = faceChangeHash (normalised, status.generation, status.statusText);
    // The valid flag forces the first repaint even if the first hash happens to equal the starting
    // 0.
    if (!changeHashValid || h != changeHash)
    {
        changeHash = h;
        changeHashValid = true;
        repaint (877, 51, 169, 268);
        if (volumeKnob != nullptr)
            repaint (214, 405, 230, 70);
    }

    modWheel.setShownValue (processor.modulation());

    // Several ticks can pass within one step, so the panel is redrawn only when the step moves on.
    if (const auto step = processor.currentStep(); step != cachedStep)
    {
        cachedStep = step;
        repaint (465, 323, 407, 161);
    }

    // The first eleven entries follow knobPlaces; pan and pitch take 11 and 12 and are read from
    // their sliders, not from the processor. A further knob would need a longer array and both
    // fixed indices moved.
    std::array<float, 13> values {};
    for (size_t k = 0; k < knobs.size(); ++k)
        values[k] = processor.value (knobPlaces()[k].parameter);
    values[11] = (float) panKnob.getValue();
    values[12] = (float) pitchKnob.getValue();
    if (values != knobValues)
    {
        knobValues = values;
        repaint (202, 323, 844, 261);
    }
}
} // namespace corvane::perk
