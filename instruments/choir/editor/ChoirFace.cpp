/*
 * Lays out the choir face's controls, turns clicks and drags into processor calls, and polls the
 * processor for what to show. User actions leave as host parameter gestures, note events or pack
 * loads. In return a 20 ms timer reads the preset name, pack status, keys, levels and
 * articulation, and repaints where they moved. The fields filterKind, soloedRegister and
 * currentVowel are set here and read by the painting code to pick the highlighted row and card. A
 * syncing flag keeps polled levels from being written back as edits.
 */
#include "design/tokens/Palette.h"
#include "instrument/faces/FacePrimitives.h"
#include "instrument/melodic/Processor.h"
#include "instrument/shell/Sidebar.h"
#include "instruments/choir/editor/ChoirEditor.h"

#include <cmath>
#include <cstring>

namespace corvane::choir
{
// The order carries meaning: index 0 is the whole choir, 1 to registerCount solo a register, and
// from 5 on the lower-cased name ends a pack id. Renaming "Ah" would therefore change which pack
// its card looks up.
const std::array<const char*, Editor::Face::cardCount> Editor::Face::cardNames {
    "Full Choir", "Soprano", "Alto", "Tenor", "Bass", "Ah", "Oo", "Mm", "Pad"
};

namespace
{
struct KnobRow
{
    // The row's place in the table decides its label position: paintSections puts the first four
    // titles relative to the knob's centre and the others on one fixed line.
    Parameter parameter;
    const char* name;
    // x and y are the knob's centre and size is the side of its square bounds, while dome counts
    // only as a share of size.
    float x, y, size, dome;
};

// Expression's four large knobs, then Space's four small ones.
constexpr std::array<KnobRow, Editor::Face::knobCount> knobRows { {
    { dynamics, "Dynamics", 519.5f, 437.5f, 41, 31 },
    { vibrato, "Vibrato", 586.5f, 437.5f, 41, 31 },
    { humanize, "Humanize", 519.5f, 503.5f, 41, 31 },
    { release, "Release", 586.5f, 503.5f, 41, 31 },
    { hall, "Hall", 657, 502, 28, 21 },
    { room, "Room", 702, 502, 28, 21 },
    { delay, "Delay", 747, 502, 28, 21 },
    { mix, "Mix", 793, 502, 28, 21 },
} };

// Steps of 81.5 from 177, halves rounded to the even number: 258.5 gives 258 and 421.5 gives 422.
// The painting code reads x back from the card buttons, so pictures follow a change made here.
constexpr std::array<int, Editor::Face::cardCount> cardX { 177, 258, 340, 422, 503, 584, 666, 748, 829 };
// Steps of 27.7 from 144, rounded: row 5 is 282.5 and becomes 282. paintSidebar works out the same
// steps unrounded, so both must change together or the clicks drift off the drawn rows.
constexpr std::array<int, Editor::Face::sidebarRows> sidebarY { 144, 172, 199, 227, 255, 282,
                                                                310, 338, 366, 393, 421, 449 };
// Steps of 26.5 from 417, which paintSections repeats unrounded when it draws the rows.
constexpr std::array<int, 5> articulationY { 417, 444, 470, 496, 523 };
constexpr std::array<juce::Point<int>, registerCount> levelAt {
    { { 199, 412 }, { 286, 412 }, { 199, 481 }, { 286, 481 } }
};
constexpr std::array<const char*, 4> hintNames { "Vocal Blend power", "Articulations power",
                                                 "Expression power", "Space power" };
// Left edges of the four titled panels, the same numbers paintSections uses, paired by index with
// hintNames.
constexpr std::array<int, 4> sectionX { 175, 361, 482, 628 };

int roundEven (float v)
{
    // In the default rounding mode nearbyint sends halves to the even neighbour, so 2.5 gives 2
    // and 3.5 gives 4, as in the position tables above.
    return (int) std::nearbyint (v);
}

/** One host gesture setting the parameter to a plain value. */
void setPlain (juce::RangedAudioParameter* parameter, float plain)
{
    // The tree answers null for an id it doesn't know, so an unknown parameter is passed over
    // quietly.
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    // The host deals in values from 0 to 1, so the plain value goes through the parameter's own
    // range first. The begin and end calls around it let the host record the change as one edit.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    parameter->endChangeGesture();
}
} // namespace

Editor::Face::Face (Processor& choir)
    : processor (choir)
    , vowelPacks (choir.vowelPacks())
{
    // Controls in this list use the face's own look and stop following the parent's. The search
    // field isn't among them and is styled in lookAndFeelChanged instead.
    for (auto* c : lookChildren())
        c->setLookAndFeel (&look);

    for (int i = 0; i < cardCount; ++i)
    {
        auto& card = cards[(std::size_t) i];
        card.setButtonText (cardNames[(std::size_t) i]);
        card.setTitle (cardNames[(std::size_t) i]);
        card.onClick = [this, i] { selectCard (i); };
        card.setBounds (cardX[(std::size_t) i], 276, 76, 91);
        addAndMakeVisible (card);
    }

    // Register levels and master.
    for (int r = 0; r < registerCount; ++r)
    {
        auto& slider = levelSliders[(std::size_t) r];
        setUpRotary (slider, juce::String (registerNames()[(std::size_t) r]) + " level", 0.75);
        slider.setRange (-60.0, 12.0, 0.1);
        slider.setBounds (levelAt[(std::size_t) r].x, levelAt[(std::size_t) r].y, 48, 48);
        // There is no attachment here because one slider stands for the gains of several sources.
        // Edits go out through setRegisterLevel and come back through syncLevelSliders.
        slider.onValueChange = [this, r]
        { setRegisterLevel (r, (float) levelSliders[(std::size_t) r].getValue()); };
        addAndMakeVisible (slider);
    }
    auto& tree = processor.parameterState();
    setUpRotary (master, "Master volume", 0.75);
    master.setBounds (833, 419, 64, 64);
    masterAttachment = kit::makeSliderAttachment (tree, "output", master);
    addAndMakeVisible (master);

    for (std::size_t k = 0; k < knobRows.size(); ++k)
    {
        const auto& row = knobRows[k];
        // The ratio is 31 / 41, about 0.76, for the large knobs and 21 / 28 = 0.75 for the small
        // ones. The name becomes the slider's title, which paintSections also draws as the label.
        setUpRotary (knobs[k], row.name, row.dome / row.size);
        // Turns the centre into a top left corner: Dynamics has 519.5 - 20.5 = 499 across and
        // 437.5 - 20.5 = 417 down.
        knobs[k].setBounds (roundEven (row.x - row.size / 2), roundEven (row.y - row.size / 2),
                            roundEven (row.size), roundEven (row.size));
        knobAttachments[k] =
            kit::makeSliderAttachment (tree, parameterIds[(std::size_t) row.parameter], knobs[k]);
        addAndMakeVisible (knobs[k]);
    }

    // Ids start at 1 because a combo box uses 0 for no selection. The list is filled before the
    // attachment is made, so the attachment finds its items in place.
    spaceBox.addItemList (spaceNames(), 1);
    spaceBox.setTitle ("Space");
    spaceBox.getProperties().set ("bare", true);
    spaceBox.setBounds (688, 424, 125, 30);
    spaceAttachment = kit::PolledComboBoxAttachment::attach (tree, "spacetype", spaceBox);
    addAndMakeVisible (spaceBox);

    const auto& articulations = articulationNames();
    for (int j = 0; j < (int) articulationButtons.size(); ++j)
    {
        auto& button = articulationButtons[(std::size_t) j];
        button.setButtonText (articulations[(std::size_t) j]);
        button.setTitle (articulations[(std::size_t) j]);
        button.setBounds (369, articulationY[(std::size_t) j], 102, 22);
        // The click just writes the parameter. The lit state is set by the timer from
        // articulationIndex(), so a change made by the host lights the right button too.
        button.onClick = [this, j]
        { setPlain (processor.parameterState().getParameter ("articulation"), (float) j); };
        addAndMakeVisible (button);
    }

    favourite.setTitle ("Favourite preset");
    favourite.setTooltip ("Mark this preset as a favourite");
    favourite.setBounds (668, 52, 24, 28);
    favourite.onClick = [this] { toggleFavourite(); };
    addAndMakeVisible (favourite);

    // The box only shows the name; the button over it takes the clicks.
    presetBox.setInterceptsMouseClicks (false, false);
    presetBox.setWantsKeyboardFocus (false);
    presetBox.setBounds (716, 53, 149, 25);
    presetBox.setTitle ("Preset");
    addAndMakeVisible (presetBox);

    // Both work on the preset library's parameters. The timer and presetMenu use them without a
    // null test, so they must exist before the timer starts.
    compare = std::make_unique<presets::CompareSlots> (processor.presetLibrary().parameters);
    history = std::make_unique<presets::History> (processor.presetLibrary().parameters, 100, 300.0);

    choosePreset.setTitle ("Choose preset");
    choosePreset.setTooltip ("Choose preset");
    // Same bounds as presetBox and added after it, so it lies on top.
    choosePreset.setBounds (716, 53, 149, 25);
    choosePreset.onClick = [this] { showMenu (choosePresetMenu(), choosePreset); };
    addAndMakeVisible (choosePreset);

    for (int k = 0; k < sidebarRows; ++k)
    {
        auto& button = sidebarButtons[(std::size_t) k];
        button.setBounds (32, sidebarY[(std::size_t) k], 129, 28);
        // The callback keeps the row number, not the entry, and looks the entry up at click time.
        // It therefore stays right when a search refills the rows.
        button.onClick = [this, k] { selectSidebarEntry (k); };
        // Added hidden; rebuildSidebar shows as many rows as there are entries.
        addChildComponent (button);
    }

    previousPreset.setTitle ("Previous preset");
    previousPreset.setTooltip ("Previous preset");
    previousPreset.setBounds (694, 55, 18, 23);
    previousPreset.onClick = [this] { stepPreset (-1); };
    nextPreset.setTitle ("Next preset");
    nextPreset.setTooltip ("Next preset");
    nextPreset.setBounds (870, 55, 18, 23);
    nextPreset.onClick = [this] { stepPreset (1); };
    presetMenuButton.setTitle ("Preset menu");
    presetMenuButton.setTooltip ("Presets, Compare, Undo and packs");
    presetMenuButton.setBounds (892, 55, 19, 23);
    presetMenuButton.onClick = [this] { showMenu (presetMenu(), presetMenuButton); };
    for (auto* b : { &previousPreset, &nextPreset, &presetMenuButton })
        addAndMakeVisible (*b);

    search.setBounds (32, 108, 129, 26);
    search.onTextChange = [this] { rebuildSidebar(); };
    addAndMakeVisible (search);

    keyboard.showWheels = false;
    keyboard.blackKeyHeight = 885;
    keyboard.stopHeldNote();
    keyboard.repaint();
    // Notes played with the mouse are pushed to the processor, and the keys light up from
    // isKeyDown on a timer tick, just as for notes from elsewhere.
    keyboard.noteOn = [this] (int note, float velocity) { processor.pushNoteEvent (note, velocity, false); };
    keyboard.noteOff = [this] (int note) { processor.pushNoteEvent (note, 0.0f, true); };

    pitchWheel.setBounds (46, 573, 18, 54);
    pitchWheel.onChange = [this] (int v) { processor.setScreenPitchWheel (v); };
    modWheel.setBounds (82, 573, 18, 54);
    modWheel.onChange = [this] (int v) { processor.setModulationWheel (v); };
    addAndMakeVisible (pitchWheel);
    addAndMakeVisible (modWheel);

    keyboardBox.setBounds (127, 573, 776, 69);
    // The keyboard is larger than its box, which clips it: 12 units are cut left and right (800 -
    // 776 = 24) and 9 at top and bottom (87 - 69 = 18).
    keyboard.setBounds (-12, -9, 800, 87);
    keyboardBox.addAndMakeVisible (keyboard);
    addAndMakeVisible (keyboardBox);

    for (std::size_t h = 0; h < hints.size(); ++h)
    {
        hints[h] = std::make_unique<plugin::DisabledHint> (
            hintNames[h], [] { return perk::faceColour ("--panel"); }, 3.0f);
        // Lies exactly over the power glyph that paintSection draws 7 across and 9 down from the
        // panel's corner, 376 + 9 = 385.
        hints[h]->setBounds (sectionX[h] + 7, 385, 18, 28);
        addAndMakeVisible (*hints[h]);
    }

    // Opens the guard in lookAndFeelChanged, and the call after it makes up for the announcements
    // that were ignored during construction.
    constructed = true;
    lookAndFeelChanged();
    rebuildSidebar();
    refreshPackCards();
    startTimer (20);
    setSize (designWidth, designHeight);
}

Editor::Face::~Face()
{
    // Stopped first so that no tick reaches controls that are being taken apart.
    stopTimer();
    keyboard.stopHeldNote();
    // A look must not be destroyed while components still point at it, so each one lets go of it
    // here.
    for (auto* c : lookChildren())
        c->setLookAndFeel (nullptr);
    // The attachments are dropped here, while their controls certainly still exist, whatever the
    // order of the members.
    spaceAttachment.reset();
    masterAttachment.reset();
    for (auto& a : knobAttachments)
        a.reset();
}

// One list serves both constructor and destructor, so each control that is given the look also
// gives it up. A new control that should use the face's look belongs here.
std::vector<juce::Component*> Editor::Face::lookChildren()
{
    std::vector<juce::Component*> list { &keyboardBox,      &keyboard,     &previousPreset, &nextPreset,
                                         &presetMenuButton, &choosePreset, &favourite,      &pitchWheel,
                                         &modWheel,         &spaceBox,     &presetBox,      &master };
    for (auto& c : cards)
        list.push_back (&c);
    for (auto& b : sidebarButtons)
        list.push_back (&b);
    for (auto& b : articulationButtons)
        list.push_back (&b);
    for (auto& k : knobs)
        list.push_back (&k);
    for (auto& s : levelSliders)
        list.push_back (&s);
    return list;
}

void Editor::Face::setUpRotary (juce::Slider& slider, const juce::String& title, double domeRatio)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A drag of 220 pixels covers the whole range.
    slider.setMouseDragSensitivity (220);
    slider.setTitle (title);
    slider.getProperties().set ("domeRatio", domeRatio);
}

juce::String Editor::Face::cardPack (int card)
{
    // Cards below 5 have no pack and give an empty id, while card 6 gives packPrefix + "oo". The 5
    // appears again in refreshPackCards and must move with it if cards are added in front.
    return card >= 5 && card < cardCount
               ? Processor::packPrefix + juce::String (cardNames[(std::size_t) card]).toLowerCase()
               : juce::String();
}

void Editor::Face::selectCard (int index)
{
    if (index < 0 || index >= cardCount)
        return;
    if (index == 0)
    {
        // filterKind uses the same numbers as a sidebar entry's kind: 0 all presets, 1 full choir,
        // 2 a register, 3 a vowel pack. A click on a card thereby moves the sidebar highlight too.
        filterKind = 1;
        soloedRegister = -1;
        applySolo (-1);
    }
    else if (index <= registerCount)
    {
        filterKind = 2;
        soloedRegister = index - 1;
        applySolo (soloedRegister);
    }
    else
        loadVowelPack (cardPack (index));
    repaint();
}

void Editor::Face::selectSidebarEntry (int index)
{
    if (index < 0 || index >= (int) entries.size())
        return;
    const auto entry = entries[(std::size_t) index];
    filterKind = entry.kind;
    // Kinds 0 and 1 both end a solo and differ just in which row is highlighted.
    if (entry.kind <= 2)
    {
        soloedRegister = entry.kind == 2 ? entry.value : -1;
        applySolo (soloedRegister);
    }
    else if (entry.value >= 0 && entry.value < (int) vowelPacks.size())
        loadVowelPack (vowelPacks[(std::size_t) entry.value].id);
    repaint();
}

// Solos one register by switching source parameters, or turns the sources back on when reg is
// negative. A slot's register is found from its name, so a slot that belongs to none goes silent
// in any solo. Each source gets its own host gesture, and slots past sourceCapacity() are left
// alone.
void Editor::Face::applySolo (int reg)
{
    const auto status = processor.snapshotStatus();
    auto& tree = processor.parameterState();
    for (std::size_t s = 0; s < status.faceSlots.size() && s < processor.sourceCapacity(); ++s)
    {
        const bool on = reg < 0 || registerOf (status.faceSlots[s].name) == reg;
        setPlain (tree.getParameter (melodic::sourceEnabledId (s)), on ? 1.0f : 0.0f);
    }
}

void Editor::Face::loadVowelPack (const juce::String& packId)
{
    const auto folder = processor.findPack (packId);
    // An empty File means the pack wasn't found. The highlight then isn't moved here, but the
    // cards are still refreshed.
    if (folder != juce::File())
    {
        processor.loadPackFromState (folder);
        filterKind = 3;
    }
    refreshPackCards();
}

void Editor::Face::setRegisterLevel (int reg, float levelDb)
{
    // syncing is set while syncLevelSliders runs, so a level read from the processor can't come
    // back as a user edit.
    if (syncing)
        return;
    const auto status = processor.snapshotStatus();
    auto& tree = processor.parameterState();
    for (std::size_t s = 0; s < status.faceSlots.size() && s < processor.sourceCapacity(); ++s)
        if (registerOf (status.faceSlots[s].name) == reg)
            setPlain (tree.getParameter (melodic::sourceGainId (s)), levelDb);
}

// Refills the visible rows from the search text. The fixed entries come first, then the registers
// and then the packs, and value is the index within the group. Matches beyond sidebarRows are
// dropped, so a longer list is reached by narrowing the search.
void Editor::Face::rebuildSidebar()
{
    // Trimmed so that a search of spaces alone counts as empty and shows the unfiltered list.
    const auto text = search.getText().trim();
    std::vector<SidebarEntry> candidates { { 0, 0, "All Presets" }, { 1, 0, "Full Choir" } };
    for (int r = 0; r < registerCount; ++r)
        candidates.push_back ({ 2, r, registerNames()[(std::size_t) r] });
    for (int i = 0; i < (int) vowelPacks.size(); ++i)
        candidates.push_back ({ 3, i, vowelPacks[(std::size_t) i].label });
    entries.clear();
    for (const auto& candidate : candidates)
        if ((text.isEmpty() || candidate.label.containsIgnoreCase (text)) &&
            (int) entries.size() < sidebarRows)
            entries.push_back (candidate);
    for (int k = 0; k < sidebarRows; ++k)
    {
        auto& button = sidebarButtons[(std::size_t) k];
        const bool shown = k < (int) entries.size();
        button.setVisible (shown);
        if (shown)
        {
            button.setTitle (entries[(std::size_t) k].label);
            button.setButtonText (entries[(std::size_t) k].label);
        }
    }
    repaint();
}

// Brings the face in line with the loaded pack. It runs after a load asked for here and from the
// timer when the generation or status text differs from the remembered one.
void Editor::Face::refreshPackCards()
{
    const auto status = processor.snapshotStatus();
    if (status.generation != rememberedGeneration)
    {
        // Another pack came in: the keys it maps are marked again by the timer.
        keyboard.stopHeldNote();
        keyboard.clearMarkedKeys();
    }
    // Remembering both values here stops the timer from doing this work again until something
    // changes.
    rememberedGeneration = status.generation;
    rememberedStatus = status.statusText;
    const auto loaded = processor.loadedPackId();
    // Falls back to the first pack when the loaded id matches none of them.
    currentVowel = 0;
    for (int i = 0; i < (int) vowelPacks.size(); ++i)
        if (vowelPacks[(std::size_t) i].id == loaded)
            currentVowel = i;
    refreshPresetName();
    syncLevelSliders();
    for (int card = 5; card < cardCount; ++card)
    {
        const bool found = processor.findPack (cardPack (card)) != juce::File();
        auto& button = cards[(std::size_t) card];
        button.setEnabled (found);
        button.setTooltip (found
                               ? juce::String()
                               : "No " + juce::String (cardNames[(std::size_t) card]) + " pack is installed");
    }
    repaint();
}

void Editor::Face::refreshPresetName()
{
    const auto name = processor.presetLibrary().currentName();
    // The timer asks 50 times a second, so an unchanged name must cost no repaint.
    if (name != presetBox.getText())
    {
        presetBox.setText (name, juce::dontSendNotification);
        // The area covers the heart, because another preset may have another favourite state.
        repaintDesign ({ 660, 46, 44, 40 });
    }
}

// Copies the sources' gains to the register sliders without telling listeners. If sources of one
// register differ, the last one in slot order stays shown.
void Editor::Face::syncLevelSliders()
{
    const juce::ScopedValueSetter<bool> mute (syncing, true);
    const auto status = processor.snapshotStatus();
    auto& tree = processor.parameterState();
    for (std::size_t s = 0; s < status.faceSlots.size() && s < processor.sourceCapacity(); ++s)
    {
        const int r = registerOf (status.faceSlots[s].name);
        // A slot without a register has no slider, and its negative index must not reach the
        // array.
        if (r < 0)
            continue;
        // The raw value is the plain one, not the 0 to 1 form. It is read without a null test, so
        // each source below sourceCapacity() needs a gain parameter.
        const auto gain = tree.getRawParameterValue (melodic::sourceGainId (s))->load();
        auto& slider = levelSliders[(std::size_t) r];
        // Compared as float because the slider holds a double: -6.1 in the two types differs,
        // which would set the slider again on each tick.
        if ((float) slider.getValue() != gain)
            slider.setValue (gain, juce::dontSendNotification);
    }
}

void Editor::Face::stepPreset (int direction)
{
    auto& library = processor.presetLibrary();
    const auto before = library.current;
    const auto beforeRetired = library.currentRetired;
    library.step (direction, {});
    // Both fields are compared, so a step that leads nowhere repaints nothing.
    if (library.current != before || library.currentRetired != beforeRetired)
    {
        refreshPresetName();
        repaint();
    }
}

bool Editor::Face::currentIsFavourite() const
{
    const auto& library = processor.presetLibrary();
    // A negative index means that no preset is current, so the library isn't asked about it.
    return library.current >= 0 && library.isFavourite (library.current);
}

void Editor::Face::toggleFavourite()
{
    auto& library = processor.presetLibrary();
    if (library.current < 0)
        return;
    library.toggleFavourite (library.current);
    repaintDesign ({ 660, 46, 44, 40 });
}

// Folds the parameters, the status text, the generation and the pack id into one number, in the
// manner of FNV-1a but by whole words instead of bytes. The order counts, so two parameters that
// swap values change the result. It decides on repainting and nothing else.
std::uint64_t Editor::Face::changeHash() const
{
    constexpr std::uint64_t prime = 0x100000001B3ull;
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto fold = [&h] (std::uint64_t word) { h = (h ^ word) * prime; };
    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        std::uint32_t bits = 0;
        // Copies the float's bits, so the smallest change in value shows up in the hash.
        std::memcpy (&bits, &value, sizeof bits);
        fold (bits);
    }
    const auto status = processor.snapshotStatus();
    fold ((std::uint64_t) status.statusText.hashCode64());
    fold (status.generation);
    fold ((std::uint64_t) processor.loadedPackId().hashCode64());
    return h;
}

void Editor::Face::repaintDesign (juce::Rectangle<int> area)
{
    // An optional listener is told the area as well, in the face's own coordinates.
    if (repainted)
        repainted (area);
    repaint (area);
}

// Runs every 20 ms. The order matters twice: the pack check clears marked keys and so comes before
// the key loop, and the toggle states are set before the repaint that draws them.
void Editor::Face::timerCallback()
{
    history->tick (juce::Time::getMillisecondCounterHiRes());
    refreshPresetName();
    {
        const auto status = processor.snapshotStatus();
        if (status.generation != rememberedGeneration || status.statusText != rememberedStatus)
            refreshPackCards();
    }
    // One pass over the 128 MIDI note numbers.
    for (int key = 0; key < 128; ++key)
        keyboard.setKeyActive (key, processor.isKeyDown (key));
    syncLevelSliders();
    modWheel.setShownValue (processor.modulationWheel());
    const int articulation = processor.articulationIndex();
    for (int j = 0; j < (int) articulationButtons.size(); ++j)
        articulationButtons[(std::size_t) j].setToggleState (j == articulation, juce::dontSendNotification);
    const auto h = changeHash();
    // hashTaken makes the first tick repaint whatever the hash is.
    if (!hashTaken || h != lastHash)
    {
        hashTaken = true;
        lastHash = h;
        // The band of titled panels. The face itself draws the articulation rows and the master's
        // dB figure there, so moving a control doesn't refresh them.
        repaintDesign ({ 177, 376, 730, 176 });
    }
}

void Editor::Face::lookAndFeelChanged()
{
    // The framework announces a look-and-feel while the members are still being built.
    if (!constructed)
        return;
    shell::makeSearchField (search);
    // The placeholder keeps the colour it is given, so it is set again on each look change.
    search.setTextToShowWhenEmpty ("Search Presets...", mirelo::palette::faint);
    repaint();
}
} // namespace corvane::choir
